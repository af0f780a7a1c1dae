/*
 * Serialises room and scene map records with ByteWriter. A camera record is a fixed run of 16- and
 * 32-bit fields. Each list is its items followed by a terminator: 0xFFFF after words and file
 * pairs, and 255 after bytes. A room map starts with a header giving the section's offset, then
 * the camera records and the section.
 */
#include "testkit/map_record_writer.h"

#include "testkit/byte_writer.h"

namespace testkit {

namespace {

// A value of -1 is written as the same word as the terminator.
void WordList(ByteWriter& out, const std::vector<int16_t>& values) {
    for (int16_t value : values)
        out.U16(static_cast<uint16_t>(value));
    out.U16(0xFFFF);
}

void ByteList(ByteWriter& out, const std::vector<uint8_t>& values) {
    for (uint8_t value : values)
        out.U8(value);
    out.U8(255);
}

// Each entry is a directory number and then a file number, and a single 0xFFFF follows the last
// pair.
void FileList(ByteWriter& out, const std::vector<NumberedFile>& files) {
    for (const NumberedFile& f : files) {
        out.U16(static_cast<uint16_t>(f.directory));
        out.U16(static_cast<uint16_t>(f.file));
    }
    out.U16(0xFFFF);
}

}  // namespace

// The record is 28 bytes: seven 16-bit fields, three 32-bit fields and a final 16-bit one, with
// zeros in the fourth word and the third long.
std::vector<uint8_t> WriteCameraRecord(const CameraState& camera) {
    ByteWriter out;
    out.U16(static_cast<uint16_t>(camera.x));
    out.U16(static_cast<uint16_t>(camera.z));
    out.U16(static_cast<uint16_t>(camera.height));
    out.U16(0);
    out.U16(static_cast<uint16_t>(camera.yaw));
    out.U16(static_cast<uint16_t>(camera.pitch));
    out.U16(static_cast<uint16_t>(camera.restHeight));
    out.U32(static_cast<uint32_t>(camera.lowerLimit));
    out.U32(static_cast<uint32_t>(camera.upperLimit));
    out.U32(0);
    out.U16(static_cast<uint16_t>(camera.stair));
    return out.Take();
}

std::vector<uint8_t> WriteRoomSection(const RoomSectionSpec& s) {
    ByteWriter out;
    WordList(out, s.firstList);
    WordList(out, s.secondList);
    out.U16(static_cast<uint16_t>(s.script));
    out.U16(static_cast<uint16_t>(s.world));
    ByteList(out, s.sounds);
    FileList(out, s.speech);
    FileList(out, s.movies);
    ByteList(out, s.collisionGroups);
    ByteList(out, s.animatedTextures);
    WordList(out, s.objects);
    out.U16(static_cast<uint16_t>(s.gamma));
    return out.Take();
}

std::vector<uint8_t> WriteRoomMap(const std::vector<CameraState>& viewpoints,
                                  const RoomSectionSpec& section) {
    ByteWriter out;
    out.U32(0);
    // The section's offset is 8 header bytes plus 28 per camera record, so two viewpoints give 64.
    out.U32(static_cast<uint32_t>(8 + 28 * viewpoints.size()));
    for (const CameraState& camera : viewpoints)
        out.Bytes(WriteCameraRecord(camera));
    out.Bytes(WriteRoomSection(section));
    return out.Take();
}

std::vector<uint8_t> WriteSceneMap(const SceneMapSpec& s) {
    ByteWriter out;
    WordList(out, s.firstList);
    WordList(out, s.secondList);
    out.U16(static_cast<uint16_t>(s.script));
    // Movies come before speech here, the opposite of the room section's order.
    FileList(out, s.movies);
    FileList(out, s.speech);
    return out.Take();
}

}  // namespace testkit
