// How a native dialog is drawn: the procedure's colours and brushes, owner-drawn buttons and
// list items in their own rectangles, pictures, the built-in look of the other controls, and
// the list's scrolling to its selection, checked on chosen pixels of the headless record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_fixture.h"
#include "platform/dialog_box.h"
#include "platform/gdi.h"

namespace {

using plat::DialogAction;

constexpr int kText = 10;
constexpr int kOwnerButton = 11;
constexpr int kList = 12;
constexpr int kPicture = 13;
constexpr int kCheck = 14;
constexpr int kPlainList = 15;
constexpr int kPush = 16;

constexpr uint32_t kDialogBack = 0x102030;  // the procedure's brushes
constexpr uint32_t kStaticBack = 0x00C000;
constexpr uint32_t kTextInk = 0xC00000;
constexpr uint32_t kSelected = 0xFFFF00;  // owner-drawn items
constexpr uint32_t kPlainItem = 0x00FFFF;
constexpr uint32_t kButtonInk = 0xFF00FF;
constexpr uint32_t kFace = 0xC0C0C0;

plat::COLORREF Ref(uint32_t rgb) {
    return plat::RGB(static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8),
                     static_cast<int>(rgb));
}

plat::DialogTemplate Template() {
    using plat::DialogItem;
    plat::DialogTemplate t;
    t.id = 31;
    t.title = "Drawn";
    t.cx = 150;
    t.cy = 100;
    const plat::DWORD child = plat::WS_CHILD | plat::WS_VISIBLE;
    t.items = {
        DialogItem{plat::kStaticClass, "!!!!", kText, child, 2, 2, 40, 10},
        DialogItem{plat::kButtonClass, "", kOwnerButton, child | plat::BS_OWNERDRAW, 50, 2, 10, 5},
        DialogItem{plat::kListBoxClass, "", kList,
                   child | plat::LBS_NOTIFY | plat::LBS_OWNERDRAWFIXED | plat::WS_BORDER |
                       plat::WS_VSCROLL,
                   2, 20, 50, 25},
        DialogItem{plat::kStaticClass, "", kPicture, child | plat::SS_BITMAP, 70, 2, 10, 10},
        DialogItem{plat::kButtonClass, "Check", kCheck, child | plat::BS_AUTOCHECKBOX, 70, 20, 40,
                   10},
        DialogItem{plat::kListBoxClass, "", kPlainList, child | plat::LBS_NOTIFY, 60, 50, 50, 30},
        DialogItem{plat::kButtonClass, "Push", kPush, child | plat::BS_DEFPUSHBUTTON, 2, 60, 40,
                   14},
    };
    return t;
}

plat::HBRUSH gDialogBrush = nullptr;
plat::HBRUSH gStaticBrush = nullptr;
plat::HBITMAP gPicture = nullptr;
std::vector<plat::DRAWITEMSTRUCT> gDrawn;

