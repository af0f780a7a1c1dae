/*
 * Loads and saves the game's settings record from an INI file in the current directory, and offers
 * single-key INI helpers. One table of key descriptions, kSettingKeys, drives both Read and Write:
 * each entry names its section, key, kind and the record field it maps to, so a key added to the
 * table is both read and written. Read takes a snapshot of the file, fills each field from it,
 * then applies rules between keys. Write gathers every writable key and replaces the file in one
 * call, refusing when this record's last Read found the file unreadable. The drive list is read
 * and sorted before the disc map is checked against it.
 */
#include "core/game_settings.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_faults.h"
#include "platform/atomic_file.h"
#include "platform/profile.h"

// The directory where the settings file and default.ini are looked up; Path adds a backslash
// unless it already ends in one.
std::string gszCurrentDir;
// Read keeps rastSwMode only when either this or the record's rasterMode is 3.
int gnRasterMode = -1;
int gnTextureMemory = 0;
GameSettings* pgDefaultSettings = nullptr;
GameSettings* pgUserSettings = nullptr;

// Word tables end with a null word, where LookupWord and WordOf stop.
const SettingWord gNoYesWords[] = {{"No", 0}, {"Yes", 1}, {nullptr, 0}};
const SettingWord gOffOnWords[] = {{"Off", 0}, {"On", 1}, {nullptr, 0}};
const SettingWord gSpeedWords[] = {{"Low", 0}, {"Med", 1}, {"Fast", 2}, {nullptr, 0}};
// DebugMode words for levels 1 to 5 in order; DebugLevelOf maps a word to its index plus one.
const char* const gDebugModeWords[] = {"Orlimba", "Pertumock", "Quintam", "Brusol", "Ulf"};

// Parallel to gDefaultKeyBindings: the KEYBOARD key name and default value of each binding share
// an index.
const char* const gKeyBindingNames[kKeyBindingCount] = {
    "Forward", "Backward",   "Up",      "EyeLevel", "Dn",          "TurnLf",
    "TurnRt",  "SlideLf",    "SlideRt", "LookUp",   "LookForward", "LookDn",
    "Run",     "Captioning", "RunFast", "WalkSlow", "Pause"};
const uint8_t gDefaultKeyBindings[kKeyBindingCount] = {38, 40, 33, 13, 34, 37, 39, 45, 46,
                                                       36, 12, 35, 82, 88, 16, 17, 80};

// GetViewRect and FitViewSize index these rows by viewSize plus one, using row 0 only for an
// 800-wide screen at size 0.
const ViewSize gViewSizes[kViewSizeRows] = {{730, 330}, {640, 350}, {240, 180}, {320, 240},
                                            {400, 300}, {428, 324}, {480, 360}, {560, 420},
                                            {640, 480}, {800, 600}};

namespace {

// Reads a signed decimal number at 'p' after any white space, saturating at the int range, and
// leaves 'p' after it; 0 when no digit follows.
int ParseDecimal(const char*& p) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<long long>(value * 10 + (*p - '0'), static_cast<long long>(INT_MAX) + 1);
    if (negative) value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The value of one hex digit in either case, or -1, which ends NumberOf's hex loop.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Wrapping 32-bit sums and differences, as the stored rectangle has always been computed.
int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
// The absolute difference after wrapping to 32 bits, returned as long long so the magnitude of
// INT_MIN (2147483648) fits.
long long WrapDistance(int32_t from, int32_t to) {
    return std::llabs(
        static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(from)));
}

// A missing key reads as the empty string, which matches no word and so gives the default.
int ReadWord(const plat::ProfileSnapshot& file, const char* section, const char* key,
             const SettingWord* table, int defaultValue) {
    char text[32];
    file.GetString(section, key, "", text, sizeof(text));
    return GameSettings::LookupWord(text, table, defaultValue);
}

