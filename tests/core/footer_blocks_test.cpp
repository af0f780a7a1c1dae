// Footer blocks (find, read, write, remove) and caption blocks, over files of a temporary drive.
#include "core/footer_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/footer_writer.h"
#include "testkit/temp_drive.h"

namespace {

// Copies each character of the text into one byte, so file contents read back as strings can be
// compared with byte vectors.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Fills size bytes with seed plus seven times the index, wrapping modulo 256; Pattern(3, 3) gives
// {3, 10, 17}. Each block in a test gets its own seed, so a block read from the wrong place does
// not match.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// Sets only the tag and the data; the other spec fields keep their defaults, which the validity
// and damage tests override to write malformed trailers.
testkit::FooterBlockSpec Block(const std::string& tag, std::vector<uint8_t> data) {
    testkit::FooterBlockSpec spec;
    spec.tag = tag;
    spec.data = std::move(data);
    return spec;
}

class FooterBlocksTest : public testing::Test {
protected:
    // Every helper works on the one file movie.avi on the fixture's temporary drive, and Put
    // replaces its whole content.
    void Put(const std::vector<uint8_t>& bytes) {
        drive_.Put("movie.avi", std::string(bytes.begin(), bytes.end()));
    }
    std::vector<uint8_t> Get() { return Bytes(drive_.Get("movie.avi")); }
    // An empty vector stands both for a failed read and for a block of zero bytes, so tests that
    // expect absence also check other blocks or sizes.
    std::vector<uint8_t> Read(const char* tag) {
        std::unique_ptr<uint8_t[]> data;
        uint32_t size = 0;
        if (!ReadFooterBlock("movie.avi", &data, &size, FooterTag4(tag))) return {};
        return {data.get(), data.get() + size};
    }
    // Packs the first four characters little-endian, with tag[0] in the lowest byte; the tag must
    // have at least four characters. The round-trip test relies on kCaptionTag being the packed
    // "Ttlr".
    static uint32_t FooterTag4(const char* tag) {
        return static_cast<uint32_t>(static_cast<uint8_t>(tag[0])) |
               static_cast<uint32_t>(static_cast<uint8_t>(tag[1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(tag[2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(tag[3])) << 24;
    }

    testkit::TempDrive drive_;
    // 700 bytes of body with no footer; the tests check that it survives unchanged in front of the
    // blocks.
    const std::vector<uint8_t> content_ = Pattern(700, 3);
};

TEST_F(FooterBlocksTest, AFileWithoutFooterHasNoBlock) {
    // Neither a body without a trailer nor an empty buffer yields a block when searched in memory.
    EXPECT_FALSE(FindFooterBlockIn(content_, kCaptionTag));
    EXPECT_FALSE(FindFooterBlockIn({}, kCaptionTag));
    Put(content_);
    const plat::FileHandle file = plat::CreateFile("movie.avi", plat::GENERIC_READ,
                                                   plat::FILE_SHARE_READ, plat::OPEN_EXISTING);
    ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
    // Preset to a nonzero value so the check proves the search writes zero when nothing is found.
    int follows = 7;
    EXPECT_EQ(FindFooterBlock(file, kCaptionTag, nullptr, &follows), 0);
    EXPECT_EQ(follows, 0);
    // A failed search leaves the file pointer at the end of the file, 700 here.
    EXPECT_EQ(plat::SetFilePointer(file, 0, plat::FILE_CURRENT), content_.size());
    plat::CloseHandle(file);
}

TEST_F(FooterBlocksTest, TheWalkPassesLaterBlocksAndSaysSo) {
    Put(testkit::WriteFooterFile(content_,
                                 {Block("AAAA", Pattern(100, 1)), Block("BBBB", Pattern(600, 2)),
                                  Block("CCCC", Pattern(30, 3))}));
    const plat::FileHandle file = plat::CreateFile("movie.avi", plat::GENERIC_READ,
                                                   plat::FILE_SHARE_READ, plat::OPEN_EXISTING);
    ASSERT_NE(file, plat::INVALID_HANDLE_VALUE);
    FooterTrailer trailer;
    int follows = 0;
    // A hit returns 1 and sets follows to 1, because BBBB and CCCC lie after AAAA.
    ASSERT_EQ(FindFooterBlock(file, FooterTag4("AAAA"), &trailer, &follows), 1);
    EXPECT_EQ(follows, 1);
    EXPECT_EQ(trailer.size, 100u);
    // 100 data bytes take one 512-byte page.
    EXPECT_EQ(trailer.paddedSize, 512u);
    // On a hit the pointer is left at the block's start, which for the first block is the end of
    // the 700-byte body.
    EXPECT_EQ(plat::SetFilePointer(file, 0, plat::FILE_CURRENT), content_.size());
    ASSERT_EQ(FindFooterBlock(file, FooterTag4("CCCC"), &trailer, &follows), 1);
    EXPECT_EQ(follows, 0);
    // A tag that is not there returns 0 after the walk has passed all three blocks.
    EXPECT_EQ(FindFooterBlock(file, FooterTag4("DDDD"), &trailer, &follows), 0);
    plat::CloseHandle(file);
    EXPECT_EQ(Read("BBBB"), Pattern(600, 2));
}

// Every case fits padded = size + 17 rounded up to a multiple of 512: 495 gives 512, so one page,
// but 496 gives 513 and so 1024. Zero data bytes still take a full page.
TEST_F(FooterBlocksTest, PaddedSizes) {
    struct Case {
        uint32_t size, padded;
    } cases[] = {{1000, 1024}, {1010, 1536}, {1024, 1536}, {0, 512},    {495, 512},
                 {496, 1024},  {497, 1024},  {1007, 1024}, {1008, 1536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(FooterPaddedSize(c.size), c.padded);
    }
}

// The trailer is the file's last 16 bytes. In these cases it is accepted only with the right mark
// and with a padded size that is a nonzero multiple of 512 and large enough for the size. 1000 in
// 1536 is accepted even though 1024 would suffice.
TEST_F(FooterBlocksTest, TrailerValidity) {
    struct Case {
        uint32_t size, padded;
        const char* mark;
        bool valid;
    } cases[] = {
        {495, 512, "FOOT", true},  {496, 512, "FOOT", false}, {0, 0, "FOOT", false},
        {10, 1000, "FOOT", false}, {10, 512, "FOOX", false},  {1000, 1536, "FOOT", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        testkit::FooterBlockSpec spec = Block("Ttlr", {});
        spec.sizeField = c.size;
        spec.paddedSize = c.padded;
        spec.mark = c.mark;
        const std::vector<uint8_t> file = testkit::WriteFooterFile({}, {spec});
        FooterTrailer trailer;
        // The last(16) call below needs at least 16 bytes.
        ASSERT_GE(file.size(), 16u);
        EXPECT_EQ(ParseFooterTrailer(std::span(file).last(16), trailer), c.valid);
    }
}

TEST_F(FooterBlocksTest, WriteReadAndRemoveRoundTripsAroundThePageBoundaries) {
    // The sizes sit on both sides of each point where the padded size steps up, among them 495/496
    // and 1007/1008.
    for (uint32_t size : {0u, 1u, 479u, 480u, 494u, 495u, 496u, 497u, 511u, 512u, 513u, 1007u,
                          1008u, 1009u, 1023u, 1024u, 1025u}) {
        SCOPED_TRACE(size);
        Put(content_);
        const std::vector<uint8_t> data = Pattern(size, 9);
        ASSERT_EQ(WriteFooterBlock("movie.avi", data, kCaptionTag), 1);
        const std::vector<uint8_t> file = Get();
        // The write appends exactly one padded block after the body.
        EXPECT_EQ(file.size(), content_.size() + FooterPaddedSize(size));
        const auto place = FindFooterBlockIn(file, kCaptionTag);
        ASSERT_TRUE(place);
        EXPECT_EQ(place->start, content_.size());
        EXPECT_EQ(Read("Ttlr"), data);
        ASSERT_EQ(RemoveFooterBlock("movie.avi", kCaptionTag), 1);
        // Removing the only block restores the body byte for byte, so the trailer and the padding
        // go with it.
        EXPECT_EQ(Get(), content_);
        // A second removal finds nothing and returns 0.
        EXPECT_EQ(RemoveFooterBlock("movie.avi", kCaptionTag), 0);
    }
}

TEST_F(FooterBlocksTest, RewritingSmallerKeepsThePlaceLargerMovesTheFollowersDown) {
    Put(testkit::WriteFooterFile(
        content_, {Block("AAAA", Pattern(1000, 1)), Block("BBBB", Pattern(100, 2))}));
    const size_t before = Get().size();
    // Replacing AAAA's 1000 bytes with 10 reuses its 1024-byte place, so the file length and
    // BBBB's position stay the same.
    ASSERT_EQ(WriteFooterBlock("movie.avi", Pattern(10, 5), FooterTag4("AAAA")), 1);
    std::vector<uint8_t> file = Get();
    EXPECT_EQ(file.size(), before);
    auto a = FindFooterBlockIn(file, FooterTag4("AAAA"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->start, content_.size());
    EXPECT_EQ(a->trailer.paddedSize, 1024u);  // the old padded size
    EXPECT_TRUE(a->follows);
    EXPECT_EQ(Read("AAAA"), Pattern(10, 5));
    EXPECT_EQ(Read("BBBB"), Pattern(100, 2));

    // 2000 bytes need 2048, more than the 1024-byte place. The old AAAA is removed, BBBB slides
    // down to offset 700, and the new AAAA is appended last, for a total of 700 + 512 + 2048
    // bytes.
    ASSERT_EQ(WriteFooterBlock("movie.avi", Pattern(2000, 6), FooterTag4("AAAA")), 1);
    file = Get();
    const auto b = FindFooterBlockIn(file, FooterTag4("BBBB"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->start, content_.size());  // moved down over the old block
    EXPECT_TRUE(b->follows);
    a = FindFooterBlockIn(file, FooterTag4("AAAA"));
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->follows);  // the new block is last
    EXPECT_EQ(file.size(), content_.size() + 512 + 2048);
    EXPECT_EQ(Read("AAAA"), Pattern(2000, 6));
    // None of the rewrites touch the body in front of the footer.
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 700), content_);
}

TEST_F(FooterBlocksTest, RemovingAMiddleBlockKeepsTheOthers) {
    Put(testkit::WriteFooterFile(content_,
                                 {Block("AAAA", Pattern(10, 1)), Block("BBBB", Pattern(600, 2)),
                                  Block("CCCC", Pattern(30, 3))}));
    ASSERT_EQ(RemoveFooterBlock("movie.avi", FooterTag4("BBBB")), 1);
    // Removing BBBB's 1024 bytes leaves only the two 512-byte pages of AAAA and CCCC, both still
    // readable.
    EXPECT_EQ(Get().size(), content_.size() + 512 + 512);
    EXPECT_EQ(Read("AAAA"), Pattern(10, 1));
    EXPECT_EQ(Read("CCCC"), Pattern(30, 3));
    EXPECT_TRUE(Read("BBBB").empty());
}

TEST_F(FooterBlocksTest, TruncateSetsTheLength) {
    Put(content_);
    ASSERT_EQ(TruncateFile("movie.avi", 100), 1);
    EXPECT_EQ(Get(), std::vector<uint8_t>(content_.begin(), content_.begin() + 100));
    // Growing the file fills the new bytes with zeros, as the check at index 110 shows.
    ASSERT_EQ(TruncateFile("movie.avi", 120), 1);
    EXPECT_EQ(Get().size(), 120u);
    EXPECT_EQ(Get()[110], 0);
    // A missing file is not created: both truncation and writing a block return 0.
    EXPECT_EQ(TruncateFile("missing.avi", 10), 0);
    EXPECT_EQ(WriteFooterBlock("missing.avi", Pattern(3, 1), kCaptionTag), 0);
}

TEST_F(FooterBlocksTest, DamagedTrailersEndTheWalk) {
    testkit::FooterBlockSpec tooBig = Block("BBBB", Pattern(10, 1));
    tooBig.paddedField = 1u << 30;  // reaches before the start of the file
    Put(testkit::WriteFooterFile(content_, {Block("AAAA", Pattern(10, 1)), tooBig}));
    // The walk runs back from the end of the file, so a damaged trailer on the last block also
    // hides every block before it.
    EXPECT_TRUE(Read("AAAA").empty());
    EXPECT_TRUE(Read("BBBB").empty());
    testkit::FooterBlockSpec first = Block("BBBB", Pattern(10, 1));
    // A block reaching exactly to the start, and nothing before it.
    Put(testkit::WriteFooterFile({}, {first}));
    // A block that begins at offset zero is still read, and the walk ends there instead of looking
    // before the start of the file.
    EXPECT_EQ(Read("BBBB"), Pattern(10, 1));
    EXPECT_TRUE(Read("AAAA").empty());
}

// ---- caption blocks ----------------------------------------------------------------------------

testkit::CaptionRecordSpec Record(int32_t start, const std::string& text, int32_t speaker = 0) {
    // Builds one caption record; speaker defaults to 0, and the spec's damage fields keep their
    // defaults.
    testkit::CaptionRecordSpec r;
    r.start = start;
    r.text = text;
    r.speaker = speaker;
    return r;
}

TEST_F(FooterBlocksTest, FormatElevenWithThreeRecords) {
    testkit::CaptionEntrySpec entry;
    entry.records = {Record(0, "Who is there?", 1), Record(1500, "Me.", 2),
                     Record(3000, "Come in.\r\n", 1)};
    testkit::CaptionEntrySpec second;
    second.records = {Record(5, "other")};
    Put(testkit::WriteFooterFile(content_,
                                 {Block("Ttlr", testkit::WriteCaptionBlock(11, {entry, second}))}));
    CaptionRecords records;
    // The third argument picks the entry. The return value is the block's format, 11, and records
    // holds that entry's records packed in one buffer.
    ASSERT_EQ(ReadTtlrRecord("movie.avi", records, 0), 11);
    ASSERT_EQ(records.count, 3);
    const std::span<const uint8_t> bytes(records.bytes.get(), records.size);
    CaptionRecord r;
    size_t at = 0;
    const char* texts[] = {"Who is there?", "Me.", "Come in.\r\n"};
    const int32_t starts[] = {0, 1500, 3000};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(CaptionRecordAt(bytes, at, r));
        EXPECT_EQ(r.text, texts[i]);
        EXPECT_EQ(r.start, starts[i]);
        // Every record read from this block reports an end of -1.
        EXPECT_EQ(r.end, -1);
        // Each record's length is the step to the next one, so the sum over the three records
        // lands exactly on records.size.
        at += static_cast<size_t>(r.length);
    }
    EXPECT_EQ(at, records.size);
    ASSERT_EQ(ReadTtlrRecord("movie.avi", records, 1), 11);
    EXPECT_EQ(records.count, 1);
    // Asking for an entry past the last one returns 0 and clears the output, even though the
    // previous call had filled it.
    EXPECT_EQ(ReadTtlrRecord("movie.avi", records, 2), 0);
    EXPECT_EQ(records.bytes, nullptr);
    EXPECT_EQ(records.count, 0);
}

TEST_F(FooterBlocksTest, DamagedCaptionBlocksGiveNothing) {
    // Builds a format-10 block with one entry of two records, after the change has altered one
    // field of the spec.
    const auto entryWith = [](auto change) {
        testkit::CaptionEntrySpec entry;
        entry.records = {Record(0, "one"), Record(10, "two")};
        change(entry);
        return testkit::WriteCaptionBlock(10, {entry});
    };
    // The damage, in order: a zero record length; a first length that runs into the second record;
    // a length past the buffer; a text without its terminator; a count above the records; a
    // negative count; offsets before or past the buffer; a size past the buffer; a block with no
    // entries; and a short all-zero buffer.
    const std::vector<std::vector<uint8_t>> damaged = {
        entryWith([](auto& e) { e.records[1].lengthField = 0; }),
        entryWith([](auto& e) { e.records[0].lengthField = 20; }),
        entryWith([](auto& e) { e.records[1].lengthField = 4000; }),
        entryWith([](auto& e) { e.records[1].terminate = false; }),
        entryWith([](auto& e) { e.countField = 3; }),
        entryWith([](auto& e) { e.countField = -1; }),
        entryWith([](auto& e) { e.offsetField = -4; }),
        entryWith([](auto& e) { e.offsetField = 100000; }),
        entryWith([](auto& e) { e.sizeField = 100000; }),
        testkit::WriteCaptionBlock(0, {}),
        std::vector<uint8_t>(31, 0),
    };
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        CaptionRecords records;
        EXPECT_EQ(ParseCaptionBlock(damaged[i], 0, records), 0);
        // A rejected block leaves no buffer behind.
        EXPECT_EQ(records.bytes, nullptr);
    }
    CaptionRecords records;
    // The same block without damage parses and returns its format, 10; entry -1 is rejected.
    EXPECT_EQ(ParseCaptionBlock(entryWith([](auto&) {}), 0, records), 10);
    EXPECT_EQ(ParseCaptionBlock(entryWith([](auto&) {}), -1, records), 0);
    EXPECT_EQ(ReadTtlrRecord("missing.avi", records, 0), 0);
}

}  // namespace
