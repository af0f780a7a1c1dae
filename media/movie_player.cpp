/*
 * Plays a game movie with sound and music suspended around it. PlayMovie finds the file, as given
 * or on a CD drive, pauses 3-D sound and music, then Dispatch sends it by kind_ to the MCI dialog
 * (kind 6), the same dialog as AVI (kind 2) or the Smacker dialog. An undecided kind is settled
 * once by sniffing the file head and stored. Players are reached through a replaceable call table,
 * and each movie's factor and frame time come from kMovieInfoTable by the path's last seven
 * characters. Afterwards the floating-point environment, music, sound and mouse are restored.
 */
#include "media/movie_player.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/not_built.h"
#include "game/data_files.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas.h"
#include "media/movie_dlg.h"
#include "media/music.h"
#include "media/smack_movie_dlg.h"
#include "media/sound_3d.h"
#include "platform/drives.h"
#include "platform/paths.h"
#include "windows/dd_video.h"
#include "windows/mouse_man.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

MoviePlayer* pgMoviePlayer = nullptr;

// FindMovieInfo searches this table on a path's last seven characters. factor goes to the players
// as given; msPerFrame is the frame duration, and the rows with 0.0 give a duration of 0.
const MovieInfo kMovieInfoTable[kMovieInfoRows] = {
    {"C01.022", 1.3f, 85.4284f},   {"C03.000", 0.93f, 90.5686f},  {"C03.002", 0.93f, 90.7944f},
    {"C04.000", 0.91f, 85.5391f},  {"C04.022", 0.93f, 97.8783f},  {"C05.000", 0.99f, 97.9284f},
    {"C05.001", 0.99f, 98.3896f},  {"C05.007", 0.99f, 97.3407f},  {"C05.008", 0.99f, 98.1965f},
    {"C05.009", 0.99f, 97.228f},   {"C05.023", 0.99f, 97.4267f},  {"C05.027", 0.99f, 98.3394f},
    {"C06.000", 0.99f, 92.0f},     {"C07.041", 0.93f, 90.6705f},  {"C10.000", 0.99f, 98.1913f},
    {"C10.013", 0.91f, 88.8973f},  {"C11.026", 0.93f, 98.252f},   {"C13.011", 0.93f, 98.3014f},
    {"C14.020", 0.99f, 90.4689f},  {"C18.000", 0.93f, 90.5263f},  {"C20.000", 0.91f, 90.7849f},
    {"C22.000", 0.93f, 90.5897f},  {"C23.000", 0.91f, 90.2598f},  {"C24.000", 0.99f, 90.439f},
    {"C25.000", 0.99f, 98.506f},   {"C26.000", 1.3f, 129.3564f},  {"C26.002", 1.3f, 127.5925f},
    {"C28.000", 0.93f, 90.6799f},  {"C34.000", 0.91f, 90.4941f},  {"C36.000", 1.3f, 128.0f},
    {"C39.000", 0.93f, 90.5699f},  {"C40.000", 0.93f, 90.5791f},  {"C40.001", 0.93f, 90.5598f},
    {"C41.000", 0.91f, 90.4507f},  {"C43.000", 0.93f, 90.3486f},  {"C44.000", 0.99f, 98.3766f},
    {"C45.000", 0.91f, 90.4522f},  {"C46.000", 0.91f, 90.5504f},  {"C47.000", 1.3f, 128.1952f},
    {"C47.008", 0.93f, 90.2776f},  {"C47.013", 0.93f, 99.2049f},  {"C47.032", 1.3f, 128.3825f},
    {"C47.033", 1.3f, 128.8242f},  {"C47.035", 0.95f, 90.7826f},  {"C51.000", 1.31f, 90.5894f},
    {"C51.001", 1.31f, 128.7117f}, {"C51.002", 1.31f, 128.3896f}, {"C51.006", 1.31f, 128.4187f},
    {"C52.000", 0.93f, 90.5212f},  {"C53.000", 0.93f, 90.5347f},  {"C54.000", 1.31f, 129.8574f},
    {"C56.000", 0.91f, 90.5188f},  {"C58.000", 0.93f, 90.3358f},  {"C60.000", 0.93f, 90.4914f},
    {"R06.031", 0.93f, 0.0f},      {"R06.032", 0.93f, 0.0f},      {"R08.024", 0.93f, 0.0f},
    {"R09.003", 0.93f, 0.0f},      {"R11.032", 1.0f, 0.0f},       {"R12.023", 0.93f, 0.0f},
    {"R12.025", 0.93f, 0.0f},      {"R17.029", 0.93f, 0.0f},      {"R34.021", 0.93f, 0.0f},
    {"R34.022", 0.93f, 0.0f},
};

