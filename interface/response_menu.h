// The reply menu of conversations, as the game core uses it so far: its replies and whether it
// shows. Drawing and choosing join this class later.
#pragma once

class ResponseMenu {
public:
    // Hides the menu and removes all replies.
    void Clear() {
        replyCount_ = 0;
        visible_ = false;
    }
    int ReplyCount() const { return replyCount_; }
    bool Visible() const { return visible_; }

protected:
    int replyCount_ = 0;
    bool visible_ = false;
};
