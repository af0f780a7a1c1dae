/*
 * Builds the travel strip inside the panel's composition canvas. A fixed table gives each
 * destination row its pictures, room or scene, and flags, and a per-width layout gives the slot
 * rectangles in panel coordinates. Refresh is the main path: LoadPictures caches the 56 x 56
 * pictures the visible slots need, Rebuild draws the main slots, the info picture and the
 * sub-destinations, and DrawScore draws the score. Each step skips work through shown_, lastDiscs_
 * and lastScore_. AttachPanel must come first, since it supplies the canvases and resets that
 * memory. Pointer calls map points to slots and the selection, and Travel turns the selection into
 * a scene or room change.
 */
#include "interface/travel_strip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/debug_log.h"
#include "core/disc_locator.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "game/data_files.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_vm.h"
#include "graphics/canvas.h"
#include "graphics/canvas8.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/font.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "graphics/word_wrap.h"
#include "interface/panel_host.h"
#include "interface/slide_panel.h"
#include "platform/files.h"
#include "windows/resource32.h"
#include "windows/scroll_picture.h"
#include "windows/string_ids.h"
#include "windows/win_man.h"

TravelStrip* pgTravelStrip = nullptr;

namespace {

constexpr uint8_t N = kTravelNone;

// A destination reached as a room at viewpoint 'entry'.
constexpr TravelDestination RoomRow(int id, int entry = 1, uint8_t flags = 0) {
    const auto b = static_cast<uint8_t>(id);
    return {b, b, b, flags, 0, N, b, static_cast<uint8_t>(entry)};
}

// A destination reached as character scene 'scene' at entry 0.
constexpr TravelDestination SceneRow(int id, int scene, int subList = 0) {
    const auto b = static_cast<uint8_t>(id);
    return {b, b, b, 0, static_cast<uint8_t>(subList), static_cast<uint8_t>(scene), N, 0};
}

constexpr int kSubListCount = 3;
// 255 marks the end of a sub-list. List 0 holds only the marker, list 1 gives row 23 (used by row
// 34) and list 2 gives row 3 (used by row 2).
constexpr uint8_t kSubListEnd = 255;
// Rows shown as sub-destinations of another row, each list ended by 255.
constexpr uint8_t kSubLists[kSubListCount][2] = {
    {kSubListEnd}, {23, kSubListEnd}, {3, kSubListEnd}};

// Walks every row in order, so each row's id indexes its row number; a later row with the same id
// would overwrite an earlier one.
constexpr std::array<int8_t, kTravelIds> MakeDestinationMap() {
    std::array<int8_t, kTravelIds> map = {};
    for (int row = 0; row < kTravelRows; ++row)
        map[kTravelDestinations[row].id] = static_cast<int8_t>(row);
    return map;
}

const char* const kTravelLibrary = "travel.ls";
// The item-state byte's low two bits are 1 while the item is carried.
constexpr uint8_t kCarriedMask = 0x03;
// Carried means the two low bits equal 1: states 1 and 5 count, 3 does not.
constexpr uint8_t kCarried = 0x01;
constexpr int kWideScreen = 800;
// The step between text lines, and the score label's distance above the score box.
constexpr int kLineGap = 20;
// 80 characters and a terminating zero.
constexpr int kTextBuffer = 81;

// In order: the main slot count, thirteen slot rectangles ending with the large info rectangle,
// the strip area copied to the screen, the score box, and the info text's wrap width.
const TravelLayout kWideLayout = {
    6,
    {Rect(285, 160, 340, 215, 0), Rect(285, 227, 340, 282, 0), Rect(285, 294, 340, 349, 0),
     Rect(285, 361, 340, 416, 0), Rect(285, 428, 340, 483, 0), Rect(285, 495, 340, 550, 0),
     Rect(25, 160, 80, 215, 0), Rect(92, 160, 147, 215, 0), Rect(159, 160, 214, 215, 0),
     Rect(25, 227, 80, 282, 0), Rect(92, 227, 147, 282, 0), Rect(159, 227, 214, 282, 0),
     Rect(24, 351, 235, 562, 0)},
    Rect(22, 157, 343, 565, 0),
    Rect(65, 110, 108, 129, 0),
    212,
};

// Slot 5 does not exist at 640 x 480: its rectangle lies outside the panel and is never drawn.
const TravelLayout kNarrowLayout = {
    5,
    {Rect(215, 132, 270, 187, 0), Rect(215, 195, 270, 250, 0), Rect(215, 258, 270, 313, 0),
     Rect(215, 321, 270, 376, 0), Rect(215, 384, 270, 439, 0), Rect(-1, -1, -1, -1, 0),
     Rect(18, 132, 73, 187, 0), Rect(81, 132, 136, 187, 0), Rect(144, 132, 199, 187, 0),
     Rect(18, 195, 73, 250, 0), Rect(81, 195, 136, 250, 0), Rect(144, 195, 199, 250, 0),
     Rect(18, 281, 186, 449, 0)},
    Rect(15, 129, 273, 452, 0),
    Rect(45, 88, 88, 107, 0),
    169,
};

// A rectangle with a negative left edge, like narrow slot 5, never contains a point.
bool Inside(const Rect& r, int x, int y) {
    return r.left >= 0 && r.Contains(x, y);
}

// With no screen canvas the width is 640, which selects the narrow layout.
int ScreenWidthNow() {
    const Canvas* screen = WinScreen();
    return screen != nullptr ? screen->width : 640;
}

// Returns empty when there is no resource object or the string is missing.
std::string ResourceText(int id) {
    char buffer[kTextBuffer] = {};
    if (pgRes == nullptr || pgRes->GetString(id, buffer, sizeof buffer) == nullptr) return {};
    return buffer;
}

void Line(Canvas* canvas, int x0, int y0, int x1, int y1) {
    canvas->penX = x0;
    canvas->penY = y0;
    canvas->LineTo(x1, y1);
}

void Frame(Canvas* canvas, const Rect& r) {
    canvas->fillFlag = 0;
    canvas->Rectangle(r.left, r.top, r.right, r.bottom);
}

void Fill(Canvas* canvas, const Rect& r) {
    // The saver restores the canvas state when it goes out of scope, so filling applies only to
    // this rectangle.
    CanvasStateSaver saved(canvas);
    canvas->fillFlag = 1;
    canvas->Rectangle(r.left, r.top, r.right, r.bottom);
}

bool Carried(int item) {
    return (gGameState.GetState(kItemStates, item) & kCarriedMask) == kCarried;
}

}  // namespace

