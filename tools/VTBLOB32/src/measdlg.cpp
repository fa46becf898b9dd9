// The measurement dialog (enabled measurements and their filter ranges) and
// the choice of the measurement shown in labels.
//
// Filter ranges are stored in pixel units and shown in the units of the
// active image's spatial calibration; the dialog remembers the values it
// wrote into the two fields, so a row whose fields were not touched keeps
// its stored floats exactly (the shown values are rounded to 7 digits and
// would not always convert back to the same float).
#include "blob.h"
#include "kspfx/export.h"

#include "ksedit.h"
#include "vtutil/placement.h"
#include "vtutil/resources.h"

#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace blob {

namespace {

// Control ids of the measurement dialog. kItems gives them to the controls and command() switches
// on them, so an id changed in one place alone leaves its control without a handler.
constexpr int kDialogId = 1040;
constexpr int kMeasList = 1041;
constexpr int kMeasureNow = 1042;
constexpr int kHigh = 1053;
constexpr int kFilterNow = 1054;
constexpr int kHelp = 3035;
constexpr int kPicture = 3036;
constexpr int kName = 3039;
constexpr int kSetRange = 3042;
constexpr int kSelectAll = 3115;
constexpr int kDeselectAll = 3116;
constexpr int kFilterList = 3117;
constexpr int kLow = 3118;
constexpr int kResetRanges = 3119;

constexpr int kLabelDialogId = 113;
constexpr int kLabelList = 3033;

// Widest limits of the two range fields, in shown units. They are put back before new values go
// in, because crossLimits narrows them for the row being edited.
constexpr double kFieldLimit = 1e9;

using namespace vtutil::styles;
// Shared style of the two range fields, which are KSEDIT controls holding real numbers. command()
// relies on the notifications they send when an edit or a spin ends.
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | KSES_REAL | KSES_CAPTION(2);

// The picture frame is a placeholder: the dialog draws the frame and the
// picture itself at its place.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "測定項目:", WS_VISIBLE | SS_LEFT, 0, 6, 6, 100, 10},
    {kMeasList, "LISTBOX", "",
        WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT, 0, 6,
        17, 104, 166},
    {kSelectAll, "BUTTON", "全て選択", kButton, 0, 6, 187, 50, 14},
    {kDeselectAll, "BUTTON", "全て解除", kButton, 0, 60, 187, 50, 14},
    {-1, "STATIC", "フィルタ範囲:", WS_VISIBLE | SS_LEFT, 0, 116, 6, 140, 10},
    {kFilterList, "LISTBOX", "",
        WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT, 0, 116,
        17, 144, 110},
    {kLow, KSEDIT_CLASS, "最小", kEdit, 0, 116, 131, 144, 14},
    {kHigh, KSEDIT_CLASS, "最大", kEdit, 0, 116, 149, 144, 14},
    {kSetRange, "BUTTON", "ﾋｽﾄｸﾞﾗﾑで設定...", kButton, 0, 116, 169, 70, 14},
    {kResetRanges, "BUTTON", "範囲のﾘｾｯﾄ", kButton, 0, 190, 169, 70, 14},
    {kName, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 266, 6, 104, 10},
    {kPicture, "STATIC", "", SS_LEFT, 0, 266, 17, 104, 72},
    {kHelp, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 266, 93, 104, 90},
    {kMeasureNow, "BUTTON", "今すぐ測定", kButton, 0, 116, 187, 70, 14},
    {kFilterNow, "BUTTON", "今すぐﾌｨﾙﾀ", kButton, 0, 190, 187, 70, 14},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 316, 187, 54, 14},
};

// The item count is taken from the array, so a control added to kItems is picked up without
// touching this line. Position and size are in dialog units, as they are for the items.
const VtDlgTemplate kTemplate = {nullptr, kDialogId, "測定項目", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 20,
    20, 376, 207, kItems, static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

// The list box has no LBS_SORT, so its rows stay in the order in which labelDialog adds them.
// LBS_NOTIFY is what makes a double-click reach the dialog as LBN_DBLCLK.
const VtDlgItem kLabelItems[] = {
    {kLabelList, "LISTBOX", "", WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 6, 6, 120, 100},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 132, 6, 50, 14},
    {IDCANCEL, "BUTTON", "ｷｬﾝｾﾙ", kButton, 0, 132, 24, 50, 14},
};

const VtDlgTemplate kLabelTemplate
    = {nullptr, kLabelDialogId, "ﾗﾍﾞﾙに表示する測定項目", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 30, 30,
        188, 112, kLabelItems, static_cast<int>(sizeof kLabelItems / sizeof kLabelItems[0]), "MS Sans Serif", 8};

// The templates are resources of this library from its load on.
const DialogTemplates g_templates {&kTemplate, &kLabelTemplate};

// Finds the module by an address inside it, the template's own, so DialogBoxParam looks up the
// dialog ids in the library that holds these templates and not in the program that loaded it.
HINSTANCE ownModule()
{
    return vtsysModuleFromAddress(&kTemplate);
}

// State of one open measurement dialog. measDialog allocates it on WM_INITDIALOG, keeps the
// pointer in DWLP_USER and deletes it on WM_DESTROY. The filter ranges themselves live in the
// CountState; this holds just what is needed to tell which row the two fields belong to and
// whether they were edited.
struct MeasDialog {
    HWND dialog = nullptr;
    int current = -1;  // the filter-list row being edited, -1 none
    int panelRow = -1; // display row of the measurement shown in the panel
    // What the two fields held when they were last filled or committed. commit compares against
    // these with ==, so they must be the numbers read back from the fields and not the unrounded
    // calibrated ones.
    double shownLow = 0, shownHigh = 0;
};

