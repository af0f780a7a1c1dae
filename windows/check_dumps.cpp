#include "windows/check_dumps.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "graphics/canvas.h"
#include "graphics/canvas_state_saver.h"
#include "graphics/image_file.h"
#include "graphics/picture_helpers.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/process.h"
#include "windows/win_man.h"
#include "windows/window.h"

namespace {

bool (*gViewRedraw)(int object) = nullptr;

// The lists' numbers: four digits at most. Returns what follows the number, or null when no
// digit stands at 'c'.
const char* ReadListNumber(const char* c, int* number) {
    int digits = 0;
    for (*number = 0; *c >= '0' && *c <= '9' && digits < 4; ++c, ++digits)
        *number = *number * 10 + (*c - '0');
    return digits == 0 ? nullptr : c;
}

// Hands each entry of the list in the environment variable to 'take' until it answers false:
// entries of 'count' numbers (three at most) joined by ':', each ended by a comma or the end.
// Anything else ends the list.
void ForEachEntry(const char* variable, int count, const std::function<bool(const int*)>& take) {
    const char* c = std::getenv(variable);
    if (c == nullptr) return;
    int numbers[3] = {};
    for (;; ++c) {
        for (int k = 0; k < count && k < 3; ++k) {
            if (k > 0 && *c++ != ':') return;
            c = ReadListNumber(c, &numbers[k]);
            if (c == nullptr) return;
        }
        if ((*c != ',' && *c != 0) || !take(numbers) || *c == 0) return;
    }
}

// Whether the list in the environment variable names the dump: numbers, each ended by a comma
// or the end.
bool Listed(const char* variable, int dump) {
    bool listed = false;
    ForEachEntry(variable, 1, [&](const int* n) {
        listed = n[0] == dump;
        return !listed;
    });
    return listed;
}

// Writes the bytes as a file through the file manager, plainly (the file is read once, and a
// synced replace of it costs more than the drawing).
bool WriteFile(const char* name, const uint8_t* bytes, size_t size) {
    if (pgFileManager == nullptr) return false;
    FileEntry* file = pgFileManager->Open(name, kOpenCreate);
    if (file == nullptr) return false;
    const bool written =
        size == 0 ||
        pgFileManager->Write(file, bytes, static_cast<int32_t>(size)) == static_cast<int32_t>(size);
    pgFileManager->Close(file);
    return written;
}

// Adds the text at the end of the file, which exists.
bool AppendFile(const char* name, const std::string& text) {
    if (pgFileManager == nullptr) return false;
    FileEntry* file = pgFileManager->Open(name, plat::OF_WRITE);
    if (file == nullptr) return false;
    const auto size = static_cast<int32_t>(text.size());
    const bool written = pgFileManager->Seek(file, 0, plat::FILE_END) >= 0 &&
                         pgFileManager->Write(file, text.data(), size) == size;
    pgFileManager->Close(file);
    return written;
}

bool WriteTga(Canvas* canvas, const char* name) {
    const std::vector<uint8_t> bytes = ImageFile(canvas).TgaBytes();
    return !bytes.empty() && WriteFile(name, bytes.data(), bytes.size());
}

// A copy of a process that talks to a real display would talk to it too.
bool CopyAllowed(const char* what) {
    if (plat::GetBackend().Kind() == plat::BackendKind::Headless) return true;
    DebugPrint(1,
               "CheckDumps: %s is drawn in a copy of the process, under the headless back end "
               "only\n",
               what);
    return false;
}

// A copy made while another thread held a lock the painting needs never ends: it is ended and
// made again.
bool RunInCopies(const std::function<bool()>& work) {
    for (int attempt = 0; attempt < 3; ++attempt)
        if (plat::RunInCopy(work, CheckDumps::kCopyLimitMs)) return true;
    return false;
}

// How far outside its rectangle a window may draw (a field's outline, a button's frame).
constexpr int kFaceMargin = 4;

// Paints w alone over the key colour in its rectangle and a margin around it, keeps what it drew
// in 'faces' (over what the windows below drew), then does the same for its children, bottom
// first.
void PaintAlone(Window* w, Canvas* screen, Canvas* faces) {
    if (!w->IsVisible() || w->IsHidden()) return;
    const Rect r = w->WindowRect();
    const int left = std::max(std::min(r.left, r.right) - kFaceMargin, 0);
    const int right = std::min(std::max(r.left, r.right) + kFaceMargin, screen->width - 1);
    const int top = std::max(std::min(r.top, r.bottom) - kFaceMargin, 0);
    const int bottom = std::min(std::max(r.top, r.bottom) + kFaceMargin, screen->height - 1);
    if (left <= right && top <= bottom) {
        {
            CanvasStateSaver saved(screen);
            screen->SetInk(InkCopy, -1);
            (void)screen->SetKeySkip(0);
            screen->fillFlag = 1;
            screen->color = gColorKey;
            screen->Rectangle(left, top, right, bottom);
        }
        w->Paint();
        // What is still the key colour was not drawn: the windows below show there.
        (void)faces->BlitPart(left, top, screen, left, top, right, bottom);
    }
    for (Window* c = w->FirstChild(); c != nullptr; c = c->NextSibling())
        PaintAlone(c, screen, faces);
}

std::string ClassName(Window& w) {
    const char* mangled = typeid(w).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled != nullptr ? demangled.get() : mangled;
}

// A window's words in the list: "class id left top right bottom".
std::string WindowLine(Window& w) {
    const Rect r = w.WindowRect();
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %d %d %d %d %d", w.GetID(), r.left, r.top, r.right,
                  r.bottom);
    return ClassName(w) + numbers;
}

