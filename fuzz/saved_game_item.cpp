// The rows of the saved-game list: the input's first 256 bytes (padded with zeros) are read as a
// saved game's header and the rest, cut at its first zero, is the file name. The row built from
// them must end inside its 283 bytes, and cutting it into fields must keep every field inside
// it; the location text must stay inside its buffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/player_files.h"
#include "menus/saved_game_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> head(data, data + std::min<size_t>(size, kSaveHeaderSize));
    head.resize(kSaveHeaderSize, 0);
    SaveGameHeader header;
    if (!SaveGameHeader::Parse(head, header)) std::abort();
    const std::string fileName =
        size > kSaveHeaderSize
            ? std::string(reinterpret_cast<const char*>(data) + kSaveHeaderSize,
                          strnlen(reinterpret_cast<const char*>(data) + kSaveHeaderSize,
                                  size - kSaveHeaderSize))
            : std::string();
    const SavedGameItem item = SavedGameItem::Make(header, fileName.c_str());
    if (std::memchr(item.text, 0, sizeof item.text) == nullptr) std::abort();
    if (std::strlen(item.text) < static_cast<size_t>(kItemComment)) std::abort();
    char fields[kSavedGameItemSize];
    std::memcpy(fields, item.text, sizeof fields);
    SplitItemFields(fields);
    for (const int offset : {kItemDate, kItemTime, kItemLevel, kItemScore, kItemDay, kItemLocation,
                             kItemNumber, kItemComment})
        if (std::memchr(fields + offset, 0, sizeof fields - offset) == nullptr) std::abort();
    char location[kItemLocationMax + 1];
    SaveLocationText(header, location, sizeof location);
    if (std::memchr(location, 0, sizeof location) == nullptr) std::abort();
    return 0;
}
