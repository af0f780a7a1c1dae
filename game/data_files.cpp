/*
 * Finds the drive holding a wanted game disc, then builds and opens data file paths on it. Discs
 * are bits of a mask; PickDisc and DriveForDisc prefer reachable discs, then the game state's
 * preferred disc. PromptForDisc loops on the Change CD dialog, through gChangeCdRunner, until the
 * disc's label is seen, the player gives up or the dialog fails. The path builders go through
 * DriveOrQuit, which asks the game to quit when no disc results, and OpenReported shows a File
 * Error box for a missing file.
 */
#include "game/data_files.h"

#include <cstdio>

#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/run_flags.h"
#include "game/change_cd_dlg.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "windows/mouse_man.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kDiscRetryMs = 2000;
constexpr int kArrowPointer = 5;
constexpr int kWaitPointer = 6;
constexpr unsigned long kOkBox = 2;
constexpr int kOk = 1;
constexpr int kCancel = 2;

int RunChangeCdDlg(const char* message, int allowCancel) {
    ChangeCdDlg dialog(message, allowCancel);
    return dialog.DoModal();
}

// Every prompt goes through this pointer, so a test can answer in place of the dialog.
ChangeCdRunner gChangeCdRunner = RunChangeCdDlg;

std::string ResourceText(int id, const char* fallback) {
    if (pgRes == nullptr) return fallback;
    char text[513] = {};
    pgRes->GetString(id, text, sizeof text);
    return text;
}

std::string Root(char letter) {
    return std::string(1, letter) + ":\\";
}

// While the dialog is up the windows' timers stand still and the pointer shows, even when the
// game had hidden it; both come back on every way out.
class PromptLook {
public:
    // Timers pause only when the window manager exists; the pointer is forced visible only when
    // its show count is 0 or less, and that count is kept for the destructor.
    PromptLook() {
        if (pgWinMan == nullptr) return;
        pgWinMan->PauseTimers(nullptr, -1);
        mouse_ = Mouse();
        if (mouse_ != nullptr && mouse_->ShowCount() <= 0) {
            savedCount_ = mouse_->ShowCount();
            mouse_->ForceShow(1);
            forced_ = true;
        }
    }
    ~PromptLook() {
        if (forced_) mouse_->ForceHide(savedCount_, 1);
        if (pgWinMan != nullptr) pgWinMan->UnpauseTimers(nullptr, -1);
    }
    PromptLook(const PromptLook&) = delete;
    PromptLook& operator=(const PromptLook&) = delete;

private:
    MouseMan* mouse_ = nullptr;
    int savedCount_ = 0;
    bool forced_ = false;
};

void SetPointer(int number) {
    if (pgWinMan != nullptr) pgWinMan->SetCursor(number);
}

// A disc found in another drive than the settings say is assigned to it there, at once.
void AssignDiscDrive(int n, char letter) {
    // Discs count from 1, so disc n takes slot n-1; a failed settings write is only logged and the
    // drive stays assigned for this run.
    gDiscDrives[n - 1] = Root(letter);
    if (pgUserSettings == nullptr) return;
    pgUserSettings->discMap[n - 1] = letter;
    if (!pgUserSettings->Write()) DebugPrint(1, "PromptForDisc: the settings were not written\n");
}

enum class Answer { kRetry, kDone, kAgain };

// Steps 3-6 of one round of the prompt; 'result' is set when the prompt is done.
Answer AskOnce(int n, uint8_t disc, int allowCancel, char& result) {
    PromptLook look;
    const std::string label = kDiscLabelStem + std::to_string(n);
    // A disc found by its label in any drive ends the round without the dialog and is assigned to
    // that drive.
    if (const char letter = FindCdByLabel(label.c_str())) {
        AssignDiscDrive(n, letter);
        result = letter;
        return Answer::kDone;
    }
    char message[128];
    const char assigned = DiscDriveLetter(disc);
    const std::string format = ResourceText(kStrInsertDisc, "Please insert disk %i into drive %c");
    // With disc 2 assigned to D the message reads 'Please insert disk 2 into drive D'; with no
    // assignment the letter is '?'.
    std::snprintf(message, sizeof message, format.c_str(), n, assigned != 0 ? assigned : '?');
    switch (const int pressed = gChangeCdRunner(message, allowCancel)) {
        case kOk:
            return Answer::kRetry;
        case kCancel:
            // Cancel counts only with allowCancel; otherwise the round is asked again.
            if (!allowCancel) return Answer::kAgain;
            result = 0;
            return Answer::kDone;
        case kChangeCdConfigure:
            Host().RunConfigScreen();
            return Answer::kAgain;
        case kChangeCdExit:
            Host().ShutdownAndExit(-1);
            result = 0;
            return Answer::kDone;
        default:
            // The dialog could not be built, or the user exit ended it: asking again would
            // loop for ever.
            DebugPrint(1, "PromptForDisc: the dialog ended with %d; no disc\n", pressed);
            result = 0;
            return Answer::kDone;
    }
}

// The letter holding the disc: its drive when reachable, else the prompt without cancel. On 0
// the game is asked to quit, keeping the resume save.
char DriveOrQuit(uint8_t disc) {
    // The prompt here has no cancel, so 0 comes from Exit Game, a failed dialog or an empty mask.
    const char letter = (gReachableDiscs & disc) ? DiscDriveLetter(disc) : PromptForDisc(disc, 0);
    if (letter != 0) return letter;
    DebugPrint(1, "No disc %d: the game ends, keeping the resume save\n", DiscNumberFromMask(disc));
    // The resume save is kept and both quit paths are set: the game-state flag and the window
    // manager's Quit.
    gKeepResumeSave = 1;
    gQuitGame = 1;
    if (pgWinMan != nullptr) pgWinMan->Quit();
    return 0;
}

