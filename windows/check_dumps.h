// What the screen tour's checks (tests/screens) have the program write beside a screen dump. A
// player never meets any of it: nothing is written unless the environment names the dump.
//   - WARDHALL_DUMP_FACES ("0,3,4": dumps 0, 3 and 4) gets the windows' faces, FACE0000.TGA ...:
//     every shown window, bottom first, painted again alone by its own Paint over the key colour
//     (magenta) in its rectangle and a margin round it, what it drew kept over what the windows
//     below drew; magenta where no window draws. Where the dump differs from this, something
//     changed the screen outside the windows' paint (drawn over it, erased it, or left there
//     from before). It is the same paint run again, so whatever a window's own paint draws
//     wrongly (or leaves out) it draws so here too: that is for the tests' typed checks.
//   - WARDHALL_DUMP_WITHOUT ("3:1,5:2": dump 3 without object 1, dump 5 without object 2) gets
//     the 3-D view drawn again without the object, VIEW0003.TGA ...: the screen after the
//     redraw the game screen gives (SetViewRedraw: the object hidden, a frame rendered). Where
//     the dump shows the object, it differs from this.
//   - WARDHALL_DUMP_WINDOWS (a list as the faces') gets the shown windows, WIND0000.TXT ...: one
//     line a window, parents before their children, "class id left top right bottom" (the
//     window's C++ class, its id, its rectangle's corners inclusive); no pixels. After them one
//     line for each point WARDHALL_DUMP_CLICKS names with the dump ("3:317:49,3:180:16": dump 3,
//     the points (317, 49) and (180, 16)): "click x y" and the window a click there reaches, as
//     the window manager's own hit test (WinMan::MouseWindow) finds it from the state of the
//     dump, in the same words as a shown window's line whether it is shown or not ("click 317
//     49 ImageButton 5 248 36 385 62"), or "-" when no window takes it. The panels' picture
//     buttons are windows never marked shown, so only this says that one is there to click.
// The faces, the view and each click are made in a copy of the process (plat::RunInCopy), so
// that nothing the painting or the hit test changes reaches the game (a panel's hit test starts
// its hover or its close): each click in a copy of its own, so that one probe's changes do not
// decide the next. A copy shares the process's connections: one of a process that talks to a
// real display would talk to it too. They are made under the headless back end only, and
// refused with a debug line under any other (the shown windows, listed in the process, are
// still written).
#pragma once

#include <vector>

#include "graphics/rect.h"

class WinMan;

class CheckDumps {
public:
    // Writes beside dump 'dump' (SCRNnnnn.TGA, just written) whatever the environment lists for
    // it. Called inside the paint bracket of the dump, with the pointer off the screen.
    static void WriteBeside(WinMan& man, int dump);

    // Whether the environment's list names the dump: WARDHALL_DUMP_FACES, WARDHALL_DUMP_WINDOWS.
    static bool FacesWanted(int dump);
    static bool WindowsWanted(int dump);
    // The object WARDHALL_DUMP_WITHOUT pairs with the dump's number; -1 when none.
    static int ObjectWithout(int dump);
    // The points WARDHALL_DUMP_CLICKS names with the dump's number, in the list's order.
    static std::vector<Point> ClicksProbed(int dump);

    // False when nothing was written (or the back end is not headless, for what is made in a
    // copy).
    static bool WriteFaces(WinMan& man, const char* name);
    static bool WriteViewWithout(WinMan& man, const char* name, int object);
    // The shown windows, then a line for each click probed ('clicks'); false when the list was
    // not written or a click's copy failed.
    static bool WriteWindowList(WinMan& man, const char* name, const std::vector<Point>& clicks);
    // The game screen's redraw of the view without an object; null: no view is written.
    static void SetViewRedraw(bool (*redraw)(int object));

    // How long a copy may take before it is ended (and made again, twice at most).
    static constexpr int kCopyLimitMs = 20000;
};