namespace {

// The length of the key compared and of each table name.
constexpr size_t kKeyLength = 7;
constexpr plat::HRESULT kGdiSurfaceNotFound = static_cast<plat::HRESULT>(0x887600FFu);
constexpr uint32_t kSmackerScaleLines = 0x200000;
constexpr uint32_t kSmackerPlain = 0x100000;
// Bytes read for sniffing; the checks look only at bytes 0 to 3 and 9 to 11.
constexpr size_t kSniffSize = 16;

// SetMoviePlayerCalls can swap the players, and null puts these defaults back.
const MoviePlayerCalls kDefaultCalls = {&RunMovieDlg, &RunSmackMovieDlg, &CloseKeptMciDevice};
const MoviePlayerCalls* gCalls = &kDefaultCalls;

// Exactly the named file: a name holding wildcards is not a pattern here.
bool FileExists(const char* path) {
    plat::HostPath host;
    return plat::ResolveHostPath(path, host) == plat::ERROR_SUCCESS && host.exists &&
           !host.isDirectory;
}

// Reads a settings field through a pointer to member; 0 when there are no settings.
int32_t UserSetting(int32_t GameSettings::*field) {
    return pgUserSettings != nullptr ? pgUserSettings->*field : 0;
}

// Persisting the type makes a MoviePlayer constructed later start with that kind; a failed write
// is only logged.
void WriteVideoType(int32_t type) {
    if (pgUserSettings == nullptr) return;
    pgUserSettings->videoType = type;
    if (pgUserSettings->Write() == 0)
        DebugPrint(1, "MoviePlayer: the settings could not be written\n");
}

// A black rectangle on the screen, corners inclusive as the canvas takes them.
void Black(Canvas* screen, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    screen->Rectangle(x0, y0, x1, y1);
}

}  // namespace

MovieInfo FindMovieInfo(const char* path) {
    // Example: "D:\MOVIES\C05.001" is matched on "C05.001". The match is case sensitive, and a
    // null path or one shorter than seven characters gets the default.
    const size_t length = path != nullptr ? std::strlen(path) : 0;
    if (length >= kKeyLength) {
        const char* key = path + length - kKeyLength;
        for (const MovieInfo& row : kMovieInfoTable)
            if (std::memcmp(row.name, key, kKeyLength) == 0) return row;
    }
    // The default: factor 0.93 and 0 ms per frame.
    return MovieInfo{"", 0.93f, 0.0f};
}

const MoviePlayerCalls& GetMoviePlayerCalls() {
    return *gCalls;
}

void SetMoviePlayerCalls(const MoviePlayerCalls* calls) {
    gCalls = calls != nullptr ? calls : &kDefaultCalls;
}

MoviePlayer::MoviePlayer()
    : kind_(UserSetting(&GameSettings::videoType) == 1 ? kMovieKindSmacker : kMovieKindMci) {}

