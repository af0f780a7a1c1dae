/*
 * Before the game runs, shows up to three dialogs built from the program's dialog resources, then
 * a message box if needed. The first lists other top-level windows and can close them; the second
 * warns when the screen saver would start sooner than a configured time; the third asks about a
 * running system agent window. RunSystemChecker resets the shared CheckerRun, loads CheckerArt's
 * drawings, reads the checker settings, runs the checks in that order and writes the changed
 * levels back. Its result is the program list dialog's answer, or 2 when the player stopped at a
 * later step. The dialog procedures get no parameter (it is 0), so they share state through gRun
 * and gArt.
 */
#include "app/system_checker.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "core/debug_log.h"
#include "platform/clock.h"
#include "platform/dialog_box.h"
#include "platform/gdi.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/registry.h"
#include "platform/resource_module.h"
#include "platform/timers.h"
#include "platform/windows_api.h"
#include "windows/dialog_template.h"
#include "windows/string_ids.h"

namespace {

// Game titles are cut to this many characters.
constexpr int kNameMax = 63;
// ListOne reads titles into a buffer of this size plus a terminator.
constexpr int kTitleMax = 127;
constexpr plat::UINT_PTR kListTimer = 1;
// A tick every half second; every fourth tick, every two seconds, does a full refresh.
constexpr plat::UINT kListTimerMs = 500;
// Ten waits of 100 ms give the agent about one second to close.
constexpr int kAgentWaits = 10;
constexpr uint32_t kAgentWaitMs = 100;
constexpr int kProgramListHelp = 74;
constexpr int kScreenSaverHelp = 76;
constexpr int kAlertIcon = 1043;
constexpr int kOtherIcon = 1044;
constexpr int kPicture = 1045;
constexpr int kIconSize = 12;
constexpr int kPictureWidth = 320;
constexpr int kPictureHeight = 102;
constexpr int kIconColumn = 16;  // the item's fill starts this far right, its icon 14 left of that

// The checker's drawing things: a button-face brush and five memory contexts, each holding
// one of its bitmaps (null when the bitmap could not be read: that picture stays blank).
class CheckerArt {
public:
    // The legend slots load the same bitmaps as the two list icons, each into its own context.
    enum Slot { kAlert, kOther, kLegendOther, kLegendAlert, kPictureSlot, kSlots };

