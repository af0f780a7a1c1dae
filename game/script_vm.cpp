/*
 * Runs the room's script program. A program is copied into the fixed buffer, GotoEntry points the
 * program counter at one of the entries listed from byte 16, and Run fetches one opcode byte at a
 * time, checks that its fixed operand length fits, and calls the registered handler, which decodes
 * operands through ReadByte, ReadWord, ReadString, Skip and the jump helpers. Each out-of-range
 * read, target or opcode goes through Fault, which nulls the program counter and sets stopFlag, so
 * the loop ends once the current handler returns. Tables loaded from the room record turn small
 * script numbers into object, sound, group and animation ids.
 */
#include "game/script_vm.h"

#include <cstring>
#include <string>

#include "core/byte_reader.h"
#include "core/debug_log.h"
#include "game/camera_state.h"
#include "game/game_host.h"
#include "game/game_state.h"
#include "game/script_opcodes.h"
#include "windows/msg_box.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"

ScriptVM* pgScriptVM = nullptr;
int16_t gLastSpeechLine = -1;
int32_t gLastPickedWorldId = -1;
int32_t gLastPickedObject = -1;

namespace {

// The word at byte 0 is the entry count, and entry n's word sits at 16 + 2n. For example, entry 3
// is read from bytes 22-23.
constexpr int kEntryTableOffset = 16;

}  // namespace

ScriptVM::ScriptVM() : program_(new uint8_t[kScriptProgramCapacity]()) {}

ScriptVM::~ScriptVM() = default;

void ScriptVM::ForgetProgram() {
    // All four offsets use -1 for null.
    pc_ = returnPoint_ = resumePoint_ = opcodeOffset_ = -1;
    programSize_ = 0;
    runLimitReported_ = false;
}

int ScriptVM::LoadProgramBytes(const uint8_t* data, size_t size) {
    ForgetProgram();
    // A null pointer with size 0 is accepted as an empty program, which has no entries.
    if ((!data && size != 0) || size > static_cast<size_t>(kScriptProgramCapacity)) {
        DebugPrint(1, "ScriptVM: program of %zu bytes refused (buffer holds %d)\n", size,
                   kScriptProgramCapacity);
        return 0;
    }
    if (size != 0) std::memcpy(program_.get(), data, size);
    programSize_ = size;
    return 1;
}

int ScriptVM::EntryCount() const {
    if (programSize_ < 2) return 0;
    // The count is read as signed, so a word above 0x7FFF gives a negative count and GotoEntry
    // refuses every entry.
    return static_cast<int16_t>(LeU16At({program_.get(), programSize_}, 0));
}

int ScriptVM::GotoEntry(int n, int report) {
    // The program counter is nulled first, so every failing path leaves nothing runnable.
    pc_ = -1;
    if (n < 0 || n >= EntryCount()) {
        if (report) ReportMissingEntry(n);
        return 0;
    }
    const size_t at = kEntryTableOffset + 2 * static_cast<size_t>(n);
    if (at + 2 > programSize_) {
        DebugPrint(1, "ScriptVM: entry table of %d entries lies outside the program\n",
                   EntryCount());
        return 0;
    }
    const uint16_t offset = LeU16At({program_.get(), programSize_}, at);
    // 0xFFFF marks an absent entry and is reported like an out-of-range number. The other failures
    // are data faults and are only logged.
    if (offset == 0xFFFF) {
        if (report) ReportMissingEntry(n);
        return 0;
    }
    if (offset >= programSize_) {
        DebugPrint(1, "ScriptVM: entry %d points to %u, outside the program\n", n, offset);
        return 0;
    }
    pc_ = offset;
    return 1;
}

