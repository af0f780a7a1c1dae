/*
 * Emulates the MCI command interface for video, wave and sequencer devices, over one process-wide
 * state reached through M() and guarded by its recursive mutex. mciSendCommandA takes the lock,
 * logs the command and returns any failure injected for it. It then sends open, sysinfo and close
 * to their handlers and every other command to DeviceCommand on the open device. Playback follows
 * the platform clock: Update moves a playing device's position from its anchors, ends the play
 * with a notification, queues decoded sound and redraws the picture. Update runs before each
 * device command and, through UpdateMciDevices, on every open device.
 */
#include "platform/mci.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display_surfaces.h"
#include "platform/messages.h"
#include "platform/midi_file.h"
#include "platform/movie_decoder.h"
#include "platform/movie_sound.h"
#include "platform/paths.h"

namespace plat {

#ifndef WARDHALL_HAVE_FFMPEG
// Without FFmpeg no decoder opens. ReadMedia then rejects any file that has no registered info and
// is not for a sequencer device, which reads it as MIDI.
std::unique_ptr<MovieDecoder> OpenMovieDecoder(const std::string&,
                                               std::initializer_list<MovieContainer>) {
    return nullptr;
}
#endif
#ifndef WARDHALL_HAVE_SDL
// Without SDL there is no sound output. Devices play silently, still timed by the clock.
std::unique_ptr<MovieSoundOut> OpenMovieSound() {
    return nullptr;
}
#endif

namespace {

// Log drops the oldest line once more than 4096 are kept.
constexpr size_t kLogLimit = 4096;
// An MCI_WAIT play sleeps in steps of this many milliseconds of the platform clock.
constexpr uint32_t kWaitStepMs = 10;

// The volume a device opens with, the whole of its 0-1000 range.
constexpr DWORD kNominalVolume = 1000;

const std::vector<std::string> kDefaultDevices = {"avivideo",  "mpegvideo", "dvdvideo",
                                                  "sequencer", "waveaudio", "cdaudio"};

enum class DeviceClass { Video, Wave, Sequencer, Disc };

// One open device. Positions are kept in milliseconds; ToFormat and FromFormat convert to and from
// frames at the command boundary.
struct Device {
    MCIDEVICEID id = 0;
    std::string type;
    std::string element;
    DeviceClass kind = DeviceClass::Video;
    bool dvd = false;  // takes the surface extension
    MciMediaInfo info;
    DWORD timeFormat = MCI_FORMAT_MILLISECONDS;
    DWORD mode = MCI_MODE_STOP;
    uint32_t positionMs = 0;
    // While playing, the position is anchorPosition plus the clock time elapsed since anchorClock.
    // StartPlay sets both anchors.
    uint32_t anchorClock = 0;
    uint32_t anchorPosition = 0;
    // The millisecond position where the play stops, clamped to the length.
    uint32_t playTo = 0;
    HWND notifyWindow = nullptr;  // a play's pending notification
    HWND window = nullptr;        // 0: the device's own window
    HWND parent = nullptr;
    // The RECT fields hold x, y, width and height here, not left, top, right and bottom.
    RECT crop{};  // x, y, w, h of the picture shown; w 0: the whole picture
    RECT destination{};
    bool haveDestination = false;
    RECT windowRect{};
    bool frozen = false;
    DWORD volume = kNominalVolume;
    IDirectDrawSurface* surface = nullptr;
    std::unique_ptr<MovieDecoder> decoder;
    std::unique_ptr<MovieSoundOut> sound;
    // The position the decoder was last advanced to. A smaller position makes Update seek the
    // decoder back first.
    uint32_t decodedMs = 0;
    // -1 forces Update to redraw. MCI_PUT and MCI_SEEK reset it to -1.
    int shownFrame = -1;
    // Counted by ShowPicture after each successful lock, and read by MciFramesShown.
    int framesShown = 0;
    bool started = false;  // pictures show from the first play on, once placed
};

// Types come from DefaultMciDeviceType, so "dvdvideo", "avivideo" and "mpegvideo" all come out as
// digital video.
std::vector<MciInstalledDevice> DefaultTable() {
    std::vector<MciInstalledDevice> table;
    for (const std::string& name : kDefaultDevices)
        table.push_back({name, DefaultMciDeviceType(name)});
    return table;
}

struct Mci {
    std::recursive_mutex mutex;
    std::vector<MciInstalledDevice> installed = DefaultTable();
    std::map<std::string, MciMediaInfo> media;  // upper-case element name
    // A nonzero entry makes mciSendCommandA return that error for the command before doing
    // anything.
    std::map<UINT, MCIERROR> failures;
    std::map<MCIDEVICEID, std::unique_ptr<Device>> devices;
    MCIDEVICEID nextId = 1;
    std::deque<std::string> log;
};

// Allocated once and never freed.
Mci& M() {
    static Mci* mci = new Mci();
    return *mci;
}

// Mirrors devices.size() so that UpdateMciDevices can skip taking the mutex when nothing is open.
// It is written under the mutex after each open and close.
std::atomic<int> gOpenDevices{0};

void Log(Mci& m, const char* format, ...) __attribute__((format(printf, 2, 3)));
// vsnprintf cuts longer text at 299 characters.
void Log(Mci& m, const char* format, ...) {
    char text[300];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m.log.emplace_back(text);
    if (m.log.size() > kLogLimit) m.log.pop_front();
}

const char* CommandName(UINT command) {
    switch (command) {
        case MCI_OPEN:
            return "open";
        case MCI_CLOSE:
            return "close";
        case MCI_PLAY:
            return "play";
        case MCI_SEEK:
            return "seek";
        case MCI_STOP:
            return "stop";
        case MCI_PAUSE:
            return "pause";
        case MCI_SET:
            return "set";
        case MCI_SYSINFO:
            return "sysinfo";
        case MCI_STATUS:
            return "status";
        case MCI_WINDOW:
            return "window";
        case MCI_PUT:
            return "put";
        case MCI_WHERE:
            return "where";
        case MCI_FREEZE:
            return "freeze";
        case MCI_UNFREEZE:
            return "unfreeze";
        case MCI_RESUME:
            return "resume";
        case MCI_SETAUDIO:
            return "setaudio";
        default:
            return "unknown";
    }
}

// The installed device of that type name, or none.
const MciInstalledDevice* Installed(const Mci& m, const std::string& type) {
    auto it = std::find_if(m.installed.begin(), m.installed.end(),
                           [&](const MciInstalledDevice& d) { return EqualsNoCase(d.name, type); });
    // The match ignores case; with duplicate names, the first one wins.
    return it == m.installed.end() ? nullptr : &*it;
}

// True for any name outside these five, such as "dvdvideo" or a name installed at run time. Open
// uses it to mark the video devices that accept MCI_SET_SURFACE.
bool StandardType(const std::string& type) {
    for (const char* t : {"avivideo", "mpegvideo", "sequencer", "waveaudio", "cdaudio"}) {
        if (EqualsNoCase(type, t)) return false;
    }
    return true;
}

void Notify(HWND window, WPARAM code, MCIDEVICEID id) {
    // MM_MCINOTIFY carries the code in wParam and the device id in lParam. A null window posts
    // nothing.
    if (window) PostMessage(window, MM_MCINOTIFY, code, static_cast<LPARAM>(id));
}

HWND CallbackWindow(DWORD_PTR param) {
    if (!param) return nullptr;
    // Reads the callback field through the MCI_GENERIC_PARMS layout, so 'param' must point to a
    // structure that begins that way.
    return reinterpret_cast<HWND>(reinterpret_cast<const MCI_GENERIC_PARMS*>(param)->callback);
}

uint32_t Now() {
    return GetBackend().GetClock().NowMs();
}

uint32_t LengthMs(const Device& d) {
    return d.info.lengthMs;
}

// Milliseconds to the device's time format and back.
DWORD ToFormat(const Device& d, uint32_t ms) {
    if (d.timeFormat != MCI_FORMAT_FRAMES || d.info.framesPerSecond <= 0) return ms;
    // At 25 fps, 1000 ms gives floor(25.000001) = 25, capped at the frame count when it is known.
    // The 1e-6 stops an exact product that floating point computes just under a whole number from
    // dropping a frame.
    const auto frame = static_cast<DWORD>(std::floor(ms * d.info.framesPerSecond / 1000.0 + 1e-6));
    return d.info.frames >= 0 ? std::min<DWORD>(frame, static_cast<DWORD>(d.info.frames)) : frame;
}

uint32_t FromFormat(const Device& d, DWORD value) {
    if (d.timeFormat != MCI_FORMAT_FRAMES || d.info.framesPerSecond <= 0) return value;
    // Rounds to the nearest millisecond: at 25 fps, frame 10 gives 400 ms.
    return static_cast<uint32_t>(std::lround(value * 1000.0 / d.info.framesPerSecond));
}

// Ends a pending play notification with 'code'.
void EndNotify(Device& d, WPARAM code) {
    if (d.notifyWindow) Notify(d.notifyWindow, code, d.id);
    // Clearing the window means each play notifies at most once.
    d.notifyWindow = nullptr;
}

// Draws the current picture into the target surface, scaled from the crop to the destination.
void ShowPicture(Device& d) {
    if (!d.decoder) return;
    const std::vector<uint16_t>& picture = d.decoder->Picture();
    const MovieFileInfo& info = d.decoder->Info();
    if (picture.empty() || info.width <= 0 || info.height <= 0) return;
    // The target is the surface given by MCI_SET_SURFACE, or else the shown primary surface. Only
    // the primary surface is presented after drawing.
    IDirectDrawSurface* target = d.surface ? d.surface : ShownPrimarySurface();
    if (!target) return;
    DDSURFACEDESC desc;
    if (target->Lock(&desc, DDLOCK_WAIT) != DD_OK) return;
    if (desc.bitCount == 16 && desc.surface) {
        // A green mask of 0x03E0 means 5-5-5. The conversion below shifts red and green right one
        // bit and keeps blue, which reads each pixel as 5-6-5.
        const bool rgb555 = desc.greenMask == 0x03E0;
        // The source rectangle (x, y, w, h) is clipped to the frame and stretched over the
        // destination: a crop larger than the frame never reads beyond it.
        RECT src = d.crop;
        // A crop with no width or height means the whole picture.
        if (src.right <= 0 || src.bottom <= 0) src = RECT{0, 0, info.width, info.height};
        const int32_t left = std::clamp<int32_t>(src.left, 0, info.width);
        const int32_t top = std::clamp<int32_t>(src.top, 0, info.height);
        const auto right = std::min<int64_t>(int64_t{src.left} + src.right, info.width);
        // For a 320x240 frame with crop {300, 0, 100, 240}: left 300, right min(400, 320) = 320,
        // width 20. The 64-bit sums cannot overflow.
        const auto bottom = std::min<int64_t>(int64_t{src.top} + src.bottom, info.height);
        src =
            RECT{left, top, static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top)};
        // A crop lying wholly outside the frame falls back to the whole picture.
        if (src.right <= 0 || src.bottom <= 0) src = RECT{0, 0, info.width, info.height};
        // Without an MCI_PUT destination, the picture is stretched over the whole surface.
        RECT dst = d.haveDestination ? d.destination
                                     : RECT{0, 0, static_cast<int32_t>(desc.width),
                                            static_cast<int32_t>(desc.height)};
        // Invariant per row: the source row is fixed; columns step through the crop.
        for (int32_t y = 0; y < dst.bottom; ++y) {
            const int32_t ty = dst.top + y;
            // Rows and, below, columns that land off the surface are skipped, so the destination
            // may extend past it.
            if (ty < 0 || ty >= static_cast<int32_t>(desc.height)) continue;
            // Nearest-neighbour scaling: a 240-row crop drawn over 480 rows uses each source row
            // twice.
            const int32_t sy =
                std::clamp<int32_t>(src.top + y * src.bottom / dst.bottom, 0, info.height - 1);
            const uint16_t* in = picture.data() + static_cast<size_t>(sy) * info.width;
            auto* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.surface) +
                                                    static_cast<ptrdiff_t>(ty) * desc.pitch);
            for (int32_t x = 0; x < dst.right; ++x) {
                const int32_t tx = dst.left + x;
                if (tx < 0 || tx >= static_cast<int32_t>(desc.width)) continue;
                const int32_t sx =
                    std::clamp<int32_t>(src.left + x * src.right / dst.right, 0, info.width - 1);
                const uint16_t p = in[sx];
                out[tx] = rgb555 ? static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F)) : p;
            }
        }
    }
    // framesShown counts every locked frame, including one on a surface that is not 16-bit and so
    // is left undrawn.
    target->Unlock(nullptr);
    ++d.framesShown;
    if (!d.surface) PresentDisplay();
}