// One pass finds the word for 'value' and remembers the default's entry on the way, in case the
// value has no word.
const char* WordOf(const char* section, const char* key, const SettingWord* table, int value,
                   int defaultValue) {
    const SettingWord* fallback = nullptr;
    for (const SettingWord* entry = table; entry->word; ++entry) {
        if (entry->value == value) return entry->word;
        if (entry->value == defaultValue) fallback = entry;
    }
    // A value outside the table has no word; the default's word keeps the file readable.
    DebugPrint(1, "Settings: %s %s=%d has no word, writing %s\n", section, key, value,
               fallback->word);
    return fallback->word;
}

// The text of a number key read with the default "*", which no number has: false (and the
// default) when the key is missing; else hexadecimal after "0x" or "0X", decimal otherwise.
bool NumberOf(const char* text, int defaultValue, int& out) {
    if (std::strcmp(text, "*") == 0) {
        out = defaultValue;
        return false;
    }
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        uint32_t value = 0;
        // Hex digits build up in 32 unsigned bits, so "0xFFFFFFFF" reads as -1 once cast, and
        // longer digit strings wrap.
        for (p += 2; HexDigit(*p) >= 0; ++p)
            value = value * 16 + static_cast<uint32_t>(HexDigit(*p));
        out = static_cast<int>(value);
    } else {
        // Anything else, including empty text, is read as decimal; text with no digits gives 0 but
        // still counts as present.
        out = ParseDecimal(p);
    }
    return true;
}

// A case-sensitive match against the five words; any other text, the empty string included, gives
// level 0.
int DebugLevelOf(const char* text) {
    for (int level = 1; level <= 5; ++level)
        if (std::strcmp(text, gDebugModeWords[level - 1]) == 0) return level;
    return 0;
}

}  // namespace

GameSettings::GameSettings(const char* name) {
    // Every field starts cleared, the key bindings included, so a record read without them
    // holds no stray bytes.
    std::memset(version, 0, sizeof(version));
    std::memset(build, 0, sizeof(build));
    soundVolume = soundMute = reverseStereo = streamVolume = movieVolume = 0;
    std::memset(rsxDeviceType, 0, sizeof(rsxDeviceType));
    musicVolume = musicMute = 0;
    std::memset(midiDriverName, 0, sizeof(midiDriverName));
    std::memset(lastPlayer, 0, sizeof(lastPlayer));
    videoMode = pass = masterVolume = systemMute = videoApi = debugLevel = lockVideo = 0;
    std::memset(videoDevice, 0, sizeof(videoDevice));
    captioning = hints = 0;
    viewSize = walkingSpeed = loRes = fpsDisplay = rasterMode = bilinear = trilinear = mipMap = 0;
    sound3D = environSound = textureDetail = rastSwMode = animTextures = 0;
    std::memset(cdDrives, 0, sizeof(cdDrives));
    std::memset(discMap, 0, sizeof(discMap));
    discCount = 0;
    videoType = smackerPlay = mciDisplay = mciDefault = 0;
    std::memset(mpeg2Device, 0, sizeof(mpeg2Device));
    std::memset(mciArea, 0, sizeof(mciArea));
    std::memset(keyBindings, 0, sizeof(keyBindings));
    // A null name becomes the empty string, so Path then yields the directory and a separator
    // alone.
    fileName = name ? name : "";
}

std::string GameSettings::Path() const {
    // At a drive's root the current directory ends in its backslash already ("C:\").
    if (!gszCurrentDir.empty() && gszCurrentDir.back() == '\\') return gszCurrentDir + fileName;
    return gszCurrentDir + "\\" + fileName;
}

