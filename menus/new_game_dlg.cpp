#include "menus/new_game_dlg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/player_files.h"
#include "media/background_pause.h"
#include "menus/dialog_item_colors.h"
#include "menus/play_level_dlg.h"
#include "menus/player_deletion.h"
#include "menus/saved_game_list.h"
#include "platform/virtual_keys.h"
#include "windows/entry.h"
#include "windows/file_fault_box.h"
#include "windows/list_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

namespace {

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

// The player record of the game state as a span, for reading a player file into.
std::span<uint8_t, kPlayerRecordSize> PlayerRecord() {
    return std::span<uint8_t, kPlayerRecordSize>(gGameState.Record(), kPlayerRecordSize);
}

// The name field of a player record, cut at its zero and never longer than the field allows.
std::string RecordName(std::span<const uint8_t, kPlayerRecordSize> record) {
    const auto* name = reinterpret_cast<const char*>(record.data() + kNameOffset);
    return std::string(name, strnlen(name, kNameSize - 1));
}

std::string ItemName(const ListBox* list, int index) {
    const char* text = list != nullptr && index >= 0 ? list->ItemText(index) : nullptr;
    return text != nullptr ? text : "";
}

void ClearCurrentName() {
    std::memset(gGameState.Record() + kNameOffset, 0, kNameSize);
}

void SetLastPlayer(const std::string& name) {
    if (pgUserSettings == nullptr) return;
    std::snprintf(pgUserSettings->lastPlayer, sizeof pgUserSettings->lastPlayer, "%s",
                  name.c_str());
}

}  // namespace

bool IsPlayerNameText(std::string_view name) {
    return !name.empty() && name.size() < static_cast<size_t>(kNameSize) &&
           std::all_of(name.begin(), name.end(), IsNameCharacter) && IsSafePlayerName(name);
}

NewGameDlg::NewGameDlg() : Dialog(kNewGameTemplate, nullptr, nullptr) {
    MakeNonMoveable();
}

int NewGameDlg::Run() {
    NewGameDlg dialog;
    PauseBackground();
    if (dialog.DoModal() != 1) {
        ResumeBackground();
        return 0;
    }
    ClearBackgroundPause();
    gGameState.ResetGame();
    if (!Host().EnterCharacterScene(kNewGameFirstScene, 0))
        DebugPrint(1, "NewGameDlg: the first character scene cannot be entered\n");
    gGameState.SetByte(kNewGameOffset, 1);
    // A player file that cannot be written does not stop the game; the writer has said why.
    (void)gGameState.WritePlayerFile();
    SetLastPlayer(gGameState.PlayerName());
    if (pgUserSettings != nullptr && !pgUserSettings->Write())
        DebugPrint(1, "NewGameDlg: the settings were not written\n");
    return 1;
}

Entry* NewGameDlg::NameEntry() {
    return Item<Entry>(kNewGameNameId);
}

ListBox* NewGameDlg::PlayerList() {
    return Item<ListBox>(kNewGamePlayersId);
}

void NewGameDlg::Init() {
    if (Entry* entry = NameEntry()) {
        entry->SetStyle(entry->GetStyle() | kEntryLettersAndDigits);
        entry->LimitEntry(kNameSize - 1);
        entry->SetEntry(gGameState.PlayerName().c_str(), 1);
    }
    if (ListBox* list = PlayerList()) {
        const std::string current = gGameState.PlayerName();
        (void)gGameState.ListPlayers([&](const char* name) {
            if (!IsPlayerNameText(name)) {
                DebugPrint(1, "NewGameDlg: a player file names \"%s\"; not listed\n", name);
                return;
            }
            (void)list->AddItem(name, 0);
        });
        for (int i = 0; i < list->GetCount(); ++i)
            if (current == ItemName(list, i)) (void)list->SetCurSel(i);
        SetListColors(list);
    }
    if (Window* network = GetDlgItem(kNewGameNetworkId)) {
        network->MakeHidden();
        network->Hide(0);
        network->Disable();
    }
    // Players left out of the list are named over the dialog, once it stands.
    if (pgWinMan != nullptr) {
        pgWinMan->BeginPaint(nullptr);
        Show();
        pgWinMan->EndPaint();
    }
    TellFileFaults();
}

