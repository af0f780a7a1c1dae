/*
 * Runs a modal dialog, only while a game is active, that shows what will be saved and writes the
 * game state to a numbered file for the current player. Init fills the display items from the live
 * game state, stamps the date and time once, fills the saved-game list and proposes the next free
 * save number. SaveToSlot turns the typed number into the file name, asks before overwriting, and
 * then writes. Run returns 0 whatever happens.
 */
#include "menus/save_game_dlg.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/debug_log.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "media/background_pause.h"
#include "menus/saved_game_list.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "windows/entry.h"
#include "windows/file_fault_box.h"
#include "windows/list_box.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

// Only a path that exists and carries the directory attribute counts.
bool GamesDirectoryExists() {
    const uint32_t attributes = plat::GetFileAttributes(kGamesDirectory);
    return attributes != plat::INVALID_FILE_ATTRIBUTES &&
           (attributes & plat::FILE_ATTRIBUTE_DIRECTORY);
}

// Any attributes at all mean the name is taken, whether by a file or a directory.
bool GameFileExists(const std::string& file) {
    const std::string path = std::string(kGamesDirectory) + "\\" + file;
    return plat::GetFileAttributes(path.c_str()) != plat::INVALID_FILE_ATTRIBUTES;
}

}  // namespace

SaveGameDlg::SaveGameDlg() : SavedGameDialog(kSaveGameTemplate, kSaveGameHelpTopic) {}

SaveGameDlg::~SaveGameDlg() = default;

int SaveGameDlg::Run() {
    // Without an active game only the no-game message is shown, over the root window, and the
    // background is never paused.
    if (gGameState.gameActive == 0) {
        const std::string warning = StringOrEmpty(kStrWarning);
        if (pgWinMan != nullptr && pgWinMan->Root() != nullptr)
            (void)pgWinMan->Root()->Message_Box(StringOrEmpty(kStrNoGameInProgress).c_str(),
                                                warning.c_str(), kBoxOk);
        return 0;
    }
    {
        SaveGameDlg dialog;
        PauseBackground();
        (void)dialog.DoModal();
        // The background is resumed whatever the dialog's outcome, since saving does not change
        // what is played.
        ResumeBackground();
    }
    return 0;
}

Entry* SaveGameDlg::EntryItem(int id) {
    return Item<Entry>(id);
}

void SaveGameDlg::SetItemText(int id, const char* text) {
    if (Window* item = GetDlgItem(id)) item->SetText(text, 0);
}

void SaveGameDlg::Init() {
    Center();
    SetDialogItemColors(this, kSaveGameItemColors);
    SetItemText(kSavePlayerId, gGameState.PlayerName().c_str());
    char text[64];
    // The score word is read as signed, so a stored 0xFFFF shows as -1.
    std::snprintf(text, sizeof text, "%d", static_cast<int16_t>(gGameState.Word(kScoreOffset)));
    SetItemText(kSaveScoreId, text);

    plat::SYSTEMTIME now;
    plat::GetLocalTime(&now);
    // The year is stored less 1900 and the month counted from 0, so a system month of 3 is kept as
    // 2.
    date_ = SaveDate{static_cast<int16_t>(now.wYear - 1900), static_cast<uint8_t>(now.wMonth - 1),
                     static_cast<uint8_t>(now.wDay)};
    // These stamps are taken once, when the dialog opens; Date and Time return them.
    time_ = SaveTime{static_cast<uint8_t>(now.wHour), static_cast<uint8_t>(now.wMinute)};
    char stamp[kDateTimeTextSize];
    (void)FormatDate(stamp, date_);
    SetItemText(kSaveDateId, stamp);
    (void)FormatTime(stamp, time_);
    SetItemText(kSaveTimeId, stamp);

    LocationText(gGameState.Byte(kSceneActiveOffset), gGameState.Word(kSceneOffset),
                 gGameState.Word(kRoomOffset), text, sizeof text);
    SetItemText(kSaveLocationId, text);
    SetItemText(kSaveLevelId, LevelName(gGameState.Byte(kPlayLevelOffset)).c_str());
    if (Entry* comment = EntryItem(kSaveCommentId)) comment->LimitEntry(kSaveCommentMax);

    list_->SetListColors();
    (void)SetFocus();
    if (pgWinMan != nullptr) {
        pgWinMan->BeginPaint(nullptr);
        Show();
        pgWinMan->EndPaint();
    }
    list_->Fill();
    if (ListBox* list = list_->List()) list->Paint();

    // The slot takes up to three digits with no blanks and starts at the next free number padded
    // to three digits, so 7 shows as 007.
    if (Entry* slot = EntryItem(kSaveSlotId)) {
        slot->SetNumOnly();
        slot->SetStyle(slot->GetStyle() | kEntryNoBlanks);
        slot->LimitEntry(kSaveSlotMax);
        std::snprintf(text, sizeof text, "%03d", SavedGameList::NextFreeNumber());
        slot->SetEntry(text, 1);
    }
    (void)SetFocus();
    // Saved games the list leaves out are named once the dialog stands.
    TellFileFaults();
}

