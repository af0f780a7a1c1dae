/*
 * Turns the text of mci.dat into device rows, finds which row's driver is installed, and writes
 * the chosen row or the standard device into the user settings. ParseMciDat cuts the text into
 * lines and hands each quoted row to ParseRow, which reads the fields through LineScanner.
 * DetectMciDevice tries the registry's MCI descriptions before the SYSTEM.INI driver names.
 * StoreChoice is the one place that writes the settings. FillMciDeviceCombo keeps the table in
 * file-scope state so that ApplyMciDeviceChoice, called later with a combo item, can map that item
 * back to a row.
 */
#include "media/mci_device_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/debug_log.h"
#include "core/game_settings.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "windows/resource32.h"
#include "windows/string_ids.h"

namespace {

// Caps coordinates so that the cast to int32_t never gives a negative value.
constexpr uint32_t kMaxNumber = 0x7FFFFFFF;

// The table read by the last FillMciDeviceCombo; combo item i + 1 is gKeptList[i].
std::vector<MCIDevice> gKeptList;
bool gHaveKeptList = false;

// Only ASCII a-z are raised to upper case; both strings must end at the same character, so "abc"
// and "ABCD" differ.
bool SameNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a >= 'a' && *a <= 'z' ? *a - 32 : *a);
        const auto y = static_cast<unsigned char>(*b >= 'a' && *b <= 'z' ? *b - 32 : *b);
        if (x != y) return false;
        if (x == 0) return true;
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One line, read with a position that never passes its end.
class LineScanner {
public:
    explicit LineScanner(std::string_view line) : line_(line) {}

    bool AtEnd() const { return at_ >= line_.size(); }

    // The text up to the next quote (or the line's end), cut into 'out' of 'size' bytes; the
    // position moves past that quote.
    void TextUntilQuote(char* out, size_t size) {
        const size_t end = std::min(line_.find('"', at_), line_.size());
        Copy(line_.substr(at_, end - at_), out, size);
        at_ = end < line_.size() ? end + 1 : end;
    }

    // Moves past the next quote; false when the line has none left.
    bool SkipToQuote() {
        const size_t quote = line_.find('"', at_);
        if (quote == std::string_view::npos) {
            at_ = line_.size();
            return false;
        }
        at_ = quote + 1;
        return true;
    }

    // The number at the next digit: hexadecimal after 0x or 0X, else decimal; 0 when no digit
    // is left. Values beyond 31 bits stay at the largest.
    uint32_t NextNumber(bool allowHex) {
        // Every non-digit is skipped, a minus sign included, so "-5" reads 5 and "x=0x1F" reads
        // 31. A "0x" with no hex digit after it reads 0. The running value is clamped at
        // 0xFFFFFFFF in 64 bits, so a long digit string cannot overflow.
        while (at_ < line_.size() && !IsDigit(line_[at_]))
            ++at_;
        if (at_ >= line_.size()) return 0;
        uint64_t value = 0;
        if (allowHex && line_[at_] == '0' && at_ + 1 < line_.size() &&
            (line_[at_ + 1] == 'x' || line_[at_ + 1] == 'X')) {
            at_ += 2;
            for (; at_ < line_.size(); ++at_) {
                const char c = line_[at_];
                int digit = -1;
                if (IsDigit(c)) digit = c - '0';
                if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
                if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
                if (digit < 0) break;
                value = std::min<uint64_t>(value * 16 + digit, 0xFFFFFFFFu);
            }
            return static_cast<uint32_t>(value);
        }
        for (; at_ < line_.size() && IsDigit(line_[at_]); ++at_)
            value = std::min<uint64_t>(value * 10 + (line_[at_] - '0'), 0xFFFFFFFFu);
        return static_cast<uint32_t>(value);
    }

private:
    static void Copy(std::string_view text, char* out, size_t size) {
        const size_t n = std::min(text.size(), size - 1);
        std::memcpy(out, text.data(), n);
        out[n] = 0;
    }

    std::string_view line_;
    size_t at_ = 0;
};

// Example: 0xFFFFFFFF becomes 2147483647 instead of wrapping to -1.
int32_t Coordinate(uint32_t value) {
    return static_cast<int32_t>(std::min(value, kMaxNumber));
}

