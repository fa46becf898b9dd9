// Direct pixel access for macros, row by row: an access opened on an image
// (8100), closed (8110), and its rows read (8120) and written (8130).  The
// image keeps the access's record as tagged data (COR_TAG_ACCESS_RECORD)
// while it is open; one access per image.
//
// Inside the main program's process the exports work on the image core
// directly with the caller's buffer, and the access handle is the area
// handle.  A caller in another process moves each row through a shared
// pixel block of one row that it created and named after a packet id; the
// record then holds the main program's own view of it.
#include "failure.h"
#include "capacity.h"
#include "packet.h"
#include "pixelaccess.h"
#include "requestargs.h"
#include "state.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtimg/exportguard.h"
#include "vtproto/appmsg.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

using vtmcall::appArg;
using vtmcall::docIdToImage;
using vtmcall::widened;

// The record of an open access (process-local: it holds addresses).
struct ImageAccessRecord {
    CORAREA area;
    HANDLE mapping; // the shared pixel block (null for a caller in this process)
    void* view;     // this process's view of it
    int32_t widen;  // rows travel as 16-bit values
    int32_t reserved;
    uint8_t* convert; // one stored row, for writing widened rows
};

CORAREA areaOf(LONG_PTR handle)
{
    return reinterpret_cast<CORAREA>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
}
LONG handleOf(CORAREA area)
{
    return static_cast<LONG>(reinterpret_cast<uintptr_t>(area));
}

bool hasRecord(CORIMG image)
{
    LONG size = 0;
    return CorImgGetDataSize(image, COR_TAG_ACCESS_RECORD, &size) == 0 && size == sizeof(ImageAccessRecord);
}

// The record of the access `area`; false when the area is none or not the
// one the image's record names.
bool recordOf(CORAREA area, CORIMG* image, ImageAccessRecord* record)
{
    *image = CorImgAreaImage(area);
    if (*image < 0 || !hasRecord(*image) || CorImgGetData(*image, COR_TAG_ACCESS_RECORD, record) != 0)
        return false;
    return record->area == area;
}

LONG rowBytes(CORAREA area)
{
    LONG bytes = 0;
    return CorImgAreaInfo(area, COR_CTL_ROW_BYTES, 0, 0, &bytes) == 0 ? bytes : -1;
}

void releaseShared(HANDLE mapping, void* view)
{
    if (view)
        UnmapViewOfFile(view);
    if (mapping)
        CloseHandle(mapping);
}

// Opens the access: the area, then the record.  `mapping` and `view` pass to
// the record (released here on failure).  The area handle, or -6/-7/-8.
LONG openAccess(HWND mainWindow, LONG_PTR doc, LONG_PTR mode, const RECT* rect, bool aoi, bool askAoi, HANDLE mapping,
    void* view, int32_t* widenOut)
{
    const CORIMG image = docIdToImage(mainWindow, doc);
    if (image < 0) {
        releaseShared(mapping, view);
        return MCR_NO_IMAGE;
    }
    // One access per image: a second would leave the first's area and
    // shared block without an owner.
    if (hasRecord(image)) {
        releaseShared(mapping, view);
        return MCR_BAD_ARGUMENT;
    }
    const int access = static_cast<int>(mode & 0xFF);
    if (aoi && askAoi)
        SendMessage(mainWindow, MSG_APP_REQUEST, REQ_GET_AOI, 0);
    CORAREA area = aoi ? OpxAoiOpenArea(image, access, nullptr) : CorImgOpenArea(image, access, rect);
    if (!area) {
        releaseShared(mapping, view);
        return MCR_NO_IMAGE;
    }
    LONG type = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    ImageAccessRecord record {area, mapping, view, 0, 0, nullptr};
    record.widen = widened(type, mode);
    const LONG bytes = rowBytes(area);
    if (bytes <= 0
        || (record.widen
            && !(record.convert = static_cast<uint8_t*>(CorImgAlloc(COR_MEM_FIXED, static_cast<DWORD>(bytes)))))
        || CorImgSetData(image, &record, sizeof record, COR_TAG_ACCESS_RECORD) != 0) {
        if (record.convert)
            CorImgFreeMem(record.convert);
        OpxAoiCloseArea(area);
        releaseShared(mapping, view);
        return MCR_NO_SHARED_MEMORY;
    }
    if (widenOut)
        *widenOut = record.widen;
    return handleOf(area);
}

