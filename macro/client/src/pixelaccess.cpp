// Direct pixel access for macros, whole areas: the area size (8080), the
// pixels of a rectangle read (8140) and written (8150), and the exports
// VtDocGetArea and VtDocPutArea that send them.
#include "failure.h"
#include "pixelaccess.h"
#include "capacity.h"
#include "requestargs.h"
#include "state.h"

#include "corimg.h"
#include "vtimg/exportguard.h"
#include "vtproto/appmsg.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using vtmcall::appArg;
using vtmcall::docIdToImage;
using vtmcall::kActiveDoc;
using vtmcall::widened;

constexpr LONG kKeepStored = 0x2000;

// The declared size of an output or input block; 0 for anything else.
int64_t declared(const MacroRequest* r, int n, DWORD kind)
{
    if (n < 1 || n > r->argCount || n > MACRO_MAX_ARGS)
        return 0;
    if ((r->flags[n - 1] & kind) != kind || r->sizes[n - 1] <= 0)
        return 0;
    return r->sizes[n - 1];
}

// The rectangle argument: four i32, left, top, right, bottom, inclusive.
bool rectArg(const MacroRequest* r, int n, RECT* rect)
{
    const auto* p = reinterpret_cast<const int32_t*>(appArg(r, n));
    if (!p)
        return false;
    int32_t v[4];
    std::memcpy(v, p, sizeof v);
    *rect = RECT {v[0], v[1], v[2], v[3]};
    return true;
}

// Bytes of the data of a rectangle (or the whole image): one row's bytes
// times the height, doubled when widened; -1 when it does not fit a Long.
int64_t areaBytes(CORIMG image, const RECT* rect, LONG_PTR mode)
{
    LONG type = 0;
    WORD size[2] = {};
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, size) < 0)
        return -1;
    int64_t width = size[0];
    int64_t height = size[1];
    if (rect) {
        width = int64_t {rect->right} - rect->left + 1;
        height = int64_t {rect->bottom} - rect->top + 1;
        if (width < 0)
            width = size[0]; // a negative width asks for the image's
    }
    if (width > std::numeric_limits<int>::max())
        return -1;
    const LONG line = CorImgLineBytes(static_cast<int>(width), static_cast<int>(type));
    if (line < 0)
        return -1;
    int64_t bytes = line;
    if (height > 0)
        bytes *= height;
    if (widened(type, mode))
        bytes *= 2;
    return bytes <= std::numeric_limits<LONG>::max() ? bytes : -1;
}

LONG serveAreaSize(HWND mainWindow, const MacroRequest* r)
{
    auto* out = reinterpret_cast<void*>(appArg(r, 4));
    if (!out)
        return MCR_BAD_ARGUMENT;
    const CORIMG image = docIdToImage(mainWindow, appArg(r, 1));
    if (image < 0)
        return MCR_NO_IMAGE;
    RECT rect {};
    const bool haveRect = rectArg(r, 2, &rect);
    const int64_t bytes = areaBytes(image, haveRect ? &rect : nullptr, appArg(r, 3));
    if (bytes < 0)
        return MCR_BAD_ARGUMENT;
    const auto value = static_cast<int32_t>(bytes);
    std::memcpy(out, &value, sizeof value);
    return 0;
}

// The open area of a whole-area command; closes itself.
class OpenArea {
public:
    OpenArea(CORIMG image, int access, const RECT* rect)
        : m_area(CorImgOpenArea(image, access, rect))
    {
    }
    ~OpenArea()
    {
        if (m_area)
            CorImgCloseArea(m_area);
    }
    OpenArea(const OpenArea&) = delete;
    OpenArea& operator=(const OpenArea&) = delete;
    CORAREA get() const { return m_area; }

private:
    CORAREA m_area;
};

// Each stored byte becomes a 16-bit value; from the end, so it can run in place.
void widenRow(void* row, size_t bytes)
{
    const auto* in = static_cast<const uint8_t*>(row);
    auto* out = static_cast<uint8_t*>(row);
    for (size_t i = bytes; i-- > 0;) {
        const uint16_t v = in[i];
        std::memcpy(out + 2 * i, &v, sizeof v);
    }
}

