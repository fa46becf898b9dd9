// The annotation tool on a real X server (Xvfb with openbox), driven with
// the real pointer (xdotool): an arrow line, a filled ellipse, a polygon
// and a text of two rows drawn with the mouse over a grey image and
// finished in the property sheet; the image saved as TIFF, closed, opened
// again with its annotations and burnt in from the tool window.  The burnt
// pixels equal those of the recorded session replayed headless on the same
// image.  Pictures of the tool window, the objects at zoom 1 and 4, the
// property sheet, the context menu, the question before burning, the
// reopened and the burnt image are kept under anot-screens/ in the build's
// bin folder (or VT_SCREENSHOT_DIR) for a person to look at.  Skipped
// without Xvfb, xwd, xwininfo, openbox or xdotool.
#include "tool_screen.h"

#include "batch_run.h"
#include "dialog.h"
#include "model/record.h"
#include "ui/zoom.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace anotscreen {

using namespace toolscreen;

constexpr const char* kToolCaption = "注釈";
constexpr const char* kSheetCaption = "注釈のプロパティ";
constexpr int kWidth = 200, kHeight = 150;
// Controls of the property sheet's pages (the overlay library's).
constexpr int kTextEdit = 1050, kRadioBoth = 1029, kEnd = 1036, kClosed = 1037;

CORIMG gradient()
{
    return greyImage(kWidth, kHeight, [](int x, int y) { return 40 + (x + y) / 4; });
}

// What the run works with: the program, its display, the pictures' folder.
struct Screen {
    ToolScreenBase& run;
    std::string display;

