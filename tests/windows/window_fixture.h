// A window manager over a 640 x 480 screen held in a memory surface, under the headless back
// end, and a window class that records the handler calls it gets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app_active.h"
#include "graphics/canvas.h"
#include "graphics/canvas15.h"
#include "graphics/canvas16.h"
#include "platform/headless_backend.h"
#include "platform/memory_surface.h"
#include "platform/messages.h"
#include "windows/win_man.h"
#include "windows/window.h"

// One handler call: the window's name and what it got.
struct Call {
    // The name given to Make.
    std::string window;
    std::string what;
    // A defaulted comparison, so EXPECT_EQ compares call lists field by field.
    bool operator==(const Call&) const = default;
};

// Lets gtest print a failing call as window:what.
inline std::ostream& operator<<(std::ostream& out, const Call& c) {
    return out << c.window << ":" << c.what;
}

// Records the handler calls it receives, under its name, into a log shared with the fixture. Type,
// WantFocus and SetFocus answer from public fields that tests set.
class RecordingWindow : public Window {
public:
    // A null log turns recording off.
    RecordingWindow(std::vector<Call>* log, const char* name, const char* text, int x, int y, int w,
                    int h, Window* parent, int id, unsigned long style)
        : Window(text, x, y, w, h, parent, id, style), log_(log), name_(name) {}

    // Paints its rectangle in its fill colour (a 0xRRGGBB value); nothing when fill is -1.
    long fill = -1;
    int type = kTypeWindow;
    int wantFocus = 1;
    int refuseFocus = 0;  // SetFocus answers 0
    std::function<void()> onPaint;

    int Type() override { return type; }
    int WantFocus() override { return wantFocus; }
    // A refusal returns without calling the base, so the focus stays where it was.
    int SetFocus() override { return refuseFocus ? 0 : Window::SetFocus(); }
    void OnSysKeyDown(int key) override {
        // The base runs before the record, so anything it passes on is logged first.
        Window::OnSysKeyDown(key);
        Record("OnSysKeyDown " + std::to_string(key));
    }
    void Paint() override {
        Record("Paint");
        // The hook runs before the fill, with the log already holding Paint.
        if (onPaint) onPaint();
        // Nothing is drawn once the manager is gone.
        if (fill < 0 || pgWinMan == nullptr) return;
        Canvas* screen = pgWinMan->BeginPaint(this);
        screen->fillFlag = 1;
        screen->SetColor(static_cast<uint32_t>(fill));
        screen->Rectangle(Left(), Top(), Right(), Bottom());
        pgWinMan->EndPaint();
    }
    void OnSetFocus() override { Record("OnSetFocus"); }
    void OnLooseFocus(int notButton) override {
        Record("OnLooseFocus " + std::to_string(notButton));
    }
    void OnHotKey() override { Record("OnHotKey"); }
    void OnKeyDown(int key) override {
        // Appends alt while Alt is down, which shows keys the base passes on from system key
        // messages.
        Record("OnKeyDown " + std::to_string(key) + (AltIsDown() ? " alt" : ""));
    }
    void OnKeyUp(int key) override { Record("OnKeyUp " + std::to_string(key)); }
    void OnSysKeyUp(int key) override { Record("OnSysKeyUp " + std::to_string(key)); }
    void OnOK() override { Record("OnOK"); }
    void OnCancel() override { Record("OnCancel"); }
    void OnHelp() override { Record("OnHelp"); }
    void OnLBDown(int x, int y) override { Record(Xy("OnLBDown", x, y)); }
    void OnLBUp(int x, int y) override { Record(Xy("OnLBUp", x, y)); }
    void OnLBDblClick(int x, int y) override { Record(Xy("OnLBDblClick", x, y)); }
    void OnRBDown(int x, int y) override { Record(Xy("OnRBDown", x, y)); }
    void OnMBDown(int x, int y) override { Record(Xy("OnMBDown", x, y)); }
    void OnRBUp(int x, int y) override { Record(Xy("OnRBUp", x, y)); }
    void OnRBDblClick(int x, int y) override { Record(Xy("OnRBDblClick", x, y)); }
    // Records, then lets the base act, which for repaint 1 leads to Paint.
    void OnRefresh(int repaint) override {
        Record("OnRefresh " + std::to_string(repaint));
        Window::OnRefresh(repaint);
    }
    void OnMouseMove(int x, int y) override { Record(Xy("OnMouseMove", x, y)); }
    void OnTimer(int id) override { Record("OnTimer " + std::to_string(id)); }
    void OnLoseAppFocus() override {
        Record("OnLoseAppFocus");
        Window::OnLoseAppFocus();
    }
    void OnAcquireAppFocus() override {
        Record("OnAcquireAppFocus");
        Window::OnAcquireAppFocus();
    }
    void ParentSized(int dx, int dy) override {
        Record("ParentSized " + std::to_string(dx) + " " + std::to_string(dy));
    }