LONG closeAccess(CORAREA area)
{
    const CORIMG image = CorImgAreaImage(area);
    if (image < 0)
        return MCR_BAD_ARGUMENT;
    ImageAccessRecord record {};
    if (hasRecord(image) && CorImgGetData(image, COR_TAG_ACCESS_RECORD, &record) == 0 && record.area == area) {
        if (record.convert)
            CorImgFreeMem(record.convert);
        releaseShared(record.mapping, record.view);
        CorImgDeleteData(image, COR_TAG_ACCESS_RECORD);
    }
    OpxAoiCloseArea(area);
    return 0;
}

} // namespace

CORAREA vtmcall::openAccessArea(CORIMG image)
{
    ImageAccessRecord record {};
    if (image < 0 || !hasRecord(image) || CorImgGetData(image, COR_TAG_ACCESS_RECORD, &record) != 0)
        return nullptr;
    return record.area;
}

namespace {

// The bytes of one row as it travels.
LONG travelBytes(CORAREA area, const ImageAccessRecord& record)
{
    const LONG bytes = rowBytes(area);
    return bytes > 0 && record.widen ? 2 * bytes : bytes;
}

// Rows move in the core's native layout (a bilevel row starts at bit 7 of
// its first byte), so a row is always the area's row size.  `buffer` null:
// the record's view of the shared block, which must hold the row.
LONG readLine(CORAREA area, LONG_PTR row, void* buffer, int32_t* count)
{
    CORIMG image;
    ImageAccessRecord record;
    if (!recordOf(area, &image, &record))
        return MCR_NO_IMAGE;
    void* destination = buffer ? buffer : record.view;
    const LONG bytes = rowBytes(area);
    const LONG travel = travelBytes(area, record);
    if (!destination || bytes <= 0 || (!buffer && vtsysViewSize(record.view) < static_cast<SIZE_T>(travel)))
        return MCR_BAD_ARGUMENT;
    if (buffer && !vtmcall::callerHolds(buffer, static_cast<size_t>(travel)))
        return MCR_BAD_ARGUMENT;
    if (CorImgReadRow(area, static_cast<int16_t>(row), destination, 0) != 0)
        return MCR_BAD_ARGUMENT;
    if (record.widen) {
        auto* p = static_cast<uint8_t*>(destination);
        for (LONG i = bytes; i-- > 0;) {
            const uint16_t v = p[i];
            std::memcpy(p + 2 * i, &v, sizeof v);
        }
    }
    if (count)
        *count = travel;
    return 0;
}

LONG writeLine(CORAREA area, LONG_PTR row, const void* buffer, LONG_PTR masked)
{
    CORIMG image;
    ImageAccessRecord record;
    if (!recordOf(area, &image, &record))
        return MCR_NO_IMAGE;
    const void* source = buffer ? buffer : record.view;
    const LONG bytes = rowBytes(area);
    if (!source || bytes <= 0
        || (!buffer && vtsysViewSize(record.view) < static_cast<SIZE_T>(travelBytes(area, record))))
        return MCR_BAD_ARGUMENT;
    if (buffer && !vtmcall::callerHolds(buffer, static_cast<size_t>(travelBytes(area, record))))
        return MCR_BAD_ARGUMENT;
    if (record.widen) {
        const auto* in = static_cast<const uint8_t*>(source);
        for (LONG i = 0; i < bytes; ++i) {
            uint16_t v;
            std::memcpy(&v, in + 2 * i, sizeof v);
            record.convert[i] = static_cast<uint8_t>(v);
        }
        source = record.convert;
    }
    const int line = static_cast<int16_t>(row);
    AOISHAPE shape = masked ? OpxAoiGetAreaShape(area) : nullptr;
    const int done = shape ? OpxAoiWriteRow(area, shape, line, source, 0) : CorImgWriteRow(area, line, source, 0);
    if (done != 0)
        return MCR_BAD_ARGUMENT;
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return 0;
}

// 8100 (packet id, doc, mode, rect or null, use-AOI flag, Out(4) widen flag):
// the caller's shared pixel block is mapped here for the record.
LONG serveOpen(HWND mainWindow, const MacroRequest* r)
{
    char name[vtmcall::kPacketNameSize];
    std::snprintf(
        name, sizeof name, vtmcall::kPacketNameFormat, static_cast<unsigned long>(static_cast<DWORD>(appArg(r, 1))));
    HANDLE mapping = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, name);
    void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0) : nullptr;
    if (!view) {
        releaseShared(mapping, nullptr);
        return MCR_NO_SHARED_MEMORY;
    }
    const auto* p = reinterpret_cast<const int32_t*>(appArg(r, 4));
    RECT rect {};
    if (p) {
        int32_t v[4];
        std::memcpy(v, p, sizeof v);
        rect = RECT {v[0], v[1], v[2], v[3]};
    }
    int32_t widen = 0;
    const LONG handle = openAccess(
        mainWindow, appArg(r, 2), appArg(r, 3), p ? &rect : nullptr, appArg(r, 5) != 0, false, mapping, view, &widen);
    if (handle <= 0)
        return handle; // -6, -7 or -8: the caller's block stays the caller's
    if (auto* out = reinterpret_cast<int32_t*>(appArg(r, 6)))
        std::memcpy(out, &widen, sizeof widen);
    return handle;
}