// Keyword that follows BLBM_ in a recorded statement. An id outside 0 to kMeas - 1 gives an empty
// string instead of reading past the table.
std::string keywordOf(int id)
{
    return id >= 0 && id < kMeas ? kMeasKeyword[id] : "";
}

// A number of a recorded statement: at most 12 characters, a zero with one
// decimal place.
std::string statementNumber(double value)
{
    std::string s = number(value, 12);
    // Compares the text and not the value, so a number that its 12 characters reduce to "0" or
    // "-0" is also written as "0.0".
    if (s.empty() || std::strtod(s.c_str(), nullptr) == 0.0)
        return "0.0";
    return s;
}

// One end of a filter range as the list shows it: right-aligned in 10
// characters with 7 significant digits, the exponent form where the digits
// need it (12345678.9 shows as 1.234568e+07, 0.0000004 as 4e-07).
std::string shownNumber(double value)
{
    char buffer[48];
    // 10 is a minimum width, not a limit: a longer text such as -1.234568e+07 takes its 13
    // characters and is not cut.
    std::snprintf(buffer, sizeof buffer, "%10.7g", value);
    return buffer;
}

// The value the field shows for a stored end: rounded as the list shows it.
double shownValue(int id, OPXCAL calibration, float stored)
{
    // The last argument picks the direction: 1 converts a stored value to shown units, 0 converts
    // a shown value back for storage, as commit does. strtod skips the blanks that shownNumber
    // pads with.
    const double calibrated = OpxBlbConvertValue(id, calibration, stored, 1);
    return std::strtod(shownNumber(calibrated).c_str(), nullptr);
}

// Text of one filter-list row. The tabs line up with the stops set in initDialog; the name is
// padded to 8 characters, and a longer one is not shortened by that. A line beyond 255 characters
// would be cut by snprintf.
std::string filterLine(const CountState& record, int id, OPXCAL calibration)
{
    const double lo = OpxBlbConvertValue(id, calibration, record.filterRange[id][0], 1);
    const double hi = OpxBlbConvertValue(id, calibration, record.filterRange[id][1], 1);
    char line[256];
    std::snprintf(
        line, sizeof line, "%-8s\t%s\t%s", measName(id).c_str(), shownNumber(lo).c_str(), shownNumber(hi).c_str());
    return line;
}

// Measurement id of a list row. The filter list holds just the enabled measurements, so a row
// number is not an id: with ids 0, 3 and 7 enabled, row 1 stands for id 3. The id travels as item
// data, and a row that does not exist gives -1.
int itemId(HWND list, int row)
{
    const LRESULT data = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
    return data == LB_ERR ? -1 : static_cast<int>(data);
}

// Rebuilds the list from the record. This clears the selection and can shift the rows, so callers
// follow it with noCurrentRow to keep m.current from pointing at another measurement.
void fillFilterList(HWND dialog)
{
    const CountState& record = recordOrDefault();
    const OPXCAL calibration = activeCalibration();
    HWND list = GetDlgItem(dialog, kFilterList);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (int id : enabledMeasurements(record)) {
        const LRESULT at
            = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(filterLine(record, id, calibration).c_str()));
        // Negative results are LB_ERR and LB_ERRSPACE; there is then no row to attach the id to.
        if (at >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
    }
}

// The high field cannot go below the low value, nor the low field above the
// high one.
void crossLimits(HWND dialog)
{
    // Both values are read before either limit is set, so that setting one limit cannot influence
    // the other. With 10 and 50 in the fields, the high field gets the minimum 10 and the low
    // field the maximum 50.
    const double lo = numberOf(dialog, kLow);
    const double hi = numberOf(dialog, kHigh);
    // The limit is passed by address and v is reused for the second message. That works because
    // SendDlgItemMessage returns after the control has handled the message; the pointer is of no
    // use to it later.
    double v = lo;
    SendDlgItemMessage(dialog, kHigh, KSM_SETMIN, 0, reinterpret_cast<LPARAM>(&v));
    v = hi;
    SendDlgItemMessage(dialog, kLow, KSM_SETMAX, 0, reinterpret_cast<LPARAM>(&v));
}

// The fields follow m.current, so they can be edited just while there is a row to commit them to.
// The histogram button needs a valid set of objects as well.
void enableEditing(MeasDialog& m)
{
    const bool row = m.current >= 0;
    EnableWindow(GetDlgItem(m.dialog, kLow), row);
    EnableWindow(GetDlgItem(m.dialog, kHigh), row);
    EnableWindow(GetDlgItem(m.dialog, kSetRange), row && hasValidSet(activeRecord()));
}

