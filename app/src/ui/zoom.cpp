// Zoom factors and commands, zooming around a point, the zoom tool and the
// status-bar texts of image windows.
#include "ui/zoom.h"
#include "ui/cursors.h"
#include "model/toolmod.h"

#include "model/aoistate.h"
#include "model/programinfo.h"
#include "ui/imagewin.h"
#include "model/record.h"
#include "model/settings.h"
#include "ui/statusbar.h"
#include "model/strings_app.h"
#include "model/toolevent.h"

#include <corimg.h>
#include <opxcal.h>
#include <vtfrmwk.h>
#include <vtmcall32.h>
#include <vtutil/files.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Commands 811 to 818 stand for the eight zoom steps in order, so a command minus 811 is the index
// into both kZoomTable and kZoomPercents. Command 812 gives index 1: factor -4, shown as 25
// percent.
constexpr int kZoomCommandFirst = 811;
constexpr int kZoomCommandLast = 818;
// Must stay parallel to kZoomTable in zoom.h: entry i is the percentage of factor i. A new step
// means changing both tables, the command range and the loops that count to 8.
constexpr int kZoomPercents[8] = {10, 25, 50, 100, 200, 400, 800, 1600};

constexpr UINT IDS_ZOOM_TOOL_HELP = 30165;
constexpr UINT IDS_AOI_SIZE = 30173;
constexpr UINT IDS_AOI_SIZE_CALIBRATED = 30205;
constexpr UINT IDS_NO_SYSTEM_CALIBRATION = 61551;
constexpr UINT IDS_CALIBRATION_STATUS = 61552;
constexpr UINT IDS_NO_IMAGE_CALIBRATION = 61553;

// Finds the exact factor only; -1 tells the callers that a zoom is not one of the table's steps,
// and each picks its own fallback.
int tableIndex(int zoom)
{
    for (int i = 0; i < 8; ++i)
        if (kZoomTable[i] == zoom)
            return i;
    return -1;
}

// A loaded text used as a format: LoadText shares one buffer.
std::string text(UINT id)
{
    return LoadText(id);
}

std::string calibratedNumber(double value)
{
    char buffer[32] = {};
    ftoa(value, buffer, FTOA_FORMAT(8, 0));
    return buffer;
}

// Hides the outline only if it is showing and reports that through wasVisible, so that the caller
// shows again only what it hid itself.
void setOutlineHidden(HWND view, bool& wasVisible)
{
    wasVisible = VtFrmIsVisible(view) != 0;
    if (wasVisible)
        VtFrmHide(view);
}

// False for a missing record and while the window is still opening, so that zoom changes made
// during opening do not end up in a recorded macro.
bool recordsFor(const ImageWindowRecord* record)
{
    return record && !record->opening;
}

} // namespace

// ---- Zoom values -------------------------------------------------------------

int ZoomScale(int value, int zoom)
{
    // With zoom 2, 100 becomes 200; with zoom -4 it becomes 100 / 4 = 25. A zoom of 0 leaves the
    // value alone, which also avoids a division by zero.
    if (zoom > 0)
        return value * zoom;
    return zoom == 0 ? value : value / -zoom;
}

int ZoomUnscale(int value, int zoom)
{
    // Integer division makes the round trip lossy: at zoom -4, 103 scales to 25 and unscales to
    // 100. At a positive zoom, all window pixels of one image pixel map back to that pixel.
    if (zoom > 0)
        return value / zoom;
    return zoom == 0 ? value : value * -zoom;
}

int ZoomIn(int zoom)
{
    const int i = tableIndex(zoom);
    // The largest step stays at 16, and a factor outside the table also goes to 16.
    return (i < 0 || i == 7) ? 16 : kZoomTable[i + 1];
}

int ZoomOut(int zoom)
{
    const int i = tableIndex(zoom);
    // Index 0 and the -1 of an unknown factor share this test: both give the smallest step, -10.
    return (i <= 0) ? -10 : kZoomTable[i - 1];
}

int ZoomCommandForFactor(int zoom)
{
    const int i = tableIndex(zoom);
    // An unknown factor maps to 814, the 100 percent command. Callers that must ignore such
    // factors have to test for them first, as SetZoomFactor does.
    return i < 0 ? 814 : kZoomCommandFirst + i;
}

int ZoomPercentForCommand(int command)
{
    if (command < kZoomCommandFirst || command > kZoomCommandLast)
        return 100;
    return kZoomPercents[command - kZoomCommandFirst];
}

