// Player files and saved games. Files live in the directories players and games below the current
// directory. Paths are built as "<directory>\<name>" instead of changing the current directory,
// which the sound streaming thread shares: nothing is left in the wrong directory on a failure.
// Names that come from a user or a file are checked (IsSafePlayerName) before they become file
// names, and a player's saved games are found by comparing stems exactly, never by a pattern.
// Files are read through the file manager into buffers and committed only when accepted; they are
// written whole to a temporary file that then replaces the old one.
#include "game/player_files.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/byte_reader.h"
#include "core/byte_writer.h"
#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/file_manager.h"
#include "core/game_settings.h"
#include "game/game_host.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/paths.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"

namespace {

constexpr int kSoftwareArrow = 5;
constexpr int kSoftwareWait = 6;
constexpr int kMaxSaveNumber = 999;

// A refused resume save that could not be moved aside: it is neither written over nor deleted.
bool gResumeSaveKept = false;

bool IsForbiddenCharacter(unsigned char c) {
    return c < 0x20 || c == 0x7F || std::strchr("\\/:*?\"<>|", c) != nullptr;
}

// The text of a fixed field: up to its zero, and never the field's last byte, which stands for
// the terminator a damaged file may lack.
std::string FieldText(std::span<const uint8_t> field) {
    const size_t room = field.empty() ? 0 : field.size() - 1;
    size_t length = 0;
    while (length < room && field[length] != 0)
        ++length;
    return std::string(reinterpret_cast<const char*>(field.data()), length);
}

void PutText(std::span<uint8_t> field, std::string_view text) {
    const size_t length = std::min(text.size(), field.size() - 1);
    std::memcpy(field.data(), text.data(), length);
}

std::string InDirectory(const char* directory, std::string_view name) {
    std::string path(directory);
    path += '\\';
    path += name;
    return path;
}

// The path of 'fileName': a plain name inside 'directory' with kInDirectory, else as given.
bool GamePath(const char* directory, const char* fileName, int flags, std::string& path) {
    if (!fileName) return false;
    if (!(flags & kInDirectory)) {
        path = fileName;
        return true;
    }
    if (!IsSafeFileName(fileName)) {
        DebugPrint(1, "GameState: refused file name \"%s\"\n", fileName);
        return false;
    }
    path = InDirectory(directory, fileName);
    return true;
}

// Replaces a game file with 'bytes' through a temporary file. The name is upper-cased as the
// file manager does; an existing file keeps its name. A read-only file is not replaced. On a
// failure 'why' says why, in the words the player is told.
bool ReplaceGameFile(const std::string& gamePath, std::span<const uint8_t> bytes,
                     FaultReason& why) {
    using Result = plat::GameFileWrite::Result;
    const plat::GameFileWrite write =
        plat::ReplaceGameFileAtomically(plat::AsciiUpper(gamePath), bytes);
    switch (write.result) {
        case Result::kWritten:
            return true;
        case Result::kNoFolder:
            ReportFailure("%s was not saved: its folder cannot be reached\n", gamePath.c_str());
            why = FaultReason::kFolderMissing;
            return false;
        case Result::kFolder:
        case Result::kReadOnly:
            ReportFailure("%s was not saved: the file is read-only\n", write.hostPath.c_str());
            why =
                write.result == Result::kFolder ? FaultReason::kFolder : FaultReason::kReadOnlyFile;
            return false;
        case Result::kFailed:
            break;
    }
    ReportFailure("%s was not saved: %s; the old file stays\n", write.hostPath.c_str(),
                  std::strerror(write.error));
    why = WriteFaultOf(write.fullPath, write.error);
    return false;
}

// A file opened through the file manager for reading, closed when it goes.
class OpenedFile {
public:
    explicit OpenedFile(const std::string& path) {
        if (!pgFileManager) {
            DebugPrint(1, "GameState: no file manager to read %s\n", path.c_str());
            return;
        }
        entry_ = pgFileManager->Open(path.c_str(), 0);
        if (!entry_) DebugPrint(3, "GameState: cannot open %s\n", path.c_str());
    }
    ~OpenedFile() {
        if (entry_) pgFileManager->Close(entry_);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool IsOpen() const { return entry_ != nullptr; }
    int32_t Size() { return pgFileManager->Size(entry_); }
    // Reads exactly bytes.size() bytes from 'offset'.
    bool ReadAt(int32_t offset, std::span<uint8_t> bytes) {
        const auto count = static_cast<int32_t>(bytes.size());
        return pgFileManager->Seek(entry_, offset, plat::FILE_BEGIN) == offset &&
               pgFileManager->Read(entry_, bytes.data(), count) == count;
    }

private:
    FileEntry* entry_ = nullptr;
};

// The names of the files (or, with 'folders', of the folders) of a game directory.
std::vector<std::string> FilesIn(const char* directory, const char* pattern, bool folders = false) {
    std::vector<std::string> names;
    plat::FindData data;
    const std::string search = InDirectory(directory, pattern);
    const plat::FileHandle find = plat::FindFirstFile(search.c_str(), data);
    if (find == plat::INVALID_HANDLE_VALUE) return names;
    do {
        const bool folder = (data.attributes & plat::FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (folder == folders && data.name != "." && data.name != "..") names.push_back(data.name);
    } while (plat::FindNextFile(find, data));
    plat::FindClose(find);
    return names;
}

// A folder where a player's file or saved game belongs holds nothing the program can read; the
// player, who would miss that file, is told.
void NoteFoldersIn(const char* directory, const std::vector<std::string>& names) {
    for (const std::string& name : names)
        NoteFileFault(FileFault::kLeftOut, InDirectory(directory, name), FaultReason::kFolder);
}

bool DirectoryExists(const char* directory) {
    const uint32_t attributes = plat::GetFileAttributes(directory);
    return attributes != plat::INVALID_FILE_ATTRIBUTES &&
           (attributes & plat::FILE_ATTRIBUTE_DIRECTORY);
}

// The files of games that belong to the player: their stem is the player's name.
std::vector<std::string> SavesOf(std::string_view player, bool folders = false) {
    std::vector<std::string> saves = FilesIn(kGamesDirectory, "*", folders);
    std::erase_if(saves, [&](const std::string& file) {
        return !plat::EqualsNoCase(FileStem(file), player);
    });
    return saves;
}

// The number of a saved game's extension "NNN", or -1.
int SaveNumber(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || fileName.size() - dot != 4) return -1;
    int number = 0;
    for (const char c : fileName.substr(dot + 1)) {
        if (c < '0' || c > '9') return -1;
        number = number * 10 + (c - '0');
    }
    return number;
}

bool ReadValidRecord(const std::string& path, std::span<uint8_t, kPlayerRecordSize> record) {
    OpenedFile file(path);
    if (!file.IsOpen()) return false;
    std::array<uint8_t, kPlayerRecordSize> bytes{};
    if (!file.ReadAt(0, bytes) || bytes[kValidOffset] != 1) {
        DebugPrint(2, "GameState: %s holds no player record\n", path.c_str());
        return false;
    }
    if (!IsKnownPlayLevel(bytes[kPlayLevelOffset])) {
        // Every save would carry the damaged level and be left out of the player's own list. The
        // rest of the record is sound: the player goes on at Entertainment, the level a new
        // player starts at and the one a Gamer may switch to, and the next write mends the file.
        ReportFailure(
            "%s is damaged: play level %d; the player is read at the Entertainment "
            "level\n",
            path.c_str(), bytes[kPlayLevelOffset]);
        NoteFileFault(FileFault::kPlayerDamaged, path, FaultReason::kDamaged);
        bytes[kPlayLevelOffset] = 0;
    }
    bytes[kNameOffset + kNameSize - 1] = 0;
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return true;
}

// Whether the place a saved game goes on in, the scene when one was active or else the room,
// exists in the maps. The state's own words are checked, as loading goes by them; a save of a
// place that does not exist is damaged and would load into an empty game.
bool SavedPlaceExists(OpenedFile& file, const std::string& path) {
    std::array<uint8_t, kSceneActiveOffset - kRoomOffset + 1> place{};
    if (!file.ReadAt(kRoomOffset, place)) return false;
    const int room = LeU16At(place, 0);
    const int scene = LeU16At(place, kSceneOffset - kRoomOffset);
    if (place[kSceneActiveOffset - kRoomOffset] != 0) {
        if (Host().IsSceneKnown(scene)) return true;
        DebugPrint(1, "GameState: %s is damaged: scene %d does not exist\n", path.c_str(), scene);
        return false;
    }
    if (Host().IsRoomKnown(room)) return true;
    DebugPrint(1, "GameState: %s is damaged: room %d does not exist\n", path.c_str(), room);
    return false;
}

// Whether the travel destinations a saved game lists could be the game's: no more than the list
// holds, each a destination the state can record (or the empty -1). A save whose list is noise
// would have the travel strip ask its library for pictures of places that do not exist, and blame
// the library; the save is damaged.
bool SavedDestinationsFit(OpenedFile& file, const std::string& path) {
    constexpr int kHead = kStateListHead + 2 * kDestinationCount;
    std::array<uint8_t, kHead> list{};
    if (!file.ReadAt(kDestinationListOffset, list)) return false;
    const int count = LeU16At(list, kListCount);
    if (count > kDestinationCount) {
        DebugPrint(1, "GameState: %s is damaged: %d travel destinations\n", path.c_str(), count);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        const int id = LeU16At(list, kStateListHead + 2 * i);
        if (id >= kDestinationCount && id != 0xFFFF) {
            DebugPrint(1, "GameState: %s is damaged: travel destination %d\n", path.c_str(), id);
            return false;
        }
    }
    return true;
}

void SetLastPlayer(const std::string& name) {
    if (!pgUserSettings) return;
    std::memset(pgUserSettings->lastPlayer, 0, sizeof pgUserSettings->lastPlayer);
    PutText(std::span<uint8_t>(reinterpret_cast<uint8_t*>(pgUserSettings->lastPlayer),
                               sizeof pgUserSettings->lastPlayer),
            name);
}

}  // namespace

// --- Names and the header ---

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '.' || name.back() == '.' ||
        name.back() == ' ' || name.find("..") != std::string_view::npos)
        return false;
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return IsForbiddenCharacter(static_cast<unsigned char>(c)); });
}

