// The game's options: one GameSettings record per settings file (the defaults and the user's),
// read from one snapshot of the file and written whole in one replacement.
#pragma once

#include <cstdint>
#include <string>

namespace plat {
class ProfileSnapshot;
}

// The directory that was current at start-up; the settings files live there. Kept whole,
// whatever its length.
extern std::string gszCurrentDir;
// Raster mode in effect: -1 automatic, 0-2 the 3-D device kinds, 3 the software rasterizer; a
// start-up switch sets it over the settings.
extern int gnRasterMode;
// Texture memory found by the display start-up: bit 0 always, bit 1 AGP and bit 2 local video
// memory with more than 512 KB free for textures; 1 means none.
extern int gnTextureMemory;

// One word of a word-valued setting; a table ends with a null word.
struct SettingWord {
    const char* word;
    int value;
};

extern const SettingWord gNoYesWords[];      // No 0, Yes 1
extern const SettingWord gOffOnWords[];      // Off 0, On 1
extern const SettingWord gSpeedWords[];      // Low 0, Med 1, Fast 2
extern const char* const gDebugModeWords[];  // levels 1-5, compared with case

inline constexpr int kKeyBindingCount = 17;
inline constexpr int kKeyBindingBytes = 20;
// KEYBOARD keys in storage order, and their default virtual-key codes.
extern const char* const gKeyBindingNames[kKeyBindingCount];
extern const uint8_t gDefaultKeyBindings[kKeyBindingCount];

struct ViewSize {
    int width;
    int height;
};
inline constexpr int kViewSizeRows = 10;
extern const ViewSize gViewSizes[kViewSizeRows];

inline constexpr int kMaxDiscs = 8;

class GameSettings {
public:
    explicit GameSettings(const char* fileName);

    // Reads the record's file, once for all its keys; flag 1 also reads VERSIONINFO and KEYBOARD
    // and leaves the disc map as read, flag 0 checks the disc map against the drives present. A
    // file that is there but cannot be read (not a regular file, too large, a read error) gives
    // every key its default and is noted for the player as not read.
    void Read(int flag);
    // Writes the record's file in one replacement; 1 when written, 0 when it failed and the old
    // file stays. A file this record could not read is left as it was (0, nothing noted: the
    // player was told it was not read).
    [[nodiscard]] int Write();
    // Copies every field, the file name included; whether this record's own file could be read
    // stays this record's.
    void CopyFrom(const GameSettings& other);
    // Whether Read found the file there but could not read it.
    bool FileUnreadable() const { return fileUnreadable_; }

    void SanitizeDriveMap();
    void SortDriveList();
    static int LookupWord(const char* text, const SettingWord* table, int defaultValue);

    // The 3-D view rectangle for the view size, centred on a screen of that size. A size outside
    // the table uses its nearest row.
    void GetViewRect(int screenWidth, int screenHeight, int& x, int& y, int& width,
                     int& height) const;
    // Lowers the view size until the view fits the screen width (never below 0).
    void FitViewSize(int screenWidth);

    // Not called by the game: VIDEO "MPEG2_%02d" of default.ini in the start-up directory.
    static int ReadMpeg2Name(int n, char* buffer, int size);

    // The file's path: the start-up directory, a backslash and the file name.
    std::string Path() const;

    std::string fileName;
    char version[8];
    char build[8];
    // DIGI
    int32_t soundVolume;
    int32_t soundMute;
    int32_t reverseStereo;
    int32_t streamVolume;
    int32_t movieVolume;
    char rsxDeviceType[80];
    // MIDI
    int32_t musicVolume;
    int32_t musicMute;
    char midiDriverName[80];
    // SYSTEM
    char lastPlayer[32];
    int32_t videoMode;
    int32_t pass;
    int32_t masterVolume;
    int32_t systemMute;
    int32_t videoApi;
    int32_t debugLevel;
    int32_t lockVideo;
    char videoDevice[80];
    // PREF
    int32_t captioning;
    int32_t hints;
    // ROOM3D
    int32_t viewSize;
    int32_t walkingSpeed;
    int32_t loRes;
    int32_t fpsDisplay;
    int32_t rasterMode;
    int32_t bilinear;
    int32_t trilinear;
    int32_t mipMap;
    int32_t sound3D;
    int32_t environSound;
    int32_t textureDetail;
    int32_t rastSwMode;
    int32_t animTextures;
    // Drives: the CD-ROM drives present (never stored) and the drive letter of each disc.
    char cdDrives[27];
    char discMap[kMaxDiscs];
    int32_t discCount;
    // VIDEO
    int32_t videoType;
    int32_t smackerPlay;
    int32_t mciDisplay;
    char mpeg2Device[32];
    int32_t mciDefault;
    int32_t mciArea[4];  // left, top, right, bottom
    // KEYBOARD
    uint8_t keyBindings[kKeyBindingBytes];

private:
    void ReadKeyBindings(const plat::ProfileSnapshot& file);
    void ReadDiscMap(const plat::ProfileSnapshot& file);
    void ReadArea(const plat::ProfileSnapshot& file);

    bool fileUnreadable_ = false;
};

extern GameSettings* pgDefaultSettings;
extern GameSettings* pgUserSettings;

// Single keys of a settings file; the file's path comes last.
bool ReadIniInt(const char* section, const char* key, int defaultValue, int& out, const char* path);
int ReadIniString(const char* section, const char* key, const char* defaultValue, char* buffer,
                  int size, const char* path);
bool ReadIniNumber(const char* section, const char* key, int defaultValue, int& out,
                   const char* path);
int WriteIniString(const char* section, const char* key, const char* text, const char* path);
int WriteIniInt(const char* section, const char* key, int value, const char* path);
int WriteIniHex(const char* section, const char* key, int value, const char* path);
int FlushIniFile(const char* path);
// Not called by the game: a floating-point key ("%f"); an empty value gives the default.
bool ReadIniDouble(const char* section, const char* key, double defaultValue, double& out,
                   const char* path);
int WriteIniDouble(const char* section, const char* key, double value, const char* path);
void CloseIniFiles();