// Bytes 0, 1 and 2 of every row hold the same number. Row 0 leads nowhere.
const TravelDestination kTravelDestinations[kTravelRows] = {
    {0, 0, 0, 0, 0, N, N, 0},
    RoomRow(1),
    SceneRow(2, 19, 2),
    RoomRow(3, 1, kTravelClosed),
    RoomRow(4),
    RoomRow(5),
    RoomRow(6),
    RoomRow(7),
    RoomRow(8),
    RoomRow(9, 2),
    RoomRow(10),
    RoomRow(11),
    SceneRow(12, 21),
    RoomRow(13),
    RoomRow(14),
    RoomRow(15),
    RoomRow(16),
    RoomRow(17),
    RoomRow(18, 2),
    RoomRow(19, 3),
    RoomRow(20),
    RoomRow(21),
    RoomRow(22),
    RoomRow(23, 1, kTravelClosed),
    RoomRow(24),
    RoomRow(25),
    RoomRow(26),
    SceneRow(51, 40),
    RoomRow(28),
    RoomRow(29),
    RoomRow(30),
    RoomRow(31),
    RoomRow(32),
    SceneRow(54, 6),
    SceneRow(56, 8, 1),
    SceneRow(53, 5),
    SceneRow(52, 4),
    SceneRow(58, 10),
    SceneRow(59, 55),
    SceneRow(55, 11),
    SceneRow(57, 9),
};

namespace {
// Ids without a row stay 0 (row 0).
const std::array<int8_t, kTravelIds> kDestinationMap = MakeDestinationMap();
}  // namespace

