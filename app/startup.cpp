/*
 * Builds the run's long-lived objects in a fixed order, keeps each in its global pointer, then
 * starts play, runs the main loop and tears everything down. RunGame calls StartUp, which opens
 * the settings, the window and screen canvas, the picture library, resources and window manager,
 * the world view, sound, the rasterizer, the game objects, the resume question, render state and
 * music. StartPlay then enters the scene, room or menu that the parameters or a resumed save
 * chose, and FinishRun shuts down once MainLoop returns. A start that fails midway goes through
 * Fail, which runs the shutdown over whatever exists. Many later steps read pgUserSettings, so
 * OpenSettings has to come before them.
 */
#include "app/startup.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "app/character_scene.h"
#include "app/display_startup.h"
#include "app/main_loop.h"
#include "app/rasterizer_startup.h"
#include "app/room.h"
#include "app/self_update.h"
#include "app/shutdown.h"
#include "core/app_active.h"
#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_faults.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/memory_manager.h"
#include "core/run_flags.h"
#include "engine/rasterizer_d3d.h"
#include "engine/rasterizer_soft.h"
#include "engine/view_switches.h"
#include "engine/world_view.h"
#include "game/game_state.h"
#include "game/inventory.h"
#include "game/player_files.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "interface/game_screen.h"
#include "interface/held_item_cursor.h"
#include "interface/logo_movie.h"
#include "interface/travel_strip.h"
#include "media/avi_text.h"
#include "media/mci_device_table.h"
#include "media/movie_player.h"
#include "media/music.h"
#include "media/sound_3d.h"
#include "menus/help_system.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/debug_output.h"
#include "platform/direct_draw.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/resource_module.h"
#include "windows/dd_video.h"
#include "windows/file_fault_box.h"
#include "windows/interface_fonts.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

// Stays 0 when the display cannot wait for vertical blanks, and the held-item cursor gets that
// same 0.
int gnMsPerRefresh = 0;
int gnTextureDetail = 0;
int gn3DSound = 0;
int gnVideoApi = 0;
int gnTrilinear = 0;
int gnBilinear = 0;
// Null until MakeRasterizer releases the new rasterizer into it, and still null on starts that
// fail before then.
Rasterizer* pgRasterizer = nullptr;

