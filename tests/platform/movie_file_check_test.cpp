// Movie files are checked before the decoding library sees them: the container comes from the
// signature among those the caller expects, and the header's counts and sizes must fit the
// file's length. A Smacker jump backwards rewinds the open file rather than opening it again.
#include "platform/movie_file_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/debug_output.h"
#include "platform/headless_backend.h"
#include "platform/movie_decoder.h"
#include "platform/smacker.h"
#include "testkit/movie_writer.h"
#include "testkit/smacker_writer.h"
#include "testkit/temp_drive.h"

namespace {

using plat::MovieContainer;

// Writes value little-endian into the four bytes from at onwards, so 0xFFFFFF gives FF FF FF 00;
// the bytes must already exist.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A Smacker movie of 16 by 8 whose frames 0 to 2 each have the matching colour as palette entry 0,
// as the jump test reads back.
std::vector<uint8_t> KitSmacker() {
    return testkit::WriteSmackerFile(16, 8, 50, {{63, 0, 0}, {0, 63, 0}, {10, 20, 30}});
}

// A bare 104-byte header that claims 16.7 million frames.
std::vector<uint8_t> HostileSmacker() {
    // Width 16 at offset 4, height 8 at 8 and a frame count of 0xFFFFFF, 16777215, at 12, with
    // every table after them zero.
    std::vector<uint8_t> bytes(104, 0);
    std::memcpy(bytes.data(), "SMK2", 4);
    Put32(bytes, 4, 16);
    Put32(bytes, 8, 8);
    Put32(bytes, 12, 0xFFFFFF);
    return bytes;
}

// damage alters a fresh copy of the kit's movie; fits is whether the check must accept what is
// left.
struct SmackerCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    bool fits;
};

TEST(MovieFileCheckTest, SmackerHeadersMustFitTheFile) {
    // The offsets are those of the kit's header: width 4, height 8, frames 12, the tree fields at
    // 52 and 56, and the first frame's size at 104, just past the header.
    const std::vector<SmackerCase> cases = {
        {"the kit's movie", [](std::vector<uint8_t>&) {}, true},
        {"millions of frames", [](std::vector<uint8_t>& b) { Put32(b, 12, 0xFFFFFF); }, false},
        {"no frames", [](std::vector<uint8_t>& b) { Put32(b, 12, 0); }, false},
        {"trees beyond the end", [](std::vector<uint8_t>& b) { Put32(b, 52, 0x7FFFFFFF); }, false},
        {"a decoded tree far larger than its bits",
         [](std::vector<uint8_t>& b) { Put32(b, 56, 0xFFFFFFF0); }, false},
        {"a frame beyond the end", [](std::vector<uint8_t>& b) { Put32(b, 104, 0x7FFFFFF0); },
         false},
        {"no width", [](std::vector<uint8_t>& b) { Put32(b, 4, 0); }, false},
        {"a huge height", [](std::vector<uint8_t>& b) { Put32(b, 8, 1u << 20); }, false},
        {"a cut header", [](std::vector<uint8_t>& b) { b.resize(100); }, false},
    };
    for (const SmackerCase& c : cases) {
        std::vector<uint8_t> bytes = KitSmacker();
        c.damage(bytes);
        std::string why;
        EXPECT_EQ(plat::CheckSmackerHeader(bytes, bytes.size(), why), c.fits)
            << c.name << ": " << why;
        // A refusal always comes with a reason, an acceptance with none.
        EXPECT_EQ(why.empty(), c.fits) << c.name;
    }
    // The whole table is held against the length the file really has, not the bytes given.
    std::vector<uint8_t> bytes = KitSmacker();
    std::string why;
    // The tables must fit within the length passed, not the size of the vector: one byte short of
    // the real length is refused.
    EXPECT_FALSE(plat::CheckSmackerHeader(bytes, bytes.size() - 1, why));
}