    // Every slot gets a context even when its bitmap fails. old_ keeps the context's original
    // object so that Delete can put it back.
    void Create() {
        brush_ = plat::CreateSolidBrush(plat::GetSysColor(plat::COLOR_BTNFACE));
        const int ids[kSlots] = {kAlertIcon, kOtherIcon, kOtherIcon, kAlertIcon, kPicture};
        for (int i = 0; i < kSlots; ++i) {
            dc_[i] = plat::CreateCompatibleDC(nullptr);
            bitmap_[i] = plat::LoadBitmap(plat::GetModuleHandle(nullptr), ids[i]);
            if (bitmap_[i] != nullptr) old_[i] = plat::SelectObject(dc_[i], bitmap_[i]);
        }
    }
    // Restores each original object before deleting the context and bitmap, then nulls everything,
    // so a second call finds nothing left to delete.
    void Delete() {
        if (brush_ != nullptr) plat::DeleteObject(brush_);
        brush_ = nullptr;
        for (int i = 0; i < kSlots; ++i) {
            if (old_[i] != nullptr) plat::SelectObject(dc_[i], old_[i]);
            if (dc_[i] != nullptr) plat::DeleteDC(dc_[i]);
            if (bitmap_[i] != nullptr) plat::DeleteObject(bitmap_[i]);
            dc_[i] = nullptr;
            bitmap_[i] = old_[i] = nullptr;
        }
    }
    plat::HBRUSH Brush() const { return brush_; }
    // Draws nothing for a slot whose bitmap could not be loaded.
    void Copy(Slot slot, plat::HDC to, int x, int y, int width, int height) const {
        if (bitmap_[slot] != nullptr)
            plat::BitBlt(to, x, y, width, height, dc_[slot], 0, 0, plat::SRCCOPY);
    }

private:
    plat::HBRUSH brush_ = nullptr;
    plat::HDC dc_[kSlots] = {};
    plat::HBITMAP bitmap_[kSlots] = {};
    plat::HGDIOBJ old_[kSlots] = {};
};
CheckerArt gArt;

// What the running checker shares with its dialog procedures.
struct CheckerRun {
    plat::HWND mainWindow = nullptr;
    // -1 when nothing was listed, 0 when only ordinary programs were, 1 once an alert-listed one
    // was; compared with checkerLevel.
    int foundLevel = -1;
    // Counts list timer ticks, so every fourth can refresh.
    int timerTicks = 0;
    // Screen saver timeout from the registry, in whole minutes.
    int screenSaverMinutes = 0;
    // Set by the agent dialog's keep-running button; CheckSystemAgent then leaves the agent
    // running.
    bool continueWithoutClosing = false;
};
CheckerRun gRun;

std::string LoadText(uint32_t id) {
    char buffer[256];
    const int n = plat::LoadString(plat::GetModuleHandle(nullptr), id, buffer, sizeof buffer);
    // A failed load returns 0, and a negative count is clamped to 0, so the text is then empty.
    return std::string(buffer, static_cast<size_t>(std::max(n, 0)));
}

std::string GameTitle() {
    return LoadText(kStrCheckerGameTitle).substr(0, kNameMax);
}

// Each "%s" (or "%d") of the text becomes the value, without reading the text as a format.
std::string FillIn(const std::string& text, const char* marker, const std::string& value) {
    std::string out;
    size_t from = 0;
    for (size_t at; (at = text.find(marker, from)) != std::string::npos; from = at + 2)
        out += text.substr(from, at - from) + value;
    return out + text.substr(from);
}

std::string WindowText(plat::HWND hwnd) {
    char buffer[1024];
    const int n = plat::GetWindowText(hwnd, buffer, sizeof buffer);
    // A window with no text gives 0 and an empty string.
    return std::string(buffer, static_cast<size_t>(n));
}

void FillInTitle(plat::HWND dialog, const std::string& value) {
    plat::SetWindowText(dialog, FillIn(WindowText(dialog), "%s", value).c_str());
}

void FillInItem(plat::HWND dialog, int id, const char* marker, const std::string& value) {
    plat::HWND item = plat::GetDlgItem(dialog, id);
    if (item != nullptr) plat::SetWindowText(item, FillIn(WindowText(item), marker, value).c_str());
}

// The write result is ignored; the checker goes on either way.
void WriteSetting(const char* key, int value) {
    (void)WriteTolvanSetting(key, std::to_string(value));
}

void WriteSetting(const char* key, const char* value) {
    (void)WriteTolvanSetting(key, value);
}

// The checker's dialogs come from the program's resources; a dialog that cannot be read is
// passed over as if Continue (or the given answer) was chosen, since nothing can be asked.
plat::INT_PTR RunDialog(int id, plat::HWND owner, plat::DLGPROC proc, plat::INT_PTR unread) {
    plat::HMODULE module = plat::GetModuleHandle(nullptr);
    plat::HRSRC found = plat::FindResource(module, id, plat::RT_DIALOG);
    const auto* bytes =
        static_cast<const uint8_t*>(plat::LockResource(plat::LoadResource(module, found)));
    DialogTemplate parsed;
    if (bytes == nullptr ||
        !ParseDialogTemplate(std::span<const uint8_t>(bytes, plat::SizeofResource(module, found)),
                             parsed)) {
        DebugPrint(1, "system checker: dialog %d not in the resources\n", id);
        return unread;
    }
    plat::DialogTemplate dialog;
    dialog.id = id;
    dialog.title = parsed.title;
    dialog.style = parsed.style;
    dialog.x = parsed.x;
    dialog.y = parsed.y;
    dialog.cx = parsed.cx;
    dialog.cy = parsed.cy;
    for (const DialogTemplateItem& item : parsed.items) {
        plat::DialogItem out;
        if (!item.classByName) {
            if (item.classOrdinal == kClassButton) out.className = plat::kButtonClass;
            if (item.classOrdinal == kClassStatic) out.className = plat::kStaticClass;
            if (item.classOrdinal == kClassListBox) out.className = plat::kListBoxClass;
        }
        out.text = item.title;
        out.id = item.id;
        out.style = item.style;
        out.x = item.x;
        out.y = item.y;
        out.cx = item.cx;
        out.cy = item.cy;
        dialog.items.push_back(std::move(out));
    }
    // Dialog parameter 0: the procedures read gRun and gArt instead.
    return plat::DialogBoxIndirectParam(nullptr, dialog, owner, proc, 0);
}

// The power events the dialogs let pass: query suspend, suspend and both resumes.
plat::INT_PTR PowerAnswer(plat::WPARAM event) {
    // TRUE for these four events and FALSE for every other one.
    return event == plat::PBT_APMQUERYSUSPEND || event == plat::PBT_APMSUSPEND ||
                   event == plat::PBT_APMRESUMECRITICAL || event == plat::PBT_APMRESUMESUSPEND
               ? plat::TRUE
               : plat::FALSE;
}

void ShowHelp(plat::HWND dialog, int context) {
    (void)plat::WinHelp(dialog, kCheckerHelpFile, plat::HELP_CONTEXT,
                        static_cast<uintptr_t>(context));
}

// Buttons, statics and the background are drawn without a backdrop of their own over the
// button-face brush.
bool ColourMessage(plat::UINT message, plat::WPARAM wParam, plat::INT_PTR& answer) {
    if (message != plat::WM_CTLCOLORDLG && message != plat::WM_CTLCOLORBTN &&
        message != plat::WM_CTLCOLORSTATIC)
        return false;
    plat::SetBkMode(reinterpret_cast<plat::HDC>(wParam), plat::TRANSPARENT);
    answer = reinterpret_cast<plat::INT_PTR>(gArt.Brush());
    return true;
}

void DrawPicture(const plat::DRAWITEMSTRUCT& item) {
    gArt.Copy(CheckerArt::kPictureSlot, item.hDC, 0, 0, kPictureWidth, kPictureHeight);
}

// A list entry: its icon by the prefix letter, then the title without it over the highlight
// or the window colour.
void DrawProgram(plat::HWND dialog, const plat::DRAWITEMSTRUCT& item) {
    // An item ID of -1 marks a focus-only draw of an empty list, so nothing is drawn.
    if (item.itemID == static_cast<plat::UINT>(-1)) return;
    const auto length =
        plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_GETTEXTLEN, item.itemID, 0);
    if (length < 1) return;
    // One extra char for the terminator LB_GETTEXT writes, trimmed afterwards.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_GETTEXT, item.itemID,
                             reinterpret_cast<plat::LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    const bool selected = (item.itemState & plat::ODS_SELECTED) != 0;
    plat::RECT fill = item.rcItem;
    fill.left += kIconColumn;
    plat::FillRect(item.hDC, &fill,
                   plat::GetSysColorBrush(selected ? plat::COLOR_HIGHLIGHT : plat::COLOR_WINDOW));
    // Centres the icon vertically: in a 16-pixel row a 12-pixel icon starts 2 below the top.
    const int iconTop = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - kIconSize) / 2;
    // The 'b' prefix gets the alert icon and any other prefix the ordinary one, drawn 14 pixels
    // left of the fill.
    gArt.Copy(text[0] == 'b' ? CheckerArt::kAlert : CheckerArt::kOther, item.hDC, fill.left - 14,
              iconTop, kIconSize, kIconSize);
    plat::SetTextColor(
        item.hDC, plat::GetSysColor(selected ? plat::COLOR_HIGHLIGHTTEXT : plat::COLOR_WINDOWTEXT));
    plat::SetBkMode(item.hDC, plat::TRANSPARENT);
    // The text starts after the prefix letter, which only chooses the icon.
    plat::TextOut(item.hDC, fill.left + 2, item.rcItem.top + 1, text.c_str() + 1,
                  static_cast<int>(text.size()) - 1);
}