std::string NewGameDlg::TypedName() {
    char text[kNameSize] = {};
    if (Entry* entry = NameEntry()) entry->GetEntry(text, sizeof text);
    std::string name = text;
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

void NewGameDlg::PreparePlayer(const std::string& name, int level) {
    const std::string file = name + ".plr";
    std::array<uint8_t, kPlayerRecordSize> record{};
    // A record whose own name could not be typed (or could not name files) is taken for a
    // damaged one: the player is made anew under the name given.
    if (gGameState.ReadPlayerFile(file.c_str(), record, kInDirectory) == 0 &&
        IsPlayerNameText(RecordName(record))) {
        std::copy(record.begin(), record.end(), PlayerRecord().begin());
        if (gGameState.Byte(kPlayLevelOffset) == level) return;
        gGameState.SetByte(kPlayLevelOffset, static_cast<uint8_t>(level));
    } else {
        gGameState.NewPlayer(name.c_str(), level);
    }
    (void)gGameState.WritePlayerFile();
}

int NewGameDlg::BeginPlayer() {
    const std::string name = TypedName();
    if (name.empty()) return 0;
    if (!IsPlayerNameText(name)) {
        DebugPrint(1, "NewGameDlg: \"%s\" cannot name a player\n", name.c_str());
        // The entry lets only letters, digits and blanks through: what is refused here is a name
        // the game keeps for its own files, and the player is told so.
        const std::string text = FillIn(StringOrEmpty(kStrReservedName).c_str(), name.c_str());
        (void)Message_Box(text.c_str(), StringOrEmpty(kStrWarning).c_str(), kBoxOk);
        return 0;
    }
    const int level = PlayLevelDlg::Run(name.c_str());
    if (level < 0) return 0;
    PreparePlayer(name, level);
    return 1;
}

void NewGameDlg::EndBegun() {
    Hide(1);
    EndDialog(1);
}

void NewGameDlg::ShowCurrentName() {
    if (Entry* entry = NameEntry()) entry->SetEntry(gGameState.PlayerName().c_str(), 1);
}

void NewGameDlg::DeletePlayer() {
    ListBox* list = PlayerList();
    const int selected = list != nullptr ? list->GetCurSel() : -1;
    const std::string name = ItemName(list, selected);
    const bool current = !name.empty() && name == gGameState.PlayerName();
    if (!DeletePlayerAsked(*this, name, gGameState.gameActive && current)) return;
    list->RemoveItem(selected);
    list->OnRefresh(1);
    if (current) ClearCurrentName();
    ShowCurrentName();
}

void NewGameDlg::OnCommand(Window* sender, int code) {
    if (sender == nullptr) return;
    switch (sender->GetID()) {
        case kIdOK:
            if (BeginPlayer()) {
                // Off the screen first: the screen the dialog put back would bring back what the
                // reset takes away, such as the replies of a conversation under it.
                Hide(1);
                Host().ResetPlayState();
                EndBegun();
            }
            return;
        case kIdCancel:
            Hide(1);
            EndDialog(0);
            return;
        case kIdHelp:
            OnHelp();
            return;
        case kNewGamePlayersId:
            if (code == kListSelChanged) {
                ListBox* list = PlayerList();
                const int selected = list != nullptr ? list->GetCurSel() : -1;
                if (Entry* entry = NameEntry(); entry != nullptr && selected >= 0)
                    entry->SetEntry(ItemName(list, selected).c_str(), 1);
            }
            return;
        case kNewGameDeleteId:
            DeletePlayer();
            return;
        case kNewGameNetworkId: {
            const std::string name = TypedName();
            if (!IsPlayerNameText(name)) return;
            PreparePlayer(name, kGamerLevel);
            EndBegun();
            return;
        }
        default:
            return;
    }
}

void NewGameDlg::OnKeyDown(int key) {
    if (key == plat::VK_F1)
        OnHelp();
    else
        Dialog::OnKeyDown(key);
}

void NewGameDlg::OnHelp() {
    (void)Host().ShowHelpTopic(this, kNewGameHelpTopic);
    (void)SetFocus();
}