namespace {

// The Sound3D channel that the stream volume setting is applied to.
constexpr int kStreamChannel = 10;
// The raster mode /X selects; every other mode asks MakeRasterizer for the 3-D device.
constexpr int kSoftwareRaster = 3;
constexpr int kHighestVideoModeAfterFailure = 6;
// Blanks timed in one measurement; more blanks make the truncating division lose less.
constexpr int kRefreshBlanks = 60;
constexpr int kArrowCursor = 5;
// The mciDefault value that means no device has been picked yet, which makes StartUp call
// AutoSelectMciDevice.
constexpr int kMciUnchosen = -2;
// The DoModal answer that OfferResume treats as Yes; every other answer declines.
constexpr int kYes = 6;

bool FileExists(const std::string& path) {
    return plat::GetFileAttributes(path.c_str()) != plat::INVALID_FILE_ATTRIBUTES;
}

// Gives empty text while pgRes is still null, so a box asked for before the resources exist shows
// blank strings instead of reading through a null pointer.
std::string ResourceText(int id) {
    return pgRes != nullptr ? std::string(pgRes->GetString(id)) : std::string();
}

// Returns the box's modal answer; 'type' goes to MsgBox unchanged (2 for the error boxes, 4 for
// the resume question).
int AskBox(int textId, int captionId, unsigned long type) {
    MsgBox box(ResourceText(textId).c_str(), ResourceText(captionId).c_str(), type);
    return box.DoModal();
}

// An empty list leaves the drives from the file or defaults alone; a longer list is cut to one
// less than the field size and is always terminated.
void CopyDriveLetters(GameSettings& settings, const char* letters) {
    if (letters[0] == '\0') return;
    std::strncpy(settings.cdDrives, letters, sizeof settings.cdDrives - 1);
    settings.cdDrives[sizeof settings.cdDrives - 1] = '\0';
}

// Default.ini is read first so it can seed the user settings. Dak.ini is read only when it exists
// in the current directory. When it is missing or unreadable, the user settings become a copy of
// the defaults with their name reset to Dak.ini.
void OpenSettings(const StartupParams& params) {
    pgDefaultSettings = new GameSettings("Default.ini");
    pgDefaultSettings->Read(1);
    pgUserSettings = new GameSettings("Dak.ini");
    if (FileExists(gszCurrentDir + "\\Dak.ini")) {
        CopyDriveLetters(*pgUserSettings, params.cdDrives);
        pgUserSettings->Read(0);
        // A file that could not be read was noted for the player; the run goes on as without
        // one, but the file is left as it is at the end.
        if (!pgUserSettings->FileUnreadable()) return;
    }
    // Written at the end of the run, from the defaults.
    pgUserSettings->CopyFrom(*pgDefaultSettings);
    // The command-line letters take precedence over the copied defaults; on the missing-file path
    // this is the only time they are copied.
    CopyDriveLetters(*pgUserSettings, params.cdDrives);
    pgUserSettings->fileName = "Dak.ini";
    pgUserSettings->SanitizeDriveMap();
}

// False without a video object or with a chosen index outside both the driver count and the array
// bound. Otherwise true when the driver's name matches one of three names, ignoring case; StartUp
// then enables the screen lock block just as the lockVideo setting does.
bool ChosenDriverLocksVideo() {
    if (pgDDVideo == nullptr) return false;
    const int chosen = pgDDVideo->chosenDriver;
    if (chosen < 0 || chosen >= pgDDVideo->driverCount || chosen >= DDVideo::kMaxDrivers)
        return false;
    const char* name = pgDDVideo->drivers[chosen].name;
    for (const char* locking : {"mm3dfx", "R3D", "dd3dfx"})
        if (plat::EqualsNoCase(name, locking)) return true;
    return false;
}

// The player named by LastPlayer, when the name can name a file and the file is valid; else a
// fresh nameless player, and the player, who would miss the one they played, is told why.
void LoadLastPlayer() {
    GameSettings& s = *pgUserSettings;
    // strnlen bounds the name by the field size, so a field filled to its end without a terminator
    // still gives a bounded string.
    const std::string name(s.lastPlayer, strnlen(s.lastPlayer, sizeof s.lastPlayer));
    std::span<uint8_t, kPlayerRecordSize> record(gGameState.Record(), kPlayerRecordSize);
    // The name must pass IsSafePlayerName before a file name is built from it; ReadPlayerFile
    // returning 0 is success.
    if (!name.empty() && IsSafePlayerName(name) &&
        gGameState.ReadPlayerFile((name + ".plr").c_str(), record, kInDirectory) == 0)
        return;
    // An empty name fails silently; an unsafe name is only logged, since no path is built from it.
    if (!name.empty()) {
        DebugPrint(1, "Start-up: player \"%s\" not loaded\n", name.c_str());
        if (IsSafePlayerName(name)) {
            const std::string path = std::string(kPlayersDirectory) + "\\" + name + ".plr";
            NoteFileFault(FileFault::kLeftOut, path, ReadFaultOf(path));
        }
    }
    // Clearing lastPlayer means the settings written at the end no longer name the player that
    // could not be loaded.
    gGameState.NewPlayer("", 0);
    s.lastPlayer[0] = '\0';
}

// True when the 3D device failed and the software rasterizer took its place.
bool MakeRasterizer() {
    GameSettings& s = *pgUserSettings;
    // Taken before creation: a device is wanted for any raster mode except the software one.
    const bool deviceWanted = gnRasterMode != kSoftwareRaster;
    std::unique_ptr<Rasterizer> rasterizer = CreateRasterizer(pgDDVideo, s.rastSwMode);
    // Ownership moves to the global; the shutdown deletes it.
    pgRasterizer = rasterizer.release();
    if (pgWorldView != nullptr) (void)pgWorldView->AttachRasterizer(pgRasterizer, gnRasterMode);
    // Asking for software, or getting the D3D rasterizer, counts as no failure.
    if (!deviceWanted || pgRasterizerD3D != nullptr) return false;
    // The requested mode is stored in the settings although the software rasterizer now runs.
    s.rasterMode = gnRasterMode;
    return true;
}

// Does nothing without a rasterizer. Otherwise it sends the fixed state block first and then the
// filter settings from Dak.ini.
void HandRenderState() {
    Rasterizer* rasterizer = pgRasterizer;
    if (rasterizer == nullptr) return;
    RenderStateBlock block;
    const int32_t values[11] = {1, 4, 1, 1, kFilterLinear, kFilterLinear, 2, 3, 0, 0, 0};
    // block.values must hold at least the eleven values copied here.
    std::memcpy(block.values, values, sizeof values);
    (void)rasterizer->SetStateBlock(&block);
    GameSettings& s = *pgUserSettings;
    // Mirrored into process-wide values, so other code reads the same filters the rasterizer got.
    gnTrilinear = s.trilinear;
    gnBilinear = s.bilinear;
    gMipMapping = s.mipMap;
    rasterizer->SetFilterSettings(gnTrilinear, gnBilinear, gMipMapping);
}

void StartSound() {
    GameSettings& s = *pgUserSettings;
    gn3DSound = s.sound3D;
    // The global owns the manager from here; it stays in place even when not ready.
    pgSound3D = MakeSoundManager(gn3DSound).release();
    // A sound start that fails shows an error box, but the start-up goes on.
    if (!pgSound3D->Ready()) AskBox(kStrSoundErrorText, kStrSoundErrorCaption, 2);
    // Volumes are stored as percentages: a stream volume of 50 becomes 0.5. Mute sends 0 to the
    // master volume without changing the stored volume.
    pgSound3D->SetVolume(kStreamChannel, static_cast<float>(s.streamVolume) / 100.0f);
    pgSound3D->SetMasterVolume(s.soundMute ? 0.0f : static_cast<float>(s.masterVolume) / 100.0f);
}

void MakeGameObjects() {
    pgMoviePlayer = new MoviePlayer();
    pgAviText = new AVIText();
    // Falls back to a width of 640 when there is no screen canvas.
    pgInventory = new Inventory(pgScreenCanvas != nullptr ? pgScreenCanvas->width : 640);
    // The travel strip is made here and moved into the GameScreen, which takes it over.
    auto travelStrip = std::make_unique<TravelStrip>();
    pgScriptVM = new ScriptVM();
    pgCharacterScene = new CharacterScene();
    pgRoom = new Room();
    pgGameScreen = new GameScreen(std::move(travelStrip));
}

// The resume question; on Yes the saved game is loaded and decides where play starts.
void OfferResume(StartupParams& params) {
    // A resume save that cannot be used is told before anything could replace it, and kept.
    const RefusedResumeSave refused = SetAsideRefusedResumeSave();
    // A refused save ends the resume step, so the question is not asked in that run.
    if (refused.refused) {
        TellRefusedResumeSave(std::string(kGamesDirectory) + "\\" + kResumeSaveName, refused.why,
                              refused.keptAs);
        return;
    }
    // /I clears askResume; without a resume save there is nothing to offer.
    if (!params.askResume || !gGameState.HasResumeSave()) return;
    // Any answer but Yes leaves the parameters alone, so play starts as the command line asked.
    if (AskBox(kStrResumeText, kStrResumeCaption, 4) != kYes) return;
    // A nonzero result is a failed load; the parameters are left untouched.
    if (gGameState.ResumeSavedGame() != 0) {
        DebugPrint(1, "Start-up: the resume save could not be loaded\n");
        return;
    }
    // Scene and room come from the loaded state record. The scene-active byte chooses a scene at
    // its saved entry or a room at entry 0. For example, a byte of 0 gives kStartRoom with entry
    // 0, which StartPlay keeps, since it replaces only negative entries.
    params.scene = static_cast<int16_t>(gGameState.Word(kSceneOffset));
    params.room = static_cast<int16_t>(gGameState.Word(kRoomOffset));
    if (gGameState.Byte(kSceneActiveOffset) != 0) {
        params.startMode = kStartScene;
        params.entry = static_cast<int16_t>(gGameState.Word(kSceneEntryOffset));
    } else {
        params.startMode = kStartRoom;
        params.entry = 0;
    }
}

void OpenMusic() {
    GameSettings& s = *pgUserSettings;
    // Music that is muted never opens the driver; a failed open is only logged.
    if (!s.musicMute && OpenMusicDriver() != 0) DebugPrint(1, "Start-up: no music driver\n");
    // Music volume is scaled by the master percentage: music 80 and master 50 give 40. Master mute
    // is not applied here.
    SetMusicVolume(static_cast<uint16_t>(s.musicVolume * s.masterVolume / 100));
}

void ReadUpdateDirectory() {
    // Stays empty when the settings have no UpdateDirectory.
    char directory[260] = {};
    (void)ReadIniString("SYSTEM", "UpdateDirectory", "", directory, sizeof directory,
                        pgUserSettings->Path().c_str());
    SetUpdateDirectory(directory);
}

// Ends a failed start: everything made so far goes.
int Fail(int& exitCode) {
    ShutdownGame();
    exitCode = kExitFailed;
    return 0;
}

}  // namespace