bool IsSafePlayerName(std::string_view name) {
    return name.size() < static_cast<size_t>(kNameSize) && IsSafeFileName(name) &&
           !plat::EqualsNoCase(name, FileStem(kResumeSaveName));
}

std::string_view FileStem(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string_view::npos ? fileName : fileName.substr(0, dot);
}

namespace {

// Where each field of the save header lies.
enum SaveHeaderAt : int {
    kVersionAt = 0,
    kNameAt = 1,
    kStartedAt = 65,
    kYearAt = 66,
    kMonthAt = 68,
    kDayAt = 69,
    kHourAt = 70,
    kMinuteAt = 71,
    kSecondAt = 72,
    kCommentAt = 73,
    kRoomAt = 217,
    kSceneAt = 219,
    kSceneActiveAt = 221,
    kPlayLevelAt = 222,
    kScoreAt = 223,
};

// The header's layout, written once: the reader and the writer below both walk it.
template <class Header, class Io>
void WalkSaveHeader(Header& h, Io& io) {
    io.Byte(kVersionAt, h.version);
    io.Text(kNameAt, kSaveNameSize, h.name);
    io.Byte(kStartedAt, h.byteVar2);
    io.Word(kYearAt, h.yearsSince1900);
    io.Byte(kMonthAt, h.month);
    io.Byte(kDayAt, h.day);
    io.Byte(kHourAt, h.hour);
    io.Byte(kMinuteAt, h.minute);
    io.Byte(kSecondAt, h.second);
    io.Text(kCommentAt, kSaveCommentSize, h.comment);
    io.Word(kRoomAt, h.room);
    io.Word(kSceneAt, h.scene);
    io.Byte(kSceneActiveAt, h.sceneActive);
    io.Byte(kPlayLevelAt, h.playLevel);
    io.Word(kScoreAt, h.score);
}

// Reads fields out of header bytes the caller has measured.
struct SaveHeaderReader {
    std::span<const uint8_t> bytes;
    void Byte(int at, uint8_t& value) { value = bytes[at]; }
    template <class T>
    void Word(int at, T& value) {
        value = static_cast<T>(LeU16At(bytes, at));
    }
    void Text(int at, int size, std::string& value) { value = FieldText(bytes.subspan(at, size)); }
};

// Appends the fields, which the walk visits in the order they lie, zeros filling the bytes
// between them; a text is cut to its field less the terminator.
struct SaveHeaderWriter {
    ByteWriter& out;
    size_t start = out.Size();
    void To(int at) { out.Fill(start + at - out.Size(), 0); }
    void Byte(int at, uint8_t value) {
        To(at);
        out.U8(value);
    }
    template <class T>
    void Word(int at, T value) {
        To(at);
        out.U16(static_cast<uint16_t>(value));
    }
    void Text(int at, int size, const std::string& value) {
        To(at);
        out.Text(std::string_view(value).substr(0, size - 1));
        To(at + size);
    }
};

}  // namespace

