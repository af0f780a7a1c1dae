/*
 * Drives one MCI device for one media file and keeps a small state that gates its commands. Open
 * picks a device type from the kind: the file extension, the settings' DVD type or a run-time
 * type. OpenDevice then reads the length in milliseconds and, for video, in frames along with the
 * source rectangle. Placing the video into the parent window waits for the first play, pause, seek
 * or position query, and that placing applies any crop set by CentreCrop or SetCrop. The device
 * keeps one time format, so each positional command sets its own before sending.
 */
#include "media/mci_media.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "platform/debug_output.h"
#include "platform/paths.h"

using namespace plat;

// The instance whose device SetupMCISurface addresses.
MCIMedia gMciMedia;

namespace {

struct KindRow {
    const char* extension;
    const char* type;
    bool video;
};

// Indexed by kind; kind 6's type comes from the settings.
constexpr KindRow kKinds[8] = {
    {nullptr, nullptr, false},   {nullptr, nullptr, false},    {".AVI", "avivideo", true},
    {".MPG", "mpegvideo", true}, {".MDI", "sequencer", false}, {".WAV", "waveaudio", false},
    {".VOB", "dvdvideo", true},  {".CDA", "cdaudio", false},
};

// Without user settings every display bit reads as clear.
int32_t DisplayFlags() {
    return pgUserSettings ? pgUserSettings->mciDisplay : 0;
}

const char* DvdType() {
    if (pgUserSettings && pgUserSettings->mpeg2Device[0]) return pgUserSettings->mpeg2Device;
    return "dvdvideo";
}

// Sends MCI_OPEN of 'name' with the device 'type'; a child window of 'parent' when asked.
MCIDEVICEID OpenTypedDevice(const char* type, bool childWindow, HWND parent, const char* name) {
    MCI_OPEN_PARMS open;
    open.deviceType = type;
    open.elementName = name;
    // MCI_WAIT makes the open synchronous, so the id is ready on return; a device id of 0 means
    // failure throughout.
    DWORD flags = MCI_OPEN_ELEMENT | MCI_OPEN_TYPE | MCI_WAIT;
    if (childWindow) {
        flags |= MCI_DGV_OPEN_PARENT | MCI_DGV_OPEN_WS;
        open.style = 0x40000000;  // a child window
        open.parent = parent;
    }
    if (mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&open)) != 0) return 0;
    return open.deviceId;
}

// The number of installed devices; false when the system cannot tell.
bool InstalledDeviceCount(DWORD& count) {
    count = 0;
    MCI_SYSINFO_PARMS info;
    // MCI_SYSINFO_QUANTITY writes the count as a DWORD into the return buffer, so the buffer is
    // the count itself.
    info.returnBuffer = reinterpret_cast<char*>(&count);
    info.returnSize = sizeof(count);
    return mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_QUANTITY,
                           reinterpret_cast<DWORD_PTR>(&info)) == 0;
}

// The name and type of installed device 'number' (from 1).
bool InstalledDevice(DWORD number, char (&name)[128], UINT& type) {
    name[0] = 0;
    MCI_SYSINFO_PARMS named;
    named.returnBuffer = name;
    named.returnSize = sizeof(name);
    named.number = number;
    if (mciSendCommandA(MCI_ALL_DEVICE_ID, MCI_SYSINFO, MCI_SYSINFO_NAME,
                        reinterpret_cast<DWORD_PTR>(&named)) != 0)
        return false;
    type = named.deviceType;
    return true;
}

// 'text' into 'out' when it fits whole; else 'out' is left empty.
int Deliver(const char* text, std::span<char> out) {
    if (out.empty()) return 0;
    // "Start: 12" needs 10 bytes with its terminator; a 9-byte span gets an empty string and 0.
    const size_t length = std::strlen(text);
    if (length >= out.size()) {
        out[0] = 0;
        return 0;
    }
    std::memcpy(out.data(), text, length + 1);
    return 1;
}

