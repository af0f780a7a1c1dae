/*
 * Runs a modal dialog in which a player is chosen from a combo box and one of that player's saved
 * games from the shared saved-game list, then reads that game into the global game state. The
 * constructor snapshots the live player record into savedRecord_. Choosing a player rewrites only
 * the name field of the live record at once, so every way out other than a successful load copies
 * the snapshot back. Init fills the combo and shows the dialog before FillList fills the game list
 * and reports file faults. LoadSelected reads the player file, checks the save's header, reads the
 * state, then enters the saved room or scene.
 */
#include "menus/load_game_dlg.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "engine/world_view.h"
#include "game/game_host.h"
#include "game/inventory.h"
#include "game/player_files.h"
#include "media/background_pause.h"
#include "menus/dialog_item_colors.h"
#include "menus/player_deletion.h"
#include "menus/saved_game_list.h"
#include "windows/combo_box.h"
#include "windows/file_fault_box.h"
#include "windows/list_box.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

constexpr int kNameBufferSize = 64;

// Reads at most kNameSize - 1 bytes and stops earlier at the first zero, so a name field with no
// zero still gives a bounded string.
std::string NameIn(const std::array<uint8_t, kPlayerRecordSize>& record) {
    const auto* field = reinterpret_cast<const char*>(record.data() + kNameOffset);
    return std::string(field, strnlen(field, kNameSize - 1));
}

}  // namespace

// Zeroes the whole field before copying, so a shorter name leaves no tail of the previous one;
// copying at most kNameSize - 1 bytes keeps the last byte zero. A null name leaves the field
// empty.
void SetPlayerName(const char* name) {
    uint8_t* field = gGameState.Record() + kNameOffset;
    std::memset(field, 0, kNameSize);
    if (name != nullptr) std::memcpy(field, name, strnlen(name, kNameSize - 1));
}

LoadGameDlg::LoadGameDlg() : SavedGameDialog(kLoadGameTemplate, kLoadGameHelpTopic) {
    // The snapshot must be taken before any player is chosen, since RestoreRecord and DeletePlayer
    // both treat it as the opening player.
    std::copy_n(gGameState.Record(), kPlayerRecordSize, savedRecord_.begin());
}

LoadGameDlg::~LoadGameDlg() = default;

// The dialog lives in an inner block, so it is destroyed before the result is returned. After a
// load, the background pause is cleared rather than resumed. The loaded name is stored as the last
// player, cut to fit and kept zero-terminated by the memset.
int LoadGameDlg::Run() {
    int result = 0;
    {
        LoadGameDlg dialog;
        PauseBackground();
        // Only EndDialog(1) from LoadSelected gives 1; Cancel, Esc and an empty file name end with
        // 0.
        result = dialog.DoModal() == 1 ? 1 : 0;
        if (result == 1) {
            ClearBackgroundPause();
            if (pgUserSettings != nullptr) {
                std::memset(pgUserSettings->lastPlayer, 0, sizeof pgUserSettings->lastPlayer);
                const std::string name = gGameState.PlayerName();
                std::memcpy(pgUserSettings->lastPlayer, name.data(),
                            std::min(name.size(), sizeof pgUserSettings->lastPlayer - 1));
            }
        } else {
            // Ended any other way (also by the program's exit): the player it opened with.
            dialog.RestoreRecord();
            ResumeBackground();
        }
    }
    return result;
}

ComboBox* LoadGameDlg::Players() {
    return Item<ComboBox>(kLoadPlayerComboId);
}

void LoadGameDlg::RestoreRecord() {
    std::copy(savedRecord_.begin(), savedRecord_.end(), gGameState.Record());
}

void LoadGameDlg::Init() {
    Center();
    if (Window* network = GetDlgItem(kLoadNetworkId)) {
        network->MakeHidden();
        network->Hide(0);
        network->Disable();
    }
    if (ComboBox* players = Players()) {
        (void)gGameState.ListPlayers(
            [players](const char* name) { (void)players->AddItem(name, 0); });
        // FindItem gives a negative index when the current player is not listed, and the combo
        // then keeps no selection.
        const int current = players->FindItem(gGameState.PlayerName().c_str());
        if (current >= 0) (void)players->SetCurSel(current);
        ControlColor colors = players->GetControlColors();
        colors.entry[0] = colors.entry[11] = Color24::FromRgb(117, 107, 85);
        colors.entry[4] = Color24::FromRgb(0, 0, 0);
        colors.entry[7] = Color24::FromRgb(255, 255, 0);
        players->SetControlColors(colors);
        SetListColors(players->GetListBox());
    }
    list_->SetListColors();
    (void)SetFocus();
    if (pgWinMan != nullptr) {
        pgWinMan->BeginPaint(nullptr);
        Show();
        pgWinMan->EndPaint();
    }
    // Filled only after the dialog is shown, so the fault messages at the end of FillList come
    // over a dialog already on the screen.
    FillList();
}

void LoadGameDlg::FillList() {
    list_->Fill();
    if (ListBox* list = list_->List()) list->Paint();
    (void)SetFocus();
    // Players and saved games left out are named once the list stands.
    TellFileFaults();
}

// The focused window is noted before the command and given focus again afterwards. This happens
// only while the dialog has not ended and the window manager still reports that window live.
void LoadGameDlg::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    Window* focus = pgWinMan != nullptr ? pgWinMan->InFocus() : nullptr;
    switch (sender->GetID()) {
        case kIdOK:
            LoadSelected();
            break;
        case kIdCancel:
            RestoreRecord();
            EndDialog(0);
            break;
        case kIdHelp:
            OnHelp();
            break;
        case kLoadPlayerComboId:
            if (code == kComboChosen) PlayerChosen();
            break;
        case kLoadDeletePlayerId:
            DeletePlayer();
            break;
        case kDeleteGameId:
            list_->DeleteGame();
            break;
        default:
            // The Network button (never shown) does nothing.
            break;
    }
    if (!IsEnded() && pgWinMan != nullptr && pgWinMan->IsLive(focus)) (void)focus->SetFocus();
}

