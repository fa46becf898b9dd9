// The free-form curve editor (icalcurve.h).
#include "icalcurve.h"
#include "numbertext.h"

#include "icallevel.h"
#include "itask.h"

#include "kspfx/host.h"
#include "ksedit.h"
#include "opxcal.h"
#include "vtproto/appmsg.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

namespace vtcal {
namespace {

// Edits a copy of the current calibration's points and writes it back on OK. Opening reads the
// points into m_points and fills the list from it; add, change, remove and defaults then alter
// m_points, refill the list and show the selected row again, so a list row and an index into
// m_points mean the same point. OK checks the points, sends fit mode, points and flags to the
// calibration and records the statements. OK and Cancel both end in DestroyWindow, and WM_DESTROY
// hands over to closing().
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr const char* kTwoPoints = "最低2点以上を指定して下さい";
constexpr const char* kCaption = "自由曲線";
// The list's tab stop between input and output, in dialog units.
constexpr int kTabStop = 50;

// Neither the list nor the combo box has a sort style: selected() uses a list row as an index into
// m_points, and onOK() hands the combo row to FitModeOfEntry(). LBS_SORT or CBS_SORT would break
// that match.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "入力 \t 出力", kChild | SS_LEFT, 0, 9, 5, 120, 8},
    {kCurveList, "LISTBOX", "",
        kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 0, 7, 15,
        130, 96},
    {kCurveAdd, "BUTTON", "追加", kButton, 0, 145, 15, 80, 14},
    {kCurveChange, "BUTTON", "変更", kButton, 0, 145, 32, 80, 14},
    {kCurveDelete, "BUTTON", "削除", kButton, 0, 145, 49, 80, 14},
    {kCurveDefault, "BUTTON", "デフォルト", kButton, 0, 145, 66, 80, 14},
    {kCurvePick, "BUTTON", "画像から設定...", kButton, 0, 145, 83, 80, 14},
    {kCurveInput, KSEDIT_CLASS, "入力", kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(2), 0, 7, 117, 106, 13},
    {kCurveOutput, KSEDIT_CLASS, "出力", kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(2), 0, 119, 117, 106, 13},
    {-1, "STATIC", "フィット:", kChild | SS_LEFT, 0, 7, 139, 36, 8},
    {kCurveMonotonic, "BUTTON", "単調な較正", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 156, 100, 10},
    {kCurvePositive, "BUTTON", "較正値を常に正にする", kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 169, 110, 10},
    {IDOK, "BUTTON", "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 170, 166, 55, 14},
    // Last, so that its dropped list lies over the controls below it.
    {kCurveFit, "COMBOBOX", "", kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 45, 137, 110, 90},
};

const VtDlgTemplate kTemplate = {nullptr, 18, "自由曲線", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 232, 187, kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// Empty when there is no calibration, no point, or a query is refused. The count is asked first
// because it sizes the buffer. Points arrive as input, output, input, output: a count of 2 needs
// four doubles, and points[1] is pairs[2] and pairs[3].
std::vector<CurvePoint> pointsOf(CalHandle cal)
{
    const OPXCAL opx = toOpx(cal);
    SHORT count = 0;
    if (!cal || OpxCalIntensityAttr(opx, OPXCAL_IN_POINT_COUNT, 0, 0, &count) != 0 || count <= 0)
        return {};
    std::vector<double> pairs(2 * static_cast<size_t>(count));
    if (OpxCalIntensityAttr(opx, OPXCAL_IN_POINTS, 0, 0, pairs.data()) != 0)
        return {};
    std::vector<CurvePoint> points(static_cast<size_t>(count));
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = {pairs[2 * i], pairs[2 * i + 1]};
    return points;
}

int shortOf(CalHandle cal, int code)
{
    // Stays 0 when the query writes nothing.
    SHORT v = 0;
    OpxCalIntensityAttr(toOpx(cal), code, 0, 0, &v);
    return v;
}

} // namespace

CurveEditor::CurveEditor(IntensityCalTask& task, HWND owner)
    : PickerHost(&kTemplate, task, owner)
{
}

bool CurveEditor::onInitDialog()
{
    appfw::Dialog::onInitDialog();
    // Ranges, fit entries and points must be in place before showSelected(), which sets both
    // fields and picks the combo row by number; an empty combo box has no row to pick.
    KseSetRange(m_hwnd, kCurveInput, m_task.imageLow(), m_task.imageHigh());
    KseSetRange(m_hwnd, kCurveOutput, -1e98, 1e98);
    const HWND fit = item(kCurveFit);
    for (int entry = 0; entry < kFitEntries; ++entry)
        SendMessage(fit, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(FitEntryText(entry).c_str()));
    const INT stops[] = {kTabStop};
    SendMessage(item(kCurveList), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
    m_points = pointsOf(m_task.current());
    fill(0);
    showSelected();
    updateStates();
    placeOverOwner();
    return true;
}

bool CurveEditor::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    const bool clicked = code == BN_CLICKED;
    switch (id) {
    case kCurveList:
        if (code == LBN_SELCHANGE) {
            showSelected();
            updateStates();
        }
        return true;
    case kCurveAdd:
        if (clicked)
            add();
        return true;
    case kCurveChange:
        if (clicked)
            change();
        return true;
    case kCurveDelete:
        if (clicked)
            remove();
        return true;
    case kCurveDefault:
        if (clicked)
            defaults();
        return true;
    case kCurvePick:
        if (clicked)
            pick();
        return true;
    // Comes from the picker, not from a button, so `code` is not tested.
    case kSubWindowClosed:
        pickerClosed();
        return true;
    default:
        return CkTaskDlg::onCommand(wParam, lParam);
    }
}

int CurveEditor::selected() const
{
    // LB_GETCURSEL answers -1 (LB_ERR) without a selection; the upper bound keeps a row without a
    // point from becoming an index.
    const auto line = static_cast<int>(SendMessage(item(kCurveList), LB_GETCURSEL, 0, 0));
    return line >= 0 && line < static_cast<int>(m_points.size()) ? line : -1;
}

// A `select` outside the points leaves nothing selected. LB_SETCURSEL sends no LBN_SELCHANGE, so
// callers follow with showSelected() and updateStates() themselves.
void CurveEditor::fill(int select)
{
    const HWND list = item(kCurveList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const CurvePoint& p : m_points)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PointLine(p).c_str()));
    if (select >= 0 && select < static_cast<int>(m_points.size()))
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(select), 0);
}

