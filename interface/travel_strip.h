// The travel strip: the model and painter behind the travel panel. It knows the table of travel
// destinations, which of them the player may choose (the game state's travel list), which one is
// selected, and draws the column of destination pictures, the sub-destinations, the large
// picture of the selection and the score into the panel's composition picture. It also makes
// the journey: the room script may refuse it, the disc must be there, then the panel closes and
// the destination's room or character scene is entered. One instance, pgTravelStrip, made by
// app/, which hands it to the game screen for its travel panel; the interface never uses the
// global.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "graphics/rect.h"
#include "windows/string_ids.h"

class Canvas;
class Font;
class ImageFile;
class SlidePanel;
struct StateList;

// One row of the destination table.
struct TravelDestination {
    uint8_t infoPicture;   // "pict%03d.gif" of "travel.ls"
    uint8_t stripPicture;  // "trav%03d.gif" of "travel.ls"
    uint8_t id;            // the destination's state byte in the game state
    uint8_t flags;         // bit 0: closed, shown only as another's sub-destination
    uint8_t subList;       // index of the sub-destination list, 0 none
    uint8_t scene;         // character scene, 255 for a room
    uint8_t room;          // room, 255 none
    uint8_t entry;         // room viewpoint or scene entry
};

inline constexpr int kTravelRows = 41;
inline constexpr int kTravelIds = 60;
inline constexpr uint8_t kTravelClosed = 0x01;
inline constexpr uint8_t kTravelNone = 255;

// The table as built in; row 37's scene is decided at run time (Scene).
extern const TravelDestination kTravelDestinations[kTravelRows];

// The strip's layout for one screen width, in panel-picture coordinates (inclusive).
struct TravelLayout {
    int mainSlots;
    Rect slots[13];  // 0-5 main strip, 6-11 sub-destinations, 12 the info area
    Rect stripArea;  // what a repaint copies to the screen
    Rect scoreBox;
    int infoTextWidth;
};

const TravelLayout& TravelLayoutFor(int screenWidth);

class TravelStrip {
public:
    static constexpr int kSlotCount = 12;
    static constexpr int kInfoSlot = 12;
    static constexpr int kFirstSubSlot = 6;
    static constexpr int kSubSlots = 6;
    static constexpr int kNoSelection = -2;
    static constexpr int kInfoText = -2;  // the info area shows the "Select a destination" text
    static constexpr int kCacheEntries = 15;
    static constexpr int kPictureSize = 56;
    static constexpr int kPicturePixels = kPictureSize * kPictureSize;
    static constexpr int kScoreNotDrawn = -999999;
    static constexpr int kVetoEntry = 175;
    static constexpr int kFontId = 30008;
    static constexpr int kCarriedItem = 220;
    static constexpr int kPatchedRow = 37;
    static constexpr uint8_t kPatchedScene = 34;
    static constexpr uint8_t kPlainScene = 10;

    // One strip picture: its palette in the screen's entry format and its 56 x 56 pixels.
    struct CacheEntry {
        int picture = -1;  // -1 free
        uint8_t flags = 0;
        std::array<uint32_t, 256> palette = {};
        std::array<uint8_t, kPicturePixels> pixels = {};
    };
    static constexpr uint8_t kInUse = 0x01;
    static constexpr uint8_t kLocked = 0x02;

    TravelStrip();
    virtual ~TravelStrip();
    TravelStrip(const TravelStrip&) = delete;
    TravelStrip& operator=(const TravelStrip&) = delete;

    // The panel's composition picture becomes the drawing target, "Score" is written over the
    // score box in both pictures and every slot counts as empty.
    void AttachPanel(SlidePanel* panel, Canvas* composition, Canvas* background);
    // A selection of 0 or more becomes the selection; pictures, slots, info area and score are
    // brought in line with the game state; with 'repaint' the strip area goes to the screen
    // unless the panel is hidden. Without a panel nothing is drawn.
    virtual void Refresh(int repaint, int selection);
    // No selection; rebuilt without repaint when a panel is attached.
    void ClearSelection();
    // The destination id in the slot under the screen point (-1 none); the slot is remembered.
    int SlotAt(int x, int y);
    // Selects the destination under the point; 1 when there was one.
    int SelectAt(int x, int y);
    // A press: the remembered slot's row becomes the selection (repainted) unless it is already.
    void ClickAt(int x, int y);
    // The journey to the selection (0) or to the current location's row (1); 0 when refused.
    int Travel(int flag);
    // 1 unless the destination's row is closed; ids without a row count as open.
    int IsDestinationOpen(int destination) const;
    // Removes closed destinations from the list in place.
    void FilterDestinations(const StateList& list);
    // 1 when the selection's disc is reachable or was supplied at the prompt.
    int CheckDisc();
    // The cache entry holding the picture becomes free.
    void FreeCached(int picture);

    // Copies a decoded strip picture into the entry (palette in 'paletteFormat'); false, with a
    // debug line, when it is not a 56 x 56 picture of 8 bits.
    static bool CopyStripPicture(ImageFile& file, int paletteFormat, CacheEntry& entry);

    // The row of a destination id; ids outside 0-59 and ids without a row give row 0.
    static int RowOf(int id);
    // The destination's scene, with row 37's depending on item 220.
    static int Scene(int row);
    // Discs holding the destination: disc 1 for every one.
    static uint8_t DiscOfDestination(int row) { return row >= 0 ? 1 : 0; }

    int Selection() const { return selection_; }
    void SetSelection(int row) { selection_ = row; }
    int SlotContent(int slot) const { return slot >= 0 && slot <= kInfoSlot ? shown_[slot] : -1; }
    int HoverSlot() const { return hoverSlot_; }
    int LastScore() const { return lastScore_; }
    const CacheEntry& Cache(int i) const { return cache_[i]; }
    const TravelLayout& Layout() const { return *layout_; }
    SlidePanel* Panel() const { return panel_; }

protected:
    // Reads strip picture n into the entry's palette and pixels; false when it is missing or not
    // a 56 x 56 8-bit picture. 'library' is the open "travel.ls" (may be null).
    virtual bool ReadStripPicture(void* library, int n, CacheEntry& entry);
    // The large picture of info picture n in the screen's format; null when missing.
    virtual std::unique_ptr<Canvas> ReadInfoPicture(int n);

private:
    void LoadPictures();
    void Rebuild();
    void CachePicture(void* library, int picture);
    int NextVictim();
    CacheEntry* Cached(int picture);
    void DrawSlot(int slot, int row);
    void DrawInfo(int row);
    void DrawScore();
    void DrawCentredText(Canvas* canvas, const char* text, int centreX, int y);
    int ScreenX() const;
    int ScreenY() const;

    const TravelLayout* layout_;
    SlidePanel* panel_ = nullptr;
    Canvas* composition_ = nullptr;
    Canvas* background_ = nullptr;
    std::unique_ptr<Canvas> work_;
    std::array<CacheEntry, kCacheEntries> cache_;
    // Strip pictures found missing or unusable: not read again on every refresh, where each
    // one would be decoded whole once per refresh and per slot.
    std::set<int> unusable_;
    int victim_ = 0;
    std::array<int, kInfoSlot + 1> shown_;
    int selection_ = kNoSelection;
    int hoverSlot_ = -1;
    int lastScore_ = kScoreNotDrawn;
    uint8_t lastDiscs_ = 0;
    Font* font_ = nullptr;
};

extern TravelStrip* pgTravelStrip;
