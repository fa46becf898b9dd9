// Editing counted objects: exclusion, deletion, holes, smoothing,
// splitting, drawn objects and background flattening.  Every operation
// works on the active image's record and ends by refreshing the tool
// windows, through CleanUpAfterEdit or InstallObjectSets.
#include "blob.h"

#include "kspfx/host.h"

#include "vtmcall32_commands.h"
#include "vtproto/apprequest.h"

#include "opxaoi.h"
#include "opxflt.h"
#include "opxop.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace blob {

namespace {

const VtStringEntry kEditingStrings[] = {
    {20008, "カウント結果を破棄しますか?"},
    {20014, "ﾚﾝｼﾞ #%d 分割中"},
    {20015, "背景を抽出中"},
    {20016, "背景を減算中"},
    {20017, "Watershed"},
    {20174, "選別ﾚﾝｼﾞ外及び除外したｵﾌﾞｼﾞｪｸﾄを削除しますか?残りのｵﾌﾞｼﾞｪｸﾄは連続番号でﾗﾍﾞﾘﾝｸﾞします。"},
    {20175,
        "画像内のｵﾌﾞｼﾞｪｸﾄのｱｳﾄﾗｲﾝの内側をｸﾘｯｸすると、そのｵﾌﾞｼﾞｪｸﾄはｱｳﾄﾗｲﾝが非表示になり、同時に測定値から除外されます"
        "。"},
    {20292, "画像の平坦化"},
};

const StringTable g_editingStrings(kEditingStrings);

// The image's irregular AOI points: a process-local pointer to a buffer of
// kAoiPointCapacity points (-930) and the number in use (-929), as the main
// program keeps them.
constexpr LONG kTagAoiPointCount = -929;
constexpr LONG kTagAoiPointBuffer = -930;
constexpr LONG kAoiPointCapacity = 32000;

// A drawn list is a chain the dialogs build; a longer chain is a broken one.
constexpr int kMaxDrawnEntries = 65536;

// OpxBlbAddPolygon reads a count of 0xFFFF as "an AOI shape, not points".
constexpr LONG kShapeCount = 0xFFFF;

CORIMG imageOrActive(CORIMG image)
{
    return image == -1 ? activeImage() : image;
}

void outOfMemory()
{
    messageBox(tool().app, 20184, MB_OK | MB_ICONEXCLAMATION);
}

// Room for n points from the core's memory, for a caller to free; null,
// after the user was told, when there is none.
POINT* newPoints(LONG n)
{
    auto* points = static_cast<POINT*>(CorImgAlloc(COR_MEM_MOVEABLE, static_cast<DWORD>(n * sizeof(POINT))));
    if (!points)
        outOfMemory();
    return points;
}

std::string formatted(UINT id, int value)
{
    const std::string format = text(id);
    char buffer[256] = {};
    if (format.find("%d") == std::string::npos)
        return format;
    std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    return buffer;
}

// The bounding rectangle of the object in window coordinates, widened by
// the label's size so that its label is repainted too.
RECT objectNeighbourhood(HWND window, OpxBlbSet set, LONG object)
{
    LONG box[4] = {};
    OpxBlbObjectAttr(set, 4, object, 0, box);
    POINT corners[2] = {{box[0], box[1]}, {box[2] + 1, box[3] + 1}};
    toWindow(window, corners, 2);
    const int w = labelWidth(window);
    return RECT {corners[0].x - w / 2, corners[0].y - w, corners[1].x + w / 2, corners[1].y + w};
}

// Purges, edits and measures every set of the record again.
template<typename Edit> void editEverySet(CountState& record, CORIMG image, Edit edit)
{
    WaitCursor wait;
    for (int r = 0; r < kRanges; ++r) {
        const LONG set = record.sets[r];
        if (!validSet(set))
            continue;
        OpxBlbPurge(set, 0, 0);
        edit(set);
        MeasureRange(&record, r, image);
    }
}

LONG entryPoints(const DrawnLine& line)
{
    // A 65535-point entry would be read as an AOI shape: its last point goes.
    return std::min<LONG>(line.count, kShapeCount - 1);
}

} // namespace

