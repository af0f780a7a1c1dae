// Whether this build carries the sanitizers: the few long whole-program runs that their program,
// about three times slower, would make the test phase wait for run in the plain build only
// (docs/ci.md).
#pragma once

namespace testkit {

constexpr bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace testkit