void DrawProgramListItem(plat::HWND dialog, const plat::DRAWITEMSTRUCT& item) {
    switch (item.CtlID) {
        case kProgramList:
            DrawProgram(dialog, item);
            break;
        case kPictureButton:
            DrawPicture(item);
            break;
        case kLegendAlert:
            gArt.Copy(CheckerArt::kLegendAlert, item.hDC, 0, 0, kIconSize, kIconSize);
            break;
        case kLegendOther:
            gArt.Copy(CheckerArt::kLegendOther, item.hDC, 0, 0, kIconSize, kIconSize);
            break;
        default:
            break;
    }
}

// ---- dialog 1040: the running programs --------------------------------------------------------

struct ListPass {
    plat::HWND dialog = nullptr;
    // True for refresh passes, which skip windows already in the list.
    bool onlyNew = false;
};

// A linear scan by the window handle kept as each entry's item data.
bool Listed(plat::HWND dialog, plat::HWND window) {
    const auto count = plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_GETCOUNT, 0, 0);
    for (plat::LRESULT i = 0; i < count; ++i) {
        const auto data = plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_GETITEMDATA,
                                                   static_cast<plat::WPARAM>(i), 0);
        if (reinterpret_cast<plat::HWND>(data) == window) return true;
    }
    return false;
}