// ---- Zoom commands -------------------------------------------------------------

void SetZoomByCommand(HWND view, int command)
{
    if (command < kZoomCommandFirst || command > kZoomCommandLast)
        return;
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    const int zoom = kZoomTable[command - kZoomCommandFirst];
    // Stops here when nothing changes, so choosing the current zoom neither repaints nor records.
    // ViewZoomCommand relies on this when its loop over the views reaches one that already has the
    // zoom.
    if (zoom == record->zoom)
        return;
    bool outline = false;
    // The outline is taken off the screen while the old mapping still holds and comes back only
    // after the view has been repainted with the new one.
    setOutlineHidden(view, outline);
    // Tools hear of the command twice: with 0 while the record still holds the old zoom, and with
    // 1 once zoom, layout and outline mapping are all new.
    BroadcastToolEvent(view, 0, WM_COMMAND, command, 0);
    record->zoom = zoom;
    // The layout reads the new zoom from the record, so the assignment must come first. Its result
    // is passed on as the erase flag of the repaint.
    const int erase = UpdateViewLayout(view, record, 1);
    PassGeometryToOutline(view, record);
    BroadcastToolEvent(view, 1, WM_COMMAND, command, 0);
    InvalidateRect(view, nullptr, erase);
    UpdateWindow(view);
    // The macro statement takes a percentage, not the factor or the command: factor -2 is recorded
    // as VtWsZoom(50).
    if (recordsFor(record))
        RecordStatement("VtWsZoom(%d)", ZoomPercentForCommand(command));
    if (outline)
        VtFrmShow(view);
}

void SetZoomFactor(HWND view, int factor)
{
    // Without this test an unlisted factor would become command 814 and switch the view to 100
    // percent.
    if (tableIndex(factor) >= 0)
        SetZoomByCommand(view, ZoomCommandForFactor(factor));
}

void ViewZoomCommand(HWND view, int command)
{
    if (command >= kZoomCommandFirst && command <= kZoomCommandLast) {
        SetZoomByCommand(view, command);
        if (IsSyncViewOn())
            for (HWND other : ImageViewsInOrder())
                SetZoomFactor(other, kZoomTable[command - kZoomCommandFirst]);
        return;
    }
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    // The step commands are turned into one of 811 to 818 and posted to the view. At 400 percent,
    // 835 posts 817. At either end of the table the current step is posted again.
    if (command == 835)
        PostMessage(view, WM_COMMAND, ZoomCommandForFactor(ZoomIn(record->zoom)), 0);
    else if (command == 836)
        PostMessage(view, WM_COMMAND, ZoomCommandForFactor(ZoomOut(record->zoom)), 0);
}

void ZoomByPercent(HWND view, int value)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record)
        return;
    // The values 1 and -1 mean one step in or out around the middle of the client area; other
    // values are percentages and must match a table entry exactly, or nothing happens.
    if (value == 1 || value == -1) {
        RECT client {};
        GetClientRect(view, &client);
        const LPARAM centre = MAKELPARAM(client.right / 2, client.bottom / 2);
        if (value == 1)
            ZoomStepIn(view, record, centre);
        else
            ZoomStepOut(view, record, centre);
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (kZoomPercents[i] == value)
            ViewZoomCommand(view, kZoomCommandFirst + i);
}

// Unlike SetZoomByCommand, this sends no tool events, records nothing and goes on even if the zoom
// is unchanged, since the origin may still move. Callers that want a macro statement must record
// it themselves.
void ZoomAtPoint(HWND view, int command, POINT imagePoint)
{
    ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record || command < kZoomCommandFirst || command > kZoomCommandLast)
        return;
    record->zoom = kZoomTable[command - kZoomCommandFirst];
    const int erase = UpdateViewLayout(view, record, 1);
    RECT area {};
    GetImageAreaScreenRect(record, view, &area);
    int halfW = 0, halfH = 0, visW = 0, visH = 0;
    // The visible size depends on the zoom and on the image area, so it is worked out only after
    // the new zoom is set and the layout updated.
    VisibleImageSizes(record->zoom, &area, &halfW, &halfH, &visW, &visH);
    int w = 0, h = 0;
    ImageSize(record, &w, &h);

    // Works on one axis. With size 1000, visible 200 and half 100, point 500 gives origin 400,
    // while point 950 gives 850, which runs past the end and becomes 799. The test against 0 must
    // come last: an image smaller than the view makes the earlier steps negative.
    auto centreOn = [](int point, int half, int visible, int size, int largest) {
        int origin = point - half;
        if (size < origin + visible)
            origin = size - visible - 1;
        if (origin > largest)
            origin = largest;
        return origin < 0 ? 0 : origin;
    };
    record->originX = centreOn(imagePoint.x, halfW, visW, w, record->maxOriginX);
    record->originY = centreOn(imagePoint.y, halfH, visH, h, record->maxOriginY);
    SetScrollPos(view, SB_HORZ, std::min(record->originX, w), TRUE);
    SetScrollPos(view, SB_VERT, std::min(record->originY, h), TRUE);
    PassGeometryToOutline(view, record);
    InvalidateRect(view, nullptr, erase);
    ShowZoomToolStatus(record->zoom);
}

