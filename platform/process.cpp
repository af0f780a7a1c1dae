/*
 * Holds process-wide state: the command line in one string that is never freed, a priority class
 * in an atomic, and a static byte whose address serves as the process handle. RunInCopy forks a
 * child, polls it and enforces a time limit, while ExitProcess flushes the C streams and ends at
 * once.
 */
#include "platform/process.h"

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace plat {
namespace {

std::atomic<uint32_t> gPriorityClass{NORMAL_PRIORITY_CLASS};
// Any distinct address serves as this process's token.
char gProcessToken;

// Never deleted, so static destruction at exit never frees the text GetCommandLine points to.
std::string& CommandLine() {
    static std::string& line = *new std::string;
    return line;
}

}  // namespace

std::string JoinCommandLine(int argc, const char* const* argv) {
    std::string line;
    // Starts at 1 to skip the program name. Null entries are dropped, so {"prog", "-a", null, "b"}
    // gives "-a b".
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (!line.empty()) line += ' ';
        line += argv[i];
    }
    return line;
}

std::string ExecutablePath() {
    std::error_code error;
    // Reads the procfs link to the running file; any error gives an empty string.
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

bool RunInCopy(const std::function<bool()>& work, int limitMs) {
    // Flushing first keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const bool done = work();
        std::fflush(nullptr);
        ::_exit(done ? 0 : 1);
    }
    // Each poll sleeps about 1 ms, so the limit counts polls; a limit of 0 kills the child after
    // the first poll.
    const timespec pause{0, 1000000};
    int status = 0;
    for (int waited = 0;; ++waited) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0) return false;
        // The killed child is reaped so it does not linger as a zombie.
        if (waited == limitMs) {
            ::kill(child, SIGKILL);
            (void)::waitpid(child, &status, 0);
            return false;
        }
        ::nanosleep(&pause, nullptr);
    }
    // A child ended by a signal or exiting with a nonzero code counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void SetCommandLine(int argc, const char* const* argv) {
    CommandLine() = JoinCommandLine(argc, argv);
}

void SetCommandLine(std::string line) {
    CommandLine() = std::move(line);
}

const char* GetCommandLine() {
    return CommandLine().c_str();
}

void ExitProcess(int code) {
    std::fflush(nullptr);
    std::_Exit(code);
}

ProcessHandle GetCurrentProcess() {
    return &gProcessToken;
}

bool SetPriorityClass(ProcessHandle process, uint32_t priorityClass) {
    // Only this process's own token is accepted.
    if (process != &gProcessToken) return false;
    if (priorityClass != NORMAL_PRIORITY_CLASS && priorityClass != HIGH_PRIORITY_CLASS)
        return false;
    gPriorityClass.store(priorityClass);
    return true;
}

uint32_t GetPriorityClass(ProcessHandle process) {
    return process == &gProcessToken ? gPriorityClass.load() : 0;
}

}  // namespace plat
