// One media file played through the media control commands (platform/mci.h): opened with the
// device type its kind names, its length kept in milliseconds and, for video, in frames, its
// picture placed in the game's window, and played, paused, sought, stopped and closed. The
// movie dialog plays its DVD, MPEG and AVI movies through the one global instance.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/direct_draw_surface.h"
#include "platform/mci.h"
#include "platform/win_types.h"

// Kinds: 0 takes it from the file name's extension.
constexpr int kMciKindFromName = 0;
constexpr int kMciKindRuntime = 1;  // the device named by SetRuntimeDevice; none set: fails
constexpr int kMciKindAvi = 2;
constexpr int kMciKindMpeg = 3;
constexpr int kMciKindSequencer = 4;
constexpr int kMciKindWave = 5;
constexpr int kMciKindDvd = 6;
constexpr int kMciKindCdAudio = 7;

// States.
constexpr int kMciClosed = 0;
constexpr int kMciOpen = 1;
constexpr int kMciPlaying = 2;
constexpr int kMciStopped = 3;  // paused or stopped

constexpr int kMciFileNameSize = 128;
constexpr int kMciRuntimeTypeSize = 64;

// The MCIDISPLAY bits this object acts on.
constexpr int32_t kMciDisplayOwnWindow = 0x1;
constexpr int32_t kMciDisplayCropAsVideo = 0x40;
constexpr int32_t kMciDisplayNoFreeze = 0x200;

// The kind of a file name from its extension (".AVI", ".MPG", ".MDI", ".WAV", ".VOB", ".CDA",
// any case) within its last four characters; 0 when it has none of them.
int MciKindFromName(const char* name);

class MCIMedia {
public:
    // Closed.
    MCIMedia();
    // Opens when a name is given.
    MCIMedia(int kind, const char* name, plat::HWND parent, int x, int y, int width, int height,
             int centre);
    ~MCIMedia();
    MCIMedia(const MCIMedia&) = delete;
    MCIMedia& operator=(const MCIMedia&) = delete;

    // 1 opened, 0 failed. A device already open is closed first.
    int Open(int kind, const char* name, plat::HWND parent, int x, int y, int width, int height,
             int centre);
    int Reopen();
    // 1 when a device was closed.
    int Close();
    int Play(plat::HWND notify);
    int Pause(plat::HWND notify);
    // Not called by the game: a paused device playing on.
    int Resume(plat::HWND notify);
    int Rewind(plat::HWND notify);
    int SeekToFrame(int32_t frame, plat::HWND notify);
    int SeekToTime(int32_t ms, plat::HWND notify);
    int PlayFrom(int32_t ms, plat::HWND notify);
    int Stop(plat::HWND notify);
    int IsStopped();
    // The position, or -1.
    int32_t GetFramePosition(plat::HWND notify);
    int32_t GetTimePosition(plat::HWND notify);
    int PutDestination(int x, int y, int width, int height);
    int PutWindow(int x, int y, int width, int height);
    int SetAudioVolume(int volume);
    void CentreCrop();
    void Place(plat::HWND notify);
    void Freeze();
    void Unfreeze();

    // Not called by the game: pause a playing device, then seek from the position by a signed
    // step, held within 0 and the length: frames (video only) or milliseconds. 1, or 0 when a
    // command failed.
    int StepFrames(int32_t frames, plat::HWND notify);
    int StepTime(int32_t ms, plat::HWND notify);
    // Not called by the game: the audio volume (0-1000), its nominal level when 'nominal' is
    // set; -1 on failure.
    int32_t GetAudioVolume(int nominal);
    // Not called by the game: the window the device shows its picture in; none on failure.
    plat::HWND GetVideoWindow();

    // Not called by the game: "Start: 12" / "End: 12" / "Start: 12  End: 80" for a video's
    // frames, "Start: 1.500" for milliseconds of other kinds, " " when closed. 1 written whole;
    // 0 when the text does not fit, leaving the buffer empty (when it has room for the
    // terminator).
    int FormatStart(int32_t start, std::span<char> out) const;
    int FormatEnd(int32_t end, std::span<char> out) const;
    int FormatStartEnd(int32_t start, int32_t end, std::span<char> out) const;

