// The telephone (special screen 12): a keypad over the background with a display of the digits
// dialled, a status line and a message area. Variant 0 asks for the two halves of the answer in
// turn: the first shows a clue written backwards, the second the clue itself and the message that
// it opens the safe; the screen stays open for the player to leave. Variant 1 asks for a short
// number of the game's own, then rings and closes. No points, no saved state.
#pragma once

#include <cstdint>
#include <string>

#include "puzzles/puzzle_dlg.h"
#include "windows/string_ids.h"

inline constexpr int kPhoneDigitFirst = 2200;  // 2200-2209: digits 0-9
inline constexpr int kPhoneClear = 2210;
inline constexpr int kPhoneHash = 2211;
inline constexpr int kPhoneDigits = 2044;
inline constexpr int kPhoneStatus = 2049;
inline constexpr int kPhoneMessage = 2092;
inline constexpr int kPhoneRow = 1;
inline constexpr int kPhoneMaxStored = 12;
inline constexpr int kPhoneShownMax = 11;
inline constexpr int kPhoneRingSound = 12;
// The number variant 1 uses when its string (kStrPhoneRingNumber) is missing.
inline constexpr const char* kPhoneRingNumberDefault = "314";

// The two numbers of an answer cut at its first blank within its first 40 characters; without a
// blank both are the whole answer.
struct PhoneNumbers {
    std::string first;
    std::string second;
};
PhoneNumbers SplitPhoneAnswer(const char* answer);

class PhonePuzzle : public PuzzleDlg {
public:
    explicit PhonePuzzle(int variant);

    void OnCommand(Window* sender, int code) override;
    void OnChar(int ch) override;
    void OnOwnerDraw(odstruct* request) override;

    void DrawDigits();

    const std::string& Dialled() const { return dialled_; }
    int Shown() const { return shown_; }
    int Stage() const { return stage_; }
    int StatusId() const { return statusId_; }
    int MessageId() const { return messageId_; }
    const std::string& RingNumber() const { return ringNumber_; }

protected:
    bool Load() override;
    bool PaysPoints() const override { return false; }
    bool SavesState() const override { return false; }
    void Init() override;

private:
    void PressDigit(int digit);
    void Dial();
    void ClearDigits();
    void Succeed();
    void SetStatus(int stringId, bool hideFirst);
    void SetMessage(int stringId, uint32_t rgb);
    void ShowSecondNumber();

    int variant_ = 0;
    int stage_ = 1;
    PhoneNumbers numbers_;
    std::string dialled_;
    int shown_ = 0;
    int statusId_ = 0;
    uint32_t statusRgb_ = 0;
    int messageId_ = 0;
    uint32_t messageRgb_ = 0;
    std::string ringNumber_ = kPhoneRingNumberDefault;
};
