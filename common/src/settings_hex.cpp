// Hexadecimal text of binary settings: the INI form of a REG_BINARY value.
#include "vtutil/settings.h"

VT_EXPORT void BinToHex(LPSTR text, const void* bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    if (!text)
        return;
    const auto* in = static_cast<const BYTE*>(bytes);
    int pos = 0;
    for (int i = 0; in && i < count; ++i) {
        text[pos++] = digits[in[i] >> 4];
        text[pos++] = digits[in[i] & 0x0F];
    }
    text[pos] = '\0';
}

namespace {

// Digits give 0-9; every other character counts as an upper-case letter
// 'A'-'F'.  Lower-case letters are folded so that hand-edited INI files
// read as their writer meant.
BYTE nibble(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<BYTE>(c - '0');
    if (c >= 'a' && c <= 'f')
        c = static_cast<char>(c - 'a' + 'A');
    return static_cast<BYTE>((c - 'A' + 10) & 0x0F);
}

} // namespace

VT_EXPORT void HexToBin(void* bytes, LPCSTR text)
{
    if (!bytes || !text)
        return;
    auto* out = static_cast<BYTE*>(bytes);
    for (size_t i = 0; text[i]; i += 2) {
        BYTE value = static_cast<BYTE>(nibble(text[i]) << 4);
        if (text[i + 1])
            value |= nibble(text[i + 1]);
        *out++ = value;
        if (!text[i + 1])
            break;
    }
}