    // Not called by the game: width and height of the source the device reported; 1 for an open
    // video, else 0 and 0 x 0.
    int GetSourceSize(int32_t& width, int32_t& height) const;
    // Not called by the game: the crop (x, y, width, height); 1 when one is set, else 0 and all
    // 0.
    int GetCrop(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    // Not called by the game: sets the crop; a placed picture is placed again, with it, by the
    // next operation.
    void SetCrop(int32_t x, int32_t y, int32_t width, int32_t height);

    // Not called by the game: the device type name and video flag that kind 1 opens with (cut
    // to 63 characters).
    void SetRuntimeDevice(const char* name, int video);
    const char* RuntimeDevice() const { return runtimeType_; }
    // Not called by the game: the free IsMciDeviceInstalled as a method.
    static int IsMciDeviceInstalled(const char* name);
    // Not called by the game: the installed digital-video devices, one by one; empty when none
    // is left, and the walk starts again on the next call.
    std::string FindFirstVideoDevice();
    std::string FindNextVideoDevice();

    // Not called by the game: the last error and its text (1 when the error is known).
    uint32_t GetLastError() const { return lastError_; }
    int GetErrorText(char* buffer, int size) const;

    int State() const { return state_; }
    int Kind() const { return kind_; }
    plat::MCIDEVICEID DeviceId() const { return deviceId_; }
    int32_t LengthMs() const { return lengthMs_; }
    int32_t LengthFrames() const { return lengthFrames_; }
    bool IsVideo() const { return video_; }
    bool IsPlaced() const { return placed_; }
    const char* FileName() const { return fileName_; }
    // x, y, width, height.
    plat::RECT Destination() const { return {x_, y_, width_, height_}; }
    plat::RECT Source() const { return source_; }
    plat::RECT Crop() const { return crop_; }
    bool CropSet() const { return cropSet_; }

private:
    // The seek that SeekToFrame and SeekToTime share, in that time format; 1 or 0.
    int SeekInFormat(plat::DWORD format, plat::DWORD setWait, int32_t to, plat::HWND notify);
    // Steps that Open and Reopen share: the device, the lengths, the source; 1 or 0.
    int OpenDevice();
    // Pauses when playing; then the position plus 'step', held within 0 and 'length'. Only
    // the seek that follows notifies. false when a command failed.
    bool StepTarget(int64_t step, int32_t length, bool frames, int32_t& to);
    // The result of a command that keeps its error.
    bool Send(plat::UINT command, plat::DWORD flags, void* record);
    // The flags of an optional notification, with the callback put in the record.
    template <typename Record>
    static plat::DWORD NotifyFlags(plat::HWND notify, Record& record) {
        if (!notify) return 0;
        record.callback = reinterpret_cast<plat::DWORD_PTR>(notify);
        return plat::MCI_NOTIFY;
    }
    void PlaceIfNeeded(plat::HWND notify);

    char fileName_[kMciFileNameSize] = {};
    uint32_t lastError_ = 0;
    int kind_ = 0;
    int state_ = kMciClosed;
    plat::MCIDEVICEID deviceId_ = 0;
    int32_t lengthMs_ = 0;
    int32_t lengthFrames_ = 0;
    plat::HWND parent_ = nullptr;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    plat::RECT source_{};
    bool video_ = false;
    bool placed_ = false;
    plat::RECT crop_{};  // x, y, width, height
    bool cropSet_ = false;
    int centre_ = 0;
    plat::DWORD enumIndex_ = 0;  // the last device number the walk looked at
    plat::DWORD enumCount_ = 0;  // 0: no walk under way
    char runtimeType_[kMciRuntimeTypeSize] = {};
    bool runtimeVideo_ = false;
};

// The one instance the movie dialog uses; closed until a movie opens it.
extern MCIMedia gMciMedia;

// Hands the display surface to the global instance's device (a DVD driver's extension); 1, or
// 0 with a debugger line.
int SetupMCISurface(plat::IDirectDrawSurface* surface, int unused);
// The new device id, or 0 (kind 1 and unknown kinds send nothing).
plat::MCIDEVICEID OpenMciDevice(int kind, plat::HWND parent, const char* name);
// 1 when a device type of that name is installed (any case).
int IsMciDeviceInstalled(const char* name);
