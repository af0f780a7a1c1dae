// Frame-graphic buttons and picture faces on a memory screen: the frames a press and a release
// play, read back from the screen while the animation waits on the clock, the frame layouts,
// captions printed into the frames, the shaded edges of picture faces and the recolouring.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../graphics/aa_font_fixture.h"
#include "core/file_manager.h"
#include "graphics/image_file.h"
#include "platform/input_state.h"
#include "platform/virtual_keys.h"
#include "testkit/library_writer.h"
#include "testkit/scoped_install.h"
#include "testkit/temp_drive.h"
#include "testkit/tga_writer.h"
#include "window_fixture.h"
#include "windows/button.h"

namespace {

// A clock that moves one millisecond at every read and tells a watcher first, so that a busy
// wait can be watched from the inside.
class WatchedClock final : public plat::Clock {
public:
    uint32_t NowMs() override {
        if (onRead) onRead(now_);
        return now_++;
    }
    void SleepMs(uint32_t ms) override { now_ += ms == 0 ? 1 : ms; }
    uint32_t now_ = 1000;
    std::function<void(uint32_t)> onRead;
};

class WatchedBackend final : public plat::Backend {
public:
    plat::BackendKind Kind() const override { return plat::BackendKind::Headless; }
    plat::Clock& GetClock() override { return clock; }
    bool Present(const plat::FrameView&) override { return true; }
    bool PollInput(plat::InputEvent&) override { return false; }
    WatchedClock clock;
};

class Parent : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;
    void OnCommand(Window*, int code) override { codes.push_back(code); }
    std::vector<int> codes;
};

// Frame colours, one per frame number, distinct in 5-6-5.
constexpr uint32_t kFrameColours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                       0xFFFFFF00u, 0xFF00FFFFu, 0xFFFFFFFFu};
constexpr int kFw = 10;
constexpr int kFh = 8;
constexpr int kX = 100;
constexpr int kY = 100;

