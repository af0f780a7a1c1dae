/*
 * Reads the checker's settings from tolvan.ini in the program's directory into the global gTolvan,
 * and writes single keys back to that file. ReadTolvanIni fills four integers, which default to 0,
 * 0, 0 and 20 when a key is missing. It also fills two name lists gathered from numbered keys.
 * Until ReadTolvanIni runs, gTolvan holds its member defaults.
 */
#include "app/tolvan_ini.h"

#include "core/debug_log.h"
#include "platform/keyboard.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/virtual_keys.h"

TolvanSettings gTolvan;

namespace {

constexpr const char* kSection = "Tolvan";
constexpr int kNameMax = 63;

// Reads stem1, stem2 and so on until the first key that is missing or empty, since both give the
// empty default; with AlertProgram1 and AlertProgram3 set, only the first is read. Each value
// passes through a buffer of kNameMax + 1 bytes.
std::vector<std::string> ReadNameList(const char* stem, const std::string& path) {
    std::vector<std::string> names;
    for (int n = 1;; ++n) {
        const std::string key = stem + std::to_string(n);
        char value[kNameMax + 1];
        plat::GetPrivateProfileString(kSection, key.c_str(), "", value, sizeof value, path.c_str());
        if (value[0] == '\0') break;
        names.emplace_back(value);
    }
    return names;
}

}  // namespace

std::string TolvanIniPath() {
    std::string directory = plat::ProgramDirectory();
    // A directory without a trailing backslash gets one, so the name is always joined as
    // directory, backslash, tolvan.ini.
    if (directory.empty() || directory.back() != '\\') directory += '\\';
    return directory + "tolvan.ini";
}

void ReadTolvanIni() {
    const std::string path = TolvanIniPath();
    const char* file = path.c_str();
    gTolvan.checkerLevel = plat::GetPrivateProfileInt(kSection, "CheckerLevel", 0, file);
    gTolvan.agentLevel = plat::GetPrivateProfileInt(kSection, "AgentLevel", 0, file);
    gTolvan.screenSaverCheck = plat::GetPrivateProfileInt(kSection, "ScreenSaverCheck", 0, file);
    gTolvan.screenSaverTime = plat::GetPrivateProfileInt(kSection, "ScreenSaverTime", 20, file);
    gTolvan.alertPrograms = ReadNameList("AlertProgram", path);
    gTolvan.ignorePrograms = ReadNameList("IgnoreProgram", path);
    // Shift held: every check is back on, for this run and, through the write-back, later ones.
    if (plat::GetKeyState(plat::VK_SHIFT) < 0 ||
        (plat::GetAsyncKeyState(plat::VK_SHIFT) & 0x8000) != 0) {
        gTolvan.checkerLevel = 0;
        gTolvan.agentLevel = 0;
        gTolvan.screenSaverCheck = 0;
    }
}

bool WriteTolvanSetting(const char* key, const std::string& value) {
    if (plat::WritePrivateProfileString(kSection, key, value.c_str(), TolvanIniPath().c_str()))
        return true;
    DebugPrint(1, "tolvan.ini: %s not written\n", key);
    return false;
}
