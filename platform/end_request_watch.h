// Keeps a request to end the program (SIGTERM, or SIGINT from Ctrl+C) working while the calling
// thread waits on a helper process of its own. SDL shows a system message box from a forked
// process and waits for it without end, restarting the wait after every signal: the request
// would only reach the program once the box is answered. While a watch lives, such a request
// kills the calling thread's child processes, which ends the wait, and is remembered; when the
// watch ends, the handlers that were there before are put back and the request is raised again
// for them (SDL turns it into a close of the program; without SDL it ends the process).
#pragma once

#include <csignal>

namespace plat {

class EndRequestWatch {
public:
    EndRequestWatch();
    ~EndRequestWatch();
    EndRequestWatch(const EndRequestWatch&) = delete;
    EndRequestWatch& operator=(const EndRequestWatch&) = delete;

    // The signal that came while the watch lived; 0 for none.
    static int Requested();

private:
    struct sigaction previousTerm_ {};
    struct sigaction previousInt_ {};
    bool installed_ = false;
};

}  // namespace plat