// Only a width of exactly 640 gives GRAPHICS.LS; 800 or any other width gives GRAPHIC8.LS.
const char* GraphicsLibraryFor(int screenWidth) {
    return screenWidth == 640 ? "GRAPHICS.LS" : "GRAPHIC8.LS";
}

std::unique_ptr<Sound3D> MakeSoundManager(int deviceType) {
    Sound3D::Options options;
    options.mainWindow = ghMainWnd;
    // Set only when the platform back end is the headless one.
    options.refillOnHeadlessPump = plat::GetBackend().Kind() == plat::BackendKind::Headless;
    return std::make_unique<Sound3D>(deviceType, options);
}

int DeviceModeFor(int rasterMode) {
    switch (rasterMode) {
        case 0:
            return 1;
        case 1:
            return 2;
        case 2:
            return 4;
        default:
            return 0;
    }
}

int MeasureRefreshPeriod() {
    plat::IDirectDraw* dd = nullptr;
    if (pgDDVideo == nullptr || pgDDVideo->GetDD1Interface(&dd) != plat::DD_OK || dd == nullptr)
        return 0;
    (void)dd->WaitForVerticalBlank(plat::DDWAITVB_BLOCKBEGIN, nullptr);
    const uint32_t start = plat::GetTickCount();
    for (int i = 0; i < kRefreshBlanks; ++i)
        (void)dd->WaitForVerticalBlank(plat::DDWAITVB_BLOCKBEGIN, nullptr);
    // Unsigned subtraction still gives the elapsed time across a tick-count wrap. Division
    // truncates: 1000 ms over 60 blanks gives 16.
    return static_cast<int>((plat::GetTickCount() - start) / kRefreshBlanks);
}

