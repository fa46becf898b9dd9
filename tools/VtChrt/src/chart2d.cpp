// The 2D chart window: the toolbar on top, below it the measurement boxes
// (value and label, X and Y) or the value box with the bin count, and the
// chart under them; the user's choices, the toolbar and menu commands with
// the statements they record, the chart's template, and the source's
// notices.
//
// The boxes show the two choices the chart keeps (measChoice1 and
// measChoice2, which the macro commands set too); the content reads the
// chosen lists from those.  Whatever the window writes into its own
// fields (filling the boxes, a bin count from a macro) is not the user's
// and is neither recorded nor drawn again.
#include "chart.h"

#include "kspfx/host.h"
#include "ksgrid32.h"
#include "vtutil/fieldnumbers.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace chrt {

namespace {

constexpr DWORD kChartStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD kBoxStyle = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
// The controls' places here are only where they are made: the layout
// puts them where they belong, in pixels.
const VtDlgItem k2DItems[] = {
    {DChart2D::kValueCaption, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 2, 2, 50, 10},
    {DChart2D::kValueBox, "COMBOBOX", "", kBoxStyle, 0, 55, 0, 200, 120},
    {DChart2D::kLabelCaption, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 2, 16, 50, 10},
    {DChart2D::kLabelBox, "COMBOBOX", "", kBoxStyle, 0, 55, 14, 200, 120},
    {DChart2D::kBinsCaption, "STATIC", "Bins", WS_VISIBLE | SS_LEFT, 0, 260, 2, 24, 10},
    {DChart2D::kBinsEdit, "EDIT", "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 285, 0, 20, 12},
    {DChart2D::kBinsSpin, UPDOWN_CLASS, "", WS_VISIBLE | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 305, 0,
        10, 12},
};
const VtDlgTemplate k2DTemplate = {nullptr, 301, "", kChartStyle, 0, 0, 320, 220, k2DItems,
    static_cast<int>(sizeof k2DItems / sizeof k2DItems[0]), nullptr, 0};

// The message of a bin count that is not one, in the framework's words.
constexpr const char* kBinsMessage = "Please enter an integer between 1 and 1000.";

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// The item data of a box's choice as a statement names it.
std::string choiceName(int data)
{
    switch (data) {
    case CHDSP_LABEL_OBJ:
        return "CHDSP_LABEL_OBJ";
    case CHDSP_MEAS_ALL:
        return "CHDSP_MEAS_ALL";
    case CHDSP_MEAS_SEL:
        return "CHDSP_MEAS_SEL";
    default:
        return std::to_string(data);
    }
}

int itemData(HWND box, int i)
{
    return static_cast<int>(SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
}

int itemCount(HWND box)
{
    return box ? std::max(0, static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0))) : 0;
}

void addItem(HWND box, const std::string& text, int data)
{
    const LRESULT at = SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0)
        SendMessage(box, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(data));
}

const char* templateName(int chartType)
{
    switch (chartType) {
    case CHRT_TYPE_HIST:
        return "Chrt2DHistTempl.oc2";
    case CHRT_TYPE_SCAT:
        return "Chrt2DScatTempl.oc2";
    default:
        return "Chrt2DGraphTempl.oc2";
    }
}

// A folder the program names (REQ_GET_DATA_PATH, REQ_GET_PROGRAM_PATH)
// with a final '/'; empty when it names none.
std::string programFolder(HWND mainWindow, UINT request)
{
    char folder[REQ_TEXT_BUFFER_SIZE] = {};
    pfx::Request(mainWindow, request, reinterpret_cast<LPARAM>(folder));
    folder[sizeof folder - 1] = '\0';
    std::string f = folder;
    while (!f.empty() && f.back() == ' ')
        f.pop_back();
    if (!f.empty() && f.back() != '/')
        f += '/';
    return f;
}

} // namespace

DChart2D::DChart2D(ChartTask& task, int type)
    : DChartBase(&k2DTemplate, "CHART_2D", task, type, false)
{
    // Until a template says otherwise a histogram is drawn as bars.
    if (type == CHRT_TYPE_HIST)
        control().plotType = 2;
}

