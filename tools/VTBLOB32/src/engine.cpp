// The count engine: counting the ranges of an image into object sets,
// installing them in the image's record, measuring, filtering, and keeping
// the tool windows and the data collector up to date.
//
// The engine keeps no per-object data of its own: counts come from the
// object-set library (attribute 30), boxes of whole sets from attribute 4
// with object -1, so ten million objects cost the tool nothing beyond what
// the library holds.
#include "blob.h"
#include "kspfx/export.h"

#include "kspfx/host.h"

#include "vtproto/apprequest.h"
#include "vtutil/sharedmem.h"
#include "vtmcall32_commands.h"

#include "opxaoi.h"
#include "opxcal.h"
#include "opxop.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace blob {

namespace {

const VtStringEntry kEngineStrings[] = {
    {20012, "ﾚﾝｼﾞ #%d を測定中"},
    {20018, "ｵﾌﾞｼﾞｪｸﾄ測定中"},
    {20019, "ｵﾌﾞｼﾞｪｸﾄ抽出中"},
    {20020, "ｵﾌﾞｼﾞｪｸﾄのﾌｨﾙﾀ処理中"},
    {20021, "2値化実行中"},
    {20022, "画像ｽｷｬﾝ中"},
    {20023, "穴埋め処理中"},
    {20024, "ｵﾌﾞｼﾞｪｸﾄ平滑化"},
    {20025, "ｵﾌﾞｼﾞｪｸﾄ結合中"},
};

const StringTable g_engineStrings(kEngineStrings);

// More objects than this in the visible part of the window make the filter
// range dialog ask before it highlights them one by one.

// The label rule: labels of many small objects would cover the image.
constexpr LONG kLabelRuleObjects = 50;
constexpr double kLabelRuleAreaPerObject = 1000.0;

int clampRangeCount(LONG count)
{
    return static_cast<int>(std::clamp<LONG>(count, 1, kRanges));
}

// A text of the string table with one number put in ("%d" or "%ld").
std::string textWithNumber(UINT id, long value)
{
    const std::string format = text(id);
    if (format.empty())
        return {};
    char buffer[600] = {};
    const bool isLong = format.find("%ld") != std::string::npos;
    const bool isInt = format.find("%d") != std::string::npos;
    if (isLong)
        std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    else if (isInt)
        std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<int>(value));
    else
        return format;
    return buffer;
}

// Measurement flags as the library reads them: one 16-bit word per id.
void enableMeasurements(OpxBlbSet set, const CountState& record)
{
    WORD flags[kMeas] = {};
    for (int id = 0; id < kMeas; ++id)
        flags[id] = record.measEnabled[id] ? 1 : 0;
    OpxBlbParam(set, 1, -1, 0, flags);
}

void applyFilterRanges(OpxBlbSet set, const CountState& record)
{
    float pairs[kMeas][2];
    std::memcpy(pairs, record.filterRange, sizeof pairs);
    OpxBlbParam(set, 15, -1, 1, pairs);
}

// The smallest object the count keeps: the AREA filter's low bound,
// truncated, when the minimum size is on; never below one pixel.
LONG minimumSize(const CountState& record)
{
    if (!record.minArea)
        return 1;
    const double low = record.filterRange[OPXBLB_M_AREA][0];
    if (!std::isfinite(low) || low < 1.0)
        return 1;
    if (low >= 2147483647.0)
        return 2147483647;
    return static_cast<LONG>(low); // truncated toward zero
}

void repaint(HWND window, const RECT* area = nullptr)
{
    if (window)
        InvalidateRect(window, area, TRUE);
}

// A new record that starts from the default record's options.
CountState* newRecordFromDefaults(int ranges)
{
    CountState* r = allocRecord();
    if (!r)
        return nullptr;
    const CountState& d = defaults();
    copySettings(*r, d);
    // What a new record does not take over from the default record.
    r->currentRange = 0;
    r->classKind = 0;
    r->sortKey = 0;
    r->colourByRange = 0;
    r->countFrame = d.countFrame;
    r->showMeasureGraphics = d.showMeasureGraphics;
    r->drawScale = d.drawScale;
    r->rangeCount = ranges;
    if (HWND main = tool().mainWindow)
        r->showMeasureGraphics = IsDlgButtonChecked(main, 1015) == BST_CHECKED ? 1 : 0;
    return r;
}

