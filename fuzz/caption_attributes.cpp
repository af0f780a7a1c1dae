// The caption attribute language: the input, cut at its first zero, is read as the text of a
// dialog-template item. The caption must stay inside its buffer and the frame order must end.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "windows/caption_attributes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CaptionAttributes attributes;
    char caption[kCaptionBufferSize];
    const char* result = ParseCaption(text.c_str(), attributes, caption);
    if (result == caption && std::strlen(caption) > kCaptionBufferSize - 1) std::abort();
    if (std::memchr(attributes.library, 0, sizeof attributes.library) == nullptr) std::abort();
    if (std::memchr(attributes.sprite, 0, sizeof attributes.sprite) == nullptr) std::abort();
    if (attributes.order[0] != CaptionAttributes::kOrderNone) {
        bool ended = false;
        for (int8_t frame : attributes.order)
            ended = ended || frame == CaptionAttributes::kOrderEnd;
        if (!ended) std::abort();
    }
    return 0;
}
