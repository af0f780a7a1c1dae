/*
 * Video for Windows calls (AVI files and streams, frame decompression and DrawDib drawing) served
 * from one locked table of handles. A file is either a script registered by name, whose streams
 * are ScriptedStream objects with fixed sound bytes and computed frame colours, or a real movie
 * read through the platform decoder as a DecodedVideo and a DecodedSound stream. Stream and frame
 * handles share the file's StreamSource through shared pointers, so they outlive the file's
 * release, and reads through any of them move the same source. AVIStreamGetFrame packs pictures
 * into a bottom-up bitmap, and DrawDibDraw scales such a bitmap onto a locked display surface.
 */
#include "platform/video_for_windows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "platform/debug_output.h"
#include "platform/display_surfaces.h"
#include "platform/movie_decoder.h"
#include "platform/paths.h"

namespace plat {
namespace {

// The log keeps its first 4096 lines; later lines are dropped, not rotated.
constexpr size_t kLogLimit = 4096;
constexpr int kSoundRate = 22050;
// Bytes per sample of decoded sound: two channels of two bytes each.
constexpr uint16_t kSoundBlock = 4;  // 16-bit stereo

// One stream's samples, wherever they come from.
class StreamSource {
public:
    virtual ~StreamSource() = default;
    const AVISTREAMINFOA& Info() const { return info_; }
    const WAVEFORMATEX& Wave() const { return wave_; }
    bool IsVideo() const { return info_.fccType == streamtypeVIDEO; }
    // Width and height come from the frame rectangle; callers clamp a non-positive result or
    // refuse it.
    int Width() const { return info_.rcFrame.right - info_.rcFrame.left; }
    int Height() const { return info_.rcFrame.bottom - info_.rcFrame.top; }
    virtual bool CanDecompress() const { return IsVideo(); }
    // Frame 'position' as Width() x Height() 5-5-5 pixels, top row first.
    virtual void Picture(LONG position, std::vector<uint16_t>& out) = 0;
    // Up to 'samples' whole samples from 'start' into 'out' (room for them); the count read.
    virtual LONG ReadSound(LONG start, LONG samples, uint8_t* out) = 0;

protected:
    // Set by each subclass's constructor.
    AVISTREAMINFOA info_;
    WAVEFORMATEX wave_;
};

// A stream declared by RegisterAviFile: its sound is the declared bytes, and every frame is one
// flat colour from ScriptedFrameColour.
class ScriptedStream final : public StreamSource {
public:
    explicit ScriptedStream(const AviScriptStream& s)
        : sound_(s.sound), failFrames_(s.failFrameOpen) {
        info_ = s.info;
        wave_ = s.wave;
    }
    // failFrameOpen makes AVIStreamGetFrameOpen refuse this video stream.
    bool CanDecompress() const override { return IsVideo() && !failFrames_; }
    void Picture(LONG position, std::vector<uint16_t>& out) override {
        // One colour fills the whole frame; a non-positive width or height gives an empty picture.
        out.assign(static_cast<size_t>(std::max(0, Width())) * std::max(0, Height()),
                   ScriptedFrameColour(position));
    }
    LONG ReadSound(LONG start, LONG samples, uint8_t* out) override {
        const size_t block = std::max<uint16_t>(1, wave_.blockAlign);
        // Byte offset of the first sample, counted from dwStart. With block 4, dwStart 0 and start
        // 20, the offset is byte 80; with 100 bytes held, 5 whole samples remain, and at most 5
        // are copied.
        const size_t first = static_cast<size_t>(start - static_cast<LONG>(info_.dwStart)) * block;
        if (first >= sound_.size()) return 0;
        const size_t have = (sound_.size() - first) / block;
        const LONG n = static_cast<LONG>(std::min<size_t>(have, static_cast<size_t>(samples)));
        std::memcpy(out, sound_.data() + first, static_cast<size_t>(n) * block);
        return n;
    }

private:
    std::vector<uint8_t> sound_;
    bool failFrames_;
};

// A movie read through the platform's decoder: one decoder for the pictures, another for the
// sound, so that neither stream's reads move the other.
class DecodedVideo final : public StreamSource {
public:
    // Presents the decoder as a video stream timed in thousandths of a frame: dwRate is frames per
    // second times 1000 over a dwScale of 1000. So 25 fps gives 25000/1000, and a rate below 1 fps
    // is raised to 1.
    DecodedVideo(std::unique_ptr<MovieDecoder> decoder) : decoder_(std::move(decoder)) {
        const MovieFileInfo& f = decoder_->Info();
        info_.fccType = streamtypeVIDEO;
        info_.dwScale = 1000;
        info_.dwRate = static_cast<DWORD>(std::lround(std::max(1.0, f.framesPerSecond) * 1000));
        info_.dwLength = static_cast<DWORD>(std::max(0, f.frames));
        info_.rcFrame = RECT{0, 0, f.width, f.height};
        std::snprintf(info_.szName, sizeof(info_.szName), "%s", "video");
    }
    void Picture(LONG position, std::vector<uint16_t>& out) override {
        // Frame position to decoder milliseconds: position 50 at 25000/1000 gives 50 * 1000 * 1000
        // / 25000 = 2000 ms.
        const auto ms = static_cast<uint32_t>(static_cast<int64_t>(position) * info_.dwScale *
                                              1000 / info_.dwRate);
        // A step back to an earlier frame seeks first; later frames are reached by advancing on
        // from the last one shown.
        if (position < shown_) decoder_->Seek(ms);
        shown_ = position;
        decoder_->AdvanceTo(ms);
        const std::vector<uint16_t>& picture = decoder_->Picture();
        const size_t count = static_cast<size_t>(Width()) * Height();
        // Starts all zero, which is black in 5-5-5, and stays black when no picture of the right
        // size is held.
        out.assign(count, 0);
        if (picture.size() != count) return;  // nothing decoded yet, or the size changed
        for (size_t i = 0; i < count; ++i) {
            const uint16_t p = picture[i];
            // Reads each decoder pixel as 5-6-5 and drops green's lowest bit. Red moves from bits
            // 11-15 to 10-14, green's top five bits land in bits 5-9, and blue stays.
            out[i] = static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F));
        }
    }
    // This stream's decoder gives no sound; sound comes through the separate DecodedSound stream.
    LONG ReadSound(LONG, LONG, uint8_t*) override { return 0; }

private:
    std::unique_ptr<MovieDecoder> decoder_;
    LONG shown_ = -1;
};