int MoviePlayer::PlayMovie(char* path, int captions, int mciOpenOption, int fullFrame) {
    if (path == nullptr) return 0;
    // Either search may rewrite the buffer with a drive letter, so it must be writable. A file not
    // found returns 0 before anything is suspended.
    if (!FindOnCdDrives(path) && !PutDiscDriveInPath(path, 1)) return 0;
    // busy_ covers exactly the span in which the mouse, sound and music are suspended.
    busy_ = 1;
    if (MouseMan* mouse = Mouse()) mouse->HideMouse(1);
    const MovieInfo info = FindMovieInfo(path);
    if (pgSound3D != nullptr) {
        pgSound3D->PauseAll();
        // Sound is paused before music stops, and it resumes only after music has restarted.
        pgSound3D->SuspendOutput();
    }
    bool restartMusic = false;
    // Only music that was playing is restarted afterwards, with its theme reloaded first.
    if (!IsMusicDone()) {
        StopMusic();
        restartMusic = true;
    }

    const int result = Dispatch(path, captions, mciOpenOption, fullFrame, info);

    // A player may leave the floating-point state changed; the game runs on the default one.
    std::fesetenv(FE_DFL_ENV);
    if (restartMusic) {
        ReloadMusicTheme();
        StartMusic();
    }
    if (pgSound3D != nullptr) {
        pgSound3D->ResumeOutput();
        pgSound3D->ResumeAll();
    }
    if (MouseMan* mouse = Mouse()) mouse->ShowMouse();
    busy_ = 0;
    return result;
}

int MoviePlayer::Dispatch(char* path, int captions, int mciOpenOption, int fullFrame,
                          const MovieInfo& info) {
    const MoviePlayerCalls& calls = GetMoviePlayerCalls();
    // Example: 85.4284 rounds to 85 for the MCI dialog; the Smacker path gets the unrounded value.
    const int frameDuration = static_cast<int>(std::lround(info.msPerFrame));
    switch (kind_) {
        case kMovieKindMci: {
            // A device kept from an earlier own-window movie is closed, without a redraw, before a
            // new one opens.
            CloseMciDevice(0);
            PrepareDisplay();
            int result = 0;
            // With the skip bit set the movie is not played and the result is 0.
            if (!(UserSetting(&GameSettings::mciDisplay) & kMciDisplaySkipMovies))
                result = calls.runMovieDlg(path, 6, captions, mciOpenOption, info.factor, fullFrame,
                                           frameDuration);
            PointCanvasAtFront();
            // Outside an active scene a device kept by this movie is closed at once; inside one it
            // stays open.
            if (gGameState.Byte(kSceneActiveOffset) == 0) CloseMciDevice(0);
            return result;
        }
        case kMovieKindAvi: {
            PrepareDisplay();
            // The bands around the picture, sides included, are blacked before the dialog opens.
            BlankLetterbox(1);
            // The same timing as an MCI movie, so that its captions run.
            const int result =
                calls.runMovieDlg(path, 2, captions, 1, info.factor, fullFrame, frameDuration);
            PointCanvasAtFront();
            return result;
        }
        case kMovieKindSmacker: {
            // Captions come from the captioning setting, not from the captions argument.
            const uint32_t flags =
                UserSetting(&GameSettings::smackerPlay) != 0 ? kSmackerScaleLines : kSmackerPlain;
            return calls.runSmackMovieDlg(path, UserSetting(&GameSettings::captioning), flags,
                                          info.factor, fullFrame, info.msPerFrame);
        }
        default: {
            // DecideKind yields only the three handled kinds or -1, so the recursive call runs at
            // most once; -1 plays nothing and leaves kind_ unchanged.
            const int kind = DecideKind(path);
            if (kind < 0) return 0;
            kind_ = kind;
            return Dispatch(path, captions, mciOpenOption, fullFrame, info);
        }
    }
}

int MoviePlayer::DecideKind(const char* path) {
    if (pgFileManager == nullptr) return -1;
    FileEntry* file = pgFileManager->Open(path, 0);
    if (file == nullptr) return -1;
    // Bytes a short file does not supply stay 0 and match nothing.
    uint8_t head[kSniffSize] = {};
    // A negative read gives -1; a short read leaves the unread bytes at zero.
    const int32_t got = pgFileManager->Read(file, head, static_cast<int32_t>(kSniffSize));
    pgFileManager->Close(file);
    if (got < 0) return -1;
    if (std::memcmp(head, "SMK2", 4) == 0) {
        // A Smacker file is remembered in the settings. An AVI is not, and anything else resets
        // the setting to 0.
        WriteVideoType(1);
        return kMovieKindSmacker;
    }
    // Bytes 9 to 11: a RIFF file's form type stands at 8 to 11, so real AVI files go to MCI.
    if (head[9] == 'A' && head[10] == 'V' && head[11] == 'I') return kMovieKindAvi;
    WriteVideoType(0);
    return kMovieKindMci;
}