const TravelLayout& TravelLayoutFor(int screenWidth) {
    return screenWidth == kWideScreen ? kWideLayout : kNarrowLayout;
}

// ---- construction ------------------------------------------------------------------------------

TravelStrip::TravelStrip() : layout_(&TravelLayoutFor(ScreenWidthNow())) {
    // -1 means nothing drawn in that slot yet.
    shown_.fill(-1);
    if (pgRes != nullptr) font_ = pgRes->GetFont(kFontId);
    work_ = std::make_unique<Canvas8>(kPictureSize, kPictureSize);
}

TravelStrip::~TravelStrip() {
    if (font_ != nullptr && pgRes != nullptr) pgRes->FreeFont(font_);
}

int TravelStrip::RowOf(int id) {
    // Out-of-range ids give row 0, which leads nowhere.
    if (id < 0 || id >= kTravelIds) return 0;
    return kDestinationMap[id];
}

int TravelStrip::Scene(int row) {
    if (row < 0 || row >= kTravelRows) return kTravelNone;
    // Computed here rather than patched into the table: the same answer on every rebuild.
    if (row == kPatchedRow) return Carried(kCarriedItem) ? kPatchedScene : kPlainScene;
    return kTravelDestinations[row].scene;
}

int TravelStrip::IsDestinationOpen(int destination) const {
    // Unknown ids fall to row 0, whose flags are 0, so they count as open.
    return (kTravelDestinations[RowOf(destination)].flags & kTravelClosed) == 0 ? 1 : 0;
}

void TravelStrip::FilterDestinations(const StateList& list) {
    gGameState.FilterDestinations(list);
}

// The panel's screen origin, used to turn screen points into strip coordinates and back; 0 without
// a panel.
int TravelStrip::ScreenX() const {
    return panel_ != nullptr ? panel_->Left() : 0;
}

int TravelStrip::ScreenY() const {
    return panel_ != nullptr ? panel_->Top() : 0;
}

// A 40-pixel text centred at 87 starts at x 67; nothing is drawn without a canvas or font.
void TravelStrip::DrawCentredText(Canvas* canvas, const char* text, int centreX, int y) {
    if (canvas == nullptr || font_ == nullptr) return;
    canvas->font = font_;
    // The glyphs' black background is left out.
    const uint32_t savedKey = canvas->keyColor;
    const uint32_t savedColour = canvas->color;
    // SetColorRGB returns the black value used as the key; the drawing colour is then restored,
    // because that call changed it.
    canvas->keyColor = canvas->SetColorRGB(0, 0, 0);
    canvas->color = savedColour;
    CanvasStateSaver saved(canvas);
    canvas->SetKeySkip(1);
    canvas->DrawFontText(centreX - font_->TextWidth(text) / 2, y, text);
    canvas->keyColor = savedKey;
}

void TravelStrip::AttachPanel(SlidePanel* panel, Canvas* composition, Canvas* background) {
    panel_ = panel;
    composition_ = composition;
    background_ = background;
    const std::string score = ResourceText(kStrScore);
    const Rect& box = layout_->scoreBox;
    // The centre of the inclusive box: wide (65+108+1)/2 = 87, with the label kLineGap above the
    // box at y 90.
    const int centreX = (box.left + box.right + 1) / 2;
    // The label also goes into the background, so later erases from it keep the label.
    for (Canvas* canvas : {composition_, background_}) {
        if (canvas == nullptr) continue;
        canvas->SetInk(InkCopy, -1);
        canvas->SetColorRGB(224, 224, 224);
        DrawCentredText(canvas, score.c_str(), centreX, box.top - kLineGap);
    }
    // Forgetting what was drawn makes the next Refresh redraw every slot and the score into the
    // new canvases.
    shown_.fill(-1);
    lastScore_ = kScoreNotDrawn;
}

// ---- the picture cache -------------------------------------------------------------------------

TravelStrip::CacheEntry* TravelStrip::Cached(int picture) {
    // Negative numbers never match, so a free entry is never returned as a cached picture.
    for (CacheEntry& entry : cache_)
        if (entry.picture == picture && picture >= 0) return &entry;
    return nullptr;
}