class DecodedSound final : public StreamSource {
public:
    // Sound is always presented as 16-bit stereo at 22,050 Hz; the length is the decoder's length
    // in samples, so 2000 ms gives 44100.
    DecodedSound(std::unique_ptr<MovieDecoder> decoder) : decoder_(std::move(decoder)) {
        info_.fccType = streamtypeAUDIO;
        info_.dwScale = 1;
        info_.dwRate = kSoundRate;
        info_.dwSampleSize = kSoundBlock;
        info_.dwLength = static_cast<DWORD>(static_cast<uint64_t>(decoder_->Info().lengthMs) *
                                            kSoundRate / 1000);
        wave_.formatTag = WAVE_FORMAT_PCM;
        wave_.channels = 2;
        wave_.samplesPerSec = kSoundRate;
        wave_.bitsPerSample = 16;
        wave_.blockAlign = kSoundBlock;
        wave_.avgBytesPerSec = kSoundRate * kSoundBlock;
        std::snprintf(info_.szName, sizeof(info_.szName), "%s", "sound");
    }
    bool CanDecompress() const override { return false; }
    void Picture(LONG, std::vector<uint16_t>& out) override { out.clear(); }
    LONG ReadSound(LONG start, LONG samples, uint8_t* out) override {
        // A read before what is held, or well after it, starts the decoder again there.
        if (start < heldFrom_ || start > heldFrom_ + Held() + kSoundRate) {
            decoder_->Seek(static_cast<uint32_t>(static_cast<int64_t>(start) * 1000 / kSoundRate));
            held_.clear();
            heldFrom_ = start;
            // The decode time restarts at the seek point, so the loop below advances from there;
            // sample 44100 seeks to 2000 ms.
            decodedMs_ = static_cast<uint32_t>(static_cast<int64_t>(start) * 1000 / kSoundRate);
        }
        const LONG end = start + samples;
        std::vector<int16_t> piece;
        // Decodes in 250 ms steps until the read's end is held. Eight empty steps in a row, or an
        // empty step more than a second past the movie's length, ends the loop with what is held.
        for (int idle = 0; heldFrom_ + Held() < end && idle < 8;) {
            decodedMs_ += 250;
            decoder_->AdvanceTo(decodedMs_);
            piece.clear();
            decoder_->TakeSound(piece);
            if (piece.empty()) {
                ++idle;
                if (decodedMs_ > decoder_->Info().lengthMs + 1000) break;
                continue;
            }
            idle = 0;
            held_.insert(held_.end(), piece.begin(), piece.end());
        }
        // Drops what lies before this read.
        const LONG skip = std::min<LONG>(start - heldFrom_, Held());
        // Two int16 values per sample, since held_ interleaves left and right.
        held_.erase(held_.begin(), held_.begin() + static_cast<ptrdiff_t>(skip) * 2);
        heldFrom_ += skip;
        // Fewer samples than asked when decoding stopped short; zero when nothing is held at or
        // after start.
        const LONG n = std::max<LONG>(0, std::min<LONG>(samples, Held()));
        for (LONG i = 0; i < n * 2; ++i) {
            const auto v = static_cast<uint16_t>(held_[static_cast<size_t>(i)]);
            // Each 16-bit value is written low byte first, the byte order of PCM sound.
            out[2 * i] = static_cast<uint8_t>(v & 0xFF);
            out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        return n;
    }

private:
    LONG Held() const { return static_cast<LONG>(held_.size() / 2); }
    std::unique_ptr<MovieDecoder> decoder_;
    std::deque<int16_t> held_;  // interleaved, from sample heldFrom_
    LONG heldFrom_ = 0;
    // The decoder time reached so far, which the loop steps forward.
    uint32_t decodedMs_ = 0;
};

// A file handle's streams, in the order AVIFileGetStream counts them; refs starts at 1, and
// AVIFileRelease erases the file at 0.
struct FileObject {
    std::vector<std::shared_ptr<StreamSource>> streams;
    int refs = 1;
};

struct StreamObject {
    std::shared_ptr<StreamSource> source;
    int refs = 1;
};

// The state behind a PGETFRAME handle, with bits 16 or 24. The header AVIStreamGetFrame returns
// points into packed, so the next call on the same handle rewrites it and closing the handle frees
// it.
struct FrameObject {
    std::shared_ptr<StreamSource> source;
    int bits = 16;
    std::vector<uint32_t> packed;  // the header, then the rows; 4-byte aligned
    std::vector<uint16_t> picture;
};

struct Vfw {
    // Taken by each public call for its whole body, except the drawing part of TextOutA.
    std::recursive_mutex mutex;
    std::map<std::string, AviScriptFile> declared;
    std::map<uintptr_t, FileObject> files;
    std::map<uintptr_t, StreamObject> streams;
    std::map<uintptr_t, FrameObject> frames;
    std::map<uintptr_t, int> drawDibs;
    // Handles come from one count far from the window keys that paint tokens are made of.
    uintptr_t next = 0x7D000000;
    // Raised by AVIFileInit and lowered by AVIFileExit; AVIFileOpenA refuses to open while it is
    // 0.
    int initCount = 0;
    std::vector<std::string> log;
};

Vfw& V() {
    static Vfw* v = new Vfw;  // outlives objects that release handles at exit
    return *v;
}

void Log(Vfw& v, std::string line) {
    if (v.log.size() < kLogLimit) v.log.push_back(std::move(line));
}

template <typename Handle>
Handle NewHandle(Vfw& v) {
    // One counter steps by 0x10 for every kind of handle, starting at 0x7D000010, so a handle of
    // one kind is never found in another kind's map.
    v.next += 0x10;
    return reinterpret_cast<Handle>(v.next);
}

template <typename Map, typename Handle>
auto* Find(Map& map, Handle h) {
    // Returns a pointer into the map, usable only while the lock is held and the entry stays.
    auto it = map.find(reinterpret_cast<uintptr_t>(h));
    return it == map.end() ? nullptr : &it->second;
}

LONG RowBytes(LONG width, int bits) {
    // Bytes per bitmap row, padded to a multiple of 4. Width 3 at 24 bits gives (72 + 31) / 32 * 4
    // = 12, and width 5 at 16 bits gives (80 + 31) / 32 * 4 = 12.
    return ((width * bits + 31) / 32) * 4;
}

// Destination pixel encoders, one chosen per drawing.
struct Encoder {
    // The defaults describe 16-bit 5-6-5; MakeEncoder overwrites every field.
    int bytes = 2;
    int redShift = 11, greenShift = 5, blueShift = 0;
    int redBits = 5, greenBits = 6, blueBits = 5;
};

// Position of the lowest set bit, 0 for an empty mask; 0x07E0 gives 5.
int ShiftOf(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}
// Length of the run of set bits starting at the lowest; 0x07E0 gives 6.
int BitsOf(uint32_t mask) {
    mask >>= ShiftOf(mask);
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}

bool MakeEncoder(const DDSURFACEDESC& desc, Encoder& e) {
    // Only 16- and 32-bit surfaces can be drawn on; with any other depth DrawDibDraw draws
    // nothing.
    if (desc.bitCount != 16 && desc.bitCount != 32) return false;
    e.bytes = static_cast<int>(desc.bitCount / 8);
    uint32_t r = desc.redMask, g = desc.greenMask, b = desc.blueMask;
    // A surface that reports no masks is taken as 5-6-5 at 16 bits or 8-8-8 at 32 bits.
    if (!r || !g || !b) {
        if (desc.bitCount == 16)
            r = 0xF800, g = 0x07E0, b = 0x001F;
        else
            r = 0xFF0000, g = 0x00FF00, b = 0x0000FF;
    }
    e.redShift = ShiftOf(r), e.greenShift = ShiftOf(g), e.blueShift = ShiftOf(b);
    e.redBits = BitsOf(r), e.greenBits = BitsOf(g), e.blueBits = BitsOf(b);
    return true;
}

// One source row into 8-bit red, green, blue triples.
void DecodeRow(const uint8_t* row, int bits, LONG width, std::vector<uint8_t>& rgb) {
    rgb.resize(static_cast<size_t>(width) * 3);
    if (bits == 16) {
        for (LONG x = 0; x < width; ++x) {
            const unsigned p = row[2 * x] | (row[2 * x + 1] << 8);
            const unsigned r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
            // 5-bit channels widen to 8 bits by repeating their top bits, so 31 becomes 255 and 0
            // stays 0.
            rgb[3 * x] = static_cast<uint8_t>((r << 3) | (r >> 2));
            rgb[3 * x + 1] = static_cast<uint8_t>((g << 3) | (g >> 2));
            rgb[3 * x + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        }
    } else {  // 24-bit rows are blue, green, red
        for (LONG x = 0; x < width; ++x) {
            rgb[3 * x] = row[3 * x + 2];
            rgb[3 * x + 1] = row[3 * x + 1];
            rgb[3 * x + 2] = row[3 * x];
        }
    }
}

uint32_t Encode(const Encoder& e, const uint8_t* rgb) {
    // Keeps each channel's top bits and shifts them into place; red 255 on a 5-6-5 surface becomes
    // 31 << 11.
    return (static_cast<uint32_t>(rgb[0] >> (8 - e.redBits)) << e.redShift) |
           (static_cast<uint32_t>(rgb[1] >> (8 - e.greenBits)) << e.greenShift) |
           (static_cast<uint32_t>(rgb[2] >> (8 - e.blueBits)) << e.blueShift);
}

}  // namespace

// Calls nest: each AVIFileInit wants one AVIFileExit, and extra exits stop at 0.
void AVIFileInit() {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    ++v.initCount;
}

void AVIFileExit() {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    if (v.initCount > 0) --v.initCount;
}

HRESULT AVIFileOpenA(PAVIFILE* out, const char* fileName, UINT mode, const void*) {
    // The output is cleared first, so the caller sees null on every failure.
    if (out) *out = nullptr;
    if (!out || !fileName) return AVIERR_BADPARAM;
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    Log(v, std::string("open ") + fileName);
    // Requires an earlier AVIFileInit and read-only access; any other access mode is unsupported.
    if (v.initCount == 0 || (mode & 0x3) != OF_READ) return AVIERR_UNSUPPORTED;
    HostPath host;
    // The file must exist on the host even when a script is registered for its name.
    if (ResolveHostPath(fileName, host) != ERROR_SUCCESS || !host.exists || host.isDirectory)
        return AVIERR_FILEOPEN;
    FileObject file;
    // Scripts are keyed by the upper-case name, so the lookup ignores case.
    auto declared = v.declared.find(AsciiUpper(fileName));
    if (declared != v.declared.end()) {
        for (const AviScriptStream& s : declared->second.streams)
            file.streams.push_back(std::make_shared<ScriptedStream>(s));
    } else {
        // For a file with no script, the decoder opens the file twice, once for pictures and once
        // for sound. Each stream is offered only when the file has it.
        auto decoder = OpenMovieDecoder(host.path, {MovieContainer::Avi});
        if (!decoder) return AVIERR_FILEREAD;
        const MovieFileInfo info = decoder->Info();
        if (info.frames > 0 && info.width > 0 && info.height > 0)
            file.streams.push_back(std::make_shared<DecodedVideo>(std::move(decoder)));
        if (info.hasSound) {
            if (auto sound = OpenMovieDecoder(host.path, {MovieContainer::Avi}))
                file.streams.push_back(std::make_shared<DecodedSound>(std::move(sound)));
        }
        // A file with neither usable pictures nor sound does not open.
        if (file.streams.empty()) return AVIERR_FILEREAD;
    }
    const PAVIFILE h = NewHandle<PAVIFILE>(v);
    v.files.emplace(reinterpret_cast<uintptr_t>(h), std::move(file));
    *out = h;
    return AVIERR_OK;
}

ULONG AVIFileRelease(PAVIFILE file) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    FileObject* f = Find(v.files, file);
    if (!f) return 0;
    // Returns the references left; no call in this file raises refs, so the first release erases
    // the file.
    if (--f->refs > 0) return static_cast<ULONG>(f->refs);
    v.files.erase(reinterpret_cast<uintptr_t>(file));
    Log(v, "release file");
    return 0;
}

HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM* out, DWORD type, LONG n) {
    if (out) *out = nullptr;
    if (!out) return AVIERR_BADPARAM;
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    FileObject* f = Find(v.files, file);
    if (!f) return AVIERR_BADHANDLE;
    LONG seen = 0;
    for (const auto& s : f->streams) {
        // Type 0 counts every stream, and n is the index among the matching ones. For a file with
        // video then sound, asking for streamtypeAUDIO with n 0 gives the sound.
        if (type != 0 && s->Info().fccType != type) continue;
        if (seen++ != n) continue;
        // Each call makes a new handle onto the same source, so two handles to one sound stream
        // share its decoder and read position.
        const PAVISTREAM h = NewHandle<PAVISTREAM>(v);
        v.streams.emplace(reinterpret_cast<uintptr_t>(h), StreamObject{s, 1});
        *out = h;
        return AVIERR_OK;
    }
    return AVIERR_NODATA;
}

HRESULT AVIStreamInfoA(PAVISTREAM stream, AVISTREAMINFOA* info, LONG size) {
    if (!info || size <= 0) return AVIERR_BADPARAM;
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    StreamObject* s = Find(v.streams, stream);
    if (!s) return AVIERR_BADHANDLE;
    const AVISTREAMINFOA copy = s->source->Info();
    // Copies at most 'size' bytes, so a caller with a shorter record receives its leading part.
    std::memcpy(info, &copy, std::min<size_t>(sizeof(copy), static_cast<size_t>(size)));
    return AVIERR_OK;
}

