// The examine viewer (dialog 1006): a 640 x 480 area showing an item's examine file (an
// animation, a picture or a page of text) with its spoken narration and the narration's
// captions in the game screen's caption box, which it borrows and gives back. On an 800 x 600
// screen the area sits at (80, 60) with black bands around it. Esc, Enter, Space or a mouse
// button closes it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/rect.h"
#include "windows/dialog.h"
#include "windows/string_ids.h"

class AnimClip;
class CaptionBox;
class Canvas;
class MovieCaptions;

inline constexpr int kExamineTemplate = 1006;
inline constexpr int kExamineTimer = 10;
inline constexpr int kExamineTimerMs = 60;
inline constexpr int kExamineTextBase = 9000;  // + item: the item's examine text
inline constexpr int kExamineWidth = 640;
inline constexpr int kExamineHeight = 480;
inline constexpr int kExamineCaptionWrap = 580;
inline constexpr const char* kExamLibrary = "Exam.LS";

// A picture as LoadPicture gives it, always decoded as a GIF (examine files have numeric
// extensions); from the library when one is named.
std::unique_ptr<Canvas> LoadExamPicture(const char* library, const char* name);
// 1 when Exam.LS opens and holds a member of that name.
int IsInExamLibrary(const char* name);

// The parts of an examine text the text page shows: the subject (from the word ending in the
// first ':' up to the '~' after it) and the information after "Info:".
struct ExamTextParts {
    bool hasSubject = false;
    std::string subject;
    bool hasInfo = false;
    std::string info;
};
ExamTextParts SplitExamText(const std::string& text);
// The caption box's place for captions 'widest' pixels wide and 'height' pixels high.
Rect ExamCaptionRect(int widest, int height, int screenWidth);

class ExamineDlg : public Dialog {
public:
    // 'captionBox' is the game screen's caption box, borrowed for the narration's captions;
    // without one the narration plays uncaptioned.
    explicit ExamineDlg(CaptionBox* captionBox);
    ~ExamineDlg() override;

    // Runs the viewer modally; the dialog's result (-1 when the file could not be shown).
    int Run(int item, int textPage, int hasFile, int narration, int show, uint8_t discMask);

    void OnCancel() override;
    void OnTimer(int id) override;
    void Paint() override;
    // Not called by the game: every frame of the animation at once, with the pointer shown,
    // then the caption track's caption of the last frame; without an animation, the picture
    // centred on the screen and the caption of frame 0.
    void PlayWholeAnimation();
    // Frames the animation has decoded; -1 without one.
    int AnimationFrame() const;

    int XOffset() const { return xOffset_; }
    int YOffset() const { return yOffset_; }
    int Running() const { return running_; }
    int Narration() const { return narration_; }
    int NarrationFinished() const { return narrationFinished_; }
    int SoundChannel() const { return channel_; }
    const std::string& FilePath() const { return filePath_; }
    const Rect& CaptionRect() const { return captionRect_; }

protected:
    void Init() override;

private:
    [[nodiscard]] bool OpenExamineFile();
    void StartNarration();
    // Lays the captions of the narration out and returns their box.
    Rect LayOutCaptions(const std::string& narrationPath) const;
    void GiveCaptionBoxBack();
    void StopNarration();
    void PaintBands(Canvas* screen);
    void PaintTextPage(Canvas* screen);
    void BlitPicture();

    int running_ = 0;
    std::string filePath_;
    std::unique_ptr<AnimClip> animation_;
    std::unique_ptr<Canvas> picture_;
    // Read only by PlayWholeAnimation; nothing loads it, so it stays empty and shows nothing.
    std::unique_ptr<MovieCaptions> captions_;
    std::string text_;
    bool hasText_ = false;
    int narrationFinished_ = 1;
    int channel_ = -1;
    int item_ = 0;
    int textPage_ = 0;
    int hasFile_ = 0;
    int narration_ = -1;
    int show_ = 1;
    int xOffset_ = 0;
    int yOffset_ = 0;
    uint8_t discMask_ = 1;
    Rect captionRect_{0, 0, 0, 0, 0};
    int busy_ = 0;
    CaptionBox* captionBox_ = nullptr;
    // The caption box while it is borrowed, and what to give back.
    CaptionBox* borrowedBox_ = nullptr;
    Rect savedRect_{0, 0, 0, 0, 0};
    uint8_t savedFlags_ = 0;
    Color24 savedFill_{};
    Color24 savedBorder_{};
};