FileEntry* OpenReported(const std::string& path) {
    FileEntry* file =
        pgFileManager != nullptr ? pgFileManager->Open(path.c_str(), plat::OF_READ) : nullptr;
    if (file != nullptr) return file;
    const std::string format = ResourceText(kStrFileNotFound, "File %s not found");
    char text[600];
    // A path too long for the 600-byte text is cut short in the box only, not in the lookup.
    std::snprintf(text, sizeof text, format.c_str(), path.c_str());
    MsgBox box(text, ResourceText(kStrFileError, "File Error").c_str(), kOkBox);
    box.DoModal();
    return nullptr;
}

}  // namespace

ChangeCdRunner SetChangeCdRunner(ChangeCdRunner runner) {
    const ChangeCdRunner previous = gChangeCdRunner;
    // Returns the runner in place before, so a caller can put it back.
    gChangeCdRunner = runner != nullptr ? runner : RunChangeCdDlg;
    return previous;
}

uint8_t PickDisc(uint8_t mask) {
    // For mask 0x06 with 0x04 reachable the answer is 0x04; with none reachable and the preferred
    // disc outside the mask it is 0x02.
    if (const uint8_t reachable = mask & gReachableDiscs) return LowestDisc(reachable);
    const uint8_t preferred = DiscMaskFromNumber(gGameState.Byte(kPreferredDiscOffset));
    if (preferred & mask) return preferred;
    return LowestDisc(mask);
}

char PromptForDisc(uint8_t mask, int allowCancel) {
    const uint8_t disc = LowestDisc(mask);
    const int n = DiscNumberFromMask(disc);
    if (n == 0) return 0;
    bool retry = false;
    for (;;) {
        // The label is checked before each round, so a disc inserted while the dialog or the wait
        // was up is found.
        if (CheckDiscLabel(disc)) return DiscDriveLetter(disc);
        // After OK the label is checked, then once more after a 2-second wait under the wait
        // pointer, before the dialog shows again.
        if (retry) {
            SetPointer(kWaitPointer);
            Host().WaitPumping(kDiscRetryMs);
            SetPointer(kArrowPointer);
            retry = false;
            continue;
        }
        char result = 0;
        switch (AskOnce(n, disc, allowCancel, result)) {
            case Answer::kDone:
                return result;
            case Answer::kRetry:
                retry = true;
                break;
            case Answer::kAgain:
                break;
        }
        // Messages queued during the round are handled before the next check.
        Host().PumpPendingMessages();
    }
}

char DriveForDisc(uint8_t mask, int allowCancel) {
    if (const uint8_t reachable = mask & gReachableDiscs) {
        // When a reachable disc of the mask is a hard disc, the drive of the lowest hard disc is
        // returned.
        if (reachable & gHardDiscs) return DiscDriveLetter(LowestDisc(gHardDiscs));
        return DiscDriveLetter(LowestDisc(reachable));
    }
    const uint8_t preferred = DiscMaskFromNumber(gGameState.Byte(kPreferredDiscOffset));
    if (preferred & mask) return PromptForDisc(preferred, allowCancel);
    return PromptForDisc(LowestDisc(mask), allowCancel);
}

int PutDiscDriveInPath(char* path, int allowCancel) {
    // Only the first character is replaced, so it must hold the drive letter; an empty path is
    // refused.
    if (path == nullptr || path[0] == '\0') return 0;
    ScanDiscDrives();
    const char letter = DriveForDisc(DiscMaskFromNumber(1), allowCancel);
    if (letter == 0) return 0;
    path[0] = letter;
    return 1;
}

char RequestFirstDisc(int value, int allowCancel) {
    if (value == -1 || (gReachableDiscs & DiscMaskFromNumber(1))) return 0;
    return PromptForDisc(DiscMaskFromNumber(1), allowCancel);
}

int LocateDataDirectory(std::string& out) {
    out.clear();
    const char letter = DriveOrQuit(PickDisc(DiscMaskFromNumber(1)));
    if (letter == 0) return 0;
    out = Root(letter) + "DATA\\";
    return 1;
}

int DataFilePath(int d, int k, std::string& out) {
    out.clear();
    if (d < 0 || d >= kDataDirCount) return 0;
    std::string root;
    if (!LocateDataDirectory(root)) return 0;
    const std::string name = DataDirName(d);
    out = root + name;
    if (k != -1) {
        char number[16];
        // At least three digits: k = 7 gives '.007' and the path ends '<dir>\<dir>.007'; k = 1234
        // gives '.1234'.
        std::snprintf(number, sizeof number, ".%03d", k);
        out += "\\" + name + number;
    }
    return 1;
}

int ExamFilePath(int k, uint8_t mask, std::string& out) {
    out.clear();
    // An empty mask gives no disc and 0 without asking; item 42 on drive E gives
    // 'E:\DATA\EXAM\EXAM.042'.
    const uint8_t disc = PickDisc(mask);
    if (disc == 0) return 0;
    const char letter = DriveOrQuit(disc);
    if (letter == 0) return 0;
    char text[64];
    std::snprintf(text, sizeof text, "%sDATA\\EXAM\\EXAM.%03d", Root(letter).c_str(), k);
    out = text;
    return 1;
}

FileEntry* OpenDataFile(int d, int k) {
    std::string path;
    if (!DataFilePath(d, k, path)) return nullptr;
    return OpenReported(path);
}

FileEntry* OpenNamedDataFile(const char* path) {
    if (path == nullptr || path[0] == '\0') return nullptr;
    return OpenReported(path);
}
