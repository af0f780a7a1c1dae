// The texture half of the 3-D device rasterizer: formats, texture surfaces with their mip levels,
// palettes and colour keys, registration under texture keys, locks and palette changes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/rasterizer_d3d.h"
#include "engine/view_switches.h"
#include "engine/world.h"
#include "platform/debug_output.h"
#include "windows/dd_video.h"

using namespace plat;

namespace {

// The run of ones in a mask after its trailing zeros.
int32_t MaskRun(uint32_t mask) {
    // An empty mask has no run, and returning here also keeps the shift loop below from running
    // forever on zero.
    if (mask == 0) return 0;
    // Drops the trailing zeros, then counts the ones that follow. For example, 0x7C00 loses ten
    // zeros to leave 0x1F, a run of 5. Only the lowest run is counted, so a split mask counts just
    // its low part.
    while (!(mask & 1))
        mask >>= 1;
    int32_t run = 0;
    for (; mask & 1; mask >>= 1)
        ++run;
    return run;
}

// Every surface of a chain, the top first; each level holds its own reference.
std::vector<ComRef<IDirectDrawSurface>> ChainOf(IDirectDrawSurface* top, HRESULT* failure) {
    std::vector<ComRef<IDirectDrawSurface>> chain;
    *failure = DD_OK;
    // The top gets a reference of its own because the vector releases every entry it holds, while
    // the caller keeps the reference it passed in.
    top->AddRef();
    chain.emplace_back(top);
    for (;;) {
        // Each step asks the latest level for its attached mipmap texture. GetAttachedSurface
        // hands back a new reference, which the vector then owns.
        DDSCAPS caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP};
        IDirectDrawSurface* next = nullptr;
        const HRESULT r = chain.back()->GetAttachedSurface(&caps, &next);
        // Not found marks the end of the chain and is not a failure; a one-level surface ends here
        // on the first pass.
        if (r == DDERR_NOTFOUND) break;
        if (r != DD_OK || next == nullptr) {
            *failure = r != DD_OK ? r : DDERR_NOTFOUND;
            break;
        }
        chain.emplace_back(next);
    }
    return chain;
}

