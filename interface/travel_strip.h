// The travel strip as the game state uses it so far: which destinations the travel table marks
// closed, and the strip's selection. Its pictures and panel join this class later.
#pragma once

inline constexpr int kTravelDestinations = 128;

class TravelStrip {
public:
    // 1 when the destination is not marked closed in the travel table.
    int IsDestinationOpen(int destination) const;
    // A selection of 0 or more becomes the selection (-1 keeps it); the strip is rebuilt from
    // the destination states, and repainted when 'repaint' is set. Pictures join later.
    virtual ~TravelStrip() = default;
    virtual void Refresh(int repaint, int selection);
    // No selection.
    void ClearSelection() { selection_ = -1; }
    int Selection() const { return selection_; }
    void SetSelection(int selection) { selection_ = selection; }
    // Marks a destination of the travel table closed or open.
    void SetDestinationClosed(int destination, bool closed);

private:
    bool closed_[kTravelDestinations] = {};
    int selection_ = -1;
};

extern TravelStrip* pgTravelStrip;
