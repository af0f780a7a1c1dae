#include "media/script_media_ops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/run_flags.h"
#include "game/data_files.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "game/sound_source.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "media/caption_box.h"
#include "media/movie_captions.h"
#include "media/movie_player.h"
#include "media/music.h"
#include "media/sound_3d.h"
#include "platform/clock.h"
#include "windows/list_box.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"
#include "windows/window.h"

namespace {

ScriptMediaHost gIdleMediaHost;
ScriptMediaHost* gMediaHost = &gIdleMediaHost;

// ---- module state ----

int32_t gChannelSounds[kSoundChannelCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int gRemarkCounter = 0;

struct TimedTextBlockState {
    std::unique_ptr<uint8_t[]> block;
    int writePosition = 0;
    int largestStart = 0;
};
TimedTextBlockState gTimedText;

// The caption track of the timed-text window, made before the program's main function runs.
MovieCaptions gTimedTextCaptions;

constexpr int kFileAttempts = 4;
constexpr int kRemarkDirectory = 96;  // "SOUND"
constexpr int kFirstRemarkFile = 20;
constexpr int kRemarkCount = 3;
constexpr int kMovieOptionVar = 218;
constexpr unsigned long kOkBox = 2;
constexpr int kWaitCursor = 6;
constexpr int kArrowCursor = 5;
constexpr int kSkipPumpMessages = 5;
// A pass of the speech wait with nothing to do rests this long, so that a stopped clock moves
// and the loop does not spin a core.
constexpr uint32_t kSpeechWaitRestMs = 10;
constexpr int kMusicSections = 10;
constexpr int kSegmentsPerSection = 10;

// ---- volumes ----

bool Muted() {
    return pgUserSettings != nullptr &&
           (pgUserSettings->systemMute != 0 || pgUserSettings->soundMute != 0);
}

float EffectVolume() {
    if (pgUserSettings == nullptr) return 1;
    if (Muted()) return 0;
    return static_cast<float>(pgUserSettings->soundVolume) / 100.0f;
}

// Consumes the one-shot volume whether or not the sound is muted, so that it never carries over
// to a later line.
float SpeechVolume(ScriptVM& vm) {
    const int percent = vm.NextVolume();
    if (pgUserSettings == nullptr) return static_cast<float>(percent) / 100.0f;
    if (Muted()) return 0;
    return static_cast<float>(pgUserSettings->movieVolume * percent) / 10000.0f;
}

// ---- sound effects ----

void StartEffect(ScriptVM& vm, int position, int loops) {
    const int id = vm.SoundId(position);
    if (id < 0 || pgSound3D == nullptr) return;
    const SoundSource3D* source = MediaHost().GetSoundSource(id);
    if (source == nullptr) {
        DebugPrint(2, "Script sound: the room has no sound %d\n", id);
        return;
    }
    const int channel = pgSound3D->LoadSound(*source, loops, -1);
    if (channel < 0 || channel >= kSoundChannelCount) return;  // no free channel
    gChannelSounds[channel] = id;
    pgSound3D->SetVolume(channel, EffectVolume());
    pgSound3D->Play(channel);
}

void OpSoundEffect(ScriptVM& vm) {
    StartEffect(vm, vm.ReadByte(), 1);
}

void OpAmbientSound(ScriptVM& vm) {
    const uint8_t position = vm.ReadByte();
    const uint8_t loops = vm.ReadByte();
    if (pgUserSettings != nullptr && pgUserSettings->environSound == 0) return;
    StartEffect(vm, position, loops == 0 ? -1 : loops);
}

void OpFreeSound(ScriptVM& vm) {
    const int id = vm.SoundId(vm.ReadByte());
    if (id < 0) return;
    for (int channel = 0; channel < kSoundChannelCount; ++channel) {
        if (gChannelSounds[channel] != id) continue;
        if (pgSound3D != nullptr) pgSound3D->Free(channel);
        gChannelSounds[channel] = kScriptChannelFree;
    }
}

// The channels are all free afterwards, so the table forgets them too: a later opcode 84 must
// not free a sound someone else has put on a channel since.
void OpFreeAllSounds(ScriptVM&) {
    if (pgSound3D != nullptr) pgSound3D->FreeAll();
    std::fill(std::begin(gChannelSounds), std::end(gChannelSounds), kScriptChannelFree);
}

// ---- music ----

// Whether the loaded theme's table lets segment section x 10 + k play; ids outside the table
// are never permitted.
bool Permitted(int section, int k) {
    if (section < 0 || section >= kMusicSections || k < 0 || k >= kSegmentsPerSection) return false;
    return MusicSegmentPermitted(section * kSegmentsPerSection + k) != 0;
}

// A section operand counts from 1; 0 and numbers past the table name no section.
int SectionFromOperand(int operand) {
    const int s = operand - 1;
    if (s < 0 || s >= kMusicSections) {
        DebugPrint(1, "Script music: no section %d\n", operand);
        return -1;
    }
    return s;
}

void OpMusicTheme(ScriptVM& vm) {
    const uint16_t theme = vm.ReadWord();
    if (theme >= kMusicThemeCount) {
        DebugPrint(1, "Script music: no theme %u\n", theme);
        return;
    }
    vm.currentMusicTheme = static_cast<int16_t>(theme);
    if (PlayMusicTheme(theme) != 0) DebugPrint(2, "Script music: theme %u not loaded\n", theme);
}

void OpMusicStart(ScriptVM&) {
    StartMusic();
}

void OpMusicRestart(ScriptVM&) {
    gMusicBranchRequested = 0;
    gMusicEndRequest = 0;
    gMusicSectionChangeRequested = 0;
    StartMusic();
}

void OpMusicPause(ScriptVM&) {
    PauseMusic();
}

void OpMusicResume(ScriptVM&) {
    ResumeMusic();
}

void OpMusicStop(ScriptVM&) {
    StopMusic();
}

void OpJumpWhileMusicPlays(ScriptVM& vm) {
    vm.JumpIf(IsMusicDone() == 0);
}

void OpMusicBranch(ScriptVM& vm) {
    const uint8_t operand = vm.ReadByte();
    const uint8_t k = vm.ReadByte();
    const int s = SectionFromOperand(operand);
    if (s < 0) return;
    if (k >= kSegmentsPerSection) {
        DebugPrint(1, "Script music: no segment %u in a section\n", k);
        return;
    }
    gMusicSection = static_cast<uint8_t>(s);
    gMusicRequestedId = static_cast<uint8_t>(s * kSegmentsPerSection + k);
    BranchToRequestedSegment();
}

void OpMusicSection(ScriptVM& vm) {
    const int s = SectionFromOperand(vm.ReadByte());
    if (s < 0 || s == gMusicSection) return;
    int target;
    if (Permitted(s, 0))
        target = s * kSegmentsPerSection;
    else if (Permitted(s, 1))
        target = s * kSegmentsPerSection + 1;
    else
        return;
    gMusicSection = static_cast<uint8_t>(s);
    gMusicPosition = static_cast<uint8_t>(target);
    gMusicRequestedId = static_cast<uint8_t>(target);
    gMusicBranchRequested = 1;
    gMusicSectionChangeRequested = 1;
}

enum class MusicRequest { kMarker0, kSegmentEnd, kMarker2 };

// Segment k of the current section, else the ending pieces 0, 8 and 9 of section 0, else the
// section's first piece.
template <MusicRequest request>
void OpMusicChoose(ScriptVM& vm) {
    const uint8_t k = vm.ReadByte();
    if (k >= kSegmentsPerSection) {
        DebugPrint(1, "Script music: no segment %u in a section\n", k);
        return;
    }
    const int c = gMusicSection;
    if (Permitted(c, k)) {
        gMusicRequestedId = static_cast<uint8_t>(c * kSegmentsPerSection + k);
    } else if (k == 0 || k == 8 || k == 9) {
        gMusicRequestedId = k;
        gMusicSection = 0;
    } else {
        gMusicRequestedId = static_cast<uint8_t>(c * kSegmentsPerSection + 1);
    }
    switch (request) {
        case MusicRequest::kMarker0:
            gMusicBranchRequested = 1;
            break;
        case MusicRequest::kSegmentEnd:
            gMusicEndRequest = 1;
            break;
        case MusicRequest::kMarker2:
            gMusicSectionChangeRequested = 1;
            break;
    }
}

// ---- speech ----

bool InScene() {
    return gGameState.Byte(kSceneActiveOffset) != 0;
}

// Speech only ever plays on the stream channel; any other number (0 from the interpreter's start,
// -1 once the interface stopped it) names a channel the script never spoke on.
void StopSpeech(ScriptVM& vm) {
    if (vm.speechChannel == kStreamChannel && pgSound3D != nullptr) pgSound3D->Stop(kStreamChannel);
}

// A file table entry the locator can open; other directories are refused before any path is
// built.
bool UsableEntry(const ScriptFileRef& ref, const char* what, int position) {
    if (ref.directory >= 0 && ref.directory < kDataDirCount) return true;
    DebugPrint(1, "Script %s %d: no data directory %d\n", what, position, ref.directory);
    return false;
}

// Builds the path, starts the captions on it and opens the file, up to 'attempts' times with
// the disc labels read again after a failure. A player who gave up at the disc prompt is not
// asked again.
FileEntry* OpenSpeechFile(int directory, int file, int saveBackground, int attempts) {
    CaptionBox* captions = MediaHost().SpeechCaptionBox();
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string path;
        if (DataFilePath(directory, file, path)) {
            if (captions != nullptr) captions->Start(path.c_str(), saveBackground);
            if (FileEntry* opened = OpenDataFile(directory, file)) return opened;
        }
        if (gQuitGame) break;
        RescanDiscLabels();
    }
    return nullptr;
}

void PlaySpeechFile(ScriptVM& vm, FileEntry* file) {
    if (pgSound3D == nullptr) {
        if (pgFileManager != nullptr) pgFileManager->Close(file);
        return;
    }
    const int channel = pgSound3D->LoadStream(file);
    if (channel < 0) return;
    pgSound3D->SetVolume(channel, SpeechVolume(vm));
    pgSound3D->Play(channel);
    if (CaptionBox* captions = MediaHost().SpeechCaptionBox()) captions->SetChannel(channel);
    vm.speechChannel = channel;
}

// Starts speech line 'line' of the interpreter's table; true when it plays.
bool StartSpeechLine(ScriptVM& vm, int line, int saveBackground) {
    StopSpeech(vm);
    gLastSpeechLine = static_cast<int16_t>(line);
    if (line >= kScriptFileCapacity) {
        DebugPrint(1, "Script speech: no line %d in the table\n", line);
        return false;
    }
    const ScriptFileRef ref = vm.speechFiles[line];
    if (!UsableEntry(ref, "speech line", line)) return false;
    FileEntry* file = OpenSpeechFile(ref.directory, ref.file, saveBackground, kFileAttempts);
    if (file == nullptr) return false;
    PlaySpeechFile(vm, file);
    return true;
}

void OpSpeak(ScriptVM& vm) {
    StartSpeechLine(vm, vm.ReadByte(), 0);
}

void WaitForSpeech(ScriptVM& vm) {
    if (pgSound3D == nullptr) return;
    const int channel = vm.speechChannel;
    for (;;) {
        const int state = pgSound3D->GetState(channel);
        if (state == kSoundStopped || state == kSoundFree) return;
        // The skip keys are looked for first: the other pump drops every key message.
        if (MediaHost().PumpUntilSkip(kSkipPumpMessages) == -1) {
            pgSound3D->Stop(channel);
            return;
        }
        if (MediaHost().FilteredPumpTrackMouse() != 0) return;  // the game is quitting
        plat::Sleep(kSpeechWaitRestMs);
    }
}

void OpSpeakAndWait(ScriptVM& vm) {
    const uint8_t line = vm.ReadByte();
    MediaHost().EndMouseLook(1);
    MediaHost().StopMotion();
    Host().SetPointer(kWaitCursor);
    if (StartSpeechLine(vm, line, InScene() ? 0 : 1)) WaitForSpeech(vm);
    if (CaptionBox* captions = MediaHost().SpeechCaptionBox()) captions->Stop();
    Host().SetPointer(kArrowCursor);
}

void OpRemark(ScriptVM& vm) {
    vm.stopFlag = 1;
    if (vm.currentVerb != kVerbUseItem) return;
    const int file = kFirstRemarkFile + gRemarkCounter;
    gRemarkCounter = (gRemarkCounter + 1) % kRemarkCount;
    StopSpeech(vm);
    if (FileEntry* opened = OpenSpeechFile(kRemarkDirectory, file, 0, 1))
        PlaySpeechFile(vm, opened);
}

// ---- movies ----

// Proves that the movie's disc is there by opening the file; its path, or "" when it never
// opened.
std::string FindMovieFile(const ScriptFileRef& ref) {
    for (int attempt = 0; attempt < kFileAttempts; ++attempt) {
        std::string path;
        if (DataFilePath(ref.directory, ref.file, path)) {
            if (FileEntry* opened = OpenDataFile(ref.directory, ref.file)) {
                if (pgFileManager != nullptr) pgFileManager->Close(opened);
                return path;
            }
        }
        if (gQuitGame) break;
        RescanDiscLabels();
    }
    return {};
}

void OpMovie(ScriptVM& vm) {
    vm.Skip(4);
    const uint8_t position = vm.ReadByte();
    if (vm.Pc() < 0) return;
    if (position >= kScriptFileCapacity) {
        DebugPrint(1, "Script movie: no movie %d in the table\n", position);
        return;
    }
    const ScriptFileRef ref = vm.movieFiles[position];
    std::string path;
    if (UsableEntry(ref, "movie", position)) path = FindMovieFile(ref);
    // The player rewrites the drive letter of the path it is given, so it gets a buffer of its
    // own; a path that does not fit is not the file.
    char buffer[kMoviePathSize] = {};
    if (path.size() >= sizeof buffer) {
        DebugPrint(1, "Script movie: path too long: %s\n", path.c_str());
        path.clear();
    }
    if (path.empty()) {
        char text[256] = {};
        if (pgRes != nullptr) pgRes->GetString(kStrMovieNotFound, text, sizeof text);
        MsgBox(text, "", kOkBox).DoModal();
        return;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    MediaHost().EndMouseLook(0);
    MediaHost().StopMotion();
    const int captions = pgUserSettings != nullptr ? pgUserSettings->captioning : 0;
    const int option = gGameState.GetByteVar(kMovieOptionVar);
    const int result =
        pgMoviePlayer != nullptr ? pgMoviePlayer->PlayMovie(buffer, captions, option, 0) : 0;
    vm.lastMovieResult = static_cast<uint8_t>(result);
    gGameState.SetByteVar(kMovieOptionVar, 0);
    if (vm.choicesInNotebook && result == 0) MediaHost().SaveResponseScreen();
}

void OpJumpOnMovieResult(ScriptVM& vm) {
    vm.JumpIf(vm.lastMovieResult != 0);
}

// ---- timed text ----

// The window the timed texts scroll in: the whole 640 x 480 area with the list in the middle of
// the screen; the list's rows are drawn by the caption track.
class TimedTextList : public Window {
public:
    explicit TimedTextList(MovieCaptions& captions)
        : Window(static_cast<const char*>(nullptr), 0, 0, 640, 480, nullptr, 0, 0),
          captions_(captions) {
        Canvas* screen = WinScreen();
        const int width = screen != nullptr ? screen->width : 640;
        const int height = screen != nullptr ? screen->height : 480;
        list_ = new ListBox((width - kTimedTextListWidth) / 2, (height - kTimedTextListHeight) / 2,
                            kTimedTextListWidth, kTimedTextListHeight, this, kTimedTextListId,
                            kStyleOwnerDraw);
        Show();
        list_->Show();
    }
    void OnOwnerDraw(odstruct* od) override { captions_.DrawListItem(od); }
    ListBox* List() const { return list_; }

private:
    MovieCaptions& captions_;
    ListBox* list_;  // a child: the window deletes it
};

void OpTimedTextAdd(ScriptVM& vm) {
    const uint8_t speaker = vm.ReadByte();
    const uint16_t time = vm.ReadWord();
    const char* text = vm.ReadString();
    if (vm.Pc() < 0) return;
    if (!gTimedText.block) {
        gTimedText.block = std::make_unique<uint8_t[]>(kTimedTextBlockSize);
        std::memset(gTimedText.block.get(), 0, kTimedTextBlockSize);
        PutLe32(gTimedText.block.get() + 4, 16);
        gTimedText.writePosition = kTimedTextHeadSize;
        gTimedText.largestStart = 0;
    }
    const size_t length = std::strlen(text);
    const size_t size = kTimedTextRecordHead + length + 1;
    if (size > static_cast<size_t>(kTimedTextBlockSize - gTimedText.writePosition)) {
        DebugPrint(1, "Script timed text: the block is full; \"%s\" dropped\n", text);
        return;
    }
    uint8_t* record = gTimedText.block.get() + gTimedText.writePosition;
    PutLe32(record, static_cast<int32_t>(size));
    PutLe32(record + 4, time);
    PutLe32(record + 8, time + kTimedTextDuration);
    PutLe32(record + 12, speaker);
    PutLe32(record + 16, kTimedTextTrack);
    std::memcpy(record + kTimedTextRecordHead, text, length + 1);
    gTimedText.writePosition += static_cast<int>(size);
    uint8_t* count = gTimedText.block.get() + 12;
    PutLe32(count, ReadLe32(count) + 1);
    gTimedText.largestStart = std::max<int>(gTimedText.largestStart, time);
}

bool Ended(const ScriptVM& vm) {
    return vm.stopFlag != 0 || gQuitGame != 0;
}

// Hands the block to the caption track, which frees it with its records.
void LoadTimedTextTrack(MovieCaptions& captions, ListBox* list) {
    captions.Free();
    const int count = ReadLe32(gTimedText.block.get() + 12);
    const size_t used = static_cast<size_t>(gTimedText.writePosition);
    captions.ownedBlock = std::move(gTimedText.block);
    captions.records = std::span<uint8_t>(captions.ownedBlock.get() + kTimedTextHeadSize,
                                          used - kTimedTextHeadSize);
    captions.recordCount = count;
    captions.selectedTrack = kTimedTextTrack;
    captions.lastShownIndex = -1;
    captions.lastShownOffset = -1;
    captions.lastTime = -1;
    captions.listBox = list;
    const AAFont* font =
        pgWinMan != nullptr && pgWinMan->Screen() != nullptr ? pgWinMan->Screen()->aaFont : nullptr;
    if (list != nullptr) list->SetItemHeight((font != nullptr ? font->LineHeight() : 0) + 2);
    captions.accumulate = 0;
    captions.format = 11;  // times as they stand
}

void OpTimedTextPlay(ScriptVM& vm) {
    vm.Skip(7);
    if (vm.Pc() < 0) return;
    if (!gTimedText.block) {
        DebugPrint(2, "Script timed text: nothing to play\n");
        return;
    }
    MovieCaptions& captions = TimedTextCaptions();
    std::unique_ptr<TimedTextList> window;
    if (pgWinMan != nullptr) window = std::make_unique<TimedTextList>(captions);
    if (pgWinMan != nullptr) pgWinMan->BeginPaint(nullptr);
    LoadTimedTextTrack(captions, window ? window->List() : nullptr);
    if (pgWinMan != nullptr) pgWinMan->EndPaint();
    // The waits swallow quit requests, so the steps also end once the game quits or the run is
    // stopped; the block can last almost two hours.
    const int last = gTimedText.largestStart;
    for (int t = 0; t <= last && !Ended(vm); ++t) {
        captions.Show(t);
        Host().WaitWithMessages(kTimedTextStepMs, 1);
    }
    if (!Ended(vm)) Host().WaitWithMessages(kTimedTextHoldMs, 3);
    captions.Free();
    captions.listBox = nullptr;
    gTimedText = TimedTextBlockState{};
    window.reset();
}

}  // namespace

ScriptMediaHost& MediaHost() {
    return *gMediaHost;
}

void SetScriptMediaHost(ScriptMediaHost* host) {
    gMediaHost = host != nullptr ? host : &gIdleMediaHost;
}

void RegisterMediaScriptHandlers() {
    SetScriptHandler(2, OpRemark);
    SetScriptHandler(4, OpJumpOnMovieResult);
    SetScriptHandler(23, OpSoundEffect);
    SetScriptHandler(34, OpAmbientSound);
    SetScriptHandler(35, OpMusicSection);
    SetScriptHandler(36, OpMusicBranch);
    SetScriptHandler(39, OpTimedTextPlay);
    SetScriptHandler(52, OpMovie);
    SetScriptHandler(75, OpMusicRestart);
    SetScriptHandler(78, OpTimedTextAdd);
    SetScriptHandler(83, OpFreeAllSounds);
    SetScriptHandler(84, OpFreeSound);
    SetScriptHandler(85, OpMusicTheme);
    SetScriptHandler(86, OpMusicStart);
    SetScriptHandler(87, OpMusicPause);
    SetScriptHandler(88, OpMusicResume);
    SetScriptHandler(89, OpMusicStop);
    SetScriptHandler(96, OpMusicChoose<MusicRequest::kMarker0>);
    SetScriptHandler(97, OpMusicChoose<MusicRequest::kSegmentEnd>);
    SetScriptHandler(98, OpMusicChoose<MusicRequest::kMarker2>);
    SetScriptHandler(114, OpJumpWhileMusicPlays);
    SetScriptHandler(123, OpSpeakAndWait);
    SetScriptHandler(146, OpSpeak);
}

int ScriptSoundOnChannel(int channel) {
    if (channel < 0 || channel >= kSoundChannelCount) return kScriptChannelFree;
    return gChannelSounds[channel];
}

int GenericRemarkCounter() {
    return gRemarkCounter;
}

int TimedTextBytes() {
    return gTimedText.block ? gTimedText.writePosition : 0;
}

int TimedTextLargestStart() {
    return gTimedText.largestStart;
}

const uint8_t* TimedTextBlock() {
    return gTimedText.block.get();
}

MovieCaptions& TimedTextCaptions() {
    return gTimedTextCaptions;
}

void ResetScriptMediaState() {
    std::fill(std::begin(gChannelSounds), std::end(gChannelSounds), kScriptChannelFree);
    gRemarkCounter = 0;
    gTimedText = TimedTextBlockState{};
    gTimedTextCaptions.Free();
    gTimedTextCaptions.listBox = nullptr;
}