    void xdo(const std::string& args) const
    {
        vttest::runCommand("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1");
        vttest::settle(10);
    }
    POINT onScreen(HWND view, POINT image) const
    {
        POINT client {};
        PointListRequest request {view, &image, &client, 1};
        SendMessage(run.frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        ClientToScreen(view, &client);
        return client;
    }
    static std::string at(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
    // A button of the tool window's tool bar clicked.
    void press(UINT command) const
    {
        HWND bar = GetDlgItem(FindWindow(nullptr, kToolCaption), annot::kToolbarResource);
        const auto index = SendMessage(bar, pfx::kTbCommandToIndex, command, 0);
        RECT r {};
        SendMessage(bar, pfx::kTbGetItemRect, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        POINT centre {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(bar, &centre);
        xdo("mousemove " + at(centre) + " click 1");
    }
    void drag(HWND view, const std::vector<POINT>& path) const
    {
        std::string args = "mousemove " + at(onScreen(view, path.front())) + " mousedown 1";
        for (size_t i = 1; i < path.size(); ++i)
            args += " mousemove " + at(onScreen(view, path[i]));
        xdo(args + " mouseup 1");
    }
    void click(HWND view, POINT p, int button = 1) const
    {
        xdo("mousemove " + at(onScreen(view, p)) + " click " + std::to_string(button));
    }
    void doubleClick(HWND view, POINT p) const
    {
        xdo("mousemove " + at(onScreen(view, p)) + " click --repeat 2 --delay 60 1");
    }
    // The part of the screen that `window` covers kept as `name`.
    void keep(HWND window, const char* name) const
    {
        vttest::XwdPicture whole;
        if (!grab(display, whole)) {
            run.fail("the screen could not be read back");
            return;
        }
        RECT r {};
        GetWindowRect(window, &r);
        vttest::XwdPicture part;
        part.width = std::max<LONG>(0, std::min<LONG>(r.right, whole.width) - std::max<LONG>(r.left, 0));
        part.height = std::max<LONG>(0, std::min<LONG>(r.bottom, whole.height) - std::max<LONG>(r.top, 0));
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                part.pixels.push_back(whole.pixels[static_cast<size_t>(
                    (y + std::max<LONG>(r.top, 0)) * whole.width + x + std::max<LONG>(r.left, 0))]);
        std::string path;
        if (part.width == 0 || part.height == 0 || !savePicture(part, binFolder() + "/anot-screens", name, &path))
            run.fail("a picture could not be kept");
        else
            std::fprintf(stderr, "picture: %s\n", path.c_str());
    }
    // The property sheet that `open` brings up, kept as a picture when
    // `name` is given, edited by `edit` and confirmed.
    void sheet(const std::function<void()>& open, const std::function<void(HWND sheet)>& edit,
        const char* name = nullptr) const
    {
        bool shown = false;
        const Screen* self = this;
        pending = {kSheetCaption, [&, self, name](HWND s) {
                       shown = true;
                       moveTo(s, 600, 200);
                       vttest::settle(6);
                       edit(s);
                       vttest::settle(6);
                       if (name)
                           self->keep(s, name);
                       SendDlgItemMessage(s, IDOK, BM_CLICK, 0, 0);
                   }};
        SetTimer(nullptr, 0, 100, onDialogUp);
        open();
        vttest::settle(10);
        if (!shown)
            run.fail("the property sheet did not come up");
    }
};

HWND page(HWND sheet, int index)
{
    SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
    return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Pixels of the view in the annotations' default yellow.
int yellowIn(const std::string& display, HWND view)
{
    vttest::XwdPicture pic;
    if (!grab(display, pic))
        return -1;
    return countColour(pic, clientOnScreen(view), 0xFFFF00);
}

std::vector<BYTE> pixelsOf(CORIMG image)
{
    std::vector<BYTE> out;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return out;
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = static_cast<const BYTE*>(CorImgGetRowPtr(area, y));
        if (row)
            out.insert(out.end(), row, row + kWidth);
    }
    CorImgCloseArea(area);
    return out;
}

// The screen with the menus on it: popup windows read one by one (the
// root's picture shows them black) and laid over it; false without one.
bool screenWithMenus(const std::string& display, vttest::XwdPicture& screen)
{
    if (!vttest::readXwd(vttest::runCommand("xwd -display " + display + " -silent -root 2>/dev/null"), screen))
        return false;
    std::stringstream tree(vttest::runCommand("xwininfo -display " + display + " -root -children 2>/dev/null"));
    int menus = 0;
    for (std::string line; std::getline(tree, line);) {
        int w = 0, h = 0, left = 0, top = 0;
        const size_t at = line.rfind(")  ");
        if (at == std::string::npos || std::sscanf(line.c_str() + at + 3, "%dx%d+%d+%d", &w, &h, &left, &top) != 4)
            continue;
        if (w < 60 || w > 400 || h < 40 || h > 600)
            continue;
        std::stringstream words(line);
        std::string id;
        words >> id;
        vttest::XwdPicture menu;
        if (!vttest::readXwd(
                vttest::runCommand("xwd -display " + display + " -silent -id " + id + " 2>/dev/null"), menu))
            continue;
        ++menus;
        for (int y = 0; y < menu.height; ++y)
            for (int x = 0; x < menu.width; ++x)
                if (left + x >= 0 && top + y >= 0 && left + x < screen.width && top + y < screen.height)
                    screen.pixels[static_cast<size_t>((top + y) * screen.width + left + x)]
                        = menu.pixels[static_cast<size_t>(y * menu.width + x)];
    }
    return menus > 0;
}

std::string folderOfRun()
{
    char name[] = "/tmp/anot-screen-XXXXXX";
    const char* made = mkdtemp(name);
    return made ? made : "/tmp";
}

int annotateOnScreen(const std::string& display)
{
    ToolScreenBase run(display, binFolder() + "/anot-screens");
    if (const int code = run.openWith(&gradient, "VTANOT32", SIZE {560, 420}))
        return code;
    Screen s {run, display};
    const std::string folder = folderOfRun();
    const std::string plain = folder + "/plain.tif", annotated = folder + "/annotated.tif",
                      replayed = folder + "/replayed.tif";
    // The image as it was, for the replay.
    if (VtWsSaveAs(plain.c_str(), "tif") != 0)
        run.fail("the plain image was not saved");
    SetRecordingFlag(1);
    ResetStatementBuffer();

    // Measure > Annotation.
    if (!run.entry || run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr) != 0)
        return 6;
    HWND window = FindWindow(nullptr, kToolCaption);
    if (!window)
        return 6;
    moveTo(window, 580, 20);
    vttest::settle(8);
    s.keep(window, "anot-tool-window");
    HWND view = run.view;

    // An arrow line, its end chosen in the sheet that a double click opens.
    s.press(annot::ID_TOOL_LINE);
    s.drag(view, {{15, 15}, {50, 35}, {90, 60}});
    s.press(annot::ID_TOOL_SELECT);
    s.sheet(
        [&] {
            s.doubleClick(view, {52, 36});
        },
        [](HWND sh) {
            HWND p = page(sh, 0);
            SendDlgItemMessage(p, kEnd, CB_SETCURSEL, 2, 0);
            SendMessage(p, WM_COMMAND, MAKEWPARAM(kEnd, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(p, kEnd)));
        },
        "anot-property-sheet");
    // A filled ellipse.
    s.press(annot::ID_TOOL_ELLIPSE);
    s.drag(view, {{110, 15}, {150, 40}, {185, 70}});
    s.sheet([&] { PostMessage(view, WM_COMMAND, 33209, 0); },
        [](HWND sh) { SendDlgItemMessage(page(sh, 0), kRadioBoth, BM_CLICK, 0, 0); });
    // A polygon: four clicks and a double click, closed in the sheet.
    s.press(annot::ID_TOOL_POLY);
    for (POINT p : std::vector<POINT> {{120, 85}, {185, 90}, {190, 135}, {150, 140}})
        s.click(view, p);
    s.doubleClick(view, {112, 125});
    s.sheet([&] { PostMessage(view, WM_COMMAND, 33209, 0); },
        [](HWND sh) { SendDlgItemMessage(page(sh, 0), kClosed, BM_CLICK, 0, 0); });
    // A text of two rows: the sheet opens when the box is drawn.
    s.press(annot::ID_TOOL_TEXT);
    s.sheet(
        [&] {
            s.drag(view, {{15, 80}, {60, 100}, {100, 120}});
        },
        [](HWND sh) { SetDlgItemText(page(sh, 0), kTextEdit, "Cell A\r\nrow 2"); });
    s.press(annot::ID_TOOL_SELECT);
    s.click(view, {150, 5}); // nothing there: the selection cleared
    const int shownAt1 = yellowIn(display, view);
    if (shownAt1 < 300)
        run.fail("the annotations do not show over the image");
    s.keep(GetParent(view), "anot-objects-zoom1");

    // The context menu of the image window with the annotation popup.
    {
        static std::string menuDisplay;
        static bool kept;
        menuDisplay = display;
        kept = false;
        static int ticks;
        ticks = 0;
        // The menu paints between the ticks: the annotation popup (its
        // first entry) is opened on the second, the picture taken on the
        // fourth.
        SetTimer(nullptr, 0, 500, [](HWND, UINT, UINT_PTR id, DWORD) {
            ++ticks;
            if (ticks == 2)
                vttest::runCommand("DISPLAY=" + menuDisplay + " xdotool key Down key Right >/dev/null 2>&1");
            if (ticks < 4)
                return;
            KillTimer(nullptr, id);
            vttest::XwdPicture pic;
            kept = screenWithMenus(menuDisplay, pic)
                && savePicture(pic, binFolder() + "/anot-screens", "anot-context-menu");
            vttest::runCommand("DISPLAY=" + menuDisplay + " xdotool key Escape key Escape >/dev/null 2>&1");
        });
        s.click(view, {150, 45}); // the ellipse selected: its commands offered
        s.click(view, {150, 45}, 3);
        vttest::settle(80);
        if (!kept)
            run.fail("the context menu was not kept as a picture");
    }

    // Zoom 4: the objects scale with the image; the line passes the image
    // point (20, 18) at either zoom.
    const auto onLine = [&] {
        vttest::XwdPicture pic;
        const POINT at = s.onScreen(view, {20, 18});
        return grab(display, pic) ? countColour(pic, RECT {at.x - 3, at.y - 3, at.x + 4, at.y + 4}, 0xFFFF00) : 0;
    };
    if (onLine() < 2)
        run.fail("the line does not pass its point at zoom 1");
    SendMessage(view, WM_COMMAND, ZoomCommandForFactor(4), 0);
    vttest::settle(6);
    MoveWindow(GetParent(view), 0, 0, 540, 380, TRUE);
    vttest::settle(10);
    if (onLine() < 2)
        run.fail("the line does not pass its point at zoom 4");
    s.keep(GetParent(view), "anot-objects-zoom4");
    SendMessage(view, WM_COMMAND, ZoomCommandForFactor(1), 0);
    vttest::settle(10);

    const std::string recorded = RecordedText();
    // Saved as TIFF, closed, opened again: the annotations come back.
    if (VtWsSaveAs(annotated.c_str(), "tif") != 0)
        run.fail("the annotated image was not saved");
    VtDocClose(view);
    vttest::settle(8);
    if (VtWsLoad(annotated.c_str(), "tif") < 0)
        run.fail("the annotated image did not open again");
    vttest::settle(10);
    HWND reopened = reinterpret_cast<HWND>(SendMessage(run.frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0));
    if (!reopened)
        return 7;
    InvalidateRect(reopened, nullptr, FALSE);
    vttest::settle(10);
    if (yellowIn(display, reopened) < shownAt1 / 2)
        run.fail("the reopened image does not show its annotations");
    s.keep(GetParent(reopened), "anot-reopened");

    // Burnt in from the tool window, after the question (answered Yes).
    run.entry(run.tool, run.frame, 0, 0, 0, 1, nullptr);
    vttest::settle(8);
    static bool asked;
    asked = false;
    SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                KillTimer(nullptr, id);
                asked = true;
                for (QAbstractButton* b : box->buttons())
                    if (box->buttonRole(b) == QMessageBox::YesRole)
                        b->click();
                return;
            }
    });
    s.press(annot::ID_BURN);
    vttest::settle(20);
    if (!asked)
        run.fail("the burn did not ask first");
    const CORIMG burntImage = static_cast<CORIMG>(SendMessage(run.frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
    const std::vector<BYTE> burnt = pixelsOf(burntImage);
    InvalidateRect(reopened, nullptr, FALSE);
    vttest::settle(10);
    s.keep(GetParent(reopened), "anot-burnt");

    // The recorded session replayed headless on the plain image, burnt.
    std::string body
        = "Sub Replay()\r\n Dim ret As Long, doc As Long\r\n doc = VtWsLoad(\"" + plain + "\", \"tif\")\r\n";
    std::istringstream in(recorded);
    int statements = 0;
    for (std::string line; std::getline(in, line);) {
        const size_t v = line.find("Vt");
        if (v == std::string::npos || line.find("VtAnShow", v) == v || line.find("VtWs", v) == v
            || line.find("VtDoc", v) == v)
            continue;
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        body += " ret = " + line.substr(v) + "\r\n";
        ++statements;
    }
    body += " ret = VtAnBurn()\r\n Print \"burn \" & CStr(ret)\r\n ret = VtWsSaveAs(\"" + replayed
        + "\", \"tif\")\r\n Print \"saved \" & CStr(ret)\r\nEnd Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    std::fprintf(stderr, "replayed %d statements: %s%s\n", statements, o.out.c_str(), o.err.c_str());
    if (o.out != "burn 0\nsaved 0\n")
        run.fail("the headless replay did not burn and save");
    if (VtWsLoad(replayed.c_str(), "tif") < 0) {
        run.fail("the replay's image does not open");
    } else {
        vttest::settle(6);
        const CORIMG replayImage = static_cast<CORIMG>(SendMessage(run.frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
        const std::vector<BYTE> again = pixelsOf(replayImage);
        const std::vector<BYTE> before = [&] {
            const CORIMG g = gradient();
            std::vector<BYTE> p = pixelsOf(g);
            CorImgFree(g);
            return p;
        }();
        int differ = 0, changed = 0;
        for (size_t i = 0; i < burnt.size() && i < again.size() && i < before.size(); ++i) {
            differ += burnt[i] != again[i];
            changed += burnt[i] != before[i];
        }
        std::fprintf(stderr, "burnt pixels: %d changed by the burn, %d differ from the replay's\n", changed, differ);
        if (burnt.size() != again.size() || differ != 0)
            run.fail("the burnt pixels differ from those of the headless replay");
        if (changed < 500)
            run.fail("the burn changed too few pixels");
    }
    return run.result();
}

TOOL_SCREEN_TEST(AnnotationOnX11, DrawnSavedReopenedAndBurntAsTheHeadlessReplay, annotateOnScreen)

} // namespace anotscreen
