/*
 * Checks resources of the installed program against fixed expectations, reading them through the
 * platform resource calls. It checks three kinds: string-table texts by id, the four message-box
 * dialog templates compared byte for byte with what the test kit's template writer builds, and the
 * piece-puzzle dialogs' Exit label. The fixture installs the resources and takes the module handle
 * before each test.
 */
#include "core/program_resources.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/resource_module.h"
#include "testkit/dialog_template_writer.h"

namespace {

class ProgramResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InstallProgramResources());
        module_ = plat::GetModuleHandle(nullptr);
    }
    plat::HMODULE module_ = nullptr;
};

TEST_F(ProgramResourcesTest, SystemMessageStrings) {
    const struct {
        uint32_t id;
        const char* text;
    } cases[] = {
        {46, "Game In Progress"},
        {47, "Do you wish to continue the current game in progress?"},
        {15105, "Dak Corvax: Wardhall"},
        {16000, "Frame Rate"},
        {16001, "DirectDraw Init FAILED"},
        {16002, "Only one copy of the game can be run at a time."},
        {16003, "Could not force the System Agent to Quit\nDo you wish to continue?"},
        {16004, "File not found"},
        {16005, "Digital Sound Initialization Error"},
        {16006,
         "Another application is currently using the Sound Device or Intel RSX 3D drivers are "
         "not installed."},
        {16011, "Direct3D could not be initialized for the AGP Card."},
        {16012, "AGP Card Initialization Failure"},
        {16013, "Notice"},
        {16014, "This change will take effect the next time the game is started."},
        {16015, "Room Load Error"},
        {16016,
         "The VR Room could not be Loaded.  An Emergency Saved Game has been saved.  The game "
         "will now Exit."},
        {16017, "Going to %s..."},
        {16018, "Returning to %s..."},
        {16019, "the game"},
        {16022, "Standard MPEG2 Device"},
        {16023, "Reloading %s..."},
        {16024, "MPEG2 Driver Error"},
        {16026, "Graphics Card Error"},
        {16027,
         "Sorry, your graphics card is unable to play the DVD version of the game please try "
         "the CD version."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        char text[512];
        // LoadString must report a positive length and fill the 512-byte buffer, and the text must
        // then match exactly.
        EXPECT_GT(plat::LoadString(module_, c.id, text, sizeof(text)), 0);
        EXPECT_STREQ(text, c.text);
    }
    char text[512];
    // Id 16025 only has to exist; its text is not compared.
    EXPECT_GT(plat::LoadString(module_, 16025, text, sizeof(text)), 0);
}

std::u16string U(const char* ascii) {
    // Widens each ASCII byte to one UTF-16 unit, the form dialog templates store their texts in.
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

constexpr uint32_t kChildVisible = 0x40000000 | 0x10000000;
constexpr uint32_t kGroup = 0x00020000;
constexpr uint32_t kTabStop = 0x00010000;

testkit::DialogItemLayout Item(uint16_t id, uint16_t cls, const char* text, int16_t x, int16_t y,
                               int16_t cx, int16_t cy, uint32_t style) {
    testkit::DialogItemLayout item;
    // Every item gets kChildVisible ORed in, so each case gives only the style bits that differ.
    item.style = kChildVisible | style;
    item.x = x, item.y = y, item.cx = cx, item.cy = cy, item.id = id;
    item.classOrdinal = cls;
    item.text = U(text);
    return item;
}

// The four message-box templates: popup, visible, caption, system menu, modal frame and font;
// "Message" in 8-point "MS Sans Serif"; items in window order.
TEST_F(ProgramResourcesTest, MessageBoxTemplates) {
    constexpr uint16_t kButton = 0x80, kStatic = 0x82;
    // kPush and kLeft are zero and add no bits. kDef and kCenter share the value 0x1, whose
    // meaning depends on the item's class, button or static.
    constexpr uint32_t kDef = 0x1, kPush = 0x0, kLeft = 0x0, kCenter = 0x1;
    const struct {
        int id;
        int16_t cx, cy;
        std::vector<testkit::DialogItemLayout> items;
    } cases[] = {
        {1,
         185,
         50,
         {Item(1, kButton, "OK", 54, 32, 28, 14, kDef | kGroup | kTabStop),
          Item(2, kButton, "Cancel", 102, 32, 28, 14, kPush | kTabStop),
          Item(65535, kStatic, "", 16, 6, 155, 20, kLeft | kGroup)}},
        {2,
         175,
         46,
         {Item(1, kButton, "OK", 73, 31, 28, 14, kDef | kTabStop),
          Item(65535, kStatic, "", 11, 6, 153, 20, kCenter | kGroup)}},
        {3,
         185,
         48,
         {Item(6, kButton, "&Yes", 39, 31, 28, 14, kDef | kGroup | kTabStop),
          Item(7, kButton, "&No", 78, 31, 28, 14, kPush | kTabStop),
          Item(2, kButton, "Cancel", 117, 31, 28, 14, kPush | kTabStop),
          Item(65535, kStatic, "", 6, 5, 154, 20, kLeft | kGroup)}},
        {4,
         188,
         48,
         {Item(6, kButton, "&Yes", 60, 30, 28, 14, kDef | kGroup | kTabStop),
          Item(7, kButton, "&No", 101, 30, 28, 14, kPush | kTabStop),
          Item(65535, kStatic, "", 17, 6, 153, 20, kCenter | kGroup)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        testkit::DialogLayout layout;
        layout.style = 0x80000000 | 0x10000000 | 0x00C00000 | 0x00080000 | 0x80 | 0x40;
        layout.cx = c.cx;
        layout.cy = c.cy;
        layout.title = U("Message");
        layout.pointSize = 8;
        layout.face = U("MS Sans Serif");
        layout.items = c.items;
        // The resource is compared with the writer's bytes as a whole, so every style bit,
        // coordinate, text and the order of the items count.
        plat::HRSRC found = plat::FindResource(module_, c.id, plat::RT_DIALOG);
        ASSERT_NE(found, nullptr);
        const auto* bytes =
            static_cast<const uint8_t*>(plat::LockResource(plat::LoadResource(module_, found)));
        const std::vector<uint8_t> data(bytes, bytes + plat::SizeofResource(module_, found));
        EXPECT_EQ(data, testkit::WriteDialogTemplate(layout));
    }
}

// The piece puzzles' Exit button takes its label from the control's text: without it a player
// sees no Exit.
TEST_F(ProgramResourcesTest, PiecePuzzleExitButtonsCarryTheirLabel) {
    const std::u16string exit = u" Exit";
    for (int id : {1004, 1027}) {
        plat::HRSRC found = plat::FindResource(module_, id, plat::RT_DIALOG);
        ASSERT_NE(found, nullptr) << id;
        const auto* bytes =
            static_cast<const uint8_t*>(plat::LockResource(plat::LoadResource(module_, found)));
        const size_t size = plat::SizeofResource(module_, found);
        // Reads the whole resource as little-endian 16-bit units from byte 0, dropping an odd last
        // byte. It then looks for " Exit", with its leading space, anywhere in the result.
        std::u16string text;
        for (size_t i = 0; i + 1 < size; i += 2)
            text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        EXPECT_NE(text.find(exit), std::u16string::npos) << id;
    }
}

}  // namespace