TEST(MovieFileCheckTest, TheContainerComesFromTheSignature) {
    // The literal's bytes, zeros included, without its terminator.
    auto head = []<size_t N>(const char(&text)[N]) {
        return std::vector<uint8_t>(text, text + N - 1);
    };
    EXPECT_EQ(plat::IdentifyMovieContainer(head("SMK2xxxx")), MovieContainer::Smacker);
    EXPECT_EQ(plat::IdentifyMovieContainer(head("SMK4xxxx")), MovieContainer::Smacker);
    // For RIFF files the form type at offset 8 decides: AVI and WAVE are known, RMID is not a
    // movie.
    EXPECT_EQ(plat::IdentifyMovieContainer(head("RIFF\1\0\0\0AVI LIST")), MovieContainer::Avi);
    EXPECT_EQ(plat::IdentifyMovieContainer(head("RIFF\1\0\0\0WAVEfmt ")), MovieContainer::Wave);
    // The MPEG pack start code and the video sequence start code give the two MPEG kinds.
    EXPECT_EQ(plat::IdentifyMovieContainer(head("\0\0\1\xBA")), MovieContainer::Mpeg);
    EXPECT_EQ(plat::IdentifyMovieContainer(head("\0\0\1\xB3")), MovieContainer::MpegVideo);
    EXPECT_EQ(plat::IdentifyMovieContainer(head("RIFF\1\0\0\0RMID")), MovieContainer::Unknown);
    // Three bytes are too short for a four-byte signature.
    EXPECT_EQ(plat::IdentifyMovieContainer(head("SMK")), MovieContainer::Unknown);
    EXPECT_EQ(plat::IdentifyMovieContainer({}), MovieContainer::Unknown);
    EXPECT_STREQ(plat::MovieDemuxerName(MovieContainer::Smacker), "smk");
    EXPECT_EQ(plat::MovieDemuxerName(MovieContainer::Unknown), nullptr);
}

class MovieOpenTest : public testing::Test {
protected:
    // Stores bytes as a file on drive C:, whose host path drive_.Host gives for the decoder calls.
    void Put(const char* name, const std::vector<uint8_t>& bytes) {
        drive_.Put(name, std::string(bytes.begin(), bytes.end()));
    }
    plat::ScopedBackend backend_{std::make_unique<plat::HeadlessBackend>()};
    testkit::TempDrive drive_{'C'};
};

#ifdef WARDHALL_HAVE_FFMPEG

TEST_F(MovieOpenTest, AHostileSmackerHeaderIsRefusedBeforeAnyDecoderOpens) {
    Put("HOSTILE.SMK", HostileSmacker());
    plat::ScopedDebugCapture capture;
    // Both the decoder and the game-facing SmackOpen refuse, and no Smacker is left open.
    EXPECT_EQ(plat::OpenSmackerDecoder(drive_.Host("HOSTILE.SMK")), nullptr);
    EXPECT_EQ(plat::SmackOpen("C:\\HOSTILE.SMK", 0, -1), nullptr);
    EXPECT_EQ(plat::OpenSmackCount(), 0);
    // The refusal is the check's, made before the library was handed the file.
    EXPECT_TRUE(capture.Contains("refused before decoding: 16777215 frames")) << capture.Text();
}

TEST_F(MovieOpenTest, ASmackerJumpBackRewindsTheOpenFile) {
    const std::vector<testkit::SmackerColor> colours = {{63, 0, 0}, {0, 63, 0}, {10, 20, 30}};
    Put("MOVIE.SMK", testkit::WriteSmackerFile(16, 8, 50, colours));
    std::unique_ptr<plat::SmackerDecoder> decoder =
        plat::OpenSmackerDecoder(drive_.Host("MOVIE.SMK"));
    ASSERT_NE(decoder, nullptr);
    auto rgb = [](testkit::SmackerColor c) {
        return static_cast<uint32_t>(testkit::SmackerComponent(c.red)) << 16 |
               static_cast<uint32_t>(testkit::SmackerComponent(c.green)) << 8 |
               testkit::SmackerComponent(c.blue);
    };
    plat::SmackerFrame frame;
    // Frame 2 is decoded first, so every frame after it is a jump backwards.
    ASSERT_TRUE(decoder->Decode(2, frame));
    EXPECT_EQ(frame.palette[0], rgb(colours[2]));
    // Gone from the folder: a jump that opened the file again would fail.
    ASSERT_EQ(std::remove(drive_.Host("MOVIE.SMK").c_str()), 0);
    // With the file gone, each frame still comes back with its own palette and 16 × 8 indices.
    for (uint32_t n : {0u, 1u, 0u}) {
        ASSERT_TRUE(decoder->Decode(n, frame)) << n;
        EXPECT_EQ(frame.palette[0], rgb(colours[n])) << n;
        EXPECT_EQ(frame.indices.size(), 16u * 8u);
    }
}

// The offset of a tag in the bytes, or the size when it is missing.
size_t Find(const std::vector<uint8_t>& bytes, const char* tag) {
    // std::search returns end when the tag is absent, which gives bytes.size(); tag must have at
    // least four characters.
    return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), tag, tag + 4) -
                               bytes.begin());
}