int StartUp(StartupParams& params, plat::HINSTANCE instance, int show, int& exitCode) {
    exitCode = kExitNormal;
    // Made first: the picture library below is opened through it.
    pgFileManager = new FileManager(16);
    OpenSettings(params);
    GameSettings& s = *pgUserSettings;
    ScanDiscDrives();
    // A level set on the command line (/D sets 3) wins; the settings' level is used only when none
    // was given. Level 1 or more turns on debug mode.
    if (gnDebugLevel == 0) gnDebugLevel = s.debugLevel;
    if (gnDebugLevel >= 1) gDebugMode = 1;
    // -1 means no raster switch was given, so the settings' raster mode applies.
    if (gnRasterMode == -1) gnRasterMode = s.rasterMode;

    std::unique_ptr<Canvas> screen = CreateMainWindow(instance, show, s.videoMode);
    // The display start-up has shown why, or the player left in the system checker. The run
    // ends here without the shutdown, so that a first run leaves no Dak.ini behind.
    if (screen == nullptr) return 0;
    // A raw view only; the unique_ptr keeps ownership until WinMan takes the canvas.
    pgScreenCanvas = screen.get();
    // Chosen by the screen actually set: a fall-back from 800 x 600 runs on 640 x 480 pictures.
    gGraphicsLibrary =
        pgFileManager->Open(GraphicsLibraryFor(pgScreenCanvas->width), plat::OF_READ);
    if (gGraphicsLibrary == nullptr) {
        plat::OutputDebugString("@CANT OPEN GRAPHICS.LS");
        // The run cannot go on; the player learns which file and why before it ends.
        if (pgRes == nullptr) pgRes = new Resource32(plat::GetModuleHandle(nullptr));
        TellFilesNeededToStart();
        screen.release();  // the shutdown deletes the screen canvas
        return Fail(exitCode);
    }
    // This can only turn the frame rate on; /F may already have done so.
    if (s.fpsDisplay == 1) gShowFrameRate = 1;
    gnTextureDetail = s.textureDetail;
    // Needs the canvas to have a lock block; the setting or a locking driver is enough to enable
    // it.
    if ((s.lockVideo != 0 || ChosenDriverLocksVideo()) && pgScreenCanvas->lockBlock != nullptr)
        pgScreenCanvas->lockBlock->enable = 1;

    pgRes = new Resource32(plat::GetModuleHandle(nullptr));
    // WinMan takes over the screen canvas; from here the unique_ptr no longer owns it.
    pgWinMan = new WinMan(screen.release(), pgDDVideo);
    // Measured once the window and video exist; the held-item cursor keeps the same period.
    gnMsPerRefresh = MeasureRefreshPeriod();
    HeldItemCursor::refreshMs = gnMsPerRefresh;
    if (!LoadFontsAndColors()) DebugPrint(1, "Start-up: interface fonts not loaded\n");
    pgHelp = new HelpSystem("DakHelp.CMD");
    ComputeColorKey();
    (void)plat::CreateDirectory("games");
    (void)plat::CreateDirectory("players");
    LoadLastPlayer();

    pgWorldView = new WorldView();
    // The walking speed of the settings from the first room on, not only once the
    // configuration screen has been opened.
    pgWorldView->SetSpeedPreset(s.walkingSpeed);
    // The view size is fitted to the screen width before the rectangle is taken from it.
    s.FitViewSize(pgScreenCanvas->width);
    int x = 0, y = 0, width = 0, height = 0;
    s.GetViewRect(pgScreenCanvas->width, pgScreenCanvas->height, x, y, width, height);
    (void)pgWorldView->SetViewport(Rect::FromSize(x, y, width, height));

    StartSound();
    // Only a failed device at a video mode above 6 ends the run. At 6 or below, play goes on with
    // the software rasterizer.
    if (MakeRasterizer() && s.videoMode > kHighestVideoModeAfterFailure) {
        // The 3D device failed at a mode only it can drive: the next run starts lower. The
        // longer sentence is the caption, as the game has always shown it.
        s.videoMode = kHighestVideoModeAfterFailure;
        AskBox(kStrAgpFailureText, kStrAgpFailureCaption, 2);
        return Fail(exitCode);
    }
    pgWinMan->SetCursor(kArrowCursor);
    gnVideoApi = s.videoApi;
    MakeGameObjects();
    // Picks a device only when none was chosen before.
    if (s.mciDefault == kMciUnchosen) AutoSelectMciDevice();
    // The logo plays only when the game starts at the menu, not with /C, /R or an earlier resume.
    if (params.startMode == kStartMenu) PlayLogoMovie(pgWinMan->Root());
    pgGameScreen->ShowTitlePicture(0);
    // Comes after the game objects exist, because Yes loads the save and can rewrite the start
    // scene, room and entry.
    OfferResume(params);
    (void)pgGameScreen->SetFocus();
    HandRenderState();
    OpenMusic();
    // Set by /U, with the mask read from its number.
    if (params.runUpdate) {
        ReadUpdateDirectory();
        SelfUpdate(params.updateMask);
    }
    return 1;
}

