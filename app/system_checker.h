// The system checker that runs before the display is set up: other programs that may disturb
// the game, the screen saver's time-out and the system agent, each with its own native dialog
// (1040, 1042, 1041). Its settings live in tolvan.ini beside the program.
#pragma once

#include <string>
#include <vector>

#include "app/tolvan_ini.h"
#include "platform/win_types.h"

inline constexpr const char* kAutorunTitle = "Dak Corvax: Wardhall Autorun";
inline constexpr const char* kAgentClass = "SAGEWINDOWCLASS";
inline constexpr const char* kCheckerHelpFile = "wardhall.hlp";

// Dialogs and their controls.
enum : int {
    kProgramListDialog = 1040,
    kAgentDialog = 1041,
    kScreenSaverDialog = 1042,
    kHelpButton = 9,
    kProgramList = 2750,
    kPictureButton = 2751,
    kDontShowAgain = 2753,
    kCloseProgram = 2754,
    kLegendOther = 2755,
    kLegendAlert = 2756,
    kOtherText = 2757,
    kAlertText = 2758,
    kAgentClose = 2754,
    kAgentAlwaysClose = 2759,
    kAgentNeverWarn = 2760,
    kAgentContinue = 2761,
    kAgentExit = 2762,
    kAgentText = 2763,
    kAgentKeepRunning = 2764,
};

// 1 to go on, 2 when the player chose to leave.
int RunSystemChecker(plat::HWND mainWindow);
// 1 to go on, 0 when the player chose Exit.
int CheckScreenSaver(plat::HWND mainWindow);
// 1 to go on, 0 when the player chose Exit, -1 when the agent would not close.
int CheckSystemAgent(plat::HWND mainWindow);
// Whether the title contains one of the names (case-sensitive).
bool TitleMatchesList(const char* title, const std::vector<std::string>& list);
// Places the window centred over the other (null: the whole screen), inside the work area.
void CenterOnWindow(plat::HWND window, plat::HWND other);

// The program list of dialog 1040: fills it, drops entries whose window is gone, adds windows
// not listed yet, and closes the selected program.
void ListRunningPrograms(plat::HWND dialog);
void PruneProgramList(plat::HWND dialog);
void RefreshProgramList(plat::HWND dialog);
void CloseSelectedProgram(plat::HWND dialog);