HRESULT AVIStreamReadFormat(PAVISTREAM stream, LONG, void* format, LONG* size) {
    if (!size) return AVIERR_BADPARAM;
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    StreamObject* s = Find(v.streams, stream);
    if (!s) return AVIERR_BADHANDLE;
    const StreamSource& src = *s->source;
    BITMAPINFOHEADER bitmap;
    const void* record = nullptr;
    LONG bytes = 0;
    // Video is reported as an uncompressed 16-bit bitmap header at the source's size.
    if (src.IsVideo()) {
        bitmap.biWidth = src.Width();
        bitmap.biHeight = src.Height();
        bitmap.biBitCount = 16;
        bitmap.biSizeImage = static_cast<DWORD>(RowBytes(bitmap.biWidth, 16) * bitmap.biHeight);
        record = &bitmap;
        bytes = sizeof(bitmap);
    } else if (src.Info().fccType == streamtypeAUDIO) {
        record = &src.Wave();
        bytes = sizeof(WAVEFORMATEX);
    } else {
        return AVIERR_NODATA;
    }
    // With a null buffer only the size is reported; otherwise the copy is cut to the caller's
    // size.
    if (format) std::memcpy(format, record, static_cast<size_t>(std::clamp<LONG>(*size, 0, bytes)));
    *size = bytes;
    return AVIERR_OK;
}

