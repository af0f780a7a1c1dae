// The subtitle reader of AVI movies: the input is written as a movie file of this process's own
// and its subtitle track loaded; every entry's text is then walked, and the entries are followed
// through a few frames.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/file_manager.h"
#include "fuzz/fuzz_support.h"
#include "media/avi_text.h"
#include "platform/debug_output.h"
#include "platform/drives.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FileManager* files = [] {
        plat::ClearDrives();
        plat::MapDrive({'C', fuzz::Temp().Path().string(), plat::DRIVE_FIXED, "FUZZ"});
        // The limit boxes would fill the output.
        plat::SetDebugSink([](std::string_view) {});
        return pgFileManager = new FileManager(16);
    }();
    (void)files;
    static AVIText text;
    fuzz::Temp().Put("FUZZ.AVI", data, size);
    text.Reset("C:\\FUZZ.AVI");
    volatile size_t sum = 0;
    for (int i = 0; i < text.EntryCount(); ++i)
        sum = sum + std::strlen(text.Entry(i).text);
    for (int32_t frame : {0, 5, 100000, 3, INT32_MAX}) {
        text.SetTime(frame);
        text.DrawSubtitle();
        if (const char* shown = text.GetCurrentText()) sum = sum + std::strlen(shown);
    }
    return 0;
}