// "label: value": frames as they are, milliseconds as seconds with three decimals. The sign is
// written once, in front, so that -0.5 s reads "-0.500".
void ValueText(const char* label, bool frames, int32_t value, char (&text)[40]) {
    if (frames) {
        std::snprintf(text, sizeof(text), "%s: %d", label, value);
        return;
    }
    // Taken in 64 bits so that the magnitude of INT32_MIN fits; -1500 prints "-1.500" and 2047
    // prints "2.047".
    const int64_t magnitude = std::llabs(static_cast<int64_t>(value));
    std::snprintf(text, sizeof(text), "%s: %s%lld.%03lld", label, value < 0 ? "-" : "",
                  static_cast<long long>(magnitude / 1000),
                  static_cast<long long>(magnitude % 1000));
}

}  // namespace

// Returns 0 for null, short or unknown names, and never returns the run-time kind. "intro.mpg" has
// its dot in the last four characters, and ".mpg" matches the MPEG row's extension without case;
// "intro.mpeg" has no dot there and gives 0.
int MciKindFromName(const char* name) {
    if (!name) return 0;
    const size_t length = std::strlen(name);
    if (length < 4) return 0;
    // The dot is looked for in the last four characters only, never before the name.
    const char* dot = nullptr;
    for (const char* p = name + length - 4; *p; ++p) {
        if (*p == '.') {
            dot = p;
            break;
        }
    }
    if (!dot) return 0;
    for (int kind = kMciKindAvi; kind <= kMciKindCdAudio; ++kind) {
        if (EqualsNoCase(dot, kKinds[kind].extension)) return kind;
    }
    return 0;
}

// Only the DVD kind opens as a child window of 'parent', with its type from the settings; the
// other kinds ignore 'parent'.
MCIDEVICEID OpenMciDevice(int kind, HWND parent, const char* name) {
    if (kind < kMciKindAvi || kind > kMciKindCdAudio) return 0;
    if (kind == kMciKindDvd) return OpenTypedDevice(DvdType(), true, parent, name);
    return OpenTypedDevice(kKinds[kind].type, false, parent, name);
}

// Devices are numbered from 1 to the count and their names are compared without case; when the
// system gives no count, the result is 0.
int IsMciDeviceInstalled(const char* name) {
    if (!name) return 0;
    DWORD count = 0;
    if (!InstalledDeviceCount(count)) return 0;
    for (DWORD i = 1; i <= count; ++i) {
        char device[128];
        UINT type = 0;
        if (InstalledDevice(i, device, type) && EqualsNoCase(device, name)) return 1;
    }
    return 0;
}

// The int argument is unused; the surface is set on gMciMedia's device, whatever instance the
// caller holds.
int SetupMCISurface(IDirectDrawSurface* surface, int) {
    if (!surface) {
        OutputDebugString("invalid surface in SetupMCISurface\n");
        return 0;
    }
    MCI_SET_PARMS set;
    set.surface = surface;
    if (mciSendCommandA(gMciMedia.DeviceId(), MCI_SET, MCI_SET_SURFACE | MCI_WAIT,
                        reinterpret_cast<DWORD_PTR>(&set)) != 0) {
        OutputDebugString("MCI_SET SURFACE failed\n");
        return 0;
    }
    return 1;
}

MCIMedia::MCIMedia() = default;

MCIMedia::MCIMedia(int kind, const char* name, HWND parent, int x, int y, int width, int height,
                   int centre) {
    if (name) (void)Open(kind, name, parent, x, y, width, height, centre);
}

MCIMedia::~MCIMedia() {
    if (deviceId_) Close();
}

// Every command sent through here replaces lastError_, including commands whose result the caller
// ignores. GetErrorText therefore reports the latest one. Close, Freeze and Unfreeze send directly
// and leave it alone.
bool MCIMedia::Send(UINT command, DWORD flags, void* record) {
    lastError_ = mciSendCommandA(deviceId_, command, flags, reinterpret_cast<DWORD_PTR>(record));
    return lastError_ == 0;
}

