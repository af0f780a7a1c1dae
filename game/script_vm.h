// The script interpreter: the program of the current room or scene, the tables its record
// supplies, and the registers the opcodes and the interface share. One instance, pgScriptVM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/runtime_random.h"

inline constexpr int kScriptProgramCapacity = 22000;
inline constexpr int kScriptObjectCapacity = 255;
inline constexpr int kScriptSoundCapacity = 110;
inline constexpr int kScriptGroupCapacity = 80;
inline constexpr int kScriptAnimCapacity = 80;
inline constexpr int kScriptFileCapacity = 200;
inline constexpr int kSpecialScreenRows = 32;
inline constexpr int kTravelVetoEntry = 175;
inline constexpr int16_t kNoScriptObject = -2;
// Opcodes one run may execute. A run that passes this (a program that loops, or waits inside one
// run) ends the pass there; the program stays, and the room's per-pass entry runs next pass.
inline constexpr int32_t kScriptRunOpcodeLimit = 1 << 20;

// Verbs an object entry is run with; 512 (timer) exists only in the verb mask.
enum ScriptVerb : uint16_t {
    kVerbLook = 1,
    kVerbGet = 2,
    kVerbMove = 4,
    kVerbOpen = 8,
    kVerbTalk = 16,
    kVerbOn = 32,
    kVerbUseItem = 64,
    kVerbClose = 128,
    kVerbOff = 256,
    kVerbTimer = 512,
};

// A numbered data file (directory, file) of a movie or speech line.
struct ScriptFileRef {
    int16_t directory = 0;
    int16_t file = 0;
};

class ScriptVM;
using ScriptHandler = void (*)(ScriptVM& vm);
// The handler of an opcode byte 0-173; null for any other byte.
ScriptHandler GetScriptHandler(int opcode);
// The layers above the interpreter carry out the opcodes that drive them (panels, world, sound,
// screens) by registering their handlers here at start-up; null puts back the interpreter's own.
void SetScriptHandler(int opcode, ScriptHandler handler);

using SpecialScreenLauncher = void (*)(int32_t a, int32_t b);
struct SpecialScreenRow {
    SpecialScreenLauncher launcher;  // null: nothing to start
    uint8_t flags;
};
inline constexpr uint8_t kSpecialScreenRepaint = 1;
inline constexpr uint8_t kSpecialScreenKeepKeyboard = 2;
// The table of kSpecialScreenRows rows that RunSpecialScreen starts from, registered by the
// screens' layer; null: no row starts anything.
void SetSpecialScreenTable(const SpecialScreenRow* rows);

class ScriptVM {
public:
    ScriptVM();
    ~ScriptVM();
    ScriptVM(const ScriptVM&) = delete;
    ScriptVM& operator=(const ScriptVM&) = delete;

    // Reads the member of the library into the program buffer; 1, or 0 when it cannot be read.
    int LoadProgram(const char* library, const char* member);
    // Takes a program read by the caller; 0 (nothing kept, no runnable program) when it does
    // not fit the buffer.
    int LoadProgramBytes(const uint8_t* data, size_t size);

    int GotoEntry(int n, int report);
    int RunEntry(int n);
    // Region n's entry run in asking mode, where it only says which verbs it offers: their mask,
    // 0 when it has no entry or offers none.
    uint16_t AskVerbs(int n);
    void Run();
    int ResumeAfterChoice();

    // Operand decoding at the program counter. A read past the program stops the run (program
    // counter null) with a debug line and gives 0 or an empty text.
    uint8_t ReadByte();
    uint16_t ReadWord();
    int16_t ReadInt16() { return static_cast<int16_t>(ReadWord()); }
    const char* ReadString();
    void Skip(int bytes);
    // Jumps to a target operand; a target outside the program stops the run.
    void Jump(uint16_t target);
    // Reads a target and jumps to it when 'condition' holds.
    void JumpIf(bool condition);

    int ObjectId(int n) const;
    int SoundId(int n) const;
    int CollisionGroupId(int n) const;
    int AnimTextureId(int n) const;
    int FindRegion(int id) const;

