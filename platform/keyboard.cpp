/*
 * Keeps two 256-entry key tables: an atomic asynchronous one that the back end updates as input
 * arrives, and a mutex-guarded thread one that the message layer updates as key and button
 * messages are taken. GetAsyncKeyState reads the first table and clears its pressed bit.
 * GetKeyState, GetKeyboardState and SetKeyboardState read or replace the second. CharacterForKey
 * uses neither table: it maps a virtual key and modifier flags straight to a US-layout character.
 */
#include "platform/keyboard.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/input_state.h"
#include "platform/virtual_keys.h"

namespace plat {
namespace {

// Bit 7 means held in both tables. Bit 0 is shared: it means pressed since the last query in the
// asynchronous table, and toggled in the thread table.
constexpr uint8_t kDown = 0x80;
constexpr uint8_t kPressed = 0x01;  // asynchronous state: pressed since the last query
constexpr uint8_t kToggled = 0x01;  // thread state: toggle keys

// The pointer thread reads button state while the interface thread writes it.
std::array<std::atomic<uint8_t>, 256> gAsync{};

std::mutex gThreadMutex;
std::array<uint8_t, 256> gThread{};

// Every entry point checks this first, so a key outside 0-255 never indexes either table and reads
// as 0 or false.
bool ValidKey(int vk) {
    return vk >= 0 && vk < 256;
}

bool IsToggleKey(int vk) {
    return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL;
}

}  // namespace

namespace detail {

void NoteAsyncKey(int vk, bool down) {
    if (!ValidKey(vk)) return;
    if (down) {
        // A press sets both bits together. A press and release between two queries therefore still
        // reports the low bit.
        gAsync[vk].store(kDown | kPressed);
    } else {
        // A release clears only the down bit. The pressed bit stays until GetAsyncKeyState reads
        // it.
        gAsync[vk].fetch_and(static_cast<uint8_t>(~kDown));
    }
}

bool AsyncKeyDown(int vk) {
    return ValidKey(vk) && (gAsync[vk].load() & kDown) != 0;
}

void NoteThreadKey(int vk, bool down) {
    if (!ValidKey(vk)) return;
    std::lock_guard<std::mutex> lock(gThreadMutex);
    uint8_t& state = gThread[vk];
    // A toggle key flips on each fresh press, not on auto-repeat.
    if (down && !(state & kDown) && IsToggleKey(vk)) state ^= kToggled;
    // The toggle test above reads the down bit before this line sets it. Caps Lock pressed goes
    // from toggle 0 to 1; a repeated down does not flip it; after a release, the next press flips
    // it back to 0.
    state = down ? (state | kDown) : (state & ~kDown);
}

bool ThreadKeyDown(int vk) {
    if (!ValidKey(vk)) return false;
    std::lock_guard<std::mutex> lock(gThreadMutex);
    return (gThread[vk] & kDown) != 0;
}

void ResetKeyState() {
    // The asynchronous entries are atomics and are cleared one by one without the lock. Only the
    // thread table needs the mutex.
    for (auto& key : gAsync)
        key.store(0);
    std::lock_guard<std::mutex> lock(gThreadMutex);
    gThread.fill(0);
}

}  // namespace detail

SHORT GetAsyncKeyState(int vk) {
    if (!ValidKey(vk)) return 0;
    // fetch_and reads the state and clears the pressed bit in one atomic step, so no press can
    // land between the read and the clear.
    const uint8_t state = gAsync[vk].fetch_and(static_cast<uint8_t>(~kPressed));
    uint16_t result = 0;
    if (state & kDown) result |= 0x8000;
    if (state & kPressed) result |= 0x0001;
    return static_cast<SHORT>(result);
}

SHORT GetKeyState(int vk) {
    if (!ValidKey(vk)) return 0;
    std::lock_guard<std::mutex> lock(gThreadMutex);
    const uint8_t state = gThread[vk];
    uint16_t result = 0;
    // With the toggle bit as well the value is 0xFF81. Either way the SHORT is negative, so
    // callers that test for a held key with < 0 see it.
    if (state & kDown) result |= 0xFF80;  // negative, as the system reports a held key
    if (state & kToggled) result |= 0x0001;
    return static_cast<SHORT>(result);
}

BOOL GetKeyboardState(uint8_t state[256]) {
    if (!state) return 0;
    std::lock_guard<std::mutex> lock(gThreadMutex);
    // Always copies all 256 bytes, so the caller's array must hold 256.
    std::memcpy(state, gThread.data(), gThread.size());
    return 1;
}

BOOL SetKeyboardState(const uint8_t state[256]) {
    if (!state) return 0;
    std::lock_guard<std::mutex> lock(gThreadMutex);
    std::memcpy(gThread.data(), state, gThread.size());
    return 1;
}

int CharacterForKey(int vk, bool shift, bool capsLock, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control) return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other: 'A' with both gives 'a'. With Control a letter
        // gives 1-26, so Control+C gives 3.
        return (shift != capsLock) ? vk : vk - 'A' + 'a';
    }
    // With Control, a key not named in this switch gives 0, digits included. Escape, Space and Tab
    // fall through to the table below and give 27, ' ' and 9.
    if (control) {
        // Only the control characters the keyboard has keys for; Escape, Space and Tab stay.
        switch (vk) {
            case VK_OEM_4:
                return 27;
            case VK_OEM_5:
                return 28;
            case VK_OEM_6:
                return 29;
            case VK_RETURN:
                return 10;
            case VK_BACK:
                // Control+Backspace gives 127, while plain Backspace gives 8 from the table.
                return 127;
            case VK_ESCAPE:
            case VK_SPACE:
            case VK_TAB:
                break;
            default:
                return 0;
        }
    }
    if (vk >= '0' && vk <= '9') {
        static const char kShifted[] = ")!@#$%^&*(";
        // A shifted digit indexes the symbol row: shift with '1' gives '!', and shift with '0'
        // gives ')'.
        return shift ? kShifted[vk - '0'] : vk;
    }
    // Keypad digits give the same digit whether or not Shift is held.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return '0' + (vk - VK_NUMPAD0);
    struct Pair {
        int vk;
        char plain, shifted;
    };
    static const Pair kKeys[] = {
        {VK_BACK, 8, 8},          {VK_TAB, 9, 9},           {VK_RETURN, 13, 13},
        {VK_ESCAPE, 27, 27},      {VK_SPACE, ' ', ' '},     {VK_MULTIPLY, '*', '*'},
        {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
        {VK_DIVIDE, '/', '/'},    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},
        {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'},
        {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
        {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
    };
    // A linear search of the table; a key with no entry gives 0.
    for (const Pair& key : kKeys) {
        if (key.vk == vk) return static_cast<unsigned char>(shift ? key.shifted : key.plain);
    }
    return 0;
}

}  // namespace plat