// Leaves the dialog with no row to edit, after which commit does nothing. It has to follow each
// rebuild of the list: if row 2 was being edited and a measurement is enabled above it, row 2 is
// now another measurement and a later commit would write the old field values into it.
void noCurrentRow(MeasDialog& m)
{
    m.current = -1;
    // Index -1 clears the selection. The LB_ERR that the message then returns is normal and is
    // ignored.
    SendDlgItemMessage(m.dialog, kFilterList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    enableEditing(m);
}

// ---- The picture panel -----------------------------------------------------------------

// Drawing of the measurement pictures in a w x h box at (x0, y0).
class Sketch {
public:
    // Takes a device context it does not own; that must stay valid until the destructor has put
    // back the objects it came with.
    Sketch(HDC dc, int x0, int y0, int w, int h)
        : m_dc(dc)
        , m_x0(x0)
        , m_y0(y0)
        , m_w(w)
        , m_h(h)
    {
    }
    // The original pen and brush go back first, because GDI does not delete an object that is
    // still selected into a device context.
    ~Sketch()
    {
        SelectObject(m_dc, m_oldPen);
        SelectObject(m_dc, m_oldBrush);
        if (m_pen)
            DeleteObject(m_pen);
        if (m_brush)
            DeleteObject(m_brush);
    }
    // A copy would hold the same pen and brush handles and delete them a second time.
    Sketch(const Sketch&) = delete;
    Sketch& operator=(const Sketch&) = delete;

    // Coordinates in hundredths of the box.
    int x(int u) const { return m_x0 + u * m_w / 100; }
    // Integer arithmetic cuts down to whole pixels: in a box 94 high with m_y0 = 3, v = 50 gives 3
    // + 50 * 94 / 100 = 50.
    int y(int v) const { return m_y0 + v * m_h / 100; }
    POINT at(int u, int v) const { return {x(u), y(v)}; }

    // Makes and selects a new pen, then deletes the one before it. The patterned styles work at
    // width 1; GDI draws a wider PS_DOT pen as a solid line, which is why the dotted outlines
    // below use 1.
    void pen(COLORREF colour, int width = 1, int style = PS_SOLID)
    {
        HPEN p = CreatePen(style, width, colour);
        HGDIOBJ old = SelectObject(m_dc, p);
        // Just the first call sees the pen the context came with; later ones get back a pen made
        // here, which must not be taken for the original.
        if (!m_oldPen)
            m_oldPen = old;
        if (m_pen)
            DeleteObject(m_pen);
        m_pen = p;
    }
    void brush(COLORREF colour)
    {
        HBRUSH b = CreateSolidBrush(colour);
        select(b);
    }
    // With no fill, shapes drawn next show their outline and leave what is under them visible.
    void hollow() { select(nullptr); }
    void line(int u1, int v1, int u2, int v2)
    {
        MoveToEx(m_dc, x(u1), y(v1), nullptr);
        LineTo(m_dc, x(u2), y(v2));
    }
    void ellipse(int u1, int v1, int u2, int v2) { Ellipse(m_dc, x(u1), y(v1), x(u2), y(v2)); }
    void rect(int u1, int v1, int u2, int v2) { Rectangle(m_dc, x(u1), y(v1), x(u2), y(v2)); }
    // The radius is in pixels and does not scale with the box. Ellipse leaves out its right and
    // bottom edges, hence the + 1: r = 2 spans x - 2 to x + 2, five pixels around the centre.
    void dot(int u, int v, int r = 2) { Ellipse(m_dc, x(u) - r, y(v) - r, x(u) + r + 1, y(v) + r + 1); }
    // An irregular object: a lobed outline around (50, 50).
    void blob(int cu = 50, int cv = 50, int scale = 100)
    {
        // Offsets from the centre at full size. Around (50, 50) they reach from 12 to 88 across
        // and from 16 to 84 down, and the boxes, axes and radii in drawPicture are placed by these
        // numbers.
        static const int kShape[][2] = {{-30, -22}, {-8, -34}, {14, -28}, {32, -30}, {38, -8}, {30, 14}, {34, 30},
            {10, 34}, {-12, 26}, {-30, 32}, {-38, 10}, {-34, -6}};
        POINT p[12];
        // Scaling is in percent and rounds toward zero: at scale 70 the offset -22 becomes -1540 /
        // 100 = -15.
        for (int i = 0; i < 12; ++i)
            p[i] = at(cu + kShape[i][0] * scale / 100, cv + kShape[i][1] * scale / 100);
        Polygon(m_dc, p, 12);
    }
    void polyline(const int (*uv)[2], int n)
    {
        POINT p[16];
        // Points beyond the 16 that the buffer holds are dropped. The longest outline passed in,
        // kRag, has exactly 16.
        n = n > 16 ? 16 : n;
        for (int i = 0; i < n; ++i)
            p[i] = at(uv[i][0], uv[i][1]);
        Polyline(m_dc, p, n);
    }

private:
    // Takes ownership of b. A null b selects the stock NULL_BRUSH and leaves m_brush null, so the
    // stock object is not deleted later. The previous brush is deleted after the new one has
    // replaced it in the context.
    void select(HBRUSH b)
    {
        HGDIOBJ old = SelectObject(m_dc, b ? static_cast<HGDIOBJ>(b) : GetStockObject(NULL_BRUSH));
        if (!m_oldBrush)
            m_oldBrush = old;
        if (m_brush)
            DeleteObject(m_brush);
        m_brush = b;
    }

    HDC m_dc;
    int m_x0, m_y0, m_w, m_h;
    HPEN m_pen = nullptr;
    HBRUSH m_brush = nullptr;
    HGDIOBJ m_oldPen = nullptr;
    HGDIOBJ m_oldBrush = nullptr;
};

constexpr COLORREF kInk = RGB(0, 0, 0);
constexpr COLORREF kObject = RGB(150, 190, 230);
constexpr COLORREF kMark = RGB(220, 0, 0);
constexpr COLORREF kAxis = RGB(0, 110, 0);

// Draws the picture for one picture number. Later shapes cover earlier ones, so the order of calls
// within a case matters. Each case starts with a black pen and the object colour and changes them
// as it goes; related pictures share a case and differ by the tests inside it.
void drawPicture(HDC dc, const RECT& box, int picture)
{
    const int w = box.right - box.left, h = box.bottom - box.top;
    // In a box this small the hundredths fall together on a few pixels, so nothing is drawn.
    if (w <= 4 || h <= 4)
        return;
    Sketch s(dc, box.left, box.top, w, h);
    s.pen(kInk);
    s.brush(kObject);
    switch (picture) {
    case 114: // width: the calipers across the short side
    case 129: // length: along the long side
    case 146: // mean caliper: calipers at several angles
        s.ellipse(18, 25, 82, 75);
        s.pen(kMark, 2);
        if (picture == 129) {
            s.line(18, 10, 18, 90);
            s.line(82, 10, 82, 90);
        } else if (picture == 114) {
            s.line(8, 25, 92, 25);
            s.line(8, 75, 92, 75);
        } else {
            s.line(8, 25, 92, 25);
            s.line(8, 75, 92, 75);
            s.pen(kAxis, 2);
            s.line(10, 60, 40, 8);
            s.line(60, 92, 90, 40);
        }
        break;
    case 115: // area
        s.blob();
        break;
    case 116: // aspect, ellipse perimeter: the equivalent ellipse and its axes
    case 130: // major axis
    case 133: // minor axis
        s.hollow();
        s.blob();
        s.pen(kMark, picture == 116 ? 1 : 1, PS_DOT);
        s.ellipse(12, 18, 88, 82);
        s.pen(kAxis, 2);
        // Picture 116 passes both tests and shows both axes; 130 drops the vertical one and 133
        // the horizontal one.
        if (picture != 133)
            s.line(12, 50, 88, 50);
        if (picture != 130)
            s.line(50, 18, 50, 82);
        break;
    case 117: // mean diameter: lines through the centroid
    case 131: // longest of them
    case 134: // shortest of them
        s.blob();
        s.pen(kMark, 2);
        if (picture == 131) {
            s.line(13, 20, 86, 82);
        } else if (picture == 134) {
            s.line(50, 16, 50, 84);
        } else {
            s.line(13, 50, 88, 50);
            s.line(50, 16, 50, 84);
            s.line(22, 22, 80, 80);
            s.line(22, 80, 80, 22);
        }
        s.brush(kMark);
        s.dot(50, 50);
        break;
    case 118: // blue
    case 125: // green
    case 139: // red
        s.brush(picture == 118 ? RGB(40, 60, 230) : (picture == 125 ? RGB(30, 170, 40) : RGB(220, 40, 40)));
        s.blob();
        break;
    case 119: // bounding box
    case 143: // area / box
        // The box is drawn first and unfilled, one hundredth beyond the blob's 88 and 84 at the
        // right and bottom, and the filled object then goes on top of it.
        s.hollow();
        s.pen(kMark, 1, PS_DOT);
        s.rect(12, 16, 89, 85);
        s.pen(kInk);
        s.brush(kObject);
        s.blob();
        if (picture == 119) {
            s.pen(kAxis, 2);
            s.line(12, 93, 89, 93);
            s.line(95, 16, 95, 85);
        }
        break;
    case 120: // class: objects of different classes
        s.brush(RGB(220, 60, 60));
        s.ellipse(8, 15, 38, 50);
        s.brush(RGB(60, 160, 60));
        s.ellipse(50, 10, 90, 45);
        s.brush(RGB(60, 60, 220));
        s.ellipse(20, 58, 55, 92);
        s.brush(RGB(220, 60, 60));
        s.ellipse(64, 58, 92, 90);
        break;
    case 121: // cluster: touching objects
        s.ellipse(15, 25, 45, 70);
        s.ellipse(38, 20, 68, 65);
        s.ellipse(58, 35, 88, 80);
        break;
    case 122: // centre x
    case 123: // centre y
        s.blob();
        s.pen(kAxis, 1, PS_DOT);
        if (picture == 122)
            s.line(50, 4, 50, 96);
        else
            s.line(4, 50, 96, 50);
        s.pen(kMark, 2);
        // The red line is the distance being measured: from the left edge to the centre line for
        // 122, from the top edge down to it for 123.
        if (picture == 122)
            s.line(2, 96, 50, 96);
        else
            s.line(4, 2, 4, 50);
        s.brush(kMark);
        s.dot(50, 50);
        break;
    case 124: // densities: an object of grey levels
        for (int i = 0; i < 5; ++i) {
            // Five nested ellipses from dark to light: the grey goes 60, 100, 140, 180, 220 while
            // the horizontal extent shrinks from 12..88 to 44..56. The pen takes the same grey so
            // that no outline shows.
            const int g = 60 + i * 40;
            s.pen(RGB(g, g, g));
            s.brush(RGB(g, g, g));
            s.ellipse(12 + i * 8, 14 + i * 7, 88 - i * 8, 86 - i * 7);
        }
        break;
    case 126: // hole area
    case 127: // holes
    case 128: // hole ratio
        s.blob();
        s.brush(picture == 127 ? RGB(255, 255, 255) : kMark);
        if (picture == 127) {
            s.ellipse(28, 30, 42, 48);
            s.ellipse(55, 28, 70, 44);
            s.ellipse(42, 58, 58, 74);
        } else {
            s.ellipse(36, 34, 64, 66);
        }
        if (picture == 128) {
            s.pen(kAxis, 2);
            s.line(12, 94, 88, 94);
        }
        break;
    case 132: // largest radius
    case 135: // smallest radius
    case 138: // radius ratio
        s.blob();
        s.pen(kMark, 2);
        // Picture 138 passes this test and the next one, so it shows the long and the short radius
        // together.
        if (picture != 135)
            s.line(50, 50, 84, 80);
        s.pen(kAxis, 2);
        if (picture != 132)
            s.line(50, 50, 50, 24);
        s.brush(kMark);
        s.dot(50, 50);
        break;
    case 136: // per area: the object within the counted area
        s.hollow();
        s.pen(kAxis, 2);
        s.rect(4, 6, 96, 94);
        s.pen(kInk);
        s.brush(kObject);
        s.blob(50, 50, 70);
        break;
    case 137: // perimeters: the outline
        s.hollow();
        s.pen(kMark, 2);
        s.blob();
        break;
    case 140: // roundness: the object against a circle
        s.blob();
        s.hollow();
        s.pen(kMark, 1, PS_DOT);
        s.ellipse(14, 14, 86, 86);
        break;
    case 142: { // direction: the major axis against the vertical
        s.hollow();
        s.ellipse(20, 14, 80, 86);
        s.pen(kAxis, 1, PS_DOT);
        s.line(50, 4, 50, 96);
        s.pen(kMark, 2);
        s.line(30, 88, 70, 12);
        s.pen(kInk);
        // Drawn directly on dc, which still has the sketch's pen selected. Arc runs
        // counterclockwise by default, so from the right-hand point to the top one it draws the
        // upper right quarter and not the other three.
        Arc(dc, s.x(35), s.y(5), s.x(65), s.y(35), s.x(62), s.y(20), s.x(50), s.y(5));
        break;
    }
    case 144: // convex perimeter: the hull around a concave object
        s.blob();
        s.hollow();
        s.pen(kMark, 1, PS_DOT);
        {
            // The last point repeats the first because Polyline does not close a figure; kRag
            // below does the same.
            static const int kHull[][2]
                = {{20, 28}, {42, 16}, {82, 20}, {88, 42}, {84, 80}, {20, 82}, {12, 60}, {20, 28}};
            s.polyline(kHull, 8);
        }
        break;
    case 145: { // fractal dimension: a ragged outline
        static const int kRag[][2] = {{10, 50}, {20, 30}, {26, 40}, {34, 14}, {44, 30}, {52, 10}, {60, 28}, {72, 16},
            {76, 40}, {90, 46}, {80, 62}, {86, 84}, {62, 76}, {50, 92}, {34, 74}, {10, 50}};
        s.pen(kMark, 2);
        s.polyline(kRag, 16);
        break;
    }
    case 147: // margination: bright rim, darker centre
        s.brush(RGB(240, 240, 240));
        s.ellipse(12, 12, 88, 88);
        s.brush(RGB(160, 160, 160));
        s.ellipse(28, 28, 72, 72);
        s.brush(RGB(90, 90, 90));
        s.ellipse(42, 42, 58, 58);
        break;
    case 148: // heterogeneity: differing pixels
    case 149: // clumpiness: the differing pixels in clumps
        s.blob();
        s.brush(RGB(50, 50, 50));
        if (picture == 148) {
            static const int kSpots[][2] = {{30, 35}, {45, 28}, {62, 40}, {38, 60}, {70, 62}, {52, 70}, {25, 55}};
            for (const auto& p : kSpots)
                s.dot(p[0], p[1], 2);
        } else {
            s.ellipse(28, 30, 46, 48);
            s.ellipse(56, 52, 74, 72);
        }
        break;
    case 150:   // end points of the branches
    case 151:   // branch length
    case 152: { // dendrites
        // Both branches start at an inner point of the trunk, (40, 55) and (60, 50), so they join
        // it without a gap. The dots of picture 150 sit on the four free ends and have to move
        // with these tables.
        static const int kTrunk[][2] = {{12, 80}, {40, 55}, {60, 50}, {88, 20}};
        static const int kBranch1[][2] = {{40, 55}, {36, 18}};
        static const int kBranch2[][2] = {{60, 50}, {86, 84}};
        s.pen(picture == 151 ? kMark : kInk, 2);
        s.polyline(kTrunk, 4);
        if (picture == 152)
            s.pen(kAxis, 2);
        s.polyline(kBranch1, 2);
        s.polyline(kBranch2, 2);
        if (picture == 150) {
            s.pen(kInk);
            s.brush(kMark);
            s.dot(12, 80, 3);
            s.dot(88, 20, 3);
            s.dot(36, 18, 3);
            s.dot(86, 84, 3);
        }
        break;
    }
    case 155: // threshold class: objects of two intensity ranges
        s.brush(RGB(90, 90, 90));
        s.ellipse(8, 20, 44, 70);
        s.brush(RGB(200, 200, 200));
        s.ellipse(54, 30, 92, 80);
        break;
    // A picture number without a case of its own gets the plain object.
    default:
        s.blob();
        break;
    }
}

// Paints the panel from m.panelRow alone, so a repaint at any time gives the same picture. The
// picture control is created without WS_VISIBLE and serves just to give the rectangle.
void paintPanel(MeasDialog& m, HDC dc)
{
    const RECT frame = itemRect(m.dialog, kPicture);
    if (frame.right <= frame.left)
        return;
    const int id = measRowToId(m.panelRow);
    // A system brush, owned by Windows and so not deleted here, unlike the two brushes created
    // below.
    HBRUSH background = GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &frame, background);
    if (id < 0)
        return;
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    const RECT inside {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    FillRect(dc, &inside, white);
    DeleteObject(white);
    HBRUSH ink = CreateSolidBrush(RGB(0, 0, 0));
    FrameRect(dc, &frame, ink);
    DeleteObject(ink);
    // Three pixels in from the frame on each side, one for the black border and two of white
    // margin: a frame from 0 to 100 leaves a box from 3 to 97.
    const RECT box {inside.left + 2, inside.top + 2, inside.right - 2, inside.bottom - 2};
    drawPicture(dc, box, measPictureId(id));
}

// Sets the texts at once but leaves the picture to the next WM_PAINT, by storing the row and
// invalidating the frame. A row outside the table, or one without an id, empties the panel.
void showPanel(MeasDialog& m, int row)
{
    const int id = row >= 0 && row < kMeas ? measRowToId(row) : -1;
    m.panelRow = id < 0 ? -1 : row;
    SetDlgItemText(m.dialog, kHelp, id < 0 ? "" : text(measHelpId(id)).c_str());
    SetDlgItemText(m.dialog, kName, id < 0 ? "" : measName(id).c_str());
    const RECT frame = itemRect(m.dialog, kPicture);
    InvalidateRect(m.dialog, &frame, TRUE);
}

// ---- Editing the filter ranges -----------------------------------------------------------

// Commit: the fields of the current row into its stored range; the row and
// a statement when the range changed.
void commit(MeasDialog& m)
{
    if (m.current < 0)
        return;
    HWND list = GetDlgItem(m.dialog, kFilterList);
    const int id = itemId(list, m.current);
    if (id < 0 || id >= kMeas)
        return;
    // Called rec because a local named record would hide the function record() that is called at
    // the end.
    CountState& rec = recordOrDefault();
    const OPXCAL calibration = activeCalibration();
    const double lo = numberOf(m.dialog, kLow);
    const double hi = numberOf(m.dialog, kHigh);
    const float oldLo = rec.filterRange[id][0];
    const float oldHi = rec.filterRange[id][1];
    // Each end is decided by itself. Say a stored 1234.5678 is shown as 1234.568: if just the high
    // field is edited, the low end keeps its float and does not become 1234.568.
    const float newLo = lo == m.shownLow ? oldLo : static_cast<float>(OpxBlbConvertValue(id, calibration, lo, 0));
    const float newHi = hi == m.shownHigh ? oldHi : static_cast<float>(OpxBlbConvertValue(id, calibration, hi, 0));
    // Must be updated with each commit. If 10 is shown, 20 is committed and the user then goes
    // back to 10, a shownLow still at 10 would make that last edit look untouched and 20 would
    // stay stored.
    m.shownLow = lo;
    m.shownHigh = hi;
    if (newLo == oldLo && newHi == oldHi)
        return;
    rec.filterRange[id][0] = newLo;
    rec.filterRange[id][1] = newHi;
    // Asked before the row is deleted, since deleting it loses the selection. A list box cannot
    // change a row's text, so the row is deleted and inserted again at the same index, and its id
    // has to be attached anew.
    const bool selected = SendMessage(list, LB_GETCURSEL, 0, 0) == m.current;
    SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(m.current), 0);
    const LRESULT at = SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(m.current),
        reinterpret_cast<LPARAM>(filterLine(rec, id, calibration).c_str()));
    if (at >= 0) {
        SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
        if (selected)
            SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
    // Reached just when a stored float changed, so leaving a field unedited records nothing. The
    // statement carries the stored values, not the calibrated ones on screen.
    record("VtBlbSetFilterRange(BLBM_" + keywordOf(id) + ", " + statementNumber(newLo) + ", " + statementNumber(newHi)
        + ")");
}