// Labels off for many small objects: more than 50 objects in range whose
// sets' bounding rectangles give each less than 1000 pixels.
void applyLabelRule(CountState& record)
{
    const LONG inRange = CountInRange(&record, OPXBLB_FLAG_OUT);
    if (inRange <= kLabelRuleObjects)
        return;
    bool any = false;
    RECT u {};
    for (LONG set : record.sets) {
        if (!validSet(set))
            continue;
        LONG box[4] = {};
        if (OpxBlbObjectAttr(set, 4, -1, 0, box) < 0 || box[2] < box[0] || box[3] < box[1])
            continue;
        if (!any) {
            u = RECT {box[0], box[1], box[2], box[3]};
            any = true;
        } else {
            u.left = std::min(u.left, box[0]);
            u.top = std::min(u.top, box[1]);
            u.right = std::max(u.right, box[2]);
            u.bottom = std::max(u.bottom, box[3]);
        }
    }
    if (!any)
        return;
    const double area = (static_cast<double>(u.right) - u.left + 1) * (static_cast<double>(u.bottom) - u.top + 1);
    if (area / static_cast<double>(inRange) >= kLabelRuleAreaPerObject)
        return;
    if ((record.outlineMode == 1 || record.outlineMode == 4) && record.labelMode != 0) {
        record.labelMode = 0;
        record.outlineMode = 2;
    }
}

void freeSets(const LONG* sets, int first, int count)
{
    for (int r = first; r < first + count && r < kRanges; ++r)
        if (validSet(sets[r]))
            OpxBlbFreeSet(sets[r]);
}

// The automatic range of an 8-bit threshold t: bright objects above it,
// dark ones up to one above it.
void automaticBounds(double t, bool bright, double& low, double& high)
{
    if (bright) {
        low = t >= 255.0 ? t : t + 1.0;
        high = 255.0;
    } else {
        low = 0.0;
        high = t >= 254.0 ? t : t + 1.0;
    }
}

// Clears the temporary AOI put on a colour selection's mask when it goes.
struct MaskAoi {
    CORIMG mask = -1;
    ~MaskAoi()
    {
        if (mask >= 0)
            OpxAoiSetImageAoi(mask, nullptr);
    }
};

} // namespace

double scaleFrom8Bit(CORIMG image, double value)
{
    switch (imageType(image)) {
    case IMC_GRAY12:
    case IMC_RGB36:
        return value * 4095.0 / 255.0;
    case IMC_GRAY16:
    case IMC_RGB48:
        return value * 257.0;
    case IMC_FLOAT: {
        double range[2] = {0.0, 255.0};
        if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) != 0)
            return value;
        return range[0] + value * (range[1] - range[0]) / 255.0;
    }
    default:
        return value;
    }
}