namespace {

// How a key is read and written.
enum class KeyKind : uint8_t {
    kInt,          // a decimal number
    kWord,         // a word of a table
    kText,         // a text cut to its field
    kDebugWord,    // the debug level as its word; level 0 leaves the file's word
    kHex,          // read as any number, written "0x..."
    kArea,         // left, top, width, height in the file; left, top, right, bottom kept
    kDiscMap,      // the CD_MAP keys, with the drive list they are checked against
    kKeyBindings,  // the KEYBOARD keys
};

// One row of kSettingKeys; the helpers below fill only the fields their kind uses and leave the
// rest at their defaults.
struct SettingKey {
    const char* section;
    const char* key;
    KeyKind kind;
    int32_t GameSettings::*number = nullptr;  // kInt, kWord, kHex
    int defaultValue = 0;
    const SettingWord* words = nullptr;                // kWord
    std::span<char> (*text)(GameSettings&) = nullptr;  // kText
    const char* defaultText = "";
    bool readAtStartOnly = false;  // read with flag 1, never written
    bool percent = false;          // kInt: kept within 0-100 when read
};

// A span over a whole char array field with the size taken from its type, so reads and writes stay
// within the field.
template <size_t N>
constexpr std::span<char> Text(char (&field)[N]) {
    return std::span<char>(field, N);
}

constexpr SettingKey Int(const char* section, const char* key, int32_t GameSettings::*field,
                         int defaultValue) {
    return {section, key, KeyKind::kInt, field, defaultValue};
}
// A volume or a detail level: a damaged file's value is brought into 0-100 when read, so that
// it is neither used nor written back.
constexpr SettingKey Percent(const char* section, const char* key, int32_t GameSettings::*field,
                             int defaultValue) {
    return {section, key, KeyKind::kInt, field, defaultValue, nullptr, nullptr, "", false, true};
}
constexpr SettingKey Word(const char* section, const char* key, int32_t GameSettings::*field,
                          const SettingWord* words, int defaultValue) {
    return {section, key, KeyKind::kWord, field, defaultValue, words};
}
constexpr SettingKey String(const char* section, const char* key,
                            std::span<char> (*text)(GameSettings&), const char* defaultText = "",
                            bool readAtStartOnly = false) {
    return {section, key, KeyKind::kText, nullptr, 0, nullptr, text, defaultText, readAtStartOnly};
}
// For kinds that Read and Write handle with their own code, so no field pointer or default is
// stored.
constexpr SettingKey Special(const char* section, const char* key, KeyKind kind,
                             bool readAtStartOnly = false) {
    return {section, key, kind, nullptr, 0, nullptr, nullptr, "", readAtStartOnly};
}

using G = GameSettings;

// Every key of the file, in the order the file lists them; Read and Write both walk it.
const SettingKey kSettingKeys[] = {
    String(
        "VERSIONINFO", "Version", [](G& g) { return Text(g.version); }, "", true),
    String(
        "VERSIONINFO", "Build", [](G& g) { return Text(g.build); }, "", true),
    Percent("DIGI", "Volume", &G::soundVolume, 100),
    Word("DIGI", "Mute", &G::soundMute, gNoYesWords, 0),
    Word("DIGI", "ReverseStereo", &G::reverseStereo, gNoYesWords, 0),
    Percent("DIGI", "StreamVolume", &G::streamVolume, 80),
    Percent("DIGI", "MovieVolume", &G::movieVolume, 100),
    String("DIGI", "RSXDeviceType", [](G& g) { return Text(g.rsxDeviceType); }),
    Percent("MIDI", "Volume", &G::musicVolume, 75),
    Word("MIDI", "Mute", &G::musicMute, gNoYesWords, 0),
    String("MIDI", "DriverName", [](G& g) { return Text(g.midiDriverName); }),
    String("SYSTEM", "LastPlayer", [](G& g) { return Text(g.lastPlayer); }),
    Int("SYSTEM", "Pass", &G::pass, 0),
    Int("SYSTEM", "VideoMode", &G::videoMode, 0),
    Percent("SYSTEM", "MasterVolume", &G::masterVolume, 50),
    Word("SYSTEM", "Mute", &G::systemMute, gNoYesWords, 0),
    Int("SYSTEM", "VideoAPI", &G::videoApi, 0),
    Special("SYSTEM", "DebugMode", KeyKind::kDebugWord),
    Int("SYSTEM", "LockVideo", &G::lockVideo, 0),
    String("SYSTEM", "VideoDevice", [](G& g) { return Text(g.videoDevice); }),
    Word("PREF", "Captioning", &G::captioning, gOffOnWords, 1),
    Word("PREF", "Hints", &G::hints, gOffOnWords, 1),
    Special("KEYBOARD", nullptr, KeyKind::kKeyBindings, true),
    Int("ROOM3D", "Size", &G::viewSize, 0),
    Word("ROOM3D", "WalkingSpeed", &G::walkingSpeed, gSpeedWords, 1),
    Word("ROOM3D", "LoRes", &G::loRes, gNoYesWords, 0),
    Int("ROOM3D", "FPSDisplay", &G::fpsDisplay, 0),
    Int("ROOM3D", "RasterMode", &G::rasterMode, -1),
    Int("ROOM3D", "Bilinear", &G::bilinear, 0),
    Int("ROOM3D", "Trilinear", &G::trilinear, 0),
    Int("ROOM3D", "MipMap", &G::mipMap, 0),
    Int("ROOM3D", "3DSound", &G::sound3D, 3),
    Int("ROOM3D", "EnvironSound", &G::environSound, 1),
    Percent("ROOM3D", "Texture Detail", &G::textureDetail, 100),
    Int("ROOM3D", "RastSWMode", &G::rastSwMode, 0),
    Int("ROOM3D", "AnimTextures", &G::animTextures, 1),
    Special("CD_MAP", nullptr, KeyKind::kDiscMap),
    Int("VIDEO", "VIDTYPE", &G::videoType, 0),
    Int("VIDEO", "SMKPLAY", &G::smackerPlay, 0),
    Special("VIDEO", "MCIDISPLAY", KeyKind::kHex),
    String(
        "VIDEO", "MCIMPEG2", [](G& g) { return Text(g.mpeg2Device); }, "dvdvideo"),
    Int("VIDEO", "MCIDEFAULT", &G::mciDefault, -2),
    Special("VIDEO", "MCIAREA", KeyKind::kArea),
};

}  // namespace

