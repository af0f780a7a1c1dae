// The travel strip over outside data: a saved game's travel list (ids, count, first shown
// position, destination states) and the strip pictures of "travel.ls". The first 300 bytes are
// laid over the game state from the travel list's count on (a short input leaves the rest 0);
// the rest is every strip picture. The strip is refreshed with each selection the input names,
// pointed at and clicked, and the list filtered.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/game_state.h"
#include "graphics/canvas16.h"
#include "graphics/image_file.h"
#include "interface/travel_strip.h"

namespace {

constexpr size_t kStateBytes = 300;

class FuzzStrip : public TravelStrip {
public:
    FuzzStrip(const uint8_t* picture, size_t size) : picture_(picture), size_(size) {}

protected:
    bool ReadStripPicture(void*, int, CacheEntry& entry) override {
        ImageFile file(picture_, size_, kImageGif);
        return CopyStripPicture(file, 16, entry);
    }
    std::unique_ptr<Canvas> ReadInfoPicture(int) override {
        ImageFile file(picture_, size_, kImageGif);
        return file.TakeCanvas(16);
    }

private:
    const uint8_t* picture_;
    size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    uint8_t* record = gGameState.Record();
    std::memset(record + kDestinationStatesOffset, 0, kDestinationCount);
    std::memset(record + kDestinationListOffset, 0, kStateBytes);
    const size_t head = std::min(size, kStateBytes);
    std::memcpy(record + kDestinationListOffset, data, head);
    // The states follow the list's count and ids; the bytes past them stand for the states.
    if (size > 200)
        std::memcpy(record + kDestinationStatesOffset, data + 200,
                    std::min<size_t>(head - 200, kDestinationCount));
    const std::vector<uint8_t> picture(data + head, data + size);
    FuzzStrip strip(picture.data(), picture.size());
    Canvas16 composition(400, 600);
    Canvas16 background(400, 600);
    strip.AttachPanel(nullptr, &composition, &background);
    const int selections[] = {-1, size > 0 ? data[0] % 45 - 2 : 0, size > 1 ? data[1] : 0, 2, 34};
    for (int selection : selections) {
        strip.Refresh(0, selection);
        for (int slot = 0; slot <= TravelStrip::kInfoSlot; ++slot) {
            const Rect& r = strip.Layout().slots[slot];
            strip.SelectAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            strip.ClickAt(0, 0);
        }
    }
    for (int id = -2; id < 130; ++id)
        (void)strip.IsDestinationOpen(id);
    strip.FilterDestinations(kDestinationList);
    return 0;
}