void AddProgram(plat::HWND dialog, plat::HWND window, char prefix, const std::string& title) {
    // The prefix letter is stored in the entry text for DrawProgram to read.
    const std::string entry = prefix + title;
    const auto index = plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_ADDSTRING, 0,
                                                reinterpret_cast<plat::LPARAM>(entry.c_str()));
    // On an add error no item data is set; the handle stored otherwise lets prune and close find
    // the window.
    if (index < 0) return;
    plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_SETITEMDATA,
                             static_cast<plat::WPARAM>(index),
                             reinterpret_cast<plat::LPARAM>(window));
}

// Always returns TRUE, so the enumeration goes through every top-level window.
plat::BOOL ListOne(plat::HWND window, plat::LPARAM param) {
    const auto* pass = reinterpret_cast<const ListPass*>(param);
    // Neither the game's window nor the checker's own dialog is a program that runs beside it.
    if (window == gRun.mainWindow || window == pass->dialog) return plat::TRUE;
    if (pass->onlyNew && Listed(pass->dialog, window)) return plat::TRUE;
    char title[kTitleMax + 1];
    plat::GetWindowText(window, title, sizeof title);
    // Untitled and ignored windows are skipped before the alert test, so the ignore list wins over
    // the alert list.
    if (title[0] == '\0' || TitleMatchesList(title, gTolvan.ignorePrograms)) return plat::TRUE;
    // Alert-listed windows are listed even when invisible, and they raise the found level to 1.
    if (TitleMatchesList(title, gTolvan.alertPrograms)) {
        AddProgram(pass->dialog, window, 'b', title);
        gRun.foundLevel = 1;
        return plat::TRUE;
    }
    // Invisible ordinary windows are listed only at debug level 3 or more.
    if (!plat::IsWindowVisible(window) && gnDebugLevel < 3) return plat::TRUE;
    AddProgram(pass->dialog, window, 'o', title);
    // max keeps a 1 that an alert window already set.
    gRun.foundLevel = std::max(gRun.foundLevel, 0);
    return plat::TRUE;
}