// Without a selection the fields get a default CurvePoint. Fit mode and flags come from the
// calibration, not from the copy, so a call sets those controls back to what the calibration
// holds.
void CurveEditor::showSelected()
{
    const int line = selected();
    const CurvePoint p = line >= 0 ? m_points[static_cast<size_t>(line)] : CurvePoint {};
    KseSetValue(m_hwnd, kCurveInput, p.in);
    KseSetValue(m_hwnd, kCurveOutput, p.out);
    const CalHandle cal = m_task.current();
    SendMessage(item(kCurveFit), CB_SETCURSEL, static_cast<WPARAM>(EntryOfFitMode(shortOf(cal, OPXCAL_IN_FIT))), 0);
    const int flags = shortOf(cal, OPXCAL_IN_FLAGS);
    check(kCurveMonotonic, (flags & 1) != 0);
    check(kCurvePositive, (flags & 2) != 0);
}

void CurveEditor::updateStates()
{
    const BOOL on = selected() >= 0 ? TRUE : FALSE;
    for (int id : {kCurveChange, kCurveDelete, kCurvePick, kCurveMonotonic, kCurvePositive})
        EnableWindow(item(id), on);
}

// The new point is looked up by value after the sort, as its row is not known before. A second
// point with the same input is accepted here and refused by onOK().
void CurveEditor::add()
{
    const CurvePoint p {KseValue(m_hwnd, kCurveInput), KseValue(m_hwnd, kCurveOutput)};
    m_points.push_back(p);
    SortByInput(m_points);
    const auto at = std::find(m_points.begin(), m_points.end(), p);
    fill(static_cast<int>(at - m_points.begin()));
    showSelected();
    updateStates();
}

void CurveEditor::change()
{
    const int line = selected();
    if (line < 0)
        return;
    m_points[static_cast<size_t>(line)] = {KseValue(m_hwnd, kCurveInput), KseValue(m_hwnd, kCurveOutput)};
    SortByInput(m_points);
    fill(line);
    showSelected();
    updateStates();
}

void CurveEditor::remove()
{
    const int line = selected();
    if (line < 0)
        return;
    m_points.erase(m_points.begin() + line);
    // The selection stays on the same row, or moves to the new last one: deleting row 2 of three
    // leaves two points, and min(2, 1) selects row 1. Deleting the only point gives -1, no
    // selection.
    fill(std::min(line, static_cast<int>(m_points.size()) - 1));
    showSelected();
    updateStates();
}