// A row line; false when it ends before the device or the description.
bool ParseRow(std::string_view line, MCIDevice& row) {
    // The caller has checked the leading quote, and substr(1) drops it so the name runs to the
    // next quote. The expected order is "name" flags "device" "description" ["driver"] x y w h.
    LineScanner scan(line.substr(1));
    scan.TextUntilQuote(row.name, sizeof(row.name));
    row.flags = scan.NextNumber(true);
    if (!scan.SkipToQuote()) return false;
    scan.TextUntilQuote(row.device, sizeof(row.device));
    if (!scan.SkipToQuote()) return false;
    scan.TextUntilQuote(row.description, sizeof(row.description));
    // Without a driver quote, SkipToQuote moves to the line's end, so the four numbers read 0 and
    // the rectangle is empty.
    if (scan.SkipToQuote()) scan.TextUntilQuote(row.driver, sizeof(row.driver));
    const int32_t x = Coordinate(scan.NextNumber(false));
    const int32_t y = Coordinate(scan.NextNumber(false));
    const int32_t w = Coordinate(scan.NextNumber(false));
    const int32_t h = Coordinate(scan.NextNumber(false));
    row.left = x;
    row.top = y;
    // The file gives width and height, and right and bottom are their capped sums with the corner:
    // x 10 and w 640 give right 650.
    row.right = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + w, kMaxNumber));
    row.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + h, kMaxNumber));
    return true;
}

// The decimal number of a "NUMBER" line from its eighth character on, as the C library reads
// one (blanks, a sign, digits).
long NumberOfRows(std::string_view line) {
    if (line.size() <= 7) return 0;
    // Copied so that strtol gets a terminated buffer; "NUMBER=12" gives 12, and text that is not a
    // number gives 0.
    std::string rest(line.substr(7));
    return std::strtol(rest.c_str(), nullptr, 10);
}

// With a row this stores its flags, device, rectangle and index; with null it stores the standard
// "dvdvideo" device and index -1. Without user settings nothing is written.
void StoreChoice(const MCIDevice* row, int index) {
    if (!pgUserSettings) return;
    GameSettings& s = *pgUserSettings;
    if (row) {
        s.mciDisplay = static_cast<int32_t>(row->flags);
        std::snprintf(s.mpeg2Device, sizeof(s.mpeg2Device), "%s", row->device);
        s.mciArea[0] = row->left;
        s.mciArea[1] = row->top;
        s.mciArea[2] = row->right;
        s.mciArea[3] = row->bottom;
        s.mciDefault = index;
    } else {
        s.mciDisplay = 0;
        std::snprintf(s.mpeg2Device, sizeof(s.mpeg2Device), "%s", "dvdvideo");
        s.mciArea[0] = s.mciArea[1] = s.mciArea[2] = s.mciArea[3] = 0;
        s.mciDefault = -1;
    }
}

// DetectMciDevice's -1 and -2 both store the standard device.
void StoreDetected(const std::vector<MCIDevice>& rows) {
    const int found = DetectMciDevice(rows);
    StoreChoice(found >= 0 ? &rows[static_cast<size_t>(found)] : nullptr, found);
}

}  // namespace

// Only the first NUMBER line with a count from 1 to kMciDatMaxRows opens the table; a NUMBER line
// with a bad count is skipped, and a later one may still open it. Row lines before the table, rows
// beyond the count and lines ParseRow rejects are dropped, so fewer rows than the count can come
// back.
std::vector<MCIDevice> ParseMciDat(std::string_view text) {
    std::vector<MCIDevice> rows;
    long wanted = 0;
    bool table = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Cut to kMciDatLineSize characters before any test, so text past that is never parsed.
        if (line.size() > kMciDatLineSize) line = line.substr(0, kMciDatLineSize);
        if (line.substr(0, 6) == "NUMBER") {
            if (table) continue;
            const long n = NumberOfRows(line);
            if (n >= 1 && n <= kMciDatMaxRows) {
                table = true;
                wanted = n;
                rows.reserve(static_cast<size_t>(n));
            }
            continue;
        }
        if (line.empty() || line[0] != '"' || !table || static_cast<long>(rows.size()) >= wanted)
            continue;
        MCIDevice row;
        if (ParseRow(line, row)) rows.push_back(row);
    }
    return rows;
}