void EnableClose(plat::HWND dialog, bool on) {
    plat::EnableWindow(plat::GetDlgItem(dialog, kCloseProgram), on ? plat::TRUE : plat::FALSE);
}

plat::INT_PTR ProgramListProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam,
                              plat::LPARAM lParam) {
    if (plat::INT_PTR brush = 0; ColourMessage(message, wParam, brush)) return brush;
    switch (message) {
        case plat::WM_DRAWITEM:
            DrawProgramListItem(dialog, *reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam));
            return plat::TRUE;
        case plat::WM_INITDIALOG: {
            CenterOnWindow(dialog, nullptr);
            // Reset so the level reflects only this listing.
            gRun.foundLevel = -1;
            FillInTitle(dialog, GameTitle());
            ListRunningPrograms(dialog);
            const std::string theGame = LoadText(kStrTheGame);
            FillInItem(dialog, kAlertText, "%s", theGame);
            FillInItem(dialog, kOtherText, "%s", theGame);
            // Ends with IDOK without showing when nothing found reaches checkerLevel. Level 2
            // (don't show again) is above any found level, so the dialog is never shown. Level 0
            // shows it for any listed program, and level 1 only for alert-listed ones.
            if (gRun.foundLevel < gTolvan.checkerLevel) {
                plat::EndDialog(dialog, plat::IDOK);
                return plat::TRUE;
            }
            plat::CheckDlgButton(dialog, kDontShowAgain, plat::BST_UNCHECKED);
            // The close button stays off until a list entry is picked.
            EnableClose(dialog, false);
            gRun.timerTicks = 0;
            plat::SetTimer(dialog, kListTimer, kListTimerMs, nullptr);
            return plat::TRUE;
        }
        case plat::WM_TIMER:
            // Every fourth tick adds new windows as well; the ticks between only drop windows that
            // are gone.
            if (++gRun.timerTicks % 4 == 0)
                RefreshProgramList(dialog);
            else
                PruneProgramList(dialog);
            return plat::TRUE;
        case plat::WM_COMMAND: {
            const int id = static_cast<int>(plat::LOWORD(wParam));
            const auto code = plat::HIWORD(wParam);
            if (id == plat::IDOK || id == plat::IDCANCEL) {
                // The timer is killed before the dialog ends, so no tick reaches a closed dialog.
                plat::KillTimer(dialog, kListTimer);
                plat::EndDialog(dialog, id);
            } else if (id == kHelpButton) {
                ShowHelp(dialog, kProgramListHelp);
            } else if (id == kProgramList) {
                EnableClose(dialog, true);
                if (code == plat::LBN_DBLCLK) {
                    CloseSelectedProgram(dialog);
                    EnableClose(dialog, false);
                }
            } else if (id == kDontShowAgain) {
                // Checked gives 2, unchecked gives 0, so unchecking shows the dialog for any
                // program rather than restoring the level read from the settings.
                gTolvan.checkerLevel =
                    plat::IsDlgButtonChecked(dialog, kDontShowAgain) == plat::BST_CHECKED ? 2 : 0;
            } else if (id == kCloseProgram) {
                CloseSelectedProgram(dialog);
                EnableClose(dialog, false);
            }
            return plat::TRUE;
        }
        case plat::WM_HELP:
            ShowHelp(dialog, kProgramListHelp);
            return plat::TRUE;
        case plat::WM_POWERBROADCAST:
            return PowerAnswer(wParam);
        default:
            return plat::FALSE;
    }
}

// ---- dialog 1042: the screen saver ------------------------------------------------------------