bool SaveGameHeader::Parse(std::span<const uint8_t> bytes, SaveGameHeader& header) {
    if (bytes.size() < static_cast<size_t>(kSaveHeaderSize)) return false;
    SaveHeaderReader reader{bytes};
    WalkSaveHeader(header, reader);
    return true;
}

void SaveGameHeader::Write(ByteWriter& out) const {
    SaveHeaderWriter writer{out};
    WalkSaveHeader(*this, writer);
    writer.To(kSaveHeaderSize);
}

std::array<uint8_t, kSaveHeaderSize> SaveGameHeader::Bytes() const {
    ByteWriter out;
    Write(out);
    std::array<uint8_t, kSaveHeaderSize> bytes{};
    std::copy(out.Data().begin(), out.Data().end(), bytes.begin());
    return bytes;
}

const char* ResourceString(int id) {
    return pgRes ? pgRes->GetString(id) : "";
}

// --- Player files ---

std::string GameState::PlayerName() const {
    return FieldText(std::span<const uint8_t>(record_.data() + kNameOffset, kNameSize));
}

int GameState::WritePlayerFile() {
    const std::string name = PlayerName();
    if (!IsSafePlayerName(name)) {
        DebugPrint(1, "GameState: player name \"%s\" cannot name a file\n", name.c_str());
        return -1;
    }
    const std::string path = InDirectory(kPlayersDirectory, name + ".plr");
    FaultReason why = FaultReason::kUnknown;
    if (ReplaceGameFile(path, std::span<const uint8_t>(record_.data(), kPlayerRecordSize), why))
        return 0;
    NoteFileFault(FileFault::kNotSaved, path, why);
    return -1;
}

