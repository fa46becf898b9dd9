// The object property sheet on a real X server with a window manager: every
// page of it (colour; line for a line, a rectangle and a polygon; font and
// text of a text box) opened over an image window, read back with xwd and
// kept as overlay-screens/sheet-*.png for a person to look at, and checked
// where the page must show the object's colours and pictures.  Skipped when
// Xvfb, xwd, xwininfo or openbox is not installed.
#include "ksovr50.h"

#include "overlay_screen_fixture.h"

#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <appfw/dialog.h>

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

// Named, so that the unity build keeps these apart from the other screen tests' helpers.
namespace sheetscreen {

using ovrscreen::Shot;

constexpr uint32_t kPen = 0xC81E1E;   // RGB(200, 30, 30)
constexpr uint32_t kBrush = 0x3CB4F0; // RGB(60, 180, 240)
constexpr uint32_t kText = 0x1E8C1E;  // RGB(30, 140, 30)

COLORREF ref(uint32_t px)
{
    return RGB(px >> 16 & 0xFF, px >> 8 & 0xFF, px & 0xFF);
}

// The image window with its overlay and the objects whose sheets are shown.
class Scene : public ovrscreen::ImageWindow {
public:
    Scene()
        : ImageWindow("SheetScreen", "Image - sheet", 200, {20, 20, 380, 280}, {8, 8, 328, 208})
    {
        line = make(RUNTIME_CLASS(CkGraphObjLine), CPoint(10, 60));
        line->MoveHandleTo(2, CPoint(70, 85), FALSE, FALSE);
        line->SetLineEnding(0, GLE_CIRCLE);
        line->SetLineEnding(1, GLE_LONGARROW);
        box = make(RUNTIME_CLASS(CkGraphObjRect), CPoint(10, 10));
        box->MoveHandleTo(5, CPoint(50, 35), FALSE, FALSE);
        box->SetPenWidth(3);
        box->SetRectStyle(1);
        poly = static_cast<CkGraphObjPoly*>(make(RUNTIME_CLASS(CkGraphObjPoly), CPoint(0, 0)));
        const POINT pts[] = {{90, 10}, {140, 20}, {120, 45}};
        poly->AddPointArray(pts, 3, FALSE);
        poly->SetConnect(TRUE);
        poly->SetRectStyle(1);
        text = static_cast<CkGraphObjText*>(make(RUNTIME_CLASS(CkGraphObjText), CPoint(90, 60)));
        text->MoveHandleTo(5, CPoint(150, 90), FALSE, FALSE);
        text->SetText("Nuclei: 42\r\ncounted", TRUE);
        text->SetTextColor(ref(kText));
        LOGFONT lf {};
        text->GetLogfont(lf);
        lf.lfHeight = 12;
        lf.lfWeight = 700;
        text->SetLogfont(lf);
        show();
    }

    CkGraphObj* make(const CRuntimeClass* cls, CPoint at)
    {
        CkGraphObj* obj = overlay->CreateObj(cls, 0, FALSE);
        overlay->AddObj(obj);
        obj->MoveObjTo(at, FALSE, FALSE);
        obj->SetPenColor(ref(kPen));
        obj->SetBrushColor(ref(kBrush));
        return obj;
    }

