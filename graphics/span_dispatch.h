// Stages chosen at run time from a key, for the composed routines (depth-tested spans and
// polygon spans) that serve many keys with one loop: these keys are rare, so one switch per
// pixel costs less than a routine per key.
#pragma once

#include "graphics/span_routines.h"

namespace spans {

inline uint32_t ReadAny(int src, PixelAddr s) {
    switch (src) {
        case SrcMono:
            return Read<SrcMono>(s);
        case SrcIndexed8:
            return Read<SrcIndexed8>(s);
        case Src555:
        case Src565:
        case SrcMapped16:
            return Read<Src565>(s);
        case Src24:
            return Read<Src24>(s);
        case Src32:
            return Read<Src32>(s);
        default:
            return 0;
    }
}

// The conversion of a source value into the destination's pixel; SrcNone leaves it.
template <int Kind>
uint32_t ConvertAny(int src, uint32_t v, const SpanArgs& a) {
    switch (src) {
        case SrcMono:
            return Convert<Kind, SrcMono>(v, a);
        case SrcIndexed8:
            return Convert<Kind, SrcIndexed8>(v, a);
        case Src555:
            return Convert<Kind, Src555>(v, a);
        case Src565:
            return Convert<Kind, Src565>(v, a);
        case SrcMapped16:
            return Convert<Kind, SrcMapped16>(v, a);
        case Src24:
            return Convert<Kind, Src24>(v, a);
        case Src32:
            return Convert<Kind, Src32>(v, a);
        default:
            return v;
    }
}

// The source pixel at s converted, or the run's colour without a source format.
template <int Kind>
uint32_t ReadConverted(int src, PixelAddr s, const SpanArgs& a) {
    if (src == SrcNone) return a.color;
    return ConvertAny<Kind>(src, ReadAny(src, s), a);
}

template <int Kind, int Mode = 0>
void InkAny(int mode, PixelAddr d, uint32_t v, InkState<Kind>& st) {
    if constexpr (Mode <= InkFogFixed) {
        if (mode == Mode) {
            Ink<Kind, Mode>(d, v, st);
        } else {
            InkAny<Kind, Mode + 1>(mode, d, v, st);
        }
    }
}

}  // namespace spans