std::string Bytes(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A strip of solid frames; cell (row, column) holds frame cellFrame(row, column).
std::vector<uint8_t> Strip(int columns, int rows, const std::function<int(int, int)>& cellFrame) {
    testkit::RgbImage image(columns * kFw, rows * kFh);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.Set(x, y, kFrameColours[cellFrame(y / kFh, x / kFw)]);
    return testkit::WriteTga(image, {});
}

std::vector<uint8_t> Solid(int w, int h, uint32_t argb) {
    return testkit::WriteTga(testkit::RgbImage(w, h, argb), {});
}

class ButtonFramesTest : public WindowFixture {
protected:
    ButtonFramesTest() {
        watched_ = new WatchedBackend;
        backend_.emplace(std::unique_ptr<plat::Backend>(watched_));
        parent = new Parent(&log_, "p", nullptr, 0, 0, 640, 480, nullptr, 0, 0);
        parent->Show();
        savedYUnits_ = gnDlgYUnits;
        gnDlgYUnits = 8;
        // Four frames side by side.
        PutLibrary("BTNS.LS",
                   {{"PLAY.TGA", Bytes(Strip(4, 1, [](int, int c) { return c; })), true}});
    }
    ~ButtonFramesTest() override {
        delete parent;
        gnDlgYUnits = savedYUnits_;
        if (backend_.has_value()) watched_->clock.onRead = nullptr;
        EXPECT_EQ(files.CloseAll(), 0);
        SetTgaResourceSource(nullptr);
    }

    void PutLibrary(const char* name, const std::vector<testkit::LibraryMember>& members) {
        ASSERT_TRUE(testkit::WriteLibraryFile(drive.Host(name), members));
    }
    uint32_t Value(uint32_t argb) {
        return Screen()->SetColorRGB(testkit::RedOf(argb), testkit::GreenOf(argb),
                                     testkit::BlueOf(argb));
    }
    // The frame the screen shows in the button's corner; -1 for none of them.
    int Shown() {
        const uint32_t pixel = Pixel(kX + 1, kY + 1);
        for (int k = 0; k < 6; ++k)
            if (pixel == Value(kFrameColours[k])) return k;
        return -1;
    }
    // Watches every clock read: the frames in the order they appeared and when.
    void Watch() {
        seen = {Shown()};
        seenAt = {watched_->clock.now_};
        watched_->clock.onRead = [this](uint32_t now) {
            const int k = Shown();
            if (seen.empty() || seen.back() != k) {
                seen.push_back(k);
                seenAt.push_back(now);
            }
        };
    }
    // A 4-frame button (frames along the row) with the flag that reports presses.
    Button* FrameButton(const int8_t* order) {
        auto* b = new Button("", kX, kY, kFw, kFh, parent, 7, kStyleNotifyPress, "BTNS.LS",
                             "PLAY.TGA", 4, order, 150, 1, 0, 0);
        b->Show();
        return b;
    }
    static long Lp(int x, int y) { return static_cast<long>((y << 16) | (x & 0xFFFF)); }
    void Down() {
        plat::detail::NoteAsyncKey(plat::VK_LBUTTON, true);
        winMan_->DispatchMessageA(plat::WM_LBUTTONDOWN, 1, Lp(kX + 2, kY + 2));
    }
    void Up() {
        plat::detail::NoteAsyncKey(plat::VK_LBUTTON, false);
        winMan_->DispatchMessageA(plat::WM_LBUTTONUP, 0, Lp(kX + 2, kY + 2));
    }
    std::vector<int> Codes() {
        std::vector<int> c;
        c.swap(parent->codes);
        return c;
    }
    // What the watcher saw, with the frame on the screen now appended when it is new.
    std::vector<int> Seen() {
        watched_->clock.onRead = nullptr;
        std::vector<int> s = seen;
        if (s.empty() || s.back() != Shown()) s.push_back(Shown());
        return s;
    }

    testkit::TempDrive drive{'C'};
    FileManager files{16};
    testkit::ScopedInstall<FileManager> installFiles{pgFileManager, &files};
    WatchedBackend* watched_ = nullptr;
    std::optional<plat::ScopedBackend> backend_;
    Parent* parent = nullptr;
    int savedYUnits_ = 0;
    std::vector<int> seen;
    std::vector<uint32_t> seenAt;
};

constexpr int8_t kBounce[] = {3, 2, 1, 0, 1, 2, 3, -1};

TEST_F(ButtonFramesTest, LoadGraphicKeepsTheStripKeyedAndClosesTheLibrary) {
    Button* b = FrameButton(nullptr);
    ASSERT_NE(b->FrameGraphic(), nullptr);
    Canvas* strip = b->FrameGraphic();
    EXPECT_EQ(strip->width, 4 * kFw);
    EXPECT_EQ(strip->height, kFh);
    EXPECT_EQ(strip->bitsPerPixel, Screen()->bitsPerPixel);
    EXPECT_EQ(strip->keyColor, Value(0xFFFC00FCu));
    EXPECT_NE(strip->inkKey & kInkKeySkip, 0);
    EXPECT_EQ(files.OpenCount(), 0);
    EXPECT_EQ(Shown(), 3);  // shown released: the last frame
}

TEST_F(ButtonFramesTest, LoadGraphicFailuresKeepNoStrip) {
    struct Case {
        const char* library;
        const char* member;
    } cases[] = {{nullptr, "PLAY.TGA"},
                 {"BTNS.LS", nullptr},
                 {"NONE.LS", "PLAY.TGA"},
                 {"BTNS.LS", "GONE.TGA"}};
    for (const Case& c : cases) {
        Button* b = FrameButton(nullptr);
        ASSERT_NE(b->FrameGraphic(), nullptr);
        EXPECT_EQ(b->LoadGraphic(c.library, c.member), -1);
        EXPECT_EQ(files.OpenCount(), 0);
        EXPECT_EQ(b->FrameGraphic(), nullptr);
        // Without a strip the button draws its own face.
        b->Paint();
        EXPECT_NE(Shown(), 3);
        delete b;
    }
}

TEST_F(ButtonFramesTest, WithoutDownUpAPressPlaysToFrameZeroAndTheReleasePlaysTheRest) {
    Button* b = FrameButton(kBounce);
    EXPECT_EQ(b->AnimDnUp(), 1);  // an order list brings down-up
    EXPECT_EQ(b->MouseMoveDraw(), 0);
    b->AnimDnUp(0);
    Watch();
    Down();
    EXPECT_EQ(Seen(), (std::vector<int>{3, 2, 1, 0}));
    // The animation's 101 at frame 0, then the press's own.
    EXPECT_EQ(Codes(), (std::vector<int>{101, 101}));
    EXPECT_EQ(b->GetDepressed(), 1);
    Watch();
    Up();
    EXPECT_EQ(Seen(), (std::vector<int>{0, 1, 2, 3}));
    // One click for one release.
    EXPECT_EQ(Codes(), (std::vector<int>{102, 100}));
    EXPECT_EQ(b->GetDepressed(), 0);
}

TEST_F(ButtonFramesTest, WithDownUpAPressPlaysEverythingAndClicks) {
    Button* b = FrameButton(kBounce);
    Watch();
    Down();
    EXPECT_EQ(Seen(), (std::vector<int>{3, 2, 1, 0, 1, 2, 3}));
    EXPECT_EQ(Codes(), (std::vector<int>{101, 100, 101}));
    EXPECT_EQ(b->GetDepressed(), 0);
    Watch();
    Up();
    EXPECT_EQ(Seen(), (std::vector<int>{3}));
    EXPECT_TRUE(Codes().empty());
}

TEST_F(ButtonFramesTest, FramesWaitMoreThanTheDelay) {
    Button* b = FrameButton(kBounce);
    b->SetFrameDelay(40);
    Watch();
    Down();
    ASSERT_EQ(Seen().size(), 7u);
    // From the first frame drawn on.
    for (size_t i = 2; i < seenAt.size(); ++i) {
        EXPECT_GT(seenAt[i] - seenAt[i - 1], 40u) << i;
        EXPECT_LT(seenAt[i] - seenAt[i - 1], 46u) << i;
    }
}

// The frame count and delay as made, and as set later: a released button shows its last frame.
TEST_F(ButtonFramesTest, TheFrameCountAndDelayReadBackAndTheCountPicksTheReleasedFrame) {
    Button* b = FrameButton(nullptr);
    EXPECT_EQ(b->NumFrames(), 4);
    EXPECT_EQ(b->FrameDelay(), 150);
    b->SetFrameDelay(40);
    EXPECT_EQ(b->FrameDelay(), 40);
    b->SetNumFrames(2);
    EXPECT_EQ(b->NumFrames(), 2);
    b->Paint();
    EXPECT_EQ(Shown(), 1);
}

TEST_F(ButtonFramesTest, AClockThatDoesNotMoveCannotHoldTheAnimation) {
    Button* b = FrameButton(kBounce);
    backend_.reset();  // the fixture's headless clock, which moves only when told
    Down();
    EXPECT_EQ(Shown(), 3);
    EXPECT_EQ(Codes(), (std::vector<int>{101, 100, 101}));
    EXPECT_EQ(b->GetDepressed(), 0);
}

TEST_F(ButtonFramesTest, AnEmptyOrderListShowsOneFrameAndClicksOnTheRelease) {
    Button* b = FrameButton(nullptr);
    EXPECT_EQ(b->AnimDnUp(), 0);
    Watch();
    Down();
    EXPECT_EQ(Seen(), (std::vector<int>{3, 0}));
    EXPECT_EQ(b->GetDepressed(), 1);
    Watch();
    Up();
    EXPECT_EQ(Seen(), (std::vector<int>{0, 3}));
    EXPECT_EQ(Codes(), (std::vector<int>{101, 102, 100}));
}

TEST_F(ButtonFramesTest, SetAnimLeavesTheFlagsAndNullEmptiesTheList) {
    Button* b = FrameButton(nullptr);
    b->MouseMoveDraw(1);
    b->SetAnim(kBounce);
    EXPECT_EQ(b->AnimDnUp(), 0);
    EXPECT_EQ(b->MouseMoveDraw(), 1);
    Watch();
    Down();
    EXPECT_EQ(Seen(), (std::vector<int>{3, 2, 1, 0}));
    Up();
    b->SetAnim(nullptr);
    Watch();
    Down();
    EXPECT_EQ(Seen(), (std::vector<int>{3, 0}));
    Up();
}

TEST_F(ButtonFramesTest, LayoutsPlaceFramesAlongRowsOrDownColumns) {
    // Six frames, two columns, three rows, frames down the columns: frame k at row k % 3,
    // column k / 3.
    PutLibrary("SIX.LS", {{"SIX.TGA", Bytes(Strip(2, 3, [](int r, int c) { return c * 3 + r; }))}});
    auto* b =
        new Button("", kX, kY, kFw, kFh, parent, 8, 0, "SIX.LS", "SIX.TGA", 6, nullptr, 0, 0, 2, 3);
    b->Show();
    b->SetFrame(4);
    EXPECT_EQ(b->FrameRect().left, kFw);
    EXPECT_EQ(b->FrameRect().top, kFh);
    EXPECT_EQ(b->FrameRect().right, 2 * kFw - 1);
    EXPECT_EQ(b->FrameRect().bottom, 2 * kFh - 1);
    for (int k = 0; k < 6; ++k) {
        b->SetFrame(k);
        EXPECT_EQ(b->FrameRect().left, (k / 3) * kFw) << k;
        EXPECT_EQ(b->FrameRect().top, (k % 3) * kFh) << k;
    }
    b->SetFrame(6);  // past the end: frame 0
    EXPECT_EQ(b->FrameRect().left, 0);
    EXPECT_EQ(b->FrameRect().top, 0);
    EXPECT_EQ(Shown(), 5);
    // The same six along the rows: frame k at row k / 2, column k % 2.
    PutLibrary("ROWS.LS",
               {{"ROWS.TGA", Bytes(Strip(2, 3, [](int r, int c) { return r * 2 + c; }))}});
    ASSERT_EQ(b->LoadGraphic("ROWS.LS", "ROWS.TGA"), 0);
    b->SetupGraphic(6, nullptr, 0, 1, 2, 3);
    for (int k = 0; k < 6; ++k) {
        b->SetFrame(k);
        EXPECT_EQ(b->FrameRect().left, (k % 2) * kFw) << k;
        EXPECT_EQ(b->FrameRect().top, (k / 2) * kFh) << k;
    }
}

TEST_F(ButtonFramesTest, ZeroColumnsOrRowsFallBackToTheLayoutsLine) {
    Button* b = FrameButton(nullptr);
    struct Case {
        int o, i, j, frames;
        int left, top;  // of frame 2
    } cases[] = {
        {1, 0, 1, 4, 2 * kFw, 0},  // no columns: four along the row
        {1, 4, 0, 4, 2 * kFw, 0},  // no rows: one row
        {0, 1, 0, 4, 0, 0},        // no rows down a 8-pixel strip: one row each of 2 pixels
        {1, 0, 0, 0, 0, 0},        // no frames at all
    };
    for (const Case& c : cases) {
        b->SetupGraphic(c.frames, nullptr, 0, c.o, c.i, c.j);
        b->SetFrame(2);
        EXPECT_EQ(b->FrameRect().left, c.left) << c.o << c.i << c.j;
        EXPECT_EQ(b->FrameRect().top, c.frames == 4 && c.o == 0 ? 2 * (kFh / 4) : c.top)
            << c.o << c.i << c.j;
    }
    // A frame count of 0 gives the drawn face.
    ASSERT_EQ(Shown(), 3);
    b->Paint();
    EXPECT_NE(Shown(), 3);
}

TEST_F(ButtonFramesTest, PrintBtnTextMovesTheTextInEachHigherFrame) {
    testkit::AaFontGlyphs spec;
    spec.SetLineHeight(4);
    spec.glyphs['X'] = testkit::AaGlyph::FromArt(3, {"##", "##"});
    std::unique_ptr<AAFont> font = aa_test::Attach(testkit::WriteAaFont(spec));
    PutLibrary("TALL.LS", {{"TALL.TGA", Bytes(Solid(20, 3 * 12, 0xFF000000u))}});
    auto* b =
        new Button("", kX, kY, 20, 12, parent, 9, 0, "TALL.LS", "TALL.TGA", 3, nullptr, 0, 0, 0, 0);
    Canvas* strip = b->FrameGraphic();
    ASSERT_NE(strip, nullptr);
    strip->aaFont = font.get();
    b->PrintBtnText("X", Color24{255, 255, 255}, 1, 1);
    const uint32_t white = strip->SetColorRGB(255, 255, 255);
    // The top-left written pixel of each frame, relative to the frame.
    std::vector<std::pair<int, int>> corners;
    for (int k = 0; k < 3; ++k) {
        std::pair<int, int> corner{-1, -1};
        for (int y = 0; y < 12 && corner.first < 0; ++y)
            for (int x = 0; x < 20; ++x)
                if (strip->GetPixel(x, k * 12 + y) == white) {
                    corner = {x, y};
                    break;
                }
        corners.push_back(corner);
    }
    ASSERT_GE(corners[2].first, 0);
    EXPECT_EQ(corners[1], std::make_pair(corners[2].first + 1, corners[2].second + 1));
    EXPECT_EQ(corners[0], std::make_pair(corners[2].first + 2, corners[2].second + 2));
    delete b;
}

class ButtonFacesTest : public ButtonFramesTest {
protected:
    // A button of width x 30 with a picture face.
    Button* FaceButton(int width) {
        auto* b = new Button("", kX, kY, width, 30, parent, 10, 0);
        b->Show();
        return b;
    }
    static uint32_t At(const Canvas* face, int x, int y) { return face->GetPixel(x, y); }
};

TEST_F(ButtonFacesTest, AShadedFaceTwoHundredWideHasAnEdgeTenLinesDeep) {
    drive.Put("GREY.TGA", Bytes(Solid(8, 8, 0xFF646464u)));
    Button* b = FaceButton(200);
    const int w = b->Right() - b->Left();
    ASSERT_EQ(w + 1, 200);
    b->SetTGAUp("GREY.TGA", Button::kFaceShaded);
    const Canvas* up = b->UpFace();
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->width, 200);
    // The picture's grey as the face holds it, away from the edges.
    const uint32_t grey = At(up, 100, 15);
    const int mid = 100;
    for (int y = 0; y < 10; ++y)
        EXPECT_NE(At(up, mid, y), grey) << y;
    EXPECT_EQ(At(up, mid, 10), grey);
    // Lit at the top, fading inwards; dark at the bottom.
    const uint32_t top = At(up, mid, 0), inner = At(up, mid, 9);
    EXPECT_GT(top & 0x1F, inner & 0x1F);
    EXPECT_LT(At(up, mid, up->height - 1) & 0x1F, grey & 0x1F);
    EXPECT_NE(b->DownFace(), nullptr);
    EXPECT_EQ(b->PictureMode(), Button::kFaceShaded);
}

