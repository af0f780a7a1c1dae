// Runs a program of the build as a child process, for whole-program tests: its arguments, the
// folder it runs in, variables added to its environment, and its standard output and error
// gathered in one file.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

struct ProgramLaunch {
    std::filesystem::path program;
    std::vector<std::string> args;
    std::filesystem::path workingDirectory;
    // Standard output and standard error, together.
    std::filesystem::path outputFile;
    // Set (or replaced) in the child's environment only.
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ProgramRun {
    // The exit status; -1 when the program could not be started or did not exit by itself.
    int exitCode = -1;
    std::string output;
};

// Starts the program and waits for it to end.
ProgramRun RunProgram(const ProgramLaunch& launch);

}  // namespace testkit
