#include "core/not_built.h"

#include <mutex>
#include <set>
#include <string>

#include "core/debug_log.h"

namespace {

struct Reported {
    std::mutex mutex;
    std::set<std::string> names;
};

Reported& ReportedNames() {
    static Reported& reported = *new Reported;  // never destroyed: stand-ins may run at exit
    return reported;
}

}  // namespace

void NotBuiltYet(const char* what) {
    // Nothing is printed at level 0, so the name is not taken as reported yet.
    if (what == nullptr || gnDebugLevel < 1) return;
    Reported& reported = ReportedNames();
    {
        std::lock_guard<std::mutex> lock(reported.mutex);
        if (!reported.names.insert(what).second) return;
    }
    DebugPrint(1, "not built yet: %s\n", what);
}