// A filter-list row becomes the current one.
void selectFilterRow(MeasDialog& m)
{
    HWND list = GetDlgItem(m.dialog, kFilterList);
    const LRESULT chosen = SendMessage(list, LB_GETCURSEL, 0, 0);
    if (chosen == LB_ERR)
        return;
    const int row = static_cast<int>(chosen);
    // The row being left is committed first, while the fields still hold its values. commit may
    // delete and insert that row, which can disturb the selection, so the clicked row is selected
    // again. LB_SETCURSEL sends no LBN_SELCHANGE, so this does not come back here.
    if (m.current >= 0 && m.current != row) {
        commit(m);
        SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    }
    const int id = itemId(list, row);
    if (id < 0 || id >= kMeas)
        return;
    const CountState& record = recordOrDefault();
    const OPXCAL calibration = activeCalibration();
    m.shownLow = shownValue(id, calibration, record.filterRange[id][0]);
    m.shownHigh = shownValue(id, calibration, record.filterRange[id][1]);
    // The limits still cross-check the previous row. Without this step, going from 10..50 to a row
    // with 60..80 would clamp the new low value to 50.
    setNumberLimits(m.dialog, kLow, -kFieldLimit, kFieldLimit);
    setNumberLimits(m.dialog, kHigh, -kFieldLimit, kFieldLimit);
    setNumber(m.dialog, kLow, m.shownLow);
    setNumber(m.dialog, kHigh, m.shownHigh);
    // What the fields hold now (a value beyond the limits is clamped).
    m.shownLow = numberOf(m.dialog, kLow);
    m.shownHigh = numberOf(m.dialog, kHigh);
    m.current = row;
    enableEditing(m);
    crossLimits(m.dialog);
    showPanel(m, measIdToRow(id));
}

