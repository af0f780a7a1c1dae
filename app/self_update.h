// The developers' updater (/U<mask>): compares a fixed list of data files of the current
// directory with those of an update directory and copies each that differs, showing its
// progress in the screen's top-left corner. The program file is only compared, never copied,
// and nothing copied is ever run.
#pragma once

#include <string>

class Canvas;

struct UpdateFile {
    const char* name;
    int skipMask;  // skipped when it shares a bit with the mask given
};
inline constexpr int kUpdateFileCount = 17;
extern const UpdateFile gUpdateFiles[kUpdateFileCount];
inline constexpr char kProgramFileName[] = "wardhall.exe";

// Where the updates come from, ending with a separator; empty: no updates. Start-up takes it
// from the SYSTEM UpdateDirectory setting of Dak.ini.
extern std::string gUpdateDirectory;
// The value as stored, with a separator appended when it has none.
void SetUpdateDirectory(const std::string& directory);

// Copies the differing files (see the .cpp); bit 0 of the mask skips the program file's check,
// bit 1 the four script libraries.
void SelfUpdate(int mask);
// Black over (0, 0)-(310, 30) of the canvas; its drawing state is left as it was.
void ClearUpdateMessage(Canvas* canvas);
// When the main picture library is closed: opens GRAPHICS.LS on a 640-wide screen, else
// GRAPHIC8.LS, as gGraphicsLibrary.
void ReopenGraphicsLibrary();
// True when the local file is missing or its size or last-write time differs from the update's.
bool UpdateDiffers(const std::string& local, const std::string& update);
// True when the update's program file differs in size or last-write time from the file of the
// program that is running (not a "wardhall.exe" of the current directory, which never runs here).
bool ProgramUpdateDiffers(const std::string& update);
