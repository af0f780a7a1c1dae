/*
 * Updates the listed data files from the update directory. Each file not skipped by the mask is
 * compared by size and last-write time, then copied to a temporary beside the local file and
 * renamed over it, with each name shown for at least half a second. The graphics library is closed
 * before the loop, since its files are on the list, and reopened after it. A summary follows any
 * copies, and the update directory's program file is then compared with the running one, giving a
 * red warning when they differ.
 */
#include "app/self_update.h"

#include <cstdio>

#include "app/message_pumps.h"
#include "core/debug_log.h"
#include "core/file_manager.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "windows/interface_fonts.h"
#include "windows/win_man.h"

// The entries with mask 2 are char.ls, cmap.ls, rmap.ls and room.ls.
const UpdateFile gUpdateFiles[kUpdateFileCount] = {
    {"char.ls", 2},     {"cmap.ls", 2},   {"exam.dat", 0},  {"fonts.ls", 0}, {"graphic8.ls", 0},
    {"graphics.ls", 0}, {"inv.ls", 0},    {"jigsaw.ls", 0}, {"mci.dat", 0},  {"music.ls", 0},
    {"musictbl.ls", 0}, {"puzzle.ls", 0}, {"rmap.ls", 2},   {"room.ls", 2},  {"special.ls", 0},
    {"dakhelp.cmd", 0}, {"travel.ls", 0},
};

std::string gUpdateDirectory;