int GameState::ReadPlayerFile(const char* fileName, std::span<uint8_t, kPlayerRecordSize> record,
                              int flags) {
    std::string path;
    if (!GamePath(kPlayersDirectory, fileName, flags, path)) return -1;
    return ReadValidRecord(path, record) ? 0 : -1;
}

int GameState::ListPlayers(const std::function<void(const char* name)>& addName) {
    int count = 0;
    NoteFoldersIn(kPlayersDirectory, FilesIn(kPlayersDirectory, "*.plr", true));
    for (const std::string& file : FilesIn(kPlayersDirectory, "*.plr")) {
        std::array<uint8_t, kPlayerRecordSize> record{};
        const std::string path = InDirectory(kPlayersDirectory, file);
        if (ReadPlayerFile(file.c_str(), record, kInDirectory) != 0) {
            // The player would miss a name that is not offered: say which file and why.
            NoteFileFault(FileFault::kLeftOut, path, ReadFaultOf(path));
            continue;
        }
        const std::string name =
            FieldText(std::span<const uint8_t>(record).subspan(kNameOffset, kNameSize));
        if (!IsSafePlayerName(name)) {
            DebugPrint(1, "GameState: %s names an unusable player\n", file.c_str());
            NoteFileFault(FileFault::kLeftOut, path, FaultReason::kDamaged);
            continue;
        }
        if (addName) addName(name.c_str());
        ++count;
    }
    return count;
}