// Walks kSettingKeys in order. Flag 1 also reads the start-only keys; flag 0 also moves mapped
// discs onto drives that exist.
void GameSettings::Read(int flag) {
    const std::string path = Path();
    // Temporary files of a write that was killed are of no use to anyone.
    plat::RemoveStaleTemporaries(plat::ResolveProfilePath(path.c_str()));
    const plat::ProfileSnapshot file(path.c_str());
    // Recorded so that Write refuses to replace a file that could not be read; the keys below
    // still fill the record.
    fileUnreadable_ = file.Status() == plat::FileReadStatus::kUnreadable;
    if (fileUnreadable_) {
        ReportFailure(
            "the settings in %s could not be read (%s); the defaults are used and the "
            "file is left as it is\n",
            path.c_str(), std::strerror(file.Error()));
        // Named as the player knows it: the file in the game's folder.
        NoteFileFault(FileFault::kSettingsNotRead, fileName, ReadFaultOfError(file.Error()));
    }
    for (const SettingKey& k : kSettingKeys) {
        if (k.readAtStartOnly && flag != 1) continue;
        switch (k.kind) {
            case KeyKind::kInt:
                this->*k.number = file.GetInt(k.section, k.key, k.defaultValue);
                // Percent keys are clamped; e.g. a stored Volume of 250 becomes 100 and -5 becomes
                // 0.
                if (k.percent) this->*k.number = std::clamp(this->*k.number, 0, 100);
                break;
            case KeyKind::kWord:
                this->*k.number = ReadWord(file, k.section, k.key, k.words, k.defaultValue);
                break;
            case KeyKind::kText: {
                // The text goes straight into the field, with the field's full size as the limit.
                const std::span<char> field = k.text(*this);
                file.GetString(k.section, k.key, k.defaultText, field.data(),
                               static_cast<uint32_t>(field.size()));
                break;
            }
            case KeyKind::kDebugWord: {
                char word[50];
                file.GetString(k.section, k.key, "", word, sizeof(word));
                debugLevel = DebugLevelOf(word);
                break;
            }
            case KeyKind::kHex: {
                char text[64];
                // Read with the default "*" so NumberOf can tell a missing key, which leaves
                // mciDisplay at 0.
                file.GetString(k.section, k.key, "*", text, sizeof(text));
                NumberOf(text, 0, mciDisplay);
                break;
            }
            case KeyKind::kArea:
                ReadArea(file);
                break;
            case KeyKind::kDiscMap:
                // The drive list is filled from the system only when still empty, so a list
                // already in the record is kept.
                if (cdDrives[0] == '\0') ListCdDrives(cdDrives);
                SortDriveList();
                ReadDiscMap(file);
                if (flag == 0) SanitizeDriveMap();
                break;
            case KeyKind::kKeyBindings:
                ReadKeyBindings(file);
                break;
        }
    }
    // Rules between keys, applied once all are read.
    videoMode = std::min(videoMode, 8);
    if (rasterMode == 3 && videoMode > 6) videoMode = 6;
    // rastSwMode is zeroed unless the record's or the global raster mode is 3.
    if (rasterMode != 3 && gnRasterMode != 3) rastSwMode = 0;
}