// The bytes of every level of a texture surface.
uint32_t ChainBytes(IDirectDrawSurface* top) {
    HRESULT failure = DD_OK;
    uint64_t bytes = 0;
    // Sums pitch times height over the levels. A 64x64 16-bit level with pitch 128 plus a 32x32
    // level with pitch 64 gives 8192 + 2048 = 10240 bytes. A level whose description cannot be
    // read adds nothing, and a negative pitch counts as zero.
    for (const ComRef<IDirectDrawSurface>& level : ChainOf(top, &failure)) {
        DDSURFACEDESC desc;
        if (level->GetSurfaceDesc(&desc) == DD_OK)
            bytes += static_cast<uint64_t>(std::max(desc.pitch, 0)) * desc.height;
    }
    // The sum is kept in 64 bits and clamped, so a huge chain reports UINT32_MAX rather than
    // wrapping.
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

void ToEntries(std::span<const uint8_t> bytes, PALETTEENTRY* entries, size_t count) {
    // Four bytes per entry go into the entry's four fields in order, so 'bytes' must hold at least
    // 4 * count bytes.
    for (size_t i = 0; i < count; ++i)
        entries[i] =
            PALETTEENTRY{bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
}

// The colour key of a keyed texture: palette index 0 (255 with the switch), 0 for 16-bit texels.
uint32_t KeyValue(int32_t bits) {
    // Only an 8-bit texture with gColorKeyHigh set keys index 255; every other case keys 0.
    return bits == 8 && gColorKeyHigh ? 255u : 0u;
}

// Colour pairs of the checker levels' palettes, one pair per level in rotation.
constexpr uint8_t kCheckerPairs[5][2][3] = {
    {{255, 255, 255}, {0, 0, 0}},   {{255, 0, 0}, {0, 0, 255}},     {{0, 255, 0}, {255, 0, 255}},
    {{255, 255, 0}, {0, 128, 128}}, {{128, 128, 128}, {64, 0, 64}},
};

}  // namespace

bool RecordTextureFormat(const DDSURFACEDESC& reported, TextureFormat* format) {
    // The format is built in a local, so '*format' is written only when the format is kept.
    TextureFormat f;
    f.desc = reported;
    const uint32_t flags = reported.pixelFlags;
    if (flags & DDPF_PALETTEINDEXED8) {
        // An 8-bit palettized format that carries alpha is refused, while a 4-bit palettized one
        // is kept whatever its alpha flags.
        if (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) return false;
        f.palettized = 1;
        f.paletteBits = 8;
        f.colourBits = 8;
    } else if (flags & DDPF_PALETTEINDEXED4) {
        f.palettized = 1;
        f.paletteBits = 4;
        f.colourBits = 4;
    } else {
        // A format without one of the colours has nothing to store texels in.
        if (reported.redMask == 0 || reported.greenMask == 0 || reported.blueMask == 0)
            return false;
        // Each colour's width is the run length of its mask. A 5-6-5 format gives 16 colour bits
        // and no alpha, and 1-5-5-5 gives 15 colour bits with alphaBits 1.
        f.redBits = MaskRun(reported.redMask);
        f.greenBits = MaskRun(reported.greenMask);
        f.blueBits = MaskRun(reported.blueMask);
        f.alphaBits = MaskRun(reported.alphaMask);
        f.colourBits = f.redBits + f.greenBits + f.blueBits;
    }
    *format = f;
    return true;
}

int32_t ChooseTextureFormat(std::span<const TextureFormat> formats) {
    // Holds the first 15-bit format that has exactly one alpha bit. It is used only when no
    // preferred format turns up.
    int32_t fallback = -1;
    // Depths are tried in this order, and within a depth the first format in enumeration order
    // wins.
    for (const int32_t wanted : {8, 15, 16}) {
        for (size_t i = 0; i < formats.size(); ++i) {
            const TextureFormat& f = formats[i];
            if (f.colourBits != wanted) continue;
            // An 8-bit RGB format is skipped, because at 8 bits only a palettized format counts.
            if (wanted == 8 && !f.palettized) continue;
            // Example: with [1-5-5-5, 5-6-5], the 8 pass finds nothing, the 15 pass records index
            // 0 as the fallback, and the 16 pass returns 1. With only [1-5-5-5], the result is 0.
            if (f.colourBits == 15 && f.alphaBits == 1) {
                if (fallback < 0) fallback = static_cast<int32_t>(i);
                continue;
            }
            return static_cast<int32_t>(i);
        }
    }
    return fallback;
}

HRESULT RasterizerD3D::RecordFormatCallback(DDSURFACEDESC* format, void* context) {
    // 'context' is the rasterizer given to the enumeration. The next format is written straight
    // into formats_ and counted only when RecordTextureFormat keeps it.
    auto* self = static_cast<RasterizerD3D*>(context);
    // Formats beyond the table are left out; the enumeration still runs to its end.
    if (format && self->formatCount_ < kMaxTextureFormats &&
        RecordTextureFormat(*format, &self->formats_[self->formatCount_]))
        ++self->formatCount_;
    // Returning OK lets the enumeration go on to the next format.
    return D3DENUMRET_OK;
}

uint32_t RasterizerD3D::TextureCaps() const {
    // Only the AGP device makes textures in non-local video memory. Emulation and local-video
    // textures start in system memory, and RegisterTexture makes the local device's video copy.
    if (deviceMode_ == kDeviceAgp)
        return DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
    return DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
}

int32_t RasterizerD3D::Run512Test() {
    // Needs format_ already chosen: the probe is a 512x512 surface in that format, placed in the
    // memory this device mode draws from.
    DDSURFACEDESC desc = format_->desc;
    desc.size = sizeof desc;
    desc.flags |= DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.width = desc.height = 512;
    // A 15-bit format still stores 16 bits a texel, so its pitch is 2 * 512 = 1024 bytes.
    const int32_t bits = format_->colourBits == 15 ? 16 : format_->colourBits;
    desc.pitch = bits / 8 * 512;
    switch (deviceMode_) {
        case kDeviceEmulation:
            desc.caps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
            break;
        case kDeviceAgp:
            desc.caps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
            break;
        default:
            desc.caps = DDSCAPS_TEXTURE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
            break;
    }
    ComRef<IDirectDrawSurface> surface;
    // The probe surface is released when 'surface' leaves scope; only the outcome is kept.
    const HRESULT r = video_->CreateSurface(&desc, surface.Out(), nullptr);
    if (r == DD_OK) {
        maxTextureWidth_ = maxTextureHeight_ = 512;
        return kRasterOk;
    }
    // On failure the limit drops to 256x256, and the error is returned to the caller.
    ReportError(r, "Current D3D does not support 512x512 textures");
    maxTextureWidth_ = maxTextureHeight_ = 256;
    return r;
}

const TextureFormat* RasterizerD3D::FormatWithBits(int32_t bits) const {
    for (int32_t i = 0; i < formatCount_; ++i) {
        const TextureFormat& f = formats_[i];
        // As in ChooseTextureFormat, at 8 bits only a palettized format matches. For other depths
        // the first format with that colour total is returned, so 15 finds whichever of 1-5-5-5 or
        // x-5-5-5 came first.
        if (f.colourBits == bits && (bits != 8 || f.palettized)) return &f;
    }
    return nullptr;
}

// ---- loading -------------------------------------------------------------------------------

int32_t RasterizerD3D::LoadLibraryTexture(World* world, int32_t key, uint32_t* handle) {
    if (!world || !handle) return E_INVALIDARG;
    // Texture registration needs the device made by Init, so nothing is loaded before it exists.
    if (!device_) return CO_E_NOTINITIALIZED;
    const TextureLibrary& library = world->Library();
    // Keys outside the library's range pass this test; LoadTexture refuses them with E_INVALIDARG.
    if (key >= 0 && key < library.TextureCount() && !library.Usable(key)) {
        // The library refused the texture: no surface, handle 0, and no polygon is drawn with it.
        *handle = 0;
        return kRasterOk;
    }
    ComRef<IDirectDrawSurface> surface;
    ComRef<IDirectDrawPalette> palette;
    int32_t keyed = 0;
    int32_t r = LoadTexture(&surface, &palette, world, key, &keyed);
    // E_NOTIMPL means no texture format was chosen. A one-level 64x64 checker without a palette
    // stands in, at 16 bits and else at 15. If both fail with E_NOTIMPL, that result is returned.
    if (r == E_NOTIMPL) {
        r = LoadCheckerTexture(&surface, nullptr, 64, 64, 16, 0);
        if (r == E_NOTIMPL) r = LoadCheckerTexture(&surface, nullptr, 64, 64, 15, 0);
    }
    if (r != kRasterOk) return r;
    // The surface and palette move to RegisterTexture, which releases them if it fails.
    return RegisterTexture(handle, std::move(surface), std::move(palette), key, keyed);
}

int32_t RasterizerD3D::LoadTexture(ComRef<IDirectDrawSurface>* surfaceOut,
                                   ComRef<IDirectDrawPalette>* paletteOut, World* world,
                                   int32_t key, int32_t* keyed) {
    if (!surfaceOut || !world) {
        ReportError(E_INVALIDARG, "Texture Load failed.");
        return E_INVALIDARG;
    }
    // Without a chosen format no texture can be made. E_NOTIMPL lets LoadLibraryTexture fall back
    // to a checker.
    if (!format_) return E_NOTIMPL;
    const TextureLibrary& library = world->Library();
    auto invalid = [this] {
        ReportError(E_INVALIDARG, "Texture Load failed.");
        return E_INVALIDARG;
    };
    if (key < 0 || key >= library.TextureCount()) return invalid();
    const TextureRecord& record = library.Textures()[key];
    const int32_t stored = record.levelCount, chosen = record.chosenLevel;
    // One to three levels are stored. The chosen level may lie past the last stored one by at most
    // kMaxExtraLevels, and it is then made by shrinking the last image.
    if (stored < 1 || stored > 3 || chosen < 0 || chosen - (stored - 1) > kMaxExtraLevels)
        return invalid();
    const auto& images = library.Images();
    // Every stored level's image index is checked, not just the chosen one, before any surface is
    // made.
    for (int32_t l = 0; l < stored; ++l)
        if (record.images[l] < 0 || static_cast<size_t>(record.images[l]) >= images.size())
            return invalid();
    int32_t width, height, levels;
    const TextureImage* image;
    // Example: stored 3 and chosen 1 with gMipMapping 1 gives a 2-level chain starting at the
    // chosen image. With mipmapping off it gives one level.
    if (chosen < stored) {
        image = &images[record.images[chosen]];
        width = image->width;
        height = image->height;
        levels = gMipMapping == 1 ? stored - chosen : 1;
    } else {
        image = &images[record.images[stored - 1]];
        // Example: stored 3 and chosen 4 give shift 2, so a 64x64 last image becomes a 16x16
        // one-level texture. A shift that leaves a width or height of 0 is refused below.
        const int32_t shift = chosen - (stored - 1);
        width = image->width >> shift;
        height = image->height >> shift;
        levels = 1;
    }
    if (width < 1 || height < 1) return invalid();
    // A 15-bit format stores 16 bits a texel, so it takes the 16-bit read below.
    const int32_t bits = format_->colourBits == 15 ? 16 : format_->colourBits;
    // A palettized texture has to hand its palette back, so a null 'paletteOut' is refused before
    // any surface is made.
    if (format_->palettized && !paletteOut) {
        ReportError(E_INVALIDARG, " Texture Load failed.");
        return E_INVALIDARG;
    }

    DDSURFACEDESC desc = format_->desc;
    desc.size = sizeof desc;
    desc.flags |= DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.caps = TextureCaps();
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    desc.pitch = bits / 8 * width;
    ComRef<IDirectDrawSurface> top;
    HRESULT r = E_FAIL;
    if (levels > 1) {
        // The mipmap call gets a copy, which leaves 'desc' as built for the one-level fallback.
        DDSURFACEDESC chain = desc;
        r = video_->CreateMipmapSurface(top.Out(), &chain, levels);
        // When the chain cannot be made, a single level is made instead, and the texture loses its
        // smaller levels rather than failing.
        if (r != DD_OK) levels = 1;
    }
    if (levels == 1) {
        r = video_->CreateSurface(&desc, top.Out(), nullptr);
        if (r != DD_OK) {
            ReportError(r, "Could not Create the Surface in LoadTexture()");
            return r;
        }
    }

    // Every failure below releases what was made so far with the locals that hold it.
    HRESULT ascend = DD_OK;
    // Lists the levels from the top down. A failure to walk the chain is reported only after the
    // levels that were found have been filled.
    std::vector<ComRef<IDirectDrawSurface>> chain = ChainOf(top.Get(), &ascend);
    ComRef<IDirectDrawPalette> topPalette;
    uint8_t paletteBytes[kTexturePaletteSize];
    *keyed = 0;
    for (size_t n = 0; n < chain.size(); ++n) {
        IDirectDrawSurface* level = chain[n].Get();
        DDSURFACEDESC locked;
        r = level->Lock(&locked, DDLOCK_WAIT);
        if (r != DD_OK) {
            ReportError(r, "Could not Lock the Surface in LoadTexture()");
            return r;
        }
        // Surface level n holds stored level chosen + n, so with chosen 1 the second surface level
        // reads level 2.
        const int32_t number = chosen + static_cast<int32_t>(n);
        // Texels are addressed through the lock's own pitch, which can exceed the width times the
        // texel size.
        const size_t bytes = static_cast<size_t>(std::max(locked.pitch, 0)) * locked.height;
        auto* texels = static_cast<uint8_t*>(locked.surface);
        // The palette buffer is cleared for each level, so entries a read leaves unwritten are
        // zero rather than the previous level's colours.
        std::memset(paletteBytes, 0, sizeof paletteBytes);
        int read;
        if (bits == 16) {
            read = world->ReadTextureImage16(
                key, number, std::span(reinterpret_cast<uint16_t*>(texels), bytes / 2),
                locked.pitch);
        } else {
            read = world->ReadTextureImage(key, number, paletteBytes, std::span(texels, bytes),
                                           locked.pitch);
        }
        (void)level->Unlock(locked.surface);
        // The level is unlocked before the read result is checked, so a failed read leaves no
        // level locked.
        if (!read) {
            ReportError(DDERR_NOTFOUND,
                        "Could not load the texture from complist in LoadTexture()");
            return DDERR_NOTFOUND;
        }
        // Each 8-bit level gets its own palette, made from the bytes read with it. Only the top
        // level's reference is kept for the caller.
        if (bits == 8) {
            PALETTEENTRY entries[256];
            ToEntries(paletteBytes, entries, 256);
            ComRef<IDirectDrawPalette> palette;
            r = directDraw_ ? directDraw_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries,
                                                         palette.Out(), nullptr)
                            : CO_E_NOTINITIALIZED;
            if (r != DD_OK) {
                ReportError(1, "Could not Create the Palette in LoadTexture()");
                return 1;
            }
            r = level->SetPalette(palette.Get());
            if (r != DD_OK) {
                ReportError(r, "Could not Set the Palette in LoadTexture()");
                return r;
            }
            if (n == 0) topPalette = std::move(palette);
        }
        // Keying follows the chosen image's flag and is set on every level. A failure to set the
        // key is only reported, and the load goes on.
        if (image->flags & kImageColourKeyed) {
            *keyed = 1;
            DDCOLORKEY colourKey{KeyValue(bits), KeyValue(bits)};
            r = level->SetColorKey(DDCKEY_SRCBLT, &colourKey);
            if (r != DD_OK) ReportError(r, "Could not Set the Colorkey in LoadTexture()");
        }
    }
    if (ascend != DD_OK) {
        ReportError(ascend, "Could not Ascend Mip Levels in LoadTexture()");
        return ascend;
    }
    *surfaceOut = std::move(top);
    // With no 'paletteOut', which is allowed for non-palettized formats, any top palette is
    // released here.
    if (paletteOut) *paletteOut = std::move(topPalette);
    return kRasterOk;
}