int GameState::DeletePlayer(const char* name) {
    if (!name || !IsSafePlayerName(name)) {
        DebugPrint(1, "GameState: refused to delete player \"%s\"\n", name ? name : "");
        return -1;
    }
    int result = 0;
    auto remove = [&](const std::string& path) {
        if (!plat::DeleteFile(path.c_str()) && plat::GetLastError() != plat::ERROR_FILE_NOT_FOUND) {
            DebugPrint(1, "GameState: cannot delete %s\n", path.c_str());
            result = -1;
        }
    };
    remove(InDirectory(kPlayersDirectory, std::string(name) + ".plr"));
    for (const std::string& save : SavesOf(name))
        remove(InDirectory(kGamesDirectory, save));
    return result;
}

// --- Saved games ---

int GameState::WriteSaveGame(const char* fileName, const char* comment, FaultReason* why) {
    std::string path;
    if (!GamePath(kGamesDirectory, fileName, kInDirectory, path)) {
        if (why != nullptr) *why = FaultReason::kUnknown;
        return -1;
    }
    plat::SYSTEMTIME now;
    plat::GetLocalTime(&now);
    SaveGameHeader header;
    header.version = kSaveVersion;
    header.name = PlayerName();
    header.byteVar2 = GetByteVar(kStartedVar);
    header.yearsSince1900 = static_cast<uint16_t>(now.wYear - 1900);
    header.month = static_cast<uint8_t>(now.wMonth - 1);
    header.day = static_cast<uint8_t>(now.wDay);
    header.hour = static_cast<uint8_t>(now.wHour);
    header.minute = static_cast<uint8_t>(now.wMinute);
    header.second = static_cast<uint8_t>(now.wSecond);
    if (comment) header.comment = std::string(comment).substr(0, kSaveCommentSize - 1);
    header.room = Word(kRoomOffset);
    header.scene = Word(kSceneOffset);
    header.sceneActive = record_[kSceneActiveOffset];
    header.playLevel = record_[kPlayLevelOffset];
    header.score = static_cast<int16_t>(Word(kScoreOffset));

    // The header, then the state past the player record.
    ByteWriter file;
    header.Write(file);
    file.Bytes(std::span<const uint8_t>(record_).subspan(kPlayerRecordSize));
    FaultReason failure = FaultReason::kUnknown;
    if (ReplaceGameFile(path, file.Data(), failure)) return 0;
    if (why != nullptr) *why = failure;
    return -1;
}