    // Each reads a list ending in -1 (objects) or 255 (bytes) from at most 'size' bytes and
    // returns the bytes read, the terminator included. Values beyond the table's capacity are
    // skipped with a debug line; a list without its terminator gives -1 and an empty table.
    int LoadObjectTable(const uint8_t* p, size_t size);
    int LoadSoundTable(const uint8_t* p, size_t size);
    int LoadCollisionGroupTable(const uint8_t* p, size_t size);
    int LoadAnimTextureTable(const uint8_t* p, size_t size);

    void SetDefaultVolume(int percent);
    void SetNextVolume(int percent) { oneShotVolume = static_cast<uint8_t>(percent); }
    int NextVolume();

    void ApplyPendingPosition();
    void RunSpecialScreen(int n, int32_t a, int32_t b);

    // Where the program counter, return point and resume point stand, as offsets from the
    // program start; -1 for null.
    int32_t Pc() const { return pc_; }
    int32_t ReturnPoint() const { return returnPoint_; }
    int32_t ResumePoint() const { return resumePoint_; }
    void SetReturnPoint(int32_t offset) { returnPoint_ = offset; }
    void SetResumePoint(int32_t offset) { resumePoint_ = offset; }
    // Continues at an offset saved earlier (return or resume point); -1 or an offset outside
    // the program stops the run.
    void ContinueAt(int32_t offset);
    // Offset of the opcode byte being executed.
    int32_t OpcodeOffset() const { return opcodeOffset_; }
    size_t ProgramSize() const { return programSize_; }
    const uint8_t* Program() const { return program_.get(); }
    int EntryCount() const;
    // Stops the run because the program points outside itself.
    void Fault(const char* what);

    // Registers shared with the interface and the opcodes.
    uint8_t runRequest = 0;
    uint8_t stopFlag = 0;
    uint8_t askingMode = 0;
    uint16_t currentVerb = 0;
    uint16_t verbMask = 0;
    int32_t chosenResponse = 0;
    int32_t chosenValue = 0;
    uint8_t nestingCount = 0;
    uint8_t choiceMade = 0;
    uint8_t choicesInNotebook = 0;
    uint8_t waitingForItem = 0;
    uint8_t lastMovieResult = 0;
    uint8_t pendingPositionFlag = 0;
    int32_t pendingX = 0;
    int32_t pendingZ = 0;

    int32_t objectCount = 0;
    int16_t objectTable[kScriptObjectCapacity] = {};
    int32_t soundCount = 0;
    uint8_t soundTable[kScriptSoundCapacity] = {};
    int32_t groupCount = 0;
    uint8_t groupTable[kScriptGroupCapacity] = {};
    int32_t animCount = 0;
    uint8_t animTable[kScriptAnimCapacity] = {};
    ScriptFileRef movieFiles[kScriptFileCapacity] = {};
    ScriptFileRef speechFiles[kScriptFileCapacity] = {};

    // Where opcode 120 draws its numbers; the run-time library's sequence unless a test sets
    // its own.
    int (*randomSource)() = RuntimeRand;

    int16_t currentMusicTheme = 0;
    int32_t speechChannel = 0;
    uint8_t oneShotVolume = 0;

private:
    // No program, no program counter, no return or resume point.
    void ForgetProgram();
    bool Fits(int bytes) const;
    void ReportMissingEntry(int n) const;
    // Ends the run at the opcode limit, keeping the program counter.
    void StopAtRunLimit();

    std::unique_ptr<uint8_t[]> program_;
    size_t programSize_ = 0;
    int32_t pc_ = -1;
    int32_t returnPoint_ = -1;
    int32_t resumePoint_ = -1;
    int32_t opcodeOffset_ = -1;
    bool runLimitReported_ = false;  // once per program
};

extern ScriptVM* pgScriptVM;

// Shown by the 3-D view's statistics overlay: the speech line last started (-1 after a room
// loads) and the world object and script object of the last pick (-1 for none).
extern int16_t gLastSpeechLine;
extern int32_t gLastPickedWorldId;
extern int32_t gLastPickedObject;