// Each binding is read as a number with its table default and kept as its low byte; e.g. 300
// becomes 44.
void GameSettings::ReadKeyBindings(const plat::ProfileSnapshot& file) {
    std::memset(keyBindings, 0, sizeof(keyBindings));
    for (int i = 0; i < kKeyBindingCount; ++i)
        keyBindings[i] = static_cast<uint8_t>(
            file.GetInt("KEYBOARD", gKeyBindingNames[i], gDefaultKeyBindings[i]) & 0xFF);
}

// Keys Disk1 to DiskN hold one letter each; only the first character is kept, and a missing key
// stores 0. A discCount still 0 becomes the highest disc with a letter, or 1 when none has one.
void GameSettings::ReadDiscMap(const plat::ProfileSnapshot& file) {
    int lastUsed = 1;
    for (int disc = 1; disc <= kMaxDiscs; ++disc) {
        char key[16];
        char letter[16];
        std::snprintf(key, sizeof(key), "Disk%d", disc);
        file.GetString("CD_MAP", key, "", letter, sizeof(letter));
        discMap[disc - 1] = letter[0];
        if (letter[0] != '\0') lastUsed = disc;
    }
    if (discCount == 0) discCount = lastUsed;
}

void GameSettings::ReadArea(const plat::ProfileSnapshot& file) {
    char area[64];
    file.GetString("VIDEO", "MCIAREA", "0 0 0 0", area, sizeof(area));
    // The file holds left, top, width, height; the record left, top, right, bottom.
    const char* p = area;
    int numbers[4];
    // Numbers missing from the text read as 0, since ParseDecimal stops at the string's end
    // without moving.
    for (int& number : numbers)
        number = ParseDecimal(p);
    mciArea[0] = numbers[0];
    mciArea[1] = numbers[1];
    // Example: "10 20 300 200" gives left 10, top 20, right 310 and bottom 220.
    mciArea[2] = WrapAdd(numbers[0], numbers[2]);
    mciArea[3] = WrapAdd(numbers[1], numbers[3]);
}