int SetObjectExclusion(int mode)
{
    CountState* record = activeRecord();
    const LONG range = tool().selRange;
    const LONG object = tool().selObject;
    if (!record || range < 0 || range >= kRanges || range >= record->rangeCount || !validSet(record->sets[range]))
        return 0;
    const OpxBlbSet set = record->sets[range];
    if (object < 0 || object >= OpxBlbObjectCount(set) || mode < 0 || mode > 3)
        return 0;
    LONG flags = 0;
    if (OpxBlbObjectAttr(set, 7, object, 0, &flags) < 0)
        return 0;
    int effective = mode;
    switch (mode) {
    case 0:
        flags |= OPXBLB_FLAG_EXCLUDED;
        break;
    case 1:
        flags &= ~OPXBLB_FLAG_EXCLUDED;
        break;
    case 2:
        flags &= OPXBLB_FLAG_CLASS;
        break;
    default:
        flags ^= OPXBLB_FLAG_EXCLUDED;
        effective = (flags & OPXBLB_FLAG_EXCLUDED) ? 0 : 1;
        break;
    }
    OpxBlbObjectAttr(set, 16, object, flags, nullptr);
    if (HWND window = activeWindow()) {
        const RECT around = objectNeighbourhood(window, set, object);
        if (flags & OPXBLB_FLAG_EXCLUDED)
            InvalidateRect(window, &around, TRUE);
        DrawObjects(window, record, &around);
    }
    record->changed = 1;
    RefreshToolWindows();
    char statement[96];
    std::snprintf(statement, sizeof statement, "VtBlbHideObject(%d, %d, %d)", static_cast<int>(object),
        static_cast<int>(range), effective);
    blob::record(statement);
    return 1;
}

void ExcludeObjectsByClicking(HWND mainWindow)
{
    if (!hasValidSet(activeRecord()))
        return;
    Tool& t = tool();
    t.hideMode = true;
    if (mainWindow)
        ShowWindow(mainWindow, SW_HIDE);
    const std::string prompt = text(20175);
    for (;;) {
        POINT point {};
        if (VtDocClick(prompt.c_str(), &point) < 0)
            break;
        HWND window = activeWindow();
        if (!window)
            break;
        toWindow(window, &point, 1);
        LONG range = -1;
        const LONG object = HitTestObjects(window, point.x, point.y, &range);
        if (object >= 0 && range >= 0) {
            t.selObject = object;
            t.selRange = range;
            SetObjectExclusion(3);
        }
        if (!hasValidSet(activeRecord()))
            break;
    }
    if (mainWindow)
        ShowWindow(mainWindow, SW_SHOW);
    t.hideMode = false;
}

