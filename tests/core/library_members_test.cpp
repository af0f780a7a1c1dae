/*
 * Tests reading members out of library files. Each test writes a library onto a temporary drive
 * through the testkit writer, opens it with FileManager, and looks members up by name. Members are
 * read whole, into a caller's buffer, raw, or decoded from memory. Lookups ignore case and take
 * the first of duplicate names. Packed members go through the LZW decoder, optionally scrambled,
 * and the variant layout keeps member data further past each member's offset. Lying, truncated and
 * byte-flipped libraries must fail with -1 without overruns, and a member cut inside its header
 * leaves one damage note in the shared file-fault list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/file_faults.h"
#include "core/file_manager.h"
#include "core/library_header.h"
#include "core/lzw_decoder.h"
#include "testkit/library_writer.h"
#include "testkit/temp_drive.h"

namespace {

using testkit::LibraryMember;
using testkit::TempDrive;

// Builds deterministic filler from a seed. On three of four draws it appends "tile ", otherwise
// one random byte, which may be zero. The same size and seed always rebuild the same string, which
// later checks rely on.
std::string Text(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < size)
        text += random() % 4 ? "tile " : std::string(1, char(random()));
    text.resize(size);
    return text;
}

class LibraryTest : public testing::Test {
protected:
    // CloseAll must return 0 after every test, including tests that leave entries open.
    void TearDown() override { EXPECT_EQ(files.CloseAll(), 0); }

    // Writes the members to the drive's host path for the name, then opens that name through
    // FileManager. A failed write is reported, but the open is still attempted.
    FileEntry* Library(const char* name, const std::vector<LibraryMember>& members,
                       bool variant = false) {
        EXPECT_TRUE(testkit::WriteLibraryFile(drive.Host(name), members, variant));
        return files.Open(name, plat::OF_READ);
    }
    // ReadMember allocates the buffer it hands back, and the unique_ptr frees it with delete[]
    // even on failure. A negative size becomes the "<-1>" marker so that failures compare as text.
    std::string Member(FileEntry* library, const char* name) {
        uint8_t* buffer = nullptr;
        int32_t size = files.ReadMember(library, name, &buffer);
        std::unique_ptr<uint8_t[]> owned(buffer);
        return size < 0 ? "<-1>" : std::string(reinterpret_cast<char*>(buffer), size);
    }

    // Members are destroyed in reverse order, so the FileManager goes before the drive whose files
    // it may hold open.
    TempDrive drive{'C'};
    FileManager files{16};
};

// With one member, the member runs to the end of the file: its offset is 55 + 17 = 72, and its
// stored length is what lies past offset + 55. Lookup ignores case, MemberSize gives the 9 bytes
// of "room zero", and afterwards the position sits at offset + 55.
TEST_F(LibraryTest, ASingleMemberSpansToTheEndOfTheFile) {
    FileEntry* library = Library("ONE.LS", {{"r00.dat", "room zero"}});
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->memberCount, 1);
    int32_t stored = 0;
    int32_t offset = files.FindMember(library, "r00.dat", &stored);
    EXPECT_EQ(offset, 55 + 17);
    EXPECT_EQ(stored, library->fileSize - offset - 55);
    EXPECT_EQ(Member(library, "R00.DAT"), "room zero");
    EXPECT_EQ(files.MemberSize(library, "r00.dat"), 9);
    EXPECT_EQ(files.Tell(library), offset + 55);
}

// Members with the third field set are packed. invframe.gif and secret.dat hold the same 30,000
// bytes, with secret.dat scrambled under kLzwScrambleKey, and tile.tga is named twice.
TEST_F(LibraryTest, MembersByNameStoredAndPacked) {
    std::string picture = Text(30000, 1);
    FileEntry* library =
        Library("GRAPHICS.LS",
                {{"invframe.gif", picture, true},
                 {"tile.tga", "stored bytes"},
                 {"secret.dat", picture, true, {.scramble = true, .scrambleKey = kLzwScrambleKey}},
                 {"tile.tga", "second of the name"}});
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Member(library, "INVFRAME.GIF"), picture);
    EXPECT_EQ(Member(library, "Tile.Tga"), "stored bytes");  // the first match wins
    EXPECT_EQ(Member(library, "secret.dat"), picture);
    EXPECT_EQ(Member(library, "missing.gif"), "<-1>");
    uint8_t* first = nullptr;
    uint8_t* second = nullptr;
    // Each ReadMember call allocates its own buffer, so two reads of one member give distinct
    // pointers, each freed separately.
    EXPECT_EQ(files.ReadMember(library, "invframe.gif", &first), 30000);
    EXPECT_EQ(files.ReadMember(library, "invframe.gif", &second), 30000);
    EXPECT_NE(first, second);
    delete[] first;
    delete[] second;
    // SeekMember lands on the same offset that FindMember reports for the first tile.tga.
    EXPECT_EQ(files.SeekMember(library, "tile.tga"),
              files.FindMember(library, "tile.tga", nullptr));
}

// In the variant layout a member's data starts 122 bytes past its offset rather than 55, and a set
// scramble flag is ignored: a.dat carries the flag over unscrambled packed bytes and still
// decodes.
TEST_F(LibraryTest, TheVariantKeepsDataAt122AndIgnoresTheScrambleFlag) {
    std::string data = Text(9000, 2);
    LibraryMember flagged{"a.dat", data, true};
    flagged.scrambleFlag = 1;  // set, over bytes that are not scrambled
    FileEntry* library = Library("VAR.LS", {flagged, {"b.dat", "plain"}}, true);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->variant, 1);
    EXPECT_EQ(Member(library, "a.dat"), data);
    EXPECT_EQ(Member(library, "b.dat"), "plain");
    int32_t stored = 0;
    int32_t offset = files.FindMember(library, "b.dat", &stored);
    EXPECT_EQ(stored, 122 + 5 - 55);  // the span minus 55, the extra bytes included
    uint8_t raw[5];
    // Reading five raw bytes at offset + 122 finds "plain" itself, which pins where the variant
    // puts member data.
    files.Seek(library, offset + 122, plat::FILE_BEGIN);
    EXPECT_EQ(files.Read(library, raw, 5), 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw), 5), "plain");
}

// The capacity must hold the whole unpacked member. Putting 3,000 bytes into 2,048 fails with -1,
// and so does putting 5 into 4, while exactly 5 and exactly 3,000 succeed.
TEST_F(LibraryTest, CallerBuffersAreBoundedByTheirCapacity) {
    FileEntry* library = Library("ROOM.LS", {{"r01.dat", Text(3000, 3), true}, {"s.dat", "12345"}});
    std::vector<uint8_t> room(2048);
    EXPECT_EQ(files.ReadMemberInto(library, "r01.dat", room.data(), 2048), -1);
    EXPECT_EQ(files.ReadMemberInto(library, "s.dat", room.data(), 4), -1);
    EXPECT_EQ(files.ReadMemberInto(library, "s.dat", room.data(), 5), 5);
    std::vector<uint8_t> big(3000);
    EXPECT_EQ(files.ReadMemberInto(library, "r01.dat", big.data(), 3000), 3000);
    EXPECT_EQ(std::string(big.begin(), big.end()), Text(3000, 3));
}

// ReadRawMember returns 0 and a new buffer holding the member's undecoded bytes, and DecodeMember
// then decodes that buffer given a length of stored + 55. A length of 54 is refused, as is stored
// alone.
TEST_F(LibraryTest, RawAndInMemoryMembers) {
    std::string data = Text(5000, 4);
    FileEntry* library =
        Library("RAW.LS", {{"p.dat", data, true, {.scramble = true}}, {"q.dat", "qq"}});
    uint8_t* raw = nullptr;
    ASSERT_EQ(files.ReadRawMember(library, "p.dat", &raw), 0);
    std::unique_ptr<uint8_t[]> ownedRaw(raw);
    int32_t stored = 0;
    files.FindMember(library, "p.dat", &stored);
    uint8_t* decoded = nullptr;
    // With *decoded null, DecodeMember supplies the output buffer, owned here by a unique_ptr.
    ASSERT_EQ(files.DecodeMember(raw, stored + 55, &decoded), 0);
    std::unique_ptr<uint8_t[]> ownedDecoded(decoded);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(decoded), data.size()), data);
    EXPECT_EQ(files.DecodeMember(raw, 54, &decoded), -1);
    EXPECT_EQ(files.DecodeMember(raw, stored, &decoded), -1);  // packed bytes cut short
}

// A stream that ends before its unpacked size: both readers give the same bytes, the missing
// tail zero, whatever the caller's buffer held.
TEST_F(LibraryTest, ShortStreamsGiveTheSameZeroTailFromFileAndMemory) {
    LibraryMember shortStream{"t.dat", "abcabcabc", true};
    // The header claims 64 unpacked bytes for a stream that yields only 9.
    shortStream.unpackedOverride = 64;
    FileEntry* library = Library("TAIL.LS", {shortStream});
    // Both buffers start filled with 0xAA, so any tail the decoder left unwritten would show.
    std::vector<uint8_t> fromFile(64, 0xAA);
    ASSERT_EQ(files.ReadMemberInto(library, "t.dat", fromFile.data(), 64), 64);
    uint8_t* raw = nullptr;
    ASSERT_EQ(files.ReadRawMember(library, "t.dat", &raw), 0);
    std::unique_ptr<uint8_t[]> ownedRaw(raw);
    int32_t stored = 0;
    files.FindMember(library, "t.dat", &stored);
    std::vector<uint8_t> fromMemory(64, 0xAA);
    // A non-null pointer makes DecodeMember write into the caller's 64 bytes instead of
    // allocating.
    uint8_t* into = fromMemory.data();
    ASSERT_EQ(files.DecodeMember(raw, stored + 55, &into), 0);
    std::vector<uint8_t> expected(64, 0);
    std::memcpy(expected.data(), "abcabcabc", 9);
    EXPECT_EQ(fromFile, expected);
    EXPECT_EQ(fromMemory, expected);
}

// For a library, ListMembers prints a member count and the full drive path, then one line per
// member with its name, 72 and its 3-byte length, and returns 0. A plain file gives -1 and "Not an
// LZ file...". FindMember gives -1 for a plain file and for a null entry. Both PLAIN.TXT entries
// stay open for TearDown.
TEST_F(LibraryTest, ListingOfALibraryAndOfAPlainFile) {
    FileEntry* library = Library("LIST.LS", {{"a.gif", "xyz"}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(files.ListMembers(library), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\n1 Compressed files in C:\\LIST.LS..\n"
              "a.gif                 72          3\n");
    drive.Put("PLAIN.TXT", "text");
    testing::internal::CaptureStdout();
    EXPECT_EQ(files.ListMembers(files.Open("PLAIN.TXT", plat::OF_READ)), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\nNot an LZ file...\n");
    EXPECT_EQ(files.FindMember(files.Open("PLAIN.TXT", plat::OF_READ), "a.gif", nullptr), -1);
    EXPECT_EQ(files.FindMember(nullptr, "a.gif", nullptr), -1);
}

// Each header here disagrees with its bytes. A stored member claims 1,000 bytes over a 3-byte
// span, and a packed one yields 500 bytes against a declared 10. One stream lacks its end code,
// and one member claims 0x7FFFFFFF bytes.
TEST_F(LibraryTest, HeadersThatLieAreRefused) {
    LibraryMember shortStored{"s.dat", "abc"};
    shortStored.unpackedOverride = 1000;  // a stored member larger than its span
    LibraryMember smallUnpacked{"l.dat", std::string(500, 'x'), true};
    smallUnpacked.unpackedOverride = 10;  // more output than the unpacked size
    LibraryMember noEnd{"e.dat", "abc", true};
    noEnd.lzwOptions.endCode = false;
    LibraryMember negative{"n.dat", "abc"};
    negative.unpackedOverride = 0x7FFFFFFF;
    FileEntry* library = Library("LIES.LS", {shortStored, smallUnpacked, noEnd, negative});
    for (const char* name : {"s.dat", "l.dat", "e.dat", "n.dat"}) {
        uint8_t* buffer = nullptr;
        EXPECT_EQ(files.ReadMember(library, name, &buffer), -1) << name;
        // delete[] on a null pointer does nothing, so the buffer is freed whether or not a failed
        // read set it.
        delete[] buffer;
    }
}

// A member the directory names but whose header the cut end of its library leaves incomplete is
// refused, and its library is noted for the player as damaged: once, though asked for twice. A
// member whose bytes are whole is read as before and notes nothing.
TEST_F(LibraryTest, AMemberCutWithinItsHeaderNotesItsLibrary) {
    // The fault notes are shared state, so they are cleared before and after the test to keep
    // other tests' notes out.
    ResetFileFaults();
    const std::vector<uint8_t> whole =
        testkit::WriteLibrary({{"a.dat", std::string(100, 'a')}, {"b.dat", std::string(100, 'b')}});
    const std::string text(whole.begin(), whole.end());
    // rfind finds b.dat's data, the last run of 100 'b's. Cutting at data - kLibraryHeaderSize +
    // 10 keeps only the first 10 of the header bytes before that data, while a.dat stays whole.
    const size_t data = text.rfind(std::string(100, 'b'));
    ASSERT_NE(data, std::string::npos);
    drive.Put("CUT.LS", text.substr(0, data - kLibraryHeaderSize + 10));
    FileEntry* library = files.Open("CUT.LS", plat::OF_READ);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Member(library, "a.dat"), std::string(100, 'a'));
    // TakeFileFaults returns and consumes the kNotRead notes, so an empty result shows that a
    // whole read noted nothing.
    EXPECT_TRUE(TakeFileFaults(FileFault::kNotRead).empty());
    EXPECT_EQ(Member(library, "b.dat"), "<-1>");
    EXPECT_EQ(Member(library, "b.dat"), "<-1>");
    // Two failed reads of b.dat leave exactly one note, naming CUT.LS as damaged.
    const std::vector<FileFaultNote> notes = TakeFileFaults(FileFault::kNotRead);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].file, "CUT.LS");
    EXPECT_EQ(notes[0].reason, FaultReason::kDamaged);
    ResetFileFaults();
}

// Truncated and byte-flipped libraries open and read without reading or writing out of bounds.
// A directory whose next member starts before this one (here at -2^31 + 30) leaves the member
// no room: it is refused, in either library kind, where the span once overflowed.
TEST_F(LibraryTest, AMemberWhoseSuccessorStartsBeforeItHasNoRoom) {
    for (bool variant : {false, true}) {
        SCOPED_TRACE(variant ? "variant" : "plain");
        std::vector<uint8_t> bytes =
            testkit::WriteLibrary({{"a.dat", "first"}, {"b.dat", "second"}}, variant);
        drive.Put("GOOD.LS", std::string(bytes.begin(), bytes.end()));
        FileEntry* good = files.Open("GOOD.LS", plat::OF_READ);
        ASSERT_NE(good, nullptr);
        ASSERT_EQ(good->libraryDirectory.size(), 2u);
        // Taken from an undamaged copy so that its bytes can be searched for in the file.
        const uint32_t second = static_cast<uint32_t>(good->libraryDirectory[1].offset);
        ASSERT_EQ(files.Close(good), 0);
        // The second entry's offset, the last place its four bytes stand (the directory).
        size_t at = std::string::npos;
        // Compares the four bytes lowest first and keeps overwriting at, so the last match wins.
        for (size_t i = 0; i + 4 <= bytes.size(); ++i)
            if (bytes[i] == (second & 0xFF) && bytes[i + 1] == ((second >> 8) & 0xFF) &&
                bytes[i + 2] == ((second >> 16) & 0xFF) && bytes[i + 3] == (second >> 24))
                at = i;
        ASSERT_NE(at, std::string::npos);
        const uint32_t before = 0x80000000u + 30;
        // Writes the out-of-range offset back in the same byte order, over the second entry's
        // offset.
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = static_cast<uint8_t>(before >> (8 * k));
        drive.Put("BAD.LS", std::string(bytes.begin(), bytes.end()));
        FileEntry* library = files.Open("BAD.LS", plat::OF_READ);
        ASSERT_NE(library, nullptr);
        int32_t stored = 0;
        // a.dat is still found at a non-negative offset, but its stored length comes back -1 and
        // reading it fails.
        EXPECT_GE(files.FindMember(library, "a.dat", &stored), 0);
        EXPECT_EQ(stored, -1);
        EXPECT_EQ(Member(library, "a.dat"), "<-1>");
        ASSERT_EQ(files.Close(library), 0);
    }
}

TEST_F(LibraryTest, DamagedLibrariesFailCleanly) {
    std::vector<uint8_t> good = testkit::WriteLibrary(
        {{"a.dat", Text(3000, 5), true}, {"b.dat", "stored"}, {"c.dat", Text(700, 6), true}});
    std::mt19937 random(9);
    // The 400 rounds alternate between two kinds of damage. Even rounds truncate the library to a
    // random shorter length, possibly zero. Odd rounds XOR three random bytes with an odd mask, so
    // each flip changes its byte. Every damaged file must still open, every read must return at
    // least -1, and raw reads are only freed.
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = good;
        if (round % 2 == 0) {
            bytes.resize(random() % good.size());
        } else {
            for (int flips = 0; flips < 3; ++flips)
                bytes[random() % bytes.size()] ^= random() | 1;
        }
        drive.Put("BAD.LS", std::string(bytes.begin(), bytes.end()));
        FileEntry* library = files.Open("BAD.LS", plat::OF_READ);
        ASSERT_NE(library, nullptr);
        for (const char* name : {"a.dat", "b.dat", "c.dat"}) {
            uint8_t* buffer = nullptr;
            int32_t size = files.ReadMember(library, name, &buffer);
            EXPECT_GE(size, -1);
            delete[] buffer;
            uint8_t* raw = nullptr;
            files.ReadRawMember(library, name, &raw);
            delete[] raw;
        }
        ASSERT_EQ(files.Close(library), 0);
    }
}

}  // namespace
