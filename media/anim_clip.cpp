/*
 * Plays a FLIC animation as an icon-sized clip on a target canvas. Open picks the source: a plain
 * file, a library member streamed in place from the kept library file when it is stored
 * uncompressed and fits its room, or a member read whole into memory. Prepare, or the first Step,
 * copies the area under the clip into a frame canvas that the decoder uses as its background. Step
 * then draws one frame after another, and Draw blits the saved area back. The decoder may read the
 * member bytes or the kept file, so it is released before either of them.
 */
#include "media/anim_clip.h"

#include "core/debug_log.h"
#include "core/file_manager.h"
#include "core/library_header.h"
#include "graphics/canvas.h"
#include "graphics/screen_canvas.h"
#include "platform/paths.h"

namespace {

// Frame canvases beyond this are damage (a clip is an icon-sized animation).
constexpr int64_t kMaxFrameCanvasPixels = int64_t{4096} * 4096;

// Resets the canvas's ink to plain copy, so the blits below do not use whatever ink and key the
// canvas was last given.
void PlainInk(Canvas& canvas) {
    canvas.inkKey = static_cast<uint16_t>(canvas.inkKey & ~kInkKeySkip);
    canvas.SetInk(InkCopy, -1);
}

// Widens the clip to the whole canvas, so a clip rectangle left by an earlier drawer cannot cut
// the blits that follow.
void WholeClip(Canvas& canvas) {
    canvas.clip = Rect(0, 0, canvas.width - 1, canvas.height - 1, 0);
}

}  // namespace

// Close comes first, so the decoder, which holds the frame canvas as its background, is gone
// before the canvas is freed.
AnimClip::~AnimClip() {
    Close();
    DropFrameCanvas();
}

// The decoder goes before the member bytes and the kept file it may be reading. The frame canvas
// survives, so a later clip of the same size reuses it.
void AnimClip::Close() {
    decoder_.reset();
    member_.reset();
    CloseLibrary();
    open_ = false;
    prepared_ = false;
}

// The kept file's handle and name go together: a closed file is never taken over again.
void AnimClip::CloseLibrary() {
    // files_ is null until a library has been opened; after that it is the manager the handle came
    // from.
    if (libraryFile_ != nullptr && files_ != nullptr) files_->Close(libraryFile_);
    libraryFile_ = nullptr;
    libraryName_.clear();
}

void AnimClip::DropFrameCanvas() {
    // A canvas given through SetFrameCanvas stays the caller's and is only forgotten. The decoder
    // is told as well, so it keeps no pointer to a freed canvas.
    if (!frameCanvasGiven_) delete frameCanvas_;
    frameCanvas_ = nullptr;
    frameCanvasGiven_ = false;
    if (decoder_) decoder_->SetBackground(nullptr);
}

int AnimClip::Open(const char* libraryOrFile, const char* itemName, Canvas* target, int32_t x,
                   int32_t y, int32_t scale, int loadWhole) {
    // The decoder may read the member or the kept file: both go before either changes.
    decoder_.reset();
    member_.reset();
    open_ = false;
    prepared_ = false;
    target_ = target;
    x_ = x;
    y_ = y;
    scale_ = scale;
    // A null name opens nothing; the old decoder is already gone, so the clip is left closed.
    if (libraryOrFile == nullptr) return 0;
    if (itemName != nullptr) {
        if (!OpenMember(libraryOrFile, itemName, loadWhole)) return 0;
    } else {
        decoder_ = std::make_unique<FlicDecoder>(libraryOrFile, target, x, y, scale);
    }
    if (decoder_) {
        // scale counts 256ths, and one pixel is added. A 64 x 48 animation at scale 128 gives 33 x
        // 25; at scale 256 it gives 65 x 49.
        width_ = static_cast<int32_t>((int64_t{decoder_->Width()} * scale >> 8) + 1);
        height_ = static_cast<int32_t>((int64_t{decoder_->Height()} * scale >> 8) + 1);
        // A decoder that is not valid stays allocated, but open_ stays false, so the other methods
        // return early.
        open_ = decoder_->IsValid();
    }
    return open_ ? 1 : 0;
}