void StartPlay(const StartupParams& params) {
    if (params.startMode == kStartScene) {
        // An unset entry (-1) starts a scene at entry 0; a room below falls back to entry 1. For
        // example, /R5 without /E loads room 5 at entry 1.
        const int entry = params.entry < 0 ? 0 : params.entry;
        DebugPrint(1, "Start-up: scene %d, entry %d\n", params.scene, entry);
        if (pgGameScreen != nullptr) pgGameScreen->EnterPlayMode();
        if (pgCharacterScene == nullptr || !pgCharacterScene->Enter(params.scene, entry))
            DebugPrint(1, "Start-up: scene %d could not be entered\n", params.scene);
    } else if (params.startMode == kStartRoom) {
        const int entry = params.entry < 0 ? 1 : params.entry;
        DebugPrint(1, "Start-up: room %d, entry %d\n", params.room, entry);
        if (pgGameScreen != nullptr) pgGameScreen->EnterPlayMode();
        if (pgRoom == nullptr || !pgRoom->Load(params.room, entry))
            DebugPrint(1, "Start-up: room %d could not be loaded\n", params.room);
    } else if (pgGameScreen != nullptr) {
        pgGameScreen->EnterMenuMode();
    }
}

int FinishRun() {
    // The resume save goes at the end of each run unless gKeepResumeSave asks to keep it.
    if (!gKeepResumeSave) (void)gGameState.DeleteResumeSave();
    CloseMusicDriver();
    // Sounds are freed only from a manager that started.
    if (pgSound3D != nullptr && pgSound3D->Ready()) pgSound3D->FreeAll();
    // The window is marked inactive before its objects are deleted.
    gWindowActive.store(0);
    ShutdownGame();
    // The memory manager shuts down last, after every object is gone.
    MemShutdown();
    return kExitNormal;
}

int RunGame(StartupParams& params, plat::HINSTANCE instance, int show) {
    int exitCode = kExitNormal;
    // A start that ends early returns kExitFailed after Fail, or kExitNormal when no window was
    // made.
    if (!StartUp(params, instance, show, exitCode)) return exitCode;
    // Closed during the start (on the resume question, say): straight to the end of the run.
    if (!gQuitGame) StartPlay(params);
    MainLoop();
    return FinishRun();
}
