#include "testkit/sample_game.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/byte_reader.h"
#include "core/disc_locator.h"
#include "core/program_resources.h"
#include "game/camera_state.h"
#include "game/game_state.h"
#include "platform/resource_module.h"
#include "testkit/config_data.h"
#include "testkit/console_pictures.h"
#include "testkit/exam_table_writer.h"
#include "testkit/exchange_sample.h"
#include "testkit/font_writer.h"
#include "testkit/gif_writer.h"
#include "testkit/hint_pictures.h"
#include "testkit/inventory_pictures.h"
#include "testkit/library_writer.h"
#include "testkit/map_record_writer.h"
#include "testkit/notebook_sample.h"
#include "testkit/outline_font.h"
#include "testkit/puzzle_data.h"
#include "testkit/puzzle_labels.h"
#include "testkit/rgb_image.h"
#include "testkit/sample_speech.h"
#include "testkit/sample_story.h"
#include "testkit/script_assembler.h"
#include "testkit/smacker_writer.h"
#include "testkit/tga_writer.h"
#include "testkit/travel_data.h"
#include "testkit/travel_labels.h"
#include "testkit/world_writer.h"
#include "windows/hot_quad.h"

namespace testkit {

namespace {

namespace fs = std::filesystem;

constexpr char kDefaults[] =
    "[VERSIONINFO]\r\nVersion=1.0\r\nBuild=1\r\n"
    "[DIGI]\r\nVolume=100\r\nMute=No\r\nStreamVolume=80\r\nMovieVolume=100\r\n"
    "[MIDI]\r\nVolume=75\r\nMute=No\r\n"
    "[SYSTEM]\r\nLastPlayer=\r\nVideoMode=6\r\nMasterVolume=80\r\nMute=No\r\n"
    "[PREF]\r\nCaptioning=On\r\nHints=On\r\n"
    "[ROOM3D]\r\nSize=0\r\nWalkingSpeed=Med\r\nRasterMode=3\r\n3DSound=3\r\n"
    "[CD_MAP]\r\nDisk1=D\r\n"
    "[VIDEO]\r\nVIDTYPE=1\r\n";

// A program whose set-up entry (0) sets one byte variable to 1 and whose per-pass entry (1)
// sets another (none for -1).
std::string TwoEntryProgram(int setUpVar, int passVar) {
    std::string text = "entry 0\nSETB " + std::to_string(setUpVar) + " 1\nSTOP\nentry 1\n";
    if (passVar >= 0) text += "SETB " + std::to_string(passVar) + " 1\n";
    return text + "STOP\n";
}

// A scene a call or a message reaches: its set-up sets byte variable 240 + scene and shows a
// title picture of its own, so that each call and message looks like itself.
std::string CallSceneProgram(int scene) {
    int title = 0;
    for (const auto& [call, picture] : kSampleCallTitles)
        if (call == scene) title = picture;
    return "entry 0\nSETB " + std::to_string(kSampleCallSceneVar + scene) + " 1\nTITLE " +
           std::to_string(title) + "\nSTOP\nentry 1\nSTOP\n";
}

// Room 5's set-up: destination 4 listed, then the player chooses where to go.
std::string ModalTravelRoomProgram() {
    return "entry 0\nSETDEST " + std::to_string(kSampleTravelRoom) + " 1\nTRAVEL_RUN 0\nSETB " +
           std::to_string(kSampleModalTravelAfterVar) + " 1\nSTOP\nentry 1\nSTOP\n";
}

// The phone room's set-up: the contacts the phone lists, two unseen messages (contacts 0 and 1),
// then the phone itself.
std::string PhoneRoomProgram() {
    std::string text = "entry 0\n";
    for (int contact : {7, 15, 16, 17, 3})
        text += "SETCONTACT " + std::to_string(contact) + " 1\n";
    text += "SETCFLAG 0 1\nSETCFLAG 1 1\n";
    // Hints for F4 on the phone: topic 80 opened, its first step achieved.
    text += "SETHINT 80 1\nEVENT 682\n";
    text += "SETB " + std::to_string(kSamplePhoneRoomSetUpVar) + " 1\nVIDEOPHONE\nSTOP\n";
    return text + "entry 1\nSTOP\n";
}

// The lock room's set-up: each special screen opens when the one before it closes.
std::string LockRoomProgram() {
    std::string text = "entry 0\n";
    for (const char* screen : {"22 2 0", "19 0 0", "12 0 0", "12 1 0", "27 0 0"})
        text += std::string("SPECIAL ") + screen + "\n";
    text += "SETB " + std::to_string(kSampleLockRoomSetUpVar) + " 1\nSTOP\n";
    return text + "entry 1\nSTOP\n";
}

// The study's set-up: the briefcase, the gears, both braille screens and the letter grid in turn.
std::string StudyRoomProgram() {
    std::string text = "entry 0\nSETB " + std::to_string(kSampleStudyRoomSetUpVar) + " 1\n";
    text += "SPECIAL 4 0 0\nSPECIAL 9 0 0\nSPECIAL 5 0 0\nSPECIAL 5 1 0\nSPECIAL 25 0 0\nSTOP\n";
    return text + "entry 1\nSTOP\n";
}

// The piece puzzle room's set-up: each screen in turn (the passcard's variant 1, the larger
// card), then its byte variable.
std::string PieceRoomProgram() {
    std::string text = "entry 0\n";
    for (int screen : kSamplePieceRoomScreens)
        text += "SPECIAL " + std::to_string(screen) + (screen == 7 ? " 1 0\n" : " 0 0\n");
    text += "SETB " + std::to_string(kSamplePieceRoomSetUpVar) + " 1\nSTOP\n";
    return text + "entry 1\nSTOP\n";
}

// The wall room's set-up: the magnetic key, the brick wall, the cell door lock and the circuit
// board in turn.
std::string WallRoomProgram() {
    std::string text = "entry 0\n";
    for (int screen : kSampleWallRoomScreens)
        text += "SPECIAL " + std::to_string(screen) + " 0 0\n";
    return text + "STOP\nentry 1\nSTOP\n";
}

// The inventory room's set-up: the sample items into the inventory.
std::string InventoryRoomProgram() {
    std::string text = "entry 0\n";
    for (int item : kSampleInventoryItems)
        text += "SETITEM " + std::to_string(item) + " 1\n";
    text += "SETB " + std::to_string(kSampleInventoryRoomSetUpVar) + " 1\nSTOP\n";
    return text + "entry 1\nSTOP\n";
}

// exam.dat: item 12 is kept when examined and sets a byte variable; the others have no effect.
std::string ExamTable() {
    std::vector<ExamRow> rows(kSampleExaminedItem + 1);
    ExamRow& row = rows[kSampleExaminedItem];
    row.items[0] = kSampleExaminedItem;
    row.byteVar = kSampleExamineVar;
    row.value = 1;
    const std::vector<uint8_t> bytes = ExamTableBytes(rows);
    return std::string(bytes.begin(), bytes.end());
}

constexpr uint32_t kWaitKey = 0xFC00FC;  // 252, 0, 252: see-through

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

bool Put(const fs::path& path, const std::string& bytes) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// The dialog texture: a quiet grey weave.
std::string DialogTexture() {
    RgbImage tile(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int shade = 150 + ((x * 7 + y * 13) % 17) + (((x / 8 + y / 8) % 2) ? 8 : 0);
            tile.Set(x, y, 0xFF000000u | static_cast<uint32_t>(shade * 0x010101));
        }
    return Text(WriteTga(tile, TgaOptions{}));
}

// The reply menu's bullet: a gold disc with a dark rim on the see-through magenta, 16 x 16.
std::string ReplyBullet() {
    constexpr int kSize = 16;
    RgbImage bullet(kSize, kSize, 0xFFFC00FCu);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int dx = 2 * x - (kSize - 1);
            const int dy = 2 * y - (kSize - 1);
            const int d = dx * dx + dy * dy;
            if (d <= 121) bullet.Set(x, y, d >= 81 ? 0xFF402000u : 0xFFE0B040u);
        }
    return Text(WriteTga(bullet, TgaOptions{}));
}

std::string ArrowPointer() {
    return Text(WriteTga(SampleArrowStrip(), TgaOptions{}));
}

// Fifteen frames of a bar turning about the centre.
std::string WaitPointer() {
    constexpr int kSize = 20;
    constexpr int kFrames = 15;
    IndexedImage strip(kFrames * kSize, kSize, 0);
    strip.palette = {kWaitKey, 0x000000, 0xF0C040};
    for (int frame = 0; frame < kFrames; ++frame) {
        const double angle = frame * 3.14159265358979 / kFrames;
        for (int r = -8; r <= 8; ++r) {
            const int x = kSize / 2 + static_cast<int>(std::lround(r * std::cos(angle)));
            const int y = kSize / 2 + static_cast<int>(std::lround(r * std::sin(angle)));
            strip.Set(frame * kSize + x, y, 2);
            if (y + 1 < kSize) strip.Set(frame * kSize + x, y + 1, 1);
        }
    }
    return Text(WriteGif(strip, GifOptions{}));
}

// The program's own bitmap font (TARNFONT 30008 of its resources): one strip of rows of bits,
// each character at its x with its width.
struct ProgramFont {
    int height = 0;
    int stripBytes = 0;
    int xs[256] = {};
    int widths[256] = {};
    const uint8_t* strip = nullptr;

