#include "testkit/exchange_sample.h"

#include <cstdio>
#include <system_error>

#include "core/disc_locator.h"
#include "testkit/map_record_writer.h"
#include "testkit/sample_game.h"
#include "testkit/script_assembler.h"
#include "testkit/world_writer.h"

namespace testkit {

namespace {

namespace fs = std::filesystem;

std::string N(int n) {
    return std::to_string(n);
}

std::string Text(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

bool AddProgram(const std::string& member, const std::string& text,
                std::vector<LibraryMember>& programs) {
    const ScriptAssembly assembled = AssembleScript(text);
    if (!assembled.ok) {
        std::fprintf(stderr, "sample exchange: %s: %s\n", member.c_str(), assembled.error.c_str());
        return false;
    }
    programs.push_back({member, Text(assembled.program)});
    return true;
}

// A 64 x 64 texture image on a ramp palette from 'dark' to 'light' (0xRRGGBB), lit texels at
// index 200 and the others at 110 (the world's shading darkens the low end of a ramp).
template <typename Lit>
MapImage RampImage(uint32_t dark, uint32_t light, Lit lit) {
    constexpr int kSide = 64;
    MapImage image;
    image.width = image.height = kSide;
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            const int from = static_cast<int>(dark >> (16 - 8 * c)) & 0xFF;
            const int to = static_cast<int>(light >> (16 - 8 * c)) & 0xFF;
            image.palette[4 * i + c] = static_cast<uint8_t>(from + (to - from) * i / 255);
        }
    image.indices.resize(kSide * kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            image.indices[static_cast<size_t>(y) * kSide + x] = lit(x, y) ? 200 : 110;
    return image;
}

// The switchboard's world: a room papered in green trellis, a parquet floor and a plain ceiling,
// and in its library four more textures of the switchboard's jacks that no face shows: ten in
// all, so that its load moves the progress window on after the fifth.
WorldFiles SwitchboardWorld() {
    WorldFiles world = MakeBoxRoom({.half = 20, .textureSide = 64});
    world.map->images.clear();
    world.map->textures.clear();
    world.map->priority.clear();
    const uint32_t papers[4][2] = {
        {0x102818, 0x60B080}, {0x142C1C, 0x68B888}, {0x0C2414, 0x58A878}, {0x183020, 0x70C090}};
    for (const auto& paper : papers)
        world.map->images.push_back(RampImage(paper[0], paper[1], [](int x, int y) {
            return (x + y) % 16 < 3 || (x - y + 64) % 16 < 3;
        }));
    world.map->images.push_back(RampImage(0x301808, 0xC08048, [](int x, int y) {
        return ((x / 16 + y / 32) % 2 == 0) != (x % 16 == 0);
    }));
    world.map->images.push_back(
        RampImage(0x605848, 0xF0E8D0, [](int x, int y) { return (x + y) % 32 != 0; }));
    for (int face = 0; face < 4; ++face)
        world.map->images.push_back(
            RampImage(0x080808, 0xB09060 + 0x080808 * face, [face](int x, int y) {
                const int cx = x % 8, cy = y % (8 + face);
                return !(cx >= 2 && cx <= 5 && cy >= 2 && cy <= 5);
            }));
    for (int t = 0; t < kSampleSwitchboardTextures; ++t) {
        world.map->textures.push_back(MapTexture{.images = {t, 0, 0}});
        world.map->priority.push_back(t);
    }
    world.xyz->textureCount = kSampleSwitchboardTextures;
    // The room's six faces: the four walls papered, face 2 the floor, face 3 the ceiling.
    const int faceTexture[6] = {0, 1, 4, 5, 2, 3};
    for (int f = 0; f < 6; ++f)
        world.bsp->polygons[f].texture = faceTexture[f];
    return world;
}

}  // namespace

// The replies of a CHOICE opcode, each in quotes after a blank.
template <size_t kCount>
std::string Quoted(const char* const (&replies)[kCount]) {
    std::string text;
    for (const char* reply : replies)
        text += std::string(" \"") + reply + "\"";
    return text;
}

std::string OperatorSceneProgram() {
    // The hotel's picture stands for the exchange while she talks.
    std::string text = "entry 0\n SETB " + N(kSampleOperatorSetUpVar) + " 1\n TITLE 2\n";
    for (int topic = 4; topic <= 14; ++topic)
        text += " SETTOPIC " + N(topic) + " 1\n";
    return text +
           "ask:\n"
           " CHOICE4 \"" +
           std::string(kSampleOperatorReplies[0]) + "\" \"" + kSampleOperatorReplies[1] +
           "\" \"^1 " + kSampleOperatorReplies[2] + "\" \"" + kSampleOperatorReplies[3] +
           "\"\n"
           " JREPLY 2 through\n"
           " JREPLY 4 bye\n"
           " JMP ask\n"
           "through:\n"
           " CHOICE5" +
           Quoted(kSampleOperatorPutThrough) +
           "\n"
           " JREPLY 3 switchboard\n"
           " JREPLY 5 bye\n"
           " JMP ask\n"
           "switchboard:\n SETB " +
           N(kSampleOperatorPutThroughVar) + " 1\n ROOM " + N(kSampleSwitchboardRoom) +
           " 1\n STOP\n"
           "bye:\n ROOM " +
           N(kSampleBoxRoom) + " 1\n STOP\nentry 1\n STOP\n";
}

std::string SwitchboardRoomProgram() {
    std::string text = "entry 0\n";
    for (int i = 0; i < kSampleTokenCount; ++i)
        text += " SETITEM " + N(kSampleFirstToken + i) + " 1\n";
    return text + " SETB " + N(kSampleSwitchboardSetUpVar) + " 1\n STOP\nentry 1\n STOP\n";
}

bool AddSampleExchange(const fs::path& folder, const std::vector<CameraState>& viewpoints,
                       StoryMembers& out) {
    char member[16];
    std::snprintf(member, sizeof member, "c%02d.dat", kSampleOperatorScene);
    SceneMapSpec scene;
    scene.script = kSampleOperatorScene;
    out.sceneMaps.push_back({member, Text(WriteSceneMap(scene))});
    bool ok = AddProgram(member, OperatorSceneProgram(), out.scenePrograms);

    std::snprintf(member, sizeof member, "r%02d.dat", kSampleSwitchboardRoom);
    RoomSectionSpec room;
    room.script = kSampleSwitchboardRoom;
    room.world = kSampleSwitchboardWorld;
    out.roomMaps.push_back({member, Text(WriteRoomMap(viewpoints, room))});
    ok = ok && AddProgram(member, SwitchboardRoomProgram(), out.roomPrograms);
    out.destinations.push_back(kSampleExchangeDestination);
    out.destinations.push_back(kSampleSwitchboardDestination);

    const std::string worldDir = DataDirName(kSampleSwitchboardWorld);
    const fs::path worldFolder = folder / "CD" / "DATA" / worldDir;
    std::error_code error;
    fs::create_directories(worldFolder, error);
    return ok && !error && WriteWorldFiles(SwitchboardWorld(), worldFolder.string(), worldDir);
}

}  // namespace testkit
