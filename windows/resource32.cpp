/*
 * Loads the resources of one module and caches its fonts. status_ gates nearly every call: without
 * a module, look-ups return null. Strings go either into the caller's buffer or into a ring of 16
 * heap copies that are reused in turn. Font look-ups go through a FontSlots cache: FindById reuses
 * a font and counts a use, and on a miss TakeSlot frees an idle slot and the loader Places the new
 * font there with one use. A font can only be deleted by Delete_Font or DeleteAllFonts(0) once
 * every use has been handed back through FreeFont.
 */
#include "windows/resource32.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/debug_log.h"
#include "core/file_faults.h"
#include "core/file_manager.h"
#include "graphics/aa_font.h"
#include "graphics/font.h"
#include "platform/files.h"

// Starts null; code that uses it must run after it is set.
Resource32* pgRes = nullptr;

namespace {

// The game file a font is read from: the one named, or the picture library.
const char* FontSource(const char* fileName) {
    if (fileName != nullptr) return fileName;
    // Null when no library is open; ReadFontBytes then records no file fault.
    return gGraphicsLibrary != nullptr ? gGraphicsLibrary->name.c_str() : nullptr;
}

int FontId(const Font* font) {
    return font->id;
}
int FontId(const AAFont* font) {
    return font->GetId();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Font slots

template <typename FontType>
int FontSlots<FontType>::UseCount(const FontType* font) const {
    for (const Slot& slot : slots_) {
        // A null font never matches, so asking about null gives -1 even when empty slots hold
        // null.
        if (font && slot.font == font) return slot.uses;
    }
    return -1;
}

template <typename FontType>
FontType* FontSlots<FontType>::FindById(int id) {
    for (Slot& slot : slots_) {
        if (slot.font && FontId(slot.font) == id) {
            // Each hit counts a use, so each look-up must be balanced by a FreeFont, or the slot
            // never becomes free for TakeSlot.
            ++slot.uses;
            return slot.font;
        }
    }
    return nullptr;
}

template <typename FontType>
int FontSlots<FontType>::TakeSlot() {
    int chosen = -1;
    // Scans up to the first empty slot and keeps the last idle one. For example, with slot 0 in
    // use, slot 1 idle and slot 2 empty, it picks 2 and keeps slot 1's font. Slots past the first
    // empty one are never examined.
    for (int i = 0; i < kCount; ++i) {
        if (slots_[i].uses == 0) chosen = i;
        if (!slots_[i].font) break;
    }
    // Deletes the idle font the chosen slot held, so a pointer kept after FreeFont may dangle once
    // a new font is loaded.
    if (chosen >= 0) Empty(slots_[chosen]);
    return chosen;
}

template <typename FontType>
FontType* FontSlots<FontType>::Place(int slot, FontType* font, uint8_t* unowned) {
    slots_[slot].font = font;
    slots_[slot].uses = 1;
    slots_[slot].unowned.reset(unowned);
    return font;
}

template <typename FontType>
void FontSlots<FontType>::Free(const FontType* font) {
    if (!font) return;
    for (Slot& slot : slots_) {
        // Only the first slot with uses left is decremented, so extra frees are ignored and a
        // count never goes below zero.
        if (slot.font == font && slot.uses > 0) {
            --slot.uses;
            return;
        }
    }
}

template <typename FontType>
void FontSlots<FontType>::Delete(const FontType* font, bool firstOnly) {
    if (!font) return;
    for (Slot& slot : slots_) {
        if (slot.font == font && slot.uses == 0) {
            Empty(slot);
            if (firstOnly) return;
        }
    }
}

template <typename FontType>
void FontSlots<FontType>::DeleteAll(bool force) {
    for (Slot& slot : slots_) {
        // With force, fonts still in use are deleted too, and any caller still holding one is left
        // with a deleted pointer.
        if (slot.font && (force || slot.uses == 0)) Empty(slot);
    }
}

template <typename FontType>
void FontSlots<FontType>::Empty(Slot& slot) {
    delete slot.font;
    slot.font = nullptr;
    slot.uses = 0;
    slot.unowned.reset();
}

// Explicit instantiations, because the member definitions live only in this file.
template class FontSlots<Font>;
template class FontSlots<AAFont>;

// ---------------------------------------------------------------------------------------------
// Resource32

Resource32::Resource32(const char* moduleFileName) {
    Empty();
    module_ = plat::LoadLibrary(moduleFileName);
    status_ = module_ ? 1 : 0;
    // 0 makes the destructor free the library this constructor loaded.
    moduleGiven_ = 0;
}

Resource32::Resource32(plat::HMODULE module) {
    Empty();
    module_ = module;
    status_ = module_ ? 1 : 0;
    // A module passed in belongs to its owner, so the destructor never frees it.
    moduleGiven_ = 1;
}

Resource32::~Resource32() {
    // Forced, so fonts still in use are deleted before the module goes.
    DeleteAllFonts(1);
    if (status_ && !moduleGiven_) plat::FreeLibrary(module_);
}

void Resource32::Empty() {
    fonts_.DeleteAll(true);
    aaFonts_.DeleteAll(true);
    for (auto& entry : ring_)
        entry.reset();
    ringIndex_ = 0;
}

char* Resource32::GetString(int id, char* buffer, int size) {
    if (!status_) return nullptr;
    // Without room to write, the buffer comes back unchanged and nothing is loaded.
    if (!buffer || size <= 0) return buffer;
    // A negative id is kept from the unsigned cast. The fallback text is cut to the buffer: with
    // size 8 it becomes "Invalid".
    if (id < 0 || plat::LoadString(module_, static_cast<uint32_t>(id), buffer, size) == 0) {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", kInvalidStringId);
    }
    return buffer;
}

const char* Resource32::GetString(int id) {
    if (!status_) return nullptr;
    // The index advances first, and a failing look-up still clears an entry. A returned copy
    // therefore survives 15 further ring look-ups and is freed by the 16th.
    ringIndex_ = (ringIndex_ + 1) % kRingSize;
    std::unique_ptr<char[]>& entry = ring_[ringIndex_];
    entry.reset();
    char text[kStringMax];
    const int length =
        id < 0 ? 0 : plat::LoadString(module_, static_cast<uint32_t>(id), text, kStringMax);
    // The constant is returned, not a ring copy, so that entry stays empty.
    if (length == 0) return kInvalidStringId;
    entry = std::make_unique<char[]>(static_cast<size_t>(length) + 1);
    // Copies the terminator that LoadString wrote after the text as well.
    std::memcpy(entry.get(), text, static_cast<size_t>(length) + 1);
    return entry.get();
}

const uint8_t* Resource32::Lock(const plat::ResourceId& type, int id, uint32_t& size) const {
    size = 0;
    // Larger ids cannot be integer resource ids, which fit 16 bits.
    if (!status_ || id < 0 || id > 0xFFFF) return nullptr;
    plat::HRSRC found = plat::FindResource(module_, id, type);
    if (!found) return nullptr;
    size = plat::SizeofResource(module_, found);
    // The bytes belong to the loaded module; they must not be freed and last only as long as the
    // module does.
    return static_cast<const uint8_t*>(plat::LockResource(plat::LoadResource(module_, found)));
}

const uint8_t* Resource32::GetDialog(int id, int* size) {
    uint32_t bytes = 0;
    const uint8_t* dialog = Lock(plat::RT_DIALOG, id, bytes);
    if (size) *size = dialog ? static_cast<int>(bytes) : 0;
    return dialog;
}

// The cached font of that id, or one loaded into a slot taken for it.
template <typename FontType, typename Load>
FontType* CachedOrLoaded(FontSlots<FontType>& slots, int id, Load load) {
    if (FontType* cached = slots.FindById(id)) return cached;
    const int slot = slots.TakeSlot();
    // On a miss the slot is taken before loading. If the load fails, the slot is left empty, even
    // when an idle font was evicted to make room.
    return slot < 0 ? nullptr : load(slot);
}

Font* Resource32::GetFont(int id) {
    if (!status_) return nullptr;
    return CachedOrLoaded(fonts_, id, [&](int slot) -> Font* {
        Font* font = LoadFont(id);
        // Place gives the new font one use, counted as this caller's.
        return font ? fonts_.Place(slot, font) : nullptr;
    });
}

Font* Resource32::LoadFont(int id) {
    uint32_t size = 0;
    const uint8_t* bytes = Lock("TARNFONT", id, size);
    if (!bytes) return nullptr;
    if (size < FontHeader::kSize) {
        ReportFailure("Resource32::GetFont(%d): %u bytes cannot hold the glyph header\n", id, size);
        return nullptr;
    }
    const FontHeader header = FontHeader::Read(bytes);
    // After the check above, this subtraction cannot wrap.
    if (size - FontHeader::kSize < header.StripBytes()) {
        ReportFailure("Resource32::GetFont(%d): the strip needs %zu bytes, %u are there\n", id,
                      header.StripBytes(), size - static_cast<uint32_t>(FontHeader::kSize));
        return nullptr;
    }
    auto* bits = new uint8_t[header.StripBytes()];
    std::memcpy(bits, bytes + FontHeader::kSize, header.StripBytes());
    auto* font = new Font;
    // The name is the id in decimal, e.g. "42" for id 42.
    std::snprintf(font->name, sizeof font->name, "%d", id);
    font->id = id;
    font->SetGlyphs(header, bits);
    return font;
}

AAFont* Resource32::GetAAFont(int id) {
    if (!status_) return nullptr;
    return CachedOrLoaded(aaFonts_, id, [&](int slot) { return LoadAAFont(id, slot); });
}

AAFont* Resource32::LoadAAFont(int id, int slot) {
    uint32_t size = 0;
    const uint8_t* bytes = Lock("AAFONT", id, size);
    if (!bytes) return nullptr;
    // Copied so the font gets new[] memory of its own rather than module memory.
    auto* copy = new uint8_t[size];
    std::memcpy(copy, bytes, size);
    return AttachInSlot(slot, copy, size, id, nullptr);
}

AAFont* Resource32::AttachInSlot(int slot, uint8_t* data, size_t size, int id, const char* file) {
    auto* font = new AAFont;
    // Data that does not attach stays with the slot, so it is freed with the font.
    const bool owned = font->Attach(data, size, id) != 0;
    // A font that fails to attach is still placed and returned, non-null, with one use; its data
    // is freed with the slot.
    if (!owned) {
        ReportFailure("Resource32: font %d is damaged; its text is not drawn\n", id);
        if (file != nullptr) NoteFileFault(FileFault::kNotRead, file, FaultReason::kDamaged);
    }
    return aaFonts_.Place(slot, font, owned ? nullptr : data);
}

AAFont* Resource32::GetAAFont(const char* fileName, const char* memberName) {
    // The slot is taken before reading, and fonts read from files are never found again by name,
    // so each call uses up one slot.
    const int slot = aaFonts_.TakeSlot();
    if (slot < 0) return nullptr;
    int32_t size = 0;
    uint8_t* bytes = ReadFontBytes(fileName, memberName, size);
    if (!bytes) return nullptr;
    return AttachInSlot(slot, bytes, static_cast<size_t>(size), -1, FontSource(fileName));
}

uint8_t* Resource32::ReadFontBytes(const char* fileName, const char* memberName, int32_t& size) {
    // Needs a file manager and at least one of the two names.
    if (!pgFileManager || (!fileName && !memberName)) return nullptr;
    FileEntry* file = fileName ? pgFileManager->Open(fileName, plat::OF_READ) : gGraphicsLibrary;
    if (!file) return nullptr;
    uint8_t* buffer = nullptr;
    if (memberName) {
        size = pgFileManager->ReadMember(file, memberName, &buffer);
    } else if (file->fileSize >= 0) {
        buffer = new uint8_t[static_cast<size_t>(file->fileSize)];
        size = pgFileManager->Read(file, buffer, file->fileSize);
    }
    // Closes only a file it opened; the picture library stays open.
    if (fileName) pgFileManager->Close(file);
    // When fileSize is negative, neither branch reads, so buffer stays null and the read is
    // reported as failed.
    if (size < 0 || !buffer) {
        ReportFailure("Resource32: font %s %s cannot be read\n", fileName ? fileName : "library",
                      memberName ? memberName : "");
        if (const char* source = FontSource(fileName))
            NoteFileFault(FileFault::kNotRead, source, FaultReason::kDamaged);
        delete[] buffer;
        return nullptr;
    }
    return buffer;
}

void Resource32::DeleteAllFonts(int force) {
    aaFonts_.DeleteAll(force != 0);
    fonts_.DeleteAll(force != 0);
}

uint8_t* Resource32::GetTGA(int id, int* size) {
    uint32_t bytes = 0;
    const uint8_t* tga = Lock("TGA", id, bytes);
    if (!tga) return nullptr;
    if (size) *size = static_cast<int>(bytes);
    auto* copy = new uint8_t[bytes];
    std::memcpy(copy, tga, bytes);
    // The caller frees the copy with delete[].
    return copy;
}
