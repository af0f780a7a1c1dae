/*
 * Reads, finds, writes and removes tagged blocks kept at the tail of a file, and unpacks caption
 * records from one such block. Lookup goes through WalkTrailers, which steps backwards over
 * 16-byte trailers from the file's end. It reads them either from a copy of the file in memory or
 * by seeks and reads on an open handle. ReadFooterBlock relies on FindFooterBlock leaving the
 * handle at the block's first data byte before it reads the data. Writing and removal load the
 * whole file into a vector, edit it there, and hand the result to a whole-file replacement.
 */
#include "core/footer_blocks.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "platform/atomic_file.h"

namespace {

// The value a trailer must carry in its last four bytes; ParseFooterTrailer rejects any other and
// AppendBlock writes it.
constexpr uint32_t kFootMark = FooterTag("FOOT");
// A caption block starts with a 32-byte header, whose format value sits at byte 4, followed by
// 16-byte index entries, each read as the offset, count and size of its records.
constexpr size_t kCaptionHeaderSize = 32;
constexpr size_t kCaptionEntrySize = 16;

// Walks the trailers backwards from the end of a file of 'fileSize' bytes; readAt(offset, out)
// reads 16 bytes. Every step goes back at least one page, so the walk ends; it stops at a short
// read, a trailer that is not valid (reported through 'invalid') or one reaching before the
// file's start.
template <typename ReadAt>
std::optional<FooterBlockPlace> WalkTrailers(uint64_t fileSize, uint32_t tag, ReadAt readAt,
                                             bool* invalid) {
    *invalid = false;
    if (fileSize < kFooterTrailerSize) return std::nullopt;
    uint64_t trailerAt = fileSize - kFooterTrailerSize;
    // Set once the walk passes a block whose tag does not match, so a block found after it reports
    // that others lie behind it.
    bool follows = false;
    for (;;) {
        uint8_t bytes[kFooterTrailerSize];
        if (!readAt(trailerAt, bytes)) return std::nullopt;
        FooterTrailer trailer;
        const uint64_t end = trailerAt + kFooterTrailerSize;
        // A padded size past the trailer's end would put the block's start before offset 0;
        // rejecting it here keeps the subtraction below from wrapping.
        if (!ParseFooterTrailer(bytes, trailer) || trailer.paddedSize > end) {
            *invalid = true;
            return std::nullopt;
        }
        const uint64_t start = end - trailer.paddedSize;
        if (trailer.tag == tag) return FooterBlockPlace{start, trailer, follows};
        follows = true;
        // Stepping back needs room for another trailer before this block; e.g. a single 512-byte
        // block at the file's start gives start 0, so the walk ends with nothing found.
        if (start < kFooterTrailerSize) return std::nullopt;
        trailerAt = start - kFooterTrailerSize;
    }
}

// Loads the whole file into 'out'; a size of all ones from GetFileSize is treated as failure.
bool ReadGameFile(const char* fileName, std::vector<uint8_t>& out) {
    const plat::FileHandle file =
        plat::CreateFile(fileName, plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING);
    if (file == plat::INVALID_HANDLE_VALUE) return false;
    const uint32_t size = plat::GetFileSize(file);
    bool ok = size != 0xFFFFFFFFu;
    if (ok) {
        out.assign(size, 0);
        uint32_t done = 0;
        // ReadFile is skipped for an empty file, so 'out' stays empty and the load still succeeds.
        ok = size == 0 || (plat::ReadFile(file, out.data(), size, &done) && done == size);
    }
    plat::CloseHandle(file);
    return ok;
}

// The whole vector replaces the file in one step through the platform helper; a failure is logged
// at level 1 and the caller returns 0.
bool WriteGameFile(const char* fileName, const std::vector<uint8_t>& bytes) {
    if (plat::ReplaceGameFileAtomically(fileName, bytes)) return true;
    DebugPrint(1, "Footer blocks: %s cannot be written\n", fileName);
    return false;
}

// Writes a block at 'at': the data, '!' filler up to the trailer, then the four trailer fields
// written by PutLe32. The vector grows only when the block reaches past its end, so a block
// rewritten in place keeps the bytes after it. Callers pass a padded size from FooterPaddedSize or
// from an old trailer, which leaves at least one filler byte.
void AppendBlock(std::vector<uint8_t>& file, size_t at, std::span<const uint8_t> data,
                 uint32_t paddedSize, uint32_t tag) {
    // Example: 100 data bytes at 1000 with padded size 512 need a vector of at least 1512 bytes;
    // filler fills 1100 to 1495 and the trailer 1496 to 1511.
    file.resize(std::max(file.size(), at + paddedSize));
    uint8_t* block = file.data() + at;
    std::copy(data.begin(), data.end(), block);
    const size_t trailerAt = paddedSize - kFooterTrailerSize;
    std::fill(block + data.size(), block + trailerAt, static_cast<uint8_t>('!'));
    const uint32_t fields[4] = {static_cast<uint32_t>(data.size()), paddedSize, tag, kFootMark};
    for (int i = 0; i < 4; ++i)
        PutLe32(block + trailerAt + 4 * i, fields[i]);
}

}  // namespace

