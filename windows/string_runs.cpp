/*
 * Joins or measures runs of consecutive resource strings through FetchString. FetchString ends a
 * run both on a failed lookup and on the resource's invalid-id marker. A linear search over 16-bit
 * arrays and a setter for colour entry 3, the entry static text draws with, sit beside them.
 */
#include "windows/string_runs.h"

#include <cstring>

#include "windows/resource32.h"
#include "windows/window.h"

namespace {

// Room for any string the ring form gives, so a long entry is never silently cut.
constexpr int kWorkSize = Resource32::kStringMax;

// Fetches string id into work; false when it is missing (or there are no resources).
bool FetchString(int id, char (&work)[kWorkSize]) {
    if (!pgRes || !pgRes->GetString(id, work, kWorkSize)) return false;
    return std::strcmp(work, kInvalidStringId) != 0;
}

// A last of -1 means no upper bound; the run then ends only at the first missing string.
bool InRun(int id, int last) {
    return last == -1 || id <= last;
}

}  // namespace

int JoinStrings(int first, int last, char* buffer, int size, int* length) {
    int total = 0;
    int id = first;
    char work[kWorkSize];
    for (; InRun(id, last) && FetchString(id, work); ++id) {
        const int n = static_cast<int>(std::strlen(work));
        // The >= keeps room for the terminator. With size 10 and total 6, a 3-character string
        // fits (9), but a 4-character one ends the run.
        if (total + n >= size) break;
        std::memcpy(buffer + total, work, static_cast<size_t>(n) + 1);
        total += n;
    }
    if (length) *length = total;
    // Returns the first id not appended, whether the run stopped at the limit, at a missing string
    // or for lack of room.
    return id;
}

int StringRunLength(int first, int last) {
    int total = 0;
    char work[kWorkSize];
    for (int id = first; InRun(id, last) && FetchString(id, work); ++id) {
        total += static_cast<int>(std::strlen(work));
    }
    return total;
}

const int16_t* FindShort(const int16_t* array, int16_t value, int count) {
    for (int i = 0; array && i < count; ++i) {
        if (array[i] == value) return array + i;
    }
    return nullptr;
}

int16_t* FindShort(int16_t* array, int16_t value, int count) {
    // The non-const overload reuses the const search; casting the result back matches the
    // non-const array it was given.
    return const_cast<int16_t*>(FindShort(static_cast<const int16_t*>(array), value, count));
}

void SetFaceColorBytes(Window* window, uint8_t red, uint8_t green, uint8_t blue) {
    if (window == nullptr) return;
    ControlColor colors = window->GetControlColors();
    colors.entry[3].red = red;
    colors.entry[3].green = green;
    colors.entry[3].blue = blue;
    window->SetControlColors(colors);
}