bool AnimClip::OpenMember(const char* library, const char* itemName, int loadWhole) {
    // The kept file is reused when the same library is asked for again, with names compared
    // without case. Otherwise the old file is closed and the global file manager opens the new
    // one.
    if (libraryFile_ == nullptr || !plat::EqualsNoCase(libraryName_, library)) {
        CloseLibrary();
        files_ = pgFileManager;
        if (files_ == nullptr) return false;
        libraryFile_ = files_->Open(library, plat::OF_READ);
        if (libraryFile_ == nullptr) {
            DebugPrint(1, "AnimClip: cannot open %s\n", library);
            return false;
        }
        libraryName_ = library;
    }
    int32_t room = 0;
    // room is the space given to the member. Before the header is trusted, the seek by name must
    // land at the same offset and the fixed header must read in full. Any failure also closes the
    // kept file.
    const int32_t offset = files_->FindMember(libraryFile_, itemName, &room);
    uint8_t raw[kLibraryHeaderSize];
    if (offset < 0 || files_->SeekMember(libraryFile_, itemName) != offset ||
        files_->Read(libraryFile_, raw, kLibraryHeaderSize) != kLibraryHeaderSize) {
        DebugPrint(1, "AnimClip: no member %s in %s\n", itemName, library);
        CloseLibrary();
        return false;
    }
    const LibraryHeader header = LibraryHeader::Parse(raw);
    // The variant's longer header puts the data further on; its sizes count from there too.
    const int32_t headerSize =
        static_cast<int32_t>(libraryFile_->variant ? kVariantHeaderSize : kLibraryHeaderSize);
    // The room is counted after the longer header. If the variant header were 16 bytes longer, a
    // room of 1000 would leave 984 for the data.
    const int64_t span = int64_t{room} + kLibraryHeaderSize - headerSize;
    // Only a member that is not LZW-packed and not shrunk by packing can play straight from the
    // file, and its size must be non-negative and fit the room.
    const bool stored = header.method != kMethodLzw && header.unpackedSize == header.packedSize;
    if (stored && !loadWhole && header.unpackedSize >= 0 && header.unpackedSize <= span) {
        // The decoder streams from the current file position, so the file is first put at the data
        // past the header.
        if (files_->Seek(libraryFile_, offset + headerSize, plat::FILE_BEGIN) !=
            offset + headerSize) {
            CloseLibrary();
            return false;
        }
        decoder_ = std::make_unique<FlicDecoder>(libraryFile_, target_, x_, y_, scale_,
                                                 header.unpackedSize);
        // A frame canvas kept from an earlier clip becomes the background at once.
        if (frameCanvas_ != nullptr) decoder_->SetBackground(frameCanvas_);
        return true;
    }
    uint8_t* bytes = nullptr;
    // Every other member is read whole. member_ owns the bytes and the decoder reads them in
    // place, so the kept file is closed here and the next member of this library reopens it.
    const int32_t size = files_->ReadMember(libraryFile_, itemName, &bytes);
    member_.reset(bytes);
    CloseLibrary();
    if (size < 0) {
        DebugPrint(1, "AnimClip: member %s of %s cannot be read\n", itemName, library);
        member_.reset();
        return false;
    }
    decoder_ = std::make_unique<FlicDecoder>(
        target_, std::span<const uint8_t>(member_.get(), static_cast<size_t>(size)), x_, y_,
        scale_);
    return true;
}

// ---- background -----------------------------------------------------------------------------

bool AnimClip::MakeFrameCanvas() {
    // The frame canvas is made like the screen canvas when there is one, else like the target. It
    // is refused when empty or above the pixel limit.
    Canvas* model = pgScreenCanvas != nullptr ? pgScreenCanvas : target_;
    if (model == nullptr || width_ <= 0 || height_ <= 0 ||
        int64_t{width_} * height_ > kMaxFrameCanvasPixels) {
        return false;
    }
    std::unique_ptr<Canvas> canvas = model->CreateCompatible(width_, height_);
    if (canvas == nullptr || !canvas->HasPixels()) {
        DebugPrint(1, "AnimClip: no frame canvas of %d x %d\n", width_, height_);
        return false;
    }
    frameCanvas_ = canvas.release();
    frameCanvasGiven_ = false;
    return true;
}

int AnimClip::SaveBackground(Canvas* source, int32_t sx, int32_t sy) {
    // A canvas of another size, left from an earlier clip or given by a caller, is dropped and
    // remade.
    if (frameCanvas_ != nullptr &&
        (frameCanvas_->width != width_ || frameCanvas_->height != height_)) {
        DropFrameCanvas();
    }
    if (frameCanvas_ == nullptr && !MakeFrameCanvas()) return 0;
    PlainInk(*frameCanvas_);
    if (pgScreenCanvas != nullptr) WholeClip(*pgScreenCanvas);
    // The area is one pixel larger than the animation; the blit cuts what lies off the source.
    if (source != nullptr) {
        frameCanvas_->BlitPart(0, 0, source, sx, sy, sx + width_, sy + height_);
    }
    return 1;
}

