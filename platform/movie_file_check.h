// The checks a movie file passes before the decoding library sees it. The library trusts a
// header's counts: a 104-byte Smacker file claiming millions of frames has it build an index
// entry per frame, and its probe of every format reads any file as whatever it resembles. So the
// container is taken from the file's signature, among those the caller expects, its header's
// counts and sizes are held against the file's length, and the library is then told that one
// container's demuxer.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

namespace plat {

enum class MovieContainer {
    Unknown,
    Smacker,    // "SMK2" / "SMK4"
    Avi,        // RIFF "AVI "
    Wave,       // RIFF "WAVE"
    Mpeg,       // an MPEG program stream (pack header), DVD's VOB files too
    MpegVideo,  // a bare MPEG video stream (sequence header)
};

// What the first bytes of a file name; Unknown for anything else.
MovieContainer IdentifyMovieContainer(std::span<const uint8_t> head);

// The decoding library's name of the container's demuxer; null for Unknown.
const char* MovieDemuxerName(MovieContainer container);

// Whether the header at the start of 'head' (the file's first bytes, as many as the check needs)
// fits a file of fileLength bytes; 'why' tells what does not.
bool CheckSmackerHeader(std::span<const uint8_t> head, uint64_t fileLength, std::string& why);
bool CheckAviHeader(std::span<const uint8_t> head, uint64_t fileLength, std::string& why);
bool CheckWaveHeader(std::span<const uint8_t> head, uint64_t fileLength, std::string& why);
bool CheckMpegHeader(std::span<const uint8_t> head, uint64_t fileLength, std::string& why);

// Reads the file's head, names its container and checks its header: the container when it is
// one of 'accepted' and passes, else Unknown with a debug line that says why.
MovieContainer CheckMovieFile(const std::string& hostPath,
                              std::initializer_list<MovieContainer> accepted);

}  // namespace plat