// The shown windows, parents first.
void ListShown(Window* w, std::string& lines) {
    if (!w->IsVisible() || w->IsHidden()) return;
    lines += WindowLine(*w) + "\n";
    for (Window* c = w->FirstChild(); c != nullptr; c = c->NextSibling())
        ListShown(c, lines);
}

}  // namespace

void CheckDumps::WriteBeside(WinMan& man, int dump) {
    char name[16];
    if (WindowsWanted(dump)) {
        std::snprintf(name, sizeof name, "WIND%04d.TXT", dump);
        if (!WriteWindowList(man, name, ClicksProbed(dump)))
            DebugPrint(1, "CheckDumps: %s not written whole\n", name);
    }
    if (FacesWanted(dump)) {
        std::snprintf(name, sizeof name, "FACE%04d.TGA", dump);
        if (!WriteFaces(man, name)) DebugPrint(1, "CheckDumps: %s not written\n", name);
    }
    if (const int object = ObjectWithout(dump); object >= 0) {
        std::snprintf(name, sizeof name, "VIEW%04d.TGA", dump);
        if (!WriteViewWithout(man, name, object))
            DebugPrint(1, "CheckDumps: %s not written\n", name);
    }
}

bool CheckDumps::FacesWanted(int dump) {
    return Listed("WARDHALL_DUMP_FACES", dump);
}

bool CheckDumps::WindowsWanted(int dump) {
    return Listed("WARDHALL_DUMP_WINDOWS", dump);
}

int CheckDumps::ObjectWithout(int dump) {
    int object = -1;
    ForEachEntry("WARDHALL_DUMP_WITHOUT", 2, [&](const int* n) {
        if (n[0] == dump) object = n[1];
        return object < 0;
    });
    return object;
}

std::vector<Point> CheckDumps::ClicksProbed(int dump) {
    std::vector<Point> clicks;
    ForEachEntry("WARDHALL_DUMP_CLICKS", 3, [&](const int* n) {
        if (n[0] == dump) clicks.emplace_back(n[1], n[2]);
        return true;
    });
    return clicks;
}

void CheckDumps::SetViewRedraw(bool (*redraw)(int object)) {
    gViewRedraw = redraw;
}

bool CheckDumps::WriteFaces(WinMan& man, const char* name) {
    if (man.root_ == nullptr || man.screen_ == nullptr || !CopyAllowed("the windows' faces"))
        return false;
    return RunInCopies([&] {
        // The copy has no pointer thread: the pointer stays off, and its lock, which this
        // process's thread holds, is left alone.
        man.mouse_ = nullptr;
        Canvas* screen = man.screen_;
        std::unique_ptr<Canvas> faces = screen->CreateCompatible(screen->width, screen->height);
        if (faces == nullptr) return false;
        faces->SetInk(InkCopy, -1);
        faces->fillFlag = 1;
        faces->color = gColorKey;
        faces->Rectangle(0, 0, faces->width - 1, faces->height - 1);
        faces->keyColor = gColorKey;
        (void)faces->SetKeySkip(1);
        PaintAlone(man.root_, screen, faces.get());
        (void)faces->SetKeySkip(0);
        return WriteTga(faces.get(), name);
    });
}

bool CheckDumps::WriteViewWithout(WinMan& man, const char* name, int object) {
    if (gViewRedraw == nullptr || man.screen_ == nullptr ||
        !CopyAllowed("the view without an object"))
        return false;
    return RunInCopies([&] {
        // As for the faces: no pointer thread in the copy.
        man.mouse_ = nullptr;
        return gViewRedraw(object) && WriteTga(man.screen_, name);
    });
}

bool CheckDumps::WriteWindowList(WinMan& man, const char* name, const std::vector<Point>& clicks) {
    if (man.root_ == nullptr) return false;
    std::string lines;
    ListShown(man.root_, lines);
    if (!WriteFile(name, reinterpret_cast<const uint8_t*>(lines.data()), lines.size()))
        return false;
    if (clicks.empty()) return true;
    if (!CopyAllowed("the window a click reaches")) return false;
    bool all = true;
    for (const Point& p : clicks) {
        const bool probed = RunInCopies([&] {
            // As for the faces: no pointer thread in the copy.
            man.mouse_ = nullptr;
            Window* reached = man.MouseWindow(p.x, p.y);
            const std::string words = reached != nullptr ? WindowLine(*reached) : "-";
            return AppendFile(name, "click " + std::to_string(p.x) + " " + std::to_string(p.y) +
                                        " " + words + "\n");
        });
        all = all && probed;
    }
    return all;
}