// Round robin from victim_: the first entry that is free, or neither in use nor locked, is chosen.
// When every entry is busy, victim_ itself is reused. victim_ then moves one past the choice.
int TravelStrip::NextVictim() {
    int chosen = victim_;
    for (int i = 0; i < kCacheEntries; ++i) {
        const int at = (victim_ + i) % kCacheEntries;
        const CacheEntry& entry = cache_[at];
        if (entry.picture < 0 || (entry.flags & (kInUse | kLocked)) == 0) {
            chosen = at;
            break;
        }
    }
    victim_ = (chosen + 1) % kCacheEntries;
    return chosen;
}

// Reads trav<n>.gif, e.g. trav007.gif for 7, from the open library when one is given; otherwise it
// opens the library by name.
bool TravelStrip::ReadStripPicture(void* library, int n, CacheEntry& entry) {
    char name[16];
    std::snprintf(name, sizeof name, "trav%03d.gif", n);
    auto* open = static_cast<FileEntry*>(library);
    ImageFile file =
        open != nullptr ? ImageFile(open, name, kImageGif) : ImageFile(kTravelLibrary, name, 0);
    if (file.Decoded() == nullptr) {
        DebugPrint(1, "TravelStrip: %s cannot be read\n", name);
        return false;
    }
    // Converted for the composition's pixel depth, or 16 bits when there is no composition.
    return CopyStripPicture(file, composition_ != nullptr ? composition_->bitsPerPixel : 16, entry);
}

bool TravelStrip::CopyStripPicture(ImageFile& file, int paletteFormat, CacheEntry& entry) {
    const Picture* picture = file.Decoded();
    if (picture == nullptr) return false;
    // Only a 56 x 56 picture of 8 bits fits the entry; any other is left out.
    if (picture->bitsPerPixel != 8 || picture->width != kPictureSize ||
        picture->height != kPictureSize || picture->pixels == nullptr ||
        picture->pixelBytes < size_t{kPicturePixels}) {
        DebugPrint(1, "TravelStrip: a strip picture is %dx%d at %d bits, not 56x56 at 8\n",
                   picture->width, picture->height, picture->bitsPerPixel);
        return false;
    }
    Canvas* canvas = file.GetCanvas(paletteFormat);
    if (canvas == nullptr || canvas->palette == nullptr) return false;
    entry.palette.fill(0);
    // At most 256 palette entries are copied; the rest stay 0.
    std::copy_n(canvas->palette, std::min<uint32_t>(canvas->paletteSize, 256),
                entry.palette.begin());
    for (int y = 0; y < kPictureSize; ++y) {
        // Bottom-up pictures are flipped: entry row 0 comes from stored row 55.
        const int from = picture->bottomUp ? kPictureSize - 1 - y : y;
        std::memcpy(entry.pixels.data() + y * kPictureSize,
                    picture->pixels.get() + static_cast<size_t>(from) * kPictureSize, kPictureSize);
    }
    return true;
}

std::unique_ptr<Canvas> TravelStrip::ReadInfoPicture(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "pict%03d.gif", n);
    // Without a composition there is nothing to match the picture to, so no picture is returned.
    if (composition_ == nullptr) return nullptr;
    return LoadPictureLike(composition_, kTravelLibrary, name);
}

void TravelStrip::CachePicture(void* library, int picture) {
    // Pictures already cached, or listed in unusable_, are not read here again.
    if (Cached(picture) != nullptr || unusable_.count(picture) != 0) return;
    int slot = -1;
    // Free entries are used before NextVictim evicts one.
    for (int i = 0; i < kCacheEntries && slot < 0; ++i)
        if (cache_[i].picture < 0) slot = i;
    if (slot < 0) slot = NextVictim();
    CacheEntry& entry = cache_[slot];
    entry.picture = picture;
    // Marked in use at once, so a later read in the same pass cannot evict it.
    entry.flags = kInUse;
    // A picture that cannot be used leaves the entry free: its slot is drawn framed and empty.
    if (!ReadStripPicture(library, picture, entry)) {
        entry.picture = -1;
        entry.flags = 0;
        unusable_.insert(picture);
    }
}

