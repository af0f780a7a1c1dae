// What the settings file means once read: the input is written as the game's settings file,
// read as the default settings (version, key bindings) and as the user's (the disc map checked
// against the drives present). Then each meaning is used as the game uses it: the disc map finds
// the discs' drives, the key bindings become a new player's, the movie area and display flags
// choose a movie's rectangle at both screen widths, and the view size its 3-D view. The settings
// are written back and read again.
#include <cstdint>
#include <memory>

#include "core/disc_locator.h"
#include "core/game_settings.h"
#include "fuzz/fuzz_support.h"
#include "game/game_state.h"
#include "media/movie_dlg.h"
#include "platform/backend.h"
#include "platform/drives.h"
#include "platform/headless_backend.h"

namespace {

void UseMeanings(GameSettings& settings) {
    ScanDiscDrives();
    for (int disc = 0; disc < kMaxDiscs; ++disc) {
        const uint8_t mask = DiscMaskFromNumber(disc + 1);
        (void)DiscRootPath(mask);
        (void)DiscDriveLetter(mask);
    }
    gGameState.NewPlayer("fuzz", 1);
    uint8_t bindings[kKeyBindingBytes];
    gGameState.GetKeyBindings(bindings);
    for (int width : {640, 800}) {
        for (int fullFrame : {0, 1}) {
            const MovieRect rect =
                ChooseMovieRect(width, fullFrame, settings.mciDisplay, settings.mciArea);
            (void)rect;
        }
        int x, y, w, h;
        settings.GetViewRect(width, width * 3 / 4, x, y, w, h);
    }
    settings.FitViewSize(640);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        plat::ClearDrives();
        const std::string root = fuzz::Temp().Path().string();
        plat::MapDrive({'C', root, plat::DRIVE_FIXED, "FUZZ"});
        plat::MapDrive({'D', root, plat::DRIVE_CDROM, "DISC1"});
        plat::MapDrive({'E', root, plat::DRIVE_REMOTE, "SHARE"});
        gszCurrentDir = "C:";
        return true;
    }();
    (void)ready;
    static plat::ScopedBackend backend(std::make_unique<plat::HeadlessBackend>());
    fuzz::Temp().Put("FUZZ.INI", data, size);

    GameSettings defaults("FUZZ.INI");
    GameSettings user("FUZZ.INI");
    pgDefaultSettings = &defaults;
    pgUserSettings = &user;
    defaults.Read(1);
    user.Read(0);
    UseMeanings(user);
    if (user.Write() == 1) {
        GameSettings again("FUZZ.INI");
        pgUserSettings = &again;
        again.Read(0);
        UseMeanings(again);
    }
    pgDefaultSettings = nullptr;
    pgUserSettings = nullptr;
    return 0;
}
