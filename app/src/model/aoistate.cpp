// The area of interest of each image window.  The shapes live in the
// window's record; the irregular points live on the core image so that the
// AOI tools and other libraries find them there.
#include "model/aoistate.h"

#include "model/programinfo.h"
#include "vtproto/appmsg.h"
#include "model/imagetag.h"
#include "model/imagewin.h"
#include "model/macroflags.h"
#include "model/strings_app.h"
#include "model/port.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtaoi32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Keeps the area of interest of an image window and turns it into the one shape attached to its
// image. Setters store a rectangle, an ellipse or irregular points and mark the combined shape
// stale; the apply functions also reselect the matching tool. BuildWindowAoi joins the image's
// list entries with the window's own active shape and caches the result in the record until
// something marks it stale. State is split between the window record (flags, rectangles, cached
// shape id) and tags on the core image (point buffer, point count, list), so a window whose image
// handle is negative has no irregular points.
constexpr DWORD kPointBufferBytes = 256000;
constexpr UINT kIdsSelectAoi = 30151;

// Windows without a record are not image windows: every operation on them
// does nothing.
struct RecordLookup {
    // Holds the record for the lifetime of the object and releases it on scope exit, including
    // early returns. Lookups nest: BuildWindowAoi holds one while GetIrregularPoints opens a
    // second for the same window.
    explicit RecordLookup(HWND view)
        : view(view)
        , record(view ? GetImageWindowRecord(view) : nullptr)
    {
    }
    ~RecordLookup()
    {
        if (record)
            ReleaseImageWindowRecord(view);
    }
    // A copy would release the same record twice.
    RecordLookup(const RecordLookup&) = delete;
    RecordLookup& operator=(const RecordLookup&) = delete;
    HWND view;
    ImageWindowRecord* record;
};

void writePointerTag(int image, LONG tag, void* address)
{
    // The address of the local variable is passed, so the tag holds the pointer value itself and
    // not the points behind it.
    CorImgSetLocalData(image, &address, sizeof address, tag, -1);
}

// The stored point count; -1 when the tag is absent.
LONG readPointCount(int image)
{
    LONG count = 0;
    return ReadImageTag(image, TAG_AOI_POINT_COUNT, &count) ? count : -1;
}

void writePointCount(int image, LONG count)
{
    CorImgSetLocalData(image, &count, sizeof count, TAG_AOI_POINT_COUNT, -1);
}

// Corners are inclusive. A negative image handle gives an empty rectangle at 0,0.
RECT imageRect(int image)
{
    RECT rect {};
    if (image >= 0)
        CorImgControl(image, COR_CTL_RECT, 0, 0, &rect);
    return rect;
}

AOI_LIST* multiList(int image)
{
    return ReadPointerTag<AOI_LIST>(image, AOI_TAG_MULTI_LIST);
}

// During a template-mode macro the running macro shows its message window so
// that the user can adjust the area the macro set.
bool templatePromptDue()
{
    return GetMacroRunningFlag() && GetTemplateMode() && GetActiveImageWindow();
}

void templatePrompt()
{
    if (!templatePromptDue())
        return;
    const std::string text = LoadText(kIdsSelectAoi);
    SendMacroMessage(text.c_str());
}

// The record keeps the shape as a 32-bit id rather than a handle; this and idOf are the two
// directions of that conversion, with 0 standing for no shape.
AOISHAPE shapeOf(LONG id)
{
    return vtHandleFromId<AOISHAPE>(static_cast<uint32_t>(id));
}
LONG idOf(AOISHAPE shape)
{
    return static_cast<LONG>(vtHandleId(shape));
}

