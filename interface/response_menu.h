// The reply menu of conversations, as the game core uses it so far: its replies and whether it
// shows. Drawing joins this class later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Canvas;

inline constexpr int kMaxResponses = 5;
inline constexpr int kResponseLength = 82;
// The help topics of the game screen: the contents, and conversations (a character scene and the
// reply menu).
inline constexpr int kContentsHelpTopic = 30;
inline constexpr int kSceneHelpTopic = 150;

class ResponseMenu {
public:
    ResponseMenu();
    ~ResponseMenu();
    ResponseMenu(const ResponseMenu&) = delete;
    ResponseMenu& operator=(const ResponseMenu&) = delete;

    // Hides the menu and removes all replies.
    void Clear() {
        replyCount_ = 0;
        visible_ = false;
    }
    // Adds a reply line (at most 5, each cut to 82 characters) with its kind.
    void AddResponse(const char* text, int kind);
    void PlaceAndShow() { visible_ = true; }
    // The player picked reply i (from 0): kind 1 answers from the notebook, kind 2 with an
    // inventory item, any other kind is the answer itself.
    void ChooseResponse(int i);
    // Help about conversations (topic 150).
    void OnHelp();
    // Copies the whole screen into the menu's snapshot, which the menu draws its replies over.
    void SaveScreen();
    const Canvas* Snapshot() const { return snapshot_.get(); }

    int ReplyCount() const { return replyCount_; }
    bool Visible() const { return visible_; }
    const std::string& Reply(int i) const { return replies_[i]; }
    int Kind(int i) const { return kinds_[i]; }

protected:
    int replyCount_ = 0;
    bool visible_ = false;
    std::string replies_[kMaxResponses];
    uint8_t kinds_[kMaxResponses] = {};
    std::unique_ptr<Canvas> snapshot_;
};