// Fills a local trailer and copies it to 'out' only when every check passes, so 'out' is untouched
// on failure.
bool ParseFooterTrailer(std::span<const uint8_t> bytes, FooterTrailer& out) {
    ByteReader in(bytes);
    FooterTrailer trailer;
    trailer.size = in.U32();
    trailer.paddedSize = in.U32();
    trailer.tag = in.U32();
    const uint32_t mark = in.U32();
    // The last check needs at least one filler byte: with padded size 512, sizes up to 495 pass
    // and 496 fails.
    if (in.Failed() || mark != kFootMark || trailer.paddedSize == 0 ||
        trailer.paddedSize % kFooterPage != 0 ||
        trailer.size >= trailer.paddedSize - kFooterTrailerSize)
        return false;
    out = trailer;
    return true;
}

// Rounds up to the next page above the data, then adds one more page when fewer than 17 bytes
// remain. Example: size 100 gives 512; size 500 gives 512 with only 12 spare, so 1024; size 512
// gives 1024 at once.
uint32_t FooterPaddedSize(uint32_t size) {
    uint32_t padded = size / kFooterPage * kFooterPage + kFooterPage;
    // The reader wants the size below the padded size less 16: at least one byte of padding.
    if (padded - size < kFooterTrailerSize + 1) padded += kFooterPage;
    return padded;
}

// The memory form of the walk: a trailer read reaching past the span fails, and the 'invalid'
// report is dropped, so a damaged trailer reads as no block.
std::optional<FooterBlockPlace> FindFooterBlockIn(std::span<const uint8_t> file, uint32_t tag) {
    bool invalid = false;
    return WalkTrailers(
        file.size(), tag,
        [&](uint64_t offset, uint8_t* out) {
            if (offset + kFooterTrailerSize > file.size()) return false;
            std::memcpy(out, file.data() + offset, kFooterTrailerSize);
            return true;
        },
        &invalid);
}

// The handle form of the walk uses absolute seeks; offsets above INT32_MAX fail the read because
// the seek takes a signed 32-bit offset, and a seek landing elsewhere or a short read also ends
// the walk.
int FindFooterBlock(plat::FileHandle file, uint32_t tag, FooterTrailer* trailer, int* follows) {
    if (follows != nullptr) *follows = 0;
    const uint32_t size = plat::GetFileSize(file);
    if (size == 0xFFFFFFFFu) return 0;
    bool invalid = false;
    const std::optional<FooterBlockPlace> place = WalkTrailers(
        size, tag,
        [&](uint64_t offset, uint8_t* out) {
            uint32_t done = 0;
            return offset <= INT32_MAX &&
                   plat::SetFilePointer(file, static_cast<int32_t>(offset), plat::FILE_BEGIN) ==
                       offset &&
                   plat::ReadFile(file, out, kFooterTrailerSize, &done) &&
                   done == kFooterTrailerSize;
        },
        &invalid);
    if (!place) {
        // Only a damaged trailer moves the handle to the end; on other misses it stays where the
        // last read left it.
        if (invalid) plat::SetFilePointer(file, 0, plat::FILE_END);
        return 0;
    }
    // Positions the handle so the caller can read trailer.size data bytes next, as ReadFooterBlock
    // does.
    plat::SetFilePointer(file, static_cast<int32_t>(place->start), plat::FILE_BEGIN);
    if (trailer != nullptr) *trailer = place->trailer;
    if (follows != nullptr) *follows = place->follows ? 1 : 0;
    return 1;
}

