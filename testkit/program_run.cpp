/*
 * Runs a program as a child with posix_spawn, sending its standard output and error to
 * launch.outputFile. The child can start in another directory, with the launch's variables laid
 * over the parent's environment. The parent waits for the child, then returns its exit code and
 * the file's text.
 */
#include "testkit/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace testkit {

namespace {

// The parent's environment with the launch's variables put over it.
std::vector<std::string> ChildEnvironment(const ProgramLaunch& launch) {
    std::vector<std::string> variables;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // An entry without '=' uses its whole text as its name.
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [key, value] : launch.environment)
            replaced = replaced || key == name;
        if (!replaced) variables.push_back(text);
    }
    for (const auto& [key, value] : launch.environment)
        variables.push_back(key + "=" + value);
    return variables;
}

// The pointers point into the strings, so those must outlive them and stay unchanged; the closing
// null is what argv and envp need.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProgramRun RunProgram(const ProgramLaunch& launch) {
    ProgramRun run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, launch.outputFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open: descriptor 2 becomes a copy of the file's descriptor 1, so both
    // streams share one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (!launch.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, launch.workingDirectory.c_str());
    std::vector<std::string> words{launch.program.string()};
    words.insert(words.end(), launch.args.begin(), launch.args.end());
    std::vector<char*> argv = Pointers(words);
    std::vector<std::string> variables = ChildEnvironment(launch);
    std::vector<char*> envp = Pointers(variables);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, launch.program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself rather than setting errno; run.exitCode is left
    // untouched.
    if (spawned != 0) {
        run.output = std::string("the program could not be started: ") + std::strerror(spawned);
        return run;
    }
    int status = 0;
    // The wait is retried when a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Set only on a normal exit; a signal ending the child is reported in the output instead.
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::ifstream in(launch.outputFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    if (WIFSIGNALED(status))
        run.output += "\n(ended by signal " + std::to_string(WTERMSIG(status)) + ")";
    return run;
}

}  // namespace testkit
