// The library's default font: 12 pixels, normal weight, Swiss family,
// created on first use and deleted when the library is unloaded.
#include "graph_internal.h"

#include "vtutil/errors.h"

namespace ksgrph {
namespace {

struct DefaultFont {
    HFONT own = nullptr;
    HFONT current = nullptr;
    ~DefaultFont()
    {
        if (own != nullptr)
            DeleteObject(own);
    }
};

DefaultFont& fontState()
{
    static DefaultFont f;
    return f;
}

HFONT ownFont()
{
    DefaultFont& f = fontState();
    if (f.own == nullptr) {
        f.own = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, static_cast<DWORD>(GetSystemCharset()), OUT_DEFAULT_PRECIS,
            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif");
        if (f.own == nullptr)
            return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    return f.own;
}

} // namespace

HFONT defaultFont()
{
    DefaultFont& f = fontState();
    return f.current != nullptr ? f.current : ownFont();
}

HFONT replaceDefaultFont(HFONT font)
{
    DefaultFont& f = fontState();
    const HFONT previous = defaultFont();
    f.current = font;
    return previous;
}

} // namespace ksgrph