int DeleteExcludedObjects(HWND owner)
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return 0;
    if (owner && messageBox(owner, 20174, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    bool fell = false;
    for (LONG set : record->sets) {
        if (!validSet(set))
            continue;
        const LONG before = OpxBlbObjectCount(set);
        OpxBlbPurge(set, 0, 0);
        fell = fell || OpxBlbObjectCount(set) < before;
    }
    if (fell)
        MeasureAgain();
    blob::record("VtBlbUpdate(4)");
    return fell ? 1 : 0;
}

void DeleteAllObjects(HWND owner)
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return;
    if (owner) {
        if (!macroRunning())
            MessageBeep(0);
        if (messageBox(owner, 20008, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    HWND window = activeWindow();
    RECT area {};
    bool whole = record->outlineMode == 4;
    if (!whole) {
        bool any = false;
        for (LONG set : record->sets) {
            LONG box[4] = {};
            if (!validSet(set) || OpxBlbObjectAttr(set, 4, -1, 0, box) < 0 || box[2] < box[0])
                continue;
            POINT corners[2] = {{box[0], box[1]}, {box[2] + 1, box[3] + 1}};
            if (window)
                toWindow(window, corners, 2);
            const RECT r {corners[0].x - 50, corners[0].y - 50, corners[1].x + 50, corners[1].y + 50};
            if (!any)
                area = r;
            else
                UnionRect(&area, &area, &r);
            any = true;
        }
        whole = !any;
    }
    // The sorted lists name objects that are gone with them.
    FreeObjects(*record);
    record->changed = 1;
    RefreshToolWindows();
    if (window)
        InvalidateRect(window, whole ? nullptr : &area, TRUE);
    if (owner)
        blob::record("VtBlbDelete()");
}

int FillObjectHoles()
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return OPXBLB_ERR_NO_OBJECTS;
    const CORIMG image = activeImage();
    editEverySet(*record, image, [](OpxBlbSet set) { OpxBlbFillHoles(set); });
    record->changed = 1;
    CleanUpAfterEdit(image, record);
    blob::record("VtBlbRemoveHoles()");
    return 0;
}

int SmoothObjects(int amount)
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return OPXBLB_ERR_NO_OBJECTS;
    const CORIMG image = activeImage();
    editEverySet(*record, image, [amount](OpxBlbSet set) { OpxBlbSmooth(set, amount); });
    record->changed = 1;
    CleanUpAfterEdit(image, record);
    blob::record("VtBlbSmoothObjects(" + std::to_string(amount) + ")");
    return 0;
}

void SplitObjectsAuto()
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return;
    blob::record("VtBlbSplitObjects(0)");
    const CORIMG image = activeImage();
    {
        WaitCursor wait;
        for (int r = 0; r < kRanges; ++r) {
            if (!validSet(record->sets[r]))
                continue;
            const std::string progressText = formatted(20014, r + 1);
            const OPXBLB_PROGRESS progress = progressBlock(progressText.c_str());
            if (OpxBlbAutoSplit(record->sets[r], &progress) == 0)
                MeasureRange(record, r, image);
        }
    }
    record->changed = 1;
    CleanUpAfterEdit(image, record);
}

void SplitObjectsByLines(const DrawnLine* list)
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return;
    const CORIMG image = activeImage();
    {
        WaitCursor wait;
        for (int r = 0; r < kRanges; ++r) {
            if (!validSet(record->sets[r]))
                continue;
            int entries = 0;
            for (const DrawnLine* e = list; e && entries < kMaxDrawnEntries; e = e->next, ++entries)
                if (e->points && e->count > 0)
                    OpxBlbSplitByLines(record->sets[r], e->points, entryPoints(*e), 1);
            MeasureRange(record, r, image);
        }
    }
    record->changed = 1;
    CleanUpAfterEdit(image, record);
}

void SplitObjectsWatershed(int maxErosions)
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return;
    const int e = std::clamp(maxErosions, 0, 126);
    const CORIMG image = activeImage();
    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return;
    const LONG savedAutoRange = record->autoRange;
    const LONG savedOverwrite = record->overwrite;
    const LONG savedSmoothing = record->smoothing;
    RangeRecord savedRanges[kRanges];
    std::memcpy(savedRanges, record->ranges, sizeof savedRanges);
    record->overwrite = 1;
    record->autoRange = 0;
    record->smoothing = 0;
    AOISHAPE aoi = OpxAoiGetImageAoi(image);

    const auto restore = [&]() {
        // The record may have gone when a range lost its last objects.
        CountState* now = activeRecord();
        if (!now)
            return false;
        now->autoRange = savedAutoRange;
        now->overwrite = savedOverwrite;
        now->smoothing = savedSmoothing;
        std::memcpy(now->ranges, savedRanges, sizeof savedRanges);
        return true;
    };

    const int ranges = std::clamp<LONG>(record->rangeCount, 1, kRanges);
    for (int i = 0; i < ranges; ++i) {
        record = activeRecord();
        if (!record)
            break;
        const LONG set = record->sets[i];
        if (!validSet(set))
            continue;
        record->ranges[i].low[0] = 128.0f;
        record->ranges[i].high[0] = 255.0f;
        CORIMG separated = -1;
        {
            WaitCursor wait;
            CORIMG mask = OpxBlbCountFlagged(set, OPXBLB_FLAG_FILTERED, &rect);
            if (mask < 0)
                mask = CorImgCreate(rect.right - rect.left + 1, rect.bottom - rect.top + 1, IMC_GRAY, 0);
            CORAREA maskArea = mask >= 0 ? CorImgOpenArea(mask, COR_ACCESS_READ, nullptr) : nullptr;
            if (!maskArea) {
                if (mask >= 0)
                    CorImgFree(mask);
                restore();
                return;
            }
            const std::string progressText = text(20017);
            const OPXBLB_PROGRESS progress = progressBlock(progressText.c_str());
            OPXPROGRESS filterProgress {reinterpret_cast<OPXPROGRESSPROC>(progress.callback), progress.text};
            separated = OpxFltWatershed(maskArea, 50, (e << 8) | 4, &filterProgress);
            if (separated >= 0) {
                if (CORAREA target = CorImgOpenArea(separated, COR_ACCESS_READWRITE, nullptr)) {
                    OpxOpImage(target, maskArea, OPL_AND, nullptr);
                    CorImgCloseArea(target);
                }
            }
            CorImgCloseArea(maskArea);
            CorImgFree(mask);
        }
        if (separated >= 0) {
            if (aoi)
                OpxAoiSetImageAoi(separated, aoi);
            CountObjects(separated, i);
            OpxAoiSetImageAoi(separated, nullptr);
            CorImgFree(separated);
        }
    }
    restore();
    blob::record("VtBlbSplitObjects(" + std::to_string(e + 1) + ")");
}