TEST_F(ButtonFacesTest, NarrowFacesAndSmallUnitsHaveNoEdgeAndNoFault) {
    drive.Put("GREY.TGA", Bytes(Solid(8, 8, 0xFF646464u)));
    gnDlgYUnits = 1;  // half of it is 0
    Button* b = FaceButton(19);
    b->SetTGAUp("GREY.TGA", Button::kFaceShaded);
    ASSERT_NE(b->UpFace(), nullptr);
    const uint32_t grey = At(b->UpFace(), 9, 15);
    for (int x = 0; x < 19; ++x)
        EXPECT_EQ(At(b->UpFace(), x, 0), grey) << x;
    b->SetTGADn("GREY.TGA", Button::kFaceShaded);
    ASSERT_NE(b->DownFace(), nullptr);
    EXPECT_EQ(At(b->DownFace(), 5, 5), grey);
}

TEST_F(ButtonFacesTest, OwnSizeFacesComeUprightFromFilesAndResources) {
    // Top row red, the rest blue, stored bottom row first.
    testkit::RgbImage image(6, 4, 0xFF0000FFu);
    for (int x = 0; x < 6; ++x)
        image.Set(x, 0, 0xFFFF0000u);
    static std::vector<uint8_t> tga;
    tga = testkit::WriteTga(image, {});
    drive.Put("FLAG.TGA", Bytes(tga));
    SetTgaResourceSource([](int id, int* size) -> uint8_t* {
        if (id != 321) return nullptr;
        auto* copy = new uint8_t[tga.size()];
        std::memcpy(copy, tga.data(), tga.size());
        *size = static_cast<int>(tga.size());
        return copy;
    });
    Button* b = FaceButton(40);
    const uint32_t red = Value(0xFFFF0000u), blue = Value(0xFF0000FFu);
    for (int from = 0; from < 2; ++from) {
        if (from == 0)
            b->SetTGAUp("FLAG.TGA", Button::kFaceOwnSize);
        else
            b->SetTGAUp(321, Button::kFaceOwnSize);
        ASSERT_NE(b->UpFace(), nullptr) << from;
        EXPECT_EQ(b->UpFace()->width, 6);
        EXPECT_EQ(b->UpFace()->height, 4);
        EXPECT_EQ(At(b->UpFace(), 2, 0), red) << from;
        EXPECT_EQ(At(b->UpFace(), 2, 3), blue) << from;
        // Drawn centred in the button.
        const int ux = kX + 41 / 2 - 3, uy = kY + 31 / 2 - 2;
        EXPECT_EQ(Pixel(ux + 2, uy), red) << from;
    }
    b->SetTGADn(321, 0);
    ASSERT_NE(b->DownFace(), nullptr);
    EXPECT_EQ(b->DownFace()->width, 40 - 1 - 3);
    EXPECT_EQ(At(b->DownFace(), 3, 0), red);
    EXPECT_EQ(At(b->DownFace(), 3, b->DownFace()->height - 1), blue);
}