// The range chosen on the histogram.
void setRangeWithHistogram(MeasDialog& m)
{
    if (m.current < 0)
        return;
    const int id = itemId(GetDlgItem(m.dialog, kFilterList), m.current);
    if (id < 0 || id >= kMeas)
        return;
    CountState& record = recordOrDefault();
    const OPXCAL calibration = activeCalibration();
    // The histogram dialog works in shown units, so the range is converted on the way in; commit
    // converts the result back to stored units.
    float lo = static_cast<float>(OpxBlbConvertValue(id, calibration, record.filterRange[id][0], 1));
    float hi = static_cast<float>(OpxBlbConvertValue(id, calibration, record.filterRange[id][1], 1));
    // A result other than 1 leaves the fields and the stored range as they were.
    if (RunFilterRangeDialog(m.dialog, record, id, lo, hi) != 1)
        return;
    setNumberLimits(m.dialog, kLow, -kFieldLimit, kFieldLimit);
    setNumberLimits(m.dialog, kHigh, -kFieldLimit, kFieldLimit);
    setNumber(m.dialog, kLow, lo);
    setNumber(m.dialog, kHigh, hi);
    // The commit comes before the limits are tied together again, and it also renews the list row
    // and records the statement.
    commit(m);
    crossLimits(m.dialog);
}