void TravelStrip::FreeCached(int picture) {
    if (CacheEntry* entry = Cached(picture)) {
        entry->picture = -1;
        entry->flags = 0;
    }
}

// ---- refreshing --------------------------------------------------------------------------------

namespace {

int FirstShown() {
    return static_cast<int16_t>(gGameState.Word(kDestinationListOffset + kListFirstShown));
}

// The row of list entry 'position'; an entry of -1 (or any id without a row) is row 0.
int ListRow(int position) {
    return TravelStrip::RowOf(static_cast<int16_t>(gGameState.ListId(kDestinationList, position)));
}

// The rows of a sub-destination list, at most six.
template <class Visit>
void ForSubRows(int row, Visit visit) {
    // visit gets the sub-list's rows in order, stopping at 255, at kSubSlots or after two entries;
    // a sub-list index past the table gives nothing.
    if (row < 0 || row >= kTravelRows) return;
    const int list = kTravelDestinations[row].subList;
    if (list >= kSubListCount) return;
    for (int i = 0; i < TravelStrip::kSubSlots && i < 2 && kSubLists[list][i] != kSubListEnd; ++i)
        visit(static_cast<int>(kSubLists[list][i]));
}

}  // namespace

// A marking pass comes first: unlocked entries lose kInUse, and cached wanted pictures regain it.
// Only then are missing pictures read, so eviction takes only pictures no longer wanted.
void TravelStrip::LoadPictures() {
    FileEntry* library =
        pgFileManager != nullptr ? pgFileManager->Open(kTravelLibrary, plat::OF_READ) : nullptr;
    for (CacheEntry& entry : cache_)
        if ((entry.flags & kLocked) == 0) entry.flags &= static_cast<uint8_t>(~kInUse);
    const int count = gGameState.ListCount(kDestinationList);
    const int first = std::max(FirstShown(), 0);
    std::vector<int> wanted;
    for (int i = 0; i < layout_->mainSlots && first + i < count; ++i) {
        const int id = static_cast<int16_t>(gGameState.ListId(kDestinationList, first + i));
        // A -1 entry adds no picture.
        if (id == -1) continue;
        wanted.push_back(kTravelDestinations[RowOf(id)].stripPicture);
    }
    ForSubRows(selection_,
               [&](int row) { wanted.push_back(kTravelDestinations[row].stripPicture); });
    for (int picture : wanted)
        if (CacheEntry* entry = Cached(picture)) entry->flags |= kInUse;
    for (int picture : wanted)
        CachePicture(library, picture);
    if (library != nullptr) (void)pgFileManager->Close(library);
}

void TravelStrip::Rebuild() {
    // Disc labels are rescanned before the slots compare gReachableDiscs with lastDiscs_.
    // lastDiscs_ is recorded at the end, so the next pass skips unchanged slots.
    RescanDiscLabels();
    const int count = gGameState.ListCount(kDestinationList);
    const int first = std::max(FirstShown(), 0);
    // 10 entries from first 7 with 6 slots show 3, and the rest are drawn empty; a first past the
    // end shows none.
    const int shown = std::clamp(count - first, 0, layout_->mainSlots);
    for (int i = 0; i < layout_->mainSlots; ++i)
        DrawSlot(i, i < shown ? ListRow(first + i) : -1);
    DrawInfo(selection_);
    int slot = kFirstSubSlot;
    ForSubRows(selection_, [&](int row) {
        // Only sub-rows whose destination state is 1 get slots, packed from kFirstSubSlot; the
        // remaining slots are cleared.
        if (gGameState.GetState(kDestinationStates, kTravelDestinations[row].id) == 1)
            DrawSlot(slot++, row);
    });
    for (; slot < kSlotCount; ++slot)
        DrawSlot(slot, -1);
    lastDiscs_ = gReachableDiscs;
}