TEST_F(MovieOpenTest, AviHeadersMustFitTheFile) {
    testkit::TestMovieOptions options;
    options.container = "avi";
    options.frames = 5;
    if (!testkit::WriteTestMovie(drive_.Host("KIT.AVI"), options))
        GTEST_SKIP() << "no FFmpeg encoders in this build";
    const std::string text = drive_.Get("KIT.AVI");
    const std::vector<uint8_t> kit(text.begin(), text.end());
    // Offset of the picture stream header's type; that header's frame count lies 32 bytes further
    // on, as in the AVI stream header layout.
    const size_t video = Find(kit, "vids");
    ASSERT_LT(video, kit.size());
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
    };
    // Offsets follow the AVI layout: header list size at 16, main header size at 28, total frames
    // at 48 and width at 64.
    const std::vector<Case> cases = {
        {"millions of frames in the main header", 48, 0x7FFFFFFF},
        {"a header list beyond the end", 16, 0x7FFFFFF0},
        {"a main header beyond its list", 28, 0x7FFFFFF0},
        {"millions of frames in the picture stream", video + 32, 0x7FFFFFFF},
        {"a huge picture", 64, 1u << 20},
    };
    std::string why;
    // The unaltered movie both passes the check and opens.
    EXPECT_TRUE(plat::CheckAviHeader(kit, kit.size(), why)) << why;
    EXPECT_NE(plat::OpenMovieDecoder(drive_.Host("KIT.AVI"), {MovieContainer::Avi}), nullptr);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = kit;
        Put32(bytes, c.at, c.value);
        // why is not cleared between cases; only the result is checked.
        EXPECT_FALSE(plat::CheckAviHeader(bytes, bytes.size(), why)) << c.name;
        Put("BAD.AVI", bytes);
        plat::ScopedDebugCapture capture;
        EXPECT_EQ(plat::OpenMovieDecoder(drive_.Host("BAD.AVI"), {MovieContainer::Avi}), nullptr)
            << c.name;
        // The decoder open refuses on the check's grounds, as the captured text shows.
        EXPECT_TRUE(capture.Contains("refused before decoding")) << c.name;
    }
}

TEST_F(MovieOpenTest, AFileOfAnotherKindThanExpectedIsNotHandedToTheLibrary) {
    if (!testkit::WriteTestMovie(drive_.Host("REAL.MPG")))
        GTEST_SKIP() << "no FFmpeg encoders in this build";
    EXPECT_NE(plat::OpenMovieDecoder(drive_.Host("REAL.MPG"), {MovieContainer::Mpeg}), nullptr);
    plat::ScopedDebugCapture capture;
    // A real MPEG is refused when the caller expects another kind.
    EXPECT_EQ(plat::OpenMovieDecoder(drive_.Host("REAL.MPG"), {MovieContainer::Wave}), nullptr);
    EXPECT_EQ(plat::OpenMovieDecoder(drive_.Host("REAL.MPG"), {MovieContainer::Avi}), nullptr);
    EXPECT_TRUE(capture.Contains("not a kind of movie expected here")) << capture.Text();
    Put("SMACKER.MPG", KitSmacker());
    // The kind comes from the bytes, not the name: Smacker content named .MPG is refused where
    // MPEG is expected.
    EXPECT_EQ(plat::OpenMovieDecoder(drive_.Host("SMACKER.MPG"), {MovieContainer::Mpeg}), nullptr);
}

// Joined MPEG streams are valid, and a second part may carry its sound in fewer channels than the
// header announced: the sound is converted from what each frame holds.
TEST_F(MovieOpenTest, SoundThatChangesItsChannelsMidwayKeepsPlaying) {
    testkit::TestMovieOptions options;
    options.frames = 10;
    if (!testkit::WriteTestMovie(drive_.Host("STEREO.MPG"), options))
        GTEST_SKIP() << "no FFmpeg encoders in this build";
    options.channels = 1;
    ASSERT_TRUE(testkit::WriteTestMovie(drive_.Host("MONO.MPG"), options));
    // Concatenating the bytes joins the two streams into one file.
    drive_.Put("JOINED.MPG", drive_.Get("STEREO.MPG") + drive_.Get("MONO.MPG"));
    std::unique_ptr<plat::MovieDecoder> movie =
        plat::OpenMovieDecoder(drive_.Host("JOINED.MPG"), {MovieContainer::Mpeg});
    ASSERT_NE(movie, nullptr);
    std::vector<int16_t> sound;
    // Advancing to 2000 ms in 100 ms steps, 21 calls, covers both parts.
    for (uint32_t ms = 0; ms <= 2000; ms += 100)
        movie->AdvanceTo(ms);
    movie->TakeSound(sound);
    // Both parts are heard: well over the first part's 0.4 s of stereo at 22 kHz.
    EXPECT_GT(sound.size(), 22050u * 2 * 6 / 10);
}

#endif

}  // namespace
