// Video for Windows as a movie player uses it without the media commands: the AVIFile calls that
// open a movie's streams, describe them, read their formats and samples and decompress their
// frames; DrawDib, which draws a decompressed frame into a display surface's device context
// (platform/gdi.h); and TextOutA on such a context.
//
// A file opens when a test has declared its streams (RegisterAviFile), or else when FFmpeg can
// read it: its first picture stream then appears as a "vids" stream whose samples are frames,
// and its sound as an "auds" stream of 16-bit stereo PCM at 22,050 Hz.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/direct_draw_surface.h"
#include "platform/gdi.h"
#include "platform/wave_out.h"
#include "platform/win_types.h"

namespace plat {

using LONG = int32_t;
using ULONG = uint32_t;

struct AVIFILE__;
using PAVIFILE = AVIFILE__*;
struct AVISTREAM__;
using PAVISTREAM = AVISTREAM__*;
struct GETFRAME__;
using PGETFRAME = GETFRAME__*;
struct HDRAWDIB__;
using HDRAWDIB = HDRAWDIB__*;

constexpr DWORD MakeFourCC(char a, char b, char c, char d) {
    return static_cast<DWORD>(static_cast<uint8_t>(a)) |
           (static_cast<DWORD>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<DWORD>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<DWORD>(static_cast<uint8_t>(d)) << 24);
}
inline constexpr DWORD streamtypeVIDEO = MakeFourCC('v', 'i', 'd', 's');
inline constexpr DWORD streamtypeAUDIO = MakeFourCC('a', 'u', 'd', 's');
inline constexpr DWORD streamtypeTEXT = MakeFourCC('t', 'x', 't', 's');

inline constexpr HRESULT AVIERR_OK = 0;
inline constexpr HRESULT AVIERR_UNSUPPORTED = static_cast<HRESULT>(0x80044065u);
inline constexpr HRESULT AVIERR_BADFORMAT = static_cast<HRESULT>(0x80044066u);
inline constexpr HRESULT AVIERR_MEMORY = static_cast<HRESULT>(0x80044067u);
inline constexpr HRESULT AVIERR_BADHANDLE = static_cast<HRESULT>(0x80044068u);
inline constexpr HRESULT AVIERR_BADPARAM = static_cast<HRESULT>(0x8004406Au);
inline constexpr HRESULT AVIERR_BUFFERTOOSMALL = static_cast<HRESULT>(0x80044070u);
inline constexpr HRESULT AVIERR_NODATA = static_cast<HRESULT>(0x80044071u);
inline constexpr HRESULT AVIERR_FILEREAD = static_cast<HRESULT>(0x8004406Du);
inline constexpr HRESULT AVIERR_FILEOPEN = static_cast<HRESULT>(0x80044074u);

inline constexpr UINT OF_READ = 0;
// AVIStreamRead: as many samples as are convenient.
inline constexpr LONG AVISTREAMREAD_CONVENIENT = -1;

inline constexpr DWORD BI_RGB = 0;

struct BITMAPINFOHEADER {
    DWORD biSize = sizeof(BITMAPINFOHEADER);
    LONG biWidth = 0;
    LONG biHeight = 0;  // above 0: rows bottom up
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    DWORD biCompression = BI_RGB;
    DWORD biSizeImage = 0;
    LONG biXPelsPerMeter = 0;
    LONG biYPelsPerMeter = 0;
    DWORD biClrUsed = 0;
    DWORD biClrImportant = 0;
};

struct AVISTREAMINFOA {
    DWORD fccType = 0;
    DWORD fccHandler = 0;
    DWORD dwFlags = 0;
    DWORD dwCaps = 0;
    uint16_t wPriority = 0;
    uint16_t wLanguage = 0;
    DWORD dwScale = 1;
    DWORD dwRate = 1;  // samples per second = rate / scale
    DWORD dwStart = 0;
    DWORD dwLength = 0;  // samples
    DWORD dwInitialFrames = 0;
    DWORD dwSuggestedBufferSize = 0;
    DWORD dwQuality = 0;
    DWORD dwSampleSize = 0;  // bytes per sample; 0 for frames of varying size
    RECT rcFrame;
    DWORD dwEditCount = 0;
    DWORD dwFormatChangeCount = 0;
    char szName[64] = {};
};

// ---- AVIFile ----
// Counted: the library is usable between the first Init and the matching last Exit.
void AVIFileInit();
void AVIFileExit();
HRESULT AVIFileOpenA(PAVIFILE* out, const char* fileName, UINT mode, const void* handler);
// The reference count left; 0 when the file is closed (its streams stay usable until released).
ULONG AVIFileRelease(PAVIFILE file);
// Stream n of the given type (0: any); AVIERR_NODATA past the last.
HRESULT AVIFileGetStream(PAVIFILE file, PAVISTREAM* out, DWORD type, LONG n);

// ---- streams ----
// Copies at most 'size' bytes of the description.
HRESULT AVIStreamInfoA(PAVISTREAM stream, AVISTREAMINFOA* info, LONG size);
// The format record: a BITMAPINFOHEADER for video, a WAVEFORMATEX for sound. With a null
// 'format' only its size is told; else as much as *size holds is copied and *size is set to
// the record's size.
HRESULT AVIStreamReadFormat(PAVISTREAM stream, LONG position, void* format, LONG* size);
// Reads samples from 'start' (count AVISTREAMREAD_CONVENIENT: as many as fit); with a null
// buffer only the sizes are told. Reading at or past the end reads nothing and succeeds.
HRESULT AVIStreamRead(PAVISTREAM stream, LONG start, LONG samples, void* buffer, LONG bufferSize,
                      LONG* bytesRead, LONG* samplesRead);
LONG AVIStreamStart(PAVISTREAM stream);
LONG AVIStreamLength(PAVISTREAM stream);
// The sample shown at 'ms' from the stream's beginning, within start .. start + length; -1 for
// an unknown stream.
LONG AVIStreamTimeToSample(PAVISTREAM stream, LONG ms);
LONG AVIStreamSampleToTime(PAVISTREAM stream, LONG sample);
HRESULT AVIStreamBeginStreaming(PAVISTREAM stream, LONG start, LONG end, LONG rate);
HRESULT AVIStreamEndStreaming(PAVISTREAM stream);
ULONG AVIStreamRelease(PAVISTREAM stream);

// ---- frame decompression ----
// Frames as 16-bit (5-5-5) or 24-bit uncompressed bitmaps; null 'wanted' is 16-bit at the
// stream's size. Null when the stream has no pictures or the format is not one of those.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, const BITMAPINFOHEADER* wanted);
// The frame as a packed bitmap (the header, then the rows); valid until the next call or the
// close. Null outside the stream.
const BITMAPINFOHEADER* AVIStreamGetFrame(PGETFRAME frames, LONG position);
HRESULT AVIStreamGetFrameClose(PGETFRAME frames);

// ---- DrawDib ----
HDRAWDIB DrawDibOpen();
BOOL DrawDibClose(HDRAWDIB drawDib);
// Draws the bitmap (bits null: they follow the header) from the source rectangle into the
// context's surface at the destination, scaled by nearest pixel; widths and heights of -1 or 0
// mean the source's. Only 16- and 24-bit uncompressed bitmaps draw. The primary surface's
// picture is shown afterwards.
BOOL DrawDibDraw(HDRAWDIB drawDib, HDC dc, int xDst, int yDst, int dxDst, int dyDst,
                 const BITMAPINFOHEADER* header, const void* bits, int xSrc, int ySrc, int dxSrc,
                 int dySrc, UINT flags);

// ---- text ----
// TextOut of platform/gdi.h (the dialog font, black on white unless the context was told
// otherwise), recorded in the call log as well.
BOOL TextOutA(HDC dc, int x, int y, const char* text, int length);

// ---- tests ----
// A movie file's streams as declared by a test. Video frames are flat pictures of
// ScriptedFrameColour(n); audio samples are read from 'sound'.
struct AviScriptStream {
    AVISTREAMINFOA info;
    WAVEFORMATEX wave;           // for "auds"
    std::vector<uint8_t> sound;  // the audio stream's bytes, sample after sample
    bool failFrameOpen = false;  // no decompressor for the pictures
};
struct AviScriptFile {
    std::vector<AviScriptStream> streams;
};
// Declares the streams of a game path (which must still exist as a file to open).
void RegisterAviFile(const std::string& fileName, AviScriptFile file);
// The 5-5-5 colour of every pixel of scripted frame n.
uint16_t ScriptedFrameColour(LONG frame);
// One line per call ("open C:\MOVIE.AVI", "getframe 3", "drawdib 0 0 160 120", "text 0 0
// Skipped 2 frames", ...).
std::vector<std::string> VfwCallLog();
void ClearVfwCallLog();
// Forgets the declared files and the log.
void ResetVideoForWindows();
// Objects alive: files, streams, frame decompressors, DrawDib handles, and the device contexts
// of surfaces.
int LiveVfwObjects();
int AviFileInitCount();

}  // namespace plat