namespace {

// What a pattern texture is made of and how its failures read.
struct PatternMessages {
    // The messages are, in order, for the argument check, surface creation, lock, palette
    // creation, palette setting and the chain walk.
    const char* load;
    const char* create;
    const char* lock;
    const char* createPalette;
    const char* setPalette;
    const char* ascend;
};

}  // namespace

int32_t RasterizerD3D::LoadCheckerTexture(ComRef<IDirectDrawSurface>* surfaceOut,
                                          ComRef<IDirectDrawPalette>* paletteOut, int32_t width,
                                          int32_t height, int32_t bits, int32_t mipLevels) {
    static constexpr PatternMessages kMessages{
        "Checker Texture Load failed.",
        "Could not Create the Surface in LoadCheckerTexture()",
        "Could not Lock the Surface in LoadCheckerTexture()",
        "Could not Create the Palette in LoadCheckerTexture()",
        "Could not Set the Palette in LoadCheckerTexture()",
        "Could not Ascend Mip Levels in LoadCheckerTexture()",
    };
    // 4-bit and 8-bit checkers need somewhere to put their palette; 15-, 16- and 24-bit ones do
    // not.
    if (!surfaceOut || ((bits == 8 || bits == 4) && !paletteOut) || width < 1 || height < 1) {
        ReportError(E_INVALIDARG, kMessages.load);
        return E_INVALIDARG;
    }
    const TextureFormat* format = FormatWithBits(bits);
    // No enumerated format has this depth. E_NOTIMPL lets the caller try another depth, as
    // LoadLibraryTexture does with 16 and then 15.
    if (!format) return E_NOTIMPL;
    DDSURFACEDESC desc = format->desc;
    desc.size = sizeof desc;
    desc.flags |= DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.caps = TextureCaps();
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    // 15 bits count as 16, so the pitch is two bytes a texel: a 64-wide checker gets pitch 128.
    desc.pitch = (bits == 15 ? 16 : bits) / 8 * width;
    ComRef<IDirectDrawSurface> top;
    // A 'mipLevels' of 0 makes a single surface; any value above 0 makes a chain of that many
    // levels.
    const HRESULT made = mipLevels > 0 ? video_->CreateMipmapSurface(top.Out(), &desc, mipLevels)
                                       : video_->CreateSurface(&desc, top.Out(), nullptr);
    if (made != DD_OK) {
        ReportError(made, kMessages.create);
        return made;
    }
    HRESULT ascend = DD_OK;
    std::vector<ComRef<IDirectDrawSurface>> chain = ChainOf(top.Get(), &ascend);
    ComRef<IDirectDrawPalette> topPalette;
    const bool alpha = format->alphaBits > 0;
    for (size_t n = 0; n < chain.size(); ++n) {
        IDirectDrawSurface* level = chain[n].Get();
        DDSURFACEDESC locked;
        // With DDLOCK_NOWAIT, a level that is busy fails the load rather than being waited for.
        HRESULT r = level->Lock(&locked, DDLOCK_NOWAIT);
        if (r != DD_OK) {
            ReportError(r, kMessages.lock);
            return r;
        }
        auto* texels = static_cast<uint8_t*>(locked.surface);
        for (uint32_t row = 0; row < locked.height; ++row) {
            uint8_t* p = texels + static_cast<size_t>(row) * locked.pitch;
            for (uint32_t column = 0; column < locked.width; ++column) {
                // Squares are one texel wide. A texel is 'even' when its row plus column is even,
                // so neighbouring texels alternate.
                const bool even = (row + column) % 2 == 0;
                if (bits == 15 || bits == 16) {
                    // A format with an alpha channel takes the other pair of values. The low byte
                    // is written first.
                    const uint16_t value =
                        even ? (alpha ? 0x00F0 : 0x000F) : (alpha ? 0xFFFE : 0x7FFF);
                    p[2 * column] = static_cast<uint8_t>(value);
                    p[2 * column + 1] = static_cast<uint8_t>(value >> 8);
                } else if (bits == 8) {
                    // 8-bit texels use index 1 on even squares and index 0 on odd ones, so only
                    // the first two palette entries matter.
                    p[column] = even ? 1 : 0;
                } else if (bits == 24) {
                    // A texel takes four bytes with alpha and three without. Other depths leave
                    // the locked texels as they are.
                    const size_t size = alpha ? 4 : 3;
                    const uint8_t colour[4] = {static_cast<uint8_t>(even ? 16 : 255),
                                               static_cast<uint8_t>(even ? 16 : 0),
                                               static_cast<uint8_t>(even ? 16 : 0), 0};
                    std::memcpy(p + size * column, colour, size);
                }
            }
        }
        (void)level->Unlock(locked.surface);
        if (bits == 8) {
            PALETTEENTRY entries[256] = {};
            // Level n takes pair n % 5, so a sixth level reuses the first pair. Index 0 gets the
            // pair's first colour and index 1 its second.
            const auto& pair = kCheckerPairs[n % 5];
            for (int i = 0; i < 2; ++i)
                entries[i] = PALETTEENTRY{pair[i][0], pair[i][1], pair[i][2], 0};
            ComRef<IDirectDrawPalette> palette;
            r = directDraw_ ? directDraw_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries,
                                                         palette.Out(), nullptr)
                            : CO_E_NOTINITIALIZED;
            if (r != DD_OK) {
                ReportError(r, kMessages.createPalette);
                return r;
            }
            r = level->SetPalette(palette.Get());
            if (r != DD_OK) {
                ReportError(r, kMessages.setPalette);
                return r;
            }
            if (n == 0) topPalette = std::move(palette);
        }
    }
    if (ascend != DD_OK) {
        ReportError(ascend, kMessages.ascend);
        return ascend;
    }
    *surfaceOut = std::move(top);
    if (paletteOut) *paletteOut = std::move(topPalette);
    return kRasterOk;
}

