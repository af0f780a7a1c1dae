/*
 * Sets up and tears down the window system's shared look. LoadFontsAndColors fetches the two fonts
 * into the globals and hands them, the dialog texture and the shade table to the window manager
 * and the screen canvas. It then reads up to three colour triples from TILE.INI into
 * gControlColors. ReleaseFonts runs in reverse: each holder that still points at these objects is
 * cleared first, then the fonts are given back and the texture is destroyed. Both need pgRes and
 * pgWinMan; without them LoadFontsAndColors fails and ReleaseFonts does nothing.
 */
#include "windows/interface_fonts.h"

#include <memory>
#include <utility>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "graphics/aa_font.h"
#include "graphics/canvas.h"
#include "graphics/picture_helpers.h"
#include "graphics/screen_canvas.h"
#include "windows/resource32.h"
#include "windows/win_man.h"
#include "windows/window.h"

AAFont* gDialogFont = nullptr;
AAFont* gCaptionFont = nullptr;

namespace {

constexpr const char* kFontLibrary = "fonts.ls";
constexpr const char* kDialogFontName = "bed12W.mfa";
constexpr const char* kCaptionFontName = "bed16.mfa";
constexpr const char* kTextureName = "tile.tga";
constexpr const char* kTileIni = "TILE.INI";
constexpr const char* kColorsSection = "COLORS";

// Top, left, bottom, right: blend level, raised colour, sunken colour.
constexpr SHADE_STR kShadeTable[4] = {
    {0x80, {0xC8, 0xC8, 0xC8}, {0x00, 0x00, 0x00}, 0},
    {0x80, {0xB4, 0xB4, 0xB4}, {0x1E, 0x1E, 0x1E}, 0},
    {0x80, {0x00, 0x00, 0x00}, {0xC8, 0xC8, 0xC8}, 0},
    {0x80, {0x1E, 0x1E, 0x1E}, {0xB4, 0xB4, 0xB4}, 0},
};

// The dialog texture; the window manager only borrows it.
std::unique_ptr<Canvas>& DialogTexture() {
    // A function-local static keeps the texture alive between the two calls; the window manager
    // only gets its raw pointer, so that pointer has to be withdrawn before the reset.
    static std::unique_ptr<Canvas> texture;
    return texture;
}

// One TILE.INI colour: three key names, the value each takes when its key is absent, and the
// gControlColors entry it writes. A default of -1 fails the range check, so a missing BACK or HI
// key leaves its entry as it was, while a missing LO key falls back to its own default.
struct ColorKeys {
    const char* red;
    const char* green;
    const char* blue;
    int defaults[3];
    int entry;
    bool scaled;  // the face colour is given in a range of 0-165 per 100
};

constexpr ColorKeys kColorKeys[] = {
    {"BACKRED", "BACKGREEN", "BACKBLUE", {-1, -1, -1}, 0, true},
    {"HIRED", "HIGREEN", "HIBLUE", {-1, -1, -1}, 1, false},
    {"LORED", "LOGREEN", "LOBLUE", {106, 114, 107}, 2, false},
};

// A triple replaces its entry only when all three values lie in 0-255 as read.
void ApplyTileColor(const ColorKeys& keys) {
    const char* names[3] = {keys.red, keys.green, keys.blue};
    int values[3];
    for (int i = 0; i < 3; ++i) {
        if (!ReadIniInt(kColorsSection, names[i], keys.defaults[i], values[i], kTileIni))
            values[i] = keys.defaults[i];
    }
    for (int value : values)
        if (value < 0 || value > 255) return;
    Color24& color = gControlColors.entry[keys.entry];
    const auto component = [&](int value) {
        // Scaled values map 0-165 onto 0-100: 165 gives 100, and 255 gives 25500 / 165 = 154 after
        // integer division.
        return static_cast<uint8_t>(keys.scaled ? value * 100 / 165 : value);
    };
    color.red = component(values[0]);
    color.green = component(values[1]);
    color.blue = component(values[2]);
}

// Gives each loaded font back through the resource object, and nulls both globals even when pgRes
// is gone.
void ForgetFonts() {
    if (pgRes != nullptr) {
        if (gDialogFont != nullptr) pgRes->FreeFont(gDialogFont);
        if (gCaptionFont != nullptr) pgRes->FreeFont(gCaptionFont);
    }
    gDialogFont = nullptr;
    gCaptionFont = nullptr;
}

}  // namespace

bool LoadFontsAndColors() {
    if (pgRes == nullptr || pgWinMan == nullptr) {
        DebugPrint(1, "LoadFontsAndColors: no resource object or window manager\n");
        return false;
    }
    // A font that cannot be read stays null; everything else of the look is given all the same.
    gDialogFont = pgRes->GetAAFont(kFontLibrary, kDialogFontName);
    gCaptionFont = pgRes->GetAAFont(kFontLibrary, kCaptionFontName);
    for (const auto& [font, name] :
         {std::pair{gDialogFont, kDialogFontName}, std::pair{gCaptionFont, kCaptionFontName}})
        if (font == nullptr)
            DebugPrint(1, "LoadFontsAndColors: %s cannot be read from %s\n", name, kFontLibrary);
    if (pgScreenCanvas != nullptr) pgScreenCanvas->aaFont = gDialogFont;
    pgWinMan->SetDlgFont(gDialogFont);
    pgWinMan->SetCaptionFont(gCaptionFont);

    // Assigning destroys any texture an earlier call loaded.
    DialogTexture() = LoadPicture(nullptr, kTextureName);
    if (DialogTexture() != nullptr) {
        pgWinMan->SetDlgTexture(DialogTexture().get());
    } else {
        DebugPrint(2, "LoadFontsAndColors: no %s, dialogs have no texture\n", kTextureName);
    }

    SetGlobalShadeColors(kShadeTable);
    for (const ColorKeys& keys : kColorKeys)
        ApplyTileColor(keys);
    FlushIniFile(kTileIni);
    gnDlgXUnits += 2;
    return gDialogFont != nullptr && gCaptionFont != nullptr;
}

void ReleaseFonts() {
    if (pgRes == nullptr || pgWinMan == nullptr) return;
    // Nothing may keep a font or the texture once they are gone.
    if (pgScreenCanvas != nullptr && pgScreenCanvas->aaFont == gDialogFont)
        pgScreenCanvas->aaFont = nullptr;
    if (pgWinMan->GetDlgFont() == gDialogFont) pgWinMan->SetDlgFont(nullptr);
    if (pgWinMan->GetCaptionFont() == gCaptionFont) pgWinMan->SetCaptionFont(nullptr);
    if (pgWinMan->GetDlgTexture() == DialogTexture().get()) pgWinMan->SetDlgTexture(nullptr);
    ForgetFonts();
    pgRes->DeleteAllFonts(0);
    DialogTexture().reset();
}
