#include "menus/help_system.h"

#include "core/not_built.h"

HelpSystem* pgHelp = nullptr;

HelpSystem::HelpSystem(const char* commandFile) : commandFile_(commandFile ? commandFile : "") {
    NotBuiltYet("help system");
}