int32_t RasterizerD3D::LoadSolidTexture(ComRef<IDirectDrawSurface>* surfaceOut,
                                        ComRef<IDirectDrawPalette>* paletteOut, int32_t width,
                                        int32_t height, int32_t bits) {
    if (!surfaceOut || ((bits == 8 || bits == 4) && !paletteOut) || width < 1 || height < 1) {
        ReportError(E_INVALIDARG, "Solid Texture Load failed.");
        return E_INVALIDARG;
    }
    const TextureFormat* format = FormatWithBits(bits);
    if (!format) return E_NOTIMPL;
    DDSURFACEDESC desc = format->desc;
    desc.size = sizeof desc;
    desc.flags |= DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    // Always a single system-memory level, whatever the device mode.
    desc.caps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    desc.width = static_cast<uint32_t>(width);
    desc.height = static_cast<uint32_t>(height);
    desc.pitch = (bits == 15 ? 16 : bits) / 8 * width;
    ComRef<IDirectDrawSurface> surface;
    HRESULT r = video_->CreateSurface(&desc, surface.Out(), nullptr);
    if (r != DD_OK) {
        ReportError(r, "Could not Create the Surface in LoadSolidTexture()");
        return r;
    }
    DDSURFACEDESC locked;
    r = surface->Lock(&locked, DDLOCK_WAIT);
    if (r != DD_OK) {
        ReportError(r, "Could not Lock the Surface in LoadSolidTexture()");
        return r;
    }
    const bool alpha = format->alphaBits > 0;
    auto* texels = static_cast<uint8_t*>(locked.surface);
    for (uint32_t row = 0; row < locked.height; ++row) {
        uint8_t* p = texels + static_cast<size_t>(row) * locked.pitch;
        for (uint32_t column = 0; column < locked.width; ++column) {
            const bool odd = (row + column) % 2 == 1;
            if (bits == 15 || bits == 16) {
                // Only odd texels of a format with alpha get the top bit set; without alpha, every
                // 16-bit texel is 0.
                const uint16_t value = odd && alpha ? 0x8000 : 0;
                p[2 * column] = static_cast<uint8_t>(value);
                p[2 * column + 1] = static_cast<uint8_t>(value >> 8);
            } else if (bits == 8) {
                // Odd texels use index 1 and even ones index 0. The palette below gives index 1
                // three colour bytes of 255 and leaves every other entry zero.
                p[column] = odd ? 1 : 0;
            }
        }
    }
    (void)surface->Unlock(locked.surface);
    if (bits == 8) {
        PALETTEENTRY entries[256] = {};
        entries[1] = PALETTEENTRY{255, 255, 255, 0};
        ComRef<IDirectDrawPalette> palette;
        r = directDraw_ ? directDraw_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries,
                                                     palette.Out(), nullptr)
                        : CO_E_NOTINITIALIZED;
        if (r != DD_OK) {
            ReportError(r, "Could not Create the Palette in LoadSolidTexture()");
            return r;
        }
        r = surface->SetPalette(palette.Get());
        if (r != DD_OK) {
            ReportError(r, "Could not Set the Palette in LoadSolidTexture()");
            return r;
        }
        *paletteOut = std::move(palette);
    }
    *surfaceOut = std::move(surface);
    return kRasterOk;
}

