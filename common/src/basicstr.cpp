// Macro-language text literals (see vtutil/basicstr.h for the form).
#include "vtutil/basicstr.h"

#include <cstring>

std::string KsBasicQuote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    bool inLiteral = false;
    bool anyPart = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            if (inLiteral) {
                out += '"';
                inLiteral = false;
            }
            if (anyPart)
                out += " & ";
            out += "Chr(" + std::to_string(c) + ")";
            anyPart = true;
            continue;
        }
        if (!inLiteral) {
            if (anyPart)
                out += " & ";
            out += '"';
            inLiteral = true;
            anyPart = true;
        }
        if (c == '"')
            out += '"';
        out += ch;
    }
    if (inLiteral)
        out += '"';
    if (!anyPart)
        out = "\"\"";
    return out;
}

VT_EXPORT int KsBasicStringLiteral(const char* text, char* buffer, int size)
{
    std::string literal;
    try {
        literal = KsBasicQuote(text ? std::string_view(text) : std::string_view());
    } catch (...) {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    if (buffer && size > 0) {
        // A literal that does not fit is left out whole: half of one would be
        // broken macro code.
        if (literal.size() < static_cast<size_t>(size))
            std::memcpy(buffer, literal.c_str(), literal.size() + 1);
        else
            buffer[0] = 0;
    }
    return static_cast<int>(literal.size());
}