int MCIMedia::Open(int kind, const char* name, HWND parent, int x, int y, int width, int height,
                   int centre) {
    // A second open would lose the first device for good.
    if (deviceId_) Close();
    parent_ = parent;
    kind_ = kind;
    std::snprintf(fileName_, sizeof(fileName_), "%s", name ? name : "");  // cut to 127
    cropSet_ = false;
    centre_ = centre;
    if (kind_ == kMciKindFromName) {
        kind_ = MciKindFromName(fileName_);
        if (kind_ == 0) return 0;
    }
    if (kind_ < kMciKindRuntime || kind_ > kMciKindCdAudio) return 0;
    // The run-time kind takes its video flag from the last SetRuntimeDevice, so that call must
    // come first.
    video_ = kind_ == kMciKindRuntime ? runtimeVideo_ : kKinds[kind_].video;
    x_ = x;
    y_ = y;
    // Negative sizes are replaced by the source size once OpenDevice has read it.
    width_ = width;
    height_ = height;
    return OpenDevice();
}

// Opens the same file and kind again. The picture is placed anew at the next command because Close
// cleared placed_, and sizes resolved by the first open stay resolved.
int MCIMedia::Reopen() {
    if (kind_ == 0) return 0;
    if (deviceId_) Close();
    return OpenDevice();
}

// The length query runs twice, in milliseconds and then in frames, reusing the status record so
// its item is still MCI_STATUS_LENGTH. A video device is left in frame format. A failed query
// closes the device and returns 0.
int MCIMedia::OpenDevice() {
    if (kind_ == kMciKindRuntime) {
        // Without a run-time device there is nothing to open it with.
        deviceId_ = runtimeType_[0] ? OpenTypedDevice(runtimeType_, false, parent_, fileName_) : 0;
    } else {
        deviceId_ = OpenMciDevice(kind_, parent_, fileName_);
    }
    if (deviceId_ == 0) return 0;
    MCI_SET_PARMS set;
    set.timeFormat = MCI_FORMAT_MILLISECONDS;
    (void)Send(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &set);
    MCI_STATUS_PARMS status;
    status.item = MCI_STATUS_LENGTH;
    if (!Send(MCI_STATUS, MCI_STATUS_ITEM, &status)) {
        Close();
        return 0;
    }
    lengthMs_ = static_cast<int32_t>(status.returnValue);
    if (video_) {
        set.timeFormat = MCI_FORMAT_FRAMES;
        (void)Send(MCI_SET, MCI_SET_TIME_FORMAT, &set);
        status.returnValue = 0;
        if (!Send(MCI_STATUS, MCI_STATUS_ITEM, &status)) {
            Close();
            return 0;
        }
        lengthFrames_ = static_cast<int32_t>(status.returnValue);
        MCI_DGV_RECT_PARMS where;
        if (!Send(MCI_WHERE, MCI_DGV_WHERE_SOURCE, &where)) {
            // The device would stay open with nobody to close it.
            const uint32_t error = lastError_;
            Close();
            lastError_ = error;
            return 0;
        }
        source_ = where.rect;
        // Either size being negative replaces both, taking the source rectangle's right and bottom
        // as width and height.
        if (width_ < 0 || height_ < 0) {
            width_ = source_.right;
            height_ = source_.bottom;
        }
    } else {
        lengthFrames_ = -1;
    }
    state_ = kMciOpen;
    return 1;
}

// Kind, file name, crop and lastError_ survive the close, which is what Reopen relies on. Returns
// 1 only when a device was actually open.
int MCIMedia::Close() {
    int closed = 0;
    if (deviceId_) {
        mciSendCommandA(deviceId_, MCI_CLOSE, 0, 0);
        closed = 1;
    }
    placed_ = false;
    deviceId_ = 0;
    lengthMs_ = 0;
    lengthFrames_ = 0;
    state_ = kMciClosed;
    return closed;
}