void AddDrawnObjects(const DrawnLine* list)
{
    const CORIMG image = activeImage();
    if (image < 0)
        return;
    const OpxBlbSet set = OpxBlbCreateSet();
    if (!validSet(set)) {
        outOfMemory();
        return;
    }
    int added = 0;
    int entries = 0;
    for (const DrawnLine* e = list; e && entries < kMaxDrawnEntries; e = e->next, ++entries)
        if (e->points && e->count > 0 && OpxBlbAddPolygon(set, e->points, entryPoints(*e)) == 0)
            ++added;
    if (added == 0) {
        OpxBlbFreeSet(set);
        return;
    }
    LONG newSets[kRanges] = {};
    newSets[0] = set;
    InstallObjectSets(recordOf(image), 0, 1, 0, image, newSets);
    blob::record("VtBlbFromAoi(2)");
}

int AssignClassesByBounds(LONG set, int id, const float* bounds, int classes)
{
    if (!validSet(set))
        return OPXBLB_ERR_NO_OBJECTS;
    if (!bounds || id < 0 || id >= kMeas || classes < 1 || classes > 16)
        return OPXBLB_ERR_BAD_ARGUMENT;
    const LONG n = OpxBlbObjectCount(set);
    for (LONG object = 0; object < n; ++object) {
        LONG flags = 0;
        if (OpxBlbObjectAttr(set, 7, object, 0, &flags) < 0)
            continue;
        const bool inRange = (flags & OPXBLB_FLAG_OUT) == 0;
        LONG cls = 0;
        double v = 0.0;
        if (inRange && OpxBlbMeasure(set, id, object, &v) == 0 && !std::isnan(v) && v >= bounds[0]) {
            // A value on a bound belongs to the lower class.
            for (int j = 1; j <= classes; ++j) {
                if (v <= bounds[j]) {
                    cls = j;
                    break;
                }
            }
        }
        OpxBlbObjectAttr(set, 16, object, (flags & OPXBLB_FLAG_OUT) | cls, nullptr);
    }
    return 0;
}

