#include "menus/help_system.h"

#include "core/debug_log.h"
#include "core/not_built.h"

HelpSystem* pgHelp = nullptr;

HelpSystem::HelpSystem(const char* commandFile) : commandFile_(commandFile ? commandFile : "") {
    NotBuiltYet("help system");
}

void HelpSystem::ShowHelpTopic(int topic) {
    NotBuiltYet("help topics");
    DebugPrint(2, "HelpSystem::ShowHelpTopic(%d): not shown\n", topic);
}
