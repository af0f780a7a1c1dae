// Writes the seed corpus of every fuzz target with the test kit's writers: small, valid files of
// each form a reader takes, and the inputs that once broke a reader.
//   seed_corpus DIR       writes DIR/<target>/<seed> (the repository keeps them in fuzz/seeds)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/game_state.h"
#include "game/script_opcodes.h"
#include "platform/resource_module.h"
#include "puzzles/circuit_board.h"
#include "puzzles/clock_setting.h"
#include "puzzles/jigsaw_model.h"
#include "testkit/atm_writer.h"
#include "testkit/byte_writer.h"
#include "testkit/dialog_template_writer.h"
#include "testkit/dib_writer.h"
#include "testkit/exam_table_writer.h"
#include "testkit/file_bundle.h"
#include "testkit/flic_writer.h"
#include "testkit/font_writer.h"
#include "testkit/footer_writer.h"
#include "testkit/gif_writer.h"
#include "testkit/help_file_writer.h"
#include "testkit/jpeg_writer.h"
#include "testkit/library_writer.h"
#include "testkit/lzw_encoder.h"
#include "testkit/map_record_writer.h"
#include "testkit/midi_writer.h"
#include "testkit/movie_writer.h"
#include "testkit/net_message_writer.h"
#include "testkit/puzzle_data.h"
#include "testkit/save_game_writer.h"
#include "testkit/script_assembler.h"
#include "testkit/smacker_writer.h"
#include "testkit/sound_block_writer.h"
#include "testkit/sound_file_writer.h"
#include "testkit/subtitle_writer.h"
#include "testkit/tga_writer.h"
#include "testkit/travel_data.h"
#include "testkit/wave_writer.h"
#include "testkit/world_writer.h"

namespace fs = std::filesystem;
using namespace testkit;