    // Exposes the protected setter of the window rectangle.
    void SetRect(const Rect& r) { WindowRect(r); }
    using Window::FocusRect;
    using Window::LowerRect;
    using Window::RaiseRect;
    using Window::ShadeRect;

private:
    static std::string Xy(const char* what, int x, int y) {
        return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y);
    }
    void Record(const std::string& what) {
        if (log_ != nullptr) log_->push_back({name_, what});
    }

    std::vector<Call>* log_;
    std::string name_;
};

class WindowFixture : public testing::Test {
protected:
    // bits 16: 5-6-5; 15: 5-5-5.
    explicit WindowFixture(int bits = 16)
        : scoped_(std::make_unique<plat::HeadlessBackend>()), surface_(640, 480, bits) {
        // Empties the message queue so nothing posted by an earlier test is seen.
        plat::ResetMessageSystem();
        // Tests start with the application active; some turn it off.
        gAppActive.store(1);
        Canvas* screen = bits == 15 ? static_cast<Canvas*>(new Canvas15(&surface_))
                                    : static_cast<Canvas*>(new Canvas16(&surface_));
        // Real locks, so that the test sees the surface locked inside the bracket.
        screen->lockBlock->enable = 1;
        winMan_ = std::make_unique<WinMan>(screen, nullptr);
    }
    ~WindowFixture() override {
        // The manager goes first, while the back end, the surface and log_ still exist. log_ is
        // declared last, so otherwise it would be destroyed before the manager.
        winMan_.reset();
        plat::ResetMessageSystem();
        gAppActive.store(1);
    }

    // A recording window (null parent: the root).
    RecordingWindow* Make(const char* name, int x, int y, int w, int h, Window* parent = nullptr,
                          unsigned long style = 0, const char* text = nullptr, int id = 0) {
        // The window records into the fixture's log under the name given here.
        return new RecordingWindow(&log_, name, text, x, y, w, h, parent, id, style);
    }
    Canvas* Screen() { return winMan_->Screen(); }
    uint32_t Pixel(int x, int y) { return Screen()->GetPixel(x, y); }
    // Fills the whole screen with a pattern that differs from pixel to pixel.
    void Pattern() {
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The colour is (7x + 13y) & 0xFFFF, so (1, 0) gets 7 and (0, 1) gets 13.
                Screen()->color = static_cast<uint32_t>((x * 7 + y * 13) & 0xFFFF);
                Screen()->Plot(x, y);
            }
    }
    // Row by row with both bounds inclusive, so Rect(0, 0, 1, 1, 0) gives four pixels.
    std::vector<uint32_t> Area(const Rect& r) {
        std::vector<uint32_t> v;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x)
                v.push_back(Pixel(x, y));
        return v;
    }
    // Hands back the log and leaves it empty.
    std::vector<Call> Take() {
        std::vector<Call> calls;
        calls.swap(log_);
        return calls;
    }

    plat::ScopedBackend scoped_;
    plat::MemorySurface surface_;
    std::unique_ptr<WinMan> winMan_;
    std::vector<Call> log_;
};
