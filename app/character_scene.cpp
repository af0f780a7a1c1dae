/*
 * Holds one character conversation: Enter reads the character's map record from cmap.ls,
 * LoadScript turns that record into the interpreter's program and its movie and speech tables, and
 * Step runs entry 1 on each main-loop pass. Topic flags are 128 bits per character kept in the
 * game state. The current character's copy lives in topicFlags_, is loaded by LoadScript and is
 * written back on each change.
 */
#include "app/character_scene.h"

#include <string>

#include "app/map_records.h"
#include "app/room_services.h"
#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/file_manager.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "platform/files.h"

CharacterScene* pgCharacterScene = nullptr;

namespace {

constexpr uint8_t kNarratorRgb[3] = {0, 192, 0};
constexpr uint8_t kSpeakerRgb[3] = {0, 148, 252};

// Colours are worked out once, in the constructor, so a scene built before the screen canvas
// exists keeps the packed values for its lifetime.
uint32_t ScreenColor(const uint8_t (&rgb)[3]) {
    if (pgScreenCanvas) return pgScreenCanvas->SetColorRGB(rgb[0], rgb[1], rgb[2]);
    // Before the display exists the colour stays 0xRRGGBB.
    return static_cast<uint32_t>(rgb[0] << 16 | rgb[1] << 8 | rgb[2]);
}

}  // namespace

// Speaker 0 gets the narrator colour and speakers 1 to 69 all share one speaker colour. The record
// buffer starts zero-filled but with size 0, so Record() is empty until a read succeeds.
CharacterScene::CharacterScene() : record_(new uint8_t[kRecordCapacity]()) {
    speakerColors_[0] = ScreenColor(kNarratorRgb);
    const uint32_t speaker = ScreenColor(kSpeakerRgb);
    for (int n = 1; n < kSpeakerCount; ++n)
        speakerColors_[n] = speaker;
}

CharacterScene::~CharacterScene() = default;

// The member goes into a fresh buffer that replaces the record only on success, so any failure
// keeps the previous record and size.
int CharacterScene::ReadMapRecord(const char* library, const char* member) {
    FileEntry* file = pgFileManager ? pgFileManager->Open(library, plat::OF_READ) : nullptr;
    if (!file) {
        ReportFailure("CharacterScene: library %s cannot be opened\n",
                      library ? library : "(null)");
        if (library) NoteFileFault(FileFault::kNotRead, library, ReadFaultOf(library));
        return 0;
    }
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kRecordCapacity]());
    const int32_t size = pgFileManager->ReadMemberInto(file, member, buffer.get(), kRecordCapacity);
    pgFileManager->Close(file);
    if (size < 0) {
        ReportFailure("CharacterScene: %s of %s cannot be read or exceeds %d bytes\n", member,
                      library, kRecordCapacity);
        NoteFileFault(FileFault::kNotRead, library, FaultReason::kDamaged);
        return 0;
    }
    record_ = std::move(buffer);
    recordSize_ = static_cast<size_t>(size);
    return 1;
}

// A failed record read returns 0 before anything else changes; after that Enter returns 1 even
// when LoadScript fails, which is only logged.
int CharacterScene::Enter(int character, int entry, int /*unused*/) {
    const std::string member = MapMemberName('c', character);
    if (member.empty()) {
        DebugPrint(1, "CharacterScene: character %d has no member name\n", character);
        return 0;
    }
    if (!ReadMapRecord("cmap.ls", member.c_str())) return 0;

    RoomServices& places = Places();
    places.CloseMciDevice(0);
    places.SetPanelsSaveUnder(0);
    places.HidePlayPanels();
    if (!LoadScript(character, Record()))
        DebugPrint(1, "CharacterScene: scene %d loaded incompletely\n", character);

    ScriptVM* vm = pgScriptVM;
    if (vm) {
        // Without a program of its own the scene runs nothing, rather than the last one's.
        if (vm->ProgramSize() != 0)
            vm->GotoEntry(entry, 1);
        else
            DebugPrint(1, "CharacterScene: scene %d has no program; nothing runs\n", character);
        vm->runRequest = 1;
        vm->pendingPositionFlag = 0;
    }
    gGameState.SetWord(kSceneEntryOffset, static_cast<uint16_t>(entry));
    gGameState.SetByte(kSceneActiveOffset, 1);
    gGameState.gameActive = 1;
    gGameState.stateChanged = 1;
    if (vm) {
        vm->SetNextVolume(0);
        // Only entry 0 resets the default volume to 100; other entries keep the current default.
        if (entry == 0) vm->SetDefaultVolume(100);
    }
    places.SetPanelsSaveUnder(1);
    return 1;
}