TEST_F(ButtonFacesTest, AMissingPictureLeavesNoFace) {
    Button* b = FaceButton(40);
    b->SetTGAUp("NONE.TGA", Button::kFaceShaded | Button::kFacePlain);
    EXPECT_EQ(b->UpFace(), nullptr);
    EXPECT_EQ(b->IsEnabled(), 0);
    b->SetTGAUp("NONE.TGA", 0);
    EXPECT_EQ(b->UpFace(), nullptr);
}

TEST_F(ButtonFacesTest, ChangeColorRecoloursOnlyTheExactMatch) {
    Button* b = FaceButton(40);
    std::unique_ptr<Canvas> face = b->CreateCanvas(6, 6);
    const uint32_t grey = 0x8410, nearGrey = 0x8411, other = 0x1234;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            face->color = (x + y) % 3 == 0 ? grey : (x + y) % 3 == 1 ? nearGrey : other;
            face->Plot(x, y);
        }
    face->color = grey;
    face->Plot(2, 2);
    b->AdoptFaces(std::move(face), nullptr, Button::kFaceOwnSize);
    b->ChangeColor(Color24{0, 0, 255});
    const uint32_t red = Value(0xFFFF0000u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint32_t want = (x + y) % 3 == 0 || (x == 2 && y == 2) ? red
                                  : (x + y) % 3 == 1                     ? nearGrey
                                                                         : other;
            EXPECT_EQ(At(b->UpFace(), x, y), want) << x << "," << y;
        }
}

}  // namespace