void MoviePlayer::BlankLetterbox(int withSides) {
    if (pgWinMan == nullptr) return;
    if (Canvas* screen = pgWinMan->BeginPaint(nullptr)) {
        screen->color = gBlackPixel;
        screen->fillFlag = 1;
        // On 800 the bands leave rows 140 to 490, and with sides columns 40 to 760. On 640 they
        // leave rows 60 to 405, the rectangle {0, 60, 640, 345} that ChooseMovieRect picks by
        // default.
        if (screen->width == 800) {
            Black(screen, 0, 0, 800, 140);
            Black(screen, 0, 490, 800, 600);
            if (withSides) {
                Black(screen, 0, 0, 40, 600);
                Black(screen, 760, 0, 800, 600);
            }
        } else {
            Black(screen, 0, 0, 640, 60);
            Black(screen, 0, 405, 640, 480);
        }
    }
    pgWinMan->EndPaint();
}

int MoviePlayer::PrepareDisplay() {
    if (pgWinMan != nullptr) {
        if (Canvas* screen = pgWinMan->BeginPaint(nullptr)) {
            screen->color = gBlackPixel;
            screen->fillFlag = 1;
            screen->Rectangle(0, 0, 800, 600);
        }
        pgWinMan->EndPaint();
    }
    // Without a video object the result counts as success.
    const plat::HRESULT shown = pgDDVideo != nullptr ? pgDDVideo->ShowGdiSurface(1) : plat::DD_OK;
    // Only this one result stops the game; any other failure still returns 1.
    if (shown == kGdiSurfaceNotFound) {
        char caption[256] = "";
        char text[1024] = "";
        if (pgRes != nullptr) {
            pgRes->GetString(kStrGraphicsCardError, caption, sizeof(caption));
            pgRes->GetString(kStrDvdUnsupported, text, sizeof(text));
        }
        if (MouseMan* mouse = Mouse()) mouse->ShowMouse();
        {
            MsgBox box(text, caption, 2);
            box.DoMessage();
        }
        if (MouseMan* mouse = Mouse()) mouse->HideMouse(1);
        // After the box is dismissed the game is shut down with -1.
        Host().ShutdownAndExit(-1);
        return 0;
    }
    PointCanvasAtFront();
    return 1;
}

void MoviePlayer::PointCanvasAtFront() {
    Canvas* screen = WinScreen();
    // Nothing is done when the video object, the screen canvas or the front memory is missing.
    if (pgDDVideo == nullptr || screen == nullptr || pgDDVideo->frontMemory == nullptr) return;
    ReplacePixelPointer(pgDDVideo->frontMemory, screen->PixelBytes().data());
}

int MoviePlayer::CloseMciDevice(int redraw) {
    // Only an MCI player can hold a kept device; other kinds return 0 without calling.
    if (kind_ != kMovieKindMci) return 0;
    return GetMoviePlayerCalls().closeKeptMciDevice(redraw);
}

int FindOnCdDrives(char* path) {
    if (path == nullptr) return 0;
    // A path that already exists is left unchanged.
    if (FileExists(path)) return 1;
    const size_t length = strnlen(path, kMoviePathSize);
    // "X:" and the path must fit the caller's buffer with its terminator.
    if (length + 3 > kMoviePathSize) return 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const char root[3] = {letter, ':', '\0'};
        // Only CD-ROM drives are tried, in letter order, and the first one holding the file wins.
        if (plat::GetDriveType(root) != plat::DRIVE_CDROM) continue;
        char built[kMoviePathSize];
        std::snprintf(built, sizeof(built), "%c:%s", letter, path);
        if (FileExists(built)) {
            // length + 3 copies the two prefix characters, the path and its terminator.
            std::memcpy(path, built, length + 3);
            return 1;
        }
    }
    return 0;
}
