/*
 * Finds map members by a two-digit name and reads the id lists and file tables of map records
 * through a ByteReader. A list ends at a 16-bit -1, and a read that fails before that mark makes
 * the function return false.
 */
#include "app/map_records.h"

#include <cstdio>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/script_vm.h"
#include "platform/files.h"

std::string MapMemberName(char prefix, int n) {
    // Two digits cannot name 100 or a negative number, so those give an empty name, and
    // MapHoldsPlace then answers false.
    if (n < 0 || n > 99) return {};
    char name[16];
    std::snprintf(name, sizeof name, "%c%02d.dat", prefix, n);
    return name;
}

bool MapHoldsPlace(const char* library, char prefix, int n) {
    const std::string member = MapMemberName(prefix, n);
    if (member.empty() || pgFileManager == nullptr) return false;
    // The library is opened and closed again on every call.
    FileEntry* file = pgFileManager->Open(library, plat::OF_READ);
    if (file == nullptr) return false;
    const bool held = pgFileManager->HasMember(file, member.c_str());
    pgFileManager->Close(file);
    return held;
}

bool SkipWordList(ByteReader& in) {
    while (true) {
        const int16_t value = in.I16();
        if (in.Failed()) return false;
        if (value == -1) return true;
    }
}

// With capacity 4, three pairs fill entries 0-2, a fourth is dropped with a single warning, and
// the end mark lands in entry 3.
bool ReadFilePairs(ByteReader& in, ScriptFileRef* table, int capacity, const char* name) {
    int count = 0;
    bool warned = false;
    while (true) {
        const int16_t directory = in.I16();
        if (in.Failed()) break;
        if (directory == -1) {
            table[count] = {-1, 0};
            return true;
        }
        const int16_t file = in.I16();
        if (in.Failed()) break;
        // The last entry is kept for the end mark.
        if (count < capacity - 1) {
            table[count++] = {directory, file};
        } else if (!warned) {
            DebugPrint(1, "map record: %s list longer than %d; rest dropped\n", name, capacity - 1);
            warned = true;
        }
    }
    // A read failure, even after pairs were stored, makes the table read as empty from its first
    // entry.
    DebugPrint(1, "map record: %s list without its end mark\n", name);
    table[0] = {-1, 0};
    return false;
}
