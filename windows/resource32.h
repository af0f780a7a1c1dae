// The resources of one module: string-table texts, dialog templates, bitmap fonts (TARNFONT),
// anti-aliased fonts (AAFONT resources or library members) and TGA pictures. Fonts are cached
// with use counts so every window asking for a font shares one object; ring strings live until
// 16 further ring look-ups have passed.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/resource_module.h"

class Font;
class AAFont;

// What a string look-up gives for an id without text.
inline constexpr const char* kInvalidStringId = "Invalid String ID";

// Eight fonts of one kind with their use counts. A cached font is owned here; callers borrow it
// and hand the use back.
template <typename FontType>
class FontSlots {
public:
    static constexpr int kCount = 8;

    ~FontSlots() { DeleteAll(true); }

    FontType* At(int slot) const { return slots_[slot].font; }
    int UseCount(int slot) const { return slots_[slot].uses; }
    // The use count of the first slot holding the font; -1 when none does.
    int UseCount(const FontType* font) const;

    // The cached font of that id with one more use; null when none.
    FontType* FindById(int id);
    // The last slot without users up to and including the first empty one, emptied of the font
    // it held; -1 when every slot holds a font in use.
    int TakeSlot();
    // Puts the font into the slot with one use. 'unowned' is font data the font did not take
    // (an AAFont whose data failed to attach); it is freed with the font.
    FontType* Place(int slot, FontType* font, uint8_t* unowned = nullptr);

    void Free(const FontType* font);
    // Deletes the font from every slot (or the first) holding it without users.
    void Delete(const FontType* font, bool firstOnly);
    void DeleteAll(bool force);

private:
    struct Slot {
        FontType* font = nullptr;
        int uses = 0;
        std::unique_ptr<uint8_t[]> unowned;
    };
    void Empty(Slot& slot);

    Slot slots_[kCount];
};

class Resource32 {
public:
    static constexpr int kRingSize = 16;
    static constexpr int kStringMax = 512;  // ring strings hold at most 511 characters

    // Not called by the game: over a module read from a container file (freed by the
    // destructor).
    explicit Resource32(const char* moduleFileName);
    // Over a module someone else keeps: the program's own is plat::GetModuleHandle(nullptr).
    explicit Resource32(plat::HMODULE module);
    ~Resource32();
    Resource32(const Resource32&) = delete;
    Resource32& operator=(const Resource32&) = delete;

    // 1 when a module is present, else 0.
    int GetStatus() const { return status_; }

    // String id into the caller's buffer (at most size - 1 characters and a terminator);
    // "Invalid String ID", cut to the buffer, when the id has none. Null when status is 0.
    char* GetString(int id, char* buffer, int size);
    // String id as a copy owned by the ring, or the constant "Invalid String ID"; null when
    // status is 0.
    const char* GetString(int id);

    // The RT_DIALOG template with that id and its byte count in 'size' (when given); null when
    // there is none.
    const uint8_t* GetDialog(int id, int* size);

    // Cached fonts; null when status is 0, when every slot holds a font in use, or when the
    // font cannot be read.
    Font* GetFont(int id);
    // Not called by the game: the anti-aliased font of an AAFONT resource.
    AAFont* GetAAFont(int id);
    // A new font on every call, read through the file manager: the member of library
    // 'fileName', or the whole file without a member name; without a file name the member of
    // the open main picture library. Attached with id -1.
    AAFont* GetAAFont(const char* fileName, const char* memberName);

    void FreeFont(const Font* font) { fonts_.Free(font); }
    void FreeFont(const AAFont* font) { aaFonts_.Free(font); }
    void Delete_Font(const Font* font) { fonts_.Delete(font, false); }
    void Delete_Font(const AAFont* font) { aaFonts_.Delete(font, false); }
    // Not called by the game: deletes the font from the first slot holding it without users.
    void ReleaseFont(const Font* font) { fonts_.Delete(font, true); }
    // Deletes every cached font without users, or every one when force is not 0.
    void DeleteAllFonts(int force);

    // A new[] copy of the TGA resource with that id, owned by the caller, and its byte count
    // in 'size' (when given); null when there is none.
    uint8_t* GetTGA(int id, int* size);

    // The copy held by ring entry 'index' (0-15), null when empty.
    const char* RingEntry(int index) const { return ring_[index].get(); }

    const FontSlots<Font>& FontCache() const { return fonts_; }
    const FontSlots<AAFont>& AAFontCache() const { return aaFonts_; }

private:
    void Empty();
    // The locked bytes of a resource and their count; null when it cannot be found or loaded.
    const uint8_t* Lock(const plat::ResourceId& type, int id, uint32_t& size) const;
    Font* LoadFont(int id);
    AAFont* LoadAAFont(int id, int slot);
    // A new font in the slot over data (new[]) it owns from now on, or the slot does.
    // 'file' names the game file the data came from (null for the program's own resources).
    AAFont* AttachInSlot(int slot, uint8_t* data, size_t size, int id, const char* file);
    // Whole bytes from the file manager (new[]); null when they cannot be read.
    static uint8_t* ReadFontBytes(const char* fileName, const char* memberName, int32_t& size);

    plat::HMODULE module_ = nullptr;
    int status_ = 0;
    int moduleGiven_ = 0;
    FontSlots<Font> fonts_;
    FontSlots<AAFont> aaFonts_;
    std::unique_ptr<char[]> ring_[kRingSize];
    int ringIndex_ = 0;
};

// The resources of the program's own module; made at start-up.
extern Resource32* pgRes;