void ZoomAroundPoint(HWND view, int factor, POINT imagePoint)
{
    // The factor is turned into a command once, so all synchronised views get the same step and
    // the same image point; each fits the origin to its own image size.
    const int command = ZoomCommandForFactor(factor);
    ZoomAtPoint(view, command, imagePoint);
    if (IsSyncViewOn())
        for (HWND other : ImageViewsInOrder())
            ZoomAtPoint(other, command, imagePoint);
}

int ZoomStepIn(HWND view, ImageWindowRecord* record, LPARAM clientPoint)
{
    if (!record || record->zoom > 15)
        return 0;
    // Follows the order of kZoomTable: the reducing factors are listed because doubling does not
    // fit them, and from 1 upwards doubling gives 2, 4, 8 and 16.
    int next;
    switch (record->zoom) {
    case -10:
        next = -4;
        break;
    case -4:
        next = -2;
        break;
    case -2:
        next = 1;
        break;
    default:
        next = record->zoom * 2;
        break;
    }
    // The click is converted to image coordinates while the record still holds the old zoom and
    // origin. After ZoomAroundPoint the same window position would name another image pixel.
    POINT p {GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    WindowToImagePoint(record, &p, &p);
    ZoomAroundPoint(view, next, p);
    return 1;
}

int ZoomStepOut(HWND view, ImageWindowRecord* record, LPARAM clientPoint)
{
    if (!record || record->zoom <= -10)
        return 0;
    // The mirror of ZoomStepIn: 16, 8, 4 and 2 are halved down to 1, and from there the listed
    // cases lead through -2 and -4 to -10, where the test above stops.
    int next;
    switch (record->zoom) {
    case 1:
        next = -2;
        break;
    case -4:
        next = -10;
        break;
    case -2:
        next = -4;
        break;
    default:
        next = record->zoom / 2;
        break;
    }
    POINT p {GET_X_LPARAM(clientPoint), GET_Y_LPARAM(clientPoint)};
    WindowToImagePoint(record, &p, &p);
    ZoomAroundPoint(view, next, p);
    return 1;
}

// ---- Zoom tool ---------------------------------------------------------------

int StartZoomTool()
{
    BroadcastToolEvent(GetMainWindow(), 1, TE_IMAGE_CHANGED, 0, 0);
    return RegisterToolClient(GetActiveImageWindow(), CLIENT_TYPE_BOUND, ZoomToolClientProc);
}

int CursorOverImage(HWND window)
{
    HWND frame = GetParent(window);
    const ImageWindowRecord* record = GetImageWindowRecord(window);
    if (!record || (frame && IsIconic(frame)))
        return -1;
    RECT area {};
    // The image area and the cursor are both in screen coordinates, so they can be compared
    // without conversion.
    GetImageAreaScreenRect(record, window, &area);
    POINT cursor {};
    GetCursorPos(&cursor);
    return PtInRect(&area, cursor) ? 1 : 0;
}

int BoundToolEvent(HWND window, int slot, UINT event, WPARAM wParam, LPARAM lParam)
{
    switch (event) {
    case WM_MDIACTIVATE:
        // Only the window that lParam names as the activated one takes over the slot; for other
        // windows the message has no effect.
        if (reinterpret_cast<HWND>(lParam) == window)
            SetToolSlotWindow(window, slot);
        return 0;
    case TE_CLIENT_REGISTERING:
        if (wParam != 1)
            UnregisterActiveWindowClient(slot);
        return 0;
    case TE_IMAGE_CLOSED:
        UnregisterActiveWindowClient(slot);
        return 0;
    case TE_SLOT_BOUND:
        // The AOI type is cleared in the record of the active image window, not in that of the
        // window parameter. The status bar is refreshed at once, so it shows no AOI and the size
        // of the whole image.
        if (ImageWindowRecord* record = GetImageWindowRecord(GetActiveImageWindow())) {
            record->aoiType = 0;
            ShowAoiStatus(record);
        }
        return 0;
    default:
        return 0;
    }
}

// Handles cursor, mouse move and left button itself and leaves other events to BoundToolEvent,
// which keeps the tool on the active window and gives up the slot.
int WINAPI ZoomToolClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    switch (event) {
    case WM_SETCURSOR:
        // Covers both 0 (cursor elsewhere) and -1 (minimized or no record); returning 0 leaves the
        // cursor to others.
        if (CursorOverImage(window) <= 0)
            return 0;
        SetCursor(AppCursor("ZoomCursor"));
        return 1;
    case WM_MOUSEMOVE:
        if (const ImageWindowRecord* record = GetImageWindowRecord(window))
            ShowZoomToolStatus(record->zoom);
        return 1;
    case WM_LBUTTONDOWN: {
        ImageWindowRecord* record = GetImageWindowRecord(window);
        if (flag != 1 || !record)
            return 0;
        // At the end of the range a step changes nothing. Comparing with the old zoom keeps such
        // clicks out of the macro, and the recording belongs here because the step functions do
        // none.
        const int before = record->zoom;
        if (wParam & MK_SHIFT)
            ZoomStepOut(window, record, lParam);
        else
            ZoomStepIn(window, record, lParam);
        if (record->zoom != before && recordsFor(record))
            RecordStatement("VtWsZoom(%d)", ZoomPercentForCommand(ZoomCommandForFactor(record->zoom)));
        return 1;
    }
    default:
        return BoundToolEvent(window, slot, event, wParam, lParam);
    }
}

