// Dialog templates: the input is read as a classic binary template; a template that reads has
// every item's text split by the caption attribute language, as the dialog does it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>

#include "windows/caption_attributes.h"
#include "windows/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DialogTemplate t;
    if (!ParseDialogTemplate(std::span<const uint8_t>(data, size), t)) return 0;
    if (t.title.size() > DialogTemplate::kTitleMax) std::abort();
    // Every item takes at least 24 bytes.
    if (t.items.size() > size / 24 + 1) std::abort();
    for (const DialogTemplateItem& item : t.items) {
        CaptionAttributes attributes;
        char caption[kCaptionBufferSize];
        const char* text = ParseCaption(item.title.c_str(), attributes, caption);
        if (text == caption && std::strlen(caption) >= kCaptionBufferSize) std::abort();
    }
    return 0;
}