plat::INT_PTR Proc(plat::HWND dialog, plat::UINT message, plat::WPARAM wParam,
                   plat::LPARAM lParam) {
    switch (message) {
        case plat::WM_INITDIALOG:
            for (int i = 0; i < 6; ++i) {
                const std::string s = "item " + std::to_string(i);
                plat::SendDlgItemMessage(dialog, kList, plat::LB_ADDSTRING, 0,
                                         reinterpret_cast<plat::LPARAM>(s.c_str()));
                plat::SendDlgItemMessage(dialog, kList, plat::LB_SETITEMDATA,
                                         static_cast<plat::WPARAM>(i), 100 + i);
                plat::SendDlgItemMessage(dialog, kPlainList, plat::LB_ADDSTRING, 0,
                                         reinterpret_cast<plat::LPARAM>(s.c_str()));
            }
            plat::SendDlgItemMessage(dialog, kPicture, plat::STM_SETIMAGE, plat::IMAGE_BITMAP,
                                     reinterpret_cast<plat::LPARAM>(gPicture));
            return plat::TRUE;
        case plat::WM_CTLCOLORDLG:
            return reinterpret_cast<plat::INT_PTR>(gDialogBrush);
        case plat::WM_CTLCOLORSTATIC: {
            if (reinterpret_cast<plat::HWND>(lParam) != plat::GetDlgItem(dialog, kText))
                return plat::FALSE;
            auto* dc = reinterpret_cast<plat::HDC>(wParam);
            plat::SetTextColor(dc, Ref(kTextInk));
            plat::SetBkMode(dc, plat::TRANSPARENT);
            return reinterpret_cast<plat::INT_PTR>(gStaticBrush);
        }
        case plat::WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam);
            gDrawn.push_back(item);
            // Far wider than the item: the context keeps it inside.
            plat::RECT wide{-50, item.rcItem.top, 500, item.rcItem.bottom};
            plat::HBRUSH brush = plat::CreateSolidBrush(
                Ref(item.CtlType == plat::ODT_BUTTON             ? kButtonInk
                    : (item.itemState & plat::ODS_SELECTED) != 0 ? kSelected
                                                                 : kPlainItem));
            plat::FillRect(item.hDC, &wide, brush);
            plat::DeleteObject(brush);
            return plat::TRUE;
        }
        case plat::WM_COMMAND:
            if (plat::LOWORD(wParam) == plat::IDCANCEL) plat::EndDialog(dialog, plat::IDCANCEL);
            return plat::TRUE;
        default:
            return plat::FALSE;
    }
}

class DialogDrawingTest : public msgtest::MessageTest {
protected:
    void SetUp() override {
        MessageTest::SetUp();
        plat::HeadlessDialogs().Clear();
        live_ = plat::LiveGdiObjects();
        gDialogBrush = plat::CreateSolidBrush(Ref(kDialogBack));
        gStaticBrush = plat::CreateSolidBrush(Ref(kStaticBack));
        gPicture = plat::CreateCompatibleBitmap(nullptr, 4, 3);
        plat::HDC dc = plat::CreateCompatibleDC(nullptr);
        plat::HGDIOBJ old = plat::SelectObject(dc, gPicture);
        const plat::RECT all{0, 0, 4, 3};
        plat::FillRect(dc, &all, plat::GetStockObject(plat::WHITE_BRUSH));
        plat::SetPixel(dc, 3, 2, plat::RGB(1, 2, 3));
        plat::SelectObject(dc, old);
        plat::DeleteDC(dc);
        gDrawn.clear();
    }
    void TearDown() override {
        plat::DeleteObject(gDialogBrush);
        plat::DeleteObject(gStaticBrush);
        plat::DeleteObject(gPicture);
        EXPECT_EQ(plat::LiveGdiObjects(), live_);  // the dialog's bitmap went with it
        plat::HeadlessDialogs().Clear();
        MessageTest::TearDown();
    }
    plat::DialogScript::Shown Run(const std::vector<DialogAction>& actions) {
        plat::HeadlessDialogs().Queue(31, actions);
        plat::HeadlessDialogs().Queue(31, {DialogAction::Escape()});
        EXPECT_EQ(plat::DialogBoxIndirectParam(nullptr, Template(), nullptr, Proc, 0),
                  plat::IDCANCEL);
        return plat::HeadlessDialogs().History().back();
    }
    int live_ = 0;
};