// ---- Status texts --------------------------------------------------------------

void ShowZoomToolStatus(int zoom)
{
    // A negative factor is turned into its percentage by dividing: -4 gives -100 / -4 = 25. Zero
    // counts as 100, as in ZoomScale.
    const int percent = zoom > 0 ? zoom * 100 : (zoom == 0 ? 100 : -100 / zoom);
    const std::string pattern = text(IDS_ZOOM_TOOL_HELP);
    char buffer[256];
    snprintf(buffer, sizeof buffer, pattern.c_str(), percent);
    SetStatusText(0, buffer);
}

namespace {

// Calibrated position of an image point, made absolute by the stage
// position of the current frame when that is asked for and stored.
bool calibratedPosition(CORIMG image, POINT p, double out[2])
{
    // Returns false without a spatial calibration or when the conversion fails; FormatPixelStatus
    // then shows pixel coordinates instead.
    OPXCAL cal = OpxCalGetSpatial(image);
    if (!cal)
        return false;
    const LONG pt[2] = {p.x, p.y};
    if (OpxCalToCalibrated(cal, pt, 1, out) != 0)
        return false;
    if (programSettings().prfAbsCurPos) {
        LONG frame = 0;
        CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame);
        double stageX = 0, stageY = 0;
        // Both stage coordinates must be stored for the frame. If one is missing, or the centre
        // cannot be converted, out keeps the position relative to the image and the result is
        // still true.
        if (CorImgGetFrameData(image, -882, frame, &stageX) == 0
            && CorImgGetFrameData(image, -881, frame, &stageY) == 0) {
            WORD size[2] = {0, 0};
            CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
            const LONG centre[2] = {size[0] / 2, size[1] / 2};
            double c[2] = {0, 0};
            if (OpxCalToCalibrated(cal, centre, 1, c) == 0) {
                // The stage position is taken as that of the image centre. With stageX 1000, a
                // centre at 50 and the point at 60, the result is 1000 - 50 + 60 = 1010.
                out[0] = stageX - c[0] + out[0];
                out[1] = stageY - c[1] + out[1];
            }
        }
    }
    return true;
}

std::string calibratedValues(OPXCAL cal, const double* values, int count)
{
    // Room for three values, so count must not exceed 3. A failed conversion yields an empty
    // string, which samplesText takes as the sign to show the raw values.
    double out[3] = {};
    if (OpxCalConvert(cal, OPXCAL_CONVERT_DOUBLES, values, count, out) != 0)
        return {};
    std::string s;
    for (int i = 0; i < count; ++i) {
        std::string n = calibratedNumber(out[i]);
        s += FormatText(i ? " %7s" : "%7s", n.c_str());
    }
    return s;
}

