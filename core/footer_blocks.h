// Blocks appended to the end of a file behind its own content (movie and sound files carry their
// captions so): each is its data, '!' padding and a 16-byte trailer {size, padded size, tag,
// "FOOT"}, the padded size a multiple of 512. Blocks are found by walking the trailers backwards
// from the end. The "Ttlr" block holds timed caption records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "platform/files.h"

inline constexpr uint32_t kFooterPage = 512;
inline constexpr uint32_t kFooterTrailerSize = 16;

// Four characters as the little-endian tag value a trailer stores ("Ttlr", "FOOT").
constexpr uint32_t FooterTag(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24;
}
inline constexpr uint32_t kCaptionTag = FooterTag("Ttlr");

struct FooterTrailer {
    uint32_t size = 0;        // data bytes
    uint32_t paddedSize = 0;  // the whole block
    uint32_t tag = 0;
};

// The trailer in 16 bytes; false when they are not a valid one: "FOOT" last, a padded size that
// is a non-zero multiple of 512, and a size below the padded size less 16.
bool ParseFooterTrailer(std::span<const uint8_t> bytes, FooterTrailer& out);

// The smallest multiple of 512 that holds the data and the trailer with at least one byte of
// padding, so that the block's own trailer is valid.
uint32_t FooterPaddedSize(uint32_t size);

// Where a block lies in a file of 'fileSize' bytes.
struct FooterBlockPlace {
    uint64_t start = 0;  // its first data byte
    FooterTrailer trailer;
    bool follows = false;  // other blocks lie behind it
};

// The block with the tag in file bytes held in memory; nothing when none is found.
std::optional<FooterBlockPlace> FindFooterBlockIn(std::span<const uint8_t> file, uint32_t tag);

// The same on an open file: 1 with the file positioned at the block's first data byte, the
// trailer copied out and 'follows' set when other blocks lie behind it; 0 when there is none
// (positioned at the end when the walk met a trailer that is not valid).
int FindFooterBlock(plat::FileHandle file, uint32_t tag, FooterTrailer* trailer, int* follows);

// One caption record, checked: at least 21 bytes, inside the records, its text terminated.
struct CaptionRecord {
    int32_t length = 0;  // the distance to the next record
    int32_t start = 0;   // milliseconds
    int32_t end = -1;
    int32_t speaker = 0;
    int32_t track = 0;
    std::string_view text;
};
inline constexpr size_t kCaptionRecordMinimum = 21;

// The caption records of one index entry, owned by the caller.
struct CaptionRecords {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    int count = 0;
};

// The record at 'offset' of checked record bytes; false when it does not fit.
bool CaptionRecordAt(std::span<const uint8_t> records, size_t offset, CaptionRecord& out);

// Index entry 'entry' of a caption block's data: its records copied out after every one was
// checked. The format value, or 0 when the block, the entry or a record is damaged.
int ParseCaptionBlock(std::span<const uint8_t> data, int entry, CaptionRecords& out);

// Opens the file shared for reading, denying writes, and reads entry 'entry' of its "Ttlr"
// block. The format value, or 0 (outputs empty) when anything is missing or damaged.
int ReadTtlrRecord(const char* fileName, CaptionRecords& out, int entry);

// The whole data of the block with the tag; 1, or 0.
int ReadFooterBlock(const char* fileName, std::unique_ptr<uint8_t[]>* data, uint32_t* size,
                    uint32_t tag);

// Not called by the game: stores the data as the block with the tag: over an old block that is
// large enough, else the blocks behind the old one move down over it and the new block goes
// last, else it is appended. The file is replaced as a whole, so a failure leaves it as it was.
// 1, or 0.
int WriteFooterBlock(const char* fileName, std::span<const uint8_t> data, uint32_t tag);

// Not called by the game: removes the block with the tag, the blocks behind it moving down, and
// shortens the file; 1 when a block was removed.
int RemoveFooterBlock(const char* fileName, uint32_t tag);

// Sets the file's length (cut, or extended with zeros); 1 on success.
int TruncateFile(const char* fileName, uint32_t length);