// Passes the rectangle as a four-corner polygon, clockwise on screen from the top left. The
// returned shape replaces the previous one, so callers must carry it forward.
AOISHAPE addRect(AOISHAPE previous, const RECT& r)
{
    const POINT polygon[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    return OpxAoiCombine(previous, polygon, 4, AOI_KIND_POLYGON);
}

AOISHAPE addEllipse(AOISHAPE previous, const RECT& r)
{
    const OPXAOI_ELLIPSE ellipse = EllipseShapeRecord(r);
    return OpxAoiCombine(previous, &ellipse, 0, AOI_KIND_ELLIPSE);
}

} // namespace

OPXAOI_ELLIPSE EllipseShapeRecord(const RECT& r)
{
    // Corners are inclusive, hence the + 1. For left 10, top 20, right 30, bottom 100 the width is
    // 21 and the height 81, which gives centre 20,60, major 81, minor 21 and angle 1.57. Equal
    // sides give angle 0.
    const double width = static_cast<double>(r.right) - r.left + 1;
    const double height = static_cast<double>(r.bottom) - r.top + 1;
    OPXAOI_ELLIPSE ellipse {};
    // The sum is made in 64 bits because two large LONG coordinates could overflow before the
    // division.
    ellipse.centreX = static_cast<LONG>((static_cast<int64_t>(r.left) + r.right) / 2);
    ellipse.centreY = static_cast<LONG>((static_cast<int64_t>(r.top) + r.bottom) / 2);
    ellipse.major = std::max(width, height);
    ellipse.minor = std::min(width, height);
    ellipse.angle = height > width ? 1.57 : 0.0;
    return ellipse;
}

int GetWindowAoiType(HWND view)
{
    RecordLookup w(view);
    return w.record ? w.record->aoiType : 0;
}

void SetWindowAoiType(HWND view, int type)
{
    RecordLookup w(view);
    if (w.record)
        w.record->aoiType = type;
}

namespace {

int shapeFlag(HWND view, int32_t ImageWindowRecord::*flag)
{
    RecordLookup w(view);
    return w.record ? w.record->*flag : 0;
}

// A new rectangle or ellipse makes the combined shape out of date.
ImageWindowRecord* storeShape(
    HWND view, RECT ImageWindowRecord::*shape, int32_t ImageWindowRecord::*flag, const RECT& rect)
{
    RecordLookup w(view);
    if (w.record) {
        w.record->*shape = rect;
        w.record->*flag = 1;
        w.record->aoiStale = 1;
    }
    return w.record;
}

} // namespace

int GetWindowRectFlag(HWND view)
{
    return shapeFlag(view, &ImageWindowRecord::rectSet);
}

int GetWindowEllipseFlag(HWND view)
{
    return shapeFlag(view, &ImageWindowRecord::ellipseSet);
}

int GetWindowIrregularFlag(HWND view)
{
    return shapeFlag(view, &ImageWindowRecord::irregularSet);
}

ImageWindowRecord* SetWindowRect(HWND view, const RECT& rect)
{
    return storeShape(view, &ImageWindowRecord::aoiRect, &ImageWindowRecord::rectSet, rect);
}

ImageWindowRecord* SetWindowEllipse(HWND view, const RECT& rect)
{
    return storeShape(view, &ImageWindowRecord::ellipseRect, &ImageWindowRecord::ellipseSet, rect);
}

// Without a rectangle of its own the window reports the whole image, so callers always have an
// area to work on while a record exists.
RECT GetWindowAoiRect(HWND view)
{
    RecordLookup w(view);
    if (!w.record)
        return RECT {};
    return w.record->rectSet ? w.record->aoiRect : imageRect(w.record->image);
}

// Unlike the rectangle there is no fallback to the image: the stored bounds come back whether or
// not the ellipse flag is set.
RECT GetWindowEllipse(HWND view)
{
    RecordLookup w(view);
    return w.record ? w.record->ellipseRect : RECT {};
}

// Only the flags are dropped. The stored rectangles, the AOI type and the points on the image
// remain, and the cached shape lives on until the next build sees the stale mark.
void ClearWindowAoi(ImageWindowRecord* record)
{
    if (!record)
        return;
    record->rectSet = 0;
    record->ellipseSet = 0;
    record->irregularSet = 0;
    record->aoiStale = 1;
}