int CharacterScene::LoadScript(int character, std::span<const uint8_t> record) {
    RoomServices& places = Places();
    places.StopMusic();
    places.FreeAllSounds();
    places.StopCaptions();
    // A filled box in the band below the scene's picture.
    if (places.ScreenWidth() == 800)
        places.PlaceCaptionBox(75, 500, 580, 100, 1);
    else
        places.PlaceCaptionBox(15, 420, 580, 80, 1);
    currentCharacter_ = character;
    gGameState.SetWord(kSceneOffset, static_cast<uint16_t>(character));
    gGameState.SetByte(kSceneActiveOffset, 1);

    ScriptVM* vm = pgScriptVM;
    if (!vm) {
        DebugPrint(1, "CharacterScene: no interpreter to load scene %d into\n", character);
        return 0;
    }
    ByteReader in(record);
    // && skips the second list once the first fails; the reader's failure flag also catches a
    // record too short for the program number.
    const bool listsRead = SkipWordList(in) && SkipWordList(in);
    const int16_t script = in.I16();
    const std::string program = MapMemberName('c', script);
    if (!listsRead || in.Failed() || program.empty() ||
        !vm->LoadProgram("char.ls", program.c_str())) {
        // On this path an empty program is loaded so nothing of the previous scene remains; Enter
        // then sees size 0 and runs no entry.
        ReportFailure("CharacterScene: program %d of scene %d is missing\n", script, character);
        // char.ls is blamed only when the record parsed and gave a name, so it was the program
        // load that failed; otherwise the record in cmap.ls is blamed.
        NoteFileFault(FileFault::kNotRead,
                      listsRead && !in.Failed() && !program.empty() ? "char.ls" : "cmap.ls",
                      FaultReason::kDamaged);
        (void)vm->LoadProgramBytes(nullptr, 0);
        return 0;
    }
    // Movies come first here; a room section has its speech lines first.
    if (!ReadFilePairs(in, vm->movieFiles, kScriptFileCapacity, "movie") ||
        !ReadFilePairs(in, vm->speechFiles, kScriptFileCapacity, "speech")) {
        // The program is already loaded here, so Enter still finds it and starts its entry; only
        // the topic flags are left unread.
        ReportFailure("CharacterScene: file tables of scene %d are damaged\n", character);
        NoteFileFault(FileFault::kNotRead, "cmap.ls", FaultReason::kDamaged);
        return 0;
    }
    gGameState.GetCharacterFlags(character, topicFlags_);
    return 1;
}

void CharacterScene::Step() {
    ScriptVM* vm = pgScriptVM;
    if (!vm || vm->Pc() < 0) return;
    const uint8_t stop = vm->stopFlag;
    // When GotoEntry cannot reach entry 1 nothing runs, and the stop flag is still put back.
    if (vm->GotoEntry(1, 1)) vm->Run();
    vm->stopFlag = stop;
}

uint32_t CharacterScene::SpeakerColor(int n) const {
    return speakerColors_[n >= 0 && n < kSpeakerCount ? n : 0];
}

int CharacterScene::TopicAsked(int n) const {
    if (n < 0 || n >= kTopicCount) return 0;
    // Bit n lives in byte n / 8 at bit n % 8, lowest first: topic 10 is bit 2 of byte 1.
    return (topicFlags_[n / 8] >> (n % 8)) & 1;
}

namespace {

void SetBit(uint8_t* flags, int n, int set) {
    const uint8_t bit = static_cast<uint8_t>(1u << (n % 8));
    if (set)
        flags[n / 8] |= bit;
    else
        flags[n / 8] &= static_cast<uint8_t>(~bit);
}

}  // namespace

void CharacterScene::MarkTopicAsked(int n) {
    SetTopicAsked(currentCharacter_, n, 1);
}

void CharacterScene::SetTopicAsked(int character, int n, int set) {
    if (n < 0 || n >= kTopicCount) {
        DebugPrint(1, "CharacterScene: topic %d outside 0-%d\n", n, kTopicCount - 1);
        return;
    }
    // character >= 0 keeps the unset current character (-1) from matching a request for -1.
    if (character == currentCharacter_ && character >= 0) {
        SetBit(topicFlags_, n, set);
        gGameState.SetCharacterFlags(character, topicFlags_);
        return;
    }
    if (character < 0 || character >= kCharacterCount) return;
    uint8_t flags[kTopicFlagBytes];
    // Any other character's flags are read, changed and written back in the game state; the
    // working copy is left alone.
    gGameState.GetCharacterFlags(character, flags);
    SetBit(flags, n, set);
    gGameState.SetCharacterFlags(character, flags);
}
