// tolvan.ini, the system checker's settings file in the program's directory (section "Tolvan").
#pragma once

#include <string>
#include <vector>

// What tolvan.ini (section "Tolvan") holds for the checker.
struct TolvanSettings {
    int checkerLevel = 0;      // 0 list any program, 1 only alert programs, 2 never
    int agentLevel = 0;        // 0 ask, 1 close the agent without asking, 2 leave it alone
    int screenSaverCheck = 0;  // non-zero: no screen-saver check
    int screenSaverTime = 20;  // minutes the time-out must reach
    std::vector<std::string> alertPrograms;
    std::vector<std::string> ignorePrograms;
};
extern TolvanSettings gTolvan;

// tolvan.ini into gTolvan; with Shift held the three levels are 0.
void ReadTolvanIni();
// The file's full name: tolvan.ini in the program's directory.
std::string TolvanIniPath();
// Writes one key of the section; false (with a debug line) when the file cannot be written.
bool WriteTolvanSetting(const char* key, const std::string& value);