// Returns -1 for a null list or a count outside 3 to 32000, and 0 otherwise, even when the window
// has no record or image. It does not touch the flags or the stale mark; UpdateIrregularBounds
// must follow for the new points to count.
int SetIrregularPoints(HWND view, const POINT* points, int count)
{
    const int n = static_cast<int16_t>(count);
    if (!points || n < 3 || n > AOI_MAX_POINTS)
        return -1;
    RecordLookup w(view);
    if (!w.record || w.record->image < 0)
        return 0;
    const int image = w.record->image;
    auto* buffer = ReadPointerTag<POINT>(image, TAG_AOI_POINT_BUFFER);
    if (!buffer) {
        // Allocated once at full size and reused: 32000 points of 8 bytes are 256000 bytes, so any
        // accepted count fits without growing.
        buffer = static_cast<POINT*>(CorImgAlloc(COR_MEM_MOVEABLE, kPointBufferBytes));
        // Without memory the new points are dropped; the caller still sees
        // success, as a failed allocation is reported nowhere else.
        if (!buffer)
            return 0;
    }
    // The caller may hand back the stored list itself.
    std::memmove(buffer, points, static_cast<size_t>(n) * sizeof(POINT));
    writePointerTag(image, TAG_AOI_POINT_BUFFER, buffer);
    writePointCount(image, n);
    return 0;
}

// Returns the stored buffer itself, not a copy. The caller must not free it, and it is gone after
// FreeWindowAoi. A list with count 0 still returns a non-null pointer, so check both.
POINT* GetIrregularPoints(HWND view, int* count)
{
    if (count)
        *count = 0;
    RecordLookup w(view);
    if (!w.record || w.record->image < 0)
        return nullptr;
    auto* buffer = ReadPointerTag<POINT>(w.record->image, TAG_AOI_POINT_BUFFER);
    const LONG n = readPointCount(w.record->image);
    if (!buffer || n < 0)
        return nullptr;
    // Clipped to the capacity of the buffer, so a loop over the count stays inside it.
    if (count)
        *count = std::min<LONG>(n, AOI_MAX_POINTS);
    return buffer;
}

int UpdateIrregularBounds(HWND view)
{
    RecordLookup w(view);
    if (!w.record)
        return 0;
    const RECT whole = imageRect(w.record->image);
    int count = 0;
    const POINT* points = GetIrregularPoints(view, &count);
    RECT bounds = whole;
    if (points && count > 0) {
        // Starts inside out so that the first point pulls the edges in. On an image with corners
        // 0,0 and 639,479, the points (10,20), (50,5), (30,40) end as 10,5,50,40. With no points
        // the whole image is used instead.
        bounds = RECT {whole.right, whole.bottom, 0, 0};
        for (int i = 0; i < count; ++i) {
            bounds.left = std::min(bounds.left, points[i].x);
            bounds.top = std::min(bounds.top, points[i].y);
            bounds.right = std::max(bounds.right, points[i].x);
            bounds.bottom = std::max(bounds.bottom, points[i].y);
        }
    }
    w.record->irregularBounds = bounds;
    w.record->irregularSet = 1;
    w.record->aoiStale = 1;
    return 1;
}

// The index is kept in the record and, narrowed to 16 bits, in the image's list; GetWindowAoiIndex
// reads only the list. The result is null when the image has no list.
void* SetWindowAoiIndex(ImageWindowRecord* record, int index)
{
    if (!record)
        return nullptr;
    record->multiAoiIndex = index;
    AOI_LIST* list = multiList(record->image);
    if (list)
        list->current = static_cast<SHORT>(index);
    return list;
}

int GetWindowAoiIndex(const ImageWindowRecord* record)
{
    if (!record)
        return 0;
    const AOI_LIST* list = multiList(record->image);
    return list ? list->current : 0;
}

