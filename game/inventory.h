// The player's inventory as the panel shows it: the item list of the game state drawn into the
// panel's slots with a small picture per item, the item under a point, combining two items into
// a new one, and closing the gaps a combination leaves in the list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "game/exam_records.h"
#include "graphics/rect.h"

class Canvas;
class Canvas8;
class Window;
struct FileEntry;

class Inventory {
public:
    static constexpr int kItemSize = 56;  // pictures and slots are 56 x 56
    static constexpr int kPixelBytes = kItemSize * kItemSize;
    static constexpr int kPaletteEntries = 256;
    static constexpr int kCacheEntries = 36;
    static constexpr int kMaxSlots = 30;
    static constexpr int kNothing = -1;     // a slot showing nothing
    static constexpr int kEmptyFrame = -2;  // a slot showing the frame alone
    // Item pictures are named by three digits: ids outside 0-999 have none.
    static constexpr int kPictureIds = 1000;
    static constexpr size_t kPictureNameSize = 16;

    struct Combination {
        int16_t lower;
        int16_t higher;
        int16_t result;
    };
    struct ResultEvent {
        int16_t item;
        int16_t event;
    };
    // The fixed tables: combinations sorted by the lower item; result events ending with -1.
    static const std::span<const Combination> kCombinations;
    static const std::span<const ResultEvent> kResultEvents;

    // The member name "inv%03d.gif" of item n's picture in "inv.ls"; false (and an empty name)
    // for an id that has no picture name, so that a damaged list never names another file.
    static bool PictureName(int item, char (&name)[kPictureNameSize]);

    // The slot layout for the screen width: 800 or wider takes the large layout.
    explicit Inventory(int screenWidth = 640);
    virtual ~Inventory();
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    // The panel's window, the canvas its slots are drawn into and the canvas of the empty panel
    // (all borrowed); every slot shows nothing afterwards.
    void AttachPanel(Window* panel, Canvas* drawing, Canvas* background);

    // Loads the pictures of the shown items and redraws every slot; 'repaint' also copies the
    // slot area to the screen when the panel is not hidden.
    virtual void Refresh(int repaint);
    // The item in the slot under (x, y) in panel coordinates, -1 when none; 'position' gets
    // the list position of the slot when a slot is hit.
    int ItemAt(int x, int y, int* position) const;
    // Combines item a, dragged from list position pa, with item b at position pb: the result
    // item, or -1 when the two do not combine (nothing changes then).
    virtual int Combine(int a, int pa, int b, int pb);
    // From the list position of 'slot' onward, removes the entries of -1.
    virtual void Compact(int slot);

    // ---- examining (game/inventory_examine.cpp) ----
    // The examine command: a special screen, or the item's examine file in the viewer or as a
    // movie, then the record's effects; the slots are compacted and refreshed. 0.
    virtual int ExamineItem(int item);
    // Record n of exam.dat becomes the current one and n the examined item; 1, or 0 when the
    // file is missing or damaged or n is not below its count.
    int ReadExamRecord(int n);
    // Applies the current record; the number of inventory changes made.
    int ApplyExamEffects();
    // Gives the item its mark once; the examine points table is empty, so no points follow.
    void MarkExamined(int item);
    // A notification of another player's examine: nothing to do in a single-player game.
    void OnRemoteExamined() {}
    int ExaminedItem() const { return examItem_; }
    const ExamRecord& CurrentExamRecord() const { return examRecord_; }

    // The item carried on the pointer, -1 none; its slot draws as an empty frame.
    int heldItem = -1;

    // Read by tests and the panel.
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    int VisibleSlots() const { return visibleSlots_; }
    const Rect& SlotRect(int slot) const { return slotRects_[static_cast<size_t>(slot)]; }
    int SlotItem(int slot) const { return slots_[static_cast<size_t>(slot)].item; }
    // The cache entry holding the item, -1 when it is not cached.
    int CacheEntryOf(int item) const;
    bool CacheEntryShown(int entry) const {
        return (cacheTable_[static_cast<size_t>(entry)].flags & kShownNow) != 0;
    }
    int CacheEntryItem(int entry) const { return cacheTable_[static_cast<size_t>(entry)].item; }

private:
    static constexpr uint8_t kShownNow = 1;

    struct CachedPicture {
        std::array<uint32_t, kPaletteEntries> palette;  // in the drawing canvas's format
        std::array<uint8_t, kPixelBytes> pixels;
    };
    struct CacheRow {
        int16_t item = -1;
        uint8_t flags = 0;
    };
    struct Slot {
        int16_t item = kNothing;
        bool highlight = false;
    };

    void LoadFrame();
    // Loads item n's picture into the cache unless it is there; the entry, or -1.
    int LoadPicture(FileEntry* library, int n);
    void DropFromCache(int item);
    // The item canvas over the cached picture of the item; null when it is not cached.
    Canvas8* ItemCanvas(int item);
    bool Marked(int item) const;
    void DrawSlot(int slot, int item);
    void DrawFrameOrBlack(const Rect& r, bool wasEmpty);
    void Outline(const Rect& r);
    void StretchItem(int item, const Rect& slot, int inset);
    // Copies the panel area (panel coordinates, inclusive) to the screen.
    void CopyToScreen(const Rect& area);
    Rect SlotArea() const;
    void Animate(int a, int b, int result, int slot);
    int FirstShown() const;
    // Steps of the examine command for an item without a screen of its own: false when the
    // player cancelled the disc prompt (nothing shown, nothing changed).
    bool ShowExamineFile(int item);

    int columns_ = 4;
    int rows_ = 5;
    int visibleSlots_ = 20;
    std::array<Rect, kMaxSlots> slotRects_{};
    std::array<Slot, kMaxSlots> slots_{};
    std::unique_ptr<CachedPicture[]> cache_;
    std::array<CacheRow, kCacheEntries> cacheTable_{};
    int replacement_ = 0;
    std::unique_ptr<Canvas8> itemCanvas_;
    std::unique_ptr<Canvas> frame_;
    bool frameTried_ = false;
    Window* panel_ = nullptr;
    Canvas* drawing_ = nullptr;
    Canvas* background_ = nullptr;
    int examItem_ = -1;
    ExamRecord examRecord_;
};

extern Inventory* pgInventory;