HRESULT AVIStreamRead(PAVISTREAM stream, LONG start, LONG samples, void* buffer, LONG bufferSize,
                      LONG* bytesRead, LONG* samplesRead) {
    if (bytesRead) *bytesRead = 0;
    if (samplesRead) *samplesRead = 0;
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    StreamObject* s = Find(v.streams, stream);
    if (!s) return AVIERR_BADHANDLE;
    StreamSource& src = *s->source;
    // Only sound streams can be read.
    if (src.Info().fccType != streamtypeAUDIO) return AVIERR_UNSUPPORTED;
    const LONG block = std::max<LONG>(1, src.Wave().blockAlign);
    const LONG first = static_cast<LONG>(src.Info().dwStart);
    const LONG end = first + static_cast<LONG>(src.Info().dwLength);
    // A read may not start before dwStart; one starting at or past the end reads nothing and
    // succeeds.
    if (start < first) return AVIERR_BADPARAM;
    LONG want = std::max<LONG>(0, end - start);
    // AVISTREAMREAD_CONVENIENT asks for everything up to the end.
    if (samples != AVISTREAMREAD_CONVENIENT) want = std::min(want, std::max<LONG>(0, samples));
    // With no buffer, only the size the read would take is reported.
    if (!buffer) {
        if (bytesRead) *bytesRead = want * block;
        if (samplesRead) *samplesRead = want;
        return AVIERR_OK;
    }
    want = std::min(want, std::max<LONG>(0, bufferSize) / block);
    // Fails only when samples remain but not one whole sample fits, as with 3 bytes of room and a
    // block of 4.
    if (want == 0 && start < end) return AVIERR_BUFFERTOOSMALL;
    const LONG got = want > 0 ? src.ReadSound(start, want, static_cast<uint8_t*>(buffer)) : 0;
    if (bytesRead) *bytesRead = got * block;
    if (samplesRead) *samplesRead = got;
    return AVIERR_OK;
}