namespace {

// A shape set from outside takes effect through its tool, selected afresh.
int reselectAoiTool(int tool)
{
    ShowAoiTool(tool, 0);
    ShowAoiTool(tool, 1);
    templatePrompt();
    return 0;
}

} // namespace

int ApplyRectAoi(HWND view, const RECT& rect)
{
    SetWindowRect(view, rect);
    return reselectAoiTool(1);
}

int ApplyEllipseAoi(HWND view, const RECT& rect)
{
    SetWindowEllipse(view, rect);
    return reselectAoiTool(2);
}

int ApplyIrregularAoi(HWND view, const POINT* points, int count)
{
    // Tested on the full int, before SetIrregularPoints narrows the count to 16 bits: 65539 would
    // otherwise pass as 3.
    if (count > AOI_MAX_POINTS)
        return -1;
    ShowAoiTool(3, 0);
    if (SetIrregularPoints(view, points, count) != 0)
        return -1;
    UpdateIrregularBounds(view);
    // Must come after UpdateIrregularBounds: the bounds keep the macro's outline while the count
    // drops to 0, leaving the buffer in place for new points.
    if (templatePromptDue()) {
        // The user draws the area the macro only outlined.
        RecordLookup w(view);
        if (w.record && w.record->image >= 0 && readPointCount(w.record->image) >= 0)
            writePointCount(w.record->image, 0);
    }
    ShowAoiTool(3, 1);
    templatePrompt();
    return 0;
}

// A shape that was never set is skipped silently and still returns 0; -1 means only that the shape
// number is unknown.
int SelectAoiShape(HWND view, int shape)
{
    const int s = static_cast<int16_t>(shape);
    switch (s) {
    case 0:
        ShowAoiTool(-1, 0);
        return 0;
    case -1:
        ShowAoiTool(-1, -1);
        return 0;
    case 1:
        if (GetWindowRectFlag(view))
            ShowAoiTool(1, 1);
        return 0;
    case 2:
        if (GetWindowEllipseFlag(view))
            ShowAoiTool(2, 1);
        return 0;
    case 3:
        if (GetWindowIrregularFlag(view))
            ShowAoiTool(3, 1);
        return 0;
    default:
        return -1;
    }
}

// Each point is read before its own slot is written, so in and out may be the same array.
void OffsetPoints(const POINT* in, POINT* out, int count, int dx, int dy)
{
    const int ox = static_cast<int16_t>(dx);
    const int oy = static_cast<int16_t>(dy);
    for (int i = 0; i < count; ++i) {
        out[i].x = in[i].x + ox;
        out[i].y = in[i].y + oy;
    }
}

void MoveWindowAoi(HWND view, int dx, int dy)
{
    const int ox = static_cast<int16_t>(dx);
    const int oy = static_cast<int16_t>(dy);
    switch (GetWindowAoiType(view)) {
    case 1: {
        // With no rectangle set this is the whole image, which then becomes the window's own
        // rectangle, shifted.
        RECT r = GetWindowAoiRect(view);
        OffsetRect(&r, ox, oy);
        ApplyRectAoi(view, r);
        break;
    }
    case 2: {
        RECT r = GetWindowEllipse(view);
        OffsetRect(&r, ox, oy);
        ApplyEllipseAoi(view, r);
        break;
    }
    case 3: {
        ShowAoiTool(3, 0);
        int count = 0;
        const POINT* points = GetIrregularPoints(view, &count);
        if (!points || count <= 0)
            break;
        // The shift is made in a temporary list; ApplyIrregularAoi copies it into the image's
        // buffer, so it can be freed straight afterwards.
        auto* moved = static_cast<POINT*>(CorImgAlloc(COR_MEM_MOVEABLE, static_cast<DWORD>(count) * sizeof(POINT)));
        if (!moved)
            break;
        OffsetPoints(points, moved, count, ox, oy);
        ApplyIrregularAoi(view, moved, count);
        CorImgFreeMem(moved);
        break;
    }
    default:
        break;
    }
}

