// An animation clip: a FLIC animation played frame by frame at a position on a target canvas,
// from a library member or a plain file. The area under the clip is saved first; the decoder
// takes transparent and shadow pixels from that background, and Draw puts it back. The library
// file stays open between clips of the same library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "media/flic_decoder.h"

class Canvas;
class FileManager;
struct FileEntry;

class AnimClip {
public:
    AnimClip() = default;
    ~AnimClip();
    AnimClip(const AnimClip&) = delete;
    AnimClip& operator=(const AnimClip&) = delete;

    // Releases the member and the decoder and closes the kept library file.
    void Close();
    // itemName null: libraryOrFile is a plain file. A member stored uncompressed is streamed
    // from the library unless loadWhole; otherwise it is read whole. The open flag (1: valid).
    int Open(const char* libraryOrFile, const char* itemName, Canvas* target, int32_t x, int32_t y,
             int32_t scale, int loadWhole);
    // Saves the target's area under the clip into the frame canvas (unless direct) and gives it
    // to the decoder as its background. 0 when not open or no frame canvas can be made.
    int Prepare(int direct);
    // Not called by the game: the caller's canvas becomes the frame canvas (it stays the
    // caller's).
    int SetFrameCanvas(Canvas* canvas);
    // Not called by the game: as Prepare(0), the background copied from source at
    // (x + dx, y + dy).
    int PrepareFrom(Canvas* source, int32_t dx, int32_t dy);
    // The next frame onto the target; 0 at the end of the counted frames (or when the frame
    // cannot be read), else 1.
    int Step(int keepPalette);
    // Not called by the game: the next frame onto another canvas at (x + dx, y + dy); the
    // decoder then draws on the target at (x, y) again.
    int StepAt(Canvas* canvas, int32_t dx, int32_t dy);
    // Not called by the game: the first frame when prepared and nothing is decoded yet.
    int ShowFirstFrame();
    // Not called by the game: the decoder stood at frame n (below the frame count).
    int SeekFrame(int32_t frame);
    // Frames decoded so far; -1 when not open.
    int GetFrameIndex() const;
    int Rewind();
    // Not called by the game: back to the first frame with its palette.
    int Restart();
    // Not called by the game: palette entries replaced, and the decoder's 256 entries of three
    // components (null and 0 when not open).
    int SetPaletteBGR(const uint8_t* triples, int32_t first, int32_t count);
    int SetPaletteRGB(const uint8_t* triples, int32_t first, int32_t count);
    void GetPalette(const uint8_t** entries, int32_t* count) const;
    // Puts the saved background back; 0 when there is none.
    int Draw();

    bool IsOpen() const { return open_; }
    bool IsPrepared() const { return prepared_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    FileEntry* LibraryFile() const { return libraryFile_; }
    Canvas* FrameCanvas() const { return frameCanvas_; }
    FlicDecoder* Decoder() const { return decoder_.get(); }

private:
    void CloseLibrary();
    void DropFrameCanvas();
    [[nodiscard]] bool OpenMember(const char* library, const char* itemName, int loadWhole);
    bool MakeFrameCanvas();
    // Copies the area of 'source' at (sx, sy) under the clip into the frame canvas.
    int SaveBackground(Canvas* source, int32_t sx, int32_t sy);

    bool open_ = false;
    bool prepared_ = false;
    bool frameCanvasGiven_ = false;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t scale_ = 256;
    std::unique_ptr<uint8_t[]> member_;
    std::unique_ptr<FlicDecoder> decoder_;
    Canvas* target_ = nullptr;
    Canvas* frameCanvas_ = nullptr;  // owned unless frameCanvasGiven_
    FileManager* files_ = nullptr;   // the manager the kept file came from
    FileEntry* libraryFile_ = nullptr;
    std::string libraryName_;
};