namespace {

// A bitmap handle deleted at the end of a scope.
class BitmapHandle {
public:
    // Takes ownership of the handle, so it is deleted when this object ends, early returns
    // included.
    explicit BitmapHandle(HBITMAP bitmap) : bitmap_(bitmap) {}
    ~BitmapHandle() {
        if (bitmap_) DeleteObject(bitmap_);
    }
    BitmapHandle(const BitmapHandle&) = delete;
    BitmapHandle& operator=(const BitmapHandle&) = delete;
    HBITMAP Get() const { return bitmap_; }

private:
    HBITMAP bitmap_;
};

// Copies a bitmap onto the top-left of a surface through their device contexts.
HRESULT CopyBitmapOnto(IDirectDrawSurface* surface, HBITMAP bitmap, int width, int height) {
    // A memory device context for the bitmap to be selected into. It is deleted on every path once
    // made.
    HDC source = CreateCompatibleDC(nullptr);
    if (!source) return E_FAIL;
    HRESULT r = SelectObject(source, bitmap) ? DD_OK : E_FAIL;
    HDC target = nullptr;
    // The surface's device context is taken only once the bitmap is selected. It is released right
    // after the blit, whether or not the blit worked.
    if (r == DD_OK) r = GetSurfaceDC(surface, &target);
    if (r == DD_OK) {
        if (!BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY)) r = E_FAIL;
        ReleaseSurfaceDC(surface, target);
    }
    DeleteDC(source);
    return r;
}

}  // namespace

