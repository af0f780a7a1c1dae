// The look of the window system, given before any window opens: the two anti-aliased fonts,
// the background texture of dialogs, the shade table of bevelled frames, and the three default
// control colours that the optional TILE.INI can override.
#pragma once

class AAFont;

// "bed12W.mfa" and "bed16.mfa" of fonts.ls, cached by the resource object; null until loaded.
extern AAFont* gDialogFont;
extern AAFont* gCaptionFont;

// Needs the resource object, the window manager and the screen canvas. Loads the fonts and hands
// them to the window manager (dialog units: the dialog font's, plus 2 horizontally), the dialog
// texture from "tile.tga" (on disk, else in the main picture library; none when missing), the
// built-in shade table and the TILE.INI colours. A font that cannot be loaded stays null and the
// rest is given all the same; false when either font is missing.
[[nodiscard]] bool LoadFontsAndColors();

// Undoes the fonts and the texture: the window manager and the screen canvas forget them first,
// then the fonts lose their use and unused cached fonts are deleted, and the texture goes.
void ReleaseFonts();