int CountObjects(CORIMG image, int range)
{
    pfx::Request(tool().app, REQ_GET_AOI, 0);
    const CORIMG active = activeImage();
    const CORIMG counted = image == -1 ? active : image;
    const CORIMG owner = active >= 0 ? active : counted;
    if (counted < 0 || owner < 0)
        return -8;
    if (range >= kRanges || range < -1)
        return -7;
    // The record is the active image's even when the pixels counted are
    // another image's (the watershed counts a mask of the active image):
    // the objects are installed and measured there.
    CountState* existing = recordOf(owner);
    CountState& source = existing ? *existing : recordOrDefault();

    const int type = imageType(counted);
    if (type < 0)
        return -8;
    source.rangeCount = clampRangeCount(source.rangeCount);
    const int ranges = source.autoRange ? 1 : source.rangeCount;
    const bool colour = type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;

    // The bounds, copied first: counting must not read ranges a refresh
    // changes meanwhile.
    double bounds[kRanges][2] = {};
    for (int r = 0; r < kRanges; ++r) {
        bounds[r][0] = source.ranges[r].low[0];
        bounds[r][1] = source.ranges[r].high[0];
    }
    CORIMG areaImage = counted;
    MaskAoi maskAoi;
    if (colour && !source.autoRange) {
        const CORIMG mask = segActiveMask(counted);
        if (mask < 0)
            return 2;
        for (int r = 0; r < kRanges; ++r) {
            bounds[r][0] = 2.0 * r + 1.0;
            bounds[r][1] = 2.0 * r + 2.0;
        }
        if (AOISHAPE aoi = OpxAoiGetImageAoi(counted)) {
            OpxAoiSetImageAoi(mask, aoi);
            maskAoi.mask = mask;
        }
        areaImage = mask;
    }

    CORAREA area = OpxAoiOpenArea(areaImage, COR_ACCESS_READ, nullptr);
    if (!area)
        return -8;
    const int first = range >= 0 ? range : 0;
    const int last = range >= 0 ? range + 1 : ranges;
    LONG newSets[kRanges] = {};
    int badArea = 0;
    {
        WaitCursor wait;
        for (int r = first; r < last; ++r) {
            const OpxBlbSet set = OpxBlbCreateSet();
            if (!validSet(set))
                continue;
            OpxBlbParam(set, 14, minimumSize(source), 0, nullptr);
            OpxBlbParam(set, 12, source.cleanBorder, 0, nullptr);
            if (source.autoRange) {
                statusText(20021);
                source.rangeCount = 1;
                double t = 0.0;
                if (OpxBlbAutoThreshold(area, &t, 0) != 0) {
                    OpxBlbFreeSet(set);
                    ++badArea;
                    continue;
                }
                double low = 0.0, high = 0.0;
                automaticBounds(t, source.brightObjects != 0, low, high);
                bounds[r][0] = scaleFrom8Bit(counted, low);
                bounds[r][1] = scaleFrom8Bit(counted, high);
                source.ranges[r].low[0] = static_cast<float>(bounds[r][0]);
                source.ranges[r].high[0] = static_cast<float>(bounds[r][1]);
            }
            double interval[2] = {bounds[r][0], bounds[r][1]};
            OpxBlbParam(set, 13, 0, 0, interval);
            statusText(20022);
            if (skeletonMeasured(source))
                source.connect8 = 1;
            OpxBlbParam(set, 21, source.connect8 ? 1 : 0, 0, nullptr);
            const int counting = OpxBlbCount(area, set, 0);
            if (counting != 0) {
                OpxBlbFreeSet(set);
                if (counting == OPXBLB_ERR_BAD_AREA)
                    ++badArea;
                continue;
            }
            if (source.fillHoles) {
                statusText(20023);
                OpxBlbFillHoles(set);
            }
            if (source.smoothing || source.convexHull) {
                statusText(20024);
                OpxBlbSmooth(set, source.convexHull ? ~source.smoothing : source.smoothing);
            }
            OpxBlbSetRangeNumber(set, r + 1);
            newSets[r] = set;
        }
    }
    OpxAoiCloseArea(area);

    bool anySet = false;
    for (int r = first; r < last; ++r)
        anySet = anySet || validSet(newSets[r]);
    if (!anySet) {
        statusText("");
        // An area without pixels (an AOI that covers none) cannot be counted.
        return badArea == last - first ? -8 : 0;
    }
    const bool hadRecord = existing != nullptr;
    // The default record serves as the source only until a record exists:
    // copy its ranges before installing takes them.
    RangeRecord sourceRanges[kRanges];
    std::memcpy(sourceRanges, source.ranges, sizeof sourceRanges);
    const int sourceRangeCount = source.rangeCount;
    CountState* installed = InstallObjectSets(existing, first, last - first, source.overwrite, owner, newSets);
    statusText("");
    if (!installed)
        return hadRecord ? 0 : -8;
    std::memcpy(installed->ranges, sourceRanges, sizeof(RangeRecord) * static_cast<size_t>(sourceRangeCount));
    installed->countFrame = std::max(0, GetCurrentFrame(owner));
    return 0;
}

