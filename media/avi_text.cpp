#include "media/avi_text.h"

#include "core/not_built.h"

AVIText* pgAviText = nullptr;

AVIText::AVIText() {
    NotBuiltYet("AVI subtitles");
}
