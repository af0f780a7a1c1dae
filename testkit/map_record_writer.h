// Writes the map records of rooms (rmap.ls members "rNN.dat") and character scenes (cmap.ls
// members "cNN.dat"): the id lists, the program number and the tables the interpreter takes.
#pragma once

#include <cstdint>
#include <vector>

#include "game/camera_state.h"

namespace testkit {

struct NumberedFile {
    int16_t directory = 0;
    int16_t file = 0;
};

// Every list is written with its end mark (-1, or 255 for byte lists) after the values given.
struct RoomSectionSpec {
    std::vector<int16_t> firstList;
    std::vector<int16_t> secondList;
    int16_t script = 0;
    int16_t world = 0;
    std::vector<uint8_t> sounds;
    std::vector<NumberedFile> speech;
    std::vector<NumberedFile> movies;
    std::vector<uint8_t> collisionGroups;
    std::vector<uint8_t> animatedTextures;
    std::vector<int16_t> objects;
    int16_t gamma = 0;
};

// The 28 bytes of a viewer record; the unread bytes are zero.
std::vector<uint8_t> WriteCameraRecord(const CameraState& camera);

// Bytes 0-3 unread, 4-7 the offset of the section, then the viewpoints of 28 bytes each, then
// the section.
std::vector<uint8_t> WriteRoomMap(const std::vector<CameraState>& viewpoints,
                                  const RoomSectionSpec& section);
std::vector<uint8_t> WriteRoomSection(const RoomSectionSpec& section);

struct SceneMapSpec {
    std::vector<int16_t> firstList;
    std::vector<int16_t> secondList;
    int16_t script = 0;
    std::vector<NumberedFile> movies;
    std::vector<NumberedFile> speech;
};

std::vector<uint8_t> WriteSceneMap(const SceneMapSpec& scene);

}  // namespace testkit