int GameState::ReadSaveGame(const char* fileName, SaveGameHeader* header, int flags) {
    std::string path;
    if (!GamePath(kGamesDirectory, fileName, flags, path)) return -1;
    OpenedFile file(path);
    if (!file.IsOpen()) return -1;
    if (file.Size() != kSaveGameSize) {
        DebugPrint(2, "GameState: %s is not a saved game (size)\n", path.c_str());
        return -1;
    }
    std::array<uint8_t, kSaveHeaderSize> head{};
    SaveGameHeader parsed;
    if (!file.ReadAt(0, head) || !SaveGameHeader::Parse(head, parsed)) return -1;
    if (parsed.version != kSaveVersion && parsed.version != kSaveVersionOlder) {
        DebugPrint(2, "GameState: %s has version %d\n", path.c_str(), parsed.version);
        return -1;
    }
    if (!IsKnownPlayLevel(parsed.playLevel)) {
        DebugPrint(1, "GameState: %s is damaged: play level %d\n", path.c_str(), parsed.playLevel);
        return -1;
    }
    if (!SavedPlaceExists(file, path) || !SavedDestinationsFit(file, path)) return -1;
    if (flags & kReadState) {
        std::vector<uint8_t> state(kSaveStateBytes);
        if (!file.ReadAt(kSaveHeaderSize, state)) return -1;
        std::copy(state.begin(), state.end(), record_.begin() + kPlayerRecordSize);
        if (parsed.version == kSaveVersionOlder) {
            FilterDestinations(kDestinationList);
            if (record_[kTravelBackupHeldOffset])
                FilterDestinations(StateList{kTravelBackupHeadOffset, kDestinationCount});
        }
    }
    parsed.version = kSaveVersion;
    if (header) *header = std::move(parsed);
    return 0;
}

int GameState::ListSaveGames(
    const std::function<void(const SaveGameHeader& header, const char* fileName)>& found,
    const std::function<void(const char* fileName)>& left) {
    const std::string player = PlayerName();
    if (!IsSafePlayerName(player)) {
        DebugPrint(1, "GameState: player name \"%s\" cannot name files\n", player.c_str());
        return -1;
    }
    Host().SetPointer(kSoftwareWait);
    std::vector<std::string> folders = SavesOf(player, true);
    std::erase_if(folders, [](const std::string& name) { return SaveNumber(name) < 0; });
    NoteFoldersIn(kGamesDirectory, folders);
    int count = 0;
    int seen = 0;
    for (const std::string& file : SavesOf(player)) {
        SaveGameHeader header;
        if (ReadSaveGame(file.c_str(), &header, kInDirectory) == 0) {
            if (found) found(header, file.c_str());
            ++count;
        } else {
            if (SaveNumber(file) >= 0) {
                // A saved game left out of the list: the player is told which and why, rather
                // than finding it gone.
                const std::string path = InDirectory(kGamesDirectory, file);
                NoteFileFault(FileFault::kLeftOut, path, ReadFaultOf(path));
            }
            if (left) left(file.c_str());
        }
        if (++seen % 8 != 0) Host().WaitWithMessages(1, 1);
    }
    Host().SetPointer(kSoftwareArrow);
    return count;
}

int GameState::NextSaveNumber() {
    const std::string player = PlayerName();
    if (!IsSafePlayerName(player) || !DirectoryExists(kGamesDirectory)) return -1;
    std::bitset<kMaxSaveNumber + 1> used;
    for (const std::string& file : SavesOf(player))
        if (const int number = SaveNumber(file); number >= 0) used.set(number);
    for (int number = 0; number <= kMaxSaveNumber; ++number)
        if (!used.test(number)) return number;
    return -1;
}

int GameState::HasResumeSave() {
    SaveGameHeader header;
    return ReadSaveGame(kResumeSaveName, &header, kInDirectory) == 0 ? 1 : 0;
}