bool DChart2D::onInitDialog()
{
    const bool focus = DChartBase::onInitDialog();
    // The chart's tooltip is made when it is first needed (selection.cpp).
    HWND spin = GetDlgItem(hwnd(), kBinsSpin);
    SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(hwnd(), kBinsEdit)), 0);
    SendMessage(spin, UDM_SETRANGE32, kMinBins, kMaxBins);
    LoadTemplate(true, false);
    SetBinCount(CkSetting(task().MainWindow(), kSection).GetInt("NumberOfBins", 16));
    FillComboBoxes();
    RECT client {};
    GetClientRect(hwnd(), &client);
    Layout(client.right, client.bottom);
    return focus;
}

void DChart2D::OnDestroy()
{
    if (chartType == CHRT_TYPE_HIST)
        CkSetting(task().MainWindow(), kSection).SetInt("NumberOfBins", bins);
    DChartBase::OnDestroy();
}

// Rows from the toolbar down: a graph or scatter has its two captioned
// boxes, a histogram its value box with the bin count at its right; the
// chart takes the rest within a frame of one pixel.
void DChart2D::Layout(int width, int height)
{
    DChartBase::Layout(width, height);
    HWND w = hwnd();
    HWND box1 = GetDlgItem(w, kValueBox), box2 = GetDlgItem(w, kLabelBox);
    int y = toolBar().hwnd() ? toolBar().Height() : 0;
    if (!box1) {
        m_chartTop = y;
        return;
    }
    const bool histogram = chartType == CHRT_TYPE_HIST;
    auto place = [&](int id, int x, int top, int cx, int cy) {
        SetWindowPos(
            GetDlgItem(w, id), nullptr, x, top, std::max(0, cx), std::max(0, cy), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    auto show = [&](int id, bool on) { ShowWindow(GetDlgItem(w, id), on ? SW_SHOWNA : SW_HIDE); };
    if (!histogram) {
        const bool scatter = chartType == CHRT_TYPE_SCAT;
        SetDlgItemText(w, kValueCaption, Text(scatter ? 5511 : 5507).c_str());
        SetDlgItemText(w, kLabelCaption, Text(scatter ? 5514 : 5508).c_str());
    }
    for (int id : {kValueCaption, kLabelCaption, kLabelBox})
        show(id, !histogram);
    for (int id : {kBinsCaption, kBinsEdit, kBinsSpin})
        show(id, histogram);
    const int L = histogram ? 3 : 80;
    RECT r {};
    GetWindowRect(box1, &r);
    const int h = r.bottom - r.top;
    const int W = std::max(L, histogram ? width - 91 : width - L - 8);
    if (histogram) {
        place(kBinsCaption, L + W + 4, y + 3, 36, h - 3);
        place(kBinsEdit, L + W + 40, y, 30, h);
        place(kBinsSpin, L + W + 70, y, 16, h);
    } else {
        place(kValueCaption, 3, y + 3, L - 3, h - 3);
    }
    place(kValueBox, L, y, W, h);
    y += h;
    if (!histogram && box2) {
        GetWindowRect(box2, &r);
        const int h2 = r.bottom - r.top;
        place(kLabelCaption, 3, y + 3, L - 3, h2 - 3);
        place(kLabelBox, L, y, W, h2);
        y += h2;
    }
    m_chartTop = y;
    InvalidateRect(w, nullptr, TRUE);
}

RECT DChart2D::ChartRect() const
{
    RECT client {};
    GetClientRect(m_hwnd, &client);
    RECT r {client.left + 1, m_chartTop + 1, client.right - 1, client.bottom - 1};
    if (r.bottom < r.top)
        r.bottom = r.top;
    if (r.right < r.left)
        r.right = r.left;
    return r;
}

// ---- The boxes ----

std::vector<int> DChart2D::ComboItems(int box) const
{
    std::vector<int> out;
    HWND b = GetDlgItem(m_hwnd, box == 1 ? kValueBox : kLabelBox);
    const int n = itemCount(b);
    for (int i = 0; i < n; ++i)
        out.push_back(itemData(b, i));
    return out;
}

// The lists asked anew; each box keeps the item it showed when that is
// still there (by its item data: the items of all and of the selected
// measurements move when the number of measurements changes), else the
// same position when there is one, else its first item (the second of a
// scatter's Y box, so that X and Y differ).
void DChart2D::FillComboBoxes()
{
    HWND box1 = GetDlgItem(hwnd(), kValueBox), box2 = GetDlgItem(hwnd(), kLabelBox);
    valueRefs = SourceList(CDS_LIST_VALUE_SERIES);
    labelRefs = SourceList(CDS_LIST_LABEL_SERIES);
    if (!box1 || !box2)
        return;
    struct Kept {
        bool had;
        int data, position;
    };
    auto keep = [&](HWND b, int index) {
        const int at = static_cast<int>(SendMessage(b, CB_GETCURSEL, 0, 0));
        if (at >= 0)
            return Kept {true, itemData(b, at), at};
        return Kept {m_pendingChoice[index], index == 0 ? measChoice1 : measChoice2, -1};
    };
    const Kept kept1 = keep(box1, 0), kept2 = keep(box2, 1);
    m_writing = true;
    SendMessage(box1, CB_RESETCONTENT, 0, 0);
    SendMessage(box2, CB_RESETCONTENT, 0, 0);
    const int n = static_cast<int>(valueRefs.size());
    auto values = [&](HWND b, bool valueMode) {
        for (int i = 0; i < n; ++i)
            addItem(b, SourceSeriesName(valueRefs[static_cast<size_t>(i)], false), i);
        if (valueMode && n > 1) {
            addItem(b, Text(5517), CHDSP_MEAS_SEL);
            addItem(b, Text(5516), CHDSP_MEAS_ALL);
        }
    };
    values(box1, chartType != CHRT_TYPE_SCAT);
    if (chartType == CHRT_TYPE_GRAPH) {
        const int xMode = SourceXMode();
        std::string first;
        if (xMode == 1)
            first = labelRefs.empty() ? Text(5526) : SourceXName(labelRefs.front(), false);
        else
            first = Text(xMode == 2 ? 5526 : 5515);
        addItem(box2, first, CHDSP_LABEL_OBJ);
        for (size_t i = 0; i < labelRefs.size(); ++i)
            addItem(box2, SourceSeriesName(labelRefs[i], false), static_cast<int>(i));
    } else if (chartType == CHRT_TYPE_SCAT) {
        values(box2, false);
    }
    restoreChoice(1, kept1.had, kept1.data, kept1.position);
    if (chartType != CHRT_TYPE_HIST)
        restoreChoice(2, kept2.had, kept2.data, kept2.position);
    m_writing = false;
}

void DChart2D::restoreChoice(int box, bool hadChoice, int data, int position)
{
    HWND b = GetDlgItem(hwnd(), box == 1 ? kValueBox : kLabelBox);
    const int n = itemCount(b);
    int& choice = box == 1 ? measChoice1 : measChoice2;
    if (n == 0)
        return;
    int at = -1;
    if (hadChoice)
        for (int i = 0; i < n && at < 0; ++i)
            if (itemData(b, i) == data)
                at = i;
    if (at < 0)
        at = position >= 0 && position < n ? position : (box == 2 && chartType == CHRT_TYPE_SCAT && n > 1 ? 1 : 0);
    SendMessage(b, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    choice = itemData(b, at);
    m_pendingChoice[box - 1] = false;
}

void DChart2D::SelectComboItem(int box, int data)
{
    int& choice = box == 1 ? measChoice1 : measChoice2;
    HWND b = GetDlgItem(hwnd(), box == 1 ? kValueBox : kLabelBox);
    const int n = itemCount(b);
    if (n == 0) {
        // The lists are not there yet: the choice waits for them.
        choice = data;
        m_pendingChoice[box - 1] = true;
        return;
    }
    for (int i = 0; i < n; ++i)
        if (itemData(b, i) == data) {
            m_writing = true;
            SendMessage(b, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            m_writing = false;
            choice = data;
            return;
        }
}

void DChart2D::SetBinCount(int count)
{
    bins = count;
    m_writing = true;
    SetDlgItemInt(hwnd(), kBinsEdit, static_cast<UINT>(count), TRUE);
    m_writing = false;
}

void DChart2D::onValueBox()
{
    HWND b = GetDlgItem(hwnd(), kValueBox);
    const int at = static_cast<int>(SendMessage(b, CB_GETCURSEL, 0, 0));
    if (at < 0)
        return;
    const int data = itemData(b, at);
    if (data == CHDSP_MEAS_SEL)
        SelectMeasurements();
    measChoice1 = data;
    Record(format("VtChrt2DSet(%d,%s,0,%s)", chartId,
        chartType == CHRT_TYPE_SCAT ? "CHRT_DSPL_MEAS_X" : "CHRT_DSPL_MEAS", choiceName(data).c_str()));
    Record(format("VtChrt2DUpdate(%d)", chartId));
    RebuildChart();
}

void DChart2D::onLabelBox()
{
    HWND b = GetDlgItem(hwnd(), kLabelBox);
    const int at = static_cast<int>(SendMessage(b, CB_GETCURSEL, 0, 0));
    if (at < 0)
        return;
    measChoice2 = itemData(b, at);
    Record(format("VtChrt2DSet(%d,%s,0,%s)", chartId,
        chartType == CHRT_TYPE_SCAT ? "CHRT_DSPL_MEAS_Y" : "CHRT_DSPL_LABEL", choiceName(measChoice2).c_str()));
    Record(format("VtChrt2DUpdate(%d)", chartId));
    RebuildChart();
}

// A count outside 1 to 1000, or a text that is none, is refused with the
// framework's message: the chart keeps the count it had and nothing is
// recorded.
void DChart2D::onBinsEdit()
{
    char text[64] = {};
    GetDlgItemText(hwnd(), kBinsEdit, text, sizeof text);
    long count = 0;
    if (!vtutil::ParseFieldLong(text, count) || count < kMinBins || count > kMaxBins) {
        std::string caption(256, '\0');
        caption.resize(static_cast<size_t>(std::max(0, GetWindowText(hwnd(), caption.data(), 256))));
        pfx::Message(task().MainWindow(), hwnd(), caption, kBinsMessage, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    bins = static_cast<int>(count);
    Record(format("VtChrt2DSet(%d,CHRT_HIST_BINS,0,%d)", chartId, bins));
    Record(format("VtChrt2DUpdate(%d)", chartId));
    RebuildChart();
}

// Confirmed, the value box shows the selected measurements; the choice is
// recorded too when the box showed another, so that the macro draws what
// the user saw.
void DChart2D::onSelectMeasCommand()
{
    if (!SelectMeasurements())
        return;
    if (measChoice1 != CHDSP_MEAS_SEL) {
        SelectComboItem(1, CHDSP_MEAS_SEL);
        measChoice1 = CHDSP_MEAS_SEL;
        Record(format("VtChrt2DSet(%d,CHRT_DSPL_MEAS,0,CHDSP_MEAS_SEL)", chartId));
    }
    Record(format("VtChrt2DUpdate(%d)", chartId));
    RebuildChart();
}

// The picture on the clipboard, recorded only when it went there.
void DChart2D::copyChart()
{
    const RECT r = ChartRect();
    const int w = std::max(1, static_cast<int>(r.right - r.left));
    const int h = std::max(1, static_cast<int>(r.bottom - r.top));
    if (!control().CopyToClipboard(hwnd(), w, h)) {
        SayOnOutput(task().MainWindow(), "Charts: the chart could not be copied: the clipboard could not be had.");
        return;
    }
    Record(format("VtChrt2DGraphToClipboard(%d)", chartId));
}

void DChart2D::onBoxCommand(int id, int code)
{
    if (id == kValueBox && code == CBN_SELCHANGE)
        onValueBox();
    else if (id == kLabelBox && code == CBN_SELCHANGE)
        onLabelBox();
    else if (id == kBinsEdit && code == EN_CHANGE)
        onBinsEdit();
}

// ---- Notices ----

// Reason 1: the series changed, the boxes are filled anew and the chart is
// built again from its source; 2: only values or selections changed, the
// points of the series it keeps are read again; others change nothing.  A
// source may send a notice while it is being asked (after a toggle, or in
// the middle of a rebuild): the chart then finishes what it does and acts
// on the notice once after it, so no rebuild runs inside another, and a
// source that notices on every request cannot keep the chart redrawing for
// ever.
void DChart2D::OnUpdate(int reason)
{
    if (reason != CHART_UPDATE_CONTENTS && reason != CHART_UPDATE_VALUES)
        return;
    if (DeferUpdate(reason))
        return;
    m_updating = true;
    for (int round = 0; round < 2 && reason; ++round) {
        m_pendingReason = 0;
        if (reason == CHART_UPDATE_CONTENTS) {
            FillComboBoxes();
            RebuildChart();
        } else {
            ChartControl& c = control();
            c.Suspend(true);
            ReadPoints();
            c.Suspend(false);
        }
        reason = m_pendingReason;
    }
    m_pendingReason = 0;
    m_updating = false;
    const RECT area = ChartRect();
    InvalidateRect(hwnd(), &area, FALSE);
}

// The drop-down menus of the toolbar, the chart's mouse, the window's
// controls and commands; everything else as every chart window.
LRESULT DChart2D::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (HandleDropDownMessage(hwnd(), msg, wParam, lParam, result))
        return result;
    if (HandleChartMouse(msg, wParam, lParam))
        return 0;
    if (msg == WM_COMMAND) {
        const int command = LOWORD(wParam), code = HIWORD(wParam);
        if (command == kValueBox || command == kLabelBox || command == kBinsEdit) {
            if (!m_writing)
                onBoxCommand(command, code);
            return 0;
        }
        // The chart-type menu's items: Plot 2D 40016, Area 2D 40015, Bar 2D
        // 40014, Plot 3D 40013, Area 3D 40011, Bar 3D 40012.
        static constexpr int kTypeOfCommand[] = {4, 5, 3, 2, 1, 0}; // 40011 ... 40016
        if (command >= 40011 && command <= 40016) {
            ApplyPredefinedType(*this, kTypeOfCommand[command - 40011]);
            return 0;
        }
        switch (command) {
        case kCmdOptions:
            GraphOptions();
            return 0;
        case kCmdSaveData:
            SaveChartData("", -1);
            return 0;
        case kCmdSelectMeas:
            onSelectMeasCommand();
            return 0;
        case kCmdExportData:
            ExportChartData();
            return 0;
        case kCmdCopy:
        case kCmdCopyMenu:
            copyChart();
            return 0;
        case kCmdTransferOptions:
            DDEoptions(hwnd());
            return 0;
        default:
            break;
        }
    }
    return DChartBase::windowProc(msg, wParam, lParam);
}

// ---- Templates ----

// The user's template in the user's data folder; the default one ("Def"
// and the name) from there, else from the program's shared data, which is
// only read.
bool DChart2D::LoadTemplate(bool load, bool useDefault)
{
    const HWND main = task().MainWindow();
    const std::string user = programFolder(main, REQ_GET_DATA_PATH);
    const std::string name = templateName(chartType);
    if (!load) {
        if (user.empty())
            return false;
        std::error_code error;
        std::filesystem::create_directories(user + "Template", error);
        return LoadOrSaveTemplateFile(false, user + "Template/" + (useDefault ? "Def" : "") + name);
    }
    if (useDefault)
        styleRecord.Reset();
    else if (!user.empty() && LoadOrSaveTemplateFile(true, user + "Template/" + name))
        return true;
    if (!user.empty() && LoadOrSaveTemplateFile(true, user + "Template/Def" + name))
        return true;
    const std::string shipped = programFolder(main, REQ_GET_PROGRAM_PATH);
    return !shipped.empty() && LoadOrSaveTemplateFile(true, shipped + "Template/Def" + name);
}

// A file that cannot be opened is no template and is not handed to the
// chart; one the chart cannot use leaves it as it was.  Either answers
// false, as does a save that could not be written.
bool DChart2D::LoadOrSaveTemplateFile(bool load, const std::string& path)
{
    if (!load)
        return control().SaveAppearance(path.c_str());
    {
        std::ifstream probe(path, std::ios::binary);
        if (!probe)
            return false;
    }
    if (!control().LoadAppearance(path.c_str()))
        return false;
    RECT client {};
    GetClientRect(hwnd(), &client);
    Layout(client.right, client.bottom);
    return true;
}

} // namespace chrt