int GameSettings::Write() {
    if (fileUnreadable_) {
        DebugPrint(1, "Settings: %s could not be read; it is left as it is\n", Path().c_str());
        return 0;
    }
    // All keys go in one replacement of the file: a kill at any moment leaves the old file or
    // the new one, never a mix.
    std::vector<plat::ProfileKeyValue> keys;
    const auto put = [&keys](const char* section, const char* key, std::string value) {
        keys.push_back({section, key, std::move(value)});
    };
    for (const SettingKey& k : kSettingKeys) {
        if (k.readAtStartOnly) continue;
        switch (k.kind) {
            case KeyKind::kInt:
                put(k.section, k.key, std::to_string(this->*k.number));
                break;
            case KeyKind::kWord:
                put(k.section, k.key,
                    WordOf(k.section, k.key, k.words, this->*k.number, k.defaultValue));
                break;
            case KeyKind::kText: {
                const std::span<char> field = k.text(*this);
                // strnlen stops at the field's end, so a field filled without a terminator writes
                // only its own bytes.
                put(k.section, k.key,
                    std::string(field.data(), strnlen(field.data(), field.size())));
                break;
            }
            case KeyKind::kDebugWord:
                // At level 0 the word in the file is left as it is.
                if (debugLevel >= 1 && debugLevel <= 5)
                    put(k.section, k.key, gDebugModeWords[debugLevel - 1]);
                break;
            case KeyKind::kHex: {
                char hex[16];
                std::snprintf(hex, sizeof(hex), "0x%x", static_cast<unsigned>(mciDisplay));
                put(k.section, k.key, hex);
                break;
            }
            case KeyKind::kArea: {
                char area[96];
                // Written back as width and height, the reverse of ReadArea; e.g. left 10 and
                // right 310 give width 300.
                std::snprintf(area, sizeof(area), "%d %d %lld %lld", mciArea[0], mciArea[1],
                              WrapDistance(mciArea[0], mciArea[2]),
                              WrapDistance(mciArea[1], mciArea[3]));
                put(k.section, k.key, area);
                break;
            }
            case KeyKind::kDiscMap:
                // Only the first discCount discs, at most kMaxDiscs, are written; a disc with no
                // letter gets an empty value.
                for (int disc = 1; disc <= std::min(discCount, kMaxDiscs); ++disc) {
                    char key[16];
                    std::snprintf(key, sizeof(key), "Disk%d", disc);
                    const char letter = discMap[disc - 1];
                    put("CD_MAP", key, letter ? std::string(1, letter) : std::string());
                }
                break;
            // Key bindings are read but not written here.
            case KeyKind::kKeyBindings:
                break;
        }
    }
    const std::string path = Path();
    if (plat::WritePrivateProfileKeys(keys, path.c_str())) return 1;
    const int error = errno;  // why the system refused, kept past the report
    ReportFailure("the settings were not saved to %s; the old file stays\n", path.c_str());
    NoteFileFault(FileFault::kNotSaved, path, WriteFaultOf(path, error));
    return 0;
}

void GameSettings::CopyFrom(const GameSettings& other) {
    // Whether a file could be read belongs to the file this record read, not to the values.
    const bool unreadable = fileUnreadable_;
    *this = other;
    fileUnreadable_ = unreadable;
}

// A mapped disc whose letter is not in the drive list moves to the first listed drive; with an
// empty list that is 0, which clears the mapping.
void GameSettings::SanitizeDriveMap() {
    const int count = std::clamp(discCount, 0, kMaxDiscs);
    for (int i = 0; i < count; ++i)
        if (discMap[i] != '\0' && !std::strchr(cdDrives, discMap[i])) discMap[i] = cdDrives[0];
}

// Sorts the drive letters in place by exchanging neighbours until a pass makes no exchange; e.g.
// "FDE" becomes "DEF". The last array byte is left out of the length, so the terminator stays.
void GameSettings::SortDriveList() {
    const size_t length = strnlen(cdDrives, sizeof(cdDrives) - 1);
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i + 1 < length; ++i) {
            if (cdDrives[i] > cdDrives[i + 1]) {
                std::swap(cdDrives[i], cdDrives[i + 1]);
                exchanged = true;
            }
        }
    }
}

// A case-insensitive match, so "yes" and "YES" both give 1 in gNoYesWords; null or unmatched text
// gives the default.
int GameSettings::LookupWord(const char* text, const SettingWord* table, int defaultValue) {
    if (!text) return defaultValue;
    for (const SettingWord* entry = table; entry->word; ++entry)
        if (::strcasecmp(text, entry->word) == 0) return entry->value;
    return defaultValue;
}

// Picks row viewSize + 1 (row 0 only for an 800-wide screen at size 0), clamped into the table,
// and centres it. Example: viewSize 2 on 640x480 picks row 3, 320x240, at x 160 and y 120.
void GameSettings::GetViewRect(int screenWidth, int screenHeight, int& x, int& y, int& width,
                               int& height) const {
    // Worked in long long so viewSize + 1 cannot overflow at INT_MAX.
    const long long row = (screenWidth == 800 && viewSize == 0) ? 0 : viewSize + 1LL;
    const ViewSize& size = gViewSizes[std::clamp<long long>(row, 0, kViewSizeRows - 1)];
    width = size.width;
    height = size.height;
    x = (screenWidth - width) / 2;
    y = (screenHeight - height) / 2;
}

