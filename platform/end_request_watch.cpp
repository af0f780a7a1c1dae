#include "platform/end_request_watch.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "platform/debug_output.h"

namespace plat {
namespace {

std::atomic<int> gRequested{0};
std::atomic<long> gWatchingThread{0};
std::atomic<bool> gWatching{false};

// Only calls that are safe in a signal handler: open, read, close, kill.
void KillChildrenOf(long thread) {
    char path[64];
    // snprintf is not listed as safe; the path is built by hand.
    const char prefix[] = "/proc/self/task/";
    const char suffix[] = "/children";
    size_t n = 0;
    for (const char c : prefix)
        if (c != '\0') path[n++] = c;
    char digits[24];
    size_t d = 0;
    do {
        digits[d++] = static_cast<char>('0' + thread % 10);
        thread /= 10;
    } while (thread > 0 && d < sizeof digits);
    while (d > 0)
        path[n++] = digits[--d];
    for (const char c : suffix)
        path[n++] = c;  // the suffix's zero ends the path
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return;
    char buffer[256];
    long pid = 0;
    bool inNumber = false;
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c >= '0' && c <= '9') {
                pid = pid * 10 + (c - '0');
                inNumber = true;
            } else if (inNumber) {
                // The child inherited the program's handlers and may ignore a polite request.
                (void)kill(static_cast<pid_t>(pid), SIGKILL);
                pid = 0;
                inNumber = false;
            }
        }
    }
    if (inNumber) (void)kill(static_cast<pid_t>(pid), SIGKILL);
    close(fd);
}

void OnEndRequest(int signal) {
    int none = 0;
    (void)gRequested.compare_exchange_strong(none, signal);
    if (gWatching.load()) KillChildrenOf(gWatchingThread.load());
}

}  // namespace

EndRequestWatch::EndRequestWatch() {
    // One watch at a time: a nested one leaves the outer one in charge.
    if (gWatching.exchange(true)) return;
    gRequested.store(0);
    gWatchingThread.store(static_cast<long>(syscall(SYS_gettid)));
    struct sigaction action {};
    action.sa_handler = OnEndRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    const bool term = sigaction(SIGTERM, &action, &previousTerm_) == 0;
    const bool interrupt = sigaction(SIGINT, &action, &previousInt_) == 0;
    if (!term || !interrupt) {
        if (term) (void)sigaction(SIGTERM, &previousTerm_, nullptr);
        if (interrupt) (void)sigaction(SIGINT, &previousInt_, nullptr);
        gWatching.store(false);
        OutputDebugString("EndRequestWatch: the signal handlers could not be set\n");
        return;
    }
    installed_ = true;
}

EndRequestWatch::~EndRequestWatch() {
    if (!installed_) return;
    (void)sigaction(SIGTERM, &previousTerm_, nullptr);
    (void)sigaction(SIGINT, &previousInt_, nullptr);
    gWatching.store(false);
    // Handed on to whoever handled it before, as if it came now.
    if (const int signal = gRequested.load(); signal != 0) (void)raise(signal);
}

int EndRequestWatch::Requested() {
    return gRequested.load();
}

}  // namespace plat
