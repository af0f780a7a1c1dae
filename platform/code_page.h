// The 8-bit code page the game's text is written in (Western European). Resources keep their
// text in UTF-16, as the system's resource compiler wrote it; the game reads it as 8-bit text.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// The character an 8-bit code stands for (codes without one keep their value).
char32_t WideFromAnsi(unsigned char code);

// The 8-bit code of a character; -1 when the code page has none.
int AnsiFromWide(char32_t ch);

// Converts UTF-16 text; characters without an 8-bit code become '?'.
std::string AnsiFromWideText(std::u16string_view text);

// Converts 8-bit text to UTF-16.
std::u16string WideFromAnsiText(std::string_view text);

}  // namespace plat