void CurveEditor::defaults()
{
    const double low = m_task.imageLow(), high = m_task.imageHigh();
    // Maps the image's range onto itself: for 0 to 255 the points are {0, 0} and {255, 255}.
    m_points = {{low, low}, {high, high}};
    fill(0);
    showSelected();
    updateStates();
}

void CurveEditor::pick()
{
    if (!m_task.current() || m_picker)
        return;
    // The picked value goes into the input field alone; the point changes with the next Change or
    // Add. The callback holds `this`, so it must not run once the editor is deleted, and it asks
    // for the calibration again because that can go while the picker is open.
    openPicker(new (std::nothrow)
            LevelPicker(m_task, m_hwnd, kInputPicker, KseValue(m_hwnd, kCurveInput), [this](double value) {
                if (m_task.current())
                    KseSetValue(m_hwnd, kCurveInput, value);
            }));
}

// Writes m_points, not the fields: values typed but not yet added or changed into a point are left
// out. Until the points pass both checks the calibration is untouched and the editor stays open.
void CurveEditor::onOK()
{
    const CalHandle cal = m_task.current();
    if (!cal)
        return;
    const HWND main = m_task.MainWindow();
    if (m_points.size() < 2) {
        char caption[REQ_TEXT_BUFFER_SIZE] = {};
        pfx::Request(main, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
        // Disabled while the message is up, so that no command of the editor runs beneath it.
        EnableWindow(m_hwnd, FALSE);
        pfx::Message(main, m_hwnd, caption, kTwoPoints, MB_OK | MB_ICONWARNING);
        EnableWindow(m_hwnd, TRUE);
        return;
    }
    double shared = 0.0;
    if (SharedInput(m_points, shared)) {
        // The curve has one output for each input; the statement that
        // repeats it refuses such points too.
        EnableWindow(m_hwnd, FALSE);
        pfx::Message(main, m_hwnd, kCaption,
            "入力値 " + NumberText(shared, 8) + " の点が2つ以上あります。どちらかを変更するか削除して下さい。",
            MB_OK | MB_ICONWARNING);
        EnableWindow(m_hwnd, TRUE);
        return;
    }
    const OPXCAL opx = toOpx(cal);
    const auto entry = static_cast<int>(SendMessage(item(kCurveFit), CB_GETCURSEL, 0, 0));
    std::vector<double> pairs;
    pairs.reserve(2 * m_points.size());
    for (const CurvePoint& p : m_points) {
        pairs.push_back(p.in);
        pairs.push_back(p.out);
    }
    const auto count = static_cast<int>(m_points.size());
    // A refused fit mode stops before the points are sent. Either refusal leaves the editor open
    // with nothing recorded.
    if (OpxCalIntensityAttr(opx, OPXCAL_IN_SET_FIT, FitModeOfEntry(entry), 1, nullptr) != 0
        || OpxCalIntensityAttr(opx, OPXCAL_IN_SET_POINTS, count, 0, pairs.data()) != 0)
        return;
    // Other bits are kept: flags 7 with just the monotonic box checked give 7 & ~3 = 4, then 5.
    int flags = shortOf(cal, OPXCAL_IN_FLAGS) & ~3;
    flags |= (isChecked(kCurveMonotonic) ? 1 : 0) | (isChecked(kCurvePositive) ? 2 : 0);
    OpxCalIntensityAttr(opx, OPXCAL_IN_SET_FLAGS, flags, 1, nullptr);
    // Recorded once the calibration took them.
    static int serial = 0;
    // The fit mode is read back, so the record holds what the calibration has. `serial` is shared
    // by all editors of the process and grows only here, so each recording gets its own number.
    const PointRecording recording = RecordPoints(m_points, shortOf(cal, OPXCAL_IN_FIT), ++serial);
    for (const std::string& line : recording.lines)
        pfx::Record(main, line, MACRO_KIND_PLAIN);
    pfx::Record(main, recording.statement);
    DestroyWindow(m_hwnd);
}

void CurveEditor::onCancel()
{
    DestroyWindow(m_hwnd);
}

LRESULT CurveEditor::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Child windows still exist when their parent receives WM_DESTROY, so the fields can be read
    // here.
    if (msg == WM_DESTROY) {
        // The fields into the selected point of the copy, which goes with
        // the editor: nothing of it reaches the calibration.
        if (const int line = selected(); line >= 0)
            m_points[static_cast<size_t>(line)] = {KseValue(m_hwnd, kCurveInput), KseValue(m_hwnd, kCurveOutput)};
        closing();
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

} // namespace vtcal