int32_t RasterizerD3D::LoadBitmapTexture(ComRef<IDirectDrawSurface>* surfaceOut, const char* name) {
    static constexpr const char* kFailed = "Bitmap Texture Load failed.";
    if (!surfaceOut || !name) {
        ReportError(E_INVALIDARG, kFailed);
        return E_INVALIDARG;
    }
    if (!video_) {
        ReportError(CO_E_NOTINITIALIZED, kFailed);
        return CO_E_NOTINITIALIZED;
    }
    const BitmapHandle bitmap(LoadNamedBitmap(name));
    BITMAP info;
    // GetObject has to fill the whole BITMAP; a short or failed read counts as a failed load.
    if (!bitmap.Get() || GetObject(bitmap.Get(), sizeof info, &info) != sizeof info) {
        ReportError(E_FAIL, kFailed);
        return E_FAIL;
    }
    const int32_t bits = info.bmBitsPixel;
    // The texture format follows the bitmap's own depth, and a depth with no enumerated format
    // gives E_NOTIMPL.
    const TextureFormat* format = FormatWithBits(bits);
    if (!format) {
        ReportError(E_NOTIMPL, kFailed);
        return E_NOTIMPL;
    }
    DDSURFACEDESC desc = format->desc;
    desc.size = sizeof desc;
    desc.flags |= DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    desc.caps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    desc.width = static_cast<uint32_t>(info.bmWidth);
    desc.height = static_cast<uint32_t>(info.bmHeight);
    // Bits round up to whole bytes a texel: 24 bits gives 3 * width, and 4 bits gives 1 byte a
    // texel.
    desc.pitch = (bits + 7) / 8 * info.bmWidth;
    ComRef<IDirectDrawSurface> surface;
    HRESULT r = video_->CreateSurface(&desc, surface.Out(), nullptr);
    if (r != DD_OK) {
        ReportError(r, kFailed);
        return r;
    }
    // The palette goes on before the copy: a device context maps colours to the surface's
    // palette, so copied without it the texels would index no colour of the bitmap.
    if (bits == 8 || bits == 4) {
        // A name with no palette to load fails the texture with E_FAIL.
        ComRef<IDirectDrawPalette> palette(LoadBitmapPalette(directDraw_, name));
        r = palette ? surface->SetPalette(palette.Get()) : E_FAIL;
        if (r != DD_OK) {
            ReportError(r, kFailed);
            return r;
        }
    }
    r = CopyBitmapOnto(surface.Get(), bitmap.Get(), info.bmWidth, info.bmHeight);
    if (r != DD_OK) {
        ReportError(r, kFailed);
        return r;
    }
    *surfaceOut = std::move(surface);
    return kRasterOk;
}

// ---- registration --------------------------------------------------------------------------

int32_t RasterizerD3D::RegisterTexture(uint32_t* handleOut, ComRef<IDirectDrawSurface> surface,
                                       ComRef<IDirectDrawPalette> palette, int32_t key,
                                       int32_t keyed) {
    static constexpr const char* kFailed = "RasterizerD3D::RegisterTexture() failed.";
    if (!surface) {
        ReportError(E_INVALIDARG, kFailed);
        return E_INVALIDARG;
    }
    if (!device_) {
        ReportError(CO_E_NOTINITIALIZED, kFailed);
        return CO_E_NOTINITIALIZED;
    }
    // The handle table has one entry per key, and the registrations have no room beyond 256.
    TextureRegistration* entry = nullptr;
    // The first free entry among all 256 is taken, even one past registrationCount_, so freed
    // entries are filled before new ones.
    for (int32_t i = 0; i < kTextureRegistrations && !entry; ++i)
        if (!registrations_[i].Used()) entry = &registrations_[i];
    // The key indexes handles_, so it has to be 0 .. 255. A key already registered is not checked
    // for: handles_[key] then takes the newer handle, while key lookups find the lower entry.
    if (key < 0 || key >= kTextureRegistrations || !entry) {
        ReportError(E_INVALIDARG, kFailed);
        return E_INVALIDARG;
    }
    void* object = nullptr;
    // The texture interface comes from the surface itself. On any failure from here on, the ComRef
    // parameters release the surface and palette.
    HRESULT r = surface->QueryInterface(IID_IDirect3DTexture2, &object);
    if (r != DD_OK) {
        ReportError(r, kFailed);
        return r;
    }
    ComRef<IDirect3DTexture2> texture(static_cast<IDirect3DTexture2*>(object));
    DDSURFACEDESC desc;
    r = surface->GetSurfaceDesc(&desc);
    if (r != DD_OK) {
        ReportError(r, "GetSurfaceDesc() failed in RegisterTexture().");
        return r;
    }
    D3DTEXTUREHANDLE handle = 0;
    // The system-memory texture's handle. In local-video mode the copy's handle replaces it below.
    r = texture->GetHandle(device_.Get(), &handle);
    if (r != D3D_OK) {
        ReportError(r, "Could not get the Source texture handle in RegisterTexture()");
        return r;
    }
    if (deviceMode_ == kDeviceLocal) {
        // The texture was made in system memory; the device draws from a copy in video memory.
        DDSURFACEDESC videoDesc = desc;
        // ALLOCONLOAD defers the video memory until the texture is first loaded, not when the
        // surface is created.
        videoDesc.caps =
            (desc.caps & ~DDSCAPS_SYSTEMMEMORY) | DDSCAPS_VIDEOMEMORY | DDSCAPS_ALLOCONLOAD;
        ComRef<IDirectDrawSurface> copy;
        r = video_->CreateSurface(&videoDesc, copy.Out(), nullptr);
        if (r != DD_OK) {
            ReportError(r, "Could not Create the Surface in RegisterTexture()");
            return r;
        }
        // Each level of the copy gets the palette and key its source level has, so that the
        // smaller levels draw like the largest one.
        HRESULT sourceChain = DD_OK, copyChain = DD_OK;
        // Both chains are walked, so each level of the copy can take from its matching source
        // level. Copy levels beyond the source's get no palette.
        auto sources = ChainOf(surface.Get(), &sourceChain);
        auto copies = ChainOf(copy.Get(), &copyChain);
        for (size_t n = 0; n < copies.size(); ++n) {
            ComRef<IDirectDrawPalette> levelPalette;
            // The top level uses the palette that was passed in. It gets an added reference
            // because levelPalette releases its own at the end of each step.
            if (n == 0 && palette) {
                palette->AddRef();
                levelPalette.Reset(palette.Get());
            } else if (n > 0 && n < sources.size()) {
                IDirectDrawPalette* found = nullptr;
                // GetPalette hands back a reference of its own, which levelPalette then owns. A
                // source level with no palette leaves the copy level without one.
                if (sources[n]->GetPalette(&found) == DD_OK) levelPalette.Reset(found);
            }
            if (levelPalette) {
                r = copies[n]->SetPalette(levelPalette.Get());
                if (r != DD_OK) {
                    ReportError(r, "Could not set the palette in RegisterTexture()");
                    return r;
                }
            }
            if (keyed) {
                // Keyed texels hold 0 (or the 8-bit key index), so the copy keys that value too.
                const uint32_t value = KeyValue(format_ ? format_->colourBits : 8);
                DDCOLORKEY colourKey{value, value};
                (void)copies[n]->SetColorKey(DDCKEY_SRCBLT, &colourKey);
            }
        }
        object = nullptr;
        r = copy->QueryInterface(IID_IDirect3DTexture2, &object);
        if (r != DD_OK) {
            ReportError(r, "Could not Dest QueryInterface in RegisterTexture()");
            return r;
        }
        ComRef<IDirect3DTexture2> copyTexture(static_cast<IDirect3DTexture2*>(object));
        r = copyTexture->GetHandle(device_.Get(), &handle);
        if (r != D3D_OK) {
            ReportError(r, "Could not get the texture handle in RegisterTexture()");
            return r;
        }
        // Load copies the system-memory texture into the video copy. After that, the copy's
        // interfaces replace the source's, and the moves release the source references.
        r = copyTexture->Load(texture.Get());
        if (r != D3D_OK) {
            ReportError(r, "Could not load texture into video memory in RegisterTexture()");
            return r;
        }
        texture = std::move(copyTexture);
        surface = std::move(copy);
    }
    entry->key = key;
    // Bytes are counted on the surface that is actually drawn from, which is the video copy in
    // local mode.
    entry->bytes = ChainBytes(surface.Get());
    entry->surface = std::move(surface);
    entry->palette = std::move(palette);
    entry->texture = std::move(texture);
    entry->handle = handle;
    entry->lockedAddress = nullptr;
    entry->lockedPitch = 0;
    // The count is one past the highest entry ever filled and does not shrink on release. For
    // example, filling entry 4 while 0 .. 2 are in use makes it 5.
    registrationCount_ =
        std::max(registrationCount_, static_cast<int32_t>(entry - registrations_.get()) + 1);
    // handles_ maps each key to its device handle; ReleaseRegistration clears the slot again.
    handles_[key] = handle;
    if (handleOut) *handleOut = handle;
    return kRasterOk;
}

