/*
 * Tests CompileResourceScript, which turns script text into a ResourceModule. It builds string
 * tables, with escapes and UTF-8 turned into the 8-bit code page, and dialog templates made from
 * style names, coordinates and CONTROL lines. It also handles byte blobs written inline or read
 * from files named relative to a base folder. The fixture makes a per-process folder holding a
 * 3-byte logo.bin and an empty "sub" folder, and Compile passes that folder as the base. Expected
 * dialogs are built with testkit's WriteDialogTemplate, so whole templates are compared. Error
 * cases check the reported line and a part of the message.
 */
#include "platform/resource_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testkit/dialog_template_writer.h"

namespace {

using namespace plat;

// Covers string ids with and without a comma, escapes, UTF-8 text, numeric and named styles, NOT
// to clear a bit, class names and a class number, a number as control text, and blobs inline, from
// a file and empty.
const char kScript[] = R"(
// A small script: strings, one dialog, two blobs.
STRINGTABLE
BEGIN
    16002 "Only one copy of the game can be run at a time."
    16003, "Two lines\nand a \"quote\" \\ done"
    47 "café “quoted” \x41"
END

/* A dialog with every kind of field. */
1040 DIALOG 10, -20, 185, 50
STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME | 0x10000000
EXSTYLE WS_EX_TOPMOST
CAPTION "Checker"
FONT 8, "MS Sans Serif"
BEGIN
    CONTROL "OK", 1, BUTTON, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 54, 32, 28, 14
    CONTROL "", -1, static, WS_CHILD | SS_LEFT, 16, 6, 155, 20, WS_EX_STATICEDGE
    CONTROL 1045, 2751, "MyPicture", WS_CHILD | WS_VISIBLE | NOT WS_VISIBLE, 0, 0, 320, 102
    CONTROL "List", 2750, 0x83, LBS_OWNERDRAWFIXED, 1, 2, 3, 4
END

2 DIALOG 0, 0, 10, 10
STYLE WS_POPUP
BEGIN
END

30008 TARNFONT BEGIN 1, 2, 0xFF "AB" END
logo TGA "logo.bin"
7 RCDATA BEGIN END
)";

class ResourceScriptTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("wardhall-rc-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
        // The length is given as 3 because the literal starts with a NUL byte.
        std::ofstream(dir_ / "logo.bin", std::ios::binary).write("\0\x01\x02", 3);
        // An empty folder that the error cases try to read as a blob file.
        std::filesystem::create_directories(dir_ / "sub");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    bool Compile(std::string_view text, ResourceModule& module, ResourceScriptError& error) {
        // Blob file names in the script are looked up in dir_.
        return CompileResourceScript(text, dir_.string(), module, error);
    }

    std::filesystem::path dir_;
};

// Widens each byte to one char16_t, which is right only for plain ASCII.
std::u16string U(const char* ascii) {
    return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii));
}

TEST_F(ResourceScriptTest, CompilesStringsDialogsAndBlobs) {
    ResourceModule module;
    ResourceScriptError error;
    // On failure error.line and error.message say where and why.
    ASSERT_TRUE(Compile(kScript, module, error)) << error.line << ": " << error.message;

    char text[128];
    EXPECT_EQ(LoadString(&module, 16002, text, sizeof(text)), 47);
    EXPECT_STREQ(text, "Only one copy of the game can be run at a time.");
    LoadString(&module, 16003, text, sizeof(text));
    EXPECT_STREQ(text, "Two lines\nand a \"quote\" \\ done");
    LoadString(&module, 47, text, sizeof(text));
    EXPECT_STREQ(text, "caf\xE9 \x93quoted\x94 A");  // the 8-bit code page's codes

    testkit::DialogLayout layout;
    layout.style = 0x80000000 | 0x00C00000 | 0x80 | 0x10000000 | 0x40;  // FONT adds DS_SETFONT
    layout.exStyle = 0x8;
    layout.x = 10;
    layout.y = -20;
    layout.cx = 185;
    layout.cy = 50;
    layout.title = U("Checker");
    layout.pointSize = 8;
    layout.face = U("MS Sans Serif");
    testkit::DialogItemLayout ok;
    ok.style = 0x40000000 | 0x10000000 | 0x1 | 0x00010000;
    // BUTTON becomes the class number 0x80.
    ok.x = 54, ok.y = 32, ok.cx = 28, ok.cy = 14, ok.id = 1, ok.classOrdinal = 0x80;
    ok.text = U("OK");
    testkit::DialogItemLayout label;
    label.style = 0x40000000;
    label.exStyle = 0x20000;
    // The id -1 is stored as the 16-bit 0xFFFF; "static" in lower case still gives 0x82, and
    // SS_LEFT adds no bits.
    label.x = 16, label.y = 6, label.cx = 155, label.cy = 20, label.id = 0xFFFF;
    label.classOrdinal = 0x82;
    testkit::DialogItemLayout picture;
    picture.style = 0x40000000;
    // NOT WS_VISIBLE clears the bit set earlier in the same expression, leaving only WS_CHILD. The
    // number 1045 becomes the text as an ordinal, not as a string.
    picture.cx = 320, picture.cy = 102, picture.id = 2751;
    picture.className = U("MyPicture");  // kept as written
    picture.textOrdinal = 1045;
    testkit::DialogItemLayout list;
    // No bits are added that the line does not give: this control has only LBS_OWNERDRAWFIXED,
    // 0x10, and keeps the class number 0x83 as written.
    list.style = 0x10;
    list.x = 1, list.y = 2, list.cx = 3, list.cy = 4, list.id = 2750, list.classOrdinal = 0x83;
    list.text = U("List");
    layout.items = {ok, label, picture, list};

    HRSRC dialog = FindResource(&module, 1040, RT_DIALOG);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->data, testkit::WriteDialogTemplate(layout));

    testkit::DialogLayout empty;
    // Without FONT there is no DS_SETFONT: the style is WS_POPUP's bit alone.
    empty.style = 0x80000000;
    empty.cx = empty.cy = 10;
    ASSERT_NE(FindResource(&module, 2, RT_DIALOG), nullptr);
    EXPECT_EQ(FindResource(&module, 2, RT_DIALOG)->data, testkit::WriteDialogTemplate(empty));

    ASSERT_NE(FindResource(&module, 30008, "TARNFONT"), nullptr);
    // Inline numbers are single bytes, and a quoted string adds its characters with no terminator.
    EXPECT_EQ(FindResource(&module, 30008, "TARNFONT")->data,
              (std::vector<uint8_t>{1, 2, 0xFF, 'A', 'B'}));
    ASSERT_NE(FindResource(&module, "LOGO", "TGA"), nullptr);
    EXPECT_EQ(FindResource(&module, "LOGO", "TGA")->data, (std::vector<uint8_t>{0, 1, 2}));
    ASSERT_NE(FindResource(&module, 7, RT_RCDATA), nullptr);
    // BEGIN END makes an entry with no data, which still exists.
    EXPECT_TRUE(FindResource(&module, 7, RT_RCDATA)->data.empty());
}