void LoadGameDlg::OnCancel() {
    RestoreRecord();
    EndDialog(0);
}

// The game list and its details are cleared first, so nothing of the previous player stays shown.
// With no selection the live name is emptied and the list stays empty. Otherwise the item's text
// becomes the live name and the list is refilled.
void LoadGameDlg::PlayerChosen() {
    if (ListBox* list = list_->List()) (void)list->Reset(0);
    list_->ShowDetails(nullptr);
    ComboBox* players = Players();
    const int chosen = players != nullptr ? players->GetCurSel() : -1;
    if (chosen < 0) {
        SetPlayerName("");
        return;
    }
    char name[kNameBufferSize] = {};
    (void)players->GetItem(chosen, name, sizeof name);
    SetPlayerName(name);
    FillList();
}

// An empty file field ends the dialog just as Cancel does. The player file is read into a local
// record, so a failure leaves the live record untouched and the dialog open.
void LoadGameDlg::LoadSelected() {
    Window* field = GetDlgItem(kSavedGameFileNameId);
    const std::string file =
        field != nullptr && field->GetText() != nullptr ? field->GetText() : "";
    if (file.empty()) {
        RestoreRecord();
        EndDialog(0);
        return;
    }
    const std::string player = gGameState.PlayerName();
    std::array<uint8_t, kPlayerRecordSize> record{};
    if (!IsSafePlayerName(player) ||
        gGameState.ReadPlayerFile((player + ".plr").c_str(), record, kInDirectory) != 0) {
        DebugPrint(1, "LoadGameDlg: the player file of \"%s\" cannot be read\n", player.c_str());
        Refuse(kStrUnreadablePlayer, player + ".plr");
        return;
    }
    // The header is looked at before any of the game state is read over.
    SaveGameHeader header;
    // The first read passes only kInDirectory; the second adds kReadState. A failure of either
    // keeps the dialog open with the damaged-save message.
    if (gGameState.ReadSaveGame(file.c_str(), &header, kInDirectory) != 0) {
        DebugPrint(1, "LoadGameDlg: %s is damaged\n", file.c_str());
        Refuse(kStrDamagedSave, file);
        return;
    }
    if (gGameState.ReadSaveGame(file.c_str(), &header, kInDirectory | kReadState) != 0) {
        DebugPrint(1, "LoadGameDlg: %s cannot be read\n", file.c_str());
        Refuse(kStrDamagedSave, file);
        return;
    }
    std::copy(record.begin(), record.end(), gGameState.Record());
    gGameState.SetByteVar(kPlayLevelVar, header.playLevel);
    // The save's play level wins. When the player file holds another level it is updated and
    // written back; a failed write is only logged and the load goes on.
    if (header.playLevel != gGameState.Byte(kPlayLevelOffset)) {
        gGameState.SetByte(kPlayLevelOffset, header.playLevel);
        if (gGameState.WritePlayerFile() != 0)
            DebugPrint(1, "LoadGameDlg: the player file keeps its old play level\n");
    }
    Host().ResetPlayState();
    if (pgInventory != nullptr) {
        pgInventory->Compact(0);
        pgInventory->Refresh(0);
    }
    (void)SetFocus();
    GetWorldViewHost().ShowTitlePicture(0);
    // A nonzero scene flag enters the saved character scene at its saved entry; otherwise the
    // saved room is loaded.
    if (gGameState.Byte(kSceneActiveOffset) != 0) {
        (void)Host().EnterCharacterScene(gGameState.Word(kSceneOffset),
                                         gGameState.Word(kSceneEntryOffset));
    } else {
        (void)Host().LoadRoom(gGameState.Word(kRoomOffset), 0);
    }
    // The title picture and the place stay on the screen: nothing is put back under the dialog.
    Hide(0);
    EndDialog(1);
}

void LoadGameDlg::Refuse(int stringId, const std::string& file) {
    const std::string text = FillIn(StringOrEmpty(stringId).c_str(), file.c_str());
    (void)Message_Box(text.c_str(), StringOrEmpty(kStrWarning).c_str(), kBoxOk);
}

// The chosen name is compared with the name in the snapshot, not the live record. While a game is
// active and they match, DeletePlayerAsked refuses.
void LoadGameDlg::DeletePlayer() {
    ComboBox* players = Players();
    const int chosen = players != nullptr ? players->GetCurSel() : -1;
    char name[kNameBufferSize] = {};
    if (chosen >= 0) (void)players->GetItem(chosen, name, sizeof name);
    const std::string opening = NameIn(savedRecord_);
    if (!DeletePlayerAsked(*this, name, gGameState.gameActive != 0 && opening == name)) return;
    players->RemoveItem(chosen);
    players->Paint();
    SetPlayerName("");
    if (ListBox* list = list_->List()) {
        (void)list->Reset(0);
        list->Paint();
    }
    list_->ShowDetails(nullptr);
    // When the opening player itself was deleted, its name is cleared from the snapshot too, so
    // Cancel cannot put back a deleted player's name.
    if (opening == name) {
        std::fill_n(savedRecord_.begin() + kNameOffset, kNameSize, uint8_t{0});
        return;
    }
    // Otherwise the opening player is selected again if it is still listed, and PlayerChosen makes
    // it the live player and refills the game list.
    const int again = players->FindItem(opening.c_str());
    if (again >= 0) {
        (void)players->SetCurSel(again);
        players->Paint();
        PlayerChosen();
    }
}
