// The workspace commands that run in the caller's process: opening a recent
// file, reloading and saving the active image through the main window's
// menu commands, a new document from an image of the caller, and the
// display table of the active image (VtLutData), whose size follows the
// image's type.
#include "appcommands.h"
#include "capacity.h"
#include "docinfo.h"
#include "failure.h"
#include "pixelaccess.h"
#include "state.h"
#include "wscommands.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <cstdint>
#include <cstring>

namespace {

// Sends a command of the main window as a macro would; the prelude's
// failure in `failure`.
LRESULT menuCommand(WPARAM id, LONG* failure)
{
    HWND mainWindow = nullptr;
    if ((*failure = vtmcall::preludeMainWindow(&mainWindow)) != 0)
        return 0;
    return vtmcall::sendAsMacro(mainWindow, mainWindow, WM_COMMAND, id, 0);
}

// A menu command on the active image, answered as the main window answers
// it; the prelude's failure and -6 (no image to work on, said with
// `noImage`) are said on the error output.
LONG activeImageCommand(const char* name, WPARAM id, const char* noImage)
{
    LONG failure = 0;
    const LRESULT answer = menuCommand(id, &failure);
    if (failure)
        return vtmcall::sayFailure(name, failure);
    if (answer == MCR_NO_WINDOW)
        return vtmcall::sayFailure(name, MCR_NO_WINDOW, noImage);
    return static_cast<LONG>(answer);
}

LONG docIdOf(HWND window)
{
    return vtmcall::docIdOf(vtmcall::knownMainWindow(), window);
}

// Mode 1: a new document of the main program with the pixels of the
// caller's image.
LONG copyIntoNewDocument(CORIMG image, const char* name)
{
    LONG type = 0;
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) != 0)
        return MCR_BAD_ARGUMENT;
    WORD size[2] = {};
    LONG third = 0;
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    CorImgControl(image, COR_CTL_RESOLUTION32, 1, 0, &third);
    VtAppUpdateDoc(-5);
    const LONG id = VtWsCreateEx(size[0], size[1], third, type, 1);
    if (id >= 0) {
        // The rows of an area over the whole image follow one another in
        // the frame buffer, so the first row's address gives them all.
        // Read-write access: the put opens its area on the new document with
        // the mode's access byte, and an access of 0 opens none.
        if (CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr)) {
            if (const void* pixels = CorImgGetRowPtr(area, 0))
                VtDocPutArea(id, nullptr, pixels, 0x2000 | COR_ACCESS_READWRITE);
            OpxAoiCloseArea(area);
        }
        VtWsChangeDescription(27, name ? name : "");
    }
    VtAppUpdateDoc(id);
    return id;
}

// The length of the active image's display table: 256 for grey, 768 for
// colour; -5 for other types, -6 without an active image.
LONG displayTableLength()
{
    unsigned char summary[24] = {};
    if (const LONG rc = VtDocGet(7, -3, summary); rc != 0)
        return rc;
    uint16_t type = 0;
    std::memcpy(&type, summary + 4, sizeof type);
    switch (type) {
    case IMC_GRAY:
    case IMC_GRAY12:
    case IMC_FLOAT:
    case IMC_GRAY16:
        return 256;
    case IMC_RGB:
    case IMC_RGB36:
    case IMC_RGB48:
        return 768;
    default:
        return MCR_UNKNOWN_KIND;
    }
}

} // namespace

VT_EXPORT LONG VtWsLoadNumber(LONG number)
{
    const auto n = static_cast<int16_t>(number);
    LONG failure = 0;
    // Bit 15 asks for the open-file command, which opens no window itself.
    const LRESULT window = menuCommand(n & 0x8000 ? 102 : 149 + n, &failure);
    if (failure)
        return vtmcall::sayFailure("VtWsLoadNumber", failure);
    return window ? docIdOf(reinterpret_cast<HWND>(window))
                  : vtmcall::sayFailure("VtWsLoadNumber", MCR_NO_WINDOW, "no file was opened (no such recent file)");
}

VT_EXPORT LONG VtWsReload(void)
{
    // -6: the main window had nothing to reload; a file that could not be
    // read is said by the file library and answered otherwise.
    return activeImageCommand(
        "VtWsReload", 112, "no image to reload (no image window is open, or the image has no file)");
}

VT_EXPORT LONG VtWsSave(void)
{
    // The save's own answer: 0 when the file was written, else the file
    // library's code (-1 write error, -5 the file could not be made), whose
    // reason the library has said; -6 when no image window is open.
    return activeImageCommand("VtWsSave", 104, "no image to save (no image window is open)");
}

VT_EXPORT LONG VtWsCreateFromVri(LONG image, const char* name, LONG mode)
{
    const vtmcall::CommandScope scope("VtWsCreateFromVri");
    constexpr const char* kName = "VtWsCreateFromVri";
    const auto handle = static_cast<int16_t>(image);
    if (handle < 0)
        return vtmcall::sayFailure(kName, MCR_BAD_ARGUMENT, "the image handle is negative");
    if (static_cast<int16_t>(mode) == 1)
        return copyIntoNewDocument(handle, name);
    if (!vtmcall::isMainProcess())
        return vtmcall::sayFailure(kName, MCR_OTHER_PROCESS);
    if (static_cast<int16_t>(mode) == 2) {
        const int16_t one = 1;
        CorImgSetData(handle, &one, sizeof one, -925);
    }
    OpenWindowRequest request {handle, name && *name ? name : nullptr, 0};
    HWND mainWindow = nullptr;
    if (const LONG rc = vtmcall::preludeMainWindow(&mainWindow); rc != 0)
        return vtmcall::sayFailure(kName, rc);
    const auto window = reinterpret_cast<HWND>(
        SendMessage(mainWindow, MSG_APP_REQUEST, REQ_OPEN_WINDOW_EX, reinterpret_cast<LPARAM>(&request)));
    return window ? docIdOf(window) : vtmcall::sayFailure(kName, MCR_NO_WINDOW_OPENED);
}

VT_EXPORT LONG VtLutData(LONG kind, void* buffer)
{
    const vtmcall::CommandScope scope("VtLutData");
    const int k = static_cast<int16_t>(kind);
    if (k < 0 || k > 5)
        return vtmcall::sayFailure("VtLutData", MCR_UNKNOWN_KIND, "the kind is not 0 to 5");
    const LONG length = displayTableLength();
    if (length < 0 || k == 0)
        return length;
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.argCount = 2;
    r.values[0] = k;
    r.values[1] = reinterpret_cast<LONG_PTR>(buffer);
    if (k == 1 || k == 2) {
        if (!buffer || !vtmcall::callerHolds(buffer, static_cast<size_t>(length)))
            return vtmcall::sayFailure(
                "VtLutData", MCR_BAD_ARGUMENT, "the buffer is missing or smaller than the display table");
        r.flags[1] = k == 1 ? MACRO_ARG_OUT : MACRO_ARG_IN;
        r.sizes[1] = length;
    }
    const unsigned said = vtmcall::failuresSaid();
    return vtmcall::sayServerAnswer(
        "VtLutData", "VTLUT32", said, SendNamedRequest(&r, 13101, "MacroExecFunction", "VTLUT32"));
}