void FlattenBackground(CountState& record)
{
    pfx::Request(tool().app, REQ_GET_AOI, 0);
    const CORIMG image = activeImage();
    if (image < 0)
        return;
    CORAREA area = OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    if (!area)
        return;
    char statement[64];
    std::snprintf(statement, sizeof statement, "VtFltFlatten(%d, %d)", static_cast<int>(record.brightObjects),
        static_cast<int>(record.featureSize));
    blob::record(statement);
    HWND window = activeWindow();
    RECT rect {};
    CorImgAreaInfo(area, COR_CTL_RECT, 0, 0, &rect);
    const std::string caption = text(20292);
    SaveUndoRequest undo {caption.c_str(), rect, window};
    pfx::Request(tool().app, REQ_SAVE_UNDO, reinterpret_cast<LPARAM>(&undo));
    const std::string extracting = text(20015);
    OPXPROGRESS progress {reinterpret_cast<OPXPROGRESSPROC>(tool().progress), extracting.c_str()};
    const CORIMG background = OpxFltFlatten(area, record.brightObjects ? 1 : 0, record.featureSize, &progress);
    if (background >= 0) {
        const std::string subtracting = text(20016);
        progress.text = subtracting.c_str();
        if (CORAREA backgroundArea = CorImgOpenArea(background, COR_ACCESS_READ, nullptr)) {
            OpxOpImageSpecial(area, backgroundArea, &progress);
            CorImgCloseArea(backgroundArea);
        }
        CorImgFree(background);
    }
    pfx::Request(tool().app, REQ_DISCARD_UNDO, reinterpret_cast<LPARAM>(window));
    OpxAoiCloseArea(area);
    if (window)
        InvalidateRect(window, nullptr, TRUE);
    if (HWND main = tool().mainWindow)
        RefreshMainWindowControls(main, activeRecord() == nullptr);
}

POINT* GetImageAoiPoints(CORIMG image, LONG* count)
{
    if (count)
        *count = 0;
    image = imageOrActive(image);
    if (image < 0 || !count)
        return nullptr;
    AOISHAPE shape = OpxAoiGetImageAoi(image);
    if (!shape)
        return nullptr;
    const LONG n = OpxAoiGetInfo(shape, AOI_INFO_COUNT, 0, 0, nullptr);
    if (n <= 0 || n >= kAoiPointCapacity * 64)
        return nullptr;
    POINT* points = newPoints(n + 1);
    if (!points)
        return nullptr;
    const LONG got = OpxAoiGetInfo(shape, AOI_INFO_POINTS, 0, 0, points);
    if (got != n) {
        CorImgFreeMem(points);
        return nullptr;
    }
    points[n] = points[0]; // closed: the first point again
    *count = n + 1;
    return points;
}

POINT* GetIrregularAoiPoints(CORIMG image, LONG* count)
{
    if (count)
        *count = 0;
    image = imageOrActive(image);
    if (image < 0 || !count)
        return nullptr;
    LONG size = 0;
    LONG n = 0;
    POINT* stored = nullptr;
    if (CorImgGetDataSize(image, kTagAoiPointCount, &size) != 0 || size != static_cast<LONG>(sizeof n)
        || CorImgGetData(image, kTagAoiPointCount, &n) != 0)
        return nullptr;
    if (CorImgGetDataSize(image, kTagAoiPointBuffer, &size) != 0 || size != static_cast<LONG>(sizeof stored)
        || CorImgGetData(image, kTagAoiPointBuffer, &stored) != 0 || !stored)
        return nullptr;
    n = std::min(n, kAoiPointCapacity);
    if (n < 2)
        return nullptr;
    POINT* points = newPoints(n);
    if (!points)
        return nullptr;
    std::memcpy(points, stored, static_cast<size_t>(n) * sizeof(POINT));
    *count = n;
    return points;
}

void SetIrregularAoiPoints(CORIMG image, const POINT* points, LONG count)
{
    image = imageOrActive(image);
    if (image < 0)
        return;
    if (!points || count <= 0) {
        const LONG none = 0;
        CorImgSetLocalData(image, &none, sizeof none, kTagAoiPointCount, -1);
        return;
    }
    count = std::min(count, kAoiPointCapacity);
    POINT* stored = nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, kTagAoiPointBuffer, &size) != 0 || size != static_cast<LONG>(sizeof stored)
        || CorImgGetData(image, kTagAoiPointBuffer, &stored) != 0)
        stored = nullptr;
    if (!stored) {
        stored = static_cast<POINT*>(CorImgAlloc(COR_MEM_MOVEABLE, kAoiPointCapacity * sizeof(POINT)));
        if (!stored) {
            outOfMemory();
            return;
        }
        CorImgSetLocalData(image, &stored, sizeof stored, kTagAoiPointBuffer, -1);
    }
    std::memmove(stored, points, static_cast<size_t>(count) * sizeof(POINT));
    CorImgSetLocalData(image, &count, sizeof count, kTagAoiPointCount, -1);
}

} // namespace blob