void TravelStrip::Refresh(int repaint, int selection) {
    // A selection outside the rows, like -1, keeps the current one.
    if (selection >= 0 && selection < kTravelRows) selection_ = selection;
    // Nothing is drawn before a panel has supplied a composition.
    if (composition_ == nullptr) return;
    LoadPictures();
    Rebuild();
    DrawScore();
    // Without repaint, or while the panel is hidden, the result waits in the composition for the
    // panel's next copy.
    if (!repaint || panel_ == nullptr || panel_->Hidden() || pgWinMan == nullptr) return;
    const Rect& a = layout_->stripArea;
    const Rect onScreen(ScreenX() + a.left, ScreenY() + a.top, ScreenX() + a.right,
                        ScreenY() + a.bottom, 0);
    Canvas* screen = pgWinMan->BeginPaint(nullptr);
    if (screen != nullptr) {
        screen->SetKeySkip(0);
        screen->SetInk(InkCopy, -1);
        screen->BlitPart(onScreen.left, onScreen.top, composition_, a.left, a.top, a.right,
                         a.bottom);
    }
    pgWinMan->EndPaint();
    // The area reaches under the panel's Go and lock buttons, which the copy just painted over.
    panel_->RefreshItemsOver(onScreen);
}

void TravelStrip::ClearSelection() {
    selection_ = kNoSelection;
    if (panel_ != nullptr) Refresh(0, -1);
}

// ---- drawing -----------------------------------------------------------------------------------

void TravelStrip::DrawSlot(int slot, int row) {
    // A slot is skipped when it already shows the row and the discs are unchanged. Otherwise the
    // row is recorded, and the slot is redrawn only when its picture differs or lamps are on,
    // since lamp colour depends on the discs.
    if (slot < 0 || slot >= kSlotCount || composition_ == nullptr) return;
    const Rect& r = layout_->slots[slot];
    if (r.left < 0) return;
    if (row == shown_[slot] && gReachableDiscs == lastDiscs_) return;
    const int oldPicture = shown_[slot] >= 0 ? kTravelDestinations[shown_[slot]].stripPicture : -1;
    const int newPicture = row >= 0 ? kTravelDestinations[row].stripPicture : -1;
    shown_[slot] = row;
    const bool lamps = pgUserSettings != nullptr && pgUserSettings->videoType == 1;
    if (oldPicture == newPicture && !lamps) return;
    Canvas* c = composition_;
    c->SetInk(InkCopy, -1);
    // An empty slot is restored from the background with a margin of 5 pixels left and 3 on the
    // other sides, covering the frame, the shadow and the lamp.
    if (row < 0) {
        if (background_ != nullptr) {
            c->SetKeySkip(0);
            c->BlitPart(r.left - 5, r.top - 3, background_, r.left - 5, r.top - 3, r.right + 3,
                        r.bottom + 3);
        }
        return;
    }
    // Two black frames 2 pixels outside the picture, then a shadow line one pixel beyond them
    // along the bottom and right.
    const Rect R(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2, 0);
    c->SetColorRGB(0, 0, 0);
    Frame(c, R);
    Frame(c, Rect(R.left + 1, R.top + 1, R.right - 1, R.bottom - 1, 0));
    c->SetColorRGB(68, 68, 100);
    Line(c, R.left, R.bottom + 1, R.right + 1, R.bottom + 1);
    Line(c, R.right + 1, R.bottom + 1, R.right + 1, R.top);
    // An uncached picture, such as an unusable one, leaves the frame empty.
    if (CacheEntry* entry = Cached(newPicture)) {
        // The strip owns the cached pixels; the canvas borrows them for the blit.
        Canvas8 picture(kPictureSize, kPictureSize, entry->pixels.data());
        picture.paletteFormat = c->bitsPerPixel;
        picture.SetPaletteEntries(entry->palette.data(), 0, 256);
        BlitKeyed(c, r.left, r.top, &picture, Rect(0, 0, kPictureSize - 1, kPictureSize - 1, 0),
                  252, 0, 252);
    }
    // The lamp is a 2 x 2 square left of the frame: green when the destination's disc is
    // reachable, near-black otherwise.
    if (lamps) {
        if (DiscOfDestination(row) & gReachableDiscs)
            c->SetColorRGB(0, 140, 0);
        else
            c->SetColorRGB(8, 8, 8);
        Fill(c, Rect(R.left - 2, R.top, R.left - 1, R.top + 1, 0));
    }
}

