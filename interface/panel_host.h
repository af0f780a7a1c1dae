// What a panel of the game screen asks of the screen it lies on. The screen gives itself to each
// panel it makes; a panel reaches its siblings only through these calls, so no panel knows the
// screen's class or another panel's. Every call does nothing (or answers "none") by default, for
// test screens that answer only what they are asked.
#pragma once

class MouseCursor;

class PanelHost {
public:
    // A journey chosen on the travel panel is under way and holds the screen.
    virtual bool ModalTravel() const = 0;
    // The journey's wait on the travel panel ends: a new or loaded game takes over.
    virtual void EndModalTravel() {}
    // A loaded game starts with the travel panel closed, also when the game before left it
    // locked open.
    virtual void ResetTravelPanel() {}
    // Before a journey holds the screen: the movement and inventory panels disabled, the console
    // unlocked and closed, in a room a fresh frame and the viewer stopped, the notebook closed.
    virtual void ClearForModalTravel() {}

    // Play mode and the title pictures (see GameScreen).
    virtual void EnterPlayMode() {}
    virtual void ShowTitlePicture(int /*n*/) {}
    // The whole screen repainted.
    virtual void RefreshScreen() {}
    // The pointer left the view for a panel: the next move over the view asks the room again.
    virtual void ForgetPointerTarget() {}

    // What the view does with the pointer and the keys, for a panel that passes them on.
    virtual void UseHeldItemAt(int /*x*/, int /*y*/) {}
    virtual void RightButtonDown(int /*x*/, int /*y*/) {}
    virtual void RightButtonUp(int /*x*/, int /*y*/) {}
    virtual void PollMovementKeys() {}
    // The radar picture the movement panel draws as its position marker.
    virtual MouseCursor* GetRadarCursor() { return nullptr; }

    // A reply asks for a topic or an item: the notebook or the inventory opened for the pick.
    virtual void OpenNotebookForPick() {}
    virtual void OpenInventoryForPick() {}
    // The notebook closed on a pick: the replies shown again.
    virtual void ShowReplies() {}

protected:
    ~PanelHost() = default;
};