TEST_F(DialogDrawingTest, TheProceduresColoursBrushesAndPictures) {
    const plat::DialogView view = Run({}).opened;
    const int k = plat::kDialogUnitPixels;
    ASSERT_EQ(view.width, 150 * k);
    ASSERT_EQ(view.height, 100 * k);
    ASSERT_EQ(view.pixels.size(), static_cast<size_t>(view.width * view.height));
    EXPECT_EQ(view.Pixel(149 * k, 99 * k), kDialogBack);
    // The static: its brush, and text in its colour with no backdrop ('!' on rows 1-6).
    EXPECT_EQ(view.Find(kText)->rect.left, 2 * k);
    EXPECT_EQ(view.Pixel(kText, 70, 15), kStaticBack);
    EXPECT_EQ(view.Pixel(kText, 0, 3), kTextInk);
    EXPECT_EQ(view.Pixel(kText, 0, 7), kStaticBack);
    // The owner-drawn button fills what it was given, and no more.
    EXPECT_EQ(view.Pixel(kOwnerButton, 0, 0), kButtonInk);
    EXPECT_EQ(view.Pixel(kOwnerButton, 19, 9), kButtonInk);
    EXPECT_EQ(view.Pixel(50 * k - 1, 2 * k), kDialogBack);
    EXPECT_EQ(view.Pixel(60 * k, 2 * k), kDialogBack);
    // The picture: drawn from its top-left corner.
    EXPECT_EQ(view.Pixel(kPicture, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(view.Pixel(kPicture, 3, 2), 0x010203u);
    // The built-in check box: a white box with a grey edge on the face colour.
    EXPECT_EQ(view.Pixel(kCheck, 0, 3), 0x808080u);
    EXPECT_EQ(view.Pixel(kCheck, 5, 10), 0xFFFFFFu);
    EXPECT_EQ(view.Pixel(kCheck, 79, 1), kFace);
    // The default push button: a dark frame, then a white edge.
    EXPECT_EQ(view.Pixel(kPush, 0, 10), 0u);
    EXPECT_EQ(view.Pixel(kPush, 1, 10), 0xFFFFFFu);
}

TEST_F(DialogDrawingTest, OwnerDrawnListItemsEachInTheirRectangle) {
    const auto shown = Run({DialogAction::Select(kList, 1), DialogAction::Click(kCheck)});
    // 50 x 25 units: 48 pixels high inside the border, three items of 16.
    const plat::DialogView& before = shown.opened;
    const plat::DialogView& after = shown.closing;
    EXPECT_EQ(before.Pixel(kList, 0, 0), 0u);  // the border
    EXPECT_EQ(before.Pixel(kList, 1, 1), kPlainItem);
    EXPECT_EQ(before.Pixel(kList, 1, 17), kPlainItem);
    EXPECT_EQ(after.Pixel(kList, 1, 17), kSelected);
    EXPECT_EQ(after.Pixel(kList, 1, 1), kPlainItem);
    // The scroll bar's column is not the items'.
    EXPECT_NE(after.Pixel(kList, 100 - 2, 17), kSelected);
    // The check box has its tick once pressed.
    EXPECT_EQ(after.Pixel(kCheck, 5, 10), 0u);
    bool sawItem = false;
    for (const auto& item : gDrawn) {
        if (item.CtlType != plat::ODT_LISTBOX || item.itemID != 1) continue;
        sawItem = true;
        EXPECT_EQ(item.CtlID, static_cast<plat::UINT>(kList));
        EXPECT_EQ(item.itemData, 101u);
        EXPECT_EQ(item.rcItem.top, 16);
        EXPECT_EQ(item.rcItem.bottom, 32);
        EXPECT_EQ(item.rcItem.left, 0);
    }
    EXPECT_TRUE(sawItem);
}

TEST_F(DialogDrawingTest, ListsScrollToTheirSelection) {
    const auto shown = Run({DialogAction::Select(kList, 5), DialogAction::Select(kPlainList, 2)});
    const plat::DialogView& view = shown.closing;
    EXPECT_EQ(view.Find(kList)->topIndex, 3);
    EXPECT_EQ(view.Pixel(kList, 1, 33), kSelected);  // item 5 is the third shown
    // A plain list draws its selection in the highlight colour, the rest on the window colour.
    EXPECT_EQ(view.Find(kPlainList)->topIndex, 0);
    EXPECT_EQ(view.Pixel(kPlainList, 1, 2 * 16 + 8), 0x000080u);
    EXPECT_EQ(view.Pixel(kPlainList, 90, 8), 0xFFFFFFu);
}

}  // namespace
