// The start-up parameters the command line gives, and the switch scan that reads them.
#pragma once

// How the game starts once it is set up.
enum StartMode { kStartMenu = -1, kStartScene = 0, kStartRoom = 1 };

inline constexpr int kMaxCdDriveLetters = 26;

struct StartupParams {
    int scene = -1;  // /C<n>
    int room = -1;   // /R<n>
    int entry = -1;  // /E<n>: script entry of the start scene or room
    int startMode = kStartMenu;
    int askResume = 1;  // cleared by /I
    int runUpdate = 0;  // /U<mask>
    int updateMask = 0;
    char cdDrives[kMaxCdDriveLetters + 1] = {};  // /N<letters>, upper-cased
};

// Scans the command line for switches: each '/' and the letter after it, in any case, with
// a decimal number or letters directly behind. Fills 'params' and sets the process-wide values
// the switches name (debug level, frame rate, raster mode, colour key). Unknown letters and
// anything between switches are ignored; a '/' at the very end ends the scan. Numbers stop
// at the largest int instead of overflowing.
void ParseCommandLine(const char* line, StartupParams& params);
