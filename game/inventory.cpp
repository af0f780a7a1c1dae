/*
 * Draws the game state's item list into a grid of 56 x 56 slots on a panel canvas, keeps a fixed
 * cache of item pictures read from the "inv.ls" library, maps panel points to items and combines
 * item pairs through fixed tables. AttachPanel must come before Refresh, which protects the cache
 * entries of the shown items, loads the missing pictures and redraws each slot; DrawSlot skips any
 * slot whose remembered item and highlight are unchanged. Combine rewrites the list in place,
 * leaving a 0xFFFF gap at a's position and the result at b's, animates the result into b's slot
 * and drops a's and b's pictures; Compact later closes such gaps.
 */
#include "game/inventory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "game/game_events.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "graphics/canvas8.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "windows/win_man.h"
#include "windows/window.h"

Inventory* pgInventory = nullptr;

namespace {

// Each row is (lower item, higher item, result). Combine stops at the first row whose lower item
// exceeds the pair's, so the rows must stay sorted by the first column and each pair must be
// stored lower id first.
constexpr Inventory::Combination kCombinationRows[] = {
    {0, 90, 95},     {35, 77, 84},    {39, 52, 70},    {53, 55, 84},    {55, 82, 35},
    {59, 65, 76},    {59, 79, 250},   {59, 251, 81},   {61, 73, 242},   {62, 146, 247},
    {65, 79, 251},   {65, 250, 81},   {76, 79, 81},    {77, 82, 53},    {80, 224, 66},
    {86, 92, 93},    {99, 110, 109},  {108, 113, 111}, {116, 124, 125}, {118, 227, 228},
    {128, 129, 138}, {133, 142, 145}, {136, 137, 141}, {153, 154, 156}, {169, 178, 180},
    {169, 179, 180}, {178, 180, 181}, {179, 180, 181}, {206, 207, 248}, {206, 210, 215},
    {206, 249, 216}, {207, 210, 249}, {207, 215, 216}, {210, 248, 216}, {213, 216, 230},
};

// Events marked done when an item is made. Combine scans up to the -1 row and marks the event of
// every row whose item matches the result.
constexpr Inventory::ResultEvent kResultEventRows[] = {
    {242, 76},  {93, 149},  {66, 181},  {53, 187},  {84, 188},  {76, 195},  {81, 196},  {95, 226},
    {70, 278},  {109, 328}, {111, 333}, {125, 346}, {138, 393}, {145, 401}, {141, 408}, {247, 425},
    {156, 434}, {228, 481}, {180, 522}, {181, 523}, {215, 592}, {216, 593}, {230, 595}, {-1, 0},
};

// Each of Animate's three phases draws 28 frames 50 ms apart, about 1.4 s per phase. The insets
// run from 0 to 27, the largest that StretchItem accepts.
constexpr int kAnimationSteps = 28;
constexpr int kStepMs = 50;
constexpr int kFrameBorder = 2;  // the frame picture reaches 2 pixels past the slot

// Puzzle state buffers whose clock restarts when the item is made.
constexpr int kNoteAndBibleItem = 109;
constexpr int kNoteAndBibleBuffer = 15;
constexpr int kTagAndAlphabetItem = 247;
constexpr int kTagAndAlphabetBuffer = 17;

}  // namespace

const std::span<const Inventory::Combination> Inventory::kCombinations{kCombinationRows};
const std::span<const Inventory::ResultEvent> Inventory::kResultEvents{kResultEventRows};

