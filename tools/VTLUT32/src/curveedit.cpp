// The curve editor of the contrast dialog (curveedit.h): the curve of the
// current channel drawn on the logical square 0..255 (output upwards),
// its points picked and dragged by the rules of curvegeom.h, the free form
// drawn with the mouse, the X and Y fields committed, and the finished
// curve recorded as the statements that set it again.
#include "curveedit.h"

#include "curvegeom.h"
#include "lutdlg.h"

#include "kspfx/host.h"
#include "vtproto/appmsg.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

namespace vtlut {

namespace {

// Returns a view of the record's own array, so writing through it changes the record. The free
// form has no points and gives an empty view, over which the callers' loops do nothing.
std::span<COR_CURVE_POINT> pointsOf(COR_DISPLAY_RECORD& record, int kind)
{
    switch (kind) {
    case kHighShadow:
        return record.hiShad;
    case kFourTones:
        return record.fourTones;
    case kEightTones:
        return record.eightTones;
    default:
        return {};
    }
}

// A working copy for the curve functions: what they change reaches the record only through
// storePoints.
std::vector<curve::Point> copyPoints(COR_DISPLAY_RECORD& record, int kind)
{
    std::vector<curve::Point> points;
    for (const COR_CURVE_POINT& p : pointsOf(record, kind))
        points.push_back({static_cast<int32_t>(p.in), static_cast<int32_t>(p.out)});
    return points;
}

void storePoints(COR_DISPLAY_RECORD& record, int kind, const std::vector<curve::Point>& points)
{
    std::span<COR_CURVE_POINT> into = pointsOf(record, kind);
    // Stops at the shorter of the two, so neither the record's array nor the vector is overrun.
    for (size_t i = 0; i < into.size() && i < points.size(); ++i)
        into[i] = COR_CURVE_POINT {points[i].in, points[i].out};
}

// The table seen as 256 bytes in place, not copied; drawing the free form and committing Y write
// through it.
std::span<uint8_t, 256> tableOf(COR_DISPLAY_RECORD& record)
{
    return std::span<uint8_t, 256>(reinterpret_cast<uint8_t*>(record.table), 256);
}

// Also a view in place. Each entry is a level minus its column, the form in which VtLutSetControl
// stores the free form.
std::span<int16_t, 256> offsetsOf(COR_DISPLAY_RECORD& record)
{
    return std::span<int16_t, 256>(reinterpret_cast<int16_t*>(record.freeForm), 256);
}

// Only the size of the area goes into the map, whose coordinates start at 0. Callers therefore
// subtract area.left and area.top before asking for levels and add them again after asking for
// pixels.
curve::EditorMap mapOf(const RECT& area)
{
    return {area.right - area.left, area.bottom - area.top};
}

RECT editorArea(const ContrastToolState& state)
{
    return LutDialogControlRect(state, kLutEditor);
}

// The image core rebuilds the display from the records, and the image
// window shows it.
void rebuild(ContrastToolState& state)
{
    // A negative image number means that none is bound, and then only the windows are redrawn.
    if (state.activeImage >= 0)
        CorImgControl(state.activeImage, COR_CTL_REDRAW, 0, 0, nullptr);
    if (HWND window = pfx::ActiveWindow(state.mainWindow))
        InvalidateRect(window, nullptr, FALSE);
    CurveEditorRedraw(state);
    ResponseGraphRedraw(state);
}

// The free form is recorded from its offsets and the other kinds from their points. The preparing
// lines are recorded before the command, so that a played macro runs them first.
void recordCurve(ContrastToolState& state)
{
    COR_DISPLAY_RECORD* record = CurrentRecord(state);
    if (!record)
        return;
    const int kind = state.curveKind;
    const curve::Recording r = kind == kFreeForm ? curve::recordFreeForm(offsetsOf(*record))
                                                 : curve::recordPoints(kind, copyPoints(*record, kind));
    for (const std::string& line : r.lines)
        pfx::Record(state.mainWindow, line, MACRO_KIND_PLAIN);
    pfx::Record(state.mainWindow, r.command, MACRO_KIND_RESULT);
}

void moveCursorTo(const ContrastToolState& state, const RECT& area, int x, int y)
{
    const curve::EditorMap map = mapOf(area);
    // Three steps: from levels to pixels of the editor, then to the dialog's client area, then to
    // the screen, since SetCursorPos takes screen coordinates.
    POINT at {area.left + map.toDeviceX(x), area.top + map.toDeviceY(y)};
    ClientToScreen(state.dialog, &at);
    SetCursorPos(at.x, at.y);
}

// The logical levels of client point `at`, each kept in 0..255.
void levelsAt(const RECT& area, POINT at, int* x, int* y)
{
    const curve::EditorMap map = mapOf(area);
    *x = curve::clampLevel(map.toLogicalX(at.x - area.left));
    *y = curve::clampLevel(map.toLogicalY(at.y - area.top));
}

void polyline(HDC dc, const RECT& area, const std::vector<POINT>& levels)
{
    // A line needs two points; an empty or single-point curve draws nothing.
    if (levels.size() < 2)
        return;
    const curve::EditorMap map = mapOf(area);
    std::vector<POINT> device;
    device.reserve(levels.size());
    for (const POINT& p : levels)
        device.push_back({area.left + map.toDeviceX(p.x), area.top + map.toDeviceY(p.y)});
    Polyline(dc, device.data(), static_cast<int>(device.size()));
}

std::vector<POINT> curveOf(COR_DISPLAY_RECORD& record, int kind)
{
    std::vector<POINT> levels;
    // Takes the curve from the finished table, one point for each of the 256 inputs, and not from
    // the stored offsets. The response graph asks for this kind on purpose, to show the table
    // whatever curve is being edited.
    if (kind == kFreeForm) {
        for (int i = 0; i < 256; ++i)
            levels.push_back({i, record.table[i]});
        return levels;
    }
    for (const COR_CURVE_POINT& p : pointsOf(record, kind))
        levels.push_back({p.in, p.out});
    return levels;
}

// The channels to draw, the current one last.
std::vector<int> drawOrder(const ContrastToolState& state)
{
    // With four channels and channel 2 current the order is 0, 1, 3, 2, so the current curve lies
    // on top where curves cross. Any other channel count is treated as one channel.
    std::vector<int> order;
    const int count = state.channelCount == 4 ? 4 : 1;
    for (int c = 0; c < count; ++c)
        if (c != state.channel)
            order.push_back(c);
    order.push_back(count == 1 ? 0 : state.channel);
    return order;
}

} // namespace

// Only marks the area; the drawing happens when the dialog next paints. The background need not be
// erased, because PaintCurveEditor fills the whole area first.
void CurveEditorRedraw(ContrastToolState& state)
{
    if (!state.dialog)
        return;
    const RECT area = editorArea(state);
    InvalidateRect(state.dialog, &area, FALSE);
}

void ResponseGraphRedraw(ContrastToolState& state)
{
    if (!state.dialog)
        return;
    const RECT area = LutDialogControlRect(state, kLutResponse);
    InvalidateRect(state.dialog, &area, FALSE);
}

void PaintCurveEditor(ContrastToolState& state, HDC dc, const CurvePens& pens, bool enabled)
{
    const RECT area = editorArea(state);
    if (area.right <= area.left)
        return;
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    HPEN frame = pens.channel[0] ? pens.channel[0] : static_cast<HPEN>(GetStockObject(BLACK_PEN));
    // The device context is the caller's, so its pen and brush are kept here and put back on both
    // ways out.
    HGDIOBJ oldPen = SelectObject(dc, frame);
    HGDIOBJ oldBrush = SelectObject(dc, white);
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
    // From here on rectangles are outlines only, so the point marks below do not cover the curve
    // beneath them.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    if (!enabled || state.activeImage < 0) {
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        return;
    }
    const curve::EditorMap map = mapOf(area);
    if (state.grid && pens.grey) {
        SelectObject(dc, pens.grey);
        // Fifteen lines each way, at levels 16, 32 and so on to 240. They stop one pixel short of
        // the area's edges to leave the frame intact.
        for (int k = 1; k < 16; ++k) {
            const int x = area.left + map.toDeviceX(16 * k), y = area.top + map.toDeviceY(16 * k);
            MoveToEx(dc, x, area.top + 1, nullptr);
            LineTo(dc, x, area.bottom - 1);
            MoveToEx(dc, area.left + 1, y, nullptr);
            LineTo(dc, area.right - 1, y);
        }
    }
    const int kind = state.curveKind;
    for (int c : drawOrder(state)) {
        COR_DISPLAY_RECORD* record = FetchRecord(state, c);
        if (!record)
            continue;
        SelectObject(dc, pens.channel[c] ? pens.channel[c] : frame);
        polyline(dc, area, curveOf(*record, kind));
        // Marks are drawn only for the current channel, and the free form has no points to mark.
        if (c != (state.channelCount == 4 ? state.channel : 0) || kind == kFreeForm)
            continue;
        for (const COR_CURVE_POINT& p : pointsOf(*record, kind)) {
            const int x = area.left + map.toDeviceX(p.in), y = area.top + map.toDeviceY(p.out);
            // Rectangle leaves out its right and bottom edges, so -3 and +4 give a mark of 7 by 7
            // pixels centred on the point.
            Rectangle(dc, x - 3, y - 3, x + 4, y + 4);
        }
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void PaintResponseGraph(ContrastToolState& state, HDC dc, const CurvePens& pens, COLORREF background)
{
    const RECT area = LutDialogControlRect(state, kLutResponse);
    if (area.right <= area.left)
        return;
    HBRUSH fill = CreateSolidBrush(background);
    HGDIOBJ oldBrush = SelectObject(dc, fill);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
    if (state.activeImage >= 0)
        for (int c : drawOrder(state)) {
            COR_DISPLAY_RECORD* record = FetchRecord(state, c);
            if (!record)
                continue;
            SelectObject(dc, pens.channel[c] ? pens.channel[c] : GetStockObject(BLACK_PEN));
            polyline(dc, area, curveOf(*record, kFreeForm));
        }
    // The brush was created for this one painting. It has to be out of the device context before
    // it is deleted, so the old objects go back first.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(fill);
}

// False leaves the click to the dialog. True means that the editor used it, which includes a click
// that hit no point and so started no drag.
bool CurveEditorButtonDown(ContrastToolState& state, POINT at)
{
    const RECT area = editorArea(state);
    if (!state.dialog || state.activeImage < 0 || !mapOf(area).contains(at.x - area.left, at.y - area.top))
        return false;
    COR_DISPLAY_RECORD* record = CurrentRecord(state);
    if (!record)
        return false;
    int x = 0, y = 0;
    levelsAt(area, at, &x, &y);
    const int kind = state.curveKind;
    if (kind == kFreeForm) {
        // selectedPoint has two meanings: the column 0 to 255 for the free form, and the index of
        // a point for the other kinds, where a negative value means none.
        state.selectedPoint = static_cast<SHORT>(x);
        LutDialogSetFields(state, x, record->table[x]);
    } else {
        const std::vector<curve::Point> points = copyPoints(*record, kind);
        const int selected = curve::nearestCurvePoint(points, x, y);
        state.selectedPoint = static_cast<SHORT>(selected);
        if (selected < 0) {
            LutDialogEnableFields(state);
            return true;
        }
        const curve::Point& p = points[static_cast<size_t>(selected)];
        // The cursor jumps onto the point itself. Moves are measured from the cursor's levels, so
        // a point at 97 picked at 100 would otherwise shift by 3 on the first small move.
        moveCursorTo(state, area, p.in, p.out);
        LutDialogSetFields(state, p.in, p.out);
    }
    LutDialogEnableFields(state);
    // One pointer for the whole tool, so only one editor can be dragging at a time. The capture
    // brings moves and the button release here even when the mouse has left the dialog.
    tool().dragging = &state;
    SetCapture(state.dialog);
    return true;
}

bool CurveEditorMouseMove(ContrastToolState& state, POINT at)
{
    const RECT area = editorArea(state);
    const bool dragging = tool().dragging == &state;
    if (!state.dialog || state.activeImage < 0)
        return false;
    // Without a drag only moves inside the editor count. During one, positions outside it are used
    // as well, and levelsAt pulls them to the nearest edge.
    if (!dragging && !mapOf(area).contains(at.x - area.left, at.y - area.top))
        return false;
    int x = 0, y = 0;
    levelsAt(area, at, &x, &y);
    LutDialogCursorLevels(state, x, y);
    if (!dragging)
        return true;
    COR_DISPLAY_RECORD* record = CurrentRecord(state);
    if (!record)
        return true;
    const int kind = state.curveKind;
    int cx = x, cy = y;
    bool changed = false;
    if (kind == kFreeForm) {
        const int before = state.selectedPoint;
        // Gets the last column as well as the new one and returns the column reached, which
        // becomes the start of the next move.
        const int now = curve::drawFreeForm(tableOf(*record), offsetsOf(*record), before, x, y);
        changed = now != before;
        state.selectedPoint = static_cast<SHORT>(now);
        LutDialogSetFields(state, now, record->table[now]);
    } else {
        std::vector<curve::Point> points = copyPoints(*record, kind);
        // Moves the point in the copy and reports through cx and cy the levels where the cursor
        // belongs, which can differ from where the mouse is.
        changed = curve::dragPoint(kind, points, state.selectedPoint, x, y, &cx, &cy);
        storePoints(*record, kind, points);
        if (state.selectedPoint >= 0 && static_cast<size_t>(state.selectedPoint) < points.size()) {
            const curve::Point& p = points[static_cast<size_t>(state.selectedPoint)];
            LutDialogSetFields(state, p.in, p.out);
        }
    }
    // The cursor put where the point's levels keep it: inside the editor
    // and near the point on the axis it does not move along.
    const curve::EditorMap map = mapOf(area);
    // The mouse position is not clamped here, so a cursor past the right edge, say at level 270,
    // differs from cx = 255 and is brought back. When both levels agree it is left alone, since
    // each SetCursorPos can cause another mouse move.
    if (cx != map.toLogicalX(at.x - area.left) || cy != map.toLogicalY(at.y - area.top))
        moveCursorTo(state, area, cx, cy);
    if (changed)
        rebuild(state);
    return true;
}

bool CurveEditorButtonUp(ContrastToolState& state, POINT at)
{
    (void)at;
    if (tool().dragging != &state)
        return false;
    // Cleared before the capture is released: ReleaseCapture notifies the window that loses it,
    // and by then no drag may be seen as running. The curve is recorded here, once for the whole
    // drag and not for each move.
    tool().dragging = nullptr;
    recordCurve(state);
    CurveEditorRedraw(state);
    RefreshLutDisplay(state.mainWindow);
    ResponseGraphRedraw(state);
    ReleaseCapture();
    return true;
}

bool CurveEditorDragging(const ContrastToolState& state)
{
    return tool().dragging == &state;
}

// Does nothing when another state owns the drag. The moves have already been written to the
// record, so cancelling leaves the curve as last dragged and only omits the recording.
void CurveEditorCancelDrag(ContrastToolState& state)
{
    if (tool().dragging != &state)
        return;
    tool().dragging = nullptr;
    ReleaseCapture();
}

bool CurveEditorCommitField(ContrastToolState& state, bool y)
{
    if (!state.dialog || state.activeImage < 0)
        return false;
    COR_DISPLAY_RECORD* record = CurrentRecord(state);
    std::string text;
    if (!record || !LutDialogFieldText(state, y, &text))
        return false;
    int value = 0;
    switch (curve::readLevelField(text, &value)) {
    case curve::FieldValue::Empty:
        return false;
    case curve::FieldValue::OutOfRange:
        pfx::Message(state.mainWindow, state.dialog, kLutCaption, kLevelRangeMessage, MB_OK | MB_ICONINFORMATION);
        // Tested again because the dialog may have been closed while the message was up.
        if (state.dialog)
            SetFocus(GetDlgItem(state.dialog, y ? kLutFieldY : kLutFieldX));
        return false;
    case curve::FieldValue::Level:
        break;
    }
    const int kind = state.curveKind;
    bool changed = false;
    if (kind == kFreeForm) {
        if (!y) {
            // X chooses the column whose level Y shows.
            state.selectedPoint = static_cast<SHORT>(value);
            // The value was accepted as a level, so it is a valid index into the table. Choosing a
            // column changes no curve, hence the false.
            LutDialogSetFields(state, value, record->table[value]);
            return false;
        }
        std::string column;
        int x = -1;
        // The column is read from the X field's text, not from selectedPoint. If that text is
        // empty or out of range, nothing is changed and no message appears.
        if (LutDialogFieldText(state, false, &column) && curve::readLevelField(column, &x) == curve::FieldValue::Level)
            changed = curve::commitY(kind, {}, -1, tableOf(*record), offsetsOf(*record), x, value);
    } else {
        std::vector<curve::Point> points = copyPoints(*record, kind);
        // The -1 fills the column argument, which only the free form uses, just as the free-form
        // call above passes no points and -1 for the selected point.
        changed = y ? curve::commitY(kind, points, state.selectedPoint, tableOf(*record), offsetsOf(*record), -1, value)
                    : curve::commitX(kind, points, state.selectedPoint, value);
        storePoints(*record, kind, points);
    }
    // A commit that leaves the curve as it was ends here, so it adds no statements to a macro
    // being recorded.
    if (!changed)
        return false;
    RefreshLutDisplay(state.mainWindow);
    CurveEditorRedraw(state);
    ResponseGraphRedraw(state);
    recordCurve(state);
    return true;
}

} // namespace vtlut