// ---- A caller in another process -----------------------------------------
// Its access handle numbers an entry of this table: the main program's area
// and the caller's own shared pixel block of one row.
struct PixelAccessHandle {
    LONG area = 0;
    HANDLE mapping = nullptr;
    uint8_t* view = nullptr;
    int32_t widen = 0;
    LONG size = 0; // bytes of the shared block
};

struct RemoteAccesses {
    std::mutex lock;
    LONG next = 1;
    std::map<LONG, PixelAccessHandle> open;
};

RemoteAccesses& remote()
{
    static RemoteAccesses* r = new RemoteAccesses; // closes may run during static destruction
    return *r;
}

bool remoteHandle(LONG handle, PixelAccessHandle* out)
{
    RemoteAccesses& r = remote();
    std::lock_guard guard(r.lock);
    const auto it = r.open.find(handle);
    if (it == r.open.end())
        return false;
    *out = it->second;
    return true;
}

// One slot of a request built here.
void slot(MacroRequest* r, LONG_PTR value, DWORD flags = MACRO_ARG_VALUE, LONG size = 0)
{
    const int i = r->argCount++;
    r->values[i] = value;
    r->flags[i] = flags;
    r->sizes[i] = size;
}

MacroRequest newRequest()
{
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    return r;
}

LONG send(MacroRequest* r, WORD command)
{
    return SendNamedRequest(r, command, "MacroExecFunction", "VTMCALL32");
}