// A record is five 32-bit words (length, start, end, speaker, track) and zero-terminated text,
// 'length' bytes in all. The text view points into 'records', so it is valid only while those
// bytes live.
bool CaptionRecordAt(std::span<const uint8_t> records, size_t offset, CaptionRecord& out) {
    ByteReader in(records);
    if (!in.Seek(offset)) return false;
    CaptionRecord record;
    record.length = in.I32();
    record.start = in.I32();
    record.end = in.I32();
    record.speaker = in.I32();
    record.track = in.I32();
    // The length must cover the 20-byte head plus at least the terminator and stay within the
    // bytes after 'offset'; e.g. offset 40 in 100 bytes allows lengths 21 to 60.
    if (in.Failed() || record.length < static_cast<int32_t>(kCaptionRecordMinimum) ||
        static_cast<size_t>(record.length) > records.size() - offset)
        return false;
    const std::span<const uint8_t> text =
        records.subspan(offset + 20, static_cast<size_t>(record.length) - 20);
    // The text ends at its first zero byte; bytes after it up to 'length' are skipped, and a
    // record with no zero byte fails.
    const auto zero = std::find(text.begin(), text.end(), uint8_t{0});
    if (zero == text.end()) return false;
    record.text = std::string_view(reinterpret_cast<const char*>(text.data()),
                                   static_cast<size_t>(zero - text.begin()));
    out = record;
    return true;
}

// Reads the format from header byte 4, then the entry's offset, count and size from its index
// slot; 'out' is cleared first, so every failure returns it empty.
int ParseCaptionBlock(std::span<const uint8_t> data, int entry, CaptionRecords& out) {
    out = CaptionRecords{};
    if (entry < 0 || data.size() < kCaptionHeaderSize) return 0;
    ByteReader in(data);
    in.Seek(4);
    const int32_t format = in.I32();
    // Computed in 64 bits so a large entry index cannot wrap; e.g. entry 2 sits at 32 + 2 * 16 =
    // 64 and needs the data to hold bytes 64 to 79.
    const uint64_t entryAt = kCaptionHeaderSize + static_cast<uint64_t>(entry) * kCaptionEntrySize;
    // A zero format is refused, which also keeps 0 free to mean failure for callers.
    if (format == 0 || entryAt + kCaptionEntrySize > data.size()) return 0;
    in.Seek(static_cast<size_t>(entryAt));
    const int32_t offset = in.I32();
    const int32_t count = in.I32();
    const int32_t size = in.I32();
    if (offset < 0 || count < 0 || size < 0 ||
        static_cast<uint64_t>(offset) + static_cast<uint64_t>(size) > data.size()) {
        DebugPrint(2, "Caption block: entry %d lies outside the block\n", entry);
        return 0;
    }
    const std::span<const uint8_t> records = data.subspan(offset, size);
    size_t at = 0;
    // Records are chained by their lengths and each must pass CaptionRecordAt, so a count larger
    // than the records hold fails on the first one that does not fit.
    for (int i = 0; i < count; ++i) {
        CaptionRecord record;
        if (!CaptionRecordAt(records, at, record)) {
            DebugPrint(2, "Caption block: record %d of entry %d is damaged\n", i, entry);
            return 0;
        }
        at += static_cast<size_t>(record.length);
    }
    // At least one byte is allocated, so an entry with no records still gets a buffer.
    out.bytes = std::make_unique<uint8_t[]>(std::max<size_t>(records.size(), 1));
    std::copy(records.begin(), records.end(), out.bytes.get());
    out.size = records.size();
    out.count = count;
    // The format value doubles as success; callers walk the copied records through out.bytes with
    // out.size and out.count.
    return format;
}

