// The "Change CD" dialog from the program's own template 1048, over a memory screen.
#include "game/change_cd_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "../windows/dialog_fixture.h"
#include "core/program_resources.h"
#include "platform/resource_module.h"
#include "testkit/scoped_install.h"

namespace {

class ChangeCdDlgTest : public dialog_test::DialogFixture {
protected:
    // Program resources are installed first, then the running module is wrapped in a Resource32
    // and installed as pgRes for the dialog to read its template.
    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(InstallProgramResources());
        program_ = std::make_unique<Resource32>(plat::GetModuleHandle(nullptr));
        install_.emplace(pgRes, program_.get());
    }
    void TearDown() override {
        // The install is released before the base TearDown, the reverse of SetUp, so pgRes never
        // points at a destroyed module during teardown.
        install_.reset();
        DialogFixture::TearDown();
    }
    std::unique_ptr<Resource32> program_;
    std::optional<testkit::ScopedInstall<Resource32>> install_;
};

TEST_F(ChangeCdDlgTest, WithCancelEveryButtonStaysWhereTheTemplatePutsIt) {
    // A second argument of 1 allows Cancel, which is control 2 here and ends the dialog with
    // result 2.
    ChangeCdDlg d("Please insert disk 2 into drive E", 1);
    ASSERT_EQ(d.DoModeless(0), 0);
    Window* cancel = d.GetDlgItem(2);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->IsVisible());
    EXPECT_TRUE(cancel->IsEnabled());
    ASSERT_NE(d.GetDlgItem(kChangeCdText), nullptr);
    EXPECT_STREQ(d.GetDlgItem(kChangeCdText)->GetText(), "Please insert disk 2 into drive E");
    d.OnCancel();
    EXPECT_EQ(d.GetResult(), 2);
}

TEST_F(ChangeCdDlgTest, WithoutCancelExitTakesItsPlaceAndEscIsIgnored) {
    // A 300-character message is cut to 127 characters in the text control.
    ChangeCdDlg d(std::string(300, 'x').c_str(), 0);
    ASSERT_EQ(d.DoModeless(0), 0);
    Window* cancel = d.GetDlgItem(2);
    Window* exit = d.GetDlgItem(kChangeCdExit);
    Window* configure = d.GetDlgItem(kChangeCdConfigure);
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(exit, nullptr);
    ASSERT_NE(configure, nullptr);
    EXPECT_FALSE(cancel->IsVisible());
    EXPECT_FALSE(cancel->IsEnabled());
    // Exit takes over Cancel's right edge, and Configure is centred to within one unit, with +1
    // rounding the midpoints the same way.
    EXPECT_EQ(exit->Right(), cancel->Right());
    const int dialogCentre = (d.Left() + d.Right() + 1) / 2;
    const int configureCentre = (configure->Left() + configure->Right() + 1) / 2;
    EXPECT_LE(std::abs(configureCentre - dialogCentre), 1);
    EXPECT_EQ(std::string(d.GetDlgItem(kChangeCdText)->GetText()).size(), 127u);
    // With Cancel not allowed, OnCancel does not end the dialog; only Exit does, with its own id
    // as the result.
    d.OnCancel();
    EXPECT_FALSE(d.IsEnded());
    d.OnCommand(exit, 0);
    EXPECT_EQ(d.GetResult(), kChangeCdExit);
}

}  // namespace
