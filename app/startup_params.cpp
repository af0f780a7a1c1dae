/*
 * Reads the command line's slash switches into StartupParams and into several process-wide
 * switches. ParseCommandLine finds each '/', upper-cases the letter after it and gives ApplySwitch
 * the text that follows. ApplySwitch reads a number or drive letters for the switches that take
 * one. A later switch of the same kind overwrites an earlier one.
 */
#include "app/startup_params.h"

#include <cctype>
#include <climits>
#include <cstring>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "engine/view_switches.h"

namespace {

// A plain '0'–'9' test that does not depend on the locale and accepts any char value.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The decimal digits at 'p' (none gives 0), saturating at INT_MAX.
int ReadNumber(const char* p) {
    int value = 0;
    for (; IsDigit(*p); ++p) {
        const int digit = *p - '0';
        // The test is true exactly when value * 10 + digit would go past INT_MAX. Once value
        // reaches INT_MAX it stays there, so "99999999999" gives INT_MAX.
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
    }
    return value;
}

// Up to 26 letters at 'p', upper-cased, ending at the first character that is not a letter.
void ReadDriveLetters(const char* p, char* out) {
    int n = 0;
    for (; n < kMaxCdDriveLetters && std::isalpha(static_cast<unsigned char>(p[n])); ++n) {
        out[n] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[n])));
    }
    // 'out' must hold kMaxCdDriveLetters + 1 chars; no letters gives an empty string.
    out[n] = '\0';
}

// Acts on switch 'letter' (upper-cased) whose argument starts at 'arg'.
void ApplySwitch(char letter, const char* arg, StartupParams& params) {
    switch (letter) {
        case 'A':
            gColorKeyHigh = 1;
            break;
        case 'C':
            params.scene = ReadNumber(arg);
            // A scene of 0, or no digits, sets the number but not the mode. Since /R always sets
            // the mode, the last of /C and /R wins: "/C5 /R3" starts in a room, "/R3 /C5" in a
            // scene.
            if (params.scene > 0) params.startMode = kStartScene;
            break;
        case 'D':
            gDebugMode = 1;
            gnDebugLevel = 3;
            break;
        case 'E':
            // ReadNumber is never negative, so "/E" with no digits gives entry 0, not the unset
            // -1.
            params.entry = ReadNumber(arg);
            break;
        case 'F':
            gShowFrameRate = 1;
            break;
        case 'I':
            params.askResume = 0;
            break;
        case 'N':
            ReadDriveLetters(arg, params.cdDrives);
            break;
        case 'R':
            params.room = ReadNumber(arg);
            params.startMode = kStartRoom;
            break;
        case 'U':
            params.runUpdate = 1;
            params.updateMask = ReadNumber(arg);
            break;
        case 'W':
            gnRasterMode = 0;
            break;
        case 'Y':
            gnRasterMode = 1;
            break;
        case 'Z':
            gnRasterMode = 2;
            break;
        case 'X':
            gnRasterMode = 3;
            break;
        default:
            break;
    }
}

}  // namespace

void ParseCommandLine(const char* line, StartupParams& params) {
    if (!line) return;
    // Each search starts one past the last slash, so in "//C5" the first '/' is treated as an
    // unknown letter and the second still finds C.
    for (const char* slash = std::strchr(line, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        const char letter = slash[1];
        if (letter == '\0') break;
        ApplySwitch(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))), slash + 2,
                    params);
    }
}