int AnimClip::Prepare(int direct) {
    if (!open_) return 0;
    prepared_ = false;
    // With direct nothing is saved. A frame canvas from an earlier clip, if any, stays the
    // background, and Draw restores only when one exists.
    if (!direct && SaveBackground(target_, x_, y_) == 0) return 0;
    if (frameCanvas_ != nullptr) decoder_->SetBackground(frameCanvas_);
    prepared_ = true;
    return 1;
}

int AnimClip::PrepareFrom(Canvas* source, int32_t dx, int32_t dy) {
    if (!open_) return 0;
    prepared_ = false;
    if (SaveBackground(source, x_ + dx, y_ + dy) == 0) return 0;
    decoder_->SetBackground(frameCanvas_);
    prepared_ = true;
    return 1;
}

int AnimClip::SetFrameCanvas(Canvas* canvas) {
    if (!open_ || canvas == nullptr) return 0;
    // The current canvas is dropped unless it is this same one. The caller's canvas is taken as
    // already holding the background, so prepared_ is set without copying.
    if (frameCanvas_ != canvas) DropFrameCanvas();
    frameCanvas_ = canvas;
    frameCanvasGiven_ = true;
    prepared_ = true;
    decoder_->SetBackground(canvas);
    return 1;
}

int AnimClip::Draw() {
    // The target's clip is widened to the whole canvas even when nothing is drawn.
    if (target_ != nullptr) WholeClip(*target_);
    if (!open_ || !prepared_ || frameCanvas_ == nullptr || target_ == nullptr) return 0;
    PlainInk(*target_);
    // Plain copy ink, so the saved background overwrites the last frame exactly.
    target_->Blit(x_, y_, frameCanvas_);
    return 1;
}

// ---- frames ---------------------------------------------------------------------------------

int AnimClip::Step(int keepPalette) {
    if (!open_) return 0;
    // An unprepared clip saves its background on the first step; if that fails, the frame is
    // decoded all the same.
    if (!prepared_) Prepare(0);
    if (decoder_->FrameIndex() >= decoder_->FrameCount()) return 0;
    decoder_->SetKeepPalette(keepPalette != 0);
    return decoder_->NextFrame();
}

int AnimClip::StepAt(Canvas* canvas, int32_t dx, int32_t dy) {
    if (!open_ || canvas == nullptr) return 0;
    if (decoder_->FrameIndex() >= decoder_->FrameCount()) return 0;
    // Target and position are put back after this one frame, so later Steps draw where they did.
    decoder_->SetTarget(canvas);
    decoder_->SetPosition(x_ + dx, y_ + dy);
    const int got = decoder_->NextFrame();
    decoder_->SetTarget(target_);
    decoder_->SetPosition(x_, y_);
    return got;
}

int AnimClip::ShowFirstFrame() {
    // Works only before any frame is decoded; after that it returns 0.
    if (!open_ || !prepared_ || decoder_->FrameIndex() != 0) return 0;
    return decoder_->NextFrame();
}

int AnimClip::SeekFrame(int32_t frame) {
    if (!open_ || frame < 0 || frame >= decoder_->FrameCount()) return 0;
    return decoder_->Seek(frame);
}

int AnimClip::GetFrameIndex() const {
    return open_ ? decoder_->FrameIndex() : -1;
}

int AnimClip::Rewind() {
    return open_ ? decoder_->Seek(0) : 0;
}

int AnimClip::Restart() {
    if (!open_) return 0;
    // Only the first frame's palette is reapplied; no seek is made here.
    decoder_->ApplyFirstPalette();
    return 1;
}

int AnimClip::SetPaletteBGR(const uint8_t* triples, int32_t first, int32_t count) {
    // The last argument tells the decoder the triples are in blue-green-red order; SetPaletteRGB
    // passes false.
    return open_ ? decoder_->SetPaletteColors(triples, first, count, true) : 0;
}

int AnimClip::SetPaletteRGB(const uint8_t* triples, int32_t first, int32_t count) {
    return open_ ? decoder_->SetPaletteColors(triples, first, count, false) : 0;
}

void AnimClip::GetPalette(const uint8_t** entries, int32_t* count) const {
    if (entries != nullptr) *entries = open_ ? decoder_->Palette() : nullptr;
    // While open, the count is fixed at 256 entries.
    if (count != nullptr) *count = open_ ? 256 : 0;
}