void TravelStrip::DrawInfo(int row) {
    if (composition_ == nullptr) return;
    const int shownRow = shown_[kInfoSlot];
    // Rows sharing an info picture count as already shown.
    if (row == shownRow) return;
    if (row >= 0 && shownRow >= 0 &&
        kTravelDestinations[row].infoPicture == kTravelDestinations[shownRow].infoPicture)
        return;
    // With no row, the wrapped select-destination text is shown; it is remembered as kInfoText so
    // it is not redrawn on every refresh.
    if (row < 0 && shownRow == kInfoText) return;
    const Rect& a = layout_->slots[kInfoSlot];
    Canvas* c = composition_;
    c->SetInk(InkCopy, -1);
    if (row < 0) {
        if (background_ != nullptr) {
            c->SetKeySkip(0);
            c->BlitPart(a.left, a.top, background_, a.left, a.top, a.right, a.bottom);
        }
        shown_[kInfoSlot] = kInfoText;
        if (font_ == nullptr) return;
        const std::string text = ResourceText(kStrSelectDestination);
        std::vector<std::string> lines;
        const char* p = text.c_str();
        while (p != nullptr && *p != '\0') {
            char line[kTextBuffer];
            int width = 0;
            // Each call fills one line no wider than infoTextWidth and returns the rest; the loop
            // ends at a null or empty remainder.
            p = WordWrap(p, layout_->infoTextWidth, kWrapNewlineBlank, line, sizeof line, &width,
                         font_, 0);
            lines.emplace_back(line);
        }
        const int height = a.bottom - a.top + 1;
        // One line is centred vertically; with more than one, the text starts 10 pixels higher and
        // steps kLineGap down.
        int y = a.top + (height - font_->height + 1) / 2;
        if (lines.size() > 1) y -= 10;
        c->SetColorRGB(224, 224, 224);
        const int centreX = (a.left + a.right + 1) / 2;
        for (const std::string& line : lines) {
            DrawCentredText(c, line.c_str(), centreX, y);
            y += kLineGap;
        }
        return;
    }
    // Recorded before loading, so a picture that fails to load is not tried again until the row
    // changes.
    shown_[kInfoSlot] = row;
    std::unique_ptr<Canvas> picture = ReadInfoPicture(kTravelDestinations[row].infoPicture);
    if (picture == nullptr) return;
    const uint32_t savedKey = c->keyColor;
    {
        CanvasStateSaver saved(c);
        c->SetKeySkip(1);
        // Stretched over the info rectangle with 252,0,252 as the see-through key.
        c->keyColor = c->SetColorRGB(252, 0, 252);
        c->StretchBlit(a.left, a.top, a.right, a.bottom, picture.get(), 0, 0, picture->width - 1,
                       picture->height - 1);
    }
    c->keyColor = savedKey;
    // The narrow layout only gets two black diagonal lines across the picture's lower left.
    if (layout_ == &kNarrowLayout) {
        c->SetColorRGB(0, 0, 0);
        Line(c, a.left, a.top + 119, a.left + 49, a.top + 168);
        Line(c, a.left, a.top + 120, a.left + 48, a.top + 168);
    }
}

void TravelStrip::DrawScore() {
    const int score = static_cast<int16_t>(gGameState.Word(kScoreOffset));
    // Redrawn only when the score changes; kScoreNotDrawn from AttachPanel forces the first draw.
    if (score == lastScore_ || composition_ == nullptr) return;
    const Rect& box = layout_->scoreBox;
    Canvas* c = composition_;
    c->SetInk(InkCopy, -1);
    c->SetColorRGB(0, 0, 0);
    Fill(c, box);
    lastScore_ = score;
    if (font_ == nullptr) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", score);
    c->font = font_;
    c->SetColorRGB(0, 148, 252);
    const int width = box.right - box.left + 1;
    // The wide box is 44 wide, so a 20-pixel number starts at 65 + 25/2 = 77, 2 pixels below the
    // top.
    c->DrawFontText(box.left + (width - font_->TextWidth(text) + 1) / 2, box.top + 2, text);
}