// The large layout (width 800 or more) has 5 columns by 6 rows, 70 px apart across and 67 px down,
// starting at (48, 160). The small layout has 4 by 5 on a 64 px pitch, starting at (48, 128).
Inventory::Inventory(int screenWidth) : cache_(new CachedPicture[kCacheEntries]()) {
    const bool large = screenWidth >= 800;
    columns_ = large ? 5 : 4;
    rows_ = large ? 6 : 5;
    visibleSlots_ = columns_ * rows_;
    for (int c = 0; c < columns_; ++c) {
        for (int r = 0; r < rows_; ++r) {
            const int left = large ? 48 + 70 * c : 48 + 64 * c;
            const int top = large ? 160 + 67 * r : 128 + 64 * r;
            // Slots are numbered down each column first (c * rows + r). For example, in the small
            // layout slot 5 is column 1, row 0, with left 112 and top 128. Rects are inclusive, so
            // right is left + 55.
            slotRects_[static_cast<size_t>(c * rows_ + r)] =
                Rect(left, top, left + kItemSize - 1, top + kItemSize - 1, 0);
        }
    }
    // The item canvas starts over cache entry 0's pixels. ItemCanvas re-attaches it to whichever
    // entry it is asked to draw.
    itemCanvas_ = std::make_unique<Canvas8>(
        kItemSize, kItemSize, static_cast<const uint8_t*>(nullptr), cache_[0].pixels.data());
}

Inventory::~Inventory() = default;

void Inventory::AttachPanel(Window* panel, Canvas* drawing, Canvas* background) {
    panel_ = panel;
    drawing_ = drawing;
    background_ = background;
    // Forgetting what each slot shows makes the next Refresh draw every slot, because DrawSlot
    // skips slots it thinks are unchanged.
    for (Slot& s : slots_)
        s = Slot{};
}

int Inventory::FirstShown() const {
    // The word is read as signed, so a stored 0xFFFF gives -1. Callers clamp the value or add slot
    // numbers to it.
    return static_cast<int16_t>(gGameState.Word(kItemList.offset + kListFirstShown));
}

bool Inventory::Marked(int item) const {
    return (gGameState.GetState(kItemStates, item) & kStateMark) != 0;
}

// ---- picture cache ---------------------------------------------------------------------------

int Inventory::CacheEntryOf(int item) const {
    // Free rows hold item -1, so CacheEntryOf(-1) finds a free row.
    for (int i = 0; i < kCacheEntries; ++i)
        if (cacheTable_[static_cast<size_t>(i)].item == item) return i;
    return -1;
}

bool Inventory::PictureName(int item, char (&name)[kPictureNameSize]) {
    name[0] = '\0';
    // Limiting ids to 0-999 keeps the formatted name at 10 characters, well inside the 16-byte
    // buffer.
    if (item < 0 || item >= kPictureIds) return false;
    std::snprintf(name, sizeof name, "inv%03d.gif", item);
    return true;
}

