#include "testkit/sample_game.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "core/byte_reader.h"
#include "core/disc_locator.h"
#include "core/program_resources.h"
#include "game/camera_state.h"
#include "platform/resource_module.h"
#include "testkit/font_writer.h"
#include "testkit/gif_writer.h"
#include "testkit/library_writer.h"
#include "testkit/map_record_writer.h"
#include "testkit/puzzle_data.h"
#include "testkit/rgb_image.h"
#include "testkit/script_assembler.h"
#include "testkit/smacker_writer.h"
#include "testkit/tga_writer.h"
#include "testkit/world_writer.h"

namespace testkit {

namespace {

namespace fs = std::filesystem;

constexpr char kDefaults[] =
    "[VERSIONINFO]\r\nVersion=1.0\r\nBuild=1\r\n"
    "[DIGI]\r\nVolume=100\r\nMute=No\r\nStreamVolume=80\r\nMovieVolume=100\r\n"
    "[MIDI]\r\nVolume=75\r\nMute=Yes\r\n"
    "[SYSTEM]\r\nLastPlayer=\r\nVideoMode=6\r\nMasterVolume=80\r\nMute=No\r\n"
    "[PREF]\r\nCaptioning=On\r\nHints=On\r\n"
    "[ROOM3D]\r\nSize=0\r\nWalkingSpeed=Med\r\nRasterMode=3\r\n3DSound=3\r\n"
    "[CD_MAP]\r\nDisk1=D\r\n"
    "[VIDEO]\r\nVIDTYPE=0\r\n";

// A program whose set-up entry (0) sets one byte variable to 1 and whose per-pass entry (1)
// sets another (none for -1).
std::string TwoEntryProgram(int setUpVar, int passVar) {
    std::string text = "entry 0\nSETB " + std::to_string(setUpVar) + " 1\nSTOP\nentry 1\n";
    if (passVar >= 0) text += "SETB " + std::to_string(passVar) + " 1\n";
    return text + "STOP\n";
}

constexpr uint32_t kArrowKey = 0xFFFF00FFu;  // 255, 0, 255: see-through
constexpr uint32_t kWaitKey = 0xFC00FC;      // 252, 0, 252: see-through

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

// Two frames of an arrow, the second a shade lighter, on the see-through colour.
std::string ArrowPointer() {
    constexpr int kSize = 16;
    RgbImage strip(2 * kSize, kSize, kArrowKey);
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
    return Text(WriteTga(strip, TgaOptions{}));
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

// The program's own bitmap font, read from its resources, as an anti-aliased font: every lit
// pixel fully covered.
std::string InterfaceFont() {
    std::unique_ptr<plat::ResourceModule> module =
        plat::ResourceModule::Deserialize(gProgramResourceData, gProgramResourceSize);
    const plat::ResourceEntry* entry =
        module != nullptr ? module->Find("TARNFONT", 30008) : nullptr;
    AaFontGlyphs font;
    if (entry == nullptr) return {};
    const std::span<const uint8_t> bytes(entry->data);
    ByteReader header(bytes);
    const int stripBytes = header.U16();
    const int height = header.U8();
    int xs[256];
    for (int& x : xs)
        x = header.U16();
    int widths[256];
    for (int& w : widths)
        w = header.U8();
    constexpr size_t kHeaderSize = 772;
    if (header.Failed() || bytes.size() < kHeaderSize + static_cast<size_t>(stripBytes) * height)
        return {};
    const uint8_t* strip = bytes.data() + kHeaderSize;
    font.SetLineHeight(height);
    for (int c = 1; c < 256; ++c) {
        if (widths[c] == 0) continue;
        std::vector<std::string> art;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = xs[c]; x < xs[c] + widths[c]; ++x) {
                const size_t at = static_cast<size_t>(y) * stripBytes + x / 8;
                const bool lit = x / 8 < stripBytes && (strip[at] & (0x80 >> (x % 8))) != 0;
                row += lit ? '#' : '.';
            }
            art.push_back(row);
        }
        font.glyphs[c] = AaGlyph::FromArt(static_cast<uint8_t>(widths[c]), art);
    }
    font.glyphs[' '] = AaGlyph::FromArt(static_cast<uint8_t>(widths[' '] ? widths[' '] : 4), {});
    return Text(WriteAaFont(font));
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

// A logo that fades from black to gold and back.
std::vector<uint8_t> LogoMovie() {
    std::vector<SmackerColor> frames;
    for (int n = 0; n < kSampleLogoFrames; ++n) {
        const int level = n < kSampleLogoFrames / 2 ? n : kSampleLogoFrames - 1 - n;
        const auto part = [&](int full) {
            return static_cast<uint8_t>(full * level / (kSampleLogoFrames / 2 - 1));
        };
        frames.push_back({part(60), part(44), part(12)});
    }
    return WriteSmackerFile(320, 240, kSampleLogoMsPerFrame, frames);
}

}  // namespace

std::string SampleDriveTable(const fs::path& folder) {
    std::error_code error;
    const fs::path root = fs::absolute(folder, error);
    return "C=" + root.string() + ",fixed,WARDHALL;D=" + (root / "CD").string() +
           ",cdrom,ZELTDEMO1";
}

bool WriteSampleGame(const fs::path& folder) {
    std::error_code error;
    fs::create_directories(folder / "CD" / "DATA", error);
    if (error) return false;
    const std::string font = InterfaceFont();
    const std::string roomProgram =
        Program(TwoEntryProgram(kSampleRoomSetUpVar, kSampleRoomPassVar));
    const std::string sceneProgram =
        Program(TwoEntryProgram(kSampleSceneSetUpVar, kSampleScenePassVar));
    const std::string boxProgram = Program(TwoEntryProgram(kSampleBoxRoomSetUpVar, -1));
    if (font.empty() || roomProgram.empty() || sceneProgram.empty() || boxProgram.empty())
        return false;

    RoomSectionSpec testRoom;  // room 0 runs test.ls's program and loads no world
    RoomSectionSpec boxRoom;
    boxRoom.script = kSampleBoxRoom;
    boxRoom.world = kSampleBoxRoomWorld;
    SceneMapSpec scene;
    scene.script = kSampleScene;
    const std::vector<CameraState> viewpoints = {Viewpoint(0, 0, 0), Viewpoint(0, 0, 90)};
    char sceneMember[16];
    std::snprintf(sceneMember, sizeof sceneMember, "c%02d.dat", kSampleScene);
    char boxMember[16];
    std::snprintf(boxMember, sizeof boxMember, "r%02d.dat", kSampleBoxRoom);

    bool ok = Put(folder / "Default.ini", kDefaults) &&
              Put(folder / "drives.txt", SampleDriveTable(folder) + "\n") &&
              Put(folder / "CD" / "DATA" / "QuorLogo.smk", Text(LogoMovie())) &&
              Put(folder / "DakHelp.CMD", Text(SampleHelpFile()));
    ok = ok && WriteLibraryFile((folder / "GRAPHICS.LS").string(), {{"tile.tga", DialogTexture()},
                                                                    {"ARROW.TGA", ArrowPointer()},
                                                                    {"WAIT.GIF", WaitPointer()}});
    ok = ok && WriteLibraryFile((folder / "fonts.ls").string(),
                                {{"bed12W.mfa", font}, {"bed16.mfa", font}, {"bed24.mfa", font}});
    ok = ok && WriteLibraryFile((folder / "rmap.ls").string(),
                                {{"r00.dat", Text(WriteRoomMap(viewpoints, testRoom))},
                                 {boxMember, Text(WriteRoomMap(viewpoints, boxRoom))}});
    ok = ok && WriteLibraryFile((folder / "test.ls").string(), {{"test.dat", roomProgram}});
    ok = ok && WriteLibraryFile((folder / "room.ls").string(), {{boxMember, boxProgram}});
    // The box room's world: the files <dir>.* in its data folder on the disc (the stem of its
    // file 0, <dir>\<dir>.000).
    const std::string worldDir = DataDirName(kSampleBoxRoomWorld);
    const fs::path worldFolder = folder / "CD" / "DATA" / worldDir;
    fs::create_directories(worldFolder, error);
    WorldFiles box = MakeBoxRoom({.half = 20, .textureSide = 64});
    box.map->images[0] = StoneWall();
    ok = ok && !error && WriteWorldFiles(box, worldFolder.string(), worldDir);
    ok = ok && WriteLibraryFile((folder / "cmap.ls").string(),
                                {{sceneMember, Text(WriteSceneMap(scene))}});
    ok = ok && WriteLibraryFile((folder / "char.ls").string(), {{sceneMember, sceneProgram}});
    ok = ok && WritePuzzleLibraries(folder);
    return ok;
}

}  // namespace testkit
