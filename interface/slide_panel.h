// A sliding panel of the game screen, as the game core uses it so far: its state, and whether
// it is hidden and enabled.
#pragma once

class SlidePanel {
public:
    static constexpr int kOpen = 5;
    static constexpr int kLockedOpen = 6;

    int State() const { return state_; }
    void SetState(int state) { state_ = state; }
    // Opens the panel unless its state is 0, open or locked open; afterwards it is open.
    void Open(int /*animate*/, int /*enableItems*/) {
        if (state_ != 0 && state_ != kOpen && state_ != kLockedOpen) state_ = kOpen;
    }
    bool Shown() const { return state_ == kOpen || state_ == kLockedOpen; }
    // Hidden and disabled; with 'restore' the screen under it comes back once drawing exists.
    void HideAndDisable(int /*restore*/) {
        hidden_ = true;
        enabled_ = false;
    }
    void ShowAndEnable() {
        hidden_ = false;
        enabled_ = true;
    }
    void Disable() { enabled_ = false; }
    // Whether the panel keeps the screen under it while it shows; scenes switch it off while
    // they load.
    void SetSaveUnder(bool on) { saveUnder_ = on; }
    bool SaveUnder() const { return saveUnder_; }
    bool Hidden() const { return hidden_; }
    bool Enabled() const { return enabled_; }

protected:
    int state_ = 1;
    bool hidden_ = false;
    bool enabled_ = true;
    bool saveUnder_ = true;
};