LONG openRemote(LONG doc, LONG mode, const void* rect, bool aoi)
{
    const DWORD id = vtmcall::newPacketId();
    char name[vtmcall::kPacketNameSize];
    std::snprintf(name, sizeof name, vtmcall::kPacketNameFormat, static_cast<unsigned long>(id));
    // The block holds one row: the requested left to right edge, or the
    // image's width (a rectangle whose width counts as negative).
    int32_t row[4] = {0, 0, -2, 0};
    if (rect) {
        int32_t v[4];
        std::memcpy(v, rect, sizeof v);
        row[0] = v[0];
        row[2] = v[2];
    }
    int32_t size = 0;
    MacroRequest sizeRequest = newRequest();
    slot(&sizeRequest, doc);
    slot(&sizeRequest, reinterpret_cast<LONG_PTR>(row), MACRO_ARG_IN, 16);
    slot(&sizeRequest, mode);
    slot(&sizeRequest, reinterpret_cast<LONG_PTR>(&size), MACRO_ARG_OUT, 4);
    if (const LONG answer = send(&sizeRequest, 8080); answer != 0)
        return answer < 0 ? answer : MCR_NO_SHARED_MEMORY;
    if (size <= 0)
        return MCR_NO_SHARED_MEMORY;
    SetLastError(ERROR_SUCCESS);
    PixelAccessHandle h;
    h.mapping = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size), name);
    if (h.mapping && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(h.mapping); // another process's block
        h.mapping = nullptr;
    }
    if (h.mapping)
        h.view = static_cast<uint8_t*>(MapViewOfFile(h.mapping, FILE_MAP_ALL_ACCESS, 0, 0, static_cast<SIZE_T>(size)));
    if (!h.view) {
        releaseShared(h.mapping, nullptr);
        return MCR_NO_SHARED_MEMORY;
    }
    h.size = size;
    MacroRequest open = newRequest();
    slot(&open, static_cast<LONG_PTR>(id));
    slot(&open, doc);
    slot(&open, mode);
    if (rect)
        slot(&open, reinterpret_cast<LONG_PTR>(rect), MACRO_ARG_IN, 16);
    else
        slot(&open, 0);
    slot(&open, aoi ? 1 : 0);
    slot(&open, reinterpret_cast<LONG_PTR>(&h.widen), MACRO_ARG_OUT, 4);
    const LONG area = send(&open, 8100);
    if (area <= 0) {
        releaseShared(h.mapping, h.view);
        return area < 0 ? area : MCR_NO_SHARED_MEMORY;
    }
    h.area = area;
    RemoteAccesses& r = remote();
    std::lock_guard guard(r.lock);
    const LONG handle = r.next;
    r.next = r.next == 0x7FFFFFFF ? 1 : r.next + 1;
    r.open[handle] = h;
    return handle;
}

LONG closeRemote(LONG handle)
{
    PixelAccessHandle h;
    {
        RemoteAccesses& r = remote();
        std::lock_guard guard(r.lock);
        const auto it = r.open.find(handle);
        if (it == r.open.end())
            return MCR_BAD_ARGUMENT;
        h = it->second;
        r.open.erase(it);
    }
    MacroRequest close = newRequest();
    slot(&close, h.area);
    const LONG answer = send(&close, 8110);
    releaseShared(h.mapping, h.view);
    return answer;
}

LONG getLineRemote(LONG handle, LONG row, void* buffer)
{
    PixelAccessHandle h;
    if (!remoteHandle(handle, &h))
        return MCR_BAD_ARGUMENT;
    int32_t count = 0;
    MacroRequest read = newRequest();
    slot(&read, h.area);
    slot(&read, row);
    slot(&read, reinterpret_cast<LONG_PTR>(&count), MACRO_ARG_OUT, 4);
    const LONG answer = send(&read, 8120);
    if (answer != 0)
        return answer;
    if (count < 0 || count > h.size || !vtmcall::callerHolds(buffer, static_cast<size_t>(count)))
        return MCR_BAD_ARGUMENT;
    std::memcpy(buffer, h.view, static_cast<size_t>(count));
    return 0;
}

LONG putLineRemote(LONG handle, LONG row, const void* buffer, LONG masked)
{
    PixelAccessHandle h;
    if (!remoteHandle(handle, &h))
        return MCR_BAD_ARGUMENT;
    if (!vtmcall::callerHolds(buffer, static_cast<size_t>(h.size)))
        return MCR_BAD_ARGUMENT;
    std::memcpy(h.view, buffer, static_cast<size_t>(h.size));
    MacroRequest write = newRequest();
    slot(&write, h.area);
    slot(&write, row);
    slot(&write, masked);
    return send(&write, 8130);
}

LONG openHere(LONG doc, LONG mode, const void* rect, bool aoi)
{
    doc = static_cast<int16_t>(doc);
    mode = static_cast<int16_t>(mode);
    // The rectangle is four Longs.
    if (rect && !vtmcall::callerHolds(rect, 16))
        return MCR_BAD_ARGUMENT;
    if (!vtmcall::isMainProcess())
        return openRemote(doc, mode, rect, aoi);
    RECT r {};
    if (rect) {
        int32_t v[4];
        std::memcpy(v, rect, sizeof v);
        r = RECT {v[0], v[1], v[2], v[3]};
    }
    return openAccess(vtmcall::knownMainWindow(), doc, mode, rect ? &r : nullptr, aoi, true, nullptr, nullptr, nullptr);
}

} // namespace