// Moves the device to the clock: the position, the end of a play, the picture and the sound.
void Update(Device& d) {
    if (d.mode == MCI_MODE_PLAY) {
        // The unsigned subtraction still gives the right elapsed time when the 32-bit clock wraps.
        // The 64-bit sum below cannot overflow before it is compared with playTo.
        const uint32_t elapsed = Now() - d.anchorClock;
        const uint64_t position = static_cast<uint64_t>(d.anchorPosition) + elapsed;
        if (position >= d.playTo) {
            d.positionMs = d.playTo;
            d.mode = MCI_MODE_STOP;
            if (d.sound) d.sound->Pause(true);
            // Reaching playTo stops the device, pauses its sound and posts MCI_NOTIFY_SUCCESSFUL
            // to any window waiting on the play.
            EndNotify(d, MCI_NOTIFY_SUCCESSFUL);
        } else {
            d.positionMs = static_cast<uint32_t>(position);
        }
    }
    if (!d.decoder) return;
    // The decoder only advances forward, so going back needs a seek first.
    if (d.positionMs < d.decodedMs) d.decoder->Seek(d.positionMs);
    const bool changed = d.decoder->AdvanceTo(d.positionMs);
    d.decodedMs = d.positionMs;
    std::vector<int16_t> sound;
    // Decoded sound is taken on every update, so sound decoded while paused or stopped is
    // discarded, never queued later.
    d.decoder->TakeSound(sound);
    if (d.sound && d.mode == MCI_MODE_PLAY && !sound.empty()) {
        for (int16_t& s : sound)
            s = static_cast<int16_t>(s * static_cast<int>(d.volume) / 1000);
        d.sound->Queue(sound);
    }
    // Pictures are drawn only by video devices, only when not frozen, and only after their first
    // play.
    if (d.kind != DeviceClass::Video || d.frozen || !d.started) return;
    // At 25 fps, a position of 1000 ms is frame 25. A rate of 0 keeps the frame at 0, so only a
    // decoder change redraws.
    const int frame = d.info.framesPerSecond > 0
                          ? static_cast<int>(d.positionMs * d.info.framesPerSecond / 1000.0)
                          : 0;
    if (changed || frame != d.shownFrame) {
        d.shownFrame = frame;
        ShowPicture(d);
    }
}