RefusedResumeSave SetAsideRefusedResumeSave() {
    RefusedResumeSave result;
    const std::string path = InDirectory(kGamesDirectory, kResumeSaveName);
    const FaultReason there = ReadFaultOf(path);
    if (there == FaultReason::kMissing || there == FaultReason::kFolderMissing ||
        gGameState.HasResumeSave() != 0)
        return result;
    result.refused = true;
    result.why = there;
    // Moving never replaces a file: an earlier refused save keeps its own name.
    for (int number = 0; number <= 99 && result.keptAs.empty(); ++number) {
        char extension[4];
        std::snprintf(extension, sizeof extension, number == 0 ? "BAD" : "B%02d", number);
        const std::string kept = InDirectory(kGamesDirectory, std::string("SAVEGAME.") + extension);
        if (plat::GetFileAttributes(kept.c_str()) != plat::INVALID_FILE_ATTRIBUTES) continue;
        if (plat::MoveFile(path.c_str(), kept.c_str())) {
            result.keptAs = kept;
        } else {
            break;
        }
    }
    if (result.keptAs.empty()) {
        ReportFailure("%s is refused and cannot be moved aside; it is kept as it is\n",
                      path.c_str());
        gResumeSaveKept = true;
        return result;
    }
    ReportFailure("%s is refused; it is kept as %s\n", path.c_str(), result.keptAs.c_str());
    return result;
}

int GameState::EmergencySave() {
    if (gResumeSaveKept) {
        // The player was told the refused file is kept: nothing replaces it.
        DebugPrint(1, "GameState: the refused resume save is kept; no emergency save\n");
        return -1;
    }
    const uint8_t changed = stateChanged;
    stateChanged = 0;
    FaultReason why = FaultReason::kUnknown;
    const int result = WriteSaveGame(kResumeSaveName, ResourceString(kStrEmergencyComment), &why);
    if (result != 0) {
        stateChanged = changed;  // nothing was saved
        NoteFileFault(FileFault::kNotSaved, InDirectory(kGamesDirectory, kResumeSaveName), why);
    }
    return result;
}

int GameState::DeleteResumeSave() {
    if (gResumeSaveKept) return -1;
    const std::string path = InDirectory(kGamesDirectory, kResumeSaveName);
    return plat::DeleteFile(path.c_str()) ? 0 : -1;
}

// The resume save's player becomes the current one: read from the player's file, or made anew
// with the saved play level when that file is missing, or "player00" when even that fails.
int GameState::ResumeSavedGame() {
    SaveGameHeader header;
    if (ReadSaveGame(kResumeSaveName, &header, kInDirectory | kReadState) != 0) return -1;
    if (header.name == PlayerName()) return 0;
    const std::span<uint8_t, kPlayerRecordSize> record(record_.data(), kPlayerRecordSize);
    const std::string file = header.name + ".plr";
    // An unusable name goes straight to the fallback: a player made of it would be cut to fit the
    // record and leave a file of the cut name behind.
    if (IsSafePlayerName(header.name)) {
        if (ReadPlayerFile(file.c_str(), record, kInDirectory) == 0) {
            SetLastPlayer(header.name);
            return 0;
        }
        NewPlayer(header.name.c_str(), header.playLevel);
        if (WritePlayerFile() == 0 && ReadPlayerFile(file.c_str(), record, kInDirectory) == 0) {
            SetLastPlayer(header.name);
            return 0;
        }
    } else {
        DebugPrint(1, "GameState: the resume save's player \"%s\" cannot name a file\n",
                   header.name.c_str());
    }
    NewPlayer(kFallbackPlayerName, header.playLevel);
    if (WritePlayerFile() != 0) DebugPrint(1, "GameState: cannot write the fallback player\n");
    SetLastPlayer(kFallbackPlayerName);
    return 0;
}

// The kept ids move down in order and the count drops by one for each closed destination.
void GameState::FilterDestinations(const StateList& list) {
    const int count = ListCount(list);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const uint16_t id = ListId(list, i);
        if (!Host().IsDestinationOpen(id)) continue;
        SetWord(list.offset + kStateListHead + 2 * kept, id);
        ++kept;
    }
    for (int i = kept; i < count; ++i)
        SetWord(list.offset + kStateListHead + 2 * i, 0);
    SetWord(list.offset + kListCount, static_cast<uint16_t>(kept));
}
