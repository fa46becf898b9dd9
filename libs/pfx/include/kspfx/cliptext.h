// Text that a tool's output commands place on the clipboard (CF_TEXT): the
// bytes and a terminating zero in a movable block, which the clipboard owns
// once it has taken it.  Header only.
#ifndef KSPFX_CLIPTEXT_H
#define KSPFX_CLIPTEXT_H

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstring>
#include <string_view>

namespace pfx {

// Places `text` on the clipboard for `owner`, replacing what it held: false
// when no block could be had or the clipboard could not be opened or
// refused the block (which is then freed).
inline bool putTextOnClipboard(HWND owner, std::string_view text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 10);
    if (!block)
        return false;
    char* p = static_cast<char*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return false;
    }
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    GlobalUnlock(block);
    if (!OpenClipboard(owner)) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!placed)
        GlobalFree(block);
    return placed;
}

} // namespace pfx

#endif