std::string samplesText(const double* v, int count, OPXCAL cal)
{
    if (cal) {
        std::string s = calibratedValues(cal, v, count);
        if (!s.empty())
            return s;
    }
    if (count == 3)
        return FormatText("%3u %3u %3u", unsigned(v[0]), unsigned(v[1]), unsigned(v[2]));
    return FormatText("%3u", unsigned(v[0]));
}

} // namespace

int FormatPixelStatus(const ImageWindowRecord* record, POINT p, std::string& position, std::string& value)
{
    int w = 0, h = 0;
    if (!ImageSize(record, &w, &h) || p.x < 0 || p.y < 0 || p.x >= w || p.y >= h)
        return 0;
    const CORIMG image = record->image;
    // The rectangle includes its right and bottom edges, so equal corners open an area of exactly
    // one pixel.
    const RECT one {p.x, p.y, p.x, p.y};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &one);
    if (!area)
        return 0;
    const ProgramSettings& prefs = programSettings();

    // Falls back to pixel coordinates when calibrated ones are not wanted or cannot be had.
    double cal[2] = {};
    if (prefs.prfCalCurPos && calibratedPosition(image, p, cal)) {
        const std::string x = calibratedNumber(cal[0]), y = calibratedNumber(cal[1]);
        position = FormatText("%7s,%7s", x.c_str(), y.c_str());
    } else {
        position = FormatText("%4d,%4d", int(p.x), int(p.y));
    }

    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    const BYTE* pixel = static_cast<const BYTE*>(CorImgGetRowPtr(area, 0));
    OPXCAL intensity = prefs.prfCalCurVal ? OpxCalGetIntensity(image) : nullptr;
    // Cleared first, so an unknown image type or a missing row pointer gives an empty value text.
    // The position is still valid then, and the result is 1.
    value.clear();
    if (pixel) {
        double v[3] = {};
        switch (type) {
        case IMC_BILEVEL:
            // Eight pixels share a byte, the leftmost in the highest bit. For x = 10, 10 % 8 is 2,
            // so the byte is shifted right by 5.
            value = FormatText("%3u", unsigned((pixel[0] >> (7 - p.x % 8)) & 1));
            break;
        case IMC_GRAY:
            v[0] = pixel[0];
            value = samplesText(v, 1, intensity);
            break;
        // Shows the palette index itself, neither the colour behind it nor a calibrated value.
        case IMC_PALETTE:
            value = FormatText("%3u", unsigned(pixel[0]));
            break;
        case IMC_RGB:
            for (int i = 0; i < 3; ++i)
                v[i] = pixel[i];
            value = samplesText(v, 3, intensity);
            break;
        case IMC_GRAY12:
        case IMC_GRAY16: {
            WORD s;
            // Copied bytewise because the pixel pointer need not be aligned for a WORD.
            std::memcpy(&s, pixel, 2);
            v[0] = s;
            value = samplesText(v, 1, intensity);
            break;
        }
        case IMC_FLOAT: {
            float f;
            std::memcpy(&f, pixel, 4);
            v[0] = f;
            // The calibration is fetched here directly, so prfCalCurVal plays no part for float
            // images. The result goes to a separate variable, and v[0] keeps the raw value if the
            // conversion fails.
            if (OPXCAL c = OpxCalGetIntensity(image)) {
                double out = 0;
                if (OpxCalConvert(c, OPXCAL_CONVERT_DOUBLES, v, 1, &out) == 0)
                    v[0] = out;
            }
            value = calibratedNumber(v[0]);
            break;
        }
        case IMC_RGB36:
        case IMC_RGB48: {
            WORD s[3];
            std::memcpy(s, pixel, 6);
            for (int i = 0; i < 3; ++i)
                v[i] = s[i];
            value = samplesText(v, 3, intensity);
            break;
        }
        default:
            break;
        }
    }
    // An opened area must be closed again, so the cases above leave the switch with break and
    // never return.
    CorImgCloseArea(area);
    return 1;
}

int ShowPixelStatus(HWND view, POINT* point)
{
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    if (!record || !point)
        return 0;
    // Overwrites the caller's point with image coordinates, even when the point turns out to lie
    // outside the image and 0 is returned. Panes 1 and 2 then keep their texts.
    WindowToImagePoint(record, point, point);
    std::string position, value;
    if (!FormatPixelStatus(record, *point, position, value))
        return 0;
    SetStatusText(1, position.c_str());
    SetStatusText(2, value.c_str());
    return 1;
}

