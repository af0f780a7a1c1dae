// The computer terminal's text: the input, cut as the joined strings are to 1,499 characters, is
// wrapped into the terminal's line buffer with the program's bitmap font and paged. Every line
// must lie in the buffer with its terminator, at most 100 of them, on pages that exist.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/program_resources.h"
#include "graphics/font.h"
#include "platform/resource_module.h"
#include "puzzles/comp_terminal_dlg.h"
#include "windows/resource32.h"

namespace {

Font* ProgramFont() {
    static Font* font = [] {
        if (!InstallProgramResources()) return static_cast<Font*>(nullptr);
        static Resource32 resources(plat::GetModuleHandle(nullptr));
        return resources.GetFont(30008);
    }();
    return font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), std::min<size_t>(size, 1499));
    text = text.c_str();  // a resource string ends at its first terminator
    for (int font = 0; font < 2; ++font) {
        static TerminalLines lines;
        lines.Wrap(text.c_str(), kTerminalWrapWidth, font ? ProgramFont() : nullptr, 0);
        if (lines.count < 0 || lines.count > kTerminalMaxLines) std::abort();
        const char* end = lines.buffer + sizeof lines.buffer;
        for (int i = 0; i < lines.count; ++i) {
            const char* line = lines.lines[i];
            if (line < lines.buffer || line >= end) std::abort();
            if (std::memchr(line, 0, static_cast<size_t>(end - line)) == nullptr) std::abort();
        }
        const TerminalPaging paging = TerminalPages(lines.count);
        if (paging.lastPage < 0 || paging.lastPage * paging.linesPerPage > lines.count)
            std::abort();
    }
    return 0;
}
