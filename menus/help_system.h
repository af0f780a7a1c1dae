// The help system: the help screens that F1 opens, driven by the command file DakHelp.CMD.
// One instance, pgHelp, made by start-up and deleted by shutdown.
//
// Reading the command file and showing help are not built yet: the object only keeps the
// file's name, and a help topic asked for shows nothing.
#pragma once

#include <string>

class HelpSystem {
public:
    explicit HelpSystem(const char* commandFile);
    virtual ~HelpSystem() = default;
    HelpSystem(const HelpSystem&) = delete;
    HelpSystem& operator=(const HelpSystem&) = delete;

    const std::string& CommandFile() const { return commandFile_; }
    // Shows a help topic; not built yet, so nothing is shown.
    void ShowHelpTopic(int topic);

private:
    std::string commandFile_;
};

extern HelpSystem* pgHelp;