// Returns the id of the attached shape, or 0 when there is none. Without a list, or with an empty
// one, nothing is changed, neither the cache nor the image.
LONG BuildWindowAoi(HWND view)
{
    RecordLookup w(view);
    if (!w.record)
        return 0;
    ImageWindowRecord& r = *w.record;
    const AOI_LIST* list = multiList(r.image);
    if (!list || !list->first)
        return 0;
    // Index 0 means no active area: the cached shape is freed and the image is left unrestricted.
    if (list->current == 0) {
        if (r.aoiShape)
            OpxAoiFree(shapeOf(r.aoiShape));
        r.aoiShape = 0;
        OpxAoiSetImageAoi(r.image, nullptr);
        return 0;
    }
    // The cache is reused only when nothing was marked stale and the library still reports the
    // shape as combined; it is attached again each time. Any other case rebuilds from the list.
    if (!r.aoiStale && r.aoiShape
        && OpxAoiGetInfo(shapeOf(r.aoiShape), AOI_INFO_KIND, 0, 0, nullptr) == AOI_KIND_COMBINED) {
        OpxAoiSetImageAoi(r.image, shapeOf(r.aoiShape));
        return r.aoiShape;
    }
    if (r.aoiShape)
        OpxAoiFree(shapeOf(r.aoiShape));
    r.aoiShape = 0;
    OpxAoiSetImageAoi(r.image, nullptr);

    AOISHAPE shape = nullptr;
    for (const AOI_LIST_ENTRY* e = list->first; e; e = e->next) {
        if (!e->data)
            continue;
        switch (e->kind) {
        case AOI_ENTRY_RECT:
            shape = addRect(shape, *static_cast<const RECT*>(e->data));
            break;
        case AOI_ENTRY_ELLIPSE:
            shape = addEllipse(shape, *static_cast<const RECT*>(e->data));
            break;
        case AOI_ENTRY_POLYGON:
            if (e->count > 0)
                shape = OpxAoiCombine(shape, e->data, e->count, AOI_KIND_POLYGON);
            break;
        default:
            break;
        }
    }
    // The window's active shape is joined last, after the list entries. An irregular shape needs
    // at least 3 points, so one emptied for a template macro adds nothing.
    switch (r.aoiType) {
    case 1:
        shape = addRect(shape, r.rectSet ? r.aoiRect : imageRect(r.image));
        break;
    case 2:
        shape = addEllipse(shape, r.ellipseRect);
        break;
    case 3: {
        int count = 0;
        const POINT* points = GetIrregularPoints(view, &count);
        if (points && count >= 3)
            shape = OpxAoiCombine(shape, points, count, AOI_KIND_POLYGON);
        break;
    }
    default:
        break;
    }
    r.aoiShape = idOf(shape);
    OpxAoiSetImageAoi(r.image, shape);
    // Cleared only once the new shape is stored and attached, so the next call can take the cached
    // path.
    r.aoiStale = 0;
    return r.aoiShape;
}

void FreeWindowAoi(ImageWindowRecord* record)
{
    if (!record)
        return;
    if (record->image >= 0) {
        if (auto* buffer = ReadPointerTag<POINT>(record->image, TAG_AOI_POINT_BUFFER))
            CorImgFreeMem(buffer);
        // Without the tag a later lookup finds no buffer, and a second call does not free the
        // points again.
        CorImgDeleteData(record->image, TAG_AOI_POINT_BUFFER);
        // Detached before the shape is freed below, so the image never refers to a freed shape.
        if (record->aoiShape)
            OpxAoiSetImageAoi(record->image, nullptr);
    }
    if (record->aoiShape)
        OpxAoiFree(shapeOf(record->aoiShape));
    record->aoiShape = 0;
}