// The number goes over the "*" of the text and the six blanks after it, then one blank.
void ScriptVM::ReportMissingEntry(int n) const {
    std::string text = pgRes ? pgRes->GetString(kStrMissingEntry) : kInvalidStringId;
    const char* caption = pgRes ? pgRes->GetString(kStrScriptCaption) : kInvalidStringId;
    const size_t star = text.find('*');
    if (star != std::string::npos) {
        const std::string number = std::to_string(n) + " ";
        // For example, "Entry *      missing" with n = 12 blanks the star and its six blanks, then
        // writes "12 " over them, giving "Entry 12     missing". Both lengths are cut to what
        // remains of the text after the star.
        const size_t blanked = std::min<size_t>(7, text.size() - star);
        text.replace(star, blanked, std::string(blanked, ' '));
        text.replace(star, std::min(number.size(), text.size() - star), number);
    }
    DebugPrint(1, "ScriptVM: %s\n", text.c_str());
    MsgBox(text.c_str(), caption, 2).DoModal();
}

int ScriptVM::RunEntry(int n) {
    // Script entry n is table entry n + 2, so table entries 0 and 1 cannot be reached through
    // RunEntry.
    if (!GotoEntry(n + 2, 1)) return 0;
    Run();
    return 1;
}

uint16_t ScriptVM::AskVerbs(int n) {
    // askingMode is 1 only for this one run. verbMask is not cleared here, so the mask returned is
    // whatever the run leaves in it.
    askingMode = 1;
    const int ran = RunEntry(n);
    askingMode = 0;
    return ran != 0 ? verbMask : 0;
}

void ScriptVM::Run() {
    // Both flags are cleared at the start of each Run. A handler that sets stopFlag ends the loop
    // once it returns.
    runRequest = 0;
    stopFlag = 0;
    if (!program_ || pc_ < 0) return;
    // The host is told the room has started before the first opcode whenever that game-state byte
    // is still zero.
    if (gGameState.Byte(kSceneActiveOffset) == 0) Host().MarkRoomStarted();
    ++nestingCount;
    int32_t executed = 0;
    while (!stopFlag) {
        // The limit counts only this call's opcodes. Stopping there keeps the program counter,
        // unlike Fault.
        if (++executed > kScriptRunOpcodeLimit) {
            StopAtRunLimit();
            break;
        }
        // Music and timers are serviced before every opcode, so they keep running during long
        // runs.
        Host().ServiceMusic();
        gGameState.UpdateTimers();
        if (pc_ < 0 || static_cast<size_t>(pc_) >= programSize_) {
            Fault("program counter outside the program");
            break;
        }
        // The offset is recorded before the byte is consumed, so Fault messages and OpcodeOffset
        // name the opcode byte itself.
        opcodeOffset_ = pc_;
        const uint8_t opcode = program_[pc_++];
        const ScriptHandler handler = GetScriptHandler(opcode);
        if (!handler) {
            DebugPrint(1, "ScriptVM: opcode %u at %d is not defined\n", opcode, opcodeOffset_);
            Fault("undefined opcode");
            break;
        }
        // Every opcode takes a fixed operand length, so a truncated one is caught here.
        if (!Fits(ScriptOperandBytes(opcode))) {
            Fault("operands run past the end of the program");
            break;
        }
        handler(*this);
    }
    --nestingCount;
}

int ScriptVM::ResumeAfterChoice() {
    if (!choiceMade) return 0;
    choiceMade = 0;
    // Only the low 16 bits of chosenValue reach word variable 0.
    gGameState.SetWordVar(0, static_cast<int16_t>(chosenValue & 0xFFFF));
    ContinueAt(resumePoint_);
    runRequest = 1;
    return 1;
}

void ScriptVM::StopAtRunLimit() {
    // The message appears once per program, because only ForgetProgram clears runLimitReported_.
    if (!runLimitReported_)
        DebugPrint(1,
                   "ScriptVM: more than %d opcodes in one run (at %d); the pass ends here, the "
                   "program stays\n",
                   kScriptRunOpcodeLimit, pc_);
    runLimitReported_ = true;
    stopFlag = 1;
}