void resetRanges(MeasDialog& m)
{
    resetFilterRanges(recordOrDefault());
    fillFilterList(m.dialog);
    setNumberLimits(m.dialog, kLow, -kFieldLimit, kFieldLimit);
    setNumberLimits(m.dialog, kHigh, -kFieldLimit, kFieldLimit);
    // The zeros are just a neutral display. With no current row afterwards, a later commit does
    // not store them.
    setNumber(m.dialog, kLow, 0);
    setNumber(m.dialog, kHigh, 0);
    noCurrentRow(m);
}

// ---- Enabling measurements ---------------------------------------------------------------

void measurementClicked(MeasDialog& m)
{
    HWND list = GetDlgItem(m.dialog, kMeasList);
    // In a multiple-selection list the caret marks the row just clicked, and LB_GETSEL then tells
    // whether the click turned it on or off.
    const LRESULT caret = SendMessage(list, LB_GETCARETINDEX, 0, 0);
    const int id = measRowToId(static_cast<int>(caret));
    if (id < 0)
        return;
    const int on = SendMessage(list, LB_GETSEL, static_cast<WPARAM>(caret), 0) > 0 ? 1 : 0;
    recordOrDefault().measEnabled[id] = on;
    // The filter list shows enabled measurements only, so each click can add or remove a row;
    // noCurrentRow at the end drops the row number that may no longer fit.
    fillFilterList(m.dialog);
    showPanel(m, static_cast<int>(caret));
    record("VtBlbEnableMeas(BLBM_" + keywordOf(id) + ", " + std::to_string(on) + ")");
    noCurrentRow(m);
}