// Places once per open; SetCrop clears placed_ to force another placing.
void MCIMedia::PlaceIfNeeded(HWND notify) {
    if (video_ && parent_ && deviceId_ && !placed_) Place(notify);
}

// With the own-window display bit, the device gets a null window instead of the parent. The crop
// goes in as the video rectangle when own-window or crop-as-video is set, and as the source
// rectangle otherwise. The destination's right and bottom carry width and height, as MCI_PUT takes
// them. placed_ is set only after the destination put succeeds, so a failed placing is tried again
// at the next command.
void MCIMedia::Place(HWND) {
    if (!video_ || !parent_ || !deviceId_) return;
    const int32_t display = DisplayFlags();
    MCI_DGV_WINDOW_PARMS window;
    window.hwnd = (display & kMciDisplayOwnWindow) ? nullptr : parent_;
    (void)Send(MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window);
    if (cropSet_) {
        MCI_DGV_RECT_PARMS crop;
        crop.rect = crop_;
        const DWORD which = (display & (kMciDisplayOwnWindow | kMciDisplayCropAsVideo))
                                ? MCI_DGV_PUT_VIDEO
                                : MCI_DGV_PUT_SOURCE;
        (void)Send(MCI_PUT, MCI_DGV_RECT | which, &crop);
    }
    MCI_DGV_RECT_PARMS destination;
    destination.rect = RECT{x_, y_, width_, height_};
    if (!Send(MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION, &destination)) return;
    (void)Send(MCI_WINDOW, MCI_DGV_WINDOW_HWND, &window);
    placed_ = true;
}

int MCIMedia::Play(HWND notify) {
    if (state_ == kMciClosed) return 0;
    PlaceIfNeeded(notify);
    MCI_PLAY_PARMS play;
    const DWORD flags = NotifyFlags(notify, play);
    if (!Send(MCI_PLAY, flags, &play)) return 0;
    state_ = kMciPlaying;
    return 1;
}

// Places before testing the state, so a call that returns 0 may still place the picture. A pause
// counts as kMciStopped, the state Resume needs, and without a notify window the pause waits.
int MCIMedia::Pause(HWND notify) {
    PlaceIfNeeded(notify);
    if (state_ != kMciPlaying) return 0;
    MCI_GENERIC_PARMS pause;
    const DWORD flags = notify ? NotifyFlags(notify, pause) : MCI_WAIT;
    if (!Send(MCI_PAUSE, flags, &pause)) return 0;
    state_ = kMciStopped;
    return 1;
}

// Also restarts after a seek or Stop, since both leave the same state.
int MCIMedia::Resume(HWND notify) {
    if (state_ != kMciStopped) return 0;
    MCI_GENERIC_PARMS resume;
    const DWORD flags = NotifyFlags(notify, resume);
    if (!Send(MCI_RESUME, flags, &resume)) return 0;
    state_ = kMciPlaying;
    return 1;
}

// A seek from kMciOpen leaves the state open; only a playing device becomes stopped.
int MCIMedia::Rewind(HWND notify) {
    if (state_ == kMciClosed) return 0;
    PlaceIfNeeded(notify);
    MCI_SEEK_PARMS seek;
    const DWORD flags = MCI_SEEK_TO_START | MCI_WAIT | NotifyFlags(notify, seek);
    if (Send(MCI_SEEK, flags, &seek) && state_ == kMciPlaying) state_ = kMciStopped;
    return 1;  // as the game had it, whether the seek worked or not
}

int MCIMedia::SeekToFrame(int32_t frame, HWND notify) {
    if (state_ == kMciClosed || !video_) return 0;
    return SeekInFormat(MCI_FORMAT_FRAMES, 0, frame, notify);
}

int MCIMedia::SeekToTime(int32_t ms, HWND notify) {
    if (state_ == kMciClosed) return 0;
    return SeekInFormat(MCI_FORMAT_MILLISECONDS, MCI_WAIT, ms, notify);
}