int Inventory::LoadPicture(FileEntry* library, int n) {
    char name[kPictureNameSize];
    if (!PictureName(n, name)) {
        // Negative ids fail without a log line; only ids of 1000 and above are reported.
        if (n >= 0) DebugPrint(1, "Inventory: item %d has no picture name\n", n);
        return -1;
    }
    // A hit returns without setting kShownNow. Refresh has already set it for the items on screen.
    if (const int cached = CacheEntryOf(n); cached >= 0) return cached;
    int entry = CacheEntryOf(-1);
    if (entry < 0) {
        // The next entry past the replacement position that is not on screen now.
        for (int k = 1; k <= kCacheEntries; ++k) {
            // The search starts one past replacement_ and wraps. For example, replacement_ 35
            // tries 0, 1, …, 35 in that order. The chosen entry becomes the new replacement_, so
            // evictions rotate through the cache.
            const int candidate = (replacement_ + k) % kCacheEntries;
            if ((cacheTable_[static_cast<size_t>(candidate)].flags & kShownNow) == 0) {
                entry = candidate;
                replacement_ = candidate;
                break;
            }
        }
    }
    // This happens only when every entry is flagged as shown now.
    if (entry < 0) {
        DebugPrint(1, "Inventory: no cache entry free for item %d\n", n);
        return -1;
    }
    CacheRow& row = cacheTable_[static_cast<size_t>(entry)];
    // Clearing the row before loading means a failed load leaves the entry free (item -1) rather
    // than still naming the evicted item.
    row = CacheRow{};
    CachedPicture& store = cache_[static_cast<size_t>(entry)];
    store.palette.fill(0);
    store.pixels.fill(0);

    // The picture is requested in the drawing canvas's pixel format (32 when no canvas is
    // attached), so its palette matches what the drawing canvas blits with.
    const int32_t format = drawing_ != nullptr ? drawing_->bitsPerPixel : 32;
    ImageFile file(library, name, kImageGif);
    Canvas* picture = library != nullptr ? file.GetCanvas(format) : nullptr;
    // Only a 56 x 56 8-bit picture fits the entry; anything else is not shown.
    if (picture == nullptr || picture->bitsPerPixel != 8 || picture->width != kItemSize ||
        picture->height != kItemSize || picture->palette == nullptr) {
        DebugPrint(1, "Inventory: picture %s missing or not 56 x 56 at 8 bits\n", name);
        return -1;
    }
    // Pixels are read through PixelAddress, so the picture's own row layout does not carry into
    // the packed 56-byte rows of the store.
    for (int y = 0; y < kItemSize; ++y)
        for (int x = 0; x < kItemSize; ++x)
            store.pixels[static_cast<size_t>(y * kItemSize + x)] =
                static_cast<uint8_t>(picture->ReadPixel(picture->PixelAddress(x, y)));
    // A palette shorter than 256 entries leaves the remaining entries at the 0 written by the fill
    // above.
    const uint32_t entries = std::min<uint32_t>(picture->paletteSize, kPaletteEntries);
    std::copy_n(picture->palette, entries, store.palette.begin());
    row.item = static_cast<int16_t>(n);
    // A new entry counts as shown now, which protects it from eviction until the next Refresh
    // clears the flags.
    row.flags = kShownNow;
    return entry;
}

void Inventory::DropFromCache(int item) {
    for (CacheRow& row : cacheTable_)
        if (row.item == item) row = CacheRow{};
}

Canvas8* Inventory::ItemCanvas(int item) {
    const int entry = CacheEntryOf(item);
    // The item < 0 test stops a free row, found by looking up -1, from being drawn as a picture.
    if (entry < 0 || item < 0) return nullptr;
    CachedPicture& store = cache_[static_cast<size_t>(entry)];
    itemCanvas_->AttachPixels(store.pixels.data());
    std::copy(store.palette.begin(), store.palette.end(), itemCanvas_->palette);
    itemCanvas_->paletteFormat = drawing_->bitsPerPixel;
    return itemCanvas_.get();
}

void Inventory::LoadFrame() {
    // Once loaded, the frame is kept. A failed load leaves frame_ null, so every Refresh tries
    // again.
    if (frame_ != nullptr || drawing_ == nullptr) return;
    frame_ = LoadPictureLike(drawing_, nullptr, "invframe.gif");
    if (frame_ == nullptr) DebugPrint(1, "Inventory: invframe.gif not loaded\n");
}

// ---- drawing ---------------------------------------------------------------------------------

void Inventory::Outline(const Rect& r) {
    drawing_->SetInk(0, -1);
    drawing_->color = gYellowPixel;
    drawing_->fillFlag = 0;
    drawing_->Rectangle(r.left, r.top, r.right, r.bottom);
}

void Inventory::DrawFrameOrBlack(const Rect& r, bool wasEmpty) {
    drawing_->SetInk(0, -1);
    // The frame, which reaches 2 px past the slot, is drawn only over a slot that showed nothing.
    // A slot that already has a frame only has its 56 x 56 interior filled black.
    if (wasEmpty && frame_ != nullptr) {
        // Pixels of this key colour in the frame are skipped while key skipping is on.
        drawing_->keyColor = drawing_->SetColorRGB(252, 0, 252);
        drawing_->SetKeySkip(1);
        drawing_->Blit(r.left - kFrameBorder, r.top - kFrameBorder, frame_.get());
        drawing_->SetKeySkip(0);
    } else {
        drawing_->color = gBlackPixel;
        drawing_->fillFlag = 1;
        drawing_->Rectangle(r.left, r.top, r.right, r.bottom);
    }
}

