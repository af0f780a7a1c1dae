// Numbered data files on the discs and the disc prompt, over drive letters mapped to temporary
// directories, with the prompt's dialog answered by a script.
#include "game/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "core/run_flags.h"
#include "game/game_state.h"
#include "platform/drives.h"
#include "platform/headless_backend.h"
#include "platform/message_box.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"

namespace {

// The dialog's answers in order, and what it was shown; an answer may put a disc in a drive.
struct Script {
    // answers are consumed from the front; messages and allowCancel record every call, even calls
    // made after the answers run out.
    std::vector<int> answers;
    std::vector<std::string> messages;
    std::vector<int> allowCancel;
    std::string relabelDrive;  // "E=ZELTDEMO1": applied when answering OK
};
// A global is needed because the runner is a plain function pointer with no context argument.
Script* gScript = nullptr;

void Relabel(char letter, const std::string& label) {
    std::optional<plat::DriveInfo> drive = plat::FindDrive(letter);
    // The drive must already be mapped; an ASSERT here stops the calling test at this point.
    ASSERT_TRUE(drive);
    drive->label = label;
    plat::MapDrive(*drive);
}

int ScriptedDialog(const char* message, int allowCancel) {
    gScript->messages.push_back(message);
    gScript->allowCancel.push_back(allowCancel);
    // Once the answers run out the dialog returns -1, which the prompt treats as a dialog that
    // cannot run.
    if (gScript->answers.empty()) return -1;
    const int answer = gScript->answers.front();
    gScript->answers.erase(gScript->answers.begin());
    // An OK answer relabels the drive before returning, as if the disc had been put in, so the
    // prompt's next check finds it.
    if (answer == 1 && !gScript->relabelDrive.empty())
        Relabel(gScript->relabelDrive[0], gScript->relabelDrive.substr(2));
    return answer;
}

class DataFilesTest : public testing::Test {
protected:
    DataFilesTest()
        : installSettings_(pgUserSettings, &settings_), installFiles_(pgFileManager, &files_) {
        gScript = &script_;
        previousRunner_ = SetChangeCdRunner(ScriptedDialog);
        // E is a CD drive holding ZELTDEMO1, and its host directory is kept for writing files. F
        // holds a disc labelled OTHER.
        cdHost_ = drive_.AddDrive('E', plat::DRIVE_CDROM, "ZELTDEMO1");
        drive_.AddDrive('F', plat::DRIVE_CDROM, "OTHER");
        gGameState.SetByte(kPreferredDiscOffset, 0);
        gQuitGame = 0;
        gKeepResumeSave = 0;
    }
    ~DataFilesTest() override {
        // Files are closed and the previous runner and globals restored, so no test sees another
        // test's prompt hook or quit request.
        files_.CloseAll();
        SetChangeCdRunner(previousRunner_);
        gScript = nullptr;
        gQuitGame = 0;
        gKeepResumeSave = 0;
        gGameState.SetByte(kPreferredDiscOffset, 0);
    }
    void Assign(int disc, char letter) {
        // Disc numbers are 1-based while discMap is 0-based, and discCount grows to cover the
        // highest disc assigned.
        settings_.discMap[disc - 1] = letter;
        settings_.discCount = std::max(settings_.discCount, disc);
    }

    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_;  // C: fixed
    std::string cdHost_;
    GameSettings settings_{"Dak.ini"};
    testkit::ScopedInstall<GameSettings> installSettings_;
    FileManager files_{16};
    testkit::ScopedInstall<FileManager> installFiles_;
    Script script_;
    ChangeCdRunner previousRunner_ = nullptr;
};

TEST_F(DataFilesTest, NumberedFilePaths) {
    Assign(1, 'E');
    ScanDiscDrives();
    std::string path;
    // As the expectations show, id 57 maps to the R01 folder and id 5 to C05, and the file number
    // becomes a three-digit extension. A file number of -1 gives the folder itself; ids 98 and -1
    // fail with an empty path.
    ASSERT_EQ(DataFilePath(57, 3, path), 1);
    EXPECT_EQ(path, "E:\\DATA\\R01\\R01.003");
    ASSERT_EQ(DataFilePath(57, -1, path), 1);
    EXPECT_EQ(path, "E:\\DATA\\R01");
    ASSERT_EQ(DataFilePath(5, 12, path), 1);
    EXPECT_EQ(path, "E:\\DATA\\C05\\C05.012");
    EXPECT_EQ(DataFilePath(98, 1, path), 0);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(DataFilePath(-1, 1, path), 0);
    ASSERT_EQ(ExamFilePath(7, 0x01, path), 1);
    EXPECT_EQ(path, "E:\\DATA\\EXAM\\EXAM.007");
    EXPECT_TRUE(script_.messages.empty());
}

TEST_F(DataFilesTest, AFixedDriveIsAlwaysThere) {
    Assign(1, 'C');
    ScanDiscDrives();
    // A fixed drive counts as holding the disc without checking a label, so no prompt appears.
    EXPECT_EQ(PromptForDisc(0x01, 0), 'C');
    EXPECT_EQ(DriveForDisc(0x01, 0), 'C');
    EXPECT_TRUE(script_.messages.empty());
}

TEST_F(DataFilesTest, OpensNumberedFilesAndReportsMissingOnes) {
    Assign(1, 'E');
    ScanDiscDrives();
    std::filesystem::create_directories(cdHost_ + "/DATA/C05");
    { std::ofstream(cdHost_ + "/DATA/C05/C05.012") << "movie"; }
    FileEntry* file = OpenDataFile(5, 12);
    ASSERT_NE(file, nullptr);
    files_.Close(file);
    auto& boxes = static_cast<plat::HeadlessBackend&>(plat::GetBackend()).MessageBoxes();
    // A missing numbered file adds one "File Error" box; a missing named file adds a second.
    EXPECT_EQ(OpenDataFile(5, 13), nullptr);
    ASSERT_EQ(boxes.History().size(), 1u);
    EXPECT_EQ(boxes.History().back().request.text, "File E:\\DATA\\C05\\C05.013 not found");
    EXPECT_EQ(boxes.History().back().request.caption, "File Error");
    EXPECT_EQ(OpenNamedDataFile("E:\\DATA\\C05\\C05.012") != nullptr, true);
    files_.CloseAll();
    EXPECT_EQ(OpenNamedDataFile("E:\\NOPE"), nullptr);
    EXPECT_EQ(boxes.History().size(), 2u);
}

TEST_F(DataFilesTest, ThePromptAsksUntilTheDiscIsInItsDrive) {
    // E first holds the wrong disc. The single OK answer relabels it so the recheck succeeds,
    // after exactly one prompt that does not allow Cancel.
    Relabel('E', "ZELTDEMO2");
    Assign(1, 'E');
    ScanDiscDrives();
    script_.answers = {1};
    script_.relabelDrive = "E=ZELTDEMO1";
    EXPECT_EQ(PromptForDisc(0x01, 0), 'E');
    ASSERT_EQ(script_.messages.size(), 1u);
    EXPECT_EQ(script_.messages[0], "Please insert disk 1 into drive E");
    EXPECT_EQ(script_.allowCancel[0], 0);
    EXPECT_EQ(gReachableDiscs & 0x01, 0x01);
}

TEST_F(DataFilesTest, ADiscFoundInAnotherDriveIsAssignedThere) {
    Relabel('F', "ZELTDEMO1");
    Relabel('E', "MUSIC");
    Assign(1, 'E');
    ScanDiscDrives();
    // The disc's label is found on F without any prompt, and both the drive table and the
    // settings' disc map are moved to F.
    EXPECT_EQ(PromptForDisc(0x01, 0), 'F');
    EXPECT_TRUE(script_.messages.empty());
    EXPECT_EQ(gDiscDrives[0], "F:\\");
    EXPECT_EQ(settings_.discMap[0], 'F');
}

TEST_F(DataFilesTest, CancelOnlyWhenAllowed) {
    Relabel('E', "MUSIC");
    Assign(1, 'E');
    ScanDiscDrives();
    script_.answers = {2};
    // When Cancel is allowed, answer 2 returns 0 after one prompt.
    EXPECT_EQ(PromptForDisc(0x01, 1), 0);
    script_.answers = {2, 2101, 2};  // the first Cancel cannot be, the configuration screen runs
    script_.messages.clear();
    // With Cancel refused, the prompt repeats after the refused 2, after 2101, and after the
    // ignored 2. The fourth call finds no answer and returns -1, so there are four prompts.
    EXPECT_EQ(PromptForDisc(0x01, 0), 0);  // the script runs out: the dialog "cannot run"
    EXPECT_EQ(script_.messages.size(), 4u);
}

TEST_F(DataFilesTest, NoDiscAsksTheGameToQuitKeepingTheResumeSave) {
    Relabel('E', "MUSIC");
    Assign(1, 'E');
    ScanDiscDrives();
    std::string path;
    // With no answers queued, the dialog returns -1 at once. The path lookup then fails and asks
    // the game to quit while keeping the resume save.
    EXPECT_EQ(DataFilePath(5, 1, path), 0);  // the dialog ends without an answer
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(gKeepResumeSave, 1);
    EXPECT_EQ(gQuitGame, 1);
    EXPECT_EQ(OpenDataFile(5, 1), nullptr);
}

TEST_F(DataFilesTest, PickAndDriveForDisc) {
    drive_.AddDrive('G', plat::DRIVE_CDROM, "ZELTDEMO3");
    Assign(1, 'E');
    Assign(2, 'C');
    Assign(3, 'G');
    Assign(4, 'F');
    ScanDiscDrives();
    // Disc n is bit n - 1. Discs 1 on E, 2 on C and 3 on G are reachable, while F's OTHER disc
    // leaves disc 4 out, giving 0x07.
    EXPECT_EQ(gReachableDiscs, 0x07);
    // For the set 0x0C (discs 3 and 4), disc 3 is the lowest reachable, so 0x04 comes back. For
    // 0x08 the only candidate comes back even though it is unreachable.
    EXPECT_EQ(PickDisc(0x0C), 0x04);  // the lowest reachable
    EXPECT_EQ(PickDisc(0x08), 0x08);
    gGameState.SetByte(kPreferredDiscOffset, 4);
    EXPECT_EQ(PickDisc(0x18), 0x08);        // none reachable: the preferred one
    // For discs 2 and 3 the fixed drive C wins over the CD in G.
    EXPECT_EQ(DriveForDisc(0x06, 0), 'C');  // a hard disc first, the lowest of all hard discs
    EXPECT_EQ(DriveForDisc(0x05, 0), 'E');
    EXPECT_EQ(DriveForDisc(0x04, 0), 'G');
    char path[] = "X:\\DATA\\C01\\C01.001";
    EXPECT_EQ(PutDiscDriveInPath(path, 0), 1);
    EXPECT_STREQ(path, "E:\\DATA\\C01\\C01.001");
    EXPECT_EQ(PutDiscDriveInPath(nullptr, 0), 0);
    EXPECT_EQ(RequestFirstDisc(-1, 0), 0);
    EXPECT_EQ(RequestFirstDisc(5, 0), 0);  // disc 1 is reachable
}

using DataFilesDeathTest = DataFilesTest;

TEST_F(DataFilesDeathTest, ExitGameEndsTheProcessWithMinusOne) {
    Relabel('E', "MUSIC");
    Assign(1, 'E');
    ScanDiscDrives();
    script_.answers = {2762};
    // Answer 2762 ends the process with -1, which the exit status shows as 255.
    EXPECT_EXIT(PromptForDisc(0x01, 0), testing::ExitedWithCode(255), "");
}

}  // namespace