CountState* InstallObjectSets(
    CountState* record, int firstRange, int ranges, int overwrite, CORIMG image, const LONG* newSets)
{
    if (!newSets || firstRange < 0 || firstRange >= kRanges || ranges <= 0)
        return record;
    const int end = std::min(kRanges, firstRange + ranges);
    bool any = false;
    for (int r = firstRange; r < end; ++r)
        any = any || validSet(newSets[r]);
    if (!any)
        return record;

    const bool created = record == nullptr;
    if (created) {
        record = newRecordFromDefaults(end);
        if (!record) {
            freeSets(newSets, firstRange, end - firstRange);
            messageBox(tool().app, 20184, MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
    }
    if (record->rangeCount < end)
        record->rangeCount = end;
    if (record->rangeCount > kRanges)
        record->rangeCount = kRanges;

    {
        WaitCursor wait;
        for (int r = firstRange; r < end; ++r) {
            const LONG fresh = newSets[r];
            if (!validSet(fresh))
                continue; // a range whose count failed keeps what it had
            LONG old = record->sets[r];
            if (validSet(old) && overwrite) {
                OpxBlbFreeSet(old);
                old = 0;
            }
            record->sets[r] = fresh;
            if (validSet(old)) {
                statusText(20025);
                OpxBlbMergeSets(fresh, old);
                OpxBlbFreeSet(old);
            }
            MeasureRange(record, r, image);
        }
    }

    HWND window = activeWindow();
    if (hasValidSet(record)) {
        if (created) {
            applyLabelRule(*record);
            attachRecord(image, record);
            if (window)
                DrawObjects(window, record, nullptr);
        } else {
            repaint(window);
        }
        record->changed = 1;
        RefreshToolWindows();
        statusText("");
        return record;
    }
    if (!created && recordOf(image) == record)
        detachRecord(image);
    repaint(window);
    FreeCountState(record);
    statusText("");
    return nullptr;
}

int MeasureRange(CountState* record, int range, CORIMG image)
{
    if (!record || range < 0 || range >= kRanges || !validSet(record->sets[range]))
        return OPXBLB_ERR_BAD_SET;
    const OpxBlbSet set = record->sets[range];
    statusText(20019);
    if (skeletonMeasured(*record))
        record->connect8 = 1;
    OpxBlbParam(set, 21, record->connect8 ? 1 : 0, 0, nullptr);
    const LONG n = OpxBlbObjectCount(set);
    if (record->measureObjects)
        enableMeasurements(set, *record);
    else
        OpxBlbParam(set, 2, 0, 0, nullptr);
    int result = OPXBLB_ERR_NO_OBJECTS;
    if (n > 0) {
        const std::string progressText = textWithNumber(20012, range + 1);
        const OPXBLB_PROGRESS progress = progressBlock(progressText.c_str());
        result = OpxBlbAttachImage(set, image, &progress);
        if (result != 0) {
            OpxBlbFreeSet(set);
            record->sets[range] = 0;
        } else if (record->measureObjects && record->filterObjects) {
            statusText(20020);
            applyFilterRanges(set, *record);
            result = OpxBlbCompute(set);
            if (result != 0) {
                OpxBlbFreeSet(set);
                record->sets[range] = 0;
            }
        }
    }
    statusText("");
    return result;
}

void MeasureAgain()
{
    CountState* record = activeRecord();
    if (!hasValidSet(record))
        return;
    const CORIMG image = activeImage();
    const std::string progressText = text(20018);
    const OPXBLB_PROGRESS progress = progressBlock(progressText.c_str());
    {
        WaitCursor wait;
        for (LONG set : record->sets) {
            if (!validSet(set))
                continue;
            enableMeasurements(set, *record);
            OpxBlbAttachImage(set, image, &progress);
            if (record->filterObjects) {
                applyFilterRanges(set, *record);
                OpxBlbCompute(set);
            }
        }
    }
    repaint(activeWindow());
    record->changed = 1;
    RefreshToolWindows();
}

void FilterAgain(CountState* record)
{
    if (!hasValidSet(record))
        return;
    {
        WaitCursor wait;
        for (LONG set : record->sets) {
            if (!validSet(set))
                continue;
            applyFilterRanges(set, *record);
            OpxBlbCompute(set);
        }
    }
    record->changed = 1;
    CleanUpAfterEdit(activeImage(), record);
}

CountState* CleanUpAfterEdit(CORIMG image, CountState* record)
{
    if (image == -1)
        image = activeImage();
    HWND window = activeWindow();
    if (hasValidSet(record)) {
        repaint(window);
        RefreshToolWindows();
        return record;
    }
    if (record) {
        if (recordOf(image) == record)
            detachRecord(image);
        FreeCountState(record);
    }
    repaint(window);
    RefreshToolWindows();
    return nullptr;
}

void RefreshToolWindows()
{
    CountState* record = activeRecord();
    if (HWND main = tool().mainWindow) {
        RefreshMainWindowTotals(main, record);
        UpdateMenuState(GetMenu(main), record);
    }
    // The classes are computed again before class data are read, unless the
    // class filter keeps only some classes (the classes are then the user's).
    if (record && record->changed) {
        const bool classFiltered = record->measEnabled[OPXBLB_M_CLASS] && record->filterRange[OPXBLB_M_CLASS][0] != 0.0f
            && record->filterRange[OPXBLB_M_CLASS][1] < 16.0f;
        if (!classFiltered)
            record->classesStale = 1;
    }
    RefreshDataList();
    RefreshStatisticsList();
    RefreshClusterWindow();
    RefreshPopDensity();
    RefreshClassTables();
    RefreshObjectWindow();
    RefreshGraphWindows();
    if (record && record->changed) {
        NotifyCountChanged();
        record->changed = 0;
    }
}

void NotifyCountChanged()
{
    // The notice is posted: it must outlive this call, and it is the same
    // for every change but the window.
#pragma pack(push, 1)
    struct Notice {
        int16_t code;
        int16_t pad;
        int32_t wParam;
        int32_t lParam;
    };
#pragma pack(pop)
    // Posted: it is read after this call returns.
    Notice& notice = tool().enginePart.as<Notice>();
    notice.code = static_cast<int16_t>(BLOB_STATE_TAG);
    notice.pad = 0;
    notice.wParam = 0;
    notice.lParam = static_cast<int32_t>(vtHandleId(activeWindow()));
    pfx::Post(tool().app, REQ_NOTIFY_2012, reinterpret_cast<LPARAM>(&notice));
    dataCollectUpdate("Count_Size");
}

void FreeSet(LONG& set)
{
    if (validSet(set))
        OpxBlbFreeSet(set);
    set = 0;
}

void FreeSortedRows(CountState& record)
{
    if (record.sortedIndex)
        CorImgFreeMem(record.sortedIndex);
    if (record.sortedRange)
        CorImgFreeMem(record.sortedRange);
    record.sortedIndex = nullptr;
    record.sortedRange = nullptr;
    record.sortedCount = 0;
}

void FreeObjects(CountState& record)
{
    for (LONG& set : record.sets)
        FreeSet(set);
    FreeSet(record.sitesSet);
    FreeSortedRows(record);
}

void FreeCountState(CountState* record)
{
    if (!record)
        return;
    FreeObjects(*record);
    if (record->histCounts)
        CorImgFreeMem(record->histCounts);
    if (record->popData)
        CorImgFreeMem(record->popData);
    CorImgFreeMem(record);
}

HWND CreateObjectMask()
{
    CountState* counted = activeRecord();
    if (!hasValidSet(counted))
        return nullptr;
    record("VtBlbCreateMask()");
    const CORIMG image = activeImage();
    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return nullptr;
    const OPXCAL calibration = OpxCalGetSpatial(image);
    CORIMG result = -1;
    {
        WaitCursor wait;
        for (LONG set : counted->sets) {
            if (!validSet(set))
                continue;
            CORIMG mask = OpxBlbCountFlagged(set, OPXBLB_FLAG_FILTERED, &rect);
            if (mask < 0)
                mask = CorImgCreate(rect.right - rect.left + 1, rect.bottom - rect.top + 1, IMC_GRAY, 0);
            if (mask < 0)
                continue;
            if (result < 0) {
                result = mask;
                continue;
            }
            CORAREA target = CorImgOpenArea(result, COR_ACCESS_READWRITE, nullptr);
            CORAREA source = CorImgOpenArea(mask, COR_ACCESS_READ, nullptr);
            if (target && source)
                OpxOpImage(target, source, OPL_OR, nullptr);
            if (source)
                CorImgCloseArea(source);
            if (target)
                CorImgCloseArea(target);
            CorImgFree(mask);
        }
    }
    if (result < 0) {
        messageBox(tool().app, 20184, MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    if (calibration)
        OpxCalSetSpatial(result, calibration);
    OpenWindowRequest open {result, nullptr, 0};
    const LRESULT opened = pfx::Request(tool().app, REQ_OPEN_WINDOW_NAMED, reinterpret_cast<LPARAM>(&open));
    HWND window = opened ? vtHandleFromId<HWND>(static_cast<uint32_t>(opened)) : nullptr;
    if (!window) {
        CorImgFree(result);
        return nullptr;
    }
    CorImgControl(result, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return window;
}

void ObjectsFromAoi(int flag)
{
    pfx::Request(tool().app, REQ_GET_AOI, 0);
    const CORIMG image = activeImage();
    if (image < 0)
        return;
    AOISHAPE shape = OpxAoiGetImageAoi(image);
    if (!shape)
        return;
    const OpxBlbSet set = OpxBlbCreateSet();
    if (!validSet(set)) {
        messageBox(tool().app, 20184, MB_OK | MB_ICONSTOP);
        return;
    }
    if (OpxBlbAddPolygon(set, shape, 0xFFFF) != 0) {
        OpxBlbFreeSet(set); // a shape that covers no pixel makes no object
        return;
    }
    LONG newSets[kRanges] = {};
    newSets[0] = set;
    InstallObjectSets(recordOf(image), 0, 1, 0, image, newSets);
    if (flag) {
        VtAoiMultAppend(0);
        VtAoiMultShow(0);
        VtAoiShow(0);
    }
    record("VtBlbFromAoi(" + std::to_string(flag ? 1 : 0) + ")");
}

LONG HitTestObjects(HWND window, int x, int y, LONG* rangeOut)
{
    CORIMG image = windowImage(window);
    if (image < 0)
        image = activeImage();
    const CountState* record = recordOf(image);
    if (!record || record->rangeCount <= 0)
        return -1;
    POINT p {x, y};
    toImage(window, &p, 1);
    LONG result = -1;
    const int ranges = clampRangeCount(record->rangeCount);
    for (int r = 0; r < ranges; ++r) {
        if (!validSet(record->sets[r]))
            continue;
        result = OpxBlbHitTest(record->sets[r], p.x, p.y);
        if (result >= 0) {
            if (rangeOut)
                *rangeOut = r;
            return result;
        }
    }
    return result;
}

LONG CountInRange(const CountState* record, LONG parameter)
{
    if (!record || record->rangeCount <= 0)
        return 0;
    LONG total = 0;
    for (LONG set : record->sets) {
        if (!validSet(set))
            continue;
        const LONG n = OpxBlbObjectAttr(set, 30, 0, parameter, nullptr);
        if (n > 0)
            total += n;
    }
    return total;
}

int EditFilterRangeOnImage(HWND owner, int id, float pair[2])
{
    // The filter range dialog asks about many objects in view, hides the
    // owner, highlights the objects meanwhile and repaints afterwards.
    HWND window = activeWindow();
    CountState* record = activeRecord();
    if (!window || !hasValidSet(record) || !pair || id < 0 || id >= kMeas)
        return 0;
    float low = pair[0];
    float high = pair[1];
    const int answer = RunFilterRangeDialog(owner, *record, id, low, high);
    if (answer == 1) {
        pair[0] = low;
        pair[1] = high;
    }
    return answer;
}

} // namespace blob

PFX_EXPORT(const blob::EngineEntries*, BlobEngineEntries, (), (), nullptr)
{
    using namespace blob;
    static const EngineEntries entries {&tool, &recordOf, &CountObjects, &InstallObjectSets, &MeasureAgain,
        &FilterAgain, &ObjectsFromAoi, &HitTestObjects, &CountInRange, &scaleFrom8Bit, &CreateObjectMask,
        &SetObjectExclusion, &DeleteExcludedObjects, &DeleteAllObjects, &FillObjectHoles, &SmoothObjects,
        &SplitObjectsAuto, &SplitObjectsByLines, &SplitObjectsWatershed, &AddDrawnObjects, &AssignClassesByBounds,
        &GetImageAoiPoints, &GetIrregularAoiPoints, &SetIrregularAoiPoints, &FreeCountState, &CleanUpAfterEdit,
        &EditFilterRangeOnImage, &FlattenBackground, &rangesFromSegmentation, &rangesToSegmentation};
    return &entries;
}