void RasterizerD3D::ReleaseRegistration(TextureRegistration& entry) {
    // Clears the key's handle-table slot first. Then it drops the texture, palette and surface
    // references and resets the fields, so Used() reports false.
    if (entry.key >= 0 && entry.key < kTextureRegistrations) handles_[entry.key] = 0;
    entry.texture.Reset();
    entry.palette.Reset();
    entry.surface.Reset();
    entry.key = -1;
    entry.handle = 0;
    entry.lockedAddress = nullptr;
    entry.lockedPitch = 0;
    entry.bytes = 0;
}

int32_t RasterizerD3D::ReleaseTexture(uint32_t handle) {
    // Only entries below registrationCount_ are searched, and the first used one with the handle
    // is released.
    for (int32_t i = 0; registrations_ && i < registrationCount_; ++i)
        if (registrations_[i].Used() && registrations_[i].handle == handle)
            return ReleaseTextureEntry(i);
    return E_INVALIDARG;
}

// The count stays: later entries keep their places, and registering fills the freed one first.
int32_t RasterizerD3D::ReleaseTextureEntry(int32_t entry) {
    if (!registrations_ || entry < 0 || entry >= registrationCount_ ||
        !registrations_[entry].Used())
        return E_INVALIDARG;
    ReleaseRegistration(registrations_[entry]);
    return kRasterOk;
}

int32_t RasterizerD3D::ReleaseAllTextures() {
    // All 256 entries are checked, not just those below the count. The count then returns to 0, so
    // registering starts again from entry 0.
    if (registrations_)
        for (int32_t i = 0; i < kTextureRegistrations; ++i)
            if (registrations_[i].Used()) ReleaseRegistration(registrations_[i]);
    registrationCount_ = 0;
    return kRasterOk;
}

TextureRegistration* RasterizerD3D::FindRegistration(int32_t key) {
    // Among entries below the count, the lowest used entry with the key wins.
    for (int32_t i = 0; i < registrationCount_; ++i)
        if (registrations_[i].Used() && registrations_[i].key == key) return &registrations_[i];
    return nullptr;
}

uint8_t* RasterizerD3D::LockRegisteredTexture(int32_t key, int32_t* pitch) {
    TextureRegistration* entry = FindRegistration(key);
    if (!entry) {
        ReportError(E_INVALIDARG, "Could not find the texture in LockRegisteredTexture()");
        return nullptr;
    }
    DDSURFACEDESC locked;
    // The top level is the one locked, which in local-video mode is the video copy. The address
    // and pitch are kept for UnlockRegisteredTexture.
    const HRESULT r = entry->surface->Lock(&locked, DDLOCK_WAIT);
    if (r != DD_OK) {
        // A lock failure is only recorded in lastStatus_, without a report, and null is returned.
        lastStatus_ = r;
        return nullptr;
    }
    if (pitch) *pitch = locked.pitch;
    entry->lockedAddress = static_cast<uint8_t*>(locked.surface);
    entry->lockedPitch = locked.pitch;
    return entry->lockedAddress;
}

int32_t RasterizerD3D::UnlockRegisteredTexture(int32_t key) {
    TextureRegistration* entry = FindRegistration(key);
    if (!entry) {
        ReportError(E_INVALIDARG, "Could not find the texture in UnlockRegisteredTexture()");
        return E_INVALIDARG;
    }
    // Unlock gets the address saved by this entry's last lock, and that address stays saved
    // afterwards.
    const HRESULT r = entry->surface->Unlock(entry->lockedAddress);
    if (r != DD_OK) {
        ReportError(r, "Could not unlock the texture in UnlockRegisteredTexture()");
        return r;
    }
    return kRasterOk;
}