std::vector<MCIDevice> ReadMciDat(const char* fileName) {
    if (!fileName) return {};
    const plat::FileHandle file = plat::OpenFile(fileName, plat::OF_READ);
    if (file == plat::HFILE_ERROR) return {};
    std::string text;
    char piece[4096];
    // A table is a few kilobytes; a runaway file is not read beyond this.
    constexpr size_t kMaxText = 1 << 22;
    // A read of 0 or 0xFFFFFFFF stops the loop. The size limit is tested after each read and drops
    // that piece, so the text stays under kMaxText plus one piece.
    for (uint32_t got = 0; (got = plat::_lread(file, piece, sizeof(piece))) > 0 &&
                           got != 0xFFFFFFFFu && text.size() < kMaxText;)
        text.append(piece, got);
    plat::_lclose(file);
    std::vector<MCIDevice> rows = ParseMciDat(text);
    if (rows.empty()) DebugPrint(1, "%s: no device table\n", fileName);
    return rows;
}

// In the registry pass, a row matches when the Description value under its device's MCI key
// contains the row's description, and the first match in table order wins. SYSTEM.INI's [mci]
// entries are compared with driver names only when no row matches there.
int DetectMciDevice(const std::vector<MCIDevice>& rows) {
    if (rows.empty()) return -2;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string key =
            std::string("System\\CurrentControlSet\\Control\\MediaResources\\mci\\") +
            rows[i].device;
        plat::HKEY handle = 0;
        if (plat::RegOpenKeyEx(plat::HKEY_LOCAL_MACHINE, key.c_str(), 0, plat::KEY_READ, &handle) !=
            plat::ERROR_SUCCESS)
            continue;
        // One byte more than the 256 the query may fill keeps the value terminated for strstr.
        uint8_t value[257] = {};
        plat::DWORD type = 0;
        plat::DWORD size = 256;
        const plat::LONG read =
            plat::RegQueryValueEx(handle, "Description", nullptr, &type, value, &size);
        plat::RegCloseKey(handle);
        if (read != plat::ERROR_SUCCESS) continue;
        if (std::strstr(reinterpret_cast<const char*>(value), rows[i].description))
            return static_cast<int>(i);
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].driver[0]) continue;
        char value[128] = {};
        plat::GetPrivateProfileString("mci", rows[i].device, " ", value, sizeof(value),
                                      "SYSTEM.INI");
        if (SameNoCase(value, rows[i].driver)) return static_cast<int>(i);
    }
    return -1;
}

void AutoSelectMciDevice() {
    const std::vector<MCIDevice> rows = ReadMciDat("mci.dat");
    if (rows.empty()) return;
    StoreDetected(rows);
}

int FillMciDeviceCombo(MciChoiceList& combo) {
    gKeptList = ReadMciDat("mci.dat");
    gHaveKeptList = !gKeptList.empty();
    if (!gHaveKeptList) return -1;
    // A stored index of -2 or below means no choice was made yet, so detection runs before the
    // list is shown.
    if (pgUserSettings && pgUserSettings->mciDefault <= -2) StoreDetected(gKeptList);
    int current = pgUserSettings ? pgUserSettings->mciDefault : -1;
    // A choice stored against an older, longer table falls back to the standard device.
    if (current < -1 || current >= static_cast<int>(gKeptList.size())) current = -1;
    const char* standard = pgRes ? pgRes->GetString(kStrStandardMpegDevice) : nullptr;
    combo.AddItem(standard ? standard : "Standard MPEG2 Device");
    for (const MCIDevice& row : gKeptList)
        combo.AddItem(row.name);
    // Item 0 is the standard device, so index -1 selects item 0 and row 2 selects item 3.
    combo.Select(current + 1);
    return 0;
}

void ApplyMciDeviceChoice(int n) {
    if (!gHaveKeptList) return;
    // Item n is row n - 1, and storing that index lets the next FillMciDeviceCombo select the same
    // item. Item 0 and out-of-range items store the standard device.
    if (n <= 0 || n > static_cast<int>(gKeptList.size())) {
        StoreChoice(nullptr, -1);
        return;
    }
    StoreChoice(&gKeptList[static_cast<size_t>(n - 1)], n - 1);
}

// After this, ApplyMciDeviceChoice ignores every item until the table is filled again.
void FreeMciDeviceList() {
    gKeptList.clear();
    gHaveKeptList = false;
}