// Chains ReadFooterBlock for the caption tag with ParseCaptionBlock; 'out' is cleared first so a
// missing file or block leaves it empty.
int ReadTtlrRecord(const char* fileName, CaptionRecords& out, int entry) {
    out = CaptionRecords{};
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    if (!ReadFooterBlock(fileName, &data, &size, kCaptionTag)) return 0;
    return ParseCaptionBlock(std::span<const uint8_t>(data.get(), size), entry, out);
}

int ReadFooterBlock(const char* fileName, std::unique_ptr<uint8_t[]>* data, uint32_t* size,
                    uint32_t tag) {
    if (fileName == nullptr || data == nullptr || size == nullptr) return 0;
    const plat::FileHandle file =
        plat::CreateFile(fileName, plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING);
    if (file == plat::INVALID_HANDLE_VALUE) return 0;
    FooterTrailer trailer;
    int result = 0;
    // FindFooterBlock leaves the handle at the block's first data byte, so the read below starts
    // there.
    if (FindFooterBlock(file, tag, &trailer, nullptr)) {
        // The size is below the padded size, which lies inside the file.
        auto bytes = std::make_unique<uint8_t[]>(std::max<uint32_t>(trailer.size, 1));
        uint32_t done = 0;
        // The outputs change only on a full read; a short read leaves *data and *size as they
        // were.
        if (plat::ReadFile(file, bytes.get(), trailer.size, &done) && done == trailer.size) {
            *data = std::move(bytes);
            *size = trailer.size;
            result = 1;
        }
    }
    plat::CloseHandle(file);
    return result;
}

int WriteFooterBlock(const char* fileName, std::span<const uint8_t> data, uint32_t tag) {
    // The limit keeps FooterPaddedSize, which can add up to two pages to the size, within 32 bits.
    if (fileName == nullptr || data.size() > UINT32_MAX - 2 * kFooterPage) return 0;
    std::vector<uint8_t> file;
    if (!ReadGameFile(fileName, file)) return 0;
    uint32_t padded = FooterPaddedSize(static_cast<uint32_t>(data.size()));
    size_t at = file.size();
    // An old block with the tag is reused in place when its padded size is enough, keeping that
    // padded size so the trailers before it still line up.
    if (const auto old = FindFooterBlockIn(file, tag)) {
        const size_t start = static_cast<size_t>(old->start);
        if (old->trailer.paddedSize >= padded) {
            padded = old->trailer.paddedSize;
            at = start;
        } else {
            // The blocks behind the old one (if any) move down over it; the new one goes last.
            file.erase(file.begin() + static_cast<std::ptrdiff_t>(start),
                       file.begin() + static_cast<std::ptrdiff_t>(start + old->trailer.paddedSize));
            at = file.size();
        }
    }
    // 'at' is the old start when the block is reused, else the end of the file, shortened if the
    // old block was erased.
    AppendBlock(file, at, data, padded, tag);
    return WriteGameFile(fileName, file) ? 1 : 0;
}

// Reads the whole file, erases the block's padded range and writes the rest back; a missing block
// returns 0 without writing.
int RemoveFooterBlock(const char* fileName, uint32_t tag) {
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadGameFile(fileName, file)) return 0;
    const auto old = FindFooterBlockIn(file, tag);
    if (!old) return 0;
    const size_t start = static_cast<size_t>(old->start);
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(start),
               file.begin() + static_cast<std::ptrdiff_t>(start + old->trailer.paddedSize));
    return WriteGameFile(fileName, file) ? 1 : 0;
}

// Rewrites the whole file at 'length' bytes through the same whole-file replacement; growing it
// pads with zero bytes.
int TruncateFile(const char* fileName, uint32_t length) {
    if (fileName == nullptr) return 0;
    std::vector<uint8_t> file;
    if (!ReadGameFile(fileName, file)) return 0;
    file.resize(length, 0);
    return WriteGameFile(fileName, file) ? 1 : 0;
}