void narrowRow(const void* wide, uint8_t* out, size_t bytes)
{
    const auto* in = static_cast<const uint8_t*>(wide);
    for (size_t i = 0; i < bytes; ++i) {
        uint16_t v;
        std::memcpy(&v, in + 2 * i, sizeof v);
        out[i] = static_cast<uint8_t>(v);
    }
}

// 8140 (doc, rect, Out data, mode) and 8150 (doc, rect, In data, mode).
LONG serveArea(HWND mainWindow, const MacroRequest* r, bool write)
{
    auto* data = reinterpret_cast<uint8_t*>(appArg(r, 3));
    if (!data)
        return MCR_BAD_ARGUMENT;
    const CORIMG image = docIdToImage(mainWindow, appArg(r, 1));
    if (image < 0)
        return MCR_NO_IMAGE;
    const LONG_PTR mode = appArg(r, 4);
    RECT rect {};
    const bool haveRect = rectArg(r, 2, &rect);
    OpenArea area(image, static_cast<int>(mode & 0xFF), haveRect ? &rect : nullptr);
    if (!area.get())
        return MCR_NO_IMAGE;
    LONG type = 0;
    RECT bounds {};
    LONG rowBytes = 0;
    if (CorImgControl(image, COR_CTL_TYPE, 0, 0, &type) < 0
        || CorImgAreaInfo(area.get(), COR_CTL_AREA_RECT, 0, 0, &bounds) < 0
        || CorImgAreaInfo(area.get(), COR_CTL_ROW_BYTES, 0, 0, &rowBytes) < 0 || rowBytes <= 0)
        return MCR_BAD_ARGUMENT;
    const bool wide = widened(type, mode);
    const int64_t rows = int64_t {bounds.bottom} - bounds.top + 1;
    const int64_t step = wide ? 2 * int64_t {rowBytes} : rowBytes;
    // The data must fit the block the request declares, or nothing moves.
    if (rows <= 0 || step * rows > declared(r, 3, write ? MACRO_ARG_IN : MACRO_ARG_OUT))
        return MCR_BAD_ARGUMENT;
    std::vector<uint8_t> narrow(wide && write ? static_cast<size_t>(rowBytes) : 0);
    const int flag = 0;
    for (int64_t y = 0; y < rows; ++y) {
        uint8_t* row = data + y * step;
        const int line = static_cast<int>(y);
        if (write) {
            const void* source = row;
            if (wide) {
                narrowRow(row, narrow.data(), narrow.size());
                source = narrow.data();
            }
            if (CorImgWriteRow(area.get(), line, source, flag) < 0)
                return MCR_BAD_ARGUMENT;
        } else {
            if (CorImgReadRow(area.get(), line, row, flag) < 0)
                return MCR_BAD_ARGUMENT;
            if (wide)
                widenRow(row, static_cast<size_t>(rowBytes));
        }
    }
    if (write)
        CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return 0;
}

