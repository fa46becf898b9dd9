// Case-insensitive comparison of names, ASCII letters only: other bytes
// (UTF-8 among them) compare as they are, whatever the locale; the UTF-8
// form of a character; and the display columns of a text.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtbase {

constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text without white space (std::isspace) at either end.
inline std::string trim(std::string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return std::string(s.substr(a, b - a));
}

// <0, 0 or >0 as strcasecmp orders them (bytes unsigned, a prefix first).
inline int compareNoCase(std::string_view a, std::string_view b)
{
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

inline bool equalNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

inline bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

inline bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && equalNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The first `limit` bytes of the UTF-8 text at most, cut before a
// character that would not fit whole.
inline std::string_view wholeCharactersWithin(std::string_view text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// Appends the UTF-8 bytes of code point cp; one that is no character (a
// surrogate, or above U+10FFFF) is written as U+FFFD.
inline void appendUtf8(std::string& out, uint32_t cp)
{
    if ((cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF)
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Appends the UTF-8 form of a UTF-16 text of `units` code units, unit(i)
// the i-th: a surrogate pair is one character, a lone surrogate U+FFFD.
// It stops before a character that would make `out` longer than `limit`
// bytes.
template<typename Unit> void appendUtf8FromUtf16(std::string& out, size_t units, Unit&& unit, size_t limit = SIZE_MAX)
{
    for (size_t i = 0; i < units; ++i) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units) {
            const uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        const size_t before = out.size();
        appendUtf8(out, c);
        if (out.size() > limit) {
            out.resize(before);
            return;
        }
    }
}

// The display columns of a UTF-8 text as fixed-width text lays it out:
// one for an ASCII or a half-width katakana character (and for a byte that
// starts no character), two for any other character.
inline size_t textColumns(std::string_view text, size_t* bytesWithin = nullptr, size_t limit = SIZE_MAX)
{
    size_t used = 0, i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (i + length > text.size())
            length = 1;
        uint32_t code = lead;
        if (length == 3)
            code = ((lead & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6)
                | (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
        const size_t width = (length == 1 || (code >= 0xFF61 && code <= 0xFF9F)) ? 1 : 2;
        if (used + width > limit)
            break;
        used += width;
        i += length;
    }
    if (bytesWithin)
        *bytesWithin = i;
    return used;
}

} // namespace vtbase
