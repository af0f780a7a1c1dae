// The depth-tested span routines' stages, as templates: one routine per destination kind, source
// format, key test and ink mode, each reading its depth-test options from its key once per run.
// Only the files that fill the routine tables include it (span_tables.h).
#pragma once

#include <cstdint>

#include "graphics/span_routines.h"
#include "graphics/span_wide.h"

namespace spans {

// The depth test of one pixel against its mask entry, as the key's options choose it.
struct DepthTest {
    bool reverse;
    uint16_t entryBits;  // masked: bit 15 of the entry is no depth
    uint16_t depth;
    bool Passes(uint16_t entry) const {
        return reverse ? depth < entry : depth > (entry & entryBits);
    }
};

// Stages in the generator's order: read, convert, key test, depth test, ink, depth write,
// then every position advances (the mask too for skipped pixels). Invariant: d, s and m
// address the next pixel; acc holds the source fraction.
// Unit step with a pure ink: undrawn pixels and entries are written back as they were, so the
// loop has no branch and runs on many pixels at once. A palette with an entry for every byte
// is read without the bound test.
template <int Kind, int Src, bool Keyed, int Mode, bool FullPalette>
SPAN_INLINE void PureUnitRun(const SpanArgs& a, bool write, DepthTest test, InkState<Kind>& st,
                             int32_t n) {
    const PixelAddr d = a.dst, s = a.src;
    uint16_t* mask = st.mask;
    const uint16_t written = write ? 0xFFFF : 0;
    for (int32_t i = 0; i < n; ++i) {
        const PixelAddr at = d + static_cast<PixelAddr>(i) * DestUnit(Kind);
        uint32_t v = a.color;
        if constexpr (Src != SrcNone)
            v = Value<Kind, Src, FullPalette>(s + static_cast<PixelAddr>(i) * SourceUnit(Src), a);
        const uint16_t entry = mask[i];
        const bool draw = !(Keyed && KeyMatch<Kind>(v, a.keyColor)) && test.Passes(entry);
        if constexpr (IsWord(Kind)) {
            const auto old = Load<uint16_t>(at);
            Store<uint16_t>(at, draw ? WordPixel<Kind, Mode>(old, v, st) : old);
        } else {
            const uint32_t old = LoadPixel<Kind>(at);
            StorePixel<Kind>(at, draw ? PurePixel<Kind, Mode>(old, v, st) : old);
        }
        const uint16_t depthBits = draw ? written : 0;
        mask[i] = static_cast<uint16_t>((test.depth & depthBits) | (entry & ~depthBits));
    }
}

template <int Kind, int Src, bool Keyed, int Mode, bool Unit>
void DepthRun(const SpanArgs& a, bool write, DepthTest test, InkState<Kind>& st, SpanArgs& out) {
    PixelAddr d = a.dst, s = a.src;
    uint32_t acc = a.accumulator;
    const PixelAddr whole =
        static_cast<PixelAddr>(static_cast<intptr_t>(a.stepWhole) * SourceUnit(Src));
    const int32_t n = a.count > 0 ? a.count : 0;
    if constexpr (Unit && PureInk<Kind, Mode>()) {
        constexpr bool kPalette = Src == SrcIndexed8 && Kind != Dest8 && Kind != DestMono;
        if (kPalette && a.palette != nullptr && a.paletteSize >= 256) {
            int32_t done = 0;
            if constexpr (kPalette && Mode == InkFogFixed && IsWord(Kind)) {
                // The 3D view's fogged sprites: whole blocks in wide vectors where the
                // processor has them, the rest below.
                static const DepthFogWordsFunction wide = WideDepthFogWords(Kind);
                if (wide != nullptr) {
                    DepthFogRun run;
                    run.keyed = Keyed;
                    run.key = static_cast<uint16_t>(a.keyColor);
                    run.reverse = test.reverse;
                    run.entryBits = test.entryBits;
                    run.depth = test.depth;
                    run.write = write;
                    run.level = static_cast<uint16_t>(st.fixedLevel);
                    run.colour = static_cast<uint16_t>(st.fixedColour);
                    done = wide(reinterpret_cast<const uint8_t*>(s), reinterpret_cast<uint8_t*>(d),
                                st.mask, n, a.palette, run);
                }
            }
            SpanArgs rest = a;
            rest.dst = d + static_cast<PixelAddr>(done) * DestUnit(Kind);
            rest.src = s + static_cast<PixelAddr>(done) * SourceUnit(Src);
            st.mask += done;
            PureUnitRun<Kind, Src, Keyed, Mode, kPalette>(rest, write, test, st, n - done);
            st.mask -= done;
        } else
            PureUnitRun<Kind, Src, Keyed, Mode, false>(a, write, test, st, n);
        st.mask += n;
        out.dst = d + static_cast<PixelAddr>(n) * DestUnit(Kind);
        out.src = s + static_cast<PixelAddr>(n) * SourceUnit(Src);
        out.accumulator = acc;
        return;
    }
    for (int32_t i = 0; i < n; ++i) {
        uint32_t v = a.color;
        if constexpr (Src != SrcNone) v = Convert<Kind, Src>(Read<Src>(s), a);
        const uint16_t entry = *st.mask;
        const bool draw = !(Keyed && KeyMatch<Kind>(v, a.keyColor)) && test.Passes(entry);
        if constexpr (PureInk<Kind, Mode>()) {
            // Nothing but the two pixels: written back unchanged where not drawn, no branch.
            const uint32_t old = LoadPixel<Kind>(d);
            const uint32_t made = PurePixel<Kind, Mode>(old, v, st);
            StorePixel<Kind>(d, draw ? made : old);
            if (write) *st.mask = draw ? test.depth : entry;
        } else if (draw) {
            Ink<Kind, Mode>(d, v, st);
            if (write) *st.mask = test.depth;
        }
        ++st.mask;
        d += DestUnit(Kind);
        if constexpr (Src != SrcNone) {
            if constexpr (Unit) {
                s += SourceUnit(Src);
            } else {
                const uint32_t before = acc;
                acc += a.stepFraction;
                s += whole + (acc < before ? SourceUnit(Src) : 0);
            }
        }
    }
    out.dst = d;
    out.src = s;
    out.accumulator = acc;
}

// Without a mask buffer there is nothing to test against: nothing is drawn, positions advance.
template <int Kind, int Src>
void Skip(SpanArgs& a) {
    const int32_t n = a.count > 0 ? a.count : 0;
    a.dst += static_cast<PixelAddr>(n) * DestUnit(Kind);
    if constexpr (Src != SrcNone) {
        const PixelAddr whole =
            static_cast<PixelAddr>(static_cast<intptr_t>(a.stepWhole) * SourceUnit(Src));
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t before = a.accumulator;
            a.accumulator += a.stepFraction;
            a.src += whole + (a.accumulator < before ? SourceUnit(Src) : 0);
        }
    }
}

template <int Kind, int Src, bool Keyed, int Mode>
void DepthSpan(const SpanRoutine& routine, SpanArgs& args) {
    const SpanArgs a = args;
    const uint16_t key = routine.key;
    InkState<Kind> st(a, Mode);  // its mask position is the run's: mode 8 moves it too
    if (st.mask == nullptr) {
        Skip<Kind, Src>(args);
        return;
    }
    const bool write = (key & kInkDepthWrite) == kInkDepthWrite;
    const DepthTest test{(key & kInkDepthReverse) != 0,
                         static_cast<uint16_t>((key & kInkDepthMasked) ? 0x7FFF : 0xFFFF), a.depth};
    if (a.stepWhole == 1 && a.stepFraction == 0) {
        DepthRun<Kind, Src, Keyed, Mode, true>(a, write, test, st, args);
    } else {
        DepthRun<Kind, Src, Keyed, Mode, false>(a, write, test, st, args);
    }
}

}  // namespace spans