LONG AVIStreamStart(PAVISTREAM stream) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    StreamObject* s = Find(v.streams, stream);
    return s ? static_cast<LONG>(s->source->Info().dwStart) : -1;
}

LONG AVIStreamLength(PAVISTREAM stream) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    StreamObject* s = Find(v.streams, stream);
    return s ? static_cast<LONG>(s->source->Info().dwLength) : -1;
}

LONG AVIStreamTimeToSample(PAVISTREAM stream, LONG ms) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    StreamObject* s = Find(v.streams, stream);
    if (!s) return -1;
    const AVISTREAMINFOA& i = s->source->Info();
    const int64_t scale = std::max<DWORD>(1, i.dwScale);
    // Milliseconds to a sample number, clamped to the stream. For sound at 22050/1, 1000 ms gives
    // 22050; for 25 fps video at 25000/1000, 2000 ms gives 50.
    const int64_t sample = static_cast<int64_t>(ms) * i.dwRate / (scale * 1000) + i.dwStart;
    return static_cast<LONG>(
        std::clamp<int64_t>(sample, i.dwStart, static_cast<int64_t>(i.dwStart) + i.dwLength));
}

LONG AVIStreamSampleToTime(PAVISTREAM stream, LONG sample) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    StreamObject* s = Find(v.streams, stream);
    if (!s) return -1;
    const AVISTREAMINFOA& i = s->source->Info();
    const int64_t rate = std::max<DWORD>(1, i.dwRate);
    // The reverse mapping, without clamping: sample 50 of that video gives 2000 ms.
    return static_cast<LONG>((static_cast<int64_t>(sample) - i.dwStart) * i.dwScale * 1000 / rate);
}

// Only checks the handle and logs the call; reads do not depend on it.
HRESULT AVIStreamBeginStreaming(PAVISTREAM stream, LONG start, LONG end, LONG rate) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    if (!Find(v.streams, stream)) return AVIERR_BADHANDLE;
    Log(v, "begin streaming " + std::to_string(start) + " " + std::to_string(end) + " " +
               std::to_string(rate));
    return AVIERR_OK;
}

HRESULT AVIStreamEndStreaming(PAVISTREAM stream) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    if (!Find(v.streams, stream)) return AVIERR_BADHANDLE;
    Log(v, "end streaming");
    return AVIERR_OK;
}

ULONG AVIStreamRelease(PAVISTREAM stream) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    StreamObject* s = Find(v.streams, stream);
    if (!s) return 0;
    if (--s->refs > 0) return static_cast<ULONG>(s->refs);
    // Erasing drops this handle's share of the source, which lives on while a file, another stream
    // or a frame handle holds it.
    v.streams.erase(reinterpret_cast<uintptr_t>(stream));
    return 0;
}

PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER* wanted) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    StreamObject* s = Find(v.streams, stream);
    // Fails for an unknown handle, for sound, and for a script marked failFrameOpen.
    if (!s || !s->source->CanDecompress()) return nullptr;
    FrameObject f;
    f.source = s->source;
    if (wanted) {
        // Only uncompressed 16- or 24-bit output is offered; with no request, frames come as
        // 16-bit.
        if (wanted->biCompression != BI_RGB ||
            (wanted->biBitCount != 16 && wanted->biBitCount != 24))
            return nullptr;
        f.bits = wanted->biBitCount;
    }
    const LONG w = s->source->Width();
    const LONG h = s->source->Height();
    if (w <= 0 || h <= 0) return nullptr;
    const size_t bytes = sizeof(BITMAPINFOHEADER) + static_cast<size_t>(RowBytes(w, f.bits)) * h;
    f.packed.assign((bytes + 3) / 4, 0);
    // The header is built in place at the front of the word buffer, and the rows follow it
    // directly.
    auto* header = new (f.packed.data()) BITMAPINFOHEADER;
    header->biWidth = w;
    header->biHeight = h;
    header->biBitCount = static_cast<uint16_t>(f.bits);
    header->biSizeImage = static_cast<DWORD>(RowBytes(w, f.bits) * h);
    const PGETFRAME handle = NewHandle<PGETFRAME>(v);
    v.frames.emplace(reinterpret_cast<uintptr_t>(handle), std::move(f));
    Log(v, "getframe open " + std::to_string(w) + "x" + std::to_string(h) + " " +
               std::to_string(header->biBitCount));
    return handle;
}