plat::INT_PTR ScreenSaverProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam,
                              plat::LPARAM lParam) {
    if (plat::INT_PTR brush = 0; ColourMessage(message, wParam, brush)) return brush;
    switch (message) {
        case plat::WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam);
            if (item.CtlID == kPictureButton) DrawPicture(item);
            return plat::TRUE;
        }
        case plat::WM_INITDIALOG:
            CenterOnWindow(dialog, nullptr);
            FillInTitle(dialog, GameTitle());
            // The first text gets the current timeout in minutes and the second the configured
            // threshold.
            FillInItem(dialog, kOtherText, "%d", std::to_string(gRun.screenSaverMinutes));
            FillInItem(dialog, kAlertText, "%d", std::to_string(gTolvan.screenSaverTime));
            return plat::TRUE;
        case plat::WM_COMMAND: {
            const int id = static_cast<int>(plat::LOWORD(wParam));
            if (id == plat::IDOK || id == plat::IDCANCEL) {
                plat::EndDialog(dialog, id);
            } else if (id == kHelpButton) {
                ShowHelp(dialog, kScreenSaverHelp);
            } else if (id == kDontShowAgain) {
                // A checked box makes later runs skip the screen saver check, through
                // CheckScreenSaver's first test.
                gTolvan.screenSaverCheck =
                    plat::IsDlgButtonChecked(dialog, kDontShowAgain) == plat::BST_CHECKED ? 1 : 0;
            }
            return plat::TRUE;
        }
        case plat::WM_HELP:
            ShowHelp(dialog, kScreenSaverHelp);
            return plat::TRUE;
        case plat::WM_POWERBROADCAST:
            return PowerAnswer(wParam);
        default:
            return plat::FALSE;
    }
}

// ---- dialog 1041: the system agent ------------------------------------------------------------

plat::INT_PTR AgentProc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam,
                        plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_INITDIALOG:
            CenterOnWindow(dialog, nullptr);
            FillInItem(dialog, kAgentText, "%s", GameTitle());
            // Close starts out checked, as the default answer.
            plat::CheckDlgButton(dialog, kAgentClose, plat::BST_CHECKED);
            return plat::TRUE;
        case plat::WM_COMMAND: {
            const int id = static_cast<int>(plat::LOWORD(wParam));
            if (id == kAgentClose || id == kAgentKeepRunning || id == kAgentAlwaysClose ||
                id == kAgentNeverWarn) {
                // Every button is looked at in turn; the later ones win.
                gRun.continueWithoutClosing = false;
                // Any nonzero state counts here, while the other three buttons need BST_CHECKED.
                if (plat::IsDlgButtonChecked(dialog, kAgentClose) != 0) gTolvan.agentLevel = 0;
                if (plat::IsDlgButtonChecked(dialog, kAgentKeepRunning) == plat::BST_CHECKED) {
                    gTolvan.agentLevel = 0;
                    gRun.continueWithoutClosing = true;
                }
                if (plat::IsDlgButtonChecked(dialog, kAgentAlwaysClose) == plat::BST_CHECKED)
                    gTolvan.agentLevel = 1;
                if (plat::IsDlgButtonChecked(dialog, kAgentNeverWarn) == plat::BST_CHECKED)
                    gTolvan.agentLevel = 2;
                return plat::TRUE;
            }
            // Cancel ends the dialog with kAgentExit, which CheckSystemAgent turns into 0.
            if (id == plat::IDCANCEL) {
                plat::EndDialog(dialog, kAgentExit);
                return plat::TRUE;
            }
            if (id == kAgentContinue) {
                plat::EndDialog(dialog, kAgentContinue);
                return plat::TRUE;
            }
            return plat::DefWindowProc(dialog, message, wParam, lParam);
        }
        case plat::WM_POWERBROADCAST:
            return PowerAnswer(wParam);
        default:
            return plat::FALSE;
    }
}

}  // namespace

bool TitleMatchesList(const char* title, const std::vector<std::string>& list) {
    // A null title matches nothing.
    if (title == nullptr) return false;
    const std::string text = title;
    return std::any_of(list.begin(), list.end(), [&](const std::string& name) {
        // Case-sensitive substring match; empty entries are skipped so they do not match every
        // title.
        return !name.empty() && text.find(name) != std::string::npos;
    });
}