    bool Lit(int c, int x, int y) const {
        const int at = xs[c] + x;
        return at / 8 < stripBytes &&
               (strip[static_cast<size_t>(y) * stripBytes + at / 8] & (0x80 >> (at % 8))) != 0;
    }
};

bool ReadProgramFont(ProgramFont& font) {
    static std::unique_ptr<plat::ResourceModule> module =
        plat::ResourceModule::Deserialize(gProgramResourceData, gProgramResourceSize);
    const plat::ResourceEntry* entry =
        module != nullptr ? module->Find("TARNFONT", 30008) : nullptr;
    if (entry == nullptr) return false;
    const std::span<const uint8_t> bytes(entry->data);
    ByteReader header(bytes);
    font.stripBytes = header.U16();
    font.height = header.U8();
    for (int& x : font.xs)
        x = header.U16();
    for (int& w : font.widths)
        w = header.U8();
    constexpr size_t kHeaderSize = 772;
    if (header.Failed() ||
        bytes.size() < kHeaderSize + static_cast<size_t>(font.stripBytes) * font.height)
        return false;
    font.strip = bytes.data() + kHeaderSize;
    return true;
}

// The program's own bitmap font as an anti-aliased font: every lit pixel fully covered.
std::string InterfaceFont() {
    ProgramFont bitmap;
    if (!ReadProgramFont(bitmap)) return {};
    AaFontGlyphs font;
    font.SetLineHeight(bitmap.height);
    for (int c = 1; c < 256; ++c) {
        if (bitmap.widths[c] == 0) continue;
        std::vector<std::string> art;
        for (int y = 0; y < bitmap.height; ++y) {
            std::string row;
            for (int x = 0; x < bitmap.widths[c]; ++x)
                row += bitmap.Lit(c, x, y) ? '#' : '.';
            art.push_back(row);
        }
        font.glyphs[c] = AaGlyph::FromArt(static_cast<uint8_t>(bitmap.widths[c]), art);
    }
    font.glyphs[' '] = AaGlyph::FromArt(
        static_cast<uint8_t>(bitmap.widths[size_t{' '}] ? bitmap.widths[size_t{' '}] : 4), {});
    return Text(WriteAaFont(font));
}

// The handwriting: the program's font leaning to the right, below seven empty rows (a label
// drawn above a picture's top edge still shows), each advance wider by the third of the line
// height that the notebook takes off again.
std::string HandwritingFont() {
    ProgramFont bitmap;
    if (!ReadProgramFont(bitmap)) return {};
    constexpr int kAbove = 7;
    const int height = kAbove + bitmap.height;
    AaFontGlyphs font;
    font.SetLineHeight(height);
    const int narrowing = height / 3;
    const int lean = bitmap.height / 3;
    for (int c = 1; c < 256; ++c) {
        if (bitmap.widths[c] == 0) continue;
        std::vector<std::string> art(kAbove);
        for (int y = 0; y < bitmap.height; ++y) {
            std::string row(static_cast<size_t>(lean * (bitmap.height - 1 - y) / bitmap.height),
                            '.');
            for (int x = 0; x < bitmap.widths[c]; ++x)
                row += bitmap.Lit(c, x, y) ? '#' : '.';
            art.push_back(row);
        }
        font.glyphs[c] =
            AaGlyph::FromArt(static_cast<uint8_t>(bitmap.widths[c] + narrowing + 1), art);
    }
    const int space = bitmap.widths[size_t{' '}] ? bitmap.widths[size_t{' '}] : 4;
    font.glyphs[' '] = AaGlyph::FromArt(static_cast<uint8_t>(space + narrowing), {});
    return Text(WriteAaFont(font));
}

}  // namespace

