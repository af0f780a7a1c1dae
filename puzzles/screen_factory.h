// How every special screen is made: in two steps, so that a screen that cannot be built gives no
// object. Its constructor only keeps its arguments and cannot fail; Create, which a screen keeps
// for the factory (`friend class ScreenFactory`), then reads what the screen needs (its
// background, pictures, maps, state buffer) and says whether it could, the reason already told in
// a debug line and to the player.
#pragma once

#include <memory>
#include <utility>

class ScreenFactory {
public:
    // The screen built from its arguments, or null when it cannot be built: there is then
    // nothing to run.
    template <class Screen, class... Args>
    static std::unique_ptr<Screen> Open(Args&&... args) {
        std::unique_ptr<Screen> screen(new Screen(std::forward<Args>(args)...));
        if (!screen->Create()) return nullptr;
        return screen;
    }
};