void Inventory::DrawSlot(int slot, int item) {
    if (drawing_ == nullptr || slot < 0 || slot >= visibleSlots_) return;
    // The >= 0 test keeps kNothing from matching heldItem's "none" value of -1.
    if (item >= 0 && item == heldItem) item = kEmptyFrame;
    Slot& shown = slots_[static_cast<size_t>(slot)];
    // An item carrying the mark state draws without the yellow outline.
    const bool highlight = item >= 0 && CacheEntryOf(item) >= 0 && !Marked(item);
    if (shown.item == item && shown.highlight == highlight) return;
    const Rect& r = slotRects_[static_cast<size_t>(slot)];
    if (item == kNothing) {
        if (background_ != nullptr) {
            drawing_->SetInk(0, -1);
            // The background is copied back including the 2 px border where a frame was.
            drawing_->BlitPart(r.left - kFrameBorder, r.top - kFrameBorder, background_,
                               r.left - kFrameBorder, r.top - kFrameBorder, r.right + kFrameBorder,
                               r.bottom + kFrameBorder);
        }
        shown = Slot{};
        return;
    }
    DrawFrameOrBlack(r, shown.item == kNothing);
    // For kEmptyFrame or an uncached item, the slot stays black inside its frame.
    if (Canvas8* picture = item >= 0 ? ItemCanvas(item) : nullptr) {
        drawing_->keyColor = drawing_->SetColorRGB(252, 0, 252);
        drawing_->SetKeySkip(1);
        drawing_->Blit(r.left, r.top, picture);
        drawing_->SetKeySkip(0);
        if (highlight) Outline(r);
    }
    shown.item = static_cast<int16_t>(item);
    shown.highlight = highlight;
}

// Because the slots form a grid, the first and last rects span them all. For example, in the small
// layout this gives (46, 126) to (297, 441).
Rect Inventory::SlotArea() const {
    const Rect& first = slotRects_[0];
    const Rect& last = slotRects_[static_cast<size_t>(visibleSlots_ - 1)];
    return Rect(first.left - kFrameBorder, first.top - kFrameBorder, last.right + kFrameBorder,
                last.bottom + kFrameBorder, 0);
}

void Inventory::CopyToScreen(const Rect& area) {
    if (pgWinMan == nullptr || panel_ == nullptr || drawing_ == nullptr) return;
    Canvas* screen = pgWinMan->BeginPaint(panel_);
    if (screen != nullptr) {
        // The area is in panel coordinates, so it is offset by the panel's position on the screen.
        screen->BlitPart(panel_->Left() + area.left, panel_->Top() + area.top, drawing_, area.left,
                         area.top, area.right, area.bottom);
    }
    pgWinMan->EndPaint();
}

void Inventory::Refresh(int repaint) {
    if (drawing_ == nullptr) return;
    FileEntry* library =
        pgFileManager != nullptr ? pgFileManager->Open("inv.ls", plat::OF_READ) : nullptr;
    if (library == nullptr) DebugPrint(1, "Inventory: inv.ls not opened\n");
    LoadFrame();

    const int count = gGameState.ListCount(kItemList);
    const int first = std::max(0, FirstShown());
    // For example, with 23 items, first 20 and a 4 x 5 grid, shown is 3 and slots 3 to 19 draw
    // nothing.
    const int shown = std::clamp(count - first, 0, visibleSlots_);
    // Flags are cleared and then set only for the shown items' current entries. This ensures the
    // loads below never evict a picture that is on screen.
    for (CacheRow& row : cacheTable_)
        row.flags &= static_cast<uint8_t>(~kShownNow);
    for (int i = 0; i < shown; ++i) {
        const int id = static_cast<int16_t>(gGameState.ListId(kItemList, first + i));
        if (const int entry = CacheEntryOf(id); id >= 0 && entry >= 0)
            cacheTable_[static_cast<size_t>(entry)].flags |= kShownNow;
    }
    for (int i = 0; i < shown; ++i) {
        const int id = static_cast<int16_t>(gGameState.ListId(kItemList, first + i));
        // With no library, LoadPicture finds no picture and returns -1 for any item not already
        // cached.
        if (id >= 0) LoadPicture(library, id);
    }
    for (int i = 0; i < visibleSlots_; ++i) {
        int id = kNothing;
        if (i < shown) {
            id = static_cast<int16_t>(gGameState.ListId(kItemList, first + i));
            // A gap word of 0xFFFF reads as -1 and draws as an empty frame.
            if (id < 0) id = kEmptyFrame;
        }
        DrawSlot(i, id);
    }
    if (library != nullptr) (void)pgFileManager->Close(library);
    if (repaint != 0 && panel_ != nullptr && !panel_->IsHidden()) CopyToScreen(SlotArea());
}