void ScriptVM::Fault(const char* what) {
    DebugPrint(1, "ScriptVM: %s (opcode at %d); run stopped\n", what, opcodeOffset_);
    pc_ = -1;
    stopFlag = 1;
}

bool ScriptVM::Fits(int bytes) const {
    // The sum is computed in size_t. For example, with pc 100 and size 102, Fits(2) holds and
    // Fits(3) fails.
    return pc_ >= 0 && bytes >= 0 && static_cast<size_t>(pc_) + bytes <= programSize_;
}

uint8_t ScriptVM::ReadByte() {
    if (pc_ < 0) return 0;
    if (!Fits(1)) {
        Fault("operand read past the end of the program");
        return 0;
    }
    return program_[pc_++];
}

uint16_t ScriptVM::ReadWord() {
    if (pc_ < 0) return 0;
    if (!Fits(2)) {
        Fault("operand read past the end of the program");
        return 0;
    }
    const uint16_t value = LeU16At({program_.get(), programSize_}, pc_);
    pc_ += 2;
    return value;
}

const char* ScriptVM::ReadString() {
    const uint16_t offset = ReadWord();
    // A faulted ReadWord has already nulled the program counter, so the result is an empty text.
    if (pc_ < 0) return "";
    // memchr checks that a zero byte lies between the offset and the end, so the pointer returned
    // is a terminated string inside the buffer.
    if (offset >= programSize_ || !std::memchr(program_.get() + offset, 0, programSize_ - offset)) {
        Fault("text operand not terminated inside the program");
        return "";
    }
    return reinterpret_cast<const char*>(program_.get() + offset);
}

void ScriptVM::Skip(int bytes) {
    if (pc_ < 0) return;
    if (!Fits(bytes)) {
        Fault("operand read past the end of the program");
        return;
    }
    pc_ += bytes;
}

void ScriptVM::ContinueAt(int32_t offset) {
    // Unlike Jump, this takes effect even while the program counter is null.
    if (offset < 0 || static_cast<size_t>(offset) >= programSize_) {
        Fault("continue point outside the program");
        return;
    }
    pc_ = offset;
}

void ScriptVM::Jump(uint16_t target) {
    // After a fault this does nothing, so a JumpIf whose target read failed cannot bring the
    // program counter back.
    if (pc_ < 0) return;
    if (target >= programSize_) {
        Fault("jump target outside the program");
        return;
    }
    pc_ = target;
}

void ScriptVM::JumpIf(bool condition) {
    const uint16_t target = ReadWord();
    if (condition) Jump(target);
}

int ScriptVM::ObjectId(int n) const {
    // Slots holding kNoScriptObject give -1, just as out-of-range numbers do.
    if (n < 0 || n >= objectCount || objectTable[n] == kNoScriptObject) return -1;
    return objectTable[n];
}

int ScriptVM::SoundId(int n) const {
    return n < 0 || n >= soundCount ? -1 : soundTable[n];
}

int ScriptVM::CollisionGroupId(int n) const {
    return n < 0 || n >= groupCount ? -1 : groupTable[n];
}

int ScriptVM::AnimTextureId(int n) const {
    return n < 0 || n >= animCount ? -1 : animTable[n];
}

int ScriptVM::FindRegion(int id) const {
    if (id < 0) return -1;
    // This is a linear search that returns the first matching table position.
    for (int i = 0; i < objectCount; ++i)
        if (objectTable[i] == id) return i;
    return -1;
}

namespace {

// Copies a byte list ending at 255 into a table of 'capacity' entries.
int LoadByteTable(const char* name, const uint8_t* p, size_t size, uint8_t* table, int capacity,
                  int32_t* count) {
    *count = 0;
    // For example, {4, 9, 255} gives count 2 and returns 3. Bytes beyond capacity are dropped
    // while the scan keeps looking for the end mark.
    for (size_t i = 0; p && i < size; ++i) {
        if (p[i] == 255) return static_cast<int>(i + 1);
        if (*count < capacity)
            table[(*count)++] = p[i];
        else if (*count == capacity)
            DebugPrint(1, "ScriptVM: %s list longer than %d; rest ignored\n", name, capacity);
    }
    DebugPrint(1, "ScriptVM: %s list without its end mark\n", name);
    *count = 0;
    return -1;
}

}  // namespace