int SaveGameDlg::SaveToSlot() {
    char slot[kSaveSlotMax + 1] = {};
    if (Entry* entry = EntryItem(kSaveSlotId)) entry->GetEntry(slot, sizeof slot);
    // atoi reads the typed digits and the extension is rebuilt with three digits, so "7" and "007"
    // both name <player>.007; an empty entry gives 0 and .000.
    const int number = std::atoi(slot);
    char extension[8];
    std::snprintf(extension, sizeof extension, ".%03d", number);
    const std::string player = gGameState.PlayerName();
    const std::string file = player + extension;
    const std::string warning = StringOrEmpty(kStrWarning);

    // A game begun without a name (or whose player's file went missing) has nothing to save
    // under: said as it is, before any file is asked for.
    if (player.empty()) {
        DebugPrint(1, "SaveGameDlg: no player name, nothing saved\n");
        (void)Message_Box(StringOrEmpty(kStrSaveWithoutName).c_str(), warning.c_str(), kBoxOk);
        return -1;
    }
    // The question is asked only when both the games directory and the file exist; declining
    // returns -1 and keeps the dialog open.
    if (GamesDirectoryExists() && GameFileExists(file)) {
        const std::string question =
            FillIn(StringOrEmpty(kStrOverwriteQuestion).c_str(), file.c_str());
        if (Message_Box(question.c_str(), warning.c_str(), kBoxYesNo) != kIdYes) return -1;
    }
    char comment[kSaveCommentMax + 1] = {};
    if (Entry* entry = EntryItem(kSaveCommentId)) entry->GetEntry(comment, sizeof comment);
    // Only a name that cannot leave games or match another's files becomes a file name.
    FaultReason why = FaultReason::kUnknown;
    // An unsafe name is reported as a failed save with the reason left at kUnknown, because
    // WriteSaveGame is then never called.
    if (!IsSafePlayerName(player) || gGameState.WriteSaveGame(file.c_str(), comment, &why) != 0) {
        DebugPrint(1, "SaveGameDlg: %s was not saved\n", file.c_str());
        const std::string text = FillIn(StringOrEmpty(kStrSaveFailed).c_str(),
                                        {file, FaultReasonText(FileFaultNote{file, why, {}})});
        (void)Message_Box(text.c_str(), warning.c_str(), kBoxOk);
        return -1;
    }
    return 0;
}

void SaveGameDlg::OnCommand(Window* sender, int code) {
    (void)code;
    if (sender == nullptr) return;
    switch (sender->GetID()) {
        case kIdOK:
            // Only a successful save closes the dialog; a declined or failed one keeps it open for
            // another try.
            if (SaveToSlot() == 0) EndDialog(0);
            break;
        case kIdCancel:
            EndDialog(0);
            break;
        case kIdHelp:
            OnHelp();
            break;
        case kDeleteGameId:
            list_->DeleteGame();
            break;
        default:
            break;
    }
}
