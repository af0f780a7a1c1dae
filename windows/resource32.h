// The program's resource object, as the game core uses it so far: the string table. Fonts,
// dialogs and pictures join this class later.
#pragma once

#include <map>
#include <string>

inline constexpr const char* kInvalidStringId = "Invalid String ID";

class Resource32 {
public:
    // String 'id' of the table, or "Invalid String ID".
    const char* GetString(int id) const;
    // Fills the table until the program's own string resources are read.
    void SetString(int id, std::string text) { strings_[id] = std::move(text); }

private:
    std::map<int, std::string> strings_;
};

extern Resource32* pgRes;