int32_t RasterizerD3D::ChangeTexturePalette(int32_t key, std::span<const uint8_t> entries) {
    // A span with no data is refused, while an empty span that has data sets zero entries.
    if (entries.data() == nullptr) {
        ReportError(E_INVALIDARG, "Given a NULL pointer as a parameter in ChangeTexturePalette()");
        return E_INVALIDARG;
    }
    TextureRegistration* entry = FindRegistration(key);
    if (!entry) {
        ReportError(E_INVALIDARG, "Could not find the texture in ChangeTexturePalette()");
        return E_INVALIDARG;
    }
    IDirectDrawPalette* found = nullptr;
    // Only a texture with a palette attached gets past this step; when GetPalette fails, its error
    // is returned.
    HRESULT r = entry->surface->GetPalette(&found);
    if (r != DD_OK) {
        ReportError(r, "Could not get the palette in ChangeTexturePalette()");
        return r;
    }
    ComRef<IDirectDrawPalette> palette(found);
    // Entries are four bytes each, at most 256, and are written from index 0. For example, 40
    // bytes set entries 0 .. 9 and leave the rest; trailing bytes short of a whole entry are
    // ignored.
    const size_t count = std::min<size_t>(entries.size() / 4, 256);
    PALETTEENTRY values[256];
    ToEntries(entries, values, count);
    r = palette->SetEntries(0, 0, static_cast<DWORD>(count), values);
    if (r != DD_OK) {
        ReportError(r, "Could not set the palette entries in ChangeTexturePalette()");
        return r;
    }
    return kRasterOk;
}

int32_t RasterizerD3D::FindTexture(uint32_t handle) {
    // Returns the texture key, not the entry index, of the first used entry with the handle.
    for (int32_t i = 0; i < registrationCount_; ++i)
        if (registrations_[i].Used() && registrations_[i].handle == handle)
            return registrations_[i].key;
    lastStatus_ = E_INVALIDARG;
    return -1;
}

int32_t CopyRowsToLockedSurface(const DDSURFACEDESC& locked, std::span<const uint8_t> source,
                                int32_t sourcePitch, int32_t rowBytes, int32_t rows) {
    // Each row copies the least of the three widths: rowBytes 64, pitch 128 and sourcePitch 64
    // give 64 bytes a row. A result of zero or less, or no surface, copies nothing.
    const int32_t bytes = std::min({rowBytes, locked.pitch, sourcePitch});
    if (!locked.surface || bytes <= 0) return 0;
    auto* texels = static_cast<uint8_t*>(locked.surface);
    int32_t y = 0;
    // Rows stop at 'rows', at the surface's height, and at the first source row that would overrun
    // the source. With 1000 source bytes 64 apart, row 14 ends at 960 and row 15 would end at
    // 1024, so 15 rows are copied.
    for (; y < rows && y < static_cast<int64_t>(locked.height); ++y) {
        const size_t from = static_cast<size_t>(y) * static_cast<size_t>(sourcePitch);
        if (from + static_cast<size_t>(bytes) > source.size()) break;
        std::memcpy(texels + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch),
                    source.data() + from, static_cast<size_t>(bytes));
    }
    return y;
}

int32_t RasterizerD3D::ReplaceTexture(uint32_t handle, const ReplacementImage& image) {
    // Only an 8-bit texture format can take a replacement. With any other format, or none, nothing
    // is done and success is returned.
    if (!format_ || format_->colourBits != 8) return kRasterOk;
    TextureRegistration* entry = nullptr;
    for (int32_t i = 0; i < registrationCount_ && !entry; ++i)
        if (registrations_[i].Used() && registrations_[i].handle == handle)
            entry = &registrations_[i];
    if (!entry) {
        // An unknown handle sets lastStatus_ and returns E_INVALIDARG without a report.
        lastStatus_ = E_INVALIDARG;
        return E_INVALIDARG;
    }
    DDSURFACEDESC locked;
    HRESULT r = entry->surface->Lock(&locked, DDLOCK_NOSYSLOCK);
    if (r != DD_OK) {
        ReportError(r, "Could not Lock the Surface in ReplaceTexture()");
        return r;
    }
    // The image is read as one byte a texel, with rows image.width bytes apart.
    OutputDebugString("locked\n");
    // Only what both the image and the surface have is copied.
    (void)CopyRowsToLockedSurface(locked, image.pixels, image.width,
                                  std::min(static_cast<int32_t>(locked.width), image.width),
                                  image.height);
    // The surface is unlocked before the palette step, so a palette failure leaves it unlocked.
    r = entry->surface->Unlock(locked.surface);
    if (r != DD_OK) {
        ReportError(r, "Could not unlock the texture in ReplaceTexture()");
        return r;
    }
    IDirectDrawPalette* found = nullptr;
    r = entry->surface->GetPalette(&found);
    if (r != DD_OK) {
        ReportError(r, "Could not get the palette in ReplaceTexture()");
        return r;
    }
    ComRef<IDirectDrawPalette> palette(found);
    // As in ChangeTexturePalette, the image's palette replaces entries from index 0, four bytes
    // each and at most 256.
    const size_t count = std::min<size_t>(image.palette.size() / 4, 256);
    PALETTEENTRY values[256];
    ToEntries(image.palette, values, count);
    r = palette->SetEntries(0, 0, static_cast<DWORD>(count), values);
    if (r != DD_OK) {
        ReportError(r, "Could not set the palette entries in ReplaceTexture()");
        return r;
    }
    return kRasterOk;
}

int32_t RasterizerD3D::BitDepthFlag(int32_t bits) {
    // Higher depths give lower single bits. A depth of 1 gives 0x4000, and each larger depth gives
    // the next bit down, ending with 0x100 at 32.
    switch (bits) {
        case 1:
            return 0x4000;
        case 2:
            return 0x2000;
        case 4:
            return 0x1000;
        case 8:
            return 0x800;
        case 16:
            return 0x400;
        case 24:
            return 0x200;
        case 32:
            return 0x100;
        default:
            // Depths not listed, such as 15, give -100.
            return -100;
    }
}
