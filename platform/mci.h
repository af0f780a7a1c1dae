// The media control commands the game sends to play movies and other media: one call with a
// device id, a command number, flags and a parameter record, the historic numbers kept.
//
// Behind it are devices of our own. A device runs a media clock on the platform clock (virtual
// when headless): play, pause, stop and seek move a position in milliseconds, frames follow
// from the frame rate, the mode turns stopped (525) at the end and a play with notify posts
// MM_MCINOTIFY then. A file's length, frame count, frame rate and picture size come from the
// file itself through FFmpeg's libavformat where it is built in (or, for tests, from
// RegisterMciMedia); a video device also decodes its frames into the shown primary surface (or
// a surface handed over with the surface extension), scaled into its destination rectangle,
// and under the SDL back end plays the movie's sound. Installed device types, a failure per
// command and a log of every command can be set and read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/direct_draw_surface.h"
#include "platform/win_types.h"

namespace plat {

using MCIERROR = DWORD;
using MCIDEVICEID = UINT;

// Commands.
inline constexpr UINT MCI_OPEN = 0x0803;
inline constexpr UINT MCI_CLOSE = 0x0804;
inline constexpr UINT MCI_PLAY = 0x0806;
inline constexpr UINT MCI_SEEK = 0x0807;
inline constexpr UINT MCI_STOP = 0x0808;
inline constexpr UINT MCI_PAUSE = 0x0809;
inline constexpr UINT MCI_SET = 0x080D;
inline constexpr UINT MCI_SYSINFO = 0x0810;
inline constexpr UINT MCI_STATUS = 0x0814;
inline constexpr UINT MCI_WINDOW = 0x0841;
inline constexpr UINT MCI_PUT = 0x0842;
inline constexpr UINT MCI_WHERE = 0x0843;
inline constexpr UINT MCI_FREEZE = 0x0844;
inline constexpr UINT MCI_UNFREEZE = 0x0845;
inline constexpr UINT MCI_RESUME = 0x0855;
inline constexpr UINT MCI_SETAUDIO = 0x0873;

inline constexpr MCIDEVICEID MCI_ALL_DEVICE_ID = 0xFFFF;

// Flags.
inline constexpr DWORD MCI_NOTIFY = 0x1;
inline constexpr DWORD MCI_WAIT = 0x2;
inline constexpr DWORD MCI_FROM = 0x4;
inline constexpr DWORD MCI_TO = 0x8;
inline constexpr DWORD MCI_SEEK_TO_START = 0x100;
inline constexpr DWORD MCI_SEEK_TO_END = 0x200;
inline constexpr DWORD MCI_STATUS_ITEM = 0x100;
inline constexpr DWORD MCI_SYSINFO_QUANTITY = 0x100;
inline constexpr DWORD MCI_OPEN_ELEMENT = 0x200;
inline constexpr DWORD MCI_SYSINFO_NAME = 0x400;
inline constexpr DWORD MCI_SET_TIME_FORMAT = 0x400;
inline constexpr DWORD MCI_OPEN_TYPE = 0x2000;
inline constexpr DWORD MCI_DGV_RECT = 0x10000;
inline constexpr DWORD MCI_DGV_PUT_SOURCE = 0x20000;
inline constexpr DWORD MCI_DGV_WHERE_SOURCE = 0x20000;
inline constexpr DWORD MCI_DGV_PUT_DESTINATION = 0x40000;
inline constexpr DWORD MCI_DGV_WHERE_DESTINATION = 0x40000;
inline constexpr DWORD MCI_DGV_PUT_VIDEO = 0x100000;
inline constexpr DWORD MCI_DGV_PUT_WINDOW = 0x200000;
inline constexpr DWORD MCI_DGV_WINDOW_HWND = 0x10000;
inline constexpr DWORD MCI_DGV_OPEN_WS = 0x10000;
inline constexpr DWORD MCI_DGV_OPEN_PARENT = 0x20000;
inline constexpr DWORD MCI_DGV_SETAUDIO_ITEM = 0x800000;
inline constexpr DWORD MCI_DGV_SETAUDIO_VALUE = 0x1000000;
// A DVD driver's extension of MCI_SET: the record's surface word holds a display surface to
// draw into. Only the DVD device type takes it.
inline constexpr DWORD MCI_SET_SURFACE = 0x10000;
// MCI_STATUS of a video device: the item's nominal (default) value, not its present one.
inline constexpr DWORD MCI_DGV_STATUS_NOMINAL = 0x20000;

// Time formats, status items, modes.
inline constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
inline constexpr DWORD MCI_FORMAT_FRAMES = 3;
inline constexpr DWORD MCI_STATUS_LENGTH = 1;
inline constexpr DWORD MCI_STATUS_POSITION = 2;
inline constexpr DWORD MCI_STATUS_MODE = 4;
inline constexpr DWORD MCI_DGV_STATUS_HWND = 0x4001;
inline constexpr DWORD MCI_DGV_STATUS_VOLUME = 0x4019;
inline constexpr DWORD MCI_DGV_SETAUDIO_VOLUME = 0x4002;
inline constexpr DWORD MCI_MODE_NOT_READY = 524;
inline constexpr DWORD MCI_MODE_STOP = 525;
inline constexpr DWORD MCI_MODE_PLAY = 526;
inline constexpr DWORD MCI_MODE_SEEK = 528;
inline constexpr DWORD MCI_MODE_PAUSE = 529;
// Device types, as MCI_SYSINFO reports them with a name.
inline constexpr UINT MCI_DEVTYPE_CD_AUDIO = 516;
inline constexpr UINT MCI_DEVTYPE_DIGITAL_VIDEO = 520;
inline constexpr UINT MCI_DEVTYPE_OTHER = 521;
inline constexpr UINT MCI_DEVTYPE_WAVEFORM_AUDIO = 522;
inline constexpr UINT MCI_DEVTYPE_SEQUENCER = 523;

// The notification a command with MCI_NOTIFY posts to its callback window: wParam one of the
// codes, lParam the device id.
inline constexpr UINT MM_MCINOTIFY = 0x3B9;
inline constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 1;
inline constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 2;
inline constexpr WPARAM MCI_NOTIFY_ABORTED = 4;
inline constexpr WPARAM MCI_NOTIFY_FAILURE = 8;

// Errors.
inline constexpr MCIERROR MCIERR_BASE = 256;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = MCIERR_BASE + 1;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = MCIERR_BASE + 5;
inline constexpr MCIERROR MCIERR_HARDWARE = MCIERR_BASE + 6;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = MCIERR_BASE + 7;
inline constexpr MCIERROR MCIERR_DEVICE_OPEN = MCIERR_BASE + 9;
inline constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = MCIERR_BASE + 10;
inline constexpr MCIERROR MCIERR_MISSING_PARAMETER = MCIERR_BASE + 17;
inline constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = MCIERR_BASE + 18;
inline constexpr MCIERROR MCIERR_FILE_NOT_FOUND = MCIERR_BASE + 19;
inline constexpr MCIERROR MCIERR_DEVICE_NOT_READY = MCIERR_BASE + 20;
inline constexpr MCIERROR MCIERR_OUTOFRANGE = MCIERR_BASE + 26;
inline constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = MCIERR_BASE + 28;
inline constexpr MCIERROR MCIERR_INVALID_FILE = MCIERR_BASE + 40;
inline constexpr MCIERROR MCIERR_NO_WINDOW = MCIERR_BASE + 90;

// Parameter records. Every record starts with the callback window of MCI_NOTIFY.
struct MCI_GENERIC_PARMS {
    DWORD_PTR callback = 0;
};

struct MCI_OPEN_PARMS {
    DWORD_PTR callback = 0;
    MCIDEVICEID deviceId = 0;  // out
    const char* deviceType = nullptr;
    const char* elementName = nullptr;
    const char* alias = nullptr;
    DWORD style = 0;        // MCI_DGV_OPEN_WS
    HWND parent = nullptr;  // MCI_DGV_OPEN_PARENT
};

struct MCI_PLAY_PARMS {
    DWORD_PTR callback = 0;
    DWORD from = 0;
    DWORD to = 0;
};

struct MCI_SEEK_PARMS {
    DWORD_PTR callback = 0;
    DWORD to = 0;
};

struct MCI_SET_PARMS {
    DWORD_PTR callback = 0;
    DWORD timeFormat = 0;
    DWORD audio = 0;
    IDirectDrawSurface* surface = nullptr;  // MCI_SET_SURFACE
};

struct MCI_STATUS_PARMS {
    DWORD_PTR callback = 0;
    DWORD_PTR returnValue = 0;  // out
    DWORD item = 0;
    DWORD track = 0;
};

// MCI_WHERE fills 'rect' with left, top, width, height; MCI_PUT reads x, y, width, height.
struct MCI_DGV_RECT_PARMS {
    DWORD_PTR callback = 0;
    RECT rect;
};

struct MCI_DGV_WINDOW_PARMS {
    DWORD_PTR callback = 0;
    HWND hwnd = nullptr;
    UINT cmdShow = 0;
    const char* text = nullptr;
};

struct MCI_DGV_SETAUDIO_PARMS {
    DWORD_PTR callback = 0;
    DWORD item = 0;
    DWORD value = 0;
    DWORD over = 0;
    const char* algorithm = nullptr;
    const char* quality = nullptr;
};

struct MCI_SYSINFO_PARMS {
    DWORD_PTR callback = 0;
    char* returnBuffer = nullptr;  // QUANTITY writes a DWORD here, NAME the name
    DWORD returnSize = 0;
    DWORD number = 0;
    UINT deviceType = 0;  // out: NAME sets the named device's MCI_DEVTYPE_
};

// Sends a command; 0 on success, else an MCIERR_ code. 'param' points to the command's record.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR param);
// The text of an error into 'buffer' (cut to size - 1); FALSE for an unknown code.
BOOL mciGetErrorStringA(MCIERROR error, char* buffer, UINT size);

// Brings every playing device up to the clock: ends and notifies at the end, shows the frame of
// the current position. The message queue calls it on every look for messages.
void UpdateMciDevices();

// ---- Configuration and record, for set-up and tests ----

// What a device knows of its file.
struct MciMediaInfo {
    uint32_t lengthMs = 0;
    int32_t frames = -1;  // -1: no picture
    double framesPerSecond = 0;
    int width = 0;
    int height = 0;
};

// One installed device: the type name that opens it and what kind of device it is. The type
// decides how it plays: waveform audio and sequencer devices play sound, CD audio never opens,
// any other plays video.
struct MciInstalledDevice {
    std::string name;
    UINT deviceType = MCI_DEVTYPE_DIGITAL_VIDEO;
};

// The device types that open (compared without regard to case), in the order MCI_SYSINFO
// names them. Defaults: avivideo, mpegvideo, dvdvideo, sequencer, waveaudio, cdaudio.
// SetInstalledMciDevices gives each name the type its standard name has (sequencer, waveaudio,
// cdaudio), any other name digital video; SetMciDeviceTable sets the types as given.
void SetInstalledMciDevices(std::vector<std::string> types);
void SetMciDeviceTable(std::vector<MciInstalledDevice> devices);
std::vector<std::string> InstalledMciDevices();
// The type a device name gets without a table that says otherwise.
UINT DefaultMciDeviceType(const std::string& name);

// Declares what a file holds without reading it (the file must still exist). Keyed by the
// element name as the game passes it, without regard to case; an empty info removes it.
void RegisterMciMedia(const std::string& elementName, const MciMediaInfo& info);
void ClearMciMedia();

// Makes every later 'command' fail with 'error' (0 stops it).
void SetMciCommandFailure(UINT command, MCIERROR error);
// Every command sent, oldest first (bounded), as "<command> dev <id> flags <hex> ..." lines.
std::vector<std::string> MciCommandLog();
void ClearMciCommandLog();
// Devices open now.
int OpenMciDeviceCount();
// Frames a device has shown since it opened (0 for an unknown id).
int MciFramesShown(MCIDEVICEID device);

// Puts configuration back to the defaults, closing every device: installed types, media,
// failures, log. For tests.
void ResetMci();

}  // namespace plat