    CkGraphObj* line = nullptr;
    CkGraphObj* box = nullptr;
    CkGraphObjPoly* poly = nullptr;
    CkGraphObjText* text = nullptr;
};

// What runs inside the sheet's modal loop, once the sheet is up.
std::function<void(HWND sheet)> g_drive;
std::string g_caption;

void CALLBACK onSheetUp(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND sheet = FindWindow(nullptr, g_caption.c_str());
    if (sheet == nullptr)
        return; // not yet: the timer comes again
    KillTimer(nullptr, id);
    auto drive = std::move(g_drive);
    g_drive = nullptr;
    if (drive)
        drive(sheet);
}

// Opens obj's sheet and runs drive inside it; drive ends the sheet.
void withSheet(CkGraphObj* obj, std::function<void(HWND)> drive)
{
    g_caption = obj->GetOwner()->GetPropSheetTitle();
    g_drive = std::move(drive);
    SetTimer(nullptr, 0, 100, onSheetUp);
    obj->EditProperties(0);
}

HWND pageOf(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
}

// The centre of a page's control in the page's client coordinates.
POINT centreOf(HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    RECT r {};
    GetWindowRect(control, &r);
    POINT c {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ScreenToClient(page, &c);
    return c;
}

// How many pixels of a control (page client coordinates) have `colour`.
int pixelsOf(const Shot& s, HWND page, int id, uint32_t colour)
{
    HWND control = GetDlgItem(page, id);
    RECT r {};
    GetWindowRect(control, &r);
    POINT a {r.left, r.top}, b {r.right, r.bottom};
    ScreenToClient(page, &a);
    ScreenToClient(page, &b);
    int n = 0;
    for (int y = a.y; y < b.y; ++y)
        for (int x = a.x; x < b.x; ++x)
            n += s.at(x, y) == colour;
    return n;
}

int darkPixelsOf(const Shot& s, HWND page, int id)
{
    HWND control = GetDlgItem(page, id);
    RECT r {};
    GetWindowRect(control, &r);
    POINT a {r.left, r.top}, b {r.right, r.bottom};
    ScreenToClient(page, &a);
    ScreenToClient(page, &b);
    return s.darkIn(RECT {a.x, a.y, b.x, b.y}, 80);
}

Shot shoot(const std::string& display, HWND sheet, const std::string& name)
{
    HWND page = pageOf(sheet);
    InvalidateRect(sheet, nullptr, TRUE);
    return ovrscreen::takeShot(display, sheet, page, name);
}

// While a combo's list is dropped (its popup runs a loop of its own):
// the screen read back, cut to the sheet and the list, kept as `name`.png;
// then the list is closed as Escape would.
std::string g_display, g_dropName;
HWND g_dropSheet = nullptr;
bool g_dropRead = false;
int g_dropDark = 0;
int g_dropWhite = 0;

// The pixels of the list in a screen picture: dark and white ones.
void countList(const vttest::XwdPicture& screen, const QRect& list, int& dark, int& white)
{
    dark = white = 0;
    for (int y = std::max(0, list.top()); y <= list.bottom() && y < screen.height; ++y)
        for (int x = std::max(0, list.left()); x <= list.right() && x < screen.width; ++x) {
            const uint32_t p = screen.pixels[static_cast<size_t>(y) * screen.width + x] & 0xFFFFFF;
            dark += p == 0;
            white += p == 0xFFFFFF;
        }
}

void CALLBACK onListUp(HWND, UINT, UINT_PTR id, DWORD)
{
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr || !popup->isVisible())
        return; // not yet
    KillTimer(nullptr, id);
    // The list's own window, read until it shows its entries, then put
    // over the screen read back (where a popup may still show black).
    vttest::XwdPicture own, screen;
    const std::string popupId = std::to_string(static_cast<unsigned long>(popup->winId()));
    int white = 0;
    for (int attempt = 0; attempt < 20 && white < 200; ++attempt) {
        ovrscreen::settle(4);
        if (ovrscreen::readXwdOf(g_display, popupId, own))
            countList(own, QRect(0, 0, own.width, own.height), g_dropDark, white);
    }
    g_dropRead = white >= 200
        && vttest::readXwd(vttest::runCommand("xwd -display " + g_display + " -silent -root 2>/dev/null"), screen);
    if (g_dropRead) {
        const QPoint at = popup->mapToGlobal(QPoint(0, 0));
        for (int y = 0; y < own.height; ++y)
            for (int x = 0; x < own.width; ++x)
                if (at.x() + x >= 0 && at.y() + y >= 0 && at.x() + x < screen.width && at.y() + y < screen.height)
                    screen.pixels[static_cast<size_t>(at.y() + y) * screen.width + at.x() + x]
                        = own.pixels[static_cast<size_t>(y) * own.width + x];
    }
    if (g_dropRead) {
        RECT sheet {};
        GetWindowRect(g_dropSheet, &sheet);
        const QRect list = popup->frameGeometry();
        // The sheet with the window manager's frame, and the list below it.
        const int left = std::max(0, std::min<int>(sheet.left - 4, list.left()));
        const int top = std::max(0, static_cast<int>(sheet.top) - 30);
        const int right = std::min<int>(screen.width, std::max<int>(sheet.right + 4, list.right() + 1));
        const int bottom = std::min<int>(screen.height, std::max<int>(sheet.bottom + 4, list.bottom() + 1));
        vttest::XwdPicture cut;
        cut.width = std::max(0, right - left);
        cut.height = std::max(0, bottom - top);
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                cut.pixels.push_back(screen.pixels[static_cast<size_t>(y) * screen.width + x]);
        ovrscreen::savePicture(cut, g_dropName);
    }
    g_dropWhite = white;
    popup->close();
}

// Drops the page's combo `id` and keeps its picture.
bool dropCombo(
    const std::string& display, HWND sheet, HWND page, int id, const std::string& name, int& dark, int& white)
{
    g_display = display;
    g_dropName = name;
    g_dropSheet = sheet;
    g_dropRead = false;
    g_dropDark = 0;
    SetTimer(nullptr, 0, 100, onListUp);
    SendDlgItemMessage(page, id, WM_KEYDOWN, VK_F4, 0);
    dark = g_dropDark;
    white = g_dropWhite;
    return g_dropRead;
}

int runSheets(const std::string& display)
{
    if (!ovrscreen::installOn(display))
        return 2;
    ovrscreen::Checks check;
    {
        Scene scene;
        ovrscreen::settle(8);

        // A line: its line page (style, width, endings) and the colour page.
        withSheet(scene.line, [&](HWND sheet) {
            Shot s = shoot(display, sheet, "sheet-line-page");
            HWND page = pageOf(sheet);
            check(s.read, "line page read back");
            check(darkPixelsOf(s, page, 1021) > 20, "the solid pen style is drawn in its combo");
            check(darkPixelsOf(s, page, 1034) > 20, "the start ending (a circle) is drawn in its combo");
            check(darkPixelsOf(s, page, 1036) > 20, "the end ending (an arrow) is drawn in its combo");
            int dark = 0, white = 0;
            check(dropCombo(display, sheet, page, 1036, "sheet-line-endings-dropped", dark, white),
                "dropped endings read back");
            check(dark > 200 && white > 200,
                "the dropped list shows the endings: dark " + std::to_string(dark) + ", white "
                    + std::to_string(white));
            check(dropCombo(display, sheet, page, 1021, "sheet-line-styles-dropped", dark, white),
                "dropped styles read back");
            check(dark > 200 && white > 200,
                "the dropped list shows the five pen styles: dark " + std::to_string(dark) + ", white "
                    + std::to_string(white));
            SendMessage(sheet, appfw::PSM_SETCURSEL, 1, 0);
            s = shoot(display, sheet, "sheet-line-colour-page");
            page = pageOf(sheet);
            check(s.read, "colour page read back");
            const POINT line = centreOf(page, 1001), fill = centreOf(page, 1003);
            check(s.at(line.x, line.y) == kPen,
                "the line swatch shows the pen colour, got " + ovrscreen::hex(s.at(line.x, line.y)));
            check(s.at(fill.x, fill.y) != kBrush, "a line has no fill colour to show");
            SendDlgItemMessage(sheet, IDCANCEL, BM_CLICK, 0, 0);
        });

        // A rectangle: the outline/fill choice with its three swatches.
        withSheet(scene.box, [&](HWND sheet) {
            const Shot s = shoot(display, sheet, "sheet-rectangle-page");
            HWND page = pageOf(sheet);
            check(s.read, "rectangle page read back");
            check(pixelsOf(s, page, 1024, kPen) > 20, "outline-only swatch in the pen colour");
            check(pixelsOf(s, page, 1024, kBrush) == 0, "outline-only swatch has no fill");
            check(
                pixelsOf(s, page, 1025, kBrush) > 20 && pixelsOf(s, page, 1025, kPen) > 20, "outline and fill swatch");
            check(pixelsOf(s, page, 1026, kBrush) > 20 && pixelsOf(s, page, 1026, kPen) == 0, "fill-only swatch");
            SendDlgItemMessage(sheet, IDCANCEL, BM_CLICK, 0, 0);
        });

        // A closed polygon: the closed flag and the outline/fill choice.
        withSheet(scene.poly, [&](HWND sheet) {
            const Shot s = shoot(display, sheet, "sheet-polygon-page");
            HWND page = pageOf(sheet);
            check(s.read, "polygon page read back");
            check(IsDlgButtonChecked(page, 1037) == BST_CHECKED, "the polygon is closed");
            check(pixelsOf(s, page, 1025, kBrush) > 20, "its swatches show the fill");
            SendDlgItemMessage(page, 1037, BM_CLICK, 0, 0);
            const Shot open = shoot(display, sheet, "sheet-polygon-opened-page");
            check(open.read, "opened polygon page read back");
            check(darkPixelsOf(open, page, 1034) > 20, "an open polygon shows its endings");
            SendDlgItemMessage(sheet, IDCANCEL, BM_CLICK, 0, 0);
        });

        // A text box: text, settings and colour pages.
        withSheet(scene.text, [&](HWND sheet) {
            Shot s = shoot(display, sheet, "sheet-text-page");
            check(s.read, "text page read back");
            check(darkPixelsOf(s, pageOf(sheet), 1050) > 20, "the text is shown in the edit");
            SendMessage(sheet, appfw::PSM_SETCURSEL, 1, 0);
            s = shoot(display, sheet, "sheet-font-page");
            HWND page = pageOf(sheet);
            check(s.read, "font page read back");
            check(darkPixelsOf(s, page, 1051) > 20 || pixelsOf(s, page, 1051, 0xFFFFFF) > 20,
                "the face is named in the font combo");
            check(GetDlgItem(page, 0xE800) != nullptr, "the tool bar is there");
            check(SendMessage(GetDlgItem(page, 0xE800), TB_ISBUTTONCHECKED, 1054, 0) != 0, "bold shows pressed");
            SendMessage(sheet, appfw::PSM_SETCURSEL, 2, 0);
            s = shoot(display, sheet, "sheet-text-colour-page");
            page = pageOf(sheet);
            check(s.read, "text colour page read back");
            const POINT fill = centreOf(page, 1003), textAt = centreOf(page, 1005);
            check(s.at(fill.x, fill.y) == kBrush, "the fill swatch shows the fill colour");
            check(s.at(textAt.x, textAt.y) == kText, "the text swatch shows the text colour");
            SendDlgItemMessage(sheet, IDCANCEL, BM_CLICK, 0, 0);
        });
    }
    std::fflush(stderr);
    return check.failures == 0 ? 0 : 1;
}

using SheetOnX11 = ovrscreen::XServerTest;

TEST_F(SheetOnX11, EveryPageOfTheSheet)
{
    runInOwnProcess(runSheets);
}

} // namespace sheetscreen