namespace {

// Directory that every seed goes under. main sets it from its one argument before any seed
// function runs, and Put writes each seed to gRoot/target/name.
fs::path gRoot;
// Count of seeds that could not be made: an empty writer output or a script that would not
// assemble. main turns a nonzero count into exit status 1, but the other seeds are still written.
int gFailures = 0;

// Writes one seed file. Empty output is reported and counted rather than written, so a writer that
// fails silently cannot leave a zero-byte seed in the corpus.
void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "seed_corpus: %s/%s came out empty\n", target.c_str(), name.c_str());
        ++gFailures;
        return;
    }
    // Makes the target's directory on its first seed; later calls find it already there.
    fs::create_directories(gRoot / target);
    // Truncating replaces any seed of the same name from an earlier run, so running the tool again
    // gives the same corpus.
    std::ofstream out(gRoot / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Text seeds go through Put byte for byte, with no terminator added.
void PutText(const std::string& target, const std::string& name, const std::string& text) {
    Put(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// True-colour test image packed as alpha<<24 | red<<16 | green<<8 | blue. Red grows with x (40 per
// step), green with y (50 per step) and blue with x+y (20 per step). Alpha is opaque 0xFF unless
// alpha is asked for, in which case it ramps as x*255/w. For example, pixel (2,1) of a 7×5 image
// without alpha is 0xFF000000 | 80<<16 | 50<<8 | 60 = 0xFF50323C.
RgbImage Gradient(int w, int h, bool alpha) {
    RgbImage image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Set(x, y,
                      (alpha ? static_cast<uint32_t>((x * 255) / w) << 24 : 0xFF000000u) |
                          static_cast<uint32_t>(x * 40) << 16 | static_cast<uint32_t>(y * 50) << 8 |
                          static_cast<uint32_t>((x + y) * 20));
    return image;
}

// Palette image with colours entries of i*0x10305, so entry 2 is 0x2060A. Each pixel's index is
// (x/2 + y) % colours, which makes pairs of equal columns that shift by one each row. With 4
// colours, pixel (5,1) gets (2+1)%4 = 3.
IndexedImage Indexed(int w, int h, int colours) {
    IndexedImage image(w, h);
    for (int i = 0; i < colours; ++i)
        image.palette.push_back(static_cast<uint32_t>(i * 0x10305));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Set(x, y, static_cast<uint8_t>((x / 2 + y) % colours));
    return image;
}

// Library archives mixing members stored as they are, LZW-packed members and an empty member. One
// member uses scrambling with two leading clear codes, and one doubles a clear code every 20
// codes. Both layouts WriteLibrary offers are covered, plus a one-member archive and a bare LZW
// stream with no archive around it.
void LibrarySeeds() {
    const std::string text = "the quick brown fox jumps over the lazy dog; the quick brown fox";
    std::vector<LibraryMember> members = {
        {"STORED.TXT", text}, {"PACKED.TXT", text + text + text, true}, {"EMPTY.TXT", ""}};
    LzwOptions scrambled;
    scrambled.scramble = true;
    scrambled.leadingClears = 2;
    // The 300 repeated bytes in front give the packer long runs, so its code table grows before
    // the text's own codes appear.
    members.emplace_back("SCRAMBLE.BIN", std::string(300, 'a') + text, true, scrambled);
    LzwOptions clears;
    clears.doubleClearEvery = 20;
    members.emplace_back("CLEARS.BIN", text + text, true, clears);
    Put("library_reader", "members.ls", WriteLibrary(members));
    Put("library_reader", "variant.ls", WriteLibrary(members, true));
    Put("library_reader", "one.ls", WriteLibrary({{"A", "x", true}}));
    const std::vector<uint8_t> stream = LzwEncode(text + text);
    Put("library_reader", "bare-lzw.bin", stream);
}

// TGA seeds cover every true-colour, grey and colour-mapped image type, each stored plainly and
// run-length packed.
void TgaSeeds() {
    const RgbImage rgb = Gradient(7, 5, false);
    const RgbImage argb = Gradient(6, 4, true);
    const IndexedImage indexed = Indexed(9, 3, 12);
    // Types 2 and 10 hold direct colour. The name is built from the numbers, e.g. type 10 at depth
    // 16 becomes "true-10-16.tga". Only depth 32 uses the image with varying alpha.
    for (uint8_t type : {2, 10}) {
        for (int depth : {15, 16, 24, 32}) {
            TgaOptions o;
            o.imageType = type;
            o.depth = depth;
            // Row order and packet layout vary with depth, so each option is tried once without
            // multiplying the seed count. Only the 24-bit files are top-down, and only the packed
            // 16-bit file has run packets that cross a row end.
            o.topDown = depth == 24;
            o.rlePacketsCrossRows = type == 10 && depth == 16;
            Put("tga_reader", "true-" + std::to_string(type) + "-" + std::to_string(depth) + ".tga",
                WriteTga(depth == 32 ? argb : rgb, o));
        }
    }
    // Grey types 3 and 11 at 8 bits, each carrying the four-byte image id "grey".
    for (uint8_t type : {3, 11}) {
        TgaOptions o;
        o.imageType = type;
        o.depth = 8;
        o.id = "grey";
        Put("tga_reader", "grey-" + std::to_string(type) + ".tga", WriteTga(rgb, o));
    }
    // Colour-mapped types 1 and 9, with a 12-entry palette stored at each entry width. Only the
    // 32-bit-entry files carry a footer.
    for (uint8_t type : {1, 9}) {
        for (int entry : {15, 16, 24, 32}) {
            TgaOptions o;
            o.imageType = type;
            o.depth = 8;
            o.colorMapEntryBits = entry;
            o.footer = entry == 32;
            Put("tga_reader",
                "mapped-" + std::to_string(type) + "-" + std::to_string(entry) + ".tga",
                WriteTga(indexed, o));
        }
    }
    // Once broke the reader: a run-length picture whose 15-bit colour map ends the file; the
    // map was read two bytes an entry, past the bytes its size gives it.
    ByteWriter w;
    // The 18 TGA header bytes in the format's field order: no id, a colour map, image type 9, map
    // start 0, 16 map entries of 15 bits each.
    w.U8(0), w.U8(1), w.U8(9), w.U16(0), w.U16(16), w.U8(15);
    // The rest of the header: origin 0,0, a 1×1 picture, 8 bits a pixel and descriptor 0x20.
    w.U16(0), w.U16(0), w.U16(1), w.U16(1), w.U8(8), w.U8(0x20);
    // 16 entries of 15 bits take 16*15/8 = 30 bytes. Reading two bytes an entry would need 32, two
    // more than the file holds after the map.
    w.Fill(30, 0x5A);
    Put("tga_reader", "regression-15-bit-map-at-end.tga", w.Take());
}

// A travel list of 300 bytes (count, first shown, ids, then destination states from byte 200)
// followed by a strip picture: one list of real destinations, one of ids a damaged save might
// hold, and a picture of the wrong size.
void TravelStripSeeds() {
    // Builds the 300-byte list. Two 16-bit values (count, first shown) and 6 zero bytes make a
    // 10-byte head, followed by the ids at two bytes each, so seven ids end at byte 24, well
    // before byte 200.
    const auto list = [](const std::vector<int>& ids, int first) {
        ByteWriter w;
        // The count comes from ids.size() and first is cast to 16 bits. A first of 40000 still
        // fits unsigned.
        w.U16(static_cast<uint16_t>(ids.size())), w.U16(static_cast<uint16_t>(first));
        w.Fill(6, 0);
        for (int id : ids)
            w.U16(static_cast<uint16_t>(id));
        std::vector<uint8_t> bytes = w.Take();
        // Zero padding up to 300 bytes leaves every destination state from byte 200 at 0 unless
        // set below.
        bytes.resize(300, 0);
        // Marks the states of ids 2, 3, 4 and 23, i.e. bytes 202, 203, 204 and 223.
        for (int id : {2, 3, 4, 23})
            bytes[200 + id] = 1;
        return bytes;
    };
    // Seven real ids with the picture appended straight after the 300 list bytes.
    std::vector<uint8_t> plain = list({1, 4, 2, 56, 58, 9, 13}, 1);
    const std::vector<uint8_t> picture = WriteGif(TravelStripPicture(4));
    plain.insert(plain.end(), picture.begin(), picture.end());
    Put("travel_strip", "list.bin", plain);
    // Ids that only a damaged file would hold. The 16-bit cast stores -1 as 65535 and -32768 as
    // 32768, while 32767 is the largest positive value.
    std::vector<uint8_t> damaged = list({-1, 60, 32767, -32768, 3}, 40000);
    damaged.insert(damaged.end(), picture.begin(), picture.end());
    Put("travel_strip", "damaged-ids.bin", damaged);
    // A short list whose strip is a 64×64 three-colour picture rather than TravelStripPicture's
    // output.
    std::vector<uint8_t> large = list({1, 4}, 0);
    const std::vector<uint8_t> big = WriteGif(Indexed(64, 64, 3));
    large.insert(large.end(), big.begin(), big.end());
    Put("travel_strip", "large-picture.bin", large);
}

// GIF seeds varying the colour tables, interlacing, version, extensions, sub-block size, image
// placement and LZW stream details.
void GifSeeds() {
    const IndexedImage small = Indexed(10, 7, 4);
    const IndexedImage wide = Indexed(40, 9, 200);
    Put("gif_reader", "plain.gif", WriteGif(small));
    GifOptions interlaced;
    interlaced.interlaced = true;
    interlaced.version89a = false;
    Put("gif_reader", "interlaced.gif", WriteGif(wide, interlaced));
    GifOptions local;
    // Gives the picture both a global and a local colour table. The two-entry global palette
    // differs from the image's own, so a reader must pick the right one. Seven-byte sub-blocks
    // force many block boundaries inside the image data.
    local.table = GifColorTable::kBoth;
    local.globalPalette = {0xFF0000, 0x00FF00};
    local.extensions = {GifGraphicControl(10, 1), GifComment("seed")};
    local.subBlockSize = 7;
    Put("gif_reader", "local-table.gif", WriteGif(small, local));
    GifOptions offset;
    offset.screenWidth = 16;
    offset.screenHeight = 12;
    offset.left = 3;
    offset.top = 2;
    // An image offset inside a larger screen, whose LZW stream neither clears when the code table
    // fills nor ends with an end code.
    offset.lzw.clearWhenFull = false;
    offset.lzw.endCode = false;
    Put("gif_reader", "offset-no-end.gif", WriteGif(wide, offset));
}

// JPEG seeds from one 19×13 image: greyscale, default colour, colour with no subsampling and
// restart markers, and four components.
void JpegSeeds() {
    const RgbImage image = Gradient(19, 13, true);
    JpegOptions grey;
    // One component gives a greyscale file.
    grey.components = 1;
    Put("jpeg_decoder", "grey.jpg", WriteJpeg(image, grey));
    Put("jpeg_decoder", "colour-2x2.jpg", WriteJpeg(image));
    JpegOptions flat;
    // Full-resolution sampling for all three components. Restarts every 2 MCUs, Huffman and
    // quantisation tables split over separate segments, and a comment segment after APP0.
    flat.sampling = {{1, 1}, {1, 1}, {1, 1}};
    flat.restartInterval = 2;
    flat.oneDhtSegment = false;
    flat.oneDqtSegment = false;
    flat.segmentsAfterApp0 = {JpegComment("seed")};
    Put("jpeg_decoder", "colour-1x1-restarts.jpg", WriteJpeg(image, flat));
    JpegOptions alpha;
    alpha.components = 4;
    // Four components whose first and fourth are sampled 2×1, with 16-bit quantisation tables and
    // a 2×2 thumbnail.
    alpha.sampling = {{2, 1}, {1, 1}, {1, 1}, {2, 1}};
    alpha.sixteenBitQuant = true;
    alpha.thumbnailWidth = 2;
    alpha.thumbnailHeight = 2;
    Put("jpeg_decoder", "four-components.jpg", WriteJpeg(image, alpha));
}

// Bitmap and anti-aliased font seeds, each written once whole and once with deliberately wrong
// fields.
void FontSeeds() {
    BitmapFontGlyphs bitmap;
    bitmap.height = 7;
    bitmap.SetGlyph('A', {".##.", "#..#", "#..#", "####", "#..#", "#..#", "...."});
    bitmap.SetGlyph('b', {"#...", "#...", "###.", "#..#", "#..#", "###.", "...."});
    // Six empty rows and one full one give a glyph drawn only on its last row.
    bitmap.SetGlyph('&', {"", "", "", "", "", "", "#####"});
    bitmap.SetGlyph(' ', {"...", "...", "...", "...", "...", "...", "..."});
    // Glyph 0xE9 lies above 127, so code points outside ASCII are present.
    bitmap.SetGlyph(0xE9, {"..#", ".#.", "###", "#..", "###", "...", "..."});
    Put("bitmap_font", "glyphs.fnt", WriteBitmapFont(bitmap));
    BitmapFontGlyphs narrow;
    narrow.height = 2;
    narrow.SetGlyph('x', {"#.#", ".#."});
    narrow.stripWidthBytes = 1;
    // Glyph 'y' is given width and x fields directly, without SetGlyph.
    narrow.glyphs['y'].width = 12;  // wider than the strip
    narrow.glyphs['y'].x = 4;
    Put("bitmap_font", "narrow-strip.fnt", WriteBitmapFont(narrow));

    AaFontGlyphs aa;
    aa.SetLineHeight(6);
    // Digits in the art strings give intermediate coverage levels between blank and '#'. The
    // trailing numbers vary per glyph, including negative ones for 'b' and 0xE9.
    aa.glyphs['A'] = AaGlyph::FromArt(6, {" 38# ", "3#  #", "#####", "#   #", "#   #"}, 0, 1);
    aa.glyphs['b'] = AaGlyph::FromArt(5, {"#   ", "###2", "#  #", "### "}, -1, 0);
    aa.glyphs['&'] = AaGlyph::FromArt(4, {"", "", "", "", "", "####"});
    aa.glyphs['0'] = AaGlyph::FromArt(5, {"1234", "5678", "####"});
    aa.glyphs[0xE9] = AaGlyph::FromArt(4, {" 4", "##", "#7"}, 2, -2);
    std::vector<uint8_t> data = WriteAaFont(aa);
    // The target puts the magic in front of its input itself.
    if (data.size() > 4) data.erase(data.begin(), data.begin() + 4);
    Put("aa_font", "glyphs.aaf", data);
    // Starts from a copy of the valid font, so the two fields changed below are the only
    // differences.
    AaFontGlyphs damaged = aa;
    damaged.glyphs['A'].offsetField = 0xFFFFFF00u;
    damaged.glyphs['b'].rowsField = 200;
    data = WriteAaFont(damaged);
    if (data.size() > 4) data.erase(data.begin(), data.begin() + 4);
    Put("aa_font", "bad-offsets.aaf", data);
}

// One instruction of opcode k with small operands, jumps going to "end".
std::string Instruction(int k) {
    // Operand kinds come from the opcode's signature string. ParseOperands fills at most
    // kMaxScriptOperands entries and returns how many apply.
    ScriptOperand operands[kMaxScriptOperands];
    const int count = ParseOperands(kScriptOpcodes[k].signature, operands);
    std::string line = std::string("  ") + kScriptOpcodes[k].mnemonic;
    // Numeric operands alternate 1 and 2 by position: operand 0 gets 1, operand 1 gets 2, and so
    // on. Skip operands add no text at all.
    for (int i = 0; i < count; ++i) {
        switch (operands[i].kind) {
            case OperandKind::Target:
                line += " end";
                break;
            case OperandKind::Text:
                line += " \"Seed text\"";
                break;
            case OperandKind::Skip:
                break;
            default:
                line += " " + std::to_string(i % 2 + 1);
                break;
        }
    }
    return line + "\n";
}

void ScriptSeeds() {
    // Every opcode, a dozen to a program, each program's entries running the same lines.
    for (int first = 0; first < kScriptOpcodeCount; first += 12) {
        // Four entries declared back to back all start at the first instruction line, so every
        // entry runs the same code. Groups of 12 give files named opcodes-0.scr, opcodes-12.scr
        // and so on.
        std::string text = "entries 4\nentry 0\nentry 1\nentry 2\nentry 3\n";
        // The last group stops at kScriptOpcodeCount. Opcode 0 is never emitted, so the first file
        // holds 11 instructions.
        for (int k = first; k < first + 12 && k < kScriptOpcodeCount; ++k)
            if (k != 0) text += Instruction(k);
        // Every Target operand jumps to "end", so this label must close each program.
        text += "end:\n  STOP\n";
        const ScriptAssembly a = AssembleScript(text);
        // A group that does not assemble is reported and counted, and the next group is still
        // tried.
        if (!a.ok) {
            std::fprintf(stderr, "seed_corpus: opcodes from %d: %s\n", first, a.error.c_str());
            ++gFailures;
            continue;
        }
        Put("script_program", "opcodes-" + std::to_string(first) + ".scr", a.program);
    }
    // A program with a loop, a conditional jump, a three-way choice and a return, plus a second
    // entry.
    const ScriptAssembly choice = AssembleScript(
        "entry 0\n  SETB 10 5\nloop:\n  JEQB 10 0 ask\n  SETB 10 0\n  JMP loop\n"
        "ask:\n  CHOICE3 \"Yes\" \"No\" \"^1Ask\"\n  RET\nentry 1\n  STOP\n");
    // This and the self-jump seed are left out without being counted when assembly fails, unlike
    // the opcode groups.
    if (choice.ok) Put("script_program", "choice.scr", choice.program);
    // Once hung the interpreter: an entry that jumps to itself.
    const ScriptAssembly self = AssembleScript("entry 0\nloop:\n  JMP loop\n");
    if (self.ok) Put("script_program", "regression-jump-to-itself.scr", self.program);
}

// INI-style seeds: CRLF lines with quoted values, a remark and a blank line; then LF lines with
// padded and odd numbers and a section repeated in another case; then keys before any section, an
// unclosed header, a key without '=', and empty names.
void ProfileSeeds() {
    PutText("profile_file", "settings.ini",
            "[Settings]\r\nVolume=80\r\nName = \"Player One\"\r\n; a remark\r\n\r\n[Game]\r\n"
            "Level=-3\r\nPath='C:\\GAME'\r\n");
    PutText("profile_file", "unix-ends.ini", "[a]\nx=1\ny= 2 \n[b]\nx=+07z\n[A]\nX=dup\n");
    PutText("profile_file", "no-section.ini", "x=1\n[unclosed\nkey\n=value\n[]\n=\n");
}

// Registry text whose C++ escaping leaves "\\" and "\"" escapes in the file itself. The damaged
// variant has a value before any key, a doubled separator, CRLF endings, an open quote, a bare '@'
// and an empty key.
void RegistrySeeds() {
    PutText("registry_file", "store.txt",
            "[HKEY_CURRENT_USER\\Software\\Wardhall]\n@=\"default\"\n\"Path\"=\"C:\\\\GAME\"\n\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Wardhall\\Disc]\n\"Label\"=\"DISC \\\"1\\\"\"\n"
            "\"Lines\"=\"a\\nb\"\n");
    PutText("registry_file", "damaged.txt",
            "\"orphan\"=\"value\"\n[HKEY_CURRENT_USER\\\\Software\\]\r\n\"open=\"x\n@\n[]\n");
}

// A resource module mixing string entries, a dialog, named resource types (fonts and a TGA) and a
// resource named by text rather than a number.
void ResourceSeeds() {
    plat::ResourceModule module;
    module.SetString(1, "First string");
    module.SetString(17, "Another block");
    DialogLayout dialog;
    dialog.style = 0x40;
    dialog.cx = 200;
    dialog.cy = 100;
    dialog.title = u"Seed";
    dialog.pointSize = 8;
    dialog.face = u"Face";
    DialogItemLayout button;
    button.id = 1;
    button.classOrdinal = 0x80;
    button.text = u"OK";
    DialogItemLayout named;
    named.id = 2;
    named.className = u"Custom";
    named.textOrdinal = 7;
    dialog.items = {button, named};
    // The dialog's first item uses a class ordinal, the second a class name with a text ordinal,
    // so both forms of each field are present.
    module.Add(plat::RT_DIALOG, 100, WriteDialogTemplate(dialog));
    BitmapFontGlyphs bitmap;
    bitmap.height = 3;
    bitmap.SetGlyph('A', {"#.#", "###", "#.#"});
    module.Add("TARNFONT", 30008, WriteBitmapFont(bitmap));
    AaFontGlyphs aa;
    aa.SetLineHeight(3);
    aa.glyphs['A'] = AaGlyph::FromArt(4, {" 8 ", "#4#", "# #"});
    module.Add("AAFONT", 5, WriteAaFont(aa));
    TgaOptions tga;
    tga.imageType = 10;
    tga.depth = 16;
    module.Add("TGA", 200, WriteTga(Gradient(4, 3, false), tga));
    module.Add(plat::RT_RCDATA, "NAMED", {1, 2, 3});
    // A second module holding a single string.
    Put("resource_pack", "module.wres", module.Serialize());
    plat::ResourceModule strings;
    strings.SetString(16002, "Only one copy");
    Put("resource_pack", "strings.wres", strings.Serialize());
}

// Resource script text with line and block comments, a string table, a dialog using most
// statements, RCDATA bytes and a string, and a resource that names an outside file.
void ResourceScriptSeeds() {
    PutText("resource_script", "dialog.rc",
            "// A dialog, strings and blobs\n"
            "STRINGTABLE BEGIN 16002 \"Only one copy\" 7 \"Script entrypoint# *\" END\n"
            "1 DIALOG 0, 0, 185, 50\n"
            "STYLE WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_SETFONT\n"
            "EXSTYLE 8 CAPTION \"Message\" FONT 8, \"Face\" CLASS \"Box\" MENU 3\n"
            "BEGIN\n"
            "  CONTROL \"&Yes\", 6, BUTTON, WS_CHILD | BS_DEFPUSHBUTTON | NOT WS_GROUP, 39, 31, "
            "28, 14\n"
            "  CONTROL 12, 65535, \"Custom\", WS_CHILD, 1, 2, 3, 4, 16\n"
            "END\n"
            "/* blobs */ DATA RCDATA BEGIN 1 2 255 \"abc\" END\n"
            "7 TGA \"included.bin\"\n");
    // A dialog with an empty BEGIN END body.
    PutText("resource_script", "empty-dialog.rc", "2 DIALOG 1, 2, 3, 4 BEGIN END\n");
}

// Caption attribute strings: a full set of key:value fields with a flag, surrounding blanks, and
// text between carets next to negative and capitalised keys.
void CaptionSeeds() {
    PutText("caption_attributes", "picture-button.txt",
            "x:291 y:217 w:24 h:23  &1   f:puzzle.ls s:keya01.gif n:2 a:01 d:200");
    PutText("caption_attributes", "blanks.txt", "  Slow x:225 y:300   ");
    PutText("caption_attributes", "verbatim.txt", "^a: b^ end o:1 i:2 j:-3 X: 12");
}

// A dialog template whose first item's text itself carries caption attributes. The second item has
// id 65535 and no text, the third a class name and a text ordinal. The plain template has no
// items, no title and no font.
void DialogTemplateSeeds() {
    DialogLayout dialog;
    dialog.style = 0x10C00040;
    dialog.cx = 185;
    dialog.cy = 50;
    dialog.title = u"Message";
    dialog.pointSize = 8;
    dialog.face = u"Face";
    DialogItemLayout ok;
    ok.style = 0x50010001;
    ok.id = 1;
    ok.classOrdinal = 0x80;
    ok.text = u"x:486 y:60 &Load w:120 h:30";
    DialogItemLayout text;
    text.style = 0x50000000;
    text.id = 65535;
    text.classOrdinal = 0x82;
    DialogItemLayout named;
    named.id = 2;
    named.className = u"Custom";
    named.textOrdinal = 7;
    dialog.items = {ok, text, named};
    Put("dialog_template", "message.dlg", WriteDialogTemplate(dialog));
    DialogLayout plain;
    plain.cx = 10;
    plain.cy = 10;
    Put("dialog_template", "no-items.dlg", WriteDialogTemplate(plain));
}

// Sets up a player, list states, travel states and puzzle data through GameState's own methods, so
// the stored record is one the game itself could produce.
void GameStateSeeds() {
    GameState state;
    state.ResetGame();
    state.NewPlayer("Seed Player", 2);
    for (int item : {3, 7, 11})
        state.SetItemState(item, kStateInList);
    state.SetTopicState(5, kStateInList);
    state.SetContactState(2, kStateInList);
    state.SetTravelState(9, kStateInList);
    state.SaveTravelStates();
    state.SetPuzzleSolved(40);
    int size = 0;
    // Writes 9 into the first byte of the state buffer that PuzzleState returns for these
    // arguments. The size it reports is not needed here.
    state.PuzzleState(3, 1, &size)[0] = 9;
    // The seed is the raw kGameStateSize-byte record, copied out of the state.
    std::vector<uint8_t> bytes(state.Record(), state.Record() + kGameStateSize);
    Put("game_state", "record.sav", bytes);
    // Updates after the record: (id, state) triples, then topic pairs ending in 0xFF.
    ByteWriter updates;
    // Five 3-byte updates: a 16-bit id and one state byte of 0x01 | (id % 8) << 4. That gives
    // 0x31, 0x51, 0x21, 0x11 (9 % 8 = 1) and 0x41.
    for (uint32_t id : {3u, 5u, 2u, 9u, 4u}) {
        updates.U16(id);
        updates.U8(0x01 | (id % 8) << 4);
    }
    // One topic pair (5, 2), then the 0xFF that ends the pairs.
    updates.U8(5), updates.U8(2), updates.U8(0xFF);
    const std::vector<uint8_t> tail = updates.Take();
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    Put("game_state", "record-and-updates.sav", bytes);
}

// Player and save files, each written normally and then with one changed field. Finally a save
// header followed by a file name.
void SaveAndPlayerSeeds() {
    testkit::PlayerFileContents player;
    player.name = "Ann";
    player.playerVars[3] = 7;
    player.playLevel = 1;
    Put("player_file", "ann.plr", testkit::PlayerFileBytes(player));
    // The second player file differs only in its size field.
    player.size = 200;
    Put("player_file", "short.plr", testkit::PlayerFileBytes(player));

    testkit::SaveGameContents save;
    save.name = "Ann";
    save.comment = "At the gate";
    save.yearsSince1900 = 126;
    save.month = 12;
    save.day = 14;
    save.room = 3;
    save.score = 42;
    Put("save_game", "ann.000", testkit::SaveGameBytes(save));
    // The same save again with version 0.
    save.version = 0;
    Put("save_game", "version0.001", testkit::SaveGameBytes(save));

    // A header and the file name after it.
    save.version = 1;
    save.sceneActive = 1;
    save.scene = 7;
    std::vector<uint8_t> row = testkit::SaveGameBytes(save);
    // Fixes the header part at 256 bytes, zero-padding or truncating what SaveGameBytes gave, so
    // the file name always starts at byte 256.
    row.resize(256);
    for (const char c : std::string("Ann.007"))
        row.push_back(static_cast<uint8_t>(c));
    Put("saved_game_item", "ann-007", row);
}

// Texture animation files with one and with two animations, and a copy of the two-animation file
// whose second stream is swapped for a hand-built one.
void AnimTextureSeeds() {
    AtmFile one;
    one.animations.push_back(KitAnimation(16, 100, 0));
    Put("anim_textures", "three-frames.atm", WriteAtm(one));
    AtmFile two;
    two.animations.push_back(KitAnimation(8, 50, 0));
    two.animations.push_back(KitAnimation(32, 0, 1));
    Put("anim_textures", "two-animations.atm", WriteAtm(two));
    // A stream with a code table of three lengths and a palette run of 256 entries.
    const AtmCanonicalCode code{2, {{0x6000}, {0x0105, 0x4000}, {0x0001, 0x0302}}};
    // One raw palette run of 256 identical entries {1,2,3}.
    std::vector<AtmRawRun> runs{{0, 0, std::vector<std::array<uint8_t, 3>>(256, {1, 2, 3})}};
    // The frame's data encodes the five code values of the table in a different order from the
    // table's listing.
    AtmRawFrame frame{0x43, AtmCodeTablePart(code), AtmPalettePart(runs),
                      AtmEncode(code, {0x0105, 0x4000, 0x0001, 0x0302, 0x6000})};
    // The stream's head, written as given: five 32-bit values and 44 zero bytes. Two copies of the
    // same frame follow.
    ByteWriter stream;
    stream.U32(0);
    stream.U32(8);
    stream.U32(8);
    stream.U32(2);
    stream.U32(40);
    stream.Fill(44, 0);
    stream.Bytes(AtmFrameBytes(frame));
    stream.Bytes(AtmFrameBytes(frame));
    std::vector<uint8_t> file = WriteAtm(two);
    // The second record's stream is replaced by the one written here, at the end.
    const uint32_t at = static_cast<uint32_t>(file.size());
    // Writes the stream's offset into the four bytes at 64+464+56 = 584, low byte first. at is the
    // file's size before the append, so it points at the stream's first byte.
    for (int i = 0; i < 4; ++i)
        file[64 + 464 + 56 + i] = static_cast<uint8_t>(at >> (8 * i));
    file.insert(file.end(), stream.Data().begin(), stream.Data().end());
    Put("anim_textures", "canonical-code.atm", file);
}

// Geometry, BSP, texture map, viewpoint and room files from the kit's box room, plus a furnished
// variant with a cube and a second texture library.
void WorldSeeds() {
    WorldFiles room = MakeBoxRoom();
    Put("geometry_file", "box-room.xyz", WriteXyz(*room.xyz));
    Put("bsp_tree", "box-room.bsp", WriteBsp(*room.bsp));
    Put("texture_library", "box-room.map", WriteMap(*room.map));
    BoxRoomOptions options;
    options.idCount = 4;
    options.textureSide = 32;
    WorldFiles furnished = MakeBoxRoom(options);
    AddCubeObject(*furnished.xyz, KitVec3{1, 0, 1}, 0.5f);
    Put("geometry_file", "room-with-cube.xyz", WriteXyz(*furnished.xyz));
    Put("texture_library", "small-texture.map", WriteMap(*furnished.map));
    ViewpointFile viewpoint;
    Put("viewpoint_file", "identity.dat", WriteViewpoint(viewpoint));
    // Turned a quarter about the vertical and raised: the eye in row 3 of the orientation.
    viewpoint.orientation = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 2, 1.5f, -3, 1};
    // Twenty values read as five groups of four.
    viewpoint.cameraPlanes = {0,       -0.92f,  0.4f, 0.0001f, 0,       0.92f, 0.4f,
                              0.0001f, -0.87f,  0,    0.5f,    0.0001f, 0.87f, 0,
                              0.5f,    0.0001f, 0,    0,       1,       0.5f};
    Put("viewpoint_file", "turned.dat", WriteViewpoint(viewpoint));

    Put("room_files", "two-sounds.snd", WriteSnd(TwoSoundSources(3)));
    Put("room_files", "wall.cls", WriteCls(WallCollision()));
    ClsFile sets = TwoGroupCollision();
    // Copies the wall's first collision set under key 4 and adds it to the two-group file as a
    // third set.
    ClsSet upper = WallCollision().sets[0];
    upper.key = 4;
    sets.sets.push_back(upper);
    Put("room_files", "two-sets.cls", WriteCls(sets));
    Put("room_files", "two-stairs.str", WriteStr(TwoThreeStepStairs()));
}

// A 12×8 FLIC with three frames: a full palette and byte-run image, a delta from the first picture
// to the second, and a delta back again written with the true option on both chunks.
void FlicSeeds() {
    const int w = 12, h = 8;
    std::vector<uint8_t> palette(768), first(w * h), second(w * h);
    // Entry n of the 768-byte palette has all three bytes equal to n, since byte i holds i/3.
    for (int i = 0; i < 768; ++i)
        palette[i] = static_cast<uint8_t>(i / 3);
    for (int i = 0; i < w * h; ++i) {
        first[i] = static_cast<uint8_t>(i % 7);
        // The second picture keeps i % 7 except at every fifth pixel, which becomes 9, so the
        // delta has scattered changes. Pixel 10 goes from 3 to 9.
        second[i] = static_cast<uint8_t>(i % 5 == 0 ? 9 : i % 7);
    }
    FlicFrame start;
    start.chunks = {FullPaletteChunk(palette), ByteRunImage(first, w, h)};
    FlicFrame change;
    change.chunks = {DeltaImage(first, second, w, h)};
    FlicFrame counted;
    counted.chunks = {FullPaletteChunk(palette, true), DeltaImage(second, first, w, h, true)};
    const std::vector<uint8_t> file = WriteFlic(w, h, {start, change, counted});
    // The target's first byte picks the canvas depth, position, scale and background.
    for (uint8_t choice : {0x00, 0x09, 0x12, 0xA3, 0xCC}) {
        // Seed names use the choice byte in decimal, e.g. 0xA3 gives "frames-163.flc".
        std::vector<uint8_t> seed = {choice};
        seed.insert(seed.end(), file.begin(), file.end());
        Put("flic_decoder", "frames-" + std::to_string(choice) + ".flc", seed);
    }
}

// Sound block seeds from the same samples in mono 16-bit, shifted stereo and 8-bit without
// repeats, then framed into wave files and whole sounds.
void SoundSeeds() {
    std::vector<int32_t> wave, bytes;
    for (int i = 0; i < 400; ++i) {
        // A saw wave of (i*37 % 200 - 100)*90, spanning -9000 to 8910. At i = 3 it is (111 -
        // 100)*90 = 990.
        wave.push_back((i * 37 % 200 - 100) * 90);
        // The 8-bit samples run from 108 to 147 around the midpoint 128.
        bytes.push_back(128 + (i % 40) - 20);
    }
    const std::vector<uint8_t> block = EncodeSoundBlock(wave);
    SoundEncodeOptions stereo;
    stereo.channels = 2;
    stereo.shift = 2;
    stereo.startWidth = 9;
    const std::vector<uint8_t> stereoBlock = EncodeSoundBlock(wave, stereo);
    SoundEncodeOptions eight;
    eight.sampleBits = 8;
    eight.useRepeats = false;
    const std::vector<uint8_t> eightBlock = EncodeSoundBlock(bytes, eight);
    Put("sound_block", "mono-16.blk", block);
    Put("sound_block", "stereo-shifted.blk", stereoBlock);
    Put("sound_block", "mono-8.blk", eightBlock);
    const std::vector<uint8_t> framed = FrameSoundBlocks({block, stereoBlock});
    Put("wave_file", "blocks.wav", WriteWaveFile(framed));
    WaveFileOptions extra;
    // Extra format bytes and a LIST chunk placed before the data chunk.
    extra.formatExtra = {2, 0, 1, 0};
    extra.beforeData = {WaveChunk{"LIST", {'s', 'e', 'e', 'd'}}};
    Put("wave_file", "extra-chunks.wav", WriteWaveFile(FrameSoundBlocks({eightBlock}), extra));
    // Whole sounds as the manager plays them: several blocks, and a short one.
    const std::vector<int16_t> tone = TestTone(9000, 3);
    // The tone is split into blocks of 4000 by the writer call.
    Put("sound_playback", "three-blocks.wav", WriteSoundFile(tone, 4000));
    // A 300-sample slice of the same tone with a block argument of 4096, reusing the extra wave
    // options.
    Put("sound_playback", "one-block.wav", WriteSoundFile(std::span(tone).first(300), 4096, extra));
}

// Driver table text: three rows giving five, nine, four and three fields. The number comes as
// 0x8001, as 32769 (the same value) and as 0X1F. The short file has NUMBER without '=', a row with
// only two fields and an unclosed quote at its end.
void MciDatSeeds() {
    const std::string table =
        "; drivers\r\nNUMBER=3\r\n"
        "\"Card One\" 0x8001 \"dvdone\" \"One Decoder\" \"one.drv\" 0 48 640 356\r\n"
        "\"Card Two\" 32769 \"dvdtwo\" \"Two Decoder\" \"\"\r\n"
        "\"Card Three\" 0X1F \"dvdthree\" \"Three\"\r\n";
    Put("mci_dat", "three-rows.dat", std::vector<uint8_t>(table.begin(), table.end()));
    const std::string shortRows = "NUMBER 2\n\"No device\" 0x10\n\"Unclosed\" 7 \"dev\" \"de";
    Put("mci_dat", "short-rows.dat", std::vector<uint8_t>(shortRows.begin(), shortRows.end()));
}

void LocalTimeSeeds() {
    // A valid time, a leap day, and a day that April does not have.
    for (const auto& [name, text] :
         {std::pair<std::string, std::string>{"time.txt", "2026-03-14 09:26:53"},
          {"leap-day.txt", "2000-02-29 23:59:59"},
          {"no-day.txt", "2026-04-31 00:00:00"}})
        Put("local_time", name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Two-track format-1 MIDI with a tempo, meta and end track. The note track holds controller, note,
// trigger and branch point events, plus raw bytes relying on running status. A second file is a
// single format-0 track.
void MidiSeeds() {
    MidiTrackWriter tempo;
    // 500000 microseconds per quarter note, then meta type 3 with the text "seed".
    tempo.Tempo(0, 500000).Meta(0, 3, {'s', 'e', 'e', 'd'}).End(0);
    MidiTrackWriter notes;
    notes.Controller(0, 0, 7, 100)
        .Note(0, 0, 60, 90)
        .Note(48, 0, 60, 0)
        .Trigger(0, 1)
        .BranchPoint(24, 2)
        .Note(0, 9, 36, 100)
        .Raw(12, {0x40, 0x50})  // running status
        .End(96);
    // Format 1 with 96 ticks per quarter note.
    Put("midi_file", "two-tracks.mid", WriteMidiFile(1, 96, {tempo, notes}));
    MidiTrackWriter single;
    single.Note(0, 3, 70, 64).Note(200, 3, 70, 0).End(0);
    Put("midi_file", "format-0.mid", WriteMidiFile(0, 480, {single}));
}

// Footer files with a caption block and another tagged block, in both orders, after 64 bytes of
// content.
void FooterSeeds() {
    CaptionRecordSpec hello;
    hello.start = 0;
    hello.text = "Hello.";
    CaptionRecordSpec later;
    later.start = 1500;
    later.speaker = 2;
    later.text = "Later.";
    CaptionEntrySpec entry;
    entry.records = {hello, later};
    FooterBlockSpec captions;
    captions.data = WriteCaptionBlock(11, {entry, entry});
    FooterBlockSpec other;
    other.tag = "AAAA";
    other.data = {1, 2, 3};
    const std::vector<uint8_t> content(64, 0x55);
    // Same content and blocks; only the block order differs between the two seeds.
    Put("footer_blocks", "captions-last.avi", WriteFooterFile(content, {other, captions}));
    Put("footer_blocks", "captions-first.avi", WriteFooterFile(content, {captions, other}));
}

// An eight-row exam table in which only row 3 has fields set, written with its real count and with
// two false counts.
void ExamSeeds() {
    std::vector<ExamRow> rows(8);
    rows[3].items = {3, 5, -1, -1};
    rows[3].byteVar = 40;
    rows[3].value = 2;
    rows[3].topics = {7, 255};
    rows[3].destinations = {59, 12};
    rows[3].flags = 0x11;
    rows[3].file = 1;
    rows[3].event = 100;
    Put("exam_records", "eight.dat", ExamTableBytes(rows));
    // A count of 40 while only 8 rows follow.
    Put("exam_records", "count-past-end.dat", ExamTableBytes(rows, 40));
    // -5 & 0xFFFF stores 65531, the 16-bit pattern of -5.
    Put("exam_records", "negative-count.dat", ExamTableBytes(rows, -5 & 0xFFFF));
}

// Caption records on two tracks with CR LF and tab inside text, an end time, a speaker and a long
// line. The block is written in formats 10 and 11 behind 40 bytes of content.
void MovieCaptionSeeds() {
    CaptionRecordSpec first;
    first.start = 0;
    first.track = 1;
    first.text = "One\r\nline\tand tab.";
    CaptionRecordSpec other;
    other.start = 1;
    other.track = 2;
    other.text = "Other track.";
    CaptionRecordSpec later;
    later.start = 10;
    later.end = 20;
    later.speaker = 3;
    later.track = 1;
    later.text = "Later, and long enough to wrap over several lines of the band when drawn.";
    CaptionEntrySpec entry;
    entry.records = {first, other, later};
    const std::vector<uint8_t> content(40, 0x11);
    for (const int format : {10, 11}) {
        FooterBlockSpec captions;
        captions.data = WriteCaptionBlock(format, {entry});
        Put("movie_captions", "format-" + std::to_string(format) + ".avi",
            WriteFooterFile(content, {captions}));
    }
}

// Subtitled movies: three entries over two tracks, and a file with zero tracks whose first entry
// is written with the false option and whose second entry has its size field set to 4.
void SubtitleSeeds() {
    SubtitleFileSpec two;
    two.trackCount = 2;
    two.entries = {{0, 10, 1, 0, "First line of the subtitles"},
                   {5, 8, 0, 1, "Another track"},
                   {11, 11, 2, 0, "One frame"}};
    Put("avi_text", "two-tracks.avi", WriteSubtitledMovie(two));
    SubtitleFileSpec open;
    open.trackCount = 0;
    open.entries = {{0, 1, 0, 0, "no end", false}, {2, 3, 0, 0, "short"}};
    open.entries[1].sizeField = 4;
    Put("avi_text", "unterminated.avi", WriteSubtitledMovie(open));
}

// The same 4×3 picture as a DIB at 1, 4, 8, 24 and 32 bits. Two more files add a file header with
// top-down rows, and a core header.
void DibSeeds() {
    // Twelve indices fill the 4×3 picture row by row.
    const std::vector<uint32_t> indices = {0, 1, 2, 3, 3, 2, 1, 0, 1, 1, 2, 2};
    // Direct-colour pixels are 0x102030 times (index + 1), so index 3 becomes 0x4080C0.
    std::vector<uint32_t> colours;
    for (uint32_t i : indices)
        colours.push_back(0x102030u * (i + 1));
    for (int bits : {1, 4, 8, 24, 32}) {
        DibOptions o;
        o.bits = bits;
        if (bits <= 8) o.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        // Only two palette entries at 1 bit, so indices are masked to 0 or 1 below: 3 becomes 1
        // and 2 becomes 0.
        if (bits == 1) o.palette.resize(2);
        std::vector<uint32_t> values = bits <= 8 ? indices : colours;
        if (bits == 1)
            for (uint32_t& v : values)
                v &= 1;
        Put("dib_bitmap", "packed-" + std::to_string(bits) + ".dib", WriteDib(4, 3, values, o));
    }
    DibOptions file;
    file.bits = 8;
    file.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    file.fileHeader = true;
    file.topDown = true;
    Put("dib_bitmap", "file-top-down.bmp", WriteDib(4, 3, indices, file));
    // Sixteen grey palette entries.
    DibOptions core;
    core.bits = 4;
    core.coreHeader = true;
    core.palette.assign(16, 0x808080);
    Put("dib_bitmap", "core-header.dib", WriteDib(4, 3, indices, core));
}

// FFmpeg's movies: a short MPEG and AVI of the kit (where the build has the encoders) and a
// plain wave file.
void MovieFileSeeds() {
    // One temporary path serves both containers. It is read back after each write and removed
    // after the loop.
    const fs::path temp = fs::temp_directory_path() / "wardhall-seed-movie.bin";
    for (const char* container : {"mpeg", "avi"}) {
        TestMovieOptions options;
        options.width = 32;
        options.height = 16;
        options.frames = 4;
        options.framesPerSecond = 25;
        options.container = container;
        // When the movie cannot be written the container is skipped without counting a failure.
        if (!WriteTestMovie(temp.string(), options)) continue;
        std::ifstream in(temp, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        // Names the file by the container's first letter: "avi" gives four-frames.avi, anything
        // else four-frames.mpg.
        Put("movie_file", std::string("four-frames.") + (container[0] == 'a' ? "avi" : "mpg"),
            bytes);
    }
    // A failed removal of the temporary file is ignored.
    std::error_code ignored;
    fs::remove(temp, ignored);
    std::vector<uint8_t> tone;
    // 800 16-bit samples of (i % 40)*800 - 16000, from -16000 up to 15200, stored low byte first:
    // 1600 bytes of data.
    for (int i = 0; i < 800; ++i) {
        const int16_t v = static_cast<int16_t>((i % 40) * 800 - 16000);
        tone.push_back(static_cast<uint8_t>(v & 0xFF));
        tone.push_back(static_cast<uint8_t>(v >> 8));
    }
    Put("movie_file", "tone.wav", WriteWaveFile(tone));
}

// A room's files in the order the world target unpacks them: XYZ, BSP, GZA, MAP, ATM, SND, CLS,
// STR; an absent file is empty. The last byte is the target's choice of texture flags.
std::vector<uint8_t> WorldBundle(const WorldFiles& room, const std::optional<GzaFile>& gza,
                                 const std::optional<AtmFile>& atm, uint8_t choice) {
    // Each of the eight slots is present even when empty, so a slot's position alone says which
    // kind of file it holds.
    std::vector<uint8_t> bundle = PackFileBundle({
        room.xyz ? WriteXyz(*room.xyz) : std::vector<uint8_t>{},
        room.bsp ? WriteBsp(*room.bsp) : std::vector<uint8_t>{},
        gza ? WriteGza(*gza) : std::vector<uint8_t>{},
        room.map ? WriteMap(*room.map) : std::vector<uint8_t>{},
        atm ? WriteAtm(*atm) : std::vector<uint8_t>{},
        room.snd ? WriteSnd(*room.snd) : std::vector<uint8_t>{},
        room.cls ? WriteCls(*room.cls) : std::vector<uint8_t>{},
        room.str ? WriteStr(*room.str) : std::vector<uint8_t>{},
    });
    // The choice byte is the bundle's last byte, after every packed file.
    bundle.push_back(choice);
    return bundle;
}

// World bundles: the bare box room, and a furnished room with a still and a moving cube, sounds,
// collision, stairs, zones and one texture animation.
void WorldLoadSeeds() {
    Put("world_load", "box-room.bin", WorldBundle(MakeBoxRoom(), {}, {}, 0));
    BoxRoomOptions options;
    options.idCount = 4;
    options.textureSide = 32;
    WorldFiles furnished = MakeBoxRoom(options);
    AddCubeObject(*furnished.xyz, KitVec3{1, 0, 1}, 0.5f);
    AddMovingCube(*furnished.xyz, KitVec3{-1, 0, -1}, 0.5f,
                  {KitPathKey{0, {-1, 0, -1}}, KitPathKey{1000, {1, 0, -1}}});
    furnished.snd = TwoSoundSources(1);
    furnished.cls = TwoGroupCollision();
    furnished.str = TwoThreeStepStairs();
    GzaFile zones;
    zones.idBits = 8;
    zones.boxes = {{-5, -5, 0, 0}, {0, 0, 5, 5}};
    SetIdBit(zones.always, 0);
    zones.zoneSets = {{0x2}, {0x4}};
    AtmFile atm;
    atm.animations.push_back(KitAnimation(16, 100, 0));
    Put("world_load", "furnished-room.bin", WorldBundle(furnished, zones, atm, 0));
    // The same furnished room with choice byte 0x14 instead of 0.
    Put("world_load", "furnished-room-565.bin", WorldBundle(furnished, zones, atm, 0x14));
}

// Settings text across version, keyboard, room, disc map and video sections. The second file holds
// the 32-bit integer limits, a negative size and an out-of-range disc key in lower case.
void SettingsSeeds() {
    PutText("settings_meanings", "settings.ini",
            "[VERSIONINFO]\r\nVersion=1.0\r\nBuild=42\r\n"
            "[KEYBOARD]\r\nForward=87\r\nBackward=83\r\nTurnLf=65\r\nTurnRt=68\r\nPause=300\r\n"
            "[ROOM3D]\r\nSize=3\r\nWalkingSpeed=Fast\r\n"
            "[CD_MAP]\r\nDisk1=D\r\nDisk2=E\r\nDisk3=C\r\nDisk4=Q\r\n"
            "[VIDEO]\r\nMCIDISPLAY=0x0C00\r\nMCIAREA=10 20 300 200\r\nMCIMPEG2=mpegvideo\r\n");
    PutText("settings_meanings", "extreme-area.ini",
            "[VIDEO]\r\nMCIAREA=-2147483648 2147483647 2147483647 -1\r\nMCIDISPLAY=0xFFFFFFFF\r\n"
            "[ROOM3D]\r\nSize=-7\r\n[CD_MAP]\r\nDisk8=z\r\n");
}

// A theme's segment table, its song (segments of 100 ms marked by branch points, each ending in
// a segment-end trigger) and requests.
void SongSeeds() {
    // A 104-byte table, all zero except bytes 5, 6 and 7 (4 + g) and bytes 27 and 29 (24 + g).
    std::vector<uint8_t> table(104, 0);
    for (int g : {1, 2, 3})
        table[4 + g] = 1;
    for (int g : {3, 5})
        table[4 + 20 + g] = 1;
    MidiTrackWriter t;
    // 1000000 microseconds per quarter note at the 1000 ticks per quarter given below makes one
    // tick 1 ms, so a delta of 100 is the 100 ms segment.
    t.Tempo(0, 1000000);
    t.BranchPoint(0, 1).Note(0, 0, 60, 90).Trigger(100, 1);
    t.BranchPoint(0, 2).Trigger(50, 0).Trigger(50, 1);
    t.BranchPoint(0, 3).Trigger(50, 2).Trigger(50, 1);
    t.BranchPoint(0, 23).Note(0, 0, 64, 90).Trigger(100, 1);
    t.End(0);
    const std::vector<uint8_t> song = WriteMidiFile(0, 1000, {t});
    // Third file of the bundle: the four bytes 2, 0x83, 23 and 1.
    Put("song_playback", "three-segments.bin", PackFileBundle({table, song, {2, 0x83, 23, 1}}));
    // The table cut to 30 bytes, the same song, and an empty third file.
    Put("song_playback", "short-table.bin",
        PackFileBundle({std::vector<uint8_t>(table.begin(), table.begin() + 30), song, {}}));
}

// A footer file with a caption block and a 600-byte block, and the bare 100-byte content with no
// blocks at all.
void FooterFileSeeds() {
    CaptionRecordSpec hello;
    hello.text = "Hello.";
    CaptionRecordSpec later;
    later.start = 1500;
    later.text = "Later.";
    CaptionEntrySpec entry;
    entry.records = {hello, later};
    FooterBlockSpec captions;
    captions.data = WriteCaptionBlock(11, {entry, entry});
    FooterBlockSpec other;
    other.tag = "AAAA";
    other.data = std::vector<uint8_t>(600, 7);
    const std::vector<uint8_t> content(100, 0x33);
    Put("footer_file", "two-blocks.avi", WriteFooterFile(content, {captions, other}));
    Put("footer_file", "no-blocks.avi", content);
}

// Help files: a contents page with headings, links, tabs and bars, a search topic with keywords,
// a movie and a title-only topic; the same cut inside its table and inside a text.
void HelpSeeds() {
    // Topics keyed by number. Each holds a '|'-separated title and keywords, the text, and a third
    // value of 1, 2 or 3.
    const std::map<int, HelpTopic> topics = {
        {30, {"Contents|index", "\\*Help\n\tTopics:\n^Saving a game^0500\nLeft|Middle|Right\n", 1}},
        {500,
         {"Saving|save|store",
          "Open the console and press Save. A very long word: "
          "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\n^Back^0030",
          1}},
        {501, {"intro", "", 2}},
        {502, {"Only a title", "", 3}}};
    const std::vector<uint8_t> file = WriteHelpFile(topics);
    Put("help_file", "topics.cmd", file);
    // A one-topic file numbered 0.
    Put("help_file", "one.cmd", WriteHelpFile({{0, {"One", "A single topic.", 1}}}));
    std::vector<uint8_t> cut = file;
    // Keeps the first 274 + 4*100 = 674 bytes of the full file.
    cut.resize(274 + 4 * 100);
    Put("help_file", "cut-table.cmd", cut);
    cut = file;
    // Drops the last 20 bytes.
    cut.resize(file.size() - 20);
    Put("help_file", "cut-text.cmd", cut);
}

// A piece puzzle's state: the count byte the target reads first, then the state buffer with the
// stored count at 17 and the piece records from 19; one with every z the same.
void JigsawStateSeeds() {
    // Writes 4 and 20 pieces, each with and without a shared z, giving pieces-4.bin,
    // pieces-4-same-z.bin and so on.
    for (int n : {4, 20}) {
        for (bool sameZ : {false, true}) {
            // One byte for the target's count, then a state buffer of JigsawStateSize(n) bytes.
            std::vector<uint8_t> state(1 + static_cast<size_t>(JigsawStateSize(n)));
            state[0] = static_cast<uint8_t>(n);
            uint8_t* buffer = state.data() + 1;
            // The stored count at 17 equals the count byte, so the two agree in every seed.
            buffer[17] = static_cast<uint8_t>(n);
            std::vector<JigsawStored> pieces(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                JigsawStored& p = pieces[static_cast<size_t>(i)];
                p.left = static_cast<int16_t>(10 * i);
                p.top = static_cast<int16_t>(5 * i);
                p.orientation = static_cast<uint8_t>(i % 4);
                // With different z values, piece i gets n-1-i. For n = 4 and i = 1 that gives left
                // 10, top 5, orientation 1 and z 2.
                p.z = static_cast<uint8_t>(sameZ ? 0 : n - 1 - i);
            }
            // Records are written from kJigsawRecordsOffset inside the buffer, not counting the
            // leading count byte.
            JigsawWriteRecords(buffer + kJigsawRecordsOffset, pieces);
            Put("jigsaw_state",
                std::string("pieces-") + std::to_string(n) + (sameZ ? "-same-z" : "") + ".bin",
                state);
        }
    }
}

// A piece puzzle's target file after the point searched from: a grid of targets, one cut
// short of its last pair, and more targets than a table holds.
void JigsawTargetSeeds() {
    // The start point goes first as two 16-bit values, low byte first: -5 becomes 0xFB 0xFF. The
    // target file's text follows.
    const auto seed = [](int16_t x, int16_t y, const std::string& file) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8),
                                   static_cast<uint8_t>(y), static_cast<uint8_t>(y >> 8)};
        bytes.insert(bytes.end(), file.begin(), file.end());
        return bytes;
    };
    const std::string grid = WriteTargets(GridTargets(20, 5, 100, 80, 40));
    Put("jigsaw_targets", "grid-20.bin", seed(150, 130, grid));
    // Two characters short of the grid's text, from a start with negative x.
    Put("jigsaw_targets", "grid-cut.bin", seed(-5, 600, grid.substr(0, grid.size() - 2)));
    // A grid of 300 targets.
    Put("jigsaw_targets", "grid-300.bin",
        seed(320, 240, WriteTargets(GridTargets(300, 20, 0, 0, 7))));
}

// The circuit board after four pieces' places: the board as the sample's, with the pieces off
// the board, and on it in the places that bridge the gaps.
void CircuitBoardSeeds() {
    const std::string board = WriteCircuitBoard();
    // Eight place bytes, then the board text.
    const auto seed = [&](std::vector<uint8_t> pieces) {
        pieces.insert(pieces.end(), board.begin(), board.end());
        return pieces;
    };
    Put("circuit_board", "pieces-off.bin", seed({0, 0, 0, 0, 0, 0, 0, 0}));
    // Four pieces on the board. Two of the bytes carry high bits (0x80 | 35 and 0x44).
    Put("circuit_board", "pieces-on.bin", seed({28, 35, 42, 49, 0x80 | 35, 28, 49, 0x44}));
    std::vector<uint8_t> cut = seed({7, 7, 14, 14, 21, 21, 28, 28});
    // Keeps the eight place bytes and the first kCircuitCells/2 bytes after them.
    cut.resize(8 + kCircuitCells / 2);
    Put("circuit_board", "board-cut.bin", cut);
}

// The clocks' state (stage, three hours) and an answer after it: one in range, one out of range.
void ClockStateSeeds() {
    // Saves the stage and three hours into kClockStateBytes bytes, then appends the answer's
    // characters with no terminator.
    const auto seed = [](int32_t stage, int32_t h0, int32_t h1, int32_t h2, const char* answer) {
        ClockSetting s;
        s.stage = stage;
        s.hours = {h0, h1, h2};
        std::vector<uint8_t> bytes(kClockStateBytes);
        s.Save(bytes.data());
        bytes.insert(bytes.end(), answer, answer + std::strlen(answer));
        return bytes;
    };
    Put("clock_state", "stage-2.bin", seed(2, 16, 1, 10, "071622"));
    // Stage 9 and hours -4, 24 and 100, with a one-digit answer.
    Put("clock_state", "out-of-range.bin", seed(9, -4, 24, 100, "9"));
}

// The magnetic key's shape file: the kit's 24 squares, and one whose count runs past its offsets.
void KeyShapeSeeds() {
    std::vector<std::vector<std::pair<uint8_t, uint8_t>>> shapes;
    // All 24 shapes are the same square with corners 10 and 50.
    for (int s = 0; s < 24; ++s)
        shapes.push_back({{10, 10}, {50, 10}, {50, 50}, {10, 50}});
    const std::string full = testkit::WriteKeyShapes(shapes);
    Put("key_shapes", "squares.pat", std::vector<uint8_t>(full.begin(), full.end()));
    std::string cut = testkit::WriteKeyShapes({{{1, 2}, {3, 4}}});
    // A one-shape file whose first byte is overwritten with 40.
    cut[0] = 40;
    Put("key_shapes", "count-past-offsets.pat", std::vector<uint8_t>(cut.begin(), cut.end()));
}

// Smacker seeds: two silent files of different sizes, then one file per sound track kind with
// three frames of samples.
void SmackerSeeds() {
    Put("smacker", "three-frames.smk",
        WriteSmackerFile(16, 8, 50, {{63, 0, 0}, {0, 63, 0}, {10, 20, 30}}));
    Put("smacker", "wide.smk", WriteSmackerFile(40, 4, 100, {{1, 2, 3}}));
    // Sound tracks of each kind: short frames of a ramp with jumps.
    struct Kind {
        const char* name;
        int channels;
        int bits;
        bool packed;
    };
    // Every kind combines channels, bits and packing; unpacked 16-bit mono and unpacked 8-bit
    // stereo are absent.
    const Kind kinds[] = {{"sound-8-mono.smk", 1, 8, false},
                          {"sound-16-stereo.smk", 2, 16, false},
                          {"sound-packed-8-stereo.smk", 2, 8, true},
                          {"sound-packed-16-mono.smk", 1, 16, true},
                          {"sound-packed-16-stereo.smk", 2, 16, true}};
    for (const Kind& k : kinds) {
        SmackerTrack track;
        track.rate = 11025;
        track.channels = k.channels;
        track.bits = k.bits;
        track.packed = k.packed;
        for (int f = 0; f < 3; ++f) {
            std::vector<int16_t> samples;
            // 40 samples per channel per frame, so a stereo frame holds 80 values.
            for (int i = 0; i < 40 * k.channels; ++i) {
                // A ramp that moves with the frame, jumping by 3000 at every ninth index. At i =
                // 9, f = 0: (477 + 3000) % 4000 = 3477.
                const int v = (i * 53 + f * 700 + (i % 9 == 0 ? 3000 : 0)) % 4000;
                // An 8-bit track keeps v % 256, so 3477 gives 149. A 16-bit track uses v*8 -
                // 16000, giving 11816 for the same v.
                samples.push_back(static_cast<int16_t>(k.bits == 8 ? v % 256 : v * 8 - 16000));
            }
            track.frames.push_back(samples);
        }
        Put("smacker", k.name,
            WriteSmackerFile(16, 8, -6667, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {track}));
    }
}

}  // namespace

// Room and scene map records, and a one-view room map cut to half its length.
void MapRecordSeeds() {
    testkit::RoomSectionSpec room;
    room.firstList = {1, 2};
    room.script = 1;
    room.world = 61;
    room.sounds = {1, 2};
    room.speech = {{61, 1}};
    room.movies = {{61, 2}};
    room.collisionGroups = {0};
    room.animatedTextures = {0, 1};
    room.objects = {5, -2, 6};
    room.gamma = 2;
    CameraState view;
    view.x = 100;
    view.z = 200;
    // Two copies of the same camera view in front of the room section.
    Put("map_records", "room.dat", testkit::WriteRoomMap({view, view}, room));
    testkit::SceneMapSpec scene;
    scene.script = 2;
    scene.movies = {{1, 1}, {1, 2}};
    scene.speech = {{1, 3}};
    Put("map_records", "scene.dat", testkit::WriteSceneMap(scene));
    std::vector<uint8_t> cut = testkit::WriteRoomMap({view}, room);
    cut.resize(cut.size() / 2);
    Put("map_records", "cut.dat", cut);
}

// The brain maze: a seed byte, then the sample game's level 0 map whole and cut short.
void BrainMazeSeeds() {
    // Only the library member named brainlv1.dat is used. Without it no maze seed is written and
    // nothing is counted.
    for (const testkit::LibraryMember& m : testkit::SpecialLibraryMembers()) {
        if (m.name != "brainlv1.dat") continue;
        std::vector<uint8_t> bytes;
        bytes.reserve(1 + m.data.size());
        // The leading seed byte 7.
        bytes.push_back(7);
        bytes.insert(bytes.end(), m.data.begin(), m.data.end());
        Put("brain_maze_map", "sample-level.dat", bytes);
        // Keeps 1 + 3*640*60/8 = 14401 bytes: the seed byte and the first 14400 map bytes.
        bytes.resize(1 + 3 * 640 * 60 / 8);
        Put("brain_maze_map", "sample-level-cut.dat", bytes);
    }
}

// The terminal's pages: carriage-return marks, long words and many short lines.
void TerminalTextSeeds() {
    // The \\r in these literals puts a backslash and the letter r into the file, not a
    // carriage-return byte.
    PutText("terminal_text", "paragraphs.txt",
            "TERMINAL ONE\\r\\rA first paragraph long enough to be wrapped over more than one "
            "line of the text area.\\r\\rLine.\\rLine.");
    // One word of 1499 letters with no break anywhere.
    PutText("terminal_text", "unbroken.txt", std::string(1499, 'W'));
    std::string many;
    // 120 one-letter lines, 360 bytes in all.
    for (int i = 0; i < 120; ++i)
        many += "x\\r";
    PutText("terminal_text", "many-lines.txt", many);
}

// Game messages behind a byte whose bit 0 marks the player's own: a chat text, a turn message, a
// game state write at the record's end, a camera state, a special screen, a puzzle message, and
// a message whose size field says more than it has.
void NetMessageSeeds() {
    // Puts the ownership byte in front of the message.
    const auto put = [](const char* name, int own, const std::vector<uint8_t>& message) {
        std::vector<uint8_t> bytes{static_cast<uint8_t>(own)};
        bytes.insert(bytes.end(), message.begin(), message.end());
        Put("net_messages", name, bytes);
    };
    put("chat.bin", 0, WriteNetMessage(4100, 0, NetText("hello from the other side")));
    put("turn-own.bin", 1, WriteNetMessage(8197, 0, NetText("your turn")));
    put("host.bin", 0, WriteNetMessage(8201, 0));
    // The second argument here is (1 << 16) | 8184 = 73720, where the other messages pass 0.
    put("state-end.bin", 0, WriteNetMessage(8203, (1 << 16) | 8184, NetValues({1, 2})));
    put("camera.bin", 0, WriteNetMessage(16400, 0, NetValues({1, 2, 3, 4, 5, 6, 7})));
    put("screen.bin", 0, WriteNetMessage(36902, 0, NetValues({14, 0, 0, 1, 2})));
    put("puzzle.bin", 0, WriteNetMessage(36904, 0, NetValues({0, 1007, 1})));
    put("lost.bin", 0, WriteNetMessage(12301, 0));
    std::vector<uint8_t> lying = WriteNetMessage(4100, 0, NetText("short"));
    // The size field claims 4000 bytes for a message carrying only "short".
    SetNetMessageSize(lying, 4000);
    put("lying-size.bin", 0, lying);
}

// Exits 2 on bad usage, 1 if any seed failed and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seed_corpus DIR\n");
        return 2;
    }
    // Must be set before the first seed function, since Put builds every path from it.
    gRoot = argv[1];
    LibrarySeeds();
    TgaSeeds();
    GifSeeds();
    TravelStripSeeds();
    JpegSeeds();
    FontSeeds();
    ScriptSeeds();
    ProfileSeeds();
    RegistrySeeds();
    ResourceSeeds();
    ResourceScriptSeeds();
    CaptionSeeds();
    DialogTemplateSeeds();
    GameStateSeeds();
    SaveAndPlayerSeeds();
    WorldSeeds();
    FlicSeeds();
    SoundSeeds();
    MidiSeeds();
    FooterSeeds();
    MovieCaptionSeeds();
    SubtitleSeeds();
    SmackerSeeds();
    HelpSeeds();
    JigsawStateSeeds();
    JigsawTargetSeeds();
    CircuitBoardSeeds();
    ClockStateSeeds();
    KeyShapeSeeds();
    DibSeeds();
    MciDatSeeds();
    MapRecordSeeds();
    ExamSeeds();
    AnimTextureSeeds();
    MovieFileSeeds();
    WorldLoadSeeds();
    SettingsSeeds();
    SongSeeds();
    FooterFileSeeds();
    BrainMazeSeeds();
    TerminalTextSeeds();
    NetMessageSeeds();
    LocalTimeSeeds();
    // Failures do not stop the run, so every seed that could be written is already on disk
    // whatever the status.
    return gFailures == 0 ? 0 : 1;
}