// ---- the item under a point ------------------------------------------------------------------

int Inventory::ItemAt(int x, int y, int* position) const {
    for (int i = 0; i < visibleSlots_; ++i) {
        const Rect& r = slotRects_[static_cast<size_t>(i)];
        if (x < r.left || x > r.right || y < r.top || y > r.bottom) continue;
        const int p = FirstShown() + i;
        // The position is written even when the slot lies past the end of the list; -1 is returned
        // then.
        if (position != nullptr) *position = p;
        if (p < 0 || p >= gGameState.ListCount(kItemList)) return -1;
        return static_cast<int16_t>(gGameState.ListId(kItemList, p));
    }
    return -1;
}

// ---- combining -------------------------------------------------------------------------------

void Inventory::StretchItem(int item, const Rect& slot, int inset) {
    Canvas8* picture = ItemCanvas(item);
    // The inset is capped at 27, so the stretched picture is always at least 2 px wide.
    if (picture == nullptr || inset > kItemSize / 2 - 1) return;
    drawing_->keyColor = drawing_->SetColorRGB(252, 0, 252);
    drawing_->SetKeySkip(1);
    drawing_->StretchBlit(slot.left + inset, slot.top + inset, slot.right - inset,
                          slot.bottom - inset, picture, 0, 0, kItemSize - 1, kItemSize - 1);
    drawing_->SetKeySkip(0);
}

void Inventory::Animate(int a, int b, int result, int slot) {
    if (drawing_ == nullptr || slot < 0 || slot >= visibleSlots_) return;
    const Rect& r = slotRects_[static_cast<size_t>(slot)];
    // Each frame blanks the slot, stretches the pictures into it, copies the slot to the screen
    // and waits 50 ms while messages are pumped.
    auto blank = [&] {
        drawing_->SetInk(0, -1);
        drawing_->color = gBlackPixel;
        drawing_->fillFlag = 1;
        drawing_->Rectangle(r.left, r.top, r.right, r.bottom);
    };
    auto show = [&] {
        CopyToScreen(r);
        Host().WaitWithMessages(kStepMs, 0);
    };
    for (int k = 0; k < kAnimationSteps; ++k) {  // a shrinks over b
        blank();
        StretchItem(b, r, 0);
        StretchItem(a, r, k);
        show();
    }
    for (int k = 0; k < kAnimationSteps; ++k) {  // b shrinks alone
        blank();
        StretchItem(b, r, k);
        show();
    }
    for (int k = 0; k < kAnimationSteps; ++k) {  // the result grows from the centre
        blank();
        StretchItem(result, r, kAnimationSteps - 1 - k);
        // The outline appears on the final, full-size frame only.
        if (k == kAnimationSteps - 1) Outline(r);
        show();
    }
    // The slot's drawing is now the animation's: the next draw must not be skipped.
    slots_[static_cast<size_t>(slot)].item = kEmptyFrame;
    slots_[static_cast<size_t>(slot)].highlight = true;
}

