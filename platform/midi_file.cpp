/*
 * Parses a standard MIDI file into one flat list of events timed in milliseconds. MidiReader walks
 * the bytes with every read checked against what remains. ReadTrack turns one track chunk into
 * tick-stamped events, with tempo changes and track ends kept as marker entries. ParseMidiFile
 * reads the header and feeds each track through ReadTrack into one shared vector. It then sorts
 * that vector by tick and walks it once, turning ticks into milliseconds with the tempo in force
 * for each gap.
 */
#include "platform/midi_file.h"

#include <algorithm>
#include <cstring>

namespace plat {
namespace {

// Big-endian reads with every length checked against the bytes.
class MidiReader {
public:
    explicit MidiReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // Positions only advance after a Has check (the callers of Take make it themselves), so pos_
    // stays within the span and the subtraction cannot wrap.
    bool Has(size_t n) const { return bytes_.size() - pos_ >= n; }
    bool U8(uint8_t& out) {
        if (!Has(1)) return false;
        out = bytes_[pos_++];
        return true;
    }
    // Reads 'count' bytes, most significant first: for count 4, the bytes 00 00 00 06 give 6. When
    // too few bytes remain it fails without moving.
    bool Be(int count, uint32_t& out) {
        if (!Has(static_cast<size_t>(count))) return false;
        out = 0;
        for (int i = 0; i < count; ++i)
            out = (out << 8) | bytes_[pos_++];
        return true;
    }
    // A variable-length quantity of at most four bytes.
    bool Vlq(uint32_t& out) {
        // Each byte adds its low seven bits, and a set high bit means another byte follows: 0x81
        // 0x00 gives (1 << 7) | 0 = 128. A fourth byte that still has its high bit set fails, so
        // values stay below 2^28.
        out = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!U8(b)) return false;
            out = (out << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Skip(size_t n) {
        if (!Has(n)) return false;
        pos_ += n;
        return true;
    }
    // Compares exactly four bytes with no terminator and advances only on a match.
    bool Tag(const char* tag) {
        if (!Has(4) || std::memcmp(bytes_.data() + pos_, tag, 4) != 0) return false;
        pos_ += 4;
        return true;
    }
    // Does no bounds check of its own: each caller confirms the length with Has first.
    std::span<const uint8_t> Take(size_t n) {
        std::span<const uint8_t> part = bytes_.subspan(pos_, n);
        pos_ += n;
        return part;
    }
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    size_t Position() const { return pos_; }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// One entry of the merged timeline before times are converted. It is a tempo marker when tempo is
// nonzero, a track end when end is set, and otherwise a channel event.
struct TickEvent {
    uint64_t tick;
    uint32_t order;  // file order, so equal ticks keep it
    MidiTimedEvent event;
    uint32_t tempo;  // microseconds per quarter note; 0 unless a tempo change
    bool end;        // a track's end
};

// Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
// message carries two.
int DataBytes(uint8_t status) {
    const uint8_t kind = status & 0xF0;
    return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// Appends one track's events to 'out', counting ticks from startTick, and stores the tick of the
// track's end in endTick. 'order' is the vector's size at the moment of appending, so it stays
// unique across tracks. On failure it sets 'error' and returns false, and entries already appended
// stay in 'out'.
bool ReadTrack(std::span<const uint8_t> track, uint64_t startTick, std::vector<TickEvent>& out,
               uint64_t& endTick, std::string& error) {
    MidiReader r(track);
    uint64_t tick = startTick;
    // Running status: the last channel status seen, reused when an event starts with a data byte.
    // Zero means none has been seen yet.
    uint8_t running = 0;
    while (!r.AtEnd()) {
        uint32_t delta;
        if (!r.Vlq(delta)) return error = "bad delta time", false;
        tick += delta;
        uint8_t status;
        if (!r.U8(status)) return error = "event runs past its track", false;
        TickEvent e{tick, static_cast<uint32_t>(out.size()), {}, 0, false};
        if (status == 0xFF) {
            uint8_t type;
            uint32_t length;
            if (!r.U8(type) || !r.Vlq(length) || !r.Has(length))
                return error = "meta event runs past its track", false;
            std::span<const uint8_t> data = r.Take(length);
            // Meta type 0x2F ends the track. Bytes after it in the chunk are ignored, and the end
            // marker is placed at this tick.
            if (type == 0x2F) break;
            // The set-tempo meta event holds three bytes of microseconds per quarter note: 07 A1
            // 20 gives 500000. A zero becomes 1 because a zero tempo marks an entry as no tempo
            // change. All other meta events are dropped.
            if (type == 0x51 && length == 3) {
                e.tempo = (uint32_t{data[0]} << 16) | (uint32_t{data[1]} << 8) | data[2];
                if (e.tempo == 0) e.tempo = 1;
                out.push_back(e);
            }
            continue;
        }
        // System-exclusive data is skipped by its length and leaves running status untouched.
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            if (!r.Vlq(length) || !r.Skip(length))
                return error = "system exclusive runs past", false;
            continue;
        }
        if (status >= 0xF0) return error = "unexpected system message", false;
        uint8_t data[2] = {};
        int first = 0;
        // A byte below 0x80 is already the first data byte under running status, so it fills
        // data[0] and only the remaining data bytes are read.
        if (status < 0x80) {
            if (running == 0) return error = "running status without a status", false;
            data[0] = status;
            status = running;
            first = 1;
        }
        running = status;
        for (int i = first; i < DataBytes(status); ++i)
            if (!r.U8(data[i])) return error = "channel message runs past its track", false;
        e.event.status = status;
        // Data bytes are masked to seven bits. data2 stays 0 for messages with a single data byte.
        e.event.data1 = data[0] & 0x7F;
        e.event.data2 = data[1] & 0x7F;
        // Controller changes on the trigger and branch controllers get their kind and value here,
        // and they keep their status and data bytes. Every other message keeps the default kind,
        // Channel.
        if ((status & 0xF0) == 0xB0 && e.event.data1 == kMidiTriggerController) {
            e.event.kind = MidiEventKind::Trigger;
            e.event.value = e.event.data2;
        } else if ((status & 0xF0) == 0xB0 && e.event.data1 == kMidiBranchController) {
            e.event.kind = MidiEventKind::BranchPoint;
            e.event.value = e.event.data2;
        }
        out.push_back(e);
    }
    // A track end is recorded whether the track closed with 0x2F or simply ran out of bytes.
    TickEvent end{tick, static_cast<uint32_t>(out.size()), {}, 0, true};
    out.push_back(end);
    endTick = tick;
    return true;
}

}  // namespace

bool LooksLikeMidiFile(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "MThd", 4) == 0;
}

bool ParseMidiFile(std::span<const uint8_t> bytes, MidiSong& song, std::string& error) {
    // The song is cleared first and filled only after every track has been read, so on any failure
    // it is left empty.
    song = MidiSong{};
    MidiReader r(bytes);
    uint32_t headerLength, format, trackCount, division;
    // The header length must be at least 6 for format, track count and division; any extra header
    // bytes are skipped.
    if (!r.Tag("MThd") || !r.Be(4, headerLength) || headerLength < 6 || !r.Be(2, format) ||
        !r.Be(2, trackCount) || !r.Be(2, division) || !r.Skip(headerLength - 6)) {
        error = "no MIDI file header";
        return false;
    }
    if (format > 2 || trackCount == 0 || division == 0) {
        error = "unsupported MIDI file header";
        return false;
    }
    // Microseconds per tick times the quarter-note tempo, or fixed for SMPTE time.
    const bool smpte = (division & 0x8000) != 0;
    // In SMPTE division the high byte is a negative frame rate and the low byte is ticks per
    // frame. 0xE728 gives 25 frames and 40 ticks, so 1000 ticks a second and 1000 microseconds a
    // tick.
    const uint32_t framesPerSecond =
        smpte ? static_cast<uint32_t>(-static_cast<int8_t>(division >> 8)) : 0;
    const uint32_t ticksPerUnit = smpte ? (division & 0xFF) : division;
    if (smpte && (framesPerSecond == 0 || ticksPerUnit == 0)) {
        error = "bad SMPTE time division";
        return false;
    }

    std::vector<TickEvent> events;
    uint64_t formatTwoStart = 0;
    uint32_t tracksRead = 0;
    // Stops after trackCount tracks or at the end of the file. Fewer tracks than declared are
    // accepted as long as one is read, and fewer than eight remaining bytes end the loop without
    // error.
    while (tracksRead < trackCount && !r.AtEnd()) {
        uint32_t length;
        // The fifth zero byte lets strcmp compare the four-byte tag as a string.
        char tag[5] = {};
        if (!r.Has(8)) break;
        std::memcpy(tag, r.Take(4).data(), 4);
        if (!r.Be(4, length) || !r.Has(length)) {
            error = "chunk runs past the file";
            return false;
        }
        std::span<const uint8_t> chunk = r.Take(length);
        if (std::strcmp(tag, "MTrk") != 0) continue;  // unknown chunks are skipped
        uint64_t endTick = 0;
        // In format 2 each track starts at the previous track's end tick, so the tracks play one
        // after another. In formats 0 and 1 every track starts at tick 0.
        if (!ReadTrack(chunk, format == 2 ? formatTwoStart : 0, events, endTick, error))
            return false;
        if (format == 2) formatTwoStart = endTick;
        ++tracksRead;
    }
    if (tracksRead == 0) {
        error = "no tracks";
        return false;
    }

    // A stable sort keeps append order for equal ticks. A tempo change therefore lands before a
    // note at the same tick when it was read first, as in format 1 when the tempo sits in an
    // earlier track.
    std::stable_sort(events.begin(), events.end(),
                     [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    // 500000 microseconds per quarter note applies until the first tempo marker.
    uint32_t tempo = 500000;
    uint64_t lastTick = 0;
    // Time accumulates in microseconds and is truncated to milliseconds only for output, so
    // rounding does not pile up. With division 480 and the default tempo, a gap of 480 ticks adds
    // 480 * 500000 / 480 = 500000 µs, which is 500 ms.
    long double micros = 0;
    for (const TickEvent& e : events) {
        const uint64_t ticks = e.tick - lastTick;
        if (smpte) {
            micros += static_cast<long double>(ticks) * 1e6L / (framesPerSecond * ticksPerUnit);
        } else {
            // The gap up to this entry uses the tempo in force before it; a tempo marker at this
            // tick affects only the gaps that follow.
            micros += static_cast<long double>(ticks) * tempo / ticksPerUnit;
        }
        lastTick = e.tick;
        const long double ms = micros / 1000;
        // Times clamp at 4e9 ms so they fit in uint32_t.
        const uint32_t timeMs = ms >= 4e9L ? 4000000000u : static_cast<uint32_t>(ms);
        if (e.tempo) {
            tempo = e.tempo;
        } else if (e.end) {
            // The song's length is the latest end among all tracks.
            song.lengthMs = std::max(song.lengthMs, timeMs);
        } else {
            MidiTimedEvent timed = e.event;
            timed.timeMs = timeMs;
            song.events.push_back(timed);
        }
    }
    return true;
}

}  // namespace plat