// Centres the window over 'other', or over the work area when there is none, then keeps it inside
// the work area. The left and top limits apply last, so an oversized window lines up with the
// top-left corner: in a 1024-wide area a 1200-wide window gives x -88, which is cut to -176, and
// then 0.
void CenterOnWindow(plat::HWND window, plat::HWND other) {
    plat::RECT area;
    if (!plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &area, 0))
        area = plat::RECT{0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN),
                          plat::GetSystemMetrics(plat::SM_CYSCREEN)};
    plat::RECT over = area;
    if (other != nullptr && !plat::GetWindowRect(other, &over)) over = area;
    plat::RECT own;
    if (!plat::GetWindowRect(window, &own)) return;
    const int w = own.right - own.left, h = own.bottom - own.top;
    int x = over.left + (over.right - over.left - w) / 2;
    int y = over.top + (over.bottom - over.top - h) / 2;
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - w));
    y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - h));
    plat::SetWindowPos(window, nullptr, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
}

void ListRunningPrograms(plat::HWND dialog) {
    ListPass pass{dialog, false};
    plat::EnumWindows(ListOne, reinterpret_cast<plat::LPARAM>(&pass));
}

// Goes backwards, so a deletion does not shift the entries not yet visited.
void PruneProgramList(plat::HWND dialog) {
    const auto count = plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_GETCOUNT, 0, 0);
    for (plat::LRESULT i = count - 1; i >= 0; --i) {
        const auto data = plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_GETITEMDATA,
                                                   static_cast<plat::WPARAM>(i), 0);
        if (!plat::IsWindow(reinterpret_cast<plat::HWND>(data)))
            plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_DELETESTRING,
                                     static_cast<plat::WPARAM>(i), 0);
    }
}

void RefreshProgramList(plat::HWND dialog) {
    // Pruned first, so a handle that a new window has reused is not taken as already listed.
    PruneProgramList(dialog);
    ListPass pass{dialog, true};
    plat::EnumWindows(ListOne, reinterpret_cast<plat::LPARAM>(&pass));
}

// Nothing happens without a selection. The window is raised and activated, then after a 100 ms
// pause sent WM_CLOSE, and the selection is cleared.
void CloseSelectedProgram(plat::HWND dialog) {
    const auto selected = plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_GETCURSEL, 0, 0);
    if (selected < 0) return;
    auto* window = reinterpret_cast<plat::HWND>(plat::SendDlgItemMessage(
        dialog, kProgramList, plat::LB_GETITEMDATA, static_cast<plat::WPARAM>(selected), 0));
    plat::BringWindowToTop(window);
    plat::SetForegroundWindow(window);
    plat::Sleep(100);
    plat::PostMessage(window, plat::WM_CLOSE, 0, 0);
    plat::SendDlgItemMessage(dialog, kProgramList, plat::LB_SETCURSEL,
                             static_cast<plat::WPARAM>(-1), 0);
}

// Returns 1 to go on and 0 only when the warning is answered with Cancel. It is skipped when the
// check is switched off or the registry key cannot be opened.
int CheckScreenSaver(plat::HWND mainWindow) {
    if (gTolvan.screenSaverCheck != 0) return 1;
    plat::HKEY key = 0;
    if (plat::RegOpenKeyEx(plat::HKEY_CURRENT_USER, "Control Panel\\desktop", 0, plat::KEY_READ,
                           &key) != plat::ERROR_SUCCESS)
        return 1;
    auto read = [key](const char* name, std::string& out) {
        char value[64];
        plat::DWORD size = sizeof value;
        plat::DWORD type = 0;
        if (plat::RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<uint8_t*>(value),
                                  &size) != plat::ERROR_SUCCESS)
            return false;
        // strnlen bounds the value in case the registry data has no terminator.
        out.assign(value, strnlen(value, sizeof value));
        return true;
    };
    std::string active, timeout;
    int result = 1;
    if (read("ScreenSaveActive", active) && !active.empty() && active[0] == '1' &&
        read("ScreenSaveTimeOut", timeout)) {
        // The timeout is in seconds: 600 gives 10 minutes. A non-numeric value reads as 0, which
        // is below any positive threshold.
        gRun.screenSaverMinutes = std::atoi(timeout.c_str()) / 60;
        if (gRun.screenSaverMinutes < gTolvan.screenSaverTime &&
            RunDialog(kScreenSaverDialog, mainWindow, ScreenSaverProc, plat::IDOK) ==
                plat::IDCANCEL)
            result = 0;
    }
    plat::RegCloseKey(key);
    return result;
}

