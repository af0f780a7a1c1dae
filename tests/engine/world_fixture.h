// Puts the kit's world files on a temporary drive for the engine tests.
#pragma once

#include <filesystem>
#include <string>

#include "engine/anim_texture.h"
#include "engine/texture_library.h"
#include "testkit/temp_drive.h"
#include "testkit/world_writer.h"

namespace enginetest {

// Writes 'files' as <dir>/<stem>.* below the drive's root (making the directory).
inline void PutWorld(const testkit::TempDrive& drive, const testkit::WorldFiles& files,
                     const std::string& dir, const std::string& stem) {
    std::filesystem::create_directories(drive.Host(dir));
    ASSERT_TRUE(testkit::WriteWorldFiles(files, drive.Host(dir), stem));
}

inline void PutFile(const testkit::TempDrive& drive, const std::string& relative,
                    const std::vector<uint8_t>& bytes) {
    drive.Put(relative, std::string(bytes.begin(), bytes.end()));
}

// Makes the room's first image animated: an animation of four 8 x 8 frames, each one colour
// (10 + frame), 'periodMs' apart, looping over texture 0.
inline void AnimateFirstImage(testkit::WorldFiles& room, int periodMs) {
    room.map->images[0].flags |= kImageAnimated;
    room.map->images[0].animNumber = 0;
    testkit::AtmAnimation animation;
    animation.width = animation.height = 8;
    animation.playFlags = kAnimLoop;
    animation.textureNumber = 0;
    animation.stream.width = animation.stream.height = 8;
    animation.stream.periodMs = periodMs;
    for (int f = 0; f < 4; ++f) {
        testkit::AtmFrame frame;
        frame.codeTable = f == 0;
        frame.symbols = {static_cast<uint16_t>(0x0300 | (10 + f))};  // fill 4 blocks
        animation.stream.frames.push_back(frame);
    }
    room.atm = testkit::AtmFile{{animation}};
}

}  // namespace enginetest
