// Help command files and the help text's rows: the input is written as the help file of this
// process's own and opened through the file manager; every topic (up to a bound) is read with its
// title, and its text made into rows for a narrow, a middle and a wide list (see docs/help.md).
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/file_manager.h"
#include "fuzz/fuzz_support.h"
#include "menus/help_system.h"
#include "menus/help_text_list.h"
#include "platform/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool mapped = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        return true;
    }();
    (void)mapped;
    fuzz::Temp().Put("DAKHELP.CMD", data, size);
    FileManager files(16);
    pgFileManager = &files;
    {
        HelpSystem help("C:\\DAKHELP.CMD");
        if (help.Open()) {
            const auto width = [](const std::string& row) {
                return 5 * static_cast<int>(row.size());
            };
            const int topics = std::min(help.TopicCount(), 1024);
            char title[kHelpTitleSize];
            for (int topic = -1; topic <= topics; ++topic) {
                (void)help.ReadTopicTitle(topic, title);
                const char* text = help.ReadTopic(topic);
                if (text == nullptr) continue;
                for (int available : {0, 23, 300})
                    (void)BuildHelpRows(text, available, width);
            }
            help.Close();
        }
    }
    files.CloseAll();
    pgFileManager = nullptr;
    return 0;
}
