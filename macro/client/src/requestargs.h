// Reading the arguments of a macro request, and asking the main window,
// for the handlers that serve requests in the main program's process.
#ifndef VTMCALL32_REQUESTARGS_H
#define VTMCALL32_REQUESTARGS_H

#include "vtmcall32.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtmcall {

// Argument `n` of a request, counted from 1; 0 beyond the count.
inline LONG_PTR appArg(const MacroRequest* r, int n)
{
    return n >= 1 && n <= r->argCount && n <= MACRO_MAX_ARGS ? r->values[n - 1] : 0;
}

// The room in bytes behind argument `n`: the declared size of an output or
// input block, `fallback` for a plain address (a caller in this process).
inline size_t appRoom(const MacroRequest* r, int n, size_t fallback)
{
    if (n < 1 || n > r->argCount || n > MACRO_MAX_ARGS)
        return 0;
    if (r->flags[n - 1] & (MACRO_ARG_OUT | MACRO_ARG_IN))
        return r->sizes[n - 1] > 0 ? static_cast<size_t>(r->sizes[n - 1]) : 0;
    return fallback;
}

// Argument `n` as a 16-bit Integer, sign-extended.
inline int integerArg(const MacroRequest* r, int n)
{
    return static_cast<int16_t>(appArg(r, n));
}

// A request of the main program's own (MSG_APP_REQUEST) sent to its main
// window.
inline LRESULT appRequest(HWND mainWindow, WPARAM code, LPARAM lParam)
{
    return SendMessage(mainWindow, MSG_APP_REQUEST, code, lParam);
}

// The image window of a document id (its low 16 bits); null when none.
inline HWND windowOfDocId(HWND mainWindow, LONG_PTR doc)
{
    return reinterpret_cast<HWND>(appRequest(mainWindow, REQ_WINDOW_BY_DOC_ID, static_cast<uint16_t>(doc)));
}

// The document id of an image window.
inline LONG docIdOf(HWND mainWindow, HWND window)
{
    return static_cast<uint16_t>(appRequest(mainWindow, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
}

// The image windows in the main program's list, in its order.
inline std::vector<HWND> imageWindows(HWND mainWindow)
{
    const auto n = static_cast<int32_t>(appRequest(mainWindow, REQ_LIST_IMAGES, 0));
    if (n <= 0)
        return {};
    std::vector<HWND> windows(static_cast<size_t>(n));
    std::vector<int32_t> images(static_cast<size_t>(n));
    ImageListExRequest list {images.data(), windows.data(), n};
    appRequest(mainWindow, REQ_LIST_IMAGES_EX, reinterpret_cast<LPARAM>(&list));
    windows.resize(static_cast<size_t>(std::clamp(list.capacity, 0, n)));
    return windows;
}

} // namespace vtmcall

#endif