// What is known of a file: declared for tests, or read from it.
MCIERROR ReadMedia(Mci& m, Device& d, const std::string& element) {
    HostPath host;
    // The file must exist as a non-directory even when info for it is registered.
    if (ResolveHostPath(element, host) != ERROR_SUCCESS || !host.exists || host.isDirectory)
        return MCIERR_FILE_NOT_FOUND;
    // Registered info is matched by upper-cased name and replaces decoding. No decoder opens, so
    // such a device draws nothing and plays no sound.
    auto declared = m.media.find(AsciiUpper(element));
    if (declared != m.media.end()) {
        d.info = declared->second;
        return 0;
    }
    if (d.kind == DeviceClass::Sequencer) {
        // A sequencer reads only the song's length from the MIDI file.
        std::ifstream in(host.path, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
        MidiSong song;
        std::string error;
        if (!ParseMidiFile(bytes, song, error)) return MCIERR_INVALID_FILE;
        d.info.lengthMs = song.lengthMs;
        return 0;
    }
    // The wave device plays sound files, the AVI device AVI files, the MPEG and DVD devices (and
    // any named at run time) MPEG streams and AVI files.
    if (d.kind == DeviceClass::Wave) {
        d.decoder = OpenMovieDecoder(host.path, {MovieContainer::Wave});
    } else if (EqualsNoCase(d.type, "avivideo")) {
        d.decoder = OpenMovieDecoder(host.path, {MovieContainer::Avi});
    } else {
        d.decoder = OpenMovieDecoder(
            host.path, {MovieContainer::Mpeg, MovieContainer::MpegVideo, MovieContainer::Avi});
    }
    if (!d.decoder) return MCIERR_INVALID_FILE;
    const MovieFileInfo& f = d.decoder->Info();
    d.info.lengthMs = f.lengthMs;
    if (d.kind == DeviceClass::Video) {
        // A video file whose decoder cannot count its frames is rejected.
        if (f.frames < 0) return MCIERR_INVALID_FILE;
        d.info.frames = f.frames;
        d.info.framesPerSecond = f.framesPerSecond;
        d.info.width = f.width;
        d.info.height = f.height;
    }
    // Sound output opens only under the SDL back end.
    if (f.hasSound && GetBackend().Kind() == BackendKind::Sdl) d.sound = OpenMovieSound();
    return 0;
}

MCIERROR Open(Mci& m, DWORD flags, MCI_OPEN_PARMS* p) {
    // The type is checked before the element, so a CD audio open fails with "not ready" whatever
    // element it names.
    if (!p || !(flags & MCI_OPEN_TYPE) || !p->deviceType) return MCIERR_MISSING_PARAMETER;
    const std::string type = p->deviceType;
    const MciInstalledDevice* installed = Installed(m, type);
    if (!installed) return MCIERR_INVALID_DEVICE_NAME;
    auto d = std::make_unique<Device>();
    d->type = type;
    if (installed->deviceType == MCI_DEVTYPE_WAVEFORM_AUDIO) {
        d->kind = DeviceClass::Wave;
    } else if (installed->deviceType == MCI_DEVTYPE_SEQUENCER) {
        d->kind = DeviceClass::Sequencer;
    } else if (installed->deviceType == MCI_DEVTYPE_CD_AUDIO) {
        return MCIERR_DEVICE_NOT_READY;  // there is no disc drive to play from
    }
    // Marks video devices of any type outside the standard five; only these take MCI_SET_SURFACE.
    d->dvd = d->kind == DeviceClass::Video && StandardType(type);
    if (!(flags & MCI_OPEN_ELEMENT) || !p->elementName) return MCIERR_MISSING_PARAMETER;
    d->element = p->elementName;
    // On any error the new device is dropped and no id is used.
    if (const MCIERROR e = ReadMedia(m, *d, d->element)) return e;
    if (flags & MCI_DGV_OPEN_PARENT) d->parent = p->parent;
    d->id = m.nextId++;
    // Ids wrap to 1 before reaching 0 or MCI_ALL_DEVICE_ID, so a device never gets either value.
    if (m.nextId == 0 || m.nextId >= MCI_ALL_DEVICE_ID) m.nextId = 1;
    p->deviceId = d->id;
    Log(m, "  opened %s \"%s\" as %u", type.c_str(), d->element.c_str(), d->id);
    m.devices[d->id] = std::move(d);
    gOpenDevices = static_cast<int>(m.devices.size());
    return 0;
}

MCIERROR Close(Mci& m, MCIDEVICEID id) {
    // Closing every device always succeeds. Each pending play is ended with MCI_NOTIFY_ABORTED.
    if (id == MCI_ALL_DEVICE_ID) {
        for (auto& [key, d] : m.devices)
            EndNotify(*d, MCI_NOTIFY_ABORTED);
        m.devices.clear();
    } else {
        auto it = m.devices.find(id);
        if (it == m.devices.end()) return MCIERR_INVALID_DEVICE_ID;
        EndNotify(*it->second, MCI_NOTIFY_ABORTED);
        m.devices.erase(it);
    }
    gOpenDevices = static_cast<int>(m.devices.size());
    return 0;
}

MCIERROR SysInfo(Mci& m, DWORD flags, MCI_SYSINFO_PARMS* p) {
    if (!p || !p->returnBuffer) return MCIERR_MISSING_PARAMETER;
    // The quantity is written as one DWORD into the caller's buffer, which must hold at least that
    // many bytes.
    if (flags & MCI_SYSINFO_QUANTITY) {
        if (p->returnSize < sizeof(DWORD)) return MCIERR_MISSING_PARAMETER;
        const DWORD count = static_cast<DWORD>(m.installed.size());
        std::memcpy(p->returnBuffer, &count, sizeof(count));
        return 0;
    }
    if (flags & MCI_SYSINFO_NAME) {
        if (p->number < 1 || p->number > m.installed.size()) return MCIERR_OUTOFRANGE;
        if (p->returnSize == 0) return MCIERR_MISSING_PARAMETER;
        const MciInstalledDevice& device = m.installed[p->number - 1];
        // Names are numbered from 1 and cut to fit the buffer with its terminator: a size of 4
        // with "sequencer" gives "seq". The entry's device type is returned alongside.
        const size_t n = std::min<size_t>(device.name.size(), p->returnSize - 1);
        std::memcpy(p->returnBuffer, device.name.data(), n);
        p->returnBuffer[n] = 0;
        p->deviceType = device.deviceType;
        return 0;
    }
    return MCIERR_MISSING_PARAMETER;
}

void StartPlay(Device& d, uint32_t from, uint32_t to, HWND notify) {
    // Any earlier pending notification gets MCI_NOTIFY_SUPERSEDED. Both ends are clamped to the
    // length, and a 'to' below 'from' ends the play on the next Update.
    EndNotify(d, MCI_NOTIFY_SUPERSEDED);
    d.positionMs = std::min(from, LengthMs(d));
    d.playTo = std::min(to, LengthMs(d));
    d.anchorPosition = d.positionMs;
    d.anchorClock = Now();
    d.notifyWindow = notify;
    d.mode = MCI_MODE_PLAY;
    d.started = true;
    if (d.sound) d.sound->Pause(false);
}

void Halt(Device& d, DWORD mode) {
    // Updating first brings the position up to now. A play that has already reached its end
    // notifies success, and the aborted notice below then finds no window.
    Update(d);
    d.mode = mode;
    if (d.sound) {
        d.sound->Pause(true);
        d.sound->Clear();
    }
    EndNotify(d, MCI_NOTIFY_ABORTED);
}

MCIERROR DeviceCommand(Mci& m, Device& d, UINT command, DWORD flags, DWORD_PTR param) {
    const bool video = d.kind == DeviceClass::Video;
    switch (command) {
        case MCI_SET: {
            auto* p = reinterpret_cast<MCI_SET_PARMS*>(param);
            if (!p) return MCIERR_MISSING_PARAMETER;
            if (flags & MCI_SET_SURFACE) {
                // Only the surface-taking devices marked in Open accept a surface.
                if (!d.dvd) return MCIERR_UNRECOGNIZED_COMMAND;
                d.surface = p->surface;
            }
            if (flags & MCI_SET_TIME_FORMAT) {
                // Frame times are allowed only on video devices.
                if (p->timeFormat == MCI_FORMAT_FRAMES && !video) return MCIERR_OUTOFRANGE;
                if (p->timeFormat != MCI_FORMAT_FRAMES && p->timeFormat != MCI_FORMAT_MILLISECONDS)
                    return MCIERR_OUTOFRANGE;
                d.timeFormat = p->timeFormat;
            }
            return 0;
        }
        case MCI_STATUS: {
            auto* p = reinterpret_cast<MCI_STATUS_PARMS*>(param);
            if (!p || !(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
            switch (p->item) {
                case MCI_STATUS_LENGTH:
                    // In frames, an unknown frame count of -1 reports as 0.
                    p->returnValue = d.timeFormat == MCI_FORMAT_FRAMES
                                         ? static_cast<DWORD_PTR>(std::max(d.info.frames, 0))
                                         : d.info.lengthMs;
                    return 0;
                case MCI_STATUS_POSITION:
                    p->returnValue = ToFormat(d, d.positionMs);
                    return 0;
                case MCI_STATUS_MODE:
                    p->returnValue = d.mode;
                    return 0;
                case MCI_DGV_STATUS_HWND:
                    if (!video) return MCIERR_UNSUPPORTED_FUNCTION;
                    // The window given with MCI_WINDOW, or else the parent given at open.
                    p->returnValue = reinterpret_cast<DWORD_PTR>(d.window ? d.window : d.parent);
                    return 0;
                case MCI_DGV_STATUS_VOLUME:
                    p->returnValue = (flags & MCI_DGV_STATUS_NOMINAL) ? kNominalVolume : d.volume;
                    return 0;
                default:
                    return MCIERR_UNSUPPORTED_FUNCTION;
            }
        }
        case MCI_WHERE: {
            auto* p = reinterpret_cast<MCI_DGV_RECT_PARMS*>(param);
            if (!p || !video) return MCIERR_UNSUPPORTED_FUNCTION;
            if (flags & MCI_DGV_WHERE_DESTINATION) {
                // With no destination set, the destination reported is the picture's own size.
                p->rect =
                    d.haveDestination ? d.destination : RECT{0, 0, d.info.width, d.info.height};
            } else {
                p->rect = RECT{0, 0, d.info.width, d.info.height};
            }
            return 0;
        }
        case MCI_WINDOW: {
            auto* p = reinterpret_cast<MCI_DGV_WINDOW_PARMS*>(param);
            if (!p || !video) return MCIERR_UNSUPPORTED_FUNCTION;
            if (flags & MCI_DGV_WINDOW_HWND) d.window = p->hwnd;
            return 0;
        }
        case MCI_PUT: {
            auto* p = reinterpret_cast<MCI_DGV_RECT_PARMS*>(param);
            if (!p || !video) return MCIERR_UNSUPPORTED_FUNCTION;
            if (!(flags & MCI_DGV_RECT)) return MCIERR_MISSING_PARAMETER;
            // Width and height must not be negative; MCI_PUT rectangles are x, y, width and
            // height.
            if (p->rect.right < 0 || p->rect.bottom < 0) return MCIERR_OUTOFRANGE;
            if (flags & (MCI_DGV_PUT_SOURCE | MCI_DGV_PUT_VIDEO)) d.crop = p->rect;
            if (flags & MCI_DGV_PUT_DESTINATION) {
                d.destination = p->rect;
                d.haveDestination = true;
            }
            if (flags & MCI_DGV_PUT_WINDOW) d.windowRect = p->rect;
            // Forces a redraw with the new placement on the next Update.
            d.shownFrame = -1;
            return 0;
        }
        case MCI_PLAY: {
            auto* p = reinterpret_cast<MCI_PLAY_PARMS*>(param);
            // Updating first lets a play that has already ended post its success before StartPlay
            // supersedes it. The Update after StartPlay draws the first picture at once, since the
            // device is now started.
            Update(d);
            const uint32_t from = (flags & MCI_FROM) && p ? FromFormat(d, p->from) : d.positionMs;
            const uint32_t to = (flags & MCI_TO) && p ? FromFormat(d, p->to) : LengthMs(d);
            // A start past the length is refused, while an end past it is clamped.
            if (from > LengthMs(d)) return MCIERR_OUTOFRANGE;
            StartPlay(d, from, to, (flags & MCI_NOTIFY) ? CallbackWindow(param) : nullptr);
            Update(d);
            return 0;
        }
        case MCI_PAUSE:
            Halt(d, MCI_MODE_PAUSE);
            return 0;
        case MCI_RESUME:
            if (d.mode != MCI_MODE_PAUSE) return 0;
            // Resume keeps the earlier end point; a playTo of 0 plays to the length. It posts no
            // notification of its own, because the pause already ended the earlier one as aborted.
            StartPlay(d, d.positionMs, d.playTo ? d.playTo : LengthMs(d), nullptr);
            return 0;
        case MCI_STOP:
            Halt(d, MCI_MODE_STOP);
            return 0;
        case MCI_SEEK: {
            auto* p = reinterpret_cast<MCI_SEEK_PARMS*>(param);
            uint32_t to = 0;
            if (flags & MCI_SEEK_TO_START) {
                to = 0;
            } else if (flags & MCI_SEEK_TO_END) {
                to = LengthMs(d);
            } else if ((flags & MCI_TO) && p) {
                to = FromFormat(d, p->to);
                // The last frame number is the end, even where its time rounds past the length.
                if (d.timeFormat == MCI_FORMAT_FRAMES && d.info.frames >= 0 &&
                    p->to <= static_cast<DWORD>(d.info.frames))
                    to = std::min(to, LengthMs(d));
                if (to > LengthMs(d)) return MCIERR_OUTOFRANGE;
            } else {
                return MCIERR_MISSING_PARAMETER;
            }
            // Any play notification is aborted before the position moves.
            Halt(d, MCI_MODE_STOP);
            d.positionMs = to;
            d.shownFrame = -1;
            Update(d);
            return 0;
        }
        case MCI_FREEZE:
        case MCI_UNFREEZE:
            if (!video) return MCIERR_UNSUPPORTED_FUNCTION;
            d.frozen = command == MCI_FREEZE;
            return 0;
        case MCI_SETAUDIO: {
            auto* p = reinterpret_cast<MCI_DGV_SETAUDIO_PARMS*>(param);
            if (!p || !(flags & MCI_DGV_SETAUDIO_ITEM) || !(flags & MCI_DGV_SETAUDIO_VALUE))
                return MCIERR_MISSING_PARAMETER;
            if (p->item != MCI_DGV_SETAUDIO_VOLUME) return MCIERR_UNSUPPORTED_FUNCTION;
            // Volume runs from 0 to 1000.
            if (p->value > 1000) return MCIERR_OUTOFRANGE;
            d.volume = p->value;
            return 0;
        }
        default:
            (void)m;
            return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

}  // namespace

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT command, DWORD_PTR flags, DWORD_PTR param) {
    Mci& m = M();
    std::unique_lock lock(m.mutex);
    Log(m, "%s dev %u flags %#lx", CommandName(command), device, static_cast<unsigned long>(flags));
    auto fail = m.failures.find(command);
    if (fail != m.failures.end() && fail->second != 0) {
        Log(m, "  -> %u (set to fail)", fail->second);
        return fail->second;
    }
    MCIERROR result = 0;
    HWND notify = (flags & MCI_NOTIFY) ? CallbackWindow(param) : nullptr;
    const DWORD f = static_cast<DWORD>(flags);
    if (command == MCI_OPEN) {
        result = Open(m, f, reinterpret_cast<MCI_OPEN_PARMS*>(param));
    } else if (command == MCI_SYSINFO) {
        result = SysInfo(m, f, reinterpret_cast<MCI_SYSINFO_PARMS*>(param));
    } else if (command == MCI_CLOSE) {
        result = Close(m, device);
    } else {
        auto it = m.devices.find(device);
        if (it == m.devices.end()) {
            result = MCIERR_INVALID_DEVICE_ID;
        } else {
            Device& d = *it->second;
            // MCI_PLAY is left out here because its case runs Update itself, before and after
            // starting.
            if (command != MCI_PLAY) Update(d);
            result = DeviceCommand(m, d, command, f, param);
            // A successful play keeps its notification until its end. A failed one is notified
            // with MCI_NOTIFY_FAILURE below.
            if (command == MCI_PLAY && result == 0) notify = nullptr;  // it notifies at its end
            // A waiting play on a sound device returns at the end; the clock moves while it
            // sleeps. A video device's wait covers only its seek to the start point: it returns
            // playing, so a jump within a shown movie does not hold the caller to its end.
            if (command == MCI_PLAY && result == 0 && (f & MCI_WAIT) &&
                d.kind != DeviceClass::Video) {
                const MCIDEVICEID id = device;
                for (;;) {
                    auto again = m.devices.find(id);
                    if (again == m.devices.end() || again->second->mode != MCI_MODE_PLAY) break;
                    // The lock is released while sleeping so other threads can update or close the
                    // device. The device is looked up again after relocking, since it may have
                    // been closed meanwhile.
                    lock.unlock();
                    Sleep(kWaitStepMs);
                    lock.lock();
                    auto still = m.devices.find(id);
                    if (still == m.devices.end()) break;
                    Update(*still->second);
                }
            }
        }
    }
    if (result != 0) Log(m, "  -> %u", result);
    // Every other command notifies at once, with success or failure.
    if (notify) Notify(notify, result == 0 ? MCI_NOTIFY_SUCCESSFUL : MCI_NOTIFY_FAILURE, device);
    return result;
}

BOOL mciGetErrorStringA(MCIERROR error, char* buffer, UINT size) {
    static const std::map<MCIERROR, const char*> texts = {
        {MCIERR_INVALID_DEVICE_ID,
         "Invalid device ID. Use the ID given to the device when it was opened."},
        {MCIERR_UNRECOGNIZED_COMMAND, "The driver cannot recognize the specified command."},
        {MCIERR_HARDWARE, "There is a problem with your media device."},
        {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized."},
        {MCIERR_DEVICE_OPEN,
         "The device name is already being used as an alias by this application."},
        {MCIERR_CANNOT_LOAD_DRIVER, "The specified device driver will not load properly."},
        {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter."},
        {MCIERR_UNSUPPORTED_FUNCTION, "The device driver cannot perform the specified command."},
        {MCIERR_FILE_NOT_FOUND, "Cannot find the specified file."},
        {MCIERR_DEVICE_NOT_READY, "The device is not ready."},
        {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
        {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
        {MCIERR_INVALID_FILE, "The file cannot be played on the specified device."},
        {MCIERR_NO_WINDOW, "There is no display window."},
    };
    auto it = texts.find(error);
    // With no buffer or a size of 0 nothing is written. An unknown error writes the generic text,
    // cut to 'size', and returns FALSE.
    if (!buffer || size == 0) return FALSE;
    const char* text = it == texts.end() ? "Unknown media error." : it->second;
    std::snprintf(buffer, size, "%s", text);
    return it != texts.end() ? TRUE : FALSE;
}

void UpdateMciDevices() {
    // The relaxed load only decides whether to skip; the updates themselves run under the mutex.
    if (gOpenDevices.load(std::memory_order_relaxed) == 0) return;
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    for (auto& [id, d] : m.devices)
        Update(*d);
}

// Any name other than these three is digital video.
UINT DefaultMciDeviceType(const std::string& name) {
    if (EqualsNoCase(name, "waveaudio")) return MCI_DEVTYPE_WAVEFORM_AUDIO;
    if (EqualsNoCase(name, "sequencer")) return MCI_DEVTYPE_SEQUENCER;
    if (EqualsNoCase(name, "cdaudio")) return MCI_DEVTYPE_CD_AUDIO;
    return MCI_DEVTYPE_DIGITAL_VIDEO;
}

void SetInstalledMciDevices(std::vector<std::string> types) {
    std::vector<MciInstalledDevice> table;
    table.reserve(types.size());
    for (std::string& name : types) {
        const UINT type = DefaultMciDeviceType(name);
        table.push_back({std::move(name), type});
    }
    SetMciDeviceTable(std::move(table));
}

void SetMciDeviceTable(std::vector<MciInstalledDevice> devices) {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    // Replaces the installed table; devices already open stay open.
    m.installed = std::move(devices);
}

std::vector<std::string> InstalledMciDevices() {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    std::vector<std::string> names;
    names.reserve(m.installed.size());
    for (const MciInstalledDevice& d : m.installed)
        names.push_back(d.name);
    return names;
}

void RegisterMciMedia(const std::string& elementName, const MciMediaInfo& info) {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    // Info with a length of 0, a frame count below 0 and a width of 0 removes the registration
    // instead of storing it.
    if (info.lengthMs == 0 && info.frames < 0 && info.width == 0) {
        m.media.erase(AsciiUpper(elementName));
    } else {
        m.media[AsciiUpper(elementName)] = info;
    }
}

void ClearMciMedia() {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    m.media.clear();
}

void SetMciCommandFailure(UINT command, MCIERROR error) {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    // An error of 0 removes the injected failure.
    if (error == 0) {
        m.failures.erase(command);
    } else {
        m.failures[command] = error;
    }
}

std::vector<std::string> MciCommandLog() {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    // A copy, oldest line first.
    return {m.log.begin(), m.log.end()};
}

void ClearMciCommandLog() {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    m.log.clear();
}

int OpenMciDeviceCount() {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    return static_cast<int>(m.devices.size());
}

int MciFramesShown(MCIDEVICEID device) {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    auto it = m.devices.find(device);
    return it == m.devices.end() ? 0 : it->second->framesShown;
}

void ResetMci() {
    Mci& m = M();
    std::lock_guard lock(m.mutex);
    // Drops every device without posting notifications, unlike Close, and restores the installed
    // table, the registrations, the failures, the log and the id counter.
    m.devices.clear();
    gOpenDevices = 0;
    m.installed = DefaultTable();
    m.media.clear();
    m.failures.clear();
    m.log.clear();
    m.nextId = 1;
}

}  // namespace plat