// The handwriting leans, below seven empty rows, each advance wider by the third of the line
// height that the notebook takes off again.
std::vector<LibraryMember> SampleOutlineFonts() {
    struct Made {
        const char* name;
        OutlineFace face;
        OutlineFontOptions options;
    };
    // The reply menu's row bevels run along the line's last rows: its font keeps them blank.
    // The dialog font at 11 pixels: the saved-game list's time column (55 pixels) then holds
    // "11:00 AM".
    const Made plain[] = {{"bed12W.mfa", OutlineFace::kSans, {.pixelSize = 11}},
                          {"bed16.mfa", OutlineFace::kSansBold, {.pixelSize = 15}},
                          {"bed24.mfa", OutlineFace::kSansBold, {.pixelSize = 22}},
                          {"attitude.mfa", OutlineFace::kSans, {.pixelSize = 14, .rowsBelow = 3}}};
    std::vector<LibraryMember> fonts;
    for (const Made& made : plain) {
        const auto font = MakeOutlineFont(made.face, made.options);
        if (!font) return {};
        fonts.push_back({made.name, Text(WriteAaFont(*font))});
    }
    OutlineFontOptions hand{.pixelSize = 12, .rowsAbove = 7};
    const auto measured = MakeOutlineFont(OutlineFace::kSerifItalic, hand);
    if (!measured) return {};
    hand.extraAdvance = AaLineHeight(*measured) / 3;
    const auto handwriting = MakeOutlineFont(OutlineFace::kSerifItalic, hand);
    if (!handwriting) return {};
    fonts.push_back({"handwrit.mfa", Text(WriteAaFont(*handwriting))});
    return fonts;
}