namespace {

constexpr int kLeastShowMs = 500;
constexpr int kSummaryMs = 1500;
constexpr int kProgramWarningMs = 3000;
// Appended to the local name to form the temporary copy.
constexpr char kTemporarySuffix[] = ".upd~";

// True only for a path that exists and is not a directory.
bool IsPlainFile(const std::string& path) {
    const uint32_t attributes = plat::GetFileAttributes(path.c_str());
    return attributes != plat::INVALID_FILE_ATTRIBUTES &&
           (attributes & plat::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The update is copied beside the local file and renamed over it, so that a reader never sees
// half a file and entries still open on the old file keep reading the old bytes.
bool ReplaceFromUpdate(const std::string& local, const std::string& update) {
    const std::string temporary = local + kTemporarySuffix;
    (void)plat::SetFileAttributes(temporary.c_str(), plat::FILE_ATTRIBUTE_NORMAL);
    (void)plat::DeleteFile(temporary.c_str());
    if (!plat::CopyFile(update.c_str(), temporary.c_str(), false)) {
        DebugPrint(1, "SelfUpdate: %s not copied\n", update.c_str());
        return false;
    }
    plat::HostPath from, to;
    // rename works on host paths. If either cannot be resolved, the temporary is deleted and the
    // local file stays as it was.
    const bool resolved = plat::ResolveHostPath(temporary, from) == plat::ERROR_SUCCESS &&
                          plat::ResolveHostPath(local, to) == plat::ERROR_SUCCESS;
    if (!resolved || std::rename(from.path.c_str(), to.path.c_str()) != 0) {
        DebugPrint(1, "SelfUpdate: %s not replaced\n", local.c_str());
        (void)plat::DeleteFile(temporary.c_str());
        return false;
    }
    return true;
}

bool SizeOrTimeDiffer(const plat::FindData& a, const plat::FindData& b) {
    // Any difference in size or in either half of the write time counts.
    return a.size != b.size || a.lastWriteTime.dwLowDateTime != b.lastWriteTime.dwLowDateTime ||
           a.lastWriteTime.dwHighDateTime != b.lastWriteTime.dwHighDateTime;
}

class UpdateScreen {
public:
    // Painting ends only if Begin obtained a canvas.
    ~UpdateScreen() {
        if (screen_ == nullptr) return;
        screen_->SetKeySkip(1);
        screen_->SetInk(screen_->InkMode(), screen_->inkParameter);
        if (pgWinMan != nullptr) pgWinMan->EndPaint();
    }
    // Clears the message area and shows the text in the colour.
    void Show(const char* text, uint8_t red, uint8_t green, uint8_t blue) {
        // Painting starts on the first Show, so a run that copies nothing and warns of nothing
        // never paints.
        if (!Begin()) return;
        ClearUpdateMessage(screen_);
        screen_->SetKeySkip(1);
        screen_->SetColorRGB(red, green, blue);
        screen_->DrawFontText(0, 0, text);
    }
    void Clear() {
        if (screen_ != nullptr) ClearUpdateMessage(screen_);
    }

private:
    // A failed BeginPaint is matched by EndPaint. Show then does nothing, and a later Show tries
    // again.
    bool Begin() {
        if (screen_ != nullptr) return true;
        if (pgWinMan == nullptr) return false;
        screen_ = pgWinMan->BeginPaint(nullptr);
        if (screen_ == nullptr) {
            pgWinMan->EndPaint();
            return false;
        }
        screen_->aaFont = gCaptionFont;
        return true;
    }
    Canvas* screen_ = nullptr;
};

}  // namespace

void SetUpdateDirectory(const std::string& directory) {
    gUpdateDirectory = directory;
    // "D:\new" becomes "D:\new\", while "D:\new\" is kept as it is. An empty value stays empty.
    if (!gUpdateDirectory.empty() && gUpdateDirectory.back() != '\\' &&
        gUpdateDirectory.back() != '/')
        gUpdateDirectory += '\\';
}

bool UpdateDiffers(const std::string& local, const std::string& update) {
    plat::FindData mine, theirs;
    // A missing local file counts as differing, so it gets copied. A missing update counts as the
    // same.
    if (!plat::GetFileInformation(local.c_str(), mine)) return true;
    if (!plat::GetFileInformation(update.c_str(), theirs)) return false;
    return SizeOrTimeDiffer(mine, theirs);
}

bool ProgramUpdateDiffers(const std::string& update) {
    const std::string running = plat::ExecutablePath();
    plat::FindData mine, theirs;
    // When the running program's file cannot be read, no warning is given.
    if (!plat::GetHostFileInformation(running, mine)) {
        DebugPrint(1, "SelfUpdate: the running program's file cannot be read\n");
        return false;
    }
    if (!plat::GetFileInformation(update.c_str(), theirs)) return false;
    return SizeOrTimeDiffer(mine, theirs);
}

void ClearUpdateMessage(Canvas* canvas) {
    if (canvas == nullptr) return;
    // Fill and colour are restored after the rectangle, and key skip is left on.
    const int32_t fill = canvas->fillFlag;
    const uint32_t colour = canvas->color;
    canvas->SetKeySkip(0);
    canvas->fillFlag = 1;
    canvas->color = gBlackPixel;
    canvas->Rectangle(0, 0, 310, 30);
    canvas->SetKeySkip(1);
    canvas->fillFlag = fill;
    canvas->color = colour;
}

void ReopenGraphicsLibrary() {
    if (gGraphicsLibrary != nullptr || pgFileManager == nullptr) return;
    // With no screen canvas, the 640 library is chosen.
    const bool small = pgScreenCanvas == nullptr || pgScreenCanvas->width == 640;
    gGraphicsLibrary = pgFileManager->Open(small ? "GRAPHICS.LS" : "GRAPHIC8.LS", plat::OF_READ);
}

void SelfUpdate(int mask) {
    if (gUpdateDirectory.empty()) return;
    const std::string updateProgram = gUpdateDirectory + kProgramFileName;
    // Without a program file in the update directory, no data file is updated either.
    if (!IsPlainFile(updateProgram)) return;
    if (gGraphicsLibrary != nullptr && pgFileManager != nullptr) {
        (void)pgFileManager->Close(gGraphicsLibrary);
        gGraphicsLibrary = nullptr;
    }
    UpdateScreen screen;
    int copied = 0;
    for (const UpdateFile& file : gUpdateFiles) {
        // Mask 2 skips the script libraries. Mask 3 also skips the program check.
        if (file.skipMask & mask) continue;
        const std::string update = gUpdateDirectory + file.name;
        // The local copy is looked up in the current directory.
        const std::string local = file.name;
        if (!IsPlainFile(update) || !UpdateDiffers(local, update)) continue;
        char text[64];
        std::snprintf(text, sizeof text, "Updating %s", file.name);
        screen.Show(text, 255, 255, 255);
        const uint32_t start = plat::GetTickCount();
        (void)plat::SetFileAttributes(local.c_str(), plat::FILE_ATTRIBUTE_NORMAL);
        // Attributes are made normal before the copy, so that a read-only file does not block the
        // rename, and again after it, so that none is left on the result.
        if (ReplaceFromUpdate(local, update)) ++copied;
        (void)plat::SetFileAttributes(local.c_str(), plat::FILE_ATTRIBUTE_NORMAL);
        // Unsigned subtraction stays right across a tick wrap. A copy taking 120 ms waits 380 ms
        // more.
        const uint32_t spent = plat::GetTickCount() - start;
        if (spent < static_cast<uint32_t>(kLeastShowMs))
            WaitWithMessages(kLeastShowMs - static_cast<int>(spent), kWaitDropInput);
    }
    // The library is reopened even when nothing was copied.
    ReopenGraphicsLibrary();
    if (copied > 0) {
        char text[64];
        std::snprintf(text, sizeof text, "%d file(s) updated", copied);
        screen.Show(text, 255, 255, 255);
        WaitWithMessages(kSummaryMs, kWaitDropInput);
        screen.Clear();
    }
    // The program file compared is the one running, wherever it was started from.
    if ((mask & 1) == 0 && ProgramUpdateDiffers(updateProgram)) {
        // Shown in red for three seconds. The program file itself is never copied.
        screen.Show("WARDHALL.EXE needs to be updated from L:", 255, 0, 0);
        WaitWithMessages(kProgramWarningMs, kWaitDropInput);
        screen.Clear();
    }
}
