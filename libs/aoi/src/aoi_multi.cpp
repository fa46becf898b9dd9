// The image's set of several areas of interest (tag AOI_TAG_MULTI_LIST):
// the multiple-AOI tool appends the window's current AOI to it, frees it,
// draws it on the image's window and carries it in workspace files as the
// stream "AOIList" (stream_aoiset.cpp).  The set in memory holds addresses;
// only the stream leaves the process.
#include "aoi_internal.h"
#include "stream_aoiset.h"

#include "vtfile32_docio.h"
#include "vtproto/apprequest.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "corimg.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The tag's data is the address of the list, not the list itself, so data of any size other than a
// pointer's is refused. Null stands both for an image without the tag and for a read that failed.
AOI_LIST* readList(CORIMG image)
{
    LONG size = 0;
    void* address = nullptr;
    if (CorImgGetDataSize(image, AOI_TAG_MULTI_LIST, &size) != 0 || size != static_cast<LONG>(sizeof address)
        || CorImgGetData(image, AOI_TAG_MULTI_LIST, &address) != 0)
        return nullptr;
    return static_cast<AOI_LIST*>(address);
}

// Takes bytes, not elements. The zero filling matters: nothing in this file sets the next field of
// a new entry or the first field of a new list to null, yet every walk over the list stops at
// null.
template<class T> T* allocate(size_t bytes)
{
    return static_cast<T*>(CorImgAlloc(COR_MEM_MOVEABLE | COR_MEM_ZEROINIT, static_cast<DWORD>(bytes)));
}

} // namespace

namespace aoi {

// Returns true if there was a list to free. The tag is deleted either way, and a negative image
// number does nothing.
bool freeImageList(CORIMG image)
{
    if (image < 0)
        return false;
    AOI_LIST* list = readList(image);
    if (list) {
        for (AOI_LIST_ENTRY* e = list->first; e;) {
            // Read before the entry is freed, since its memory may not be touched afterwards.
            AOI_LIST_ENTRY* next = e->next;
            if (e->data)
                CorImgFreeMem(e->data);
            CorImgFreeMem(e);
            e = next;
        }
        CorImgFreeMem(list);
    }
    // A tag left behind would hold the address of freed memory, and the next readList would hand
    // it out.
    CorImgDeleteData(image, AOI_TAG_MULTI_LIST);
    return list != nullptr;
}

// Builds the complete entry before it looks at the image's list, so each early return leaves the
// existing set as it was. The caller gets no result in either case.
void appendCurrentAoi(CORIMG image)
{
    if (image < 0)
        return;
    // Starts at zero because request() fills in nothing when there is no main window; kind 0 then
    // fails the test below.
    AoiShapeRequest shape {};
    request(REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&shape));
    if (shape.shape < 1 || shape.shape > 3)
        return;
    auto* entry = allocate<AOI_LIST_ENTRY>(sizeof(AOI_LIST_ENTRY));
    if (!entry)
        return;
    entry->kind = shape.shape;
    // Polygons take two requests: the first, with no buffer, yields the count, and the second is
    // made with a buffer of that many points. A count of zero or less leaves the buffer null and
    // ends in the clean-up below.
    if (shape.shape == AOI_ENTRY_POLYGON) {
        const int count = shape.count;
        auto* points = count > 0 ? allocate<POINT>(static_cast<size_t>(count) * sizeof(POINT)) : nullptr;
        shape.points = points;
        request(REQ_GET_AOI_SHAPE, reinterpret_cast<LPARAM>(&shape));
        // The list may have changed between the two questions.
        if (!points || shape.shape != AOI_ENTRY_POLYGON || shape.count != count) {
            if (points)
                CorImgFreeMem(points);
            CorImgFreeMem(entry);
            return;
        }
        entry->count = static_cast<SHORT>(count);
        entry->data = points;
    } else {
        // Rectangles and ellipses both store their bounding rectangle; the entry's kind tells them
        // apart.
        auto* rect = allocate<RECT>(sizeof(RECT));
        if (!rect) {
            CorImgFreeMem(entry);
            return;
        }
        *rect = RECT {shape.left, shape.top, shape.right, shape.bottom};
        entry->data = rect;
    }
    AOI_LIST* list = readList(image);
    if (!list) {
        list = allocate<AOI_LIST>(sizeof(AOI_LIST));
        if (!list) {
            CorImgFreeMem(entry->data);
            CorImgFreeMem(entry);
            return;
        }
        // What is stored is the value of the pointer, hence the address of a local variable and
        // the size readList checks for. An existing list keeps its tag, because entries are linked
        // in behind the same address.
        void* address = list;
        CorImgSetLocalData(image, &address, sizeof address, AOI_TAG_MULTI_LIST, -1);
    }
    // Counts the new entry too: with two entries present the loop runs twice and n ends at 3.
    // Walking the links by their address lets an empty list take the same path.
    SHORT n = 1;
    AOI_LIST_ENTRY** tail = &list->first;
    while (*tail) {
        tail = &(*tail)->next;
        ++n;
    }
    *tail = entry;
    // The new entry becomes the current one. As the value is not 0, a hidden set is drawn again
    // after an append.
    list->current = n;
}

} // namespace aoi

