// The room manager: loads a room (its map record from rmap.ls, its program from room.ls, its
// tables and its world), steps it on every pass of the main loop, and turns a click in the 3-D
// view into a script object. One instance, pgRoom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class Room {
public:
    static constexpr int kRecordCapacity = 2048;
    // Member names carry the number in two digits.
    static constexpr int kMaxRoomNumber = 99;

    static constexpr int32_t kLoaded = 1;   // loaded, not yet started
    static constexpr int32_t kStarted = 2;  // the script has run since loading
    static constexpr int32_t kStepped = 4;  // a frame has been stepped since loading

    Room();
    virtual ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    // Enters a room at a viewpoint (0: where the stored camera state puts the viewer); 0 when
    // its map record cannot be read, else 1. The third argument is not used.
    int Load(int room, int viewpoint, int unused = 0);
    // Reads the member into the record buffer and puts the stored camera state over viewpoint
    // 0; 0 (buffer unchanged) when it cannot be read or is too short to hold viewpoint 0.
    int ReadRoomMap(const char* library, const char* member);
    // Reads the room section: program, tables and world. 0 when the program or the world's file
    // is missing or the section is damaged; a world that does not load ends the game.
    int ParseRoomSection(int room, int viewpoint, std::span<const uint8_t> section);
    // Applies viewpoint n of the record; one outside the record changes nothing.
    void SetViewpoint(int n);

    // One pass of the main loop in a room: one frame of the 3-D view and the per-frame entry.
    virtual void Step();
    // The script object under a screen point (-1 for none, or while no game runs); the pick is
    // kept for the 3-D view's statistics.
    int PickHotspot(int x, int y);

    int IsStarted() const { return (flags & kStarted) != 0; }
    int HasStepped() const { return (flags & kStepped) != 0; }
    // A loaded room becomes started; loaded and stepped are cleared.
    void MarkStarted() {
        if (flags & kLoaded) flags = kStarted;
    }

    std::span<const uint8_t> Record() const { return {record_.get(), recordSize_}; }

    int32_t currentRoom = -1;
    int32_t flags = 0;

private:
    void FailWorldLoad();

    std::unique_ptr<uint8_t[]> record_;
    size_t recordSize_ = 0;
};

extern Room* pgRoom;
