// Installs a program-wide singleton (a pg* pointer) for a scope and puts back the one before it,
// so a test never leaves its object installed after it ends. Declare it after the object.
#pragma once

#include <type_traits>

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

}  // namespace testkit