int Inventory::Combine(int a, int pa, int b, int pb) {
    // The pair is order-free. For example, a = 77 and b = 35 look up (35, 77) and give 84.
    const int lower = std::min(a, b);
    const int higher = std::max(a, b);
    int result = -1;
    for (const Combination& row : kCombinations) {
        // Rows are sorted by the lower item, so no later row can match.
        if (row.lower > lower) break;
        if (row.lower == lower && row.higher == higher) {
            result = row.result;
            break;
        }
    }
    if (result < 0) return -1;
    // Positions outside the list would write over other fields of the record.
    const int count = gGameState.ListCount(kItemList);
    if (a == b || pa < 0 || pa >= count || pb < 0 || pb >= count || pa == pb) {
        DebugPrint(1, "Inventory: combine %d at %d with %d at %d refused\n", a, pa, b, pb);
        return -1;
    }
    for (const ResultEvent& row : kResultEvents) {
        if (row.item == -1) break;
        // Events are marked before the list changes.
        if (row.item == result) MarkEventDone(row.event);
    }
    // Direct writes: the result takes b's place in the list and a's place stays as a gap until
    // Compact, so that no other item moves under the player's eyes.
    gGameState.SetState(kItemStates, a, kStateUsed);
    // Each list position is one word after kStateListHead. 0xFFFF marks a gap and the list count
    // is left as it was.
    gGameState.SetWord(kItemList.offset + kStateListHead + 2 * pa, 0xFFFF);
    gGameState.SetState(kItemStates, b, kStateUsed);
    gGameState.SetState(kItemStates, result, kStateInList);
    gGameState.SetWord(kItemList.offset + kStateListHead + 2 * pb, static_cast<uint16_t>(result));
    gGameState.stateChanged = 1;

    FileEntry* library =
        pgFileManager != nullptr ? pgFileManager->Open("inv.ls", plat::OF_READ) : nullptr;
    // The result's picture is needed for the animation. a and b are usually still cached from the
    // last Refresh; without the library, only cached pictures can be drawn.
    LoadPicture(library, result);
    LoadPicture(library, a);
    LoadPicture(library, b);
    if (library != nullptr) (void)pgFileManager->Close(library);

    // pb may lie outside the shown slots. Animate and DrawSlot then return at once, and the copy
    // below is skipped.
    const int slot = pb - FirstShown();
    Animate(a, b, result, slot);
    DrawSlot(slot, result);
    if (slot >= 0 && slot < visibleSlots_) CopyToScreen(slotRects_[static_cast<size_t>(slot)]);

    // a and b are no longer in the list, so their entries are freed once the animation is done.
    DropFromCache(a);
    DropFromCache(b);
    if (result == kNoteAndBibleItem) Host().ResetPuzzleTimeUsed(kNoteAndBibleBuffer);
    if (result == kTagAndAlphabetItem) Host().ResetPuzzleTimeUsed(kTagAndAlphabetBuffer);
    return result;
}

void Inventory::Compact(int slot) {
    const int count = gGameState.ListCount(kItemList);
    // Gaps before the first shown position plus 'slot' are left in place.
    const int from = std::max(0, FirstShown() + slot);
    // A list that ends before the slot has no gap to close: its count must not grow to the slot.
    if (from >= count) return;
    int write = from;
    // For example, with [10, FFFF, 12, FFFF, 14] and from 0, the loop writes [10, 12, 14]. The
    // freed words are then zeroed and the count becomes 3.
    for (int read = from; read < count; ++read) {
        const uint16_t id = gGameState.ListId(kItemList, read);
        if (id == 0xFFFF) continue;
        gGameState.SetWord(kItemList.offset + kStateListHead + 2 * write, id);
        ++write;
    }
    for (int p = write; p < count; ++p)
        gGameState.SetWord(kItemList.offset + kStateListHead + 2 * p, 0);
    gGameState.SetWord(kItemList.offset + kListCount, static_cast<uint16_t>(write));
}
