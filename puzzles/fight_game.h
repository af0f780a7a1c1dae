// The fight game (special screen 18): a side-view shooting game on a 640 x 480 field. A title
// picture with its tune comes first; then the hero at the left walks, crouches and fires at the
// enemies that come on from the right, until he falls (outcome 5) or the fifth enemy falls while
// he stands beyond x 440 (outcome 1); the hidden skip sequence gives 3, leaving before the end 0.
// A plain dialog (template 1004, Exit alone) over "special.ls": no score panel, no points, no
// saved state. The figures and shots are the FightField's; this screen draws and steers them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/game_settings.h"
#include "puzzles/fight_field.h"
#include "puzzles/puzzle_shared.h"
#include "puzzles/screen_factory.h"
#include "windows/dialog.h"
#include "windows/string_ids.h"

class AAFont;
class Canvas;

inline constexpr int kFightTemplate = 1004;
inline constexpr int kFightTitleTimer = 0;
inline constexpr int kFightTitleMs = 1000;
inline constexpr int kFightTickTimer = 1;
inline constexpr int kFightTickMs = 50;
inline constexpr int kFightHelpTopic = 924;
inline constexpr int kFightTuneDirectory = 96;
inline constexpr int kFightTuneFile = 19;
inline constexpr int kFightDirtyRects = 10;
inline constexpr int kFightStrengthY = 320;
inline constexpr int kFightAmmunitionY = 350;

class FightGame : public Dialog, private FightView {
public:
    // random: 0-32767 per call; none gives the run-time library's sequence.
    explicit FightGame(FightField::Random random = {});
    ~FightGame() override;

    // The pointer put on the field, the modal loop, then the tick timer stopped.
    void RunDialog();

    bool TitleShowing() const { return titleShowing_; }
    FightField& Field() { return field_; }
    Canvas* Work() const { return work_.get(); }
    Canvas* Background() const { return background_.get(); }
    int StrengthX() const { return strengthX_; }
    int AmmunitionX() const { return ammunitionX_; }
    int BarEnd() const { return barEnd_; }
    int DirtyCount() const { return dirtyCount_; }
    const Rect& DirtyRect(int n) const { return dirty_[n]; }
    uint32_t ChannelMask() const { return sounds_.Mask(); }

    void StartPlay();
    void DrawFighters();
    void DrawShots();
    void FlushDirtyRects();
    void DrawAmmo(bool copy);
    void DrawStrength(bool copy);
    // Dialog coordinates. When the list is full the rectangle joins the one it grows least, so
    // nothing changed is left off the screen.
    void AddDirtyRect(const Rect& r) override;

    void OnKeyDown(int key) override;
    void OnKeyUp(int key) override;
    void OnChar(int ch) override;
    void OnLBDown(int x, int y) override;
    void OnLBUp(int x, int y) override;
    void OnRBDown(int x, int y) override;
    void OnTimer(int id) override;
    void OnCommand(Window* sender, int code) override;
    void Paint() override;

protected:
    void Init() override;

private:
    friend class ScreenFactory;
    // The pictures, strips and sounds; false, the file fault noted, when a picture or strip is
    // missing.
    bool Create();
    // ---- FightView ----
    void RestoreUnder(const Fighter& f) override;
    void PlayEffect(int n) override;
    void EraseShots() override;
    void GameOver() override;

    bool LoadStrips();
    void DrawLabels();
    void DrawExitCaption();
    void DrawGameOverBox();
    void PlayKey(int key);
    void ToggleCrouch();
    // The click goes to a control under the pointer; true when one took it.
    template <typename Event>
    bool PassOn(int x, int y, Event event);
    void Capture();
    // The work canvas's rectangle (dialog coordinates) to the screen.
    void CopyToScreen(const Rect& r);
    void DrawText(Canvas* canvas, AAFont* font, int x, int y, const char* text, uint32_t rgb);

    std::unique_ptr<Canvas> background_;
    std::unique_ptr<Canvas> work_;
    std::array<std::unique_ptr<Canvas>, kFightStripCount> strips_;
    AAFont* dialogFont_ = nullptr;  // the start-up fonts, not owned
    AAFont* largeFont_ = nullptr;
    int dirtyCount_ = 0;
    std::array<Rect, kFightDirtyRects> dirty_;
    int lastAmmunition_ = -1;
    int lastStrength_ = -1;
    int barEnd_ = 0;
    int ammunitionX_ = 10;
    int strengthX_ = 10;
    bool titleShowing_ = false;
    bool boxPending_ = false;
    bool pointerHidden_ = false;
    int skipPosition_ = 0;
    std::string skip_;
    FightField field_;
    PuzzleSoundSet sounds_;  // the two effects, the tune and the channel mask
    uint8_t keyBindings_[kKeyBindingBytes] = {};
};