void enableAll(MeasDialog& m, int on)
{
    CountState& r = recordOrDefault();
    for (LONG& flag : r.measEnabled)
        flag = on;
    // An index of -1 applies the change to all rows. LB_SETSEL does not notify the dialog, which
    // is why the flags are set directly above.
    SendDlgItemMessage(m.dialog, kMeasList, LB_SETSEL, on ? TRUE : FALSE, static_cast<LPARAM>(-1));
    fillFilterList(m.dialog);
    record("VtBlbEnableMeas(BLBM_ALL, " + std::to_string(on) + ")");
    noCurrentRow(m);
}

// Closing: labels that show a measurement no longer measured show numbers.
void finish(MeasDialog& m, INT_PTR result)
{
    CountState& r = recordOrDefault();
    // The range tests come first so that measEnabled is not read with an index outside the table.
    if (r.labelMode == 3
        && (r.labelMeasurement < 0 || r.labelMeasurement >= kMeas || !r.measEnabled[r.labelMeasurement])) {
        r.labelMode = 1;
        if (HWND w = activeWindow())
            InvalidateRect(w, nullptr, TRUE);
    }
    // EndDialog marks the dialog for closing but does not destroy it yet, so m stays valid until
    // WM_DESTROY.
    EndDialog(m.dialog, result);
}

void initDialog(MeasDialog& m)
{
    const CountState& record = recordOrDefault();
    HWND list = GetDlgItem(m.dialog, kMeasList);
    for (int row = 0; row < kMeas; ++row) {
        const int id = measRowToId(row);
        // Every row is added, even one without an id, and the list has no LBS_SORT. List rows
        // therefore match display rows, which lets measurementClicked pass the caret index
        // straight to measRowToId.
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(measName(id).c_str()));
        if (id >= 0 && record.measEnabled[id])
            SendMessage(list, LB_SETSEL, TRUE, row);
    }
    const bool objects = hasValidSet(activeRecord());
    EnableWindow(GetDlgItem(m.dialog, kMeasureNow), objects);
    EnableWindow(GetDlgItem(m.dialog, kFilterNow), objects);
    const int stops[2] = {70, 97};
    SendDlgItemMessage(m.dialog, kFilterList, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
    fillFilterList(m.dialog);
    setNumberLimits(m.dialog, kLow, -kFieldLimit, kFieldLimit);
    setNumberLimits(m.dialog, kHigh, -kFieldLimit, kFieldLimit);
    noCurrentRow(m);
    showPanel(m, measIdToRow(OPXBLB_M_AREA));
    // DialogBoxParam disables just the owner, so the main window is disabled here in case it is
    // another window. WM_DESTROY enables it again.
    if (HWND main = tool().mainWindow)
        EnableWindow(main, FALSE);
    RestoreWindowPlacement(m.dialog, tool().app, kSettingsSection, "EnableMeasWinPos");
}

