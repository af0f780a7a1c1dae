#include "platform/sound_output.h"

#include "platform/backend.h"

namespace plat {
namespace {

// Renders only when pumped by the clock (platform/sound_runtime.cpp keeps the timing).
class HeadlessSoundOutput final : public SoundOutput {
public:
    bool Headless() const override { return true; }
};

}  // namespace

std::unique_ptr<SoundOutput> OpenSoundOutput() {
#ifdef WARDHALL_HAVE_SDL
    if (GetBackend().Kind() == BackendKind::Sdl) return OpenSdlSoundOutput();
#endif
    return std::make_unique<HeadlessSoundOutput>();
}

}  // namespace plat