int ScriptVM::LoadObjectTable(const uint8_t* p, size_t size) {
    objectCount = 0;
    bool warned = false;
    // Words are little-endian and an odd trailing byte is never read. For example, -1 at i = 4
    // returns 6.
    for (size_t i = 0; p && i + 2 <= size; i += 2) {
        const int16_t id = ReadLe16(p + i);
        if (id == -1) return static_cast<int>(i + 2);
        if (objectCount < kScriptObjectCapacity) {
            objectTable[objectCount++] = id;
        } else if (!warned) {
            DebugPrint(1, "ScriptVM: object list longer than %d; rest ignored\n",
                       kScriptObjectCapacity);
            warned = true;
        }
    }
    DebugPrint(1, "ScriptVM: object list without its end mark\n");
    objectCount = 0;
    return -1;
}

int ScriptVM::LoadSoundTable(const uint8_t* p, size_t size) {
    return LoadByteTable("sound", p, size, soundTable, kScriptSoundCapacity, &soundCount);
}

int ScriptVM::LoadCollisionGroupTable(const uint8_t* p, size_t size) {
    return LoadByteTable("collision group", p, size, groupTable, kScriptGroupCapacity, &groupCount);
}

int ScriptVM::LoadAnimTextureTable(const uint8_t* p, size_t size) {
    return LoadByteTable("animated texture", p, size, animTable, kScriptAnimCapacity, &animCount);
}

void ScriptVM::SetDefaultVolume(int percent) {
    gGameState.SetByteVar(kDefaultVolumeVar, static_cast<uint8_t>(percent));
}

int ScriptVM::NextVolume() {
    // A one-shot volume serves a single sound and is then cleared. A default of 0 means 100.
    if (oneShotVolume != 0) {
        const int volume = oneShotVolume;
        oneShotVolume = 0;
        return volume;
    }
    const int defaultVolume = gGameState.GetByteVar(kDefaultVolumeVar);
    return defaultVolume != 0 ? defaultVolume : 100;
}

void ScriptVM::ApplyPendingPosition() {
    if (!pendingPositionFlag) return;
    // The player is still choosing in the travel panel that the script opened.
    if (Host().TravelPanelShown()) return;
    // Only x and z are replaced; the rest of the camera state comes from the game record. The flag
    // is cleared only once the position has been applied.
    CameraState camera = ReadCameraState(gGameState.Record() + kCameraOffset);
    camera.x = static_cast<int16_t>(pendingX);
    camera.z = static_cast<int16_t>(pendingZ);
    Host().SetCameraState(&camera);
    pendingPositionFlag = 0;
}

namespace {

// The screens' layer registers its table; without one no row starts anything.
const SpecialScreenRow kNoSpecialScreens[kSpecialScreenRows] = {};
// The pointer is never null, so RunSpecialScreen indexes rows without checking it.
const SpecialScreenRow* gSpecialScreens = kNoSpecialScreens;

}  // namespace

void SetSpecialScreenTable(const SpecialScreenRow* rows) {
    gSpecialScreens = rows ? rows : kNoSpecialScreens;
}

void ScriptVM::RunSpecialScreen(int n, int32_t a, int32_t b) {
    if (n < 0 || n >= kSpecialScreenRows) return;
    const SpecialScreenRow& row = gSpecialScreens[n];
    if (row.launcher) row.launcher(a, b);
    // The keyboard flush and repaint follow from the row's flags even when its launcher is null.
    if (!(row.flags & kSpecialScreenKeepKeyboard)) Host().FlushKeyboard(0);
    if (row.flags & kSpecialScreenRepaint) Host().RefreshScreen(1);
}
