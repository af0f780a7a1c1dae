/*
 * Picks, owns and hands out the process-wide back end. CreateBackendFromEnvironment chooses SDL or
 * headless from the display variables and WARDHALL_BACKEND, and falls back to headless. SetBackend
 * keeps ownership in gOwned and a raw copy in gCurrent. GetBackend reads gCurrent without the lock
 * and takes the lock only to make a default headless one. ScopedBackend pairs two SetBackend
 * calls, so a test's back end is removed and the earlier one comes back.
 */
#include "platform/backend.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/debug_output.h"
#include "platform/headless_backend.h"
#include "platform/input_script.h"
#ifdef WARDHALL_HAVE_SDL
#include "platform/sdl_backend.h"
#endif

namespace plat {
namespace {

std::mutex gBackendMutex;
std::unique_ptr<Backend> gOwned;
// The lock-free copy of gOwned.get(); it is written only under gBackendMutex, so GetBackend's fast
// path needs no lock.
std::atomic<Backend*> gCurrent{nullptr};

// A display counts as there when either variable is set and not empty.
bool DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

const char* BackendName(BackendKind kind) {
    return kind == BackendKind::Sdl ? "sdl" : "headless";
}

std::unique_ptr<Backend> CreateBackendFromEnvironment() {
    const char* choice = std::getenv("WARDHALL_BACKEND");
    bool wantSdl = DisplayAvailable();
    // An empty WARDHALL_BACKEND is treated as unset, so the display test decides.
    if (choice && *choice) {
        if (std::strcmp(choice, "sdl") == 0) {
            wantSdl = true;
        } else if (std::strcmp(choice, "headless") == 0) {
            wantSdl = false;
        } else {
            OutputDebugString("WARDHALL_BACKEND: unknown back end, using headless\n");
            wantSdl = false;
        }
    }
#ifdef WARDHALL_HAVE_SDL
    if (wantSdl) {
        if (auto sdl = SdlBackend::Create(SdlBackend::Options{})) return sdl;
        OutputDebugString("SDL back end could not start, using headless\n");
    }
#else
    if (wantSdl) OutputDebugString("built without SDL, using headless\n");
#endif
    HeadlessBackend::Options options;
    // A whole-program headless run has no one to advance time: every read moves it a little.
    options.stepPerReadMs = 1;
    auto headless = std::make_unique<HeadlessBackend>(options);
    // A whole-program run takes its input from a script file.
    const char* script = std::getenv("WARDHALL_INPUT_SCRIPT");
    if (script && *script && !LoadInputScript(script, *headless))
        OutputDebugString("WARDHALL_INPUT_SCRIPT could not be read; no scripted input\n");
    return headless;
}

std::unique_ptr<Backend> SetBackend(std::unique_ptr<Backend> backend) {
    std::lock_guard<std::mutex> lock(gBackendMutex);
    std::unique_ptr<Backend> previous = std::move(gOwned);
    gOwned = std::move(backend);
    // The caller now owns the previous back end; references GetBackend gave to it last only as
    // long as the caller keeps it.
    gCurrent.store(gOwned.get());
    return previous;
}

Backend& GetBackend() {
    if (Backend* current = gCurrent.load()) return *current;
    std::lock_guard<std::mutex> lock(gBackendMutex);
    // Checked again under the lock, so two threads that both found gCurrent null make only one
    // default.
    if (!gOwned) {
        gOwned = std::make_unique<HeadlessBackend>(HeadlessBackend::Options{});
        gCurrent.store(gOwned.get());
    }
    return *gOwned;
}

// current_ is taken before the move, because SetBackend empties 'backend'.
ScopedBackend::ScopedBackend(std::unique_ptr<Backend> backend) : current_(backend.get()) {
    previous_ = SetBackend(std::move(backend));
}

ScopedBackend::~ScopedBackend() {
    // The scoped back end comes back from SetBackend and is destroyed here, as the returned
    // pointer is dropped.
    SetBackend(std::move(previous_));
}

}  // namespace plat