// Sets the time format (the frame seek sets it without waiting), then seeks and waits.
int MCIMedia::SeekInFormat(DWORD format, DWORD setWait, int32_t to, HWND notify) {
    PlaceIfNeeded(notify);
    MCI_SET_PARMS set;
    set.timeFormat = format;
    (void)Send(MCI_SET, MCI_SET_TIME_FORMAT | setWait, &set);
    MCI_SEEK_PARMS seek;
    // Targets from StepFrames and StepTime arrive already clamped to 0..length.
    seek.to = static_cast<DWORD>(to);
    const DWORD flags = MCI_TO | MCI_WAIT | NotifyFlags(notify, seek);
    if (!Send(MCI_SEEK, flags, &seek)) return 0;
    // A successful seek leaves the device stopped, even one made from kMciOpen, so Resume can
    // start it.
    state_ = kMciStopped;
    return 1;
}

// Sets milliseconds first because a frame seek or query may have left frames. With MCI_WAIT the
// play returns only after the device has finished.
int MCIMedia::PlayFrom(int32_t ms, HWND notify) {
    if (state_ == kMciClosed) return 0;
    PlaceIfNeeded(notify);
    MCI_SET_PARMS set;
    set.timeFormat = MCI_FORMAT_MILLISECONDS;
    (void)Send(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &set);
    MCI_PLAY_PARMS play;
    play.from = static_cast<DWORD>(ms);
    const DWORD flags = MCI_FROM | MCI_WAIT | NotifyFlags(notify, play);
    if (!Send(MCI_PLAY, flags, &play)) return 0;
    state_ = kMciPlaying;
    return 1;
}

// A non-video device is never sent a stop and gets 0.
int MCIMedia::Stop(HWND notify) {
    if (state_ == kMciClosed || !video_) return 0;
    MCI_GENERIC_PARMS stop;
    const DWORD flags = MCI_WAIT | NotifyFlags(notify, stop);
    if (!Send(MCI_STOP, flags, &stop)) return 0;
    state_ = kMciStopped;
    return 1;
}

// Asks the device for its mode instead of reading state_, so it notices playback that ended by
// itself; any failure reads as not stopped.
int MCIMedia::IsStopped() {
    MCI_STATUS_PARMS status;
    status.item = MCI_STATUS_MODE;
    return Send(MCI_STATUS, MCI_STATUS_ITEM, &status) && status.returnValue == MCI_MODE_STOP ? 1
                                                                                             : 0;
}

// Returns -1 when closed, not video, or when the query fails. The format is set every time because
// the device keeps the last one used.
int32_t MCIMedia::GetFramePosition(HWND notify) {
    if (state_ == kMciClosed || !video_) return -1;
    PlaceIfNeeded(notify);
    MCI_SET_PARMS set;
    set.timeFormat = MCI_FORMAT_FRAMES;
    (void)Send(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &set);
    MCI_STATUS_PARMS status;
    status.item = MCI_STATUS_POSITION;
    const DWORD flags = MCI_STATUS_ITEM | MCI_WAIT | NotifyFlags(notify, status);
    if (!Send(MCI_STATUS, flags, &status)) return -1;
    return static_cast<int32_t>(status.returnValue);
}

int32_t MCIMedia::GetTimePosition(HWND notify) {
    if (state_ == kMciClosed) return -1;
    PlaceIfNeeded(notify);
    MCI_SET_PARMS set;
    set.timeFormat = MCI_FORMAT_MILLISECONDS;
    (void)Send(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &set);
    MCI_STATUS_PARMS status;
    status.item = MCI_STATUS_POSITION;
    const DWORD flags = MCI_STATUS_ITEM | MCI_WAIT | NotifyFlags(notify, status);
    if (!Send(MCI_STATUS, flags, &status)) return -1;
    return static_cast<int32_t>(status.returnValue);
}

// Moves the picture without updating x_, y_, width_ and height_, so a later placing, such as after
// SetCrop, restores the rectangle given to Open.
int MCIMedia::PutDestination(int x, int y, int width, int height) {
    if (!video_ || !parent_) return 0;
    MCI_DGV_RECT_PARMS put;
    put.rect = RECT{x, y, width, height};
    return Send(MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_DESTINATION, &put) ? 1 : 0;
}

