/*
 * Default behaviour for every rasterizer. The state setters only record values in block_, and the
 * texture lookups report that nothing is there. ReportError keeps a status and its text and sends
 * them to the debugger. A subclass that overrides a setter calls these first so that block_ stays
 * in step, as the Direct3D rasterizer does.
 */
#include "engine/rasterizer.h"

#include <cstdio>
#include <string>

#include "platform/debug_output.h"

// Each array is allocated once at its full capacity. Both counts start at zero, so the list starts
// empty.
DisplayList::DisplayList()
    : vertices(std::make_unique<ScreenVertex[]>(kDisplayListVertices)),
      first(std::make_unique<int32_t[]>(kDisplayListPolygons)),
      count(std::make_unique<int32_t[]>(kDisplayListPolygons)),
      polygons(std::make_unique<const WorldPolygon*[]>(kDisplayListPolygons)) {}

int32_t Rasterizer::SetStateBlock(const RenderStateBlock* block) {
    // A null block keeps the current one and still returns kRasterOk.
    if (block) block_ = *block;
    return kRasterOk;
}

int32_t Rasterizer::SetZBufferOn(int32_t on) {
    block_.values[RenderStateBlock::kZOn] = on;
    return kRasterOk;
}

int32_t Rasterizer::SetZBufferZFunc(int32_t function) {
    block_.values[RenderStateBlock::kZFunction] = function;
    return kRasterOk;
}

int32_t Rasterizer::MinFilterFor(int32_t trilinear, int32_t bilinear, int32_t mipMapping) {
    // Without mip-mapping only bilinear decides: exactly 1 gives linear, and any other value gives
    // nearest.
    if (mipMapping != 1) return bilinear == 1 ? kFilterLinear : kFilterNearest;
    // With mip-mapping, both flags must be 0 or 1, and any other value yields 0.
    if ((trilinear != 0 && trilinear != 1) || (bilinear != 0 && bilinear != 1)) return 0;
    // Trilinear counts 2 and bilinear counts 1 above kFilterMipNearest. For example, trilinear 1
    // and bilinear 0 give 3 + 2 = 5, kFilterLinearMipNearest.
    return kFilterMipNearest + 2 * trilinear + bilinear;
}

int32_t Rasterizer::SetFilterSettings(int32_t trilinear, int32_t bilinear, int32_t mipMapping) {
    trilinear_ = trilinear;
    bilinear_ = bilinear;
    mipMapping_ = mipMapping;
    // Magnification takes any nonzero bilinear as linear, but minification without mip-mapping
    // wants exactly 1. So bilinear 2 gives a linear mag filter and a nearest min filter.
    block_.values[RenderStateBlock::kMagFilter] = bilinear != 0 ? kFilterLinear : kFilterNearest;
    block_.values[RenderStateBlock::kMinFilter] = MinFilterFor(trilinear, bilinear, mipMapping);
    return kRasterOk;
}

const char* Rasterizer::GetErrorText(int32_t) {
    return "Unrecognized error value.";
}

uint8_t* Rasterizer::LockRegisteredTexture(int32_t, int32_t*) {
    return nullptr;
}

int32_t Rasterizer::UnlockRegisteredTexture(int32_t) {
    return kRasterOk;
}

int32_t Rasterizer::ChangeTexturePalette(int32_t, std::span<const uint8_t>) {
    return kRasterOk;
}

int32_t Rasterizer::FindTexture(uint32_t) {
    return -1;
}

int32_t Rasterizer::ReplaceTexture(uint32_t, const ReplacementImage&) {
    return kRasterOk;
}

void Rasterizer::ReportError(int32_t status, const char* message) {
    lastStatus_ = status;
    // Virtual, so a subclass's own text for the status is used.
    const char* text = GetErrorText(status);
    // The text is cut to the buffer; the messages of the rasterizers are far shorter.
    std::snprintf(lastError_, sizeof lastError_, "%s\r\n%s\r\n\r\n", message ? message : "",
                  text ? text : "");
    // The debugger line repeats the stored text with the prefix and one more line end.
    std::string out = "Rasterizer: ";
    out += lastError_;
    out += "\r\n";
    plat::OutputDebugString(std::string_view(out));
}