const BITMAPINFOHEADER* AVIStreamGetFrame(PGETFRAME frames, LONG position) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    FrameObject* f = Find(v.frames, frames);
    if (!f) return nullptr;
    const AVISTREAMINFOA& i = f->source->Info();
    // Positions outside dwStart to dwStart + dwLength give null.
    if (position < static_cast<LONG>(i.dwStart) ||
        position >= static_cast<LONG>(i.dwStart + i.dwLength))
        return nullptr;
    Log(v, "getframe " + std::to_string(position));
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(f->packed.data());
    f->source->Picture(position, f->picture);
    const LONG w = header->biWidth;
    const LONG h = header->biHeight;
    const LONG stride = RowBytes(w, f->bits);
    uint8_t* bits = reinterpret_cast<uint8_t*>(f->packed.data()) + sizeof(BITMAPINFOHEADER);
    // Rows bottom up; the picture's top row goes last.
    for (LONG y = 0; y < h; ++y) {
        // Bitmap row y reads picture row h - 1 - y; with h 4, bitmap row 0 holds picture row 3.
        const uint16_t* in = f->picture.data() + static_cast<size_t>(h - 1 - y) * w;
        uint8_t* out = bits + static_cast<size_t>(y) * stride;
        if (f->bits == 16) {
            for (LONG x = 0; x < w; ++x) {
                // 16-bit rows copy each 5-5-5 pixel low byte first.
                out[2 * x] = static_cast<uint8_t>(in[x] & 0xFF);
                out[2 * x + 1] = static_cast<uint8_t>(in[x] >> 8);
            }
        } else {
            for (LONG x = 0; x < w; ++x) {
                const unsigned p = in[x];
                // 24-bit rows store blue, green, red, each 5-bit channel shifted up by 3, so 31
                // gives 248.
                out[3 * x] = static_cast<uint8_t>((p & 31) << 3);
                out[3 * x + 1] = static_cast<uint8_t>(((p >> 5) & 31) << 3);
                out[3 * x + 2] = static_cast<uint8_t>(((p >> 10) & 31) << 3);
            }
        }
    }
    return header;
}

HRESULT AVIStreamGetFrameClose(PGETFRAME frames) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    // Closing an unknown or already closed handle reports AVIERR_BADHANDLE.
    return v.frames.erase(reinterpret_cast<uintptr_t>(frames)) ? AVIERR_OK : AVIERR_BADHANDLE;
}

HDRAWDIB DrawDibOpen() {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    const HDRAWDIB h = NewHandle<HDRAWDIB>(v);
    // A DrawDib handle carries no state; DrawDibDraw only checks that it is open.
    v.drawDibs.emplace(reinterpret_cast<uintptr_t>(h), 1);
    return h;
}

BOOL DrawDibClose(HDRAWDIB drawDib) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    return v.drawDibs.erase(reinterpret_cast<uintptr_t>(drawDib)) ? TRUE : FALSE;
}

