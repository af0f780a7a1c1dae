// A request to end the program (SIGTERM, SIGINT) that comes while the program waits on a helper
// process of its own, as SDL waits on the process that shows a system message box: the helper
// is ended, which ends the wait, and the request reaches the handler that was there before once
// the wait is over.
#include "platform/end_request_watch.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> gSeen{0};

void Record(int signal) {
    gSeen.store(signal);
}

// A stand-in for the box's process: it says it is up, then waits for ever, keeping its end of
// the pipe open; the pipe reads as ended once it is gone.
pid_t StartWaitingChild(int& gone) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        (void)!write(pipeEnds[1], "x", 1);
        for (;;)
            pause();
    }
    close(pipeEnds[1]);
    char up = 0;
    (void)!read(pipeEnds[0], &up, 1);
    gone = pipeEnds[0];
    return child;
}

class EndRequestWatchTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        struct sigaction mine {};
        mine.sa_handler = Record;
        sigemptyset(&mine.sa_mask);
        mine.sa_flags = SA_RESTART;
        ASSERT_EQ(sigaction(GetParam(), &mine, &before_), 0);
        gSeen.store(0);
    }
    void TearDown() override { (void)sigaction(GetParam(), &before_, nullptr); }

    struct sigaction before_ {};
};

TEST_P(EndRequestWatchTest, ARequestEndsTheWaitAndReachesThePreviousHandlerAfterIt) {
    const int signal = GetParam();
    int status = 0;
    {
        plat::EndRequestWatch watch;
        int gone = -1;
        const pid_t child = StartWaitingChild(gone);
        ASSERT_GT(child, 0);
        (void)raise(signal);
        // Bounded only so that a watch that fails ends the test instead of hanging it.
        pollfd ended{gone, POLLIN, 0};
        const int ready = poll(&ended, 1, 10000);
        close(gone);
        if (ready != 1) (void)kill(child, SIGKILL);
        EXPECT_EQ(ready, 1) << "the child still runs";
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_EQ(gSeen.load(), 0);  // not yet: the wait is still going on
        EXPECT_EQ(plat::EndRequestWatch::Requested(), signal);
    }
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(gSeen.load(), signal);
}

TEST_P(EndRequestWatchTest, WithoutARequestNothingChanges) {
    int gone = -1;
    pid_t child = -1;
    {
        plat::EndRequestWatch watch;
        child = StartWaitingChild(gone);
        ASSERT_GT(child, 0);
    }
    EXPECT_EQ(plat::EndRequestWatch::Requested(), 0);
    EXPECT_EQ(gSeen.load(), 0);
    // The child lives on, and the handler from before is back.
    pollfd ended{gone, POLLIN, 0};
    EXPECT_EQ(poll(&ended, 1, 0), 0);
    (void)raise(GetParam());
    EXPECT_EQ(gSeen.load(), GetParam());
    (void)kill(child, SIGKILL);
    (void)waitpid(child, nullptr, 0);
    close(gone);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndRequestWatchTest, testing::Values(SIGTERM, SIGINT));

}  // namespace