TEST_F(ResourceScriptTest, ErrorsNameTheirLine) {
    const struct {
        const char* script;
        int line;
        const char* message;
    } cases[] = {
        {"STRINGTABLE BEGIN\n 1 \"a\"\n 1 \"b\"\nEND", 3, "given twice"},
        {"STRINGTABLE BEGIN\n 1 \"\"\nEND", 2, "cannot be empty"},
        {"STRINGTABLE BEGIN\n 1 \"open\nEND", 2, "not closed"},
        {"STRINGTABLE BEGIN\n 1 \"\\q\"\nEND", 2, "unknown escape"},
        {"STRINGTABLE BEGIN\n 1 \"\xE2\x82\"\nEND", 2, "UTF-8"},
        {"STRINGTABLE BEGIN\n 1 \"\xE2\x86\x92\"\nEND", 2, "code page"},
        {"STRINGTABLE BEGIN 70000 \"x\" END", 1, "out of range"},
        {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_BOGUS\nBEGIN END", 2, "unknown style name"},
        {"1 DIALOG 0, 0, 10, 10\nSTYLE DS_SETFONT\nBEGIN END", 2, "DS_SETFONT"},
        {"1 DIALOG 0, 0, 10\nBEGIN END", 1, "expected ','"},
        {"1 DIALOG 0, 0, 10, 40000\nBEGIN END", 1, "out of range"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\nCONTROL \"a\", 1, BUTTON, 0, 1, 2, 3\nEND", 3, "','"},
        {"1 DIALOG 0, 0, 1, 1\nBEGIN\nCONTROL \"a\", 1, BUTTON, 0, 1, 2, 3, 4\n", 3, "not closed"},
        {"1 DIALOG 0,0,1,1 BEGIN END\n1 DIALOG 0,0,1,1 BEGIN END", 2, "given twice"},
        {"5 TGA \"missing.bin\"", 1, "cannot read"},
        // Names of folders: the script's own folder and one below it.
        {"5 TGA \"\"", 1, "cannot read"},
        {"\n5 TGA \".\"", 2, "cannot read"},
        {"5 TGA \"sub\"", 1, "cannot read"},
        {"5 TGA BEGIN 256 END", 1, "out of range"},
        {"5 TGA BEGIN 1\n", 1, "expected byte"},
        {"5 TGA BEGIN END 5 tga BEGIN END", 1, "given twice"},
        {"@", 1, "unexpected character"},
        {"5 TGA BEGIN 0x END", 1, "needs digits"},
        // A module cannot store a name of no characters.
        {"\"\" 5 BEGIN END", 1, "empty resource name"},
        {"5 \"\" BEGIN END", 1, "empty resource name"},
    };
    // Each script is compiled into a fresh module, so earlier cases cannot cause "given twice".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ResourceModule module;
        ResourceScriptError error;
        EXPECT_FALSE(Compile(c.script, module, error));
        EXPECT_EQ(error.line, c.line);
        EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
    }
}

TEST(StyleNameTest, KnownNamesAndOthers) {
    uint32_t value = 0;
    // Names match without regard to case; WS_CHILDREN is refused rather than read as WS_CHILD with
    // extra letters.
    EXPECT_TRUE(LookUpStyleName("WS_CHILD", value));
    EXPECT_EQ(value, 0x40000000u);
    EXPECT_TRUE(LookUpStyleName("ds_setfont", value));
    EXPECT_EQ(value, 0x40u);
    EXPECT_TRUE(LookUpStyleName("LBS_OWNERDRAWFIXED", value));
    EXPECT_EQ(value, 0x10u);
    EXPECT_FALSE(LookUpStyleName("WS_CHILDREN", value));
}

}  // namespace
