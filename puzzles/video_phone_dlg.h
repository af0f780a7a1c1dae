// The hero's video phone (special screen 14): the contacts he knows in a list, Dial to call the
// one selected, Message to play the next waiting message, Exit (offering to delete the messages
// already seen). A call or a message enters a character scene and closes the phone; the scene
// runs once the phone is gone. Dialog 1014 on the picture "vid.gif" of puzzle.ls; two lamps
// blink on its timer: Dial's while a contact is selected, Message's while messages wait (the
// number of unseen ones, up to 9).
#pragma once

#include <cstdint>
#include <memory>

#include "puzzles/screen_factory.h"
#include "windows/dialog.h"
#include "windows/string_ids.h"

class Canvas;
class Font;
class ListBox;

inline constexpr int kVideoPhoneTemplate = 1014;
inline constexpr int kVideoPhoneExitId = 1;
inline constexpr int kVideoPhoneMessageId = 2201;
inline constexpr int kVideoPhoneDialId = 2202;
inline constexpr int kVideoPhoneListId = 2501;
inline constexpr int kVideoPhoneTimer = 0;
inline constexpr int kVideoPhoneTimerMs = 400;
inline constexpr int kVideoPhoneRowHeight = 23;
inline constexpr int kVideoPhoneHelpTopic = 743;
inline constexpr int kVideoPhoneLightFont = 30008;
inline constexpr int kContactNameBase = 6000;  // + contact: the contact's name
inline constexpr int kPhoneContactCount = 25;

// A contact's message state (game-state bytes 5121 + contact).
inline constexpr uint8_t kPhoneMessageWaiting = 1;
inline constexpr uint8_t kPhoneMessageSeenBit = 4;
inline constexpr uint8_t kPhoneMessageSeen = kPhoneMessageWaiting | kPhoneMessageSeenBit;
inline constexpr uint8_t kPhoneMessageDeleted = 2;

// The character scene a call or a message enters; scene -1 for none.
struct PhoneScene {
    int8_t scene = -1;
    uint8_t entry = 0;
};
// The scene that dialling contact n enters (none for n outside the table).
PhoneScene PhoneDialScene(int contact);
// The scene that contact n's message plays; only contacts 0-9 have a row, the others none.
PhoneScene PhoneMessageScene(int contact);
// The contact at which the next message search starts; lives as long as the program and is not
// saved.
extern int PhoneMessageCursor;

class VideoPhoneDlg : public Dialog {
public:
    // Lowers the interpreter's run flag; made by ScreenFactory::Open, which gives no phone when
    // its background is missing.
    VideoPhoneDlg();
    // Enters the scene a call or message chose: at once when the interpreter is idle, else by
    // letting the running interpreter go on in it.
    ~VideoPhoneDlg() override;

    // The modal loop; the phone sets no outcome.
    void RunDialog();

    int Waiting() const { return waiting_; }
    int Unseen() const { return unseen_; }
    int Blink() const { return blink_; }
    ListBox* List();

    void Dial();
    void PlayNextMessage();
    void CountMessages();
    // On Exit: asks whether the seen messages go, when there are any.
    void OfferDeleteViewed();
    void DrawLights();

    void OnKeyDown(int key) override;
    void OnCommand(Window* sender, int code) override;
    void OnOwnerDraw(odstruct* request) override;
    void OnTimer(int id) override;
    void Paint() override;

protected:
    void Init() override;

private:
    friend class ScreenFactory;
    // The background and the light font; false, the file fault noted, without the background.
    bool Create();
    void SetListColors();
    void PaintSurround(Canvas* screen);
    // Runs a modal screen over the phone with every window timer held.
    template <typename F>
    void WithTimersPaused(F&& run);

    std::unique_ptr<Canvas> background_;
    Font* lightFont_ = nullptr;  // cached by the resources; given back on close
    uint8_t blink_ = 0;
    int32_t waiting_ = 0;
    int32_t unseen_ = 0;
};