void ShowAoiStatus(const ImageWindowRecord* record)
{
    if (!record) {
        SetStatusText(3, "");
        SetStatusText(4, "");
        return;
    }
    RECT r {};
    bool hasAoi = true;
    switch (record->aoiType) {
    case 1:
        r = record->aoiRect;
        break;
    case 2:
        r = record->ellipseRect;
        break;
    case 3:
        r = record->irregularBounds;
        break;
    // Without an AOI the rectangle of the whole image is used: pane 4 shows the image size while
    // pane 3 stays blank.
    default:
        hasAoi = false;
        CorImgControl(record->image, COR_CTL_RECT, 0, 0, &r);
        break;
    }
    std::string aoiText, sizeText;
    OPXCAL cal = programSettings().prfCalCurPos ? OpxCalGetSpatial(record->image) : nullptr;
    // Two corner points followed by width and height. The edges are inclusive, hence the + 1: left
    // 10 and right 19 make a width of 10.
    const LONG points[6] = {r.left, r.top, r.right, r.bottom, r.right - r.left + 1, r.bottom - r.top + 1};
    double c[6] = {};
    // The size is converted like a point: a width and height of pixels.
    if (cal && OpxCalToCalibrated(cal, points, 2, c) == 0) {
        // Only the two corners go through the point conversion. The size is multiplied by the
        // pixel size, so a width of 100 at 0.5 per pixel reads 50. The factor stays 1 if the
        // attribute call does not fill it.
        double pixelSize[2] = {1, 1};
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &pixelSize[0]);
        OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &pixelSize[1]);
        const std::string a = calibratedNumber(c[0]), b = calibratedNumber(c[1]), d = calibratedNumber(c[2]),
                          e = calibratedNumber(c[3]);
        aoiText = FormatText("%7s,%7s:%7s,%7s", a.c_str(), b.c_str(), d.c_str(), e.c_str());
        const std::string sw = calibratedNumber(points[4] * pixelSize[0]);
        const std::string sh = calibratedNumber(points[5] * pixelSize[1]);
        const std::string pattern = text(IDS_AOI_SIZE_CALIBRATED);
        char buffer[256];
        snprintf(buffer, sizeof buffer, pattern.c_str(), sw.c_str(), sh.c_str());
        sizeText = buffer;
    } else {
        aoiText = FormatText("%d,%d:%d,%d", int(r.left), int(r.top), int(r.right), int(r.bottom));
        const std::string pattern = text(IDS_AOI_SIZE);
        char buffer[256];
        snprintf(buffer, sizeof buffer, pattern.c_str(), int(points[4]), int(points[5]));
        sizeText = buffer;
    }
    SetStatusText(3, hasAoi ? aoiText.c_str() : "");
    SetStatusText(4, sizeText.c_str());
}

void ShowCalibrationStatus(HWND view)
{
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record) {
        for (int pane = 1; pane <= 5; ++pane)
            SetStatusText(pane, "");
        return;
    }
    // Both buffers start zeroed, so an attribute that is not filled in shows as empty text.
    auto spatialText = [](OPXCAL cal) {
        char name[OPXCAL_TEXT_SIZE] = {}, unit[OPXCAL_TEXT_SIZE] = {};
        OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, name);
        OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, unit);
        return FormatText("%s (%s)", name, unit);
    };
    std::string imageText, systemText;
    if (OPXCAL cal = OpxCalGetSpatial(record->image))
        imageText = spatialText(cal);
    else
        imageText = text(IDS_NO_IMAGE_CALIBRATION);
    LONG system = 0;
    // The system calibration lives in the calibration tool; without the
    // tool there is none, and the status bar must not ask the user about it.
    if (IsToolModuleAvailable("VTCAL32") && VtSCalGetLong(0, 12, &system) == 0 && system != 0)
        systemText = spatialText(vtHandleFromId<OPXCAL>(static_cast<uint32_t>(system)));
    else
        systemText = text(IDS_NO_SYSTEM_CALIBRATION);
    const std::string pattern = text(IDS_CALIBRATION_STATUS);
    char buffer[512];
    snprintf(buffer, sizeof buffer, pattern.c_str(), imageText.c_str(), systemText.c_str());
    SetStatusText(6, buffer);

    // Stays empty without an intensity calibration, which clears the unit an earlier image left in
    // pane 5.
    char unit[OPXCAL_TEXT_SIZE] = {};
    if (OPXCAL cal = OpxCalGetIntensity(record->image))
        OpxCalIntensityAttr(cal, OPXCAL_IN_UNIT, 0, 0, unit);
    SetStatusText(5, unit);
    ShowAoiStatus(record);
}