int MCIMedia::PutWindow(int x, int y, int width, int height) {
    if (!video_ || !parent_) return 0;
    MCI_DGV_RECT_PARMS put;
    put.rect = RECT{x, y, width, height};
    return Send(MCI_PUT, MCI_DGV_RECT | MCI_DGV_PUT_WINDOW, &put) ? 1 : 0;
}

// The value is passed on unchecked; its range is the device's.
int MCIMedia::SetAudioVolume(int volume) {
    if (!video_ || !parent_) return 0;
    MCI_DGV_SETAUDIO_PARMS audio;
    audio.item = MCI_DGV_SETAUDIO_VOLUME;
    audio.value = static_cast<DWORD>(volume);
    return Send(MCI_SETAUDIO, MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE, &audio) ? 1 : 0;
}

// The crop is sent only at placing and this does not clear placed_, so after a placing it waits
// for SetCrop or a new open. Without centre_, a 720 by 576 source and a 640 by 480 size crop at
// 40, 48; a size at least as large as the source starts at 0.
void MCIMedia::CentreCrop() {
    if (!video_ || !parent_) return;
    const int32_t sourceWidth = source_.right - source_.left;
    const int32_t sourceHeight = source_.bottom - source_.top;
    if (centre_) {
        crop_.left = 10;
        crop_.right = 700;
    } else {
        crop_.left = width_ >= sourceWidth ? 0 : (sourceWidth - width_) / 2;
        crop_.right = width_;
    }
    crop_.top = height_ >= sourceHeight ? 0 : (sourceHeight - height_) / 2;
    crop_.bottom = height_;
    cropSet_ = true;
}

// Skipped when the settings forbid freezing; the command is sent directly, so lastError_ is
// untouched.
void MCIMedia::Freeze() {
    if ((DisplayFlags() & kMciDisplayNoFreeze) || !deviceId_) return;
    mciSendCommandA(deviceId_, MCI_FREEZE, 0, 0);
}

void MCIMedia::Unfreeze() {
    if ((DisplayFlags() & kMciDisplayNoFreeze) || !deviceId_) return;
    mciSendCommandA(deviceId_, MCI_UNFREEZE, 0, 0);
}

// The text of the last error recorded by Send; 0 when there is no buffer or MCI has no text for
// it.
int MCIMedia::GetErrorText(char* buffer, int size) const {
    if (!buffer || size <= 0) return 0;
    return mciGetErrorStringA(lastError_, buffer, static_cast<UINT>(size)) ? 1 : 0;
}

// A playing device is paused first, so a step always ends paused at the target. The target is the
// position plus step, clamped to 0..length, computed in 64 bits: position 480, step 50 and length
// 500 give 500, while position 100 and step -250 give 0.
bool MCIMedia::StepTarget(int64_t step, int32_t length, bool frames, int32_t& to) {
    if (state_ == kMciPlaying && !Pause(nullptr)) return false;
    const int32_t position = frames ? GetFramePosition(nullptr) : GetTimePosition(nullptr);
    if (position < 0) return false;
    to = static_cast<int32_t>(std::clamp<int64_t>(position + step, 0, std::max(length, 0)));
    return true;
}

int MCIMedia::StepFrames(int32_t frames, HWND notify) {
    if (state_ == kMciClosed || !video_) return 0;
    int32_t to = 0;
    if (!StepTarget(frames, lengthFrames_, true, to)) return 0;
    return SeekToFrame(to, notify);
}

int MCIMedia::StepTime(int32_t ms, HWND notify) {
    if (state_ == kMciClosed) return 0;
    int32_t to = 0;
    if (!StepTarget(ms, lengthMs_, false, to)) return 0;
    return SeekToTime(to, notify);
}

