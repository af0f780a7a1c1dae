/*
 * Keeps resources in memory keyed by type and name, and moves them to and from a little-endian
 * container of bytes. A ResourceId is either a 16-bit number or an upper-cased name, with numbers
 * ordering first, so look-ups ignore the case of names. Strings are kept 16 to a block, the block
 * stored under type RT_STRING with number id / 16 + 1. Each string is held as UTF-16 and converted
 * from and to the ANSI code page in SetString and GetString. Serialize writes a 12-byte header and
 * then each entry in key order, and Deserialize takes only bytes in exactly that form.
 */
#include "platform/resource_module.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/code_page.h"
#include "platform/debug_output.h"

namespace plat {
namespace {

constexpr char kMagic[4] = {'W', 'R', 'E', 'S'};
// Deserialize refuses any other version.
constexpr uint16_t kVersion = 1;
constexpr int kStringsPerBlock = 16;

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Little-endian writer and bounds-checked reader of the container.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

void PutId(std::vector<uint8_t>& out, const ResourceId& id) {
    // Layout: a kind byte of 0 then the 16-bit number, or a kind byte of 1 then a 16-bit length
    // and the name's bytes, already upper-cased.
    if (id.IsNumber()) {
        out.push_back(0);
        Put16(out, id.Number());
        return;
    }
    out.push_back(1);
    Put16(out, static_cast<uint16_t>(id.Name().size()));
    out.insert(out.end(), id.Name().begin(), id.Name().end());
}

// Every read checks the bytes left before it moves. Comparing size_ - pos_ rather than pos_ + n
// cannot overflow for a huge n. A failed Get8, Get16 or GetBytes leaves the position where it was.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Get8(uint8_t& v) {
        if (size_ - pos_ < 1) return false;
        v = data_[pos_++];
        return true;
    }
    bool Get16(uint16_t& v) {
        if (size_ - pos_ < 2) return false;
        v = static_cast<uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
        pos_ += 2;
        return true;
    }
    bool Get32(uint32_t& v) {
        uint16_t lo = 0, hi = 0;
        if (!Get16(lo) || !Get16(hi)) return false;
        v = lo | static_cast<uint32_t>(hi) << 16;
        return true;
    }
    bool GetBytes(size_t n, const uint8_t*& at) {
        if (size_ - pos_ < n) return false;
        at = data_ + pos_;
        pos_ += n;
        return true;
    }
    bool GetId(ResourceId& id) {
        uint8_t kind = 0;
        uint16_t value = 0;
        if (!Get8(kind) || !Get16(value)) return false;
        if (kind == 0) {
            id = ResourceId(static_cast<int>(value));
            return true;
        }
        const uint8_t* name = nullptr;
        // A name needs kind 1 and at least one byte.
        if (kind != 1 || value == 0 || !GetBytes(value, name)) return false;
        id = ResourceId(std::string_view(reinterpret_cast<const char*>(name), value));
        // The constructor turns a name such as #12 into a number, so that name is refused, as
        // Serialize could not have written it.
        return !id.IsNumber();
    }
    bool AtEnd() const { return pos_ == size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// One string-table block: 16 strings, each a 16-bit length and that many UTF-16 units.
using StringBlock = std::vector<std::u16string>;

bool DecodeBlock(const std::vector<uint8_t>& data, StringBlock& block) {
    // The block is reset to 16 empty strings first. A block cut short fails, and bytes after the
    // sixteenth string are ignored.
    block.assign(kStringsPerBlock, std::u16string());
    Reader in(data.data(), data.size());
    for (auto& text : block) {
        uint16_t length = 0;
        if (!in.Get16(length)) return false;
        for (uint16_t i = 0; i < length; ++i) {
            uint16_t unit = 0;
            if (!in.Get16(unit)) return false;
            text.push_back(static_cast<char16_t>(unit));
        }
    }
    return true;
}

std::vector<uint8_t> EncodeBlock(const StringBlock& block) {
    std::vector<uint8_t> out;
    for (const auto& text : block) {
        Put16(out, static_cast<uint16_t>(text.size()));
        for (char16_t unit : text)
            Put16(out, unit);
    }
    return out;
}

}  // namespace

// The number is cut to 16 bits, so 65537 becomes 1.
ResourceId::ResourceId(int number) : isNumber_(true), number_(static_cast<uint16_t>(number)) {}

ResourceId::ResourceId(const char* name) : ResourceId(std::string_view(name ? name : "")) {}

ResourceId::ResourceId(std::string_view name) {
    // "#123" names the number 123, as the system's resource calls read it.
    if (name.size() > 1 && name[0] == '#' && name.size() <= 6 &&
        std::all_of(name.begin() + 1, name.end(),
                    [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        const unsigned long value = std::stoul(std::string(name.substr(1)));
        if (value <= 0xFFFF) {
            number_ = static_cast<uint16_t>(value);
            return;
        }
    }
    isNumber_ = false;
    name_ = UpperCase(name);
}

std::string ResourceId::ToString() const {
    return isNumber_ ? std::to_string(number_) : "\"" + name_ + "\"";
}

bool operator<(const ResourceId& a, const ResourceId& b) {
    // Numbers sort before names, and names compare as upper-cased bytes.
    if (a.isNumber_ != b.isNumber_) return a.isNumber_;
    return a.isNumber_ ? a.number_ < b.number_ : a.name_ < b.name_;
}

bool operator==(const ResourceId& a, const ResourceId& b) {
    // Equal when neither orders first, which is the same rule the map's keys follow.
    return !(a < b) && !(b < a);
}

void ResourceModule::Add(const ResourceId& type, const ResourceId& name,
                         std::vector<uint8_t> data) {
    // A second Add with the same type and name replaces the first.
    entries_[{type, name}] = ResourceEntry{type, name, std::move(data)};
}

bool ResourceModule::SetString(uint32_t id, std::string_view text) {
    // Example: id 37 goes to block 3, slot 5, and ids 0 to 15 share block 1.
    const uint32_t blockId = id / kStringsPerBlock + 1;
    if (blockId > 0xFFFF || text.size() > 0xFFFF) return false;
    StringBlock block(kStringsPerBlock);
    if (const ResourceEntry* old = Find(RT_STRING, static_cast<int>(blockId))) {
        // A stored block that does not decode is replaced by empty strings, and its other strings
        // are lost.
        if (!DecodeBlock(old->data, block)) block.assign(kStringsPerBlock, std::u16string());
    }
    block[id % kStringsPerBlock] = WideFromAnsiText(text);
    // Emptying the last non-empty string of a block removes the block, so GetString then finds no
    // entry at all.
    if (std::all_of(block.begin(), block.end(), [](const auto& s) { return s.empty(); })) {
        entries_.erase({ResourceId(RT_STRING), ResourceId(static_cast<int>(blockId))});
        return true;
    }
    Add(RT_STRING, static_cast<int>(blockId), EncodeBlock(block));
    return true;
}

const ResourceEntry* ResourceModule::Find(const ResourceId& type, const ResourceId& name) const {
    const auto it = entries_.find({type, name});
    return it == entries_.end() ? nullptr : &it->second;
}

bool ResourceModule::GetString(uint32_t id, std::string& out) const {
    const uint32_t blockId = id / kStringsPerBlock + 1;
    if (blockId > 0xFFFF) return false;
    const ResourceEntry* entry = Find(RT_STRING, static_cast<int>(blockId));
    StringBlock block;
    if (!entry || !DecodeBlock(entry->data, block)) return false;
    const std::u16string& text = block[id % kStringsPerBlock];
    // An empty slot reads as missing, as in a block that holds only some of its 16 strings.
    if (text.empty()) return false;
    out = AnsiFromWideText(text);
    return true;
}

std::vector<const ResourceEntry*> ResourceModule::Entries() const {
    std::vector<const ResourceEntry*> out;
    for (const auto& [key, entry] : entries_)
        out.push_back(&entry);
    return out;
}

std::vector<uint8_t> ResourceModule::Serialize() const {
    // Header: magic, version, a reserved zero and the entry count, 12 bytes in all. Entries follow
    // in map order, so equal modules give equal bytes.
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    Put16(out, kVersion);
    Put16(out, 0);
    Put32(out, static_cast<uint32_t>(entries_.size()));
    for (const auto& [key, entry] : entries_) {
        PutId(out, entry.type);
        PutId(out, entry.name);
        Put32(out, static_cast<uint32_t>(entry.data.size()));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return out;
}

std::unique_ptr<ResourceModule> ResourceModule::Deserialize(const uint8_t* data, size_t size) {
    auto fail = [](const char* why) {
        OutputDebugString(std::string("resource container: ") + why + "\n");
        return nullptr;
    };
    if (!data || size < 12 || std::memcmp(data, kMagic, 4) != 0) return fail("no container");
    Reader in(data + 4, size - 4);
    uint16_t version = 0, reserved = 0;
    uint32_t count = 0;
    // With at least 12 bytes present, these header reads cannot fail, so their results go
    // unchecked.
    in.Get16(version);
    in.Get16(reserved);
    in.Get32(count);
    if (version != kVersion) return fail("unknown version");
    auto module = std::make_unique<ResourceModule>();
    // A count larger than the entries present fails at the first entry that runs out of bytes, and
    // nothing is allocated for the count itself.
    for (uint32_t i = 0; i < count; ++i) {
        ResourceId type, name;
        uint32_t length = 0;
        const uint8_t* bytes = nullptr;
        if (!in.GetId(type) || !in.GetId(name) || !in.Get32(length) ||
            !in.GetBytes(length, bytes)) {
            return fail("entry runs past the end");
        }
        // A second entry with the same type and name is refused, not allowed to replace the first.
        if (module->Find(type, name)) return fail("entry given twice");
        module->Add(type, name, std::vector<uint8_t>(bytes, bytes + length));
    }
    // Any bytes left after the last counted entry reject the whole container.
    if (!in.AtEnd()) return fail("bytes after the last entry");
    return module;
}

}  // namespace plat