namespace {

// Text in the program's font, centred on (cx, top), in palette entry 'ink'.
void Label(IndexedImage& image, int cx, int top, const std::string& text, uint8_t ink) {
    ProgramFont font;
    if (!ReadProgramFont(font)) return;
    int width = 0;
    for (unsigned char c : text)
        width += font.widths[c];
    int x0 = cx - width / 2;
    for (unsigned char c : text) {
        for (int y = 0; y < font.height; ++y)
            for (int x = 0; x < font.widths[c]; ++x) {
                const int px = x0 + x, py = top + y;
                if (font.Lit(c, x, y) && px >= 0 && py >= 0 && px < image.width &&
                    py < image.height)
                    image.Set(px, py, ink);
            }
        x0 += font.widths[c];
    }
}

void Fill(IndexedImage& image, int x0, int y0, int x1, int y1, uint8_t index) {
    for (int y = std::max(0, y0); y <= std::min(image.height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(image.width - 1, x1); ++x)
            image.Set(x, y, index);
}

// A title picture: a night sky over a dark skyline, framed, with its name in the sky.
std::string TitlePicture(const std::string& name) {
    constexpr int kW = 480, kH = 300;
    IndexedImage image(kW, kH, 0);
    image.palette = {0x101830, 0x18244A, 0x223468, 0x0A0A10, 0xD8C890, 0x8890A8};
    for (int band = 0; band < 3; ++band)
        Fill(image, 0, band * 70, kW - 1, band * 70 + 69, static_cast<uint8_t>(band));
    Fill(image, 0, 210, kW - 1, kH - 1, 2);
    for (int x = 0; x < kW; x += 40) {
        const int top = 150 + ((x * 37) % 60);
        Fill(image, x, top, x + 33, kH - 1, 3);
        for (int y = top + 8; y < kH - 10; y += 18)
            Fill(image, x + 8, y, x + 12, y + 5, 4);
    }
    for (int i = 0; i < kW; ++i) {
        image.Set(i, 0, 5);
        image.Set(i, kH - 1, 5);
    }
    for (int i = 0; i < kH; ++i) {
        image.Set(0, i, 5);
        image.Set(kW - 1, i, 5);
    }
    Label(image, kW / 2, 60, name, 4);
    return Text(WriteGif(image));
}

// Seven frames of a crosshair whose arms open and close about (9, 9).
std::string CrosshairPointer() {
    constexpr int kSize = 19;
    constexpr int kFrames = 7;
    IndexedImage strip(kFrames * kSize, kSize, 0);
    strip.palette = {kWaitKey, 0xFFFFFF, 0x000000};
    for (int frame = 0; frame < kFrames; ++frame) {
        const int gap = 2 + (frame < 4 ? frame : kFrames - 1 - frame);
        for (int d = gap; d <= 9; ++d)
            for (const auto& [dx, dy] : {std::pair{d, 0}, {-d, 0}, {0, d}, {0, -d}})
                strip.Set(frame * kSize + 9 + dx, 9 + dy, 1);
        strip.Set(frame * kSize + 9, 9, 2);
    }
    return Text(WriteGif(strip));
}

// The movement panel's position marker: a green dot with a dark rim.
std::string RadarMarker() {
    constexpr int kSize = 25;
    IndexedImage image(kSize, kSize, 0);
    image.palette = {kWaitKey, 0x103010, 0x40E040};
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int d2 = (x - 12) * (x - 12) + (y - 12) * (y - 12);
            if (d2 <= 36) image.Set(x, y, d2 <= 20 ? 2 : 1);
        }
    return Text(WriteGif(image));
}

// A filled triangle of 'size' rows pointing along (dx, dy) (one of them 0), its middle at
// (cx, cy).
void Arrowhead(IndexedImage& image, int cx, int cy, int dx, int dy, int size, uint8_t ink) {
    for (int d = 0; d < size; ++d) {
        const int along = d - size / 2, half = size - 1 - d;
        if (dx == 0)
            Fill(image, cx - half, cy + dy * along, cx + half, cy + dy * along, ink);
        else
            Fill(image, cx + dx * along, cy - half, cx + dx * along, cy + half, ink);
    }
}

// The sign of a movement panel button in the frame at 'top' (w x h): a cross to close; an eye
// with the way it looks (up, level, down); an arrow on a bar for rising, standing level and
// sinking and for stepping aside; a small arrow for each way of walking.
void MoveButtonSign(IndexedImage& image, const std::string& name, int top, int w, int h,
                    uint8_t ink) {
    const int cx = w / 2, cy = top + h / 2;
    const int size = std::max(2, std::min(w, h) / 3);
    if (name == "vclose") {
        for (int d = -size; d <= size; ++d) {
            Fill(image, cx + d, cy + d, cx + d + 1, cy + d, ink);
            Fill(image, cx + d, cy - d, cx + d + 1, cy - d, ink);
        }
    } else if (name == "vlookup" || name == "vlook" || name == "vlookdn") {
        const int eyeY = name == "vlookup" ? cy + size / 2 : name == "vlookdn" ? cy - size / 2 : cy;
        Fill(image, cx - size, eyeY, cx + size, eyeY, ink);
        Fill(image, cx - size / 2, eyeY - 1, cx + size / 2, eyeY + 1, ink);
        if (name == "vlookup") Arrowhead(image, cx, cy - size / 2 - 1, 0, -1, size, ink);
        if (name == "vlookdn") Arrowhead(image, cx, cy + size / 2 + 1, 0, 1, size, ink);
    } else if (name == "velevup" || name == "velev" || name == "velevdn") {
        const int barY = name == "velevup" ? cy + size : name == "velevdn" ? cy - size : cy;
        Fill(image, cx - size - 1, barY, cx + size + 1, barY + 1, ink);
        if (name == "velevup") Arrowhead(image, cx, cy - 1, 0, -1, size + 1, ink);
        if (name == "velevdn") Arrowhead(image, cx, cy + 1, 0, 1, size + 1, ink);
    } else if (name == "vslidlf" || name == "vslidrt") {
        const int dx = name == "vslidlf" ? -1 : 1;
        Arrowhead(image, cx + dx, cy, dx, 0, size + 1, ink);
        Fill(image, cx - dx * (size / 2 + 2), cy - size, cx - dx * (size / 2 + 2), cy + size, ink);
    } else if (name.rfind("vmove", 0) == 0) {
        const int dx = name == "vmovert" ? 1 : name == "vmovelf" ? -1 : 0;
        const int dy = name == "vmovefo" ? -1 : name == "vmovebk" ? 1 : 0;
        Arrowhead(image, cx, cy, dx, dy, std::max(2, std::min(w, h) / 2), ink);
    }
}

// The movement panel at a screen width: a grey trapezoid (its open shape) with the drag pad
// darker, and its thirteen two-frame buttons (pressed above, released below), each as large as
// its shape.
std::vector<LibraryMember> MovePanelPictures(int screenWidth) {
    const bool wide = screenWidth == 800;
    // The shape's top corners and its lower right one; the lower left is (0, height - 1).
    const int topLeft = wide ? 74 : 60, topRight = wide ? 286 : 230, right = wide ? 356 : 288;
    const int width = right + 1, height = wide ? 94 : 84;
    const int padLeft = wide ? 145 : 117, padTop = wide ? 22 : 18;
    const int padRight = wide ? 215 : 172, padBottom = wide ? 69 : 54;
    std::vector<LibraryMember> out;
    IndexedImage panel(width, height, 0);
    panel.palette = {kWaitKey, 0x5A606E, 0x282C34};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int left = topLeft - topLeft * y / (height - 1);
            const int rightEdge = topRight + (right - topRight) * y / (height - 1);
            if (x < left || x > rightEdge) continue;
            const bool pad = x >= padLeft && x <= padRight && y >= padTop && y <= padBottom;
            panel.Set(x, y, pad ? 2 : 1);
        }
    out.push_back({"vpanel.gif", Text(WriteGif(panel))});
    // Each face inside the hit shape the panel gives its button (four corners, clockwise from
    // the top-left), see-through around it: all of what shows of a button takes its clicks.
    const struct {
        const char* name;
        int w, h;          // at 640
        int wideW, wideH;  // at 800
        int32_t shape[8], wideShape[8];
    } buttons[] = {
        {"vclose", 54, 15, 67, 20, {8, 0, 46, 0, 53, 14, 0, 14}, {10, 0, 57, 0, 66, 19, 0, 19}},
        {"vlookup", 24, 20, 29, 25, {10, 0, 23, 0, 23, 19, 0, 19}, {13, 0, 28, 0, 28, 24, 0, 24}},
        {"vlook", 24, 19, 29, 23, {0, 0, 23, 0, 23, 18, 0, 18}, {0, 0, 28, 0, 28, 22, 0, 22}},
        {"vlookdn", 24, 20, 29, 24, {0, 0, 23, 0, 23, 19, 10, 19}, {0, 0, 28, 0, 28, 23, 12, 23}},
        {"velevup", 24, 19, 30, 24, {0, 0, 13, 0, 23, 18, 0, 18}, {0, 0, 16, 0, 29, 23, 0, 23}},
        {"velev", 24, 19, 30, 23, {0, 0, 23, 0, 23, 18, 0, 18}, {0, 0, 29, 0, 29, 22, 0, 22}},
        {"velevdn", 24, 19, 30, 24, {0, 0, 23, 0, 13, 18, 0, 18}, {0, 0, 29, 0, 16, 23, 0, 23}},
        {"vslidlf", 26, 16, 33, 20, {8, 0, 25, 0, 25, 15, 0, 15}, {9, 0, 32, 0, 32, 19, 0, 19}},
        {"vslidrt", 28, 16, 33, 20, {0, 0, 18, 0, 27, 15, 0, 15}, {0, 0, 22, 0, 32, 19, 0, 19}},
        {"vmovefo", 7, 8, 9, 10, {0, 0, 6, 0, 6, 7, 0, 7}, {0, 0, 8, 0, 8, 9, 0, 9}},
        {"vmovert", 8, 8, 10, 10, {0, 0, 7, 0, 7, 7, 0, 7}, {0, 0, 9, 0, 9, 9, 0, 9}},
        {"vmovebk", 8, 8, 9, 10, {0, 0, 7, 0, 7, 7, 0, 7}, {0, 0, 8, 0, 8, 9, 0, 9}},
        {"vmovelf", 8, 8, 10, 9, {0, 0, 7, 0, 7, 7, 0, 7}, {0, 0, 9, 0, 9, 8, 0, 8}}};
    for (const auto& b : buttons) {
        const int w = wide ? b.wideW : b.w, h = wide ? b.wideH : b.h;
        const int32_t* q = wide ? b.wideShape : b.shape;
        const HotQuad shape(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
        IndexedImage strip(w, 2 * h, 0);
        // Pressed above, released below, each as large as its shape and signed within it.
        strip.palette = {kWaitKey, 0xE0E0A0, 0x8C96A8, 0x20242C};
        Fill(strip, 0, 0, w - 1, h - 1, 1);
        Fill(strip, 0, h, w - 1, 2 * h - 1, 2);
        for (int frame = 0; frame < 2; ++frame)
            MoveButtonSign(strip, b.name, frame * h, w, h, 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (!shape.Contains(x, y)) {
                    strip.Set(x, y, 0);
                    strip.Set(x, h + y, 0);
                }
        out.push_back({std::string(b.name) + ".gif", Text(WriteGif(strip))});
    }
    return out;
}

// The video phone's picture: a dark handset body on the see-through colour, the contact
// screen's bezel and the wells its three buttons sit in.
std::string PhoneBackground() {
    IndexedImage image(640, 480, 0);
    image.palette = {0xFC00FC, 0x5A606E, 0x282C34, 0x141418, 0x000000, 0x8CA0B4, 0x1E2228};
    Fill(image, 16, 12, 404, 384, 1);
    Fill(image, 18, 14, 402, 382, 2);
    Fill(image, 40, 32, 388, 304, 1);
    Fill(image, 42, 34, 386, 302, 3);
    Fill(image, 46, 38, 382, 298, 4);
    for (const auto& [left, right] : {std::pair{34, 124}, {120, 209}, {292, 382}})
        Fill(image, left, 321, right, 369, 6);
    Label(image, 250, 340, "VIDEO", 5);
    Label(image, 250, 354, "PHONE", 5);
    Label(image, 210, 16, "CONTACTS", 5);
    return Text(WriteGif(image));
}

// A button of five frames stacked downwards, frame 0 pressed, frame 4 released: a face that
// lightens as it rises, the label, and the socket of its lamp when it has one.
std::string PhoneButton(int width, const std::string& label, bool lamp) {
    constexpr int kFrameHeight = 41;
    constexpr int kFrames = 5;
    IndexedImage strip(width, kFrameHeight * kFrames, 0);
    strip.palette = {0xFC00FC, 0x000000, 0xDCE4EC, 0x10141A, 0x303844,
                     0x3C4654, 0x485466, 0x566478, 0x64748A};
    for (int f = 0; f < kFrames; ++f) {
        const int top = f * kFrameHeight;
        const int sink = kFrames - 1 - f;  // pixels the face is pushed in
        Fill(strip, 0, top, width - 1, top + kFrameHeight - 1, 1);
        Fill(strip, 1 + sink / 2, top + 1 + sink / 2, width - 2, top + kFrameHeight - 2, 3);
        Fill(strip, 2 + sink / 2, top + 2 + sink / 2, width - 3, top + kFrameHeight - 3,
             static_cast<uint8_t>(4 + f));
        if (lamp)
            Fill(strip, 33 + sink / 2, top + 9 + sink / 2, 46 + sink / 2, top + 19 + sink / 2, 3);
        Label(strip, width / 2 + sink / 2, top + 23 + sink / 2, label, 2);
    }
    return Text(WriteGif(strip));
}

std::string Program(const std::string& text) {
    const ScriptAssembly assembled = AssembleScript(text);
    return assembled.ok ? Text(assembled.program) : std::string();
}

CameraState Viewpoint(int16_t x, int16_t z, int16_t yaw) {
    CameraState camera;
    camera.x = x;
    camera.z = z;
    camera.yaw = yaw;
    return camera;
}

// The box room's one texture: courses of sandstone blocks with darker mortar between them.
MapImage StoneWall() {
    constexpr int kSide = 64;
    MapImage image;
    image.width = kSide;
    image.height = kSide;
    for (int i = 0; i < 256; ++i) {
        image.palette[4 * i] = static_cast<uint8_t>(60 + i * 170 / 255);
        image.palette[4 * i + 1] = static_cast<uint8_t>(50 + i * 140 / 255);
        image.palette[4 * i + 2] = static_cast<uint8_t>(40 + i * 100 / 255);
    }
    image.indices.resize(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int course = y / 16;
            const int shifted = (x + (course % 2) * 16) % kSide;
            const bool mortar = y % 16 == 0 || shifted % 32 == 0;
            const int grain = (x * 37 + y * 91 + (x * y) % 23) % 40;
            image.indices[static_cast<size_t>(y) * kSide + x] =
                static_cast<uint8_t>(mortar ? 30 + grain / 4 : 150 + grain + course * 10);
        }
    return image;
}

// The logo: a gold ring round the lantern tower, "WARDHALL" under it, on black, drawn in 4 x 4
// blocks. The player places a Smacker frame at the top left of the movie band (640 x 360 under
// a 60-pixel band at 640 x 480, at (80, 120) at 800 x 600), so the logo fills that band and its
// art stands in the middle of the screen. The palette fades it from black to gold and back.
std::vector<uint8_t> LogoMovie() {
    constexpr int kColumns = kSampleLogoWidth / 4, kRows = kSampleLogoHeight / 4;
    enum : uint8_t { kBlack, kRing, kTower, kLantern, kLetters };
    // Five by seven letters, a block to a dot.
    static constexpr struct {
        char letter;
        const char* dots[7];
    } kFont[] = {
        {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    };
    std::vector<uint8_t> blocks(static_cast<size_t>(kColumns) * kRows, kBlack);
    const auto put = [&](int x, int y, uint8_t colour) {
        if (x >= 0 && y >= 0 && x < kColumns && y < kRows)
            blocks[static_cast<size_t>(y) * kColumns + x] = colour;
    };
    // The ring's centre, so that the ring and the name under it stand in the middle of the frame.
    const int cx = kColumns / 2, cy = kRows / 2 - 6;
    for (int y = 0; y < kRows; ++y)
        for (int x = 0; x < kColumns; ++x) {
            const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
            if (d2 <= 702 && d2 >= 507) put(x, y, kRing);  // radii 26.5 and 22.5 blocks
        }
    // The tower: a shaft that widens to its foot, the lantern room with its light, a roof.
    for (int y = cy - 6; y <= cy + 17; ++y) {
        const int half = 3 + (y - (cy - 6)) / 8;
        for (int x = cx - half; x <= cx + half; ++x)
            put(x, y, kTower);
    }
    for (int x = cx - 5; x <= cx + 5; ++x)
        put(x, cy - 7, kTower);
    for (int y = cy - 12; y <= cy - 8; ++y)
        for (int x = cx - 3; x <= cx + 3; ++x)
            put(x, y, x == cx - 3 || x == cx + 3 ? kTower : kLantern);
    for (int y = cy - 17; y <= cy - 13; ++y)
        for (int x = cx - (y - (cy - 18)); x <= cx + (y - (cy - 18)); ++x)
            put(x, y, kTower);
    const std::string name = "WARDHALL";
    const int nameWidth = static_cast<int>(name.size()) * 6 - 1;
    const int nameTop = cy + 31;
    for (size_t i = 0; i < name.size(); ++i)
        for (const auto& glyph : kFont) {
            if (glyph.letter != name[i]) continue;
            for (int row = 0; row < 7; ++row)
                for (int dot = 0; dot < 5; ++dot)
                    if (glyph.dots[row][dot] == '#')
                        put(cx - nameWidth / 2 + 6 * static_cast<int>(i) + dot, nameTop + row,
                            kLetters);
        }

    std::vector<SmackerBlockFrame> frames;
    for (int n = 0; n < kSampleLogoFrames; ++n) {
        const int level = n < kSampleLogoFrames / 2 ? n : kSampleLogoFrames - 1 - n;
        const int full = kSampleLogoFrames / 2 - 1;
        const auto faded = [&](SmackerColor c) {
            const auto part = [&](uint8_t v) { return static_cast<uint8_t>(v * level / full); };
            return SmackerColor{part(c.red), part(c.green), part(c.blue)};
        };
        SmackerBlockFrame frame;
        frame.palette = {{},
                         faded(kSampleLogoGold),
                         faded({44, 30, 8}),
                         faded({63, 58, 34}),
                         faded(kSampleLogoGold)};
        frame.blocks = blocks;
        frames.push_back(std::move(frame));
    }
    return WriteSmackerBlockMovie(kSampleLogoWidth, kSampleLogoHeight, kSampleLogoMsPerFrame,
                                  frames);
}

// A room whose set-up entry opens one special screen: the box room's world behind it.
// A room over the box room's world that runs the given program text: its map record and its
// assembled program join the room libraries. False when the program does not assemble.
bool AddBoxWorldRoom(int number, const std::string& text,
                     const std::vector<CameraState>& viewpoints, std::vector<LibraryMember>& maps,
                     std::vector<LibraryMember>& programs) {
    const std::string program = Program(text);
    if (program.empty()) return false;
    RoomSectionSpec room;
    room.script = static_cast<int16_t>(number);
    room.world = kSampleBoxRoomWorld;
    char member[16];
    std::snprintf(member, sizeof member, "r%02d.dat", number);
    maps.push_back({member, Text(WriteRoomMap(viewpoints, room))});
    programs.push_back({member, program});
    return true;
}

bool AddScreenRoom(const SampleScreenRoom& screen, const std::vector<CameraState>& viewpoints,
                   std::vector<LibraryMember>& maps, std::vector<LibraryMember>& programs) {
    return AddBoxWorldRoom(screen.room,
                           "entry 0\nSPECIAL " + std::to_string(screen.row) + " " +
                               std::to_string(screen.a) + " 0\nSTOP\nentry 1\nSTOP\n",
                           viewpoints, maps, programs);
}

bool AddOutcomeRoom(const SampleOutcomeRoom& screen, const std::vector<CameraState>& viewpoints,
                    std::vector<LibraryMember>& maps, std::vector<LibraryMember>& programs) {
    std::string text = "entry 0\n";
    if (screen.presetVar >= 0) text += "SETB " + std::to_string(screen.presetVar) + " 1\n";
    for (int k = 0; k < screen.argCount; ++k)
        text += "SPECIAL " + std::to_string(screen.row) + " " + std::to_string(screen.args[k]) +
                " 0\nCOPYB " + std::to_string(screen.outcomeVar + k) + " " +
                std::to_string(kPuzzleOutcomeVar) + "\n";
    return AddBoxWorldRoom(screen.room, text + "STOP\nentry 1\nSTOP\n", viewpoints, maps, programs);
}

}  // namespace

std::string SampleDriveTable(const fs::path& folder) {
    std::error_code error;
    const fs::path root = fs::absolute(folder, error);
    return "C=" + root.string() + ",fixed,WARDHALL;D=" + (root / "CD").string() +
           ",cdrom,ZELTDEMO1";
}

namespace {

// The panels' pictures and their buttons, in the layout of a screen width.
std::vector<LibraryMember> PanelPictures(int screenWidth) {
    std::vector<LibraryMember> panels = MovePanelPictures(screenWidth);
    std::ranges::move(TravelPanelPictures(screenWidth), std::back_inserter(panels));
    std::ranges::move(InventoryPanelPictures(screenWidth), std::back_inserter(panels));
    std::ranges::move(ConsolePanelPictures(screenWidth, Label), std::back_inserter(panels));
    return panels;
}

// The narrow library's members with the panels' pictures of another width in their places.
std::vector<LibraryMember> WithPanelsOfWidth(std::vector<LibraryMember> graphics, int screenWidth) {
    for (LibraryMember& panel : PanelPictures(screenWidth)) {
        const auto same = std::ranges::find(graphics, panel.name, &LibraryMember::name);
        if (same != graphics.end()) same->data = std::move(panel.data);
    }
    return graphics;
}

}  // namespace

std::vector<LibraryMember> SampleGraphics(int screenWidth) {
    std::vector<LibraryMember> graphics = {{"tile.tga", DialogTexture()},
                                           {"ARROW.TGA", ArrowPointer()},
                                           {"WAIT.GIF", WaitPointer()},
                                           {"CRSSHAIR.GIF", CrosshairPointer()},
                                           {"RadarCur.gif", RadarMarker()}};
    for (const char* title : {"WARDHALL", "SPLSHAD", "HOTEL", "CLOCKTWR", "AID", "DAY1"})
        graphics.push_back({std::string(title) + ".GIF", TitlePicture(title)});
    std::ranges::move(HintPictures(), std::back_inserter(graphics));
    std::ranges::move(MovePanelPictures(640), std::back_inserter(graphics));
    std::ranges::move(TravelPanelPictures(640), std::back_inserter(graphics));
    std::ranges::move(ConfigLibraryMembers(Label), std::back_inserter(graphics));
    std::ranges::move(InventoryPanelPictures(640), std::back_inserter(graphics));
    std::ranges::move(ConsolePanelPictures(640, Label), std::back_inserter(graphics));
    graphics.push_back(NotebookPage());
    std::ranges::move(VerbIconAnimations(), std::back_inserter(graphics));
    return screenWidth == 640 ? graphics : WithPanelsOfWidth(std::move(graphics), screenWidth);
}

std::vector<LibraryMember> SamplePictureLibrary(int screenWidth, const SampleGameOptions& options) {
    std::vector<LibraryMember> graphics = SampleGraphics(640);
    // The 800 x 600 display modes read their panels' pictures from GRAPHIC8.LS.
    if (screenWidth == 800) graphics = WithPanelsOfWidth(std::move(graphics), 800);
    if (options.outlineFonts) (void)LabelTravelPictures(graphics, screenWidth);
    return graphics;
}

namespace {

bool LayOutSampleGame(const fs::path& folder, const SampleGameOptions& options) {
    std::error_code error;
    fs::create_directories(folder / "CD" / "DATA", error);
    if (error) return false;
    const std::string font = InterfaceFont();
    const std::string roomProgram =
        Program(TwoEntryProgram(kSampleRoomSetUpVar, kSampleRoomPassVar));
    // The exchange's destination first, so that it comes last in the strip, past its end; its
    // sub-destination is noted open and stays off the strip.
    std::string boxText = "entry 0\nSETDEST " + std::to_string(kSampleExchangeDestination) +
                          " 1\nSETDEST " + std::to_string(kSampleSwitchboardDestination) + " 1\n";
    for (int destination : kSampleBoxRoomDestinations)
        boxText += "SETDEST " + std::to_string(destination) + " 1\n";
    boxText += TwoEntryProgram(kSampleBoxRoomSetUpVar, -1).substr(std::string("entry 0\n").size());
    const std::string boxProgram = Program(boxText);
    if (font.empty() || roomProgram.empty() || boxProgram.empty()) return false;

    RoomSectionSpec testRoom;  // room 0 runs test.ls's program and loads no world
    RoomSectionSpec boxRoom;
    boxRoom.script = kSampleBoxRoom;
    boxRoom.world = kSampleBoxRoomWorld;
    const std::vector<CameraState> viewpoints = {Viewpoint(0, 0, 0), Viewpoint(0, 0, 90)};
    char boxMember[16];
    std::snprintf(boxMember, sizeof boxMember, "r%02d.dat", kSampleBoxRoom);
    bool ok = Put(folder / "Default.ini", kDefaults) &&
              Put(folder / "drives.txt", SampleDriveTable(folder) + "\n") &&
              Put(folder / "CD" / "DATA" / "QuorLogo.smk", Text(LogoMovie())) &&
              Put(folder / "CD" / "DATA" / "C01" / "C01.022", Text(LogoMovie())) &&
              Put(folder / "DakHelp.CMD", Text(SampleHelpFile())) &&
              Put(folder / "BUTTON16.TGA", ReplyBullet());
    ok = ok &&
         WriteLibraryFile((folder / "GRAPHICS.LS").string(), SamplePictureLibrary(640, options));
    ok = ok &&
         WriteLibraryFile((folder / "GRAPHIC8.LS").string(), SamplePictureLibrary(800, options));
    std::vector<LibraryMember> fonts;
    if (options.outlineFonts) fonts = SampleOutlineFonts();
    if (fonts.empty())
        fonts = {{"bed12W.mfa", font},
                 {"bed16.mfa", font},
                 {"bed24.mfa", font},
                 {"handwrit.mfa", HandwritingFont()},
                 {"attitude.mfa", font}};
    ok = ok && WriteLibraryFile((folder / "fonts.ls").string(), fonts);
    ok = ok && WriteLibraryFile((folder / "Stills.ls").string(), SceneStills());
    std::vector<LibraryMember> roomMaps = {{"r00.dat", Text(WriteRoomMap(viewpoints, testRoom))},
                                           {boxMember, Text(WriteRoomMap(viewpoints, boxRoom))}};
    std::vector<LibraryMember> roomPrograms = {{boxMember, boxProgram}};
    // The phone room, then the rooms whose set-up opens several special screens in turn.
    const std::pair<int, std::string> boxWorldRooms[] = {
        {kSamplePhoneRoom, PhoneRoomProgram()},
        {kSampleLockRoom, LockRoomProgram()},
        {kSampleStudyRoom, StudyRoomProgram()},
        {kSamplePieceRoom, PieceRoomProgram()},
        {kSampleWallRoom, WallRoomProgram()},
        {kSampleInventoryRoom, InventoryRoomProgram()},
        {kSampleTravelRoom, TwoEntryProgram(kSampleTravelRoomSetUpVar, -1)},
        {kSampleModalTravelRoom, ModalTravelRoomProgram()}};
    for (const auto& [number, text] : boxWorldRooms)
        ok = ok && AddBoxWorldRoom(number, text, viewpoints, roomMaps, roomPrograms);
    for (const SampleScreenRoom& screen : kSampleScreenRooms)
        ok = ok && AddScreenRoom(screen, viewpoints, roomMaps, roomPrograms);
    for (const SampleOutcomeRoom& screen : kSampleOutcomeRooms)
        ok = ok && AddOutcomeRoom(screen, viewpoints, roomMaps, roomPrograms);
    // The story: scene 1, the gatehouse and the archive; and the exchange, off the box room.
    StoryMembers story;
    ok = ok && AddSampleStory(folder, story) && AddSampleExchange(folder, viewpoints, story);
    std::ranges::move(story.roomMaps, std::back_inserter(roomMaps));
    std::ranges::move(story.roomPrograms, std::back_inserter(roomPrograms));
    ok = ok && WriteLibraryFile((folder / "rmap.ls").string(), roomMaps);
    ok = ok && WriteLibraryFile((folder / "test.ls").string(), {{"test.dat", roomProgram}});
    ok = ok && WriteLibraryFile((folder / "room.ls").string(), roomPrograms);
    // The box room's world: the files <dir>.* in its data folder on the disc (the stem of its
    // file 0, <dir>\<dir>.000).
    const std::string worldDir = DataDirName(kSampleBoxRoomWorld);
    const fs::path worldFolder = folder / "CD" / "DATA" / worldDir;
    fs::create_directories(worldFolder, error);
    WorldFiles box = MakeBoxRoom({.half = 20, .textureSide = 64});
    box.map->images[0] = StoneWall();
    ok = ok && !error && WriteWorldFiles(box, worldFolder.string(), worldDir);
    std::vector<LibraryMember> sceneMaps = std::move(story.sceneMaps);
    std::vector<LibraryMember> scenePrograms = std::move(story.scenePrograms);
    for (int call : kSampleCallScenes) {
        SceneMapSpec callScene;
        callScene.script = static_cast<int16_t>(call);
        char member[16];
        std::snprintf(member, sizeof member, "c%02d.dat", call);
        sceneMaps.push_back({member, Text(WriteSceneMap(callScene))});
        scenePrograms.push_back({member, Program(CallSceneProgram(call))});
    }
    const std::string notebookProgram = Program(NotebookSceneProgram());
    SceneMapSpec notebookScene;
    notebookScene.script = kSampleNotebookScene;
    char notebookMember[16];
    std::snprintf(notebookMember, sizeof notebookMember, "c%02d.dat", kSampleNotebookScene);
    ok = ok && !notebookProgram.empty();
    sceneMaps.push_back({notebookMember, Text(WriteSceneMap(notebookScene))});
    scenePrograms.push_back({notebookMember, notebookProgram});
    ok = ok && WriteLibraryFile((folder / "cmap.ls").string(), sceneMaps);
    ok = ok && WriteLibraryFile((folder / "char.ls").string(), scenePrograms);
    ok = ok && WritePuzzleLibraries(folder);
    // The phone's own pictures take the place of the kit's plain ones in puzzle.ls.
    std::vector<LibraryMember> puzzles = PuzzleLibraryMembers();
    std::erase_if(puzzles, [](const LibraryMember& m) { return m.name.rfind("vid", 0) == 0; });
    puzzles.push_back({"vid.gif", PhoneBackground()});
    puzzles.push_back({"vid00.gif", PhoneButton(83, "EXIT", false)});
    puzzles.push_back({"vid01.gif", PhoneButton(82, "MESSAGE", true)});
    puzzles.push_back({"vid02.gif", PhoneButton(83, "DIAL", true)});
    if (options.outlineFonts) {
        std::vector<LibraryMember> special = SpecialLibraryMembers();
        std::vector<LibraryMember> jigsaw = JigsawLibraryMembers();
        if (LabelPuzzlePictures(puzzles) && LabelPuzzlePictures(special) &&
            LabelPuzzlePictures(jigsaw))
            ok = ok && WriteLibraryFile((folder / "special.ls").string(), special) &&
                 WriteLibraryFile((folder / "jigsaw.ls").string(), jigsaw);
    }
    ok = ok && WriteLibraryFile((folder / "puzzle.ls").string(), puzzles);
    std::vector<int> items(std::begin(kSampleInventoryItems), std::end(kSampleInventoryItems));
    items.push_back(kSampleCombinedItem);
    for (int i = 0; i < kSampleTokenCount; ++i)
        items.push_back(kSampleFirstToken + i);
    ok = ok && WriteLibraryFile((folder / "inv.ls").string(), InventoryItemPictures(items));
    ok = ok && WriteSampleSpeech(folder, options.standInSpeech);
    ok = ok && Put(folder / "exam.dat", ExamTable());
    ok = ok && Put(folder / "CD" / "DATA" / "EXAM" / "EXAM.012",
                   InventoryExamPicture(kSampleExaminedItem));
    std::vector<int> pictured(std::begin(kSampleBoxRoomDestinations),
                              std::end(kSampleBoxRoomDestinations));
    pictured.push_back(kSampleBoxRoom);
    pictured.insert(pictured.end(), story.destinations.begin(), story.destinations.end());
    std::vector<LibraryMember> travel = TravelLibraryMembers(pictured);
    if (options.outlineFonts) (void)LabelTravelPictures(travel);
    ok = ok && WriteLibraryFile((folder / "travel.ls").string(), travel);
    return ok;
}

// The samples a test process has laid out, one folder for each set of options, removed when the
// process ends. Laying one out takes seconds (every picture GIF-coded, every line spoken), most
// of a whole-program test's own time under the sanitizers; a copy takes milliseconds.
class LaidOutSamples {
public:
    ~LaidOutSamples() {
        std::error_code error;
        if (!root_.empty()) fs::remove_all(root_, error);
    }
    // The folder holding the sample laid out with 'options'; empty when it could not be made.
    fs::path For(const SampleGameOptions& options) {
        const int key = (options.outlineFonts ? 1 : 0) | (options.standInSpeech ? 2 : 0);
        std::lock_guard lock(mutex_);
        if (!made_[key].has_value()) {
            made_[key] = fs::path();
            std::error_code error;
            if (root_.empty()) {
                root_ = fs::temp_directory_path(error) /
                        ("wardhall-samples-" + std::to_string(::getpid()));
                fs::remove_all(root_, error);
            }
            const fs::path folder = root_ / std::to_string(key);
            if (fs::create_directories(folder, error) && LayOutSampleGame(folder, options))
                made_[key] = folder;
        }
        return *made_[key];
    }

private:
    std::mutex mutex_;
    fs::path root_;
    std::optional<fs::path> made_[4];
};

}  // namespace

bool WriteSampleGame(const fs::path& folder, const SampleGameOptions& options) {
    static LaidOutSamples samples;
    const fs::path laidOut = samples.For(options);
    if (laidOut.empty()) return false;
    std::error_code error;
    fs::create_directories(folder, error);
    fs::copy(laidOut, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
             error);
    // The drive table is the one file that names the folder.
    return !error && Put(folder / "drives.txt", SampleDriveTable(folder) + "\n");
}

std::string SampleInterfaceFont() {
    return InterfaceFont();
}

int SampleInterfaceFontHeight() {
    ProgramFont bitmap;
    return ReadProgramFont(bitmap) ? bitmap.height : 0;
}

RgbImage SampleArrowStrip() {
    constexpr int kSize = kSampleArrowSize;
    RgbImage strip(2 * kSize, kSize, kSampleArrowKey);
    for (int frame = 0; frame < 2; ++frame) {
        const uint32_t fill = frame == 0 ? 0xFFFFFFFFu : 0xFFE0E0E0u;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x <= y && x < 8; ++x) {
                const bool edge = x == 0 || x == y || y == 11;
                strip.Set(frame * kSize + x, y, edge ? 0xFF000000u : fill);
            }
        for (int y = 8; y < 15; ++y)
            for (int x = 3 + (y - 8) / 2; x < 6 + (y - 8) / 2; ++x)
                strip.Set(frame * kSize + x, y, (x == 3 + (y - 8) / 2) ? 0xFF000000u : fill);
    }
    return strip;
}

}  // namespace testkit