// Returns 1 if a set was freed, 0 if the image had none or its number is negative. It asks for no
// repaint.
VT_EXPORT LONG AoiFreeMultiple(LONG image)
{
    return aoi::freeImageList(image) ? 1 : 0;
}

namespace {

constexpr char kStreamName[] = "AOIList";
// Larger than any stream kSetMaxEntries polygons of kSetMaxPolygonPoints
// points could need is no set at all.
constexpr LONG kStreamMax = 64 * 1024 * 1024;

// The set as plain shapes, in the order of appending.
std::vector<aoi::SetShape> shapesOf(const AOI_LIST* list)
{
    // Each shape that gets into the result has at least one point, and a rectangle or ellipse has
    // exactly two; drawAoiSet indexes the points relying on this. The points are copied, so the
    // result does not depend on the list's memory.
    std::vector<aoi::SetShape> shapes;
    for (const AOI_LIST_ENTRY* e = list ? list->first : nullptr; e; e = e->next) {
        if (!e->data || e->kind < AOI_ENTRY_RECT || e->kind > AOI_ENTRY_POLYGON)
            continue;
        aoi::SetShape shape;
        shape.kind = e->kind;
        if (e->kind == AOI_ENTRY_POLYGON) {
            if (e->count <= 0)
                continue;
            const auto* points = static_cast<const POINT*>(e->data);
            shape.points.assign(points, points + e->count);
        } else {
            const RECT& r = *static_cast<const RECT*>(e->data);
            // The corners go in as top left, then bottom right; makeEntry reads them back in that
            // order.
            shape.points = {POINT {r.left, r.top}, POINT {r.right, r.bottom}};
        }
        shapes.push_back(std::move(shape));
    }
    return shapes;
}

// One entry of the set in the image core's memory, or null.
AOI_LIST_ENTRY* makeEntry(const aoi::SetShape& shape)
{
    auto* entry = allocate<AOI_LIST_ENTRY>(sizeof(AOI_LIST_ENTRY));
    if (!entry)
        return nullptr;
    entry->kind = shape.kind;
    // Any other kind must come with two points, since points[0] and points[1] are read below
    // without a test.
    if (shape.kind == AOI_ENTRY_POLYGON) {
        auto* points = allocate<POINT>(shape.points.size() * sizeof(POINT));
        if (points)
            std::memcpy(points, shape.points.data(), shape.points.size() * sizeof(POINT));
        entry->count = static_cast<SHORT>(shape.points.size());
        entry->data = points;
    } else {
        auto* rect = allocate<RECT>(sizeof(RECT));
        if (rect)
            *rect = RECT {shape.points[0].x, shape.points[0].y, shape.points[1].x, shape.points[1].y};
        entry->data = rect;
    }
    // Covers both branches: a failed allocation of points or rectangle leaves data null, and an
    // entry without data is not handed out.
    if (!entry->data) {
        CorImgFreeMem(entry);
        return nullptr;
    }
    return entry;
}

// Replaces the image's set by the shapes (none: no set).  False when memory
// ran out, leaving the image without a set.
bool storeShapes(CORIMG image, const std::vector<aoi::SetShape>& shapes)
{
    aoi::freeImageList(image);
    if (shapes.empty())
        return true;
    auto* list = allocate<AOI_LIST>(sizeof(AOI_LIST));
    if (!list)
        return false;
    // The tag is set before the entries are made, so that freeImageList can find and free a
    // half-built list if memory runs out below.
    void* address = list;
    CorImgSetLocalData(image, &address, sizeof address, AOI_TAG_MULTI_LIST, -1);
    AOI_LIST_ENTRY** tail = &list->first;
    for (const aoi::SetShape& shape : shapes) {
        *tail = makeEntry(shape);
        // A failed makeEntry has put null at the end of the chain, so the list freed here holds
        // finished entries alone.
        if (!*tail) {
            aoi::freeImageList(image);
            return false;
        }
        tail = &(*tail)->next;
    }
    // The stream carries shapes but not this field, so a loaded set is shown: three shapes give 3.
    list->current = static_cast<SHORT>(shapes.size());
    return true;
}

// The buffer starts as an empty string; if the window is gone or does not answer, the fixed name
// is returned instead.
std::string captionOf(HWND window)
{
    char caption[REQ_TEXT_BUFFER_SIZE] = {};
    if (window && IsWindow(window))
        SendMessage(window, MSG_APP_REQUEST, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
    return caption[0] ? std::string(caption) : std::string("Vistrel");
}

// A message the user must see: on the screen, or on the error output while
// a macro runs unattended or there is no window to show it over.
void tellUser(HWND window, const std::string& text)
{
    if (!window || !IsWindow(window) || SendMessage(window, MSG_APP_REQUEST, REQ_MACRO_RUNNING, 0) != 0) {
        std::fprintf(stderr, "%s: %s\n", captionOf(window).c_str(), text.c_str());
        return;
    }
    MessageBox(window, text.c_str(), captionOf(window).c_str(), MB_OK | MB_ICONERROR);
}

// A set without a usable shape writes no stream and returns 0; otherwise the result is that of
// StdDocWriteStream.
LONG writeSet(const DOCFILEIO& record)
{
    const std::vector<aoi::SetShape> shapes = shapesOf(readList(record.image));
    if (shapes.empty())
        return 0;
    const std::vector<uint8_t> bytes = aoi::encodeAoiSet(shapes);
    if (bytes.size() > static_cast<size_t>(kStreamMax))
        return 0;
    return StdDocWriteStream(record.window, record.handle, kStreamName, bytes.data(), static_cast<LONG>(bytes.size()));
}

// Returns 0 on every path, so a bad stream does not fail the opening of the workspace; the image
// just ends up without a set.
LONG readSet(const DOCFILEIO& record)
{
    const LONG size = StdDocGetStreamSize(record.window, record.handle, kStreamName);
    // With no stream to read, a set the image already has stays; the failures further down free
    // it.
    if (size <= 0)
        return 0;
    // This text is for the size test; decodeAoiSet receives the string to give its own reason.
    std::string why = "it is larger than any set";
    std::vector<aoi::SetShape> shapes;
    bool valid = false;
    // Tested before the buffer is allocated, so a damaged size cannot demand more than 64 MiB.
    if (size <= kStreamMax) {
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        if (StdDocReadStream(record.window, record.handle, kStreamName, bytes.data(), size) != 1) {
            aoi::freeImageList(record.image); // the library has said why
            return 0;
        }
        valid = aoi::decodeAoiSet(bytes.data(), bytes.size(), shapes, why);
    }
    if (!valid) {
        aoi::freeImageList(record.image);
        tellUser(record.window,
            "The AOI set stored in this workspace is damaged (" + why + "); the image is opened without it.");
        return 0;
    }
    if (!storeShapes(record.image, shapes))
        tellUser(record.window,
            "There is not enough memory for the AOI set of this workspace; the image is opened "
            "without it.");
    return 0;
}

// Event 2018 for the whole workspace (not for each of its frames).
LONG transferAoiSet(WPARAM kind, const DOCFILEIO* record)
{
    if (kind != DOCFILEIO_WORKSPACE || !record || !record->handle || record->perFrame || record->image < 0)
        return 0;
    return record->writing ? writeSet(*record) : readSet(*record);
}

HWND activeWindow()
{
    const LRESULT w = aoi::request(REQ_ACTIVE_WINDOW, 0);
    return w > 0 ? vtHandleFromId<HWND>(static_cast<uint32_t>(w)) : nullptr;
}

CORIMG imageOfWindow(HWND window)
{
    return static_cast<CORIMG>(aoi::request(REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
}

// The set's outlines in solid green, 2 pixels wide, over the window.
void drawAoiSet(HWND window, const AOI_LIST& list)
{
    // A window DC is not clipped to the region being repainted, so the outlines are drawn whole.
    HDC dc = GetDC(window);
    if (!dc)
        return;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 255, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (const aoi::SetShape& shape : shapesOf(&list)) {
        std::vector<POINT> at(shape.points.size());
        // The cast is needed because the request's fields are not const; the image points are the
        // source and "at" receives the window points.
        PointListRequest convert {
            window, const_cast<POINT*>(shape.points.data()), at.data(), static_cast<int32_t>(at.size())};
        aoi::request(REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&convert));
        switch (shape.kind) {
        case AOI_ENTRY_RECT:
            Rectangle(dc, at[0].x, at[0].y, at[1].x, at[1].y);
            break;
        case AOI_ENTRY_ELLIPSE:
            Ellipse(dc, at[0].x, at[0].y, at[1].x + 1, at[1].y + 1);
            break;
        default:
            MoveToEx(dc, at[0].x, at[0].y, nullptr);
            for (size_t i = 1; i < at.size(); ++i)
                LineTo(dc, at[i].x, at[i].y);
            // The stored points need not repeat the first one; this line closes the outline.
            LineTo(dc, at[0].x, at[0].y);
            break;
        }
    }
    // The old objects go back first, because a pen still selected into a DC cannot be deleted.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    ReleaseDC(window, dc);
}

} // namespace

namespace aoi {

// Called by the multiple-AOI tool's client procedure for the events it does not handle itself.
// Only the workspace event can yield a result other than 0.
int multipleEvent(HWND window, int flag, UINT event, WPARAM wParam, LPARAM lParam, HWND notify)
{
    switch (event) {
    case WM_SIZE:
    case WM_PAINT:
    case WM_SYSCOMMAND:
        if (flag == 1 && window && window == activeWindow()) {
            // A set the user hid (show flag 0) stays on the image but is not drawn.
            const AOI_LIST* list = readList(imageOfWindow(window));
            if (list && list->first && list->current != 0)
                drawAoiSet(window, *list);
        }
        return 0;
    // lParam is the window being activated. A window with a set is repainted both when it gains
    // and when it loses activation, since the outlines are drawn on the active window alone.
    case WM_MDIACTIVATE: {
        if (reinterpret_cast<HWND>(lParam) != window && notify)
            SendMessage(notify, AOI_MSG_NO_IMAGE, 0, 0);
        const AOI_LIST* list = window ? readList(imageOfWindow(window)) : nullptr;
        if (list && list->first)
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    }
    // The image's tag holds just an address, so the list must be freed here, while the window can
    // still name its image.
    case TE_IMAGE_CLOSED:
        // The closing window's own image, whichever window is active.
        if (window)
            freeImageList(imageOfWindow(window));
        if (notify)
            SendMessage(notify, AOI_MSG_NO_IMAGE, 0, 0);
        return 0;
    case TE_DOC_FILE_IO:
        return static_cast<int>(transferAoiSet(wParam, reinterpret_cast<const DOCFILEIO*>(lParam)));
    default:
        return 0;
    }
}

} // namespace aoi
