// Pieces shared by the room and character map records: member names from a two-digit number,
// the skipped id lists and the numbered-file tables of speech lines and movies.
#pragma once

#include <string>

#include "core/byte_reader.h"

struct ScriptFileRef;

// "r07.dat" from ('r', 7); empty for a number outside 0-99, which two digits cannot name.
std::string MapMemberName(char prefix, int n);

// Whether the map library holds the member of place n ('r' rooms in rmap.ls, 'c' scenes in
// cmap.ls); false when the library cannot be opened.
bool MapHoldsPlace(const char* library, char prefix, int n);

// Skips 16-bit values up to and including -1; false when the list has no end mark.
bool SkipWordList(ByteReader& in);

// Reads {int16 directory, int16 file} pairs up to a directory of -1 into a table of 'capacity'
// entries, whose last used entry is the end mark; pairs that do not fit are dropped with a
// debug line. False (the table holding only the end mark) when the list has no end mark.
bool ReadFilePairs(ByteReader& in, ScriptFileRef* table, int capacity, const char* name);

// Reads bytes up to and including 'end' and hands them to a table loader that takes the same
// bytes; false when the loader finds no end mark.
template <typename Loader>
bool ReadTable(ByteReader& in, Loader load) {
    const size_t at = in.Position();
    ByteReader rest = in;
    const uint8_t* p = rest.Take(in.Remaining());
    const int used = load(p, in.Remaining());
    if (used < 0) return false;
    return in.Seek(at + static_cast<size_t>(used));
}