// Builds the request of a whole-area command: the data size from 8080,
// then the command itself, served here in the main program's process or
// sent to it from another.
LONG moveArea(WORD command, LONG doc, const void* rect, void* buffer, LONG mode)
{
    if (!buffer || (rect && !vtmcall::callerHolds(rect, 16)))
        return MCR_BAD_ARGUMENT;
    doc = static_cast<int16_t>(doc);
    mode = static_cast<int16_t>(mode);
    int32_t size = 0;
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    const LONG_PTR values[] = {doc, reinterpret_cast<LONG_PTR>(rect), mode, reinterpret_cast<LONG_PTR>(&size)};
    const DWORD flags[]
        = {MACRO_ARG_VALUE, rect ? DWORD {MACRO_ARG_IN} : DWORD {MACRO_ARG_VALUE}, MACRO_ARG_VALUE, MACRO_ARG_OUT};
    const LONG sizes[] = {0, rect ? 16 : 0, 0, 4};
    auto fill = [&r](const LONG_PTR* v, const DWORD* f, const LONG* s) {
        r.argCount = 4;
        for (int i = 0; i < 4; ++i) {
            r.values[i] = v[i];
            r.flags[i] = f[i];
            r.sizes[i] = s[i];
        }
    };
    const bool local = vtmcall::isMainProcess();
    const HWND main = vtmcall::knownMainWindow();
    auto run = [&](WORD c) {
        LONG result = 0;
        if (local && vtmcall::servePixelCommand(main, c, &r, &result))
            return result;
        return SendNamedRequest(&r, c, "MacroExecFunction", "VTMCALL32");
    };
    fill(values, flags, sizes);
    const LONG answer = run(8080);
    if (answer != 0)
        return answer;
    if (size <= 0)
        return MCR_BAD_ARGUMENT;
    // The caller's block moves whole: one smaller than the area is refused.
    if (!vtmcall::callerHolds(buffer, static_cast<size_t>(size)))
        return MCR_BAD_ARGUMENT;
    const LONG_PTR dataValues[] = {doc, reinterpret_cast<LONG_PTR>(rect), reinterpret_cast<LONG_PTR>(buffer), mode};
    const DWORD dataFlags[]
        = {MACRO_ARG_VALUE, flags[1], command == 8140 ? DWORD {MACRO_ARG_OUT} : DWORD {MACRO_ARG_IN}, MACRO_ARG_VALUE};
    const LONG dataSizes[] = {0, sizes[1], size, 0};
    r = MacroRequest {};
    r.size = MACRO_REQUEST_SIZE;
    fill(dataValues, dataFlags, dataSizes);
    return run(command);
}

} // namespace

bool vtmcall::widened(LONG type, LONG_PTR mode)
{
    return (type == IMC_GRAY || type == IMC_PALETTE || type == IMC_RGB) && !(mode & kKeepStored);
}

// A window that is not found must not fall back to the active one.
CORIMG vtmcall::docIdToImage(HWND mainWindow, LONG_PTR doc)
{
    const int id = static_cast<int16_t>(doc);
    if (id == kActiveDoc)
        return static_cast<CORIMG>(SendMessage(mainWindow, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    const auto window = reinterpret_cast<HWND>(SendMessage(mainWindow, MSG_APP_REQUEST, REQ_WINDOW_BY_DOC_ID, id));
    if (!window)
        return -1;
    return static_cast<CORIMG>(
        SendMessage(mainWindow, MSG_APP_REQUEST, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
}

bool vtmcall::servePixelCommand(HWND mainWindow, WORD command, const MacroRequest* request, LONG* result)
{
    switch (command) {
    case 8080:
        *result = serveAreaSize(mainWindow, request);
        return true;
    case 8140:
        *result = serveArea(mainWindow, request, false);
        return true;
    case 8150:
        *result = serveArea(mainWindow, request, true);
        return true;
    default:
        return servePixelRowCommand(mainWindow, command, request, result);
    }
}

static LONG unsaidVtDocGetArea(LONG doc, const void* rect, void* buffer, LONG mode)
try {
    return moveArea(8140, doc, rect, buffer, mode);
}
VT_EXPORT_GUARD(MCR_BAD_ARGUMENT)

VT_EXPORT LONG VtDocGetArea(LONG doc, const void* rect, void* buffer, LONG mode)
{
    return vtmcall::sayingFailures("VtDocGetArea", [&] { return unsaidVtDocGetArea(doc, rect, buffer, mode); });
}

static LONG unsaidVtDocPutArea(LONG doc, const void* rect, const void* buffer, LONG mode)
try {
    return moveArea(8150, doc, rect, const_cast<void*>(buffer), mode);
}
VT_EXPORT_GUARD(MCR_BAD_ARGUMENT)

VT_EXPORT LONG VtDocPutArea(LONG doc, const void* rect, const void* buffer, LONG mode)
{
    return vtmcall::sayingFailures("VtDocPutArea", [&] { return unsaidVtDocPutArea(doc, rect, buffer, mode); });
}
