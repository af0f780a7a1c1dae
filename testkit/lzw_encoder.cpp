#include "testkit/lzw_encoder.h"

#include <map>
#include <utility>

namespace testkit {
namespace {

constexpr int kClear = 256, kEnd = 257, kFirstFree = 258, kMaxCodes = 8192;

class BitWriter {
public:
    void Put(int code, int width) {
        for (int i = 0; i < width; ++i) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((code >> i) & 1) bytes_.back() |= static_cast<uint8_t>(1u << (bits_ % 8));
            ++bits_;
        }
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

// The width at which the reader takes each code. The reader defines a code for every code it
// reads, except the first after a start or a clear, while fewer than 8,192 exist, and widens
// when its next free code reaches 2^width.
class ReaderWidth {
public:
    int Width() const { return width_; }
    void Took(int code) {
        if (code == kClear) {
            *this = ReaderWidth();
            return;
        }
        if (first_) {
            first_ = false;
            return;
        }
        if (next_ < kMaxCodes && ++next_ == (1 << width_) && width_ < 13) ++width_;
    }

private:
    int width_ = 9;
    int next_ = kFirstFree;
    bool first_ = true;
};

class CodeWriter {
public:
    void Put(int code) {
        bits_.Put(code, reader_.Width());
        reader_.Took(code);
    }
    std::vector<uint8_t>& Bytes() { return bits_.Bytes(); }

private:
    BitWriter bits_;
    ReaderWidth reader_;
};

}  // namespace

std::vector<uint8_t> LzwPackCodes(const std::vector<int>& codes) {
    CodeWriter writer;
    for (int code : codes)
        writer.Put(code);
    return std::move(writer.Bytes());
}

std::vector<uint8_t> LzwEncode(std::string_view data, const LzwOptions& options) {
    CodeWriter writer;
    for (int i = 0; i < options.leadingClears; ++i)
        writer.Put(kClear);
    std::map<std::pair<int, uint8_t>, int> table;
    int next = kFirstFree, current = -1, emitted = 0;
    auto emit = [&](int code) {
        writer.Put(code);
        ++emitted;
        bool full = next >= kMaxCodes && options.clearWhenFull;
        bool doubled = options.doubleClearEvery > 0 && emitted % options.doubleClearEvery == 0;
        if (full || doubled) {
            for (int i = 0; i < (doubled ? 2 : 1); ++i)
                writer.Put(kClear);
            table.clear();
            next = kFirstFree;
            return true;
        }
        return false;
    };
    for (unsigned char c : data) {
        if (current < 0) {
            current = c;
            continue;
        }
        auto found = table.find({current, c});
        if (found != table.end()) {
            current = found->second;
            continue;
        }
        // A new code is known to the reader only from the code after the one emitted now.
        bool cleared = emit(current);
        if (!cleared && next < kMaxCodes) table[{current, c}] = next++;
        current = c;
    }
    if (current >= 0) writer.Put(current);
    if (options.endCode) writer.Put(kEnd);
    std::vector<uint8_t>& bytes = writer.Bytes();
    if (options.scramble) {
        for (uint8_t& b : bytes)
            b ^= options.scrambleKey;
    }
    return std::move(bytes);
}

}  // namespace testkit
