// Installs a program-wide singleton (a pg* pointer) for a scope and puts back the one before it,
// so a test never leaves its object installed after it ends. Declare it after the object.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace testkit {

template <typename T>
class ScopedInstall {
public:
    ScopedInstall(T*& slot, std::type_identity_t<T>* value) : slot_(slot), previous_(slot) {
        slot_ = value;
    }
    ~ScopedInstall() { slot_ = previous_; }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    T*& slot_;
    T* previous_;
};

// Hands new objects to pg* slots for the program to own, as start-up does: the program's shutdown
// deletes and clears them. An object still installed when this ends (a test that stopped before
// the shutdown) is deleted here, and so is one the program made in its place (the configuration
// screen remakes the sound manager); every slot gets back the one before. Objects are taken back
// in the reverse order they were given.
class ScopedHandOvers {
public:
    ScopedHandOvers() = default;
    ~ScopedHandOvers() {
        for (auto it = takeBack_.rbegin(); it != takeBack_.rend(); ++it)
            (*it)();
    }
    ScopedHandOvers(const ScopedHandOvers&) = delete;
    ScopedHandOvers& operator=(const ScopedHandOvers&) = delete;

    // Installs 'object' in 'slot' and returns it, still owned by the slot.
    template <typename T, typename U>
    U* Give(T*& slot, std::unique_ptr<U> object) {
        static_assert(std::is_base_of_v<T, U>);
        // Deleted through the slot's type, as the shutdown deletes it.
        static_assert(std::is_same_v<T, U> || std::has_virtual_destructor_v<T>);
        T* previous = slot;
        U* given = object.release();
        slot = given;
        takeBack_.push_back([&slot, previous] {
            // Whatever the slot holds now, but the one before, is the program's.
            if (slot != previous) delete slot;
            slot = previous;
        });
        return given;
    }

private:
    std::vector<std::function<void()>> takeBack_;
};

}  // namespace testkit