// Returns 1 to go on, 0 to stop, and -1 when a closed agent was still there after the waits.
// RestoreSAGE is reset first and set to 1 only once a close is posted.
int CheckSystemAgent(plat::HWND mainWindow) {
    WriteSetting("RestoreSAGE", "0");
    if (gTolvan.agentLevel == 2) return 1;
    plat::HWND agent = plat::FindWindow(kAgentClass, nullptr);
    if (agent == nullptr) return 1;
    gRun.continueWithoutClosing = false;
    plat::INT_PTR answer = kAgentContinue;
    // At level 1 no question is asked and the agent is closed directly.
    if (gTolvan.agentLevel == 0)
        answer = RunDialog(kAgentDialog, mainWindow, AgentProc, kAgentContinue);
    // Exiting returns before AgentLevel is written, so the dialog's choice is not kept.
    if (answer != kAgentContinue) return 0;
    WriteSetting("AgentLevel", gTolvan.agentLevel);
    if (gTolvan.agentLevel > 1 || gRun.continueWithoutClosing) return 1;
    WriteSetting("RestoreSAGE", "1");
    plat::PostMessage(agent, plat::WM_CLOSE, 0, 0);
    for (int waits = 0; waits < kAgentWaits; ++waits) {
        if (plat::FindWindow(kAgentClass, nullptr) == nullptr) return 1;
        plat::Sleep(kAgentWaitMs);
    }
    // Looked at once more: an agent that went away during the last wait did close.
    return plat::FindWindow(kAgentClass, nullptr) == nullptr ? 1 : -1;
}

int RunSystemChecker(plat::HWND mainWindow) {
    // A fresh state for each run, since the dialogs read and write it.
    gRun = CheckerRun{};
    gRun.mainWindow = mainWindow;
    gArt.Create();
    // A window whose class and title are both kAutorunTitle is asked to close before the checks.
    if (plat::HWND autorun = plat::FindWindow(kAutorunTitle, kAutorunTitle))
        plat::PostMessage(autorun, plat::WM_CLOSE, 0, 0);
    ReadTolvanIni();
    int result =
        static_cast<int>(RunDialog(kProgramListDialog, mainWindow, ProgramListProc, plat::IDOK));
    bool agentCheck = true;
    // Cancelling the list skips the screen saver check, but the agent is still checked.
    if (result != plat::IDCANCEL && CheckScreenSaver(mainWindow) == 0) {
        result = 2;
        agentCheck = false;
    }
    if (agentCheck) {
        const int agent = CheckSystemAgent(mainWindow);
        if (agent == 0) result = 2;
        // When the agent could not be closed, the player decides: No stops the start with 2, Yes
        // goes on.
        if (agent == -1) {
            const std::string text = LoadText(kStrAgentFailed);
            const std::string caption = GameTitle();
            if (plat::MessageBox(mainWindow, text.c_str(), caption.c_str(),
                                 plat::MB_YESNO | plat::MB_ICONINFORMATION) == plat::IDNO)
                result = 2;
        }
    }
    gArt.Delete();
    // Written on every path, including after Cancel and a stop.
    WriteSetting("CheckerLevel", gTolvan.checkerLevel);
    WriteSetting("ScreenSaverCheck", gTolvan.screenSaverCheck);
    return result;
}