BOOL DrawDibDraw(HDRAWDIB drawDib, HDC dc, int xDst, int yDst, int dxDst, int dyDst,
                 const BITMAPINFOHEADER* header, const void* bits, int xSrc, int ySrc, int dxSrc,
                 int dySrc, UINT) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    if (!Find(v.drawDibs, drawDib) || !header) return FALSE;
    // Draws only to a device context that belongs to a display surface; any other context fails.
    IDirectDrawSurface* surface = SurfaceOfDC(dc);
    if (!surface) return FALSE;
    const int bitCount = header->biBitCount;
    if (header->biCompression != BI_RGB || (bitCount != 16 && bitCount != 24)) return FALSE;
    const LONG w = header->biWidth;
    const LONG h = std::abs(header->biHeight);
    if (w <= 0 || h <= 0) return FALSE;
    // A positive height means rows are stored bottom up, a negative one top down.
    const bool bottomUp = header->biHeight > 0;
    // Without separate bits, the pixels are taken to follow the header, biSize bytes in.
    if (!bits) bits = reinterpret_cast<const uint8_t*>(header) + header->biSize;
    // Zero or negative sizes take defaults: the source runs to the bitmap's edge, and the
    // destination copies it at 1:1.
    if (dxSrc <= 0) dxSrc = w - xSrc;
    if (dySrc <= 0) dySrc = h - ySrc;
    if (dxDst <= 0) dxDst = dxSrc;
    if (dyDst <= 0) dyDst = dySrc;
    // The source rectangle must lie inside the bitmap; the destination may run off the surface and
    // is clipped pixel by pixel.
    if (xSrc < 0 || ySrc < 0 || dxSrc <= 0 || dySrc <= 0 || xSrc + dxSrc > w || ySrc + dySrc > h)
        return FALSE;
    Log(v, "drawdib " + std::to_string(xDst) + " " + std::to_string(yDst) + " " +
               std::to_string(dxDst) + " " + std::to_string(dyDst));
    DDSURFACEDESC desc;
    if (surface->Lock(&desc, DDLOCK_WAIT) != DD_OK) return FALSE;
    Encoder e;
    BOOL drawn = FALSE;
    if (desc.surface && MakeEncoder(desc, e)) {
        const LONG stride = RowBytes(w, bitCount);
        std::vector<uint8_t> rgb;
        // Each destination column maps to the source column at or left of its scaled position;
        // with 4 source and 8 destination columns, x 3 reads source column 1.
        std::vector<int32_t> columns(static_cast<size_t>(dxDst));
        for (int x = 0; x < dxDst; ++x)
            columns[static_cast<size_t>(x)] =
                xSrc + static_cast<int32_t>(static_cast<int64_t>(x) * dxSrc / dxDst);
        // Invariant per row: one source row decoded to 8-bit colour, columns picked from it.
        for (int y = 0; y < dyDst; ++y) {
            const int ty = yDst + y;
            // Rows above or below the surface are skipped without decoding.
            if (ty < 0 || ty >= static_cast<int>(desc.height)) continue;
            // Rows scale the same way, and the stored row is then flipped for bottom-up bitmaps.
            const LONG sy = ySrc + static_cast<LONG>(static_cast<int64_t>(y) * dySrc / dyDst);
            const LONG stored = bottomUp ? h - 1 - sy : sy;
            DecodeRow(static_cast<const uint8_t*>(bits) + static_cast<size_t>(stored) * stride,
                      bitCount, w, rgb);
            uint8_t* out =
                static_cast<uint8_t*>(desc.surface) + static_cast<ptrdiff_t>(ty) * desc.pitch;
            for (int x = 0; x < dxDst; ++x) {
                const int tx = xDst + x;
                if (tx < 0 || tx >= static_cast<int>(desc.width)) continue;
                const uint32_t p = Encode(e, &rgb[static_cast<size_t>(columns[x]) * 3]);
                if (e.bytes == 2) {
                    const auto p16 = static_cast<uint16_t>(p);
                    std::memcpy(out + 2 * tx, &p16, 2);
                } else {
                    std::memcpy(out + 4 * tx, &p, 4);
                }
            }
        }
        drawn = TRUE;
    }
    // Unlocked whether or not anything was drawn, since the lock succeeded.
    surface->Unlock(nullptr);
    // Drawing onto the shown primary surface is put on screen at once.
    if (drawn && surface == ShownPrimarySurface()) PresentDisplay();
    return drawn;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
    {
        // The lock is held only while logging; TextOut runs after it is released.
        Vfw& v = V();
        std::lock_guard lock(v.mutex);
        if (!text || length < 0) return FALSE;
        // Logs the text cut at 'length' or at its first zero byte.
        Log(v, "text " + std::to_string(x) + " " + std::to_string(y) + " " +
                   std::string(text, strnlen(text, static_cast<size_t>(length))));
    }
    return TextOut(dc, x, y, text, length);
}

void RegisterAviFile(const std::string& fileName, AviScriptFile file) {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    // A later registration under the same name in any case replaces the earlier one; files already
    // open keep their streams.
    v.declared[AsciiUpper(fileName)] = std::move(file);
}

uint16_t ScriptedFrameColour(LONG frame) {
    const auto n = static_cast<uint32_t>(frame);
    // Red is the frame number's low five bits, green the next five, and blue is 31 minus red:
    // frame 33 gives red 1, green 1, blue 30.
    return static_cast<uint16_t>(((n & 31) << 10) | (((n >> 5) & 31) << 5) | (31 - (n & 31)));
}

std::vector<std::string> VfwCallLog() {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    return v.log;
}

void ClearVfwCallLog() {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    v.log.clear();
}

// Forgets the scripts and the log; open handles and the init count stay.
void ResetVideoForWindows() {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    v.declared.clear();
    v.log.clear();
}

int LiveVfwObjects() {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    // Counts the device contexts of display surfaces as well.
    return static_cast<int>(v.files.size() + v.streams.size() + v.frames.size() +
                            v.drawDibs.size()) +
           LiveSurfaceDCs();
}

int AviFileInitCount() {
    Vfw& v = V();
    std::lock_guard lock(v.mutex);
    return v.initCount;
}

}  // namespace plat