void command(MeasDialog& m, int id, int code)
{
    switch (id) {
    case kMeasList:
        if (code == LBN_SELCHANGE)
            measurementClicked(m);
        return;
    case kFilterList:
        if (code == LBN_SELCHANGE)
            selectFilterRow(m);
        return;
    case kLow:
    case kHigh:
        // Values are taken over when an edit or a spin ends, not at each change, so half-typed
        // numbers are not stored and a spin records one statement at most.
        if (code == KSN_SPINRELEASED || code == KSN_EDITEND) {
            commit(m);
            crossLimits(m.dialog);
        }
        return;
    case kSelectAll:
    case kDeselectAll:
        enableAll(m, id == kSelectAll ? 1 : 0);
        return;
    case kSetRange:
        setRangeWithHistogram(m);
        return;
    case kResetRanges:
        resetRanges(m);
        return;
    case kFilterNow:
        // Filtering reads the stored ranges, so a value still standing in a field has to be stored
        // first.
        commit(m);
        FilterAgain(&recordOrDefault());
        record("VtBlbFilter()");
        finish(m, IDOK);
        return;
    case kMeasureNow:
        MeasureAgain();
        record("VtBlbMeasure()");
        finish(m, IDOK);
        return;
    case IDOK:
    // Cancel ends like OK: changes go into the record as they are made, so there is nothing left
    // to take over or put back.
    case IDCANCEL:
        finish(m, IDOK);
        return;
    default:
        return;
    }
}

INT_PTR measDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        auto* m = new MeasDialog;
        m->dialog = dialog;
        SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(m));
        initDialog(*m);
        return TRUE;
    }
    // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no state yet and go to the
    // default handling.
    auto* m = reinterpret_cast<MeasDialog*>(GetWindowLongPtr(dialog, DWLP_USER));
    if (!m)
        return FALSE;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        if (dc)
            paintPanel(*m, dc);
        // Called even without a dc, since BeginPaint and EndPaint belong together.
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_COMMAND:
        command(*m, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        finish(*m, IDOK);
        return TRUE;
    case WM_DESTROY:
        if (HWND main = tool().mainWindow)
            EnableWindow(main, TRUE);
        // Saved here because the window still exists and has its final position; the key is the
        // one initDialog restores from.
        SaveWindowPlacement(dialog, tool().app, kSettingsSection, "EnableMeasWinPos");
        // Cleared before the delete, because WM_NCDESTROY still arrives afterwards and must find a
        // null pointer.
        SetWindowLongPtr(dialog, DWLP_USER, 0);
        delete m;
        return FALSE;
    default:
        return FALSE;
    }
}

// Keeps no state of its own: the choice leaves as the dialog result, a measurement id or -1 for
// cancel, close or no row selected. Storing it is up to the caller of ChooseLabelMeasurement.
INT_PTR labelDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: {
        const CountState& record = recordOrDefault();
        HWND list = GetDlgItem(dialog, kLabelList);
        for (int id : enabledMeasurements(record)) {
            const LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(measName(id).c_str()));
            if (at < 0)
                continue;
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), id);
            // Preselects the measurement shown now. If it is not enabled it has no row, nothing is
            // selected, and OK then returns -1.
            if (id == record.labelMeasurement)
                SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
        return TRUE;
    }
    case WM_COMMAND:
        // A double-click on a row counts as OK; the first click of it has already selected the
        // row.
        if (LOWORD(wParam) == IDOK || (LOWORD(wParam) == kLabelList && HIWORD(wParam) == LBN_DBLCLK)) {
            HWND list = GetDlgItem(dialog, kLabelList);
            const LRESULT row = SendMessage(list, LB_GETCURSEL, 0, 0);
            EndDialog(dialog, row == LB_ERR ? -1 : itemId(list, static_cast<int>(row)));
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, -1);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, -1);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

// The tables are built before the dialog opens because initDialog already needs names and row
// numbers. param arrives as the lParam of WM_INITDIALOG, which measDialog leaves unused.
void RunMeasurementDialog(HWND owner, int param)
{
    buildMeasTables();
    DialogBoxParam(ownModule(), MAKEINTRESOURCE(kDialogId), owner, dlgEnableMeasurements, param);
}

int ChooseLabelMeasurement(HWND owner)
{
    buildMeasTables();
    const INT_PTR id = DialogBoxParam(ownModule(), MAKEINTRESOURCE(kLabelDialogId), owner, dlgMeasDisplay, 0);
    // The range test turns a cancelled dialog and one that could not be created, both -1, into the
    // same answer.
    return id >= 0 && id < kMeas ? static_cast<int>(id) : -1;
}

} // namespace blob

// Defines the dialog procedure under the name passed to DialogBoxParam above. It stands outside
// the namespace, hence the qualified blob::measDialog.
PFX_DIALOG_EXPORT(dlgEnableMeasurements, blob::measDialog)

PFX_DIALOG_EXPORT(dlgMeasDisplay, blob::labelDialog)