// ---- pointing ----------------------------------------------------------------------------------

int TravelStrip::SlotAt(int x, int y) {
    // Slots 0 to kInfoSlot are tested in order and the first hit decides. An empty slot gives -1
    // with no hover slot; a filled one records hoverSlot_ and gives the row's id.
    const int px = x - ScreenX(), py = y - ScreenY();
    hoverSlot_ = -1;
    for (int slot = 0; slot <= kInfoSlot; ++slot) {
        if (!Inside(layout_->slots[slot], px, py)) continue;
        const int row = shown_[slot];
        if (row < 0) return -1;
        hoverSlot_ = slot;
        return kTravelDestinations[row].id;
    }
    return -1;
}

int TravelStrip::SelectAt(int x, int y) {
    const int id = SlotAt(x, y);
    if (id < 0) return 0;
    // The selection changes without a repaint; the caller refreshes.
    selection_ = RowOf(id);
    return 1;
}

void TravelStrip::ClickAt(int, int) {
    // Uses the slot from the last SlotAt, which is why a press calls SlotAt first; clicking the
    // current selection does nothing.
    if (hoverSlot_ < 0) return;
    const int row = shown_[hoverSlot_];
    if (row < 0 || row == selection_) return;
    selection_ = row;
    Refresh(1, -1);
}

// ---- the journey -------------------------------------------------------------------------------

int TravelStrip::CheckDisc() {
    // Reachable disc: proceed. Otherwise the player is prompted for the preferred disc when it
    // holds the destination, else for the destination's lowest disc; the result is 1 only when the
    // prompt succeeds.
    if (selection_ < 0) return 0;
    const uint8_t mask = DiscOfDestination(selection_);
    if (mask & gReachableDiscs) return 1;
    const uint8_t preferred = DiscMaskFromNumber(gGameState.Byte(kPreferredDiscOffset));
    if (preferred & mask) return PromptForDisc(preferred, 1) != 0 ? 1 : 0;
    return PromptForDisc(LowestDisc(mask), 1) != 0 ? 1 : 0;
}

int TravelStrip::Travel(int flag) {
    // Flag 1 targets where the player already is: the first row whose scene matches the active
    // scene or, outside a scene, whose room matches the current room.
    if (flag == 1) {
        const bool inScene = gGameState.Byte(kSceneActiveOffset) != 0;
        const int scene = gGameState.Byte(kSceneOffset);
        const int room = gGameState.Byte(kRoomOffset);
        for (int row = 0; row < kTravelRows; ++row) {
            if (inScene ? Scene(row) == scene : kTravelDestinations[row].room == room) {
                selection_ = row;
                break;
            }
        }
    }
    if (selection_ < 0) return 0;
    // When the script has a veto entry, it runs with the outcome preset to 1; a 0 left there
    // refuses the journey.
    if (pgScriptVM != nullptr && pgScriptVM->GotoEntry(kVetoEntry, 0)) {
        gGameState.SetByteVar(kPuzzleOutcomeVar, 1);
        pgScriptVM->Run();
        if (gGameState.GetByteVar(kPuzzleOutcomeVar) == 0) return 0;
    }
    // Only flag 0 checks the disc.
    if (flag == 0 && !CheckDisc()) return 0;
    // Saved before ClearSelection wipes selection_.
    const int row = selection_;
    ClearSelection();
    if (panel_ != nullptr) {
        // The journey ends the screen's wait on the panel.
        if (PanelHost* screen = panel_->Owner()) screen->EndModalTravel();
        panel_->CloseAtOnce();
    }
    const TravelDestination& d = kTravelDestinations[row];
    // Scene rows enter a character scene at the row's entry; other rows load their room. A row
    // with neither changes nothing, yet still returns 1.
    const int scene = Scene(row);
    if (scene != kTravelNone)
        (void)Host().EnterCharacterScene(scene, d.entry);
    else if (d.room != kTravelNone)
        (void)Host().LoadRoom(d.room, d.entry);
    return 1;
}