// A nonzero 'nominal' asks for the device's nominal volume instead of the current one.
int32_t MCIMedia::GetAudioVolume(int nominal) {
    if (state_ == kMciClosed) return -1;
    MCI_STATUS_PARMS status;
    status.item = MCI_DGV_STATUS_VOLUME;
    const DWORD flags = MCI_STATUS_ITEM | (nominal ? MCI_DGV_STATUS_NOMINAL : 0);
    if (!Send(MCI_STATUS, flags, &status)) return -1;
    return static_cast<int32_t>(status.returnValue);
}

HWND MCIMedia::GetVideoWindow() {
    if (state_ == kMciClosed) return nullptr;
    MCI_STATUS_PARMS status;
    status.item = MCI_DGV_STATUS_HWND;
    if (!Send(MCI_STATUS, MCI_STATUS_ITEM, &status)) return nullptr;
    return reinterpret_cast<HWND>(status.returnValue);
}

// A closed device gives a single blank; video values print as frames, others as seconds.
int MCIMedia::FormatStart(int32_t start, std::span<char> out) const {
    if (state_ == kMciClosed) return Deliver(" ", out);
    char text[40];
    ValueText("Start", video_, start, text);
    return Deliver(text, out);
}

int MCIMedia::FormatEnd(int32_t end, std::span<char> out) const {
    if (state_ == kMciClosed) return Deliver(" ", out);
    char text[40];
    ValueText("End", video_, end, text);
    return Deliver(text, out);
}

int MCIMedia::FormatStartEnd(int32_t start, int32_t end, std::span<char> out) const {
    if (state_ == kMciClosed) return Deliver(" ", out);
    char first[40];
    char second[40];
    ValueText("Start", video_, start, first);
    ValueText("End", video_, end, second);
    // Room for two 40-byte texts and the two-blank separator.
    char text[90];
    std::snprintf(text, sizeof(text), "%s  %s", first, second);
    return Deliver(text, out);
}

int MCIMedia::GetSourceSize(int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    if (state_ == kMciClosed || !video_) return 0;
    width = source_.right - source_.left;
    height = source_.bottom - source_.top;
    return 1;
}

int MCIMedia::GetCrop(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    // Width and height are read from right and bottom, where CentreCrop and SetCrop store them.
    const RECT crop = cropSet_ ? crop_ : RECT{};
    x = crop.left;
    y = crop.top;
    width = crop.right;
    height = crop.bottom;
    return cropSet_ ? 1 : 0;
}

void MCIMedia::SetCrop(int32_t x, int32_t y, int32_t width, int32_t height) {
    crop_ = RECT{x, y, width, height};
    cropSet_ = true;
    // A crop put only at the first placing would never reach a picture already placed.
    placed_ = false;
}

// Must come before opening the run-time kind; an empty name makes that open fail.
void MCIMedia::SetRuntimeDevice(const char* name, int video) {
    std::snprintf(runtimeType_, sizeof(runtimeType_), "%s", name ? name : "");  // cut to 63
    runtimeVideo_ = video != 0;
}

int MCIMedia::IsMciDeviceInstalled(const char* name) {
    return ::IsMciDeviceInstalled(name);
}

// Restarts the walk; later FindNextVideoDevice calls continue from enumIndex_.
std::string MCIMedia::FindFirstVideoDevice() {
    enumIndex_ = 0;
    enumCount_ = 0;
    return FindNextVideoDevice();
}

// Returns only digital-video devices. After the last one, an empty string comes back and the walk
// resets, so the next call starts over with a fresh count.
std::string MCIMedia::FindNextVideoDevice() {
    if (enumCount_ == 0) {
        enumIndex_ = 0;
        if (!InstalledDeviceCount(enumCount_)) enumCount_ = 0;
    }
    while (enumIndex_ < enumCount_) {
        ++enumIndex_;
        char name[128];
        UINT type = 0;
        if (InstalledDevice(enumIndex_, name, type) && type == MCI_DEVTYPE_DIGITAL_VIDEO)
            return name;
    }
    enumIndex_ = 0;
    enumCount_ = 0;
    return {};
}
