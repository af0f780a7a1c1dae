// The chat and turn-passing strip of a game shared between players (dialog 1007): a list of the
// messages both sides sent, an entry for the next one, SEND, the turn button and a lock that hides
// the strip. It runs modeless at the top of the screen; the one strip is kept in pgChatDlg. The
// program has no connection that would make one: until something creates it, the console's
// show, hide and toggle calls find none and do nothing.
#pragma once

#include <memory>

#include "windows/dialog.h"

class Button;
class Entry;
class ListBox;
class TextList;

inline constexpr int kChatTemplate = 1007;
inline constexpr int kChatEntryId = 2035;
inline constexpr int kChatListId = 2036;
inline constexpr int kChatSendId = 2037;
inline constexpr int kChatTurnId = 2038;
inline constexpr int kChatLockId = 2039;
inline constexpr int kChatEntryLength = 80;
inline constexpr char kChatLockPicture[] = "invlock.gif";

// The turn messages the strip answers (ChatDlg::OnTurnMessage).
inline constexpr int kNetTurnRequest = 8197;  // a text line; control may be requested again
inline constexpr int kNetTurnGiven = 8198;
inline constexpr int kNetTurnWaiting = 8199;
inline constexpr int kNetTurnRequestable = 8200;
inline constexpr int kNetTurnHost = 8201;

class ChatDlg : public Dialog {
public:
    // Turn states.
    static constexpr int kHasControl = 1;
    static constexpr int kMayRequest = 2;
    static constexpr int kWaiting = 3;
    // Row colour indexes: the two alternate between messages; system lines have their own.
    static constexpr int kColourFirst = 0;
    static constexpr int kColourSecond = 1;
    static constexpr int kColourSystem = 2;

    explicit ChatDlg(Window* parent = nullptr);
    ~ChatDlg() override;

    void OnCommand(Window* sender, int code) override;
    void OnCancel() override {}
    void OnOwnerDraw(odstruct* request) override;

    // A message, word-wrapped into rows of one colour; the last row is selected and shown.
    void AddLine(const char* text, int system);
    // Not called by the game: the list emptied and repainted.
    void Clear();
    // A turn message; 'text' is the message's line for kNetTurnRequest (null: none).
    void OnTurnMessage(int own, int code, const char* text);

    int TurnState() const { return turnState_; }
    ListBox* List() const;
    Entry* MessageEntry() const { return entry_; }
    Button* TurnButton() const { return turnButton_; }

protected:
    void Init() override;

private:
    void SetTurnCaption(const char* caption);
    void Send();
    void DrawRow(odstruct* request);
    void DrawLock(odstruct* request);

    std::unique_ptr<TextList> text_;
    Entry* entry_ = nullptr;
    Button* turnButton_ = nullptr;
    Button* lock_ = nullptr;
    int turnState_ = kMayRequest;
    int nextColour_ = kColourFirst;
};

extern ChatDlg* pgChatDlg;

// Not called by the game: the strip made, 1 when it was made and runs, 0 when one existed already
// (or its template is missing).
int CreateChatDlg();
void DestroyChatDlg();
// Shows a hidden strip, hides a shown one; 0 when there is none.
int ToggleChatDlg();
// 1 when a hidden strip was shown.
int ShowChatDlg();
// 1 when a shown strip was hidden (the screen under it restored).
int HideChatDlg();