void GameSettings::FitViewSize(int screenWidth) {
    // Sizes at or above the last row are all too wide, and a negative size would lower without
    // end; both are brought into the table before the search.
    viewSize = std::clamp(viewSize, 0, kViewSizeRows - 1) + 1;
    // Steps viewSize down until its row fits the screen width or it reaches 0. Example: viewSize 9
    // at width 640 becomes 10, then tries rows 10 (past the table), 9 (800 wide) and 8 (640 wide),
    // which fits, leaving viewSize 7.
    for (;;) {
        --viewSize;
        const int row = (screenWidth == 800 && viewSize == 0) ? 0 : viewSize + 1;
        const bool tooWide = row >= kViewSizeRows || gViewSizes[row].width > screenWidth;
        if (!tooWide || viewSize == 0) break;
    }
}

// Reads key MPEG2_nn, n zero-padded to two digits (e.g. MPEG2_03), from the VIDEO section of
// default.ini in the current directory rather than the settings file.
int GameSettings::ReadMpeg2Name(int n, char* buffer, int size) {
    char key[24];
    std::snprintf(key, sizeof(key), "MPEG2_%02d", n);
    const std::string path = gszCurrentDir + "\\default.ini";
    return ReadIniString("VIDEO", key, "", buffer, size, path.c_str());
}

// --- Single keys ---

bool ReadIniInt(const char* section, const char* key, int defaultValue, int& out,
                const char* path) {
    // True only when the value differs from the default, so a key that holds the default value
    // reads as missing.
    out = plat::GetPrivateProfileInt(section, key, defaultValue, path);
    return out != defaultValue;
}

int ReadIniString(const char* section, const char* key, const char* defaultValue, char* buffer,
                  int size, const char* path) {
    // A non-positive size reads nothing and returns 0 before the size is cast to unsigned.
    if (size <= 0) return 0;
    return static_cast<int>(plat::GetPrivateProfileString(section, key, defaultValue, buffer,
                                                          static_cast<uint32_t>(size), path));
}

bool ReadIniNumber(const char* section, const char* key, int defaultValue, int& out,
                   const char* path) {
    // A key is told missing by reading it with a default no number has.
    char text[64];
    ReadIniString(section, key, "*", text, sizeof(text), path);
    return NumberOf(text, defaultValue, out);
}

int WriteIniString(const char* section, const char* key, const char* text, const char* path) {
    return plat::WritePrivateProfileString(section, key, text, path);
}

int WriteIniInt(const char* section, const char* key, int value, const char* path) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return WriteIniString(section, key, text, path);
}

int WriteIniHex(const char* section, const char* key, int value, const char* path) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", static_cast<unsigned>(value));
    return WriteIniString(section, key, text, path);
}

// Null section, key and text follow the profile API's form for flushing its cache of the file.
int FlushIniFile(const char* path) {
    return plat::WritePrivateProfileString(nullptr, nullptr, nullptr, path);
}

// An empty value counts as missing and gives the default; other text goes to strtod, so text that
// is not a number reads as 0.0 yet counts as present.
bool ReadIniDouble(const char* section, const char* key, double defaultValue, double& out,
                   const char* path) {
    char text[64];
    ReadIniString(section, key, "", text, sizeof(text), path);
    if (text[0] == '\0') {
        out = defaultValue;
        return false;
    }
    out = std::strtod(text, nullptr);
    return true;
}

int WriteIniDouble(const char* section, const char* key, double value, const char* path) {
    char text[512];
    // "%f" prints six decimals; the large buffer holds the widest doubles, whose integer part
    // alone can run past 300 digits.
    std::snprintf(text, sizeof(text), "%f", value);
    return WriteIniString(section, key, text, path);
}

void CloseIniFiles() {}
