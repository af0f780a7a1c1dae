/*
 * Screens a movie file before the decoding library opens it. CheckMovieFile reads up to the first
 * 256 KiB, names the container by its signature, refuses any container the caller does not accept,
 * then runs that container's header check, which holds claimed counts and sizes against the real
 * file length. For Smacker it first rereads a larger head when the frame table lies beyond it.
 * Every check reads through Fields, whose out-of-range reads give 0 and set a flag tested at the
 * end, and puts the reason for a refusal into the 'why' string that CheckMovieFile logs.
 */
#include "platform/movie_file_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/debug_output.h"

namespace plat {
namespace {

// Little-endian fields of the head; out of range reads give 0 and mark the cursor failed.
class Fields {
public:
    explicit Fields(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    uint32_t U32(size_t at) {
        // Tests 'at' first and then the remaining count, so a huge 'at' cannot overflow at + 4;
        // with 10 bytes, at 8 fails because only 2 remain.
        if (at > bytes_.size() || bytes_.size() - at < 4) {
            failed_ = true;
            return 0;
        }
        return static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<uint32_t>(bytes_[at + 2]) << 16 |
               static_cast<uint32_t>(bytes_[at + 3]) << 24;
    }
    // Unlike U32, a miss here only answers false and does not mark the cursor failed.
    bool Tag(size_t at, const char* tag) const {
        return at <= bytes_.size() && bytes_.size() - at >= 4 &&
               std::memcmp(bytes_.data() + at, tag, 4) == 0;
    }
    size_t Size() const { return bytes_.size(); }
    bool Failed() const { return failed_; }

private:
    std::span<const uint8_t> bytes_;
    bool failed_ = false;
};

// Returns false so a check can refuse and return in one statement.
bool Refuse(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

// No movie the game plays is anywhere near this wide or high.
constexpr uint32_t kLargestSide = 4096;

constexpr size_t kSmackerHeaderSize = 104;
// Bit 0 of the header flags; when set, the frame tables hold one entry more than the frame count.
constexpr uint32_t kSmackerRingFrame = 1;
// A frame's size field carries flags in its two low bits.
constexpr uint32_t kSmackerSizeMask = ~3u;

// Each decoded tree takes 4 bytes a leaf and each leaf at least a bit of the packed trees; the
// slack covers the small fixed trees.
constexpr uint64_t kTreeBytesPerPackedByte = 64;
// With 1000 packed bytes, a decoded tree may claim at most 64 * 1000 + 65536 = 129,536 bytes.
constexpr uint64_t kTreeSlack = 65536;

// An AVI frame is at least a chunk header (8 bytes) in the file.
constexpr uint64_t kLeastAviFrameBytes = 8;
constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kChunkHeaderSize = 8;
// The avih data must be at least this long to hold the fields read from it; a shorter one is
// refused.
constexpr size_t kAviMainHeaderSize = 56;
constexpr size_t kWaveFormatSize = 16;
// Chunks walked in a header before giving up.
constexpr int kMostChunks = 256;

// The bytes CheckMovieFile reads to start with; a Smacker frame table may ask for more.
constexpr size_t kHeadBytes = 256 * 1024;

}  // namespace

MovieContainer IdentifyMovieContainer(std::span<const uint8_t> head) {
    Fields f(head);
    if (f.Tag(0, "SMK2") || f.Tag(0, "SMK4")) return MovieContainer::Smacker;
    if (f.Tag(0, "RIFF") && f.Tag(8, "AVI ")) return MovieContainer::Avi;
    if (f.Tag(0, "RIFF") && f.Tag(8, "WAVE")) return MovieContainer::Wave;
    // Both MPEG signatures are the 00 00 01 start-code prefix; BA is a pack header, B3 a video
    // sequence header.
    if (head.size() >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 1) {
        if (head[3] == 0xBA) return MovieContainer::Mpeg;
        if (head[3] == 0xB3) return MovieContainer::MpegVideo;
    }
    return MovieContainer::Unknown;
}

const char* MovieDemuxerName(MovieContainer container) {
    switch (container) {
        case MovieContainer::Smacker:
            return "smk";
        case MovieContainer::Avi:
            return "avi";
        case MovieContainer::Wave:
            return "wav";
        case MovieContainer::Mpeg:
            return "mpeg";
        case MovieContainer::MpegVideo:
            return "mpegvideo";
        case MovieContainer::Unknown:
            break;
    }
    return nullptr;
}

bool CheckSmackerHeader(std::span<const uint8_t> head, uint64_t fileLength, std::string& why) {
    Fields f(head);
    if (head.size() < kSmackerHeaderSize || fileLength < kSmackerHeaderSize)
        return Refuse(why, "the header is cut short");
    const uint32_t width = f.U32(4);
    const uint32_t height = f.U32(8);
    const uint32_t frames = f.U32(12);
    const uint32_t flags = f.U32(20);
    const uint32_t treesSize = f.U32(52);
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide)
        return Refuse(why,
                      "a picture of " + std::to_string(width) + " x " + std::to_string(height));
    if (frames == 0) return Refuse(why, "no frames");
    // A size and a flag byte for every frame, and the ring frame's too.
    const uint64_t entries = static_cast<uint64_t>(frames) + (flags & kSmackerRingFrame);
    // Counted in 64 bits, so no claimed count can wrap. For 10 frames, no ring frame and 1000
    // bytes of trees, this is 104 + 10 * 5 + 1000 = 1154, and any file shorter than that is
    // refused.
    const uint64_t dataStart = kSmackerHeaderSize + entries * 5 + treesSize;
    if (dataStart > fileLength)
        return Refuse(why, std::to_string(frames) + " frames and " + std::to_string(treesSize) +
                               " bytes of trees claimed, more than the file's " +
                               std::to_string(fileLength) + " bytes hold");
    // The four words at 56 to 71 are held against the packed tree size read at 52.
    for (size_t at = 56; at < 72; at += 4) {
        if (f.U32(at) > kTreeBytesPerPackedByte * treesSize + kTreeSlack)
            return Refuse(why, "a decoded tree larger than its packed bits can give");
    }
    // Only the 4-byte sizes are summed, so the head must reach past header plus entries * 4;
    // CheckMovieFile rereads a longer head when the file can hold it.
    if (head.size() < kSmackerHeaderSize + entries * 4)
        return Refuse(why, "the frame table was not read");
    uint64_t total = 0;
    for (uint64_t i = 0; i < entries; ++i)
        total += f.U32(kSmackerHeaderSize + static_cast<size_t>(i) * 4) & kSmackerSizeMask;
    // dataStart is already known to be no more than fileLength, so this subtraction cannot wrap.
    if (total > fileLength - dataStart)
        return Refuse(why, "frames of " + std::to_string(total) + " bytes claimed, more than the " +
                               std::to_string(fileLength - dataStart) + " after the trees");
    return !f.Failed() || Refuse(why, "the header is cut short");
}

bool CheckAviHeader(std::span<const uint8_t> head, uint64_t fileLength, std::string& why) {
    Fields f(head);
    if (!f.Tag(0, "RIFF") || !f.Tag(8, "AVI ")) return Refuse(why, "not an AVI file");
    // The header list comes first; its main header first within it.
    if (!f.Tag(12, "LIST") || !f.Tag(20, "hdrl")) return Refuse(why, "no header list first");
    const uint64_t listSize = f.U32(16);
    // The list must hold at least its 'hdrl' word, and its 20 leading bytes plus its size must end
    // within the file.
    if (listSize < 4 || kRiffHeaderSize + kChunkHeaderSize + listSize > fileLength)
        return Refuse(
            why, "a header list of " + std::to_string(listSize) + " bytes, beyond the file's end");
    // Chunks are walked only within both the list and the bytes actually read.
    const size_t listEnd = static_cast<size_t>(
        std::min<uint64_t>(kRiffHeaderSize + kChunkHeaderSize + listSize, head.size()));
    if (!f.Tag(24, "avih")) return Refuse(why, "no main header");
    const uint32_t mainSize = f.U32(28);
    // The avih data starts at 32: 12 bytes of RIFF header, 8 of LIST header, 4 for 'hdrl' and 8 of
    // avih header.
    if (mainSize < kAviMainHeaderSize || 32 + static_cast<uint64_t>(mainSize) > listEnd)
        return Refuse(why, "a main header that does not fit its list");
    const uint32_t totalFrames = f.U32(32 + 16);
    const uint32_t width = f.U32(32 + 32);
    const uint32_t height = f.U32(32 + 36);
    // Each frame takes at least an 8-byte chunk, so a 1,048,576-byte file may claim at most
    // 131,072 frames.
    if (static_cast<uint64_t>(totalFrames) * kLeastAviFrameBytes > fileLength)
        return Refuse(why, std::to_string(totalFrames) + " frames claimed, more than the file's " +
                               std::to_string(fileLength) + " bytes hold");
    if (width > kLargestSide || height > kLargestSide)
        return Refuse(why,
                      "a picture of " + std::to_string(width) + " x " + std::to_string(height));
    // The stream lists: a picture stream's length is frames, each again at least a chunk.
    size_t at = 32 + ((static_cast<size_t>(mainSize) + 1) & ~static_cast<size_t>(1));
    for (int n = 0; n < kMostChunks && at + kChunkHeaderSize <= listEnd; ++n) {
        const uint32_t size = f.U32(at + 4);
        // Summed in 64 bits so a huge size cannot wrap back under listEnd.
        if (at + kChunkHeaderSize + static_cast<uint64_t>(size) > listEnd)
            return Refuse(why, "a header chunk runs past its list");
        // A stream list has 'strl' after its header and then the strh chunk, whose data begins at
        // +20 with the stream type; its length field lies 32 bytes into that data.
        if (f.Tag(at, "LIST") && f.Tag(at + 8, "strl") && f.Tag(at + 12, "strh") &&
            f.Tag(at + 20, "vids")) {
            const uint32_t length = f.U32(at + 20 + 32);
            if (static_cast<uint64_t>(length) * kLeastAviFrameBytes > fileLength)
                return Refuse(why, "a picture stream of " + std::to_string(length) +
                                       " frames, more than the file holds");
        }
        // Advances past the header and the padded data, mirroring the start offset above.
        at += kChunkHeaderSize + ((static_cast<size_t>(size) + 1) & ~static_cast<size_t>(1));
    }
    return !f.Failed() || Refuse(why, "the header is cut short");
}

bool CheckWaveHeader(std::span<const uint8_t> head, uint64_t fileLength, std::string& why) {
    Fields f(head);
    if (!f.Tag(0, "RIFF") || !f.Tag(8, "WAVE")) return Refuse(why, "not a wave file");
    size_t at = kRiffHeaderSize;
    // Walks chunks from just after the RIFF header until 'fmt ' turns up, staying within the bytes
    // read and giving up after 256 chunks.
    for (int n = 0; n < kMostChunks && at + kChunkHeaderSize <= head.size(); ++n) {
        const uint32_t size = f.U32(at + 4);
        if (f.Tag(at, "fmt ")) {
            if (size < kWaveFormatSize || at + kChunkHeaderSize + size > fileLength)
                return Refuse(why, "a format chunk of " + std::to_string(size) + " bytes");
            const uint32_t channels = f.U32(at + 8) & 0xFFFF;
            const uint32_t rate = f.U32(at + 12);
            if (channels < 1 || channels > 8 || rate < 1000 || rate > 384000)
                return Refuse(why, "a format of " + std::to_string(channels) + " channels at " +
                                       std::to_string(rate) + " Hz");
            // Returns at the first format chunk; nothing after it is examined.
            return !f.Failed() || Refuse(why, "the header is cut short");
        }
        at += kChunkHeaderSize + ((static_cast<size_t>(size) + 1) & ~static_cast<size_t>(1));
    }
    return Refuse(why, "no format chunk at the start");
}

bool CheckMpegHeader(std::span<const uint8_t> head, uint64_t fileLength, std::string& why) {
    // The stream has no counts to hold against the length; its first start code must be whole.
    const MovieContainer c = IdentifyMovieContainer(head);
    if (c != MovieContainer::Mpeg && c != MovieContainer::MpegVideo)
        return Refuse(why, "no MPEG start code");
    // Twelve bytes cover the start code and the sequence header's size fields read next.
    if (fileLength < 12 || head.size() < 12) return Refuse(why, "the first header is cut short");
    if (c == MovieContainer::MpegVideo) {
        // Width and height are 12 bits each, packed into bytes 4 to 6: the bytes 0x16 0x01 0x20
        // give width 0x160 = 352 and height 0x120 = 288.
        const uint32_t width = (static_cast<uint32_t>(head[4]) << 4) | (head[5] >> 4);
        const uint32_t height = ((static_cast<uint32_t>(head[5]) & 0x0F) << 8) | head[6];
        if (width == 0 || height == 0) return Refuse(why, "a picture without a size");
    }
    return true;
}

MovieContainer CheckMovieFile(const std::string& hostPath,
                              std::initializer_list<MovieContainer> accepted) {
    std::error_code error;
    // On error the length is meaningless, but it is only used after the check below.
    const uint64_t length = std::filesystem::file_size(hostPath, error);
    std::ifstream in(hostPath, std::ios::binary);
    if (error || !in) {
        OutputDebugString("Movie: " + hostPath + " cannot be read\n");
        return MovieContainer::Unknown;
    }
    // Each read starts again from the file's start, asks for no more than the file length and
    // shrinks to what actually arrived.
    auto read = [&](size_t want) {
        std::vector<uint8_t> bytes(static_cast<size_t>(std::min<uint64_t>(want, length)));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        return bytes;
    };
    std::vector<uint8_t> head = read(kHeadBytes);
    const MovieContainer container = IdentifyMovieContainer(head);
    // Unknown passes this test only if the caller lists it, and even then no check runs, so fits
    // stays false and it is refused.
    if (std::find(accepted.begin(), accepted.end(), container) == accepted.end()) {
        OutputDebugString("Movie: " + hostPath + " is not a kind of movie expected here\n");
        return MovieContainer::Unknown;
    }
    std::string why;
    bool fits = false;
    switch (container) {
        case MovieContainer::Smacker: {
            // The frame table follows the header; it is read when the file can hold it.
            Fields f(head);
            // Frame count at 12 and flags at 20, the same fields CheckSmackerHeader reads.
            const uint64_t entries =
                static_cast<uint64_t>(f.U32(12)) + (f.U32(20) & kSmackerRingFrame);
            const uint64_t table = kSmackerHeaderSize + entries * 4;
            // Rereads only when the table lies beyond the 256 KiB head and the file can hold both
            // the 4-byte sizes and the 1-byte flags; 100,000 frames need a 400,104-byte head. A
            // head under 24 bytes fails these reads and is left as it is for CheckSmackerHeader to
            // refuse.
            if (!f.Failed() && table > head.size() && table + entries <= length)
                head = read(static_cast<size_t>(table));
            fits = CheckSmackerHeader(head, length, why);
            break;
        }
        case MovieContainer::Avi:
            fits = CheckAviHeader(head, length, why);
            break;
        case MovieContainer::Wave:
            fits = CheckWaveHeader(head, length, why);
            break;
        case MovieContainer::Mpeg:
        case MovieContainer::MpegVideo:
            fits = CheckMpegHeader(head, length, why);
            break;
        case MovieContainer::Unknown:
            break;
    }
    if (!fits) {
        OutputDebugString("Movie: " + hostPath + " refused before decoding: " + why + "\n");
        return MovieContainer::Unknown;
    }
    return container;
}

}  // namespace plat