bool vtmcall::servePixelRowCommand(HWND mainWindow, WORD command, const MacroRequest* r, LONG* result)
{
    switch (command) {
    case 8100:
        *result = serveOpen(mainWindow, r);
        return true;
    case 8110:
        *result = closeAccess(areaOf(appArg(r, 1)));
        return true;
    case 8120: {
        int32_t count = 0;
        *result = readLine(areaOf(appArg(r, 1)), appArg(r, 2), nullptr, &count);
        if (*result == 0)
            if (auto* out = reinterpret_cast<int32_t*>(appArg(r, 3)))
                std::memcpy(out, &count, sizeof count);
        return true;
    }
    case 8130:
        *result = writeLine(areaOf(appArg(r, 1)), appArg(r, 2), nullptr, appArg(r, 3));
        return true;
    default:
        return false;
    }
}

static LONG unsaidVtDocOpenVri(LONG doc, LONG mode, const void* rect)
try {
    return openHere(doc, mode, rect, false);
}
VT_EXPORT_GUARD(MCR_BAD_ARGUMENT)

VT_EXPORT LONG VtDocOpenVri(LONG doc, LONG mode, const void* rect)
{
    return vtmcall::sayingFailures("VtDocOpenVri", [&] { return unsaidVtDocOpenVri(doc, mode, rect); });
}

static LONG unsaidVtDocOpenAoi(LONG doc, LONG mode)
try {
    return openHere(doc, mode, nullptr, true);
}
VT_EXPORT_GUARD(MCR_BAD_ARGUMENT)

VT_EXPORT LONG VtDocOpenAoi(LONG doc, LONG mode)
{
    return vtmcall::sayingFailures("VtDocOpenAoi", [&] { return unsaidVtDocOpenAoi(doc, mode); });
}

static LONG unsaidVtDocCloseVri(LONG handle)
try {
    if (!handle)
        return MCR_BAD_ARGUMENT;
    return vtmcall::isMainProcess() ? closeAccess(areaOf(handle)) : closeRemote(handle);
}
VT_EXPORT_GUARD(MCR_BAD_ARGUMENT)

VT_EXPORT LONG VtDocCloseVri(LONG handle)
{
    return vtmcall::sayingFailures("VtDocCloseVri", [&] { return unsaidVtDocCloseVri(handle); });
}

static LONG unsaidVtDocGetLine(LONG handle, LONG row, void* buffer)
try {
    if (!handle || !buffer)
        return MCR_BAD_ARGUMENT;
    if (!vtmcall::isMainProcess())
        return getLineRemote(handle, static_cast<int16_t>(row), buffer);
    return readLine(areaOf(handle), row, buffer, nullptr);
}
VT_EXPORT_GUARD(MCR_BAD_ARGUMENT)

VT_EXPORT LONG VtDocGetLine(LONG handle, LONG row, void* buffer)
{
    return vtmcall::sayingFailures("VtDocGetLine", [&] { return unsaidVtDocGetLine(handle, row, buffer); });
}

static LONG unsaidVtDocPutLine(LONG handle, LONG row, const void* buffer, LONG masked)
try {
    if (!handle || !buffer)
        return MCR_BAD_ARGUMENT;
    if (!vtmcall::isMainProcess())
        return putLineRemote(handle, static_cast<int16_t>(row), buffer, static_cast<int16_t>(masked));
    return writeLine(areaOf(handle), row, buffer, static_cast<int16_t>(masked));
}
VT_EXPORT_GUARD(MCR_BAD_ARGUMENT)

VT_EXPORT LONG VtDocPutLine(LONG handle, LONG row, const void* buffer, LONG masked)
{
    return vtmcall::sayingFailures("VtDocPutLine", [&] { return unsaidVtDocPutLine(handle, row, buffer, masked); });
}
