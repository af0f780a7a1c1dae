// Faults planted on purpose in the drawing and making of controls, for the screen tour's tests
// of its own checks (tests/screens/planted_faults_test.cpp): a check that passes a control the
// program fails to draw is found out by a program that fails to draw it. Only the program
// wardhall_planted is built with them (WARDHALL_PLANTED defined, for the few sources that hold
// a planted fault); the shipped wardhall has none of this code. WARDHALL_PLANTED_FAULTS names
// the faults a run plants, separated by commas:
//   undrawn-delete-game       the saved-game dialogs' Delete Game paints nothing
//   uncreated-delete-game     Delete Game's template item is skipped: no button is made
//   undrawn-keys-tab          the configuration screen's Keys tab is not drawn
//   undrawn-second-reply      the reply menu's second row is not drawn
//   caption-in-shadow-colour  every push button's caption is drawn in its shadow's colour
//   undrawn-check-boxes       no check box draws its square
//   uncreated-configure       the console's Configure button is never made (its face is
//                             still there: the console's own picture holds it)
#pragma once

#ifndef WARDHALL_PLANTED
#error "only the sources of wardhall_planted include core/planted_faults.h"
#endif

#include <cstdlib>
#include <cstring>

// Whether WARDHALL_PLANTED_FAULTS names the fault.
inline bool PlantedFault(const char* name) {
    const char* list = std::getenv("WARDHALL_PLANTED_FAULTS");
    const size_t length = std::strlen(name);
    for (const char* c = list; c != nullptr && *c != 0;) {
        const char* end = std::strchr(c, ',');
        const size_t size = end != nullptr ? static_cast<size_t>(end - c) : std::strlen(c);
        if (size == length && std::strncmp(c, name, length) == 0) return true;
        c = end != nullptr ? end + 1 : nullptr;
    }
    return false;
}
