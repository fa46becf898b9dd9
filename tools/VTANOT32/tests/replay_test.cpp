// A session of the user's with the mouse, the tool window and the property
// sheet, recorded and replayed on a fresh image as a BASIC macro run
// headless: the replay gives every object the points and attributes the
// user left it with.
#include "anotwin_fixture.h"

#include "batch_run.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace anotwintest {
namespace {

// The property sheet's pages and controls (the overlay library's).
enum : int {
    kLinePage = 0,
    kRadioBoth = 1029,
    kWidth = 1022,
    kEnd = 1036,
    kClosed = 1037,
};

// Attributes read back for every object (VtAnGet), and those of text boxes
// and polylines only.
constexpr int kCommonAttributes[] = {1, 2, 4, 5, 6, 7, 8, 9};
constexpr int kTextAttributes[] = {3, 11, 12, 13, 15, 16, 17, 18};

class Replay : public AnnotInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start());
        view = openImage();
        ASSERT_NO_FATAL_FAILURE(openFromMenu());
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setPopupMenuResponder(nullptr);
        finish();
    }

    // The tool's button pressed unless its tool is on already.
    static void tool(UINT command)
    {
        if (!checked(command))
            press(command);
    }
    // Properties of the selected object from the image window's context
    // menu, the sheet's line page edited by `edit`, then OK.
    void properties(POINT at, const std::function<void(HWND page)>& edit) const
    {
        vtsys::harness::setDialogResponder([&](HWND sheet) {
            SendMessage(sheet, appfw::PSM_SETCURSEL, kLinePage, 0);
            edit(currentPage(sheet));
            SendDlgItemMessage(sheet, IDOK, BM_CLICK, 0, 0);
        });
        vtsys::harness::setPopupMenuResponder([](HMENU) -> UINT { return 33209; });
        const POINT p = toClient(view, at);
        vtsys::harness::click(view, p.x, p.y, 1);
        vtsys::harness::pumpPending();
        vtsys::harness::setPopupMenuResponder(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
    }
    static void pressIn(HWND page, int id) { SendDlgItemMessage(page, id, BM_CLICK, 0, 0); }
    static void chooseIn(HWND page, int id, int index)
    {
        SendDlgItemMessage(page, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    static void typeIn(HWND page, int id, const char* text)
    {
        SetDlgItemText(page, id, text);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }

    // Every object of the active image as the commands read it: kind,
    // points, attributes and text, one line each.
    static std::string describe()
    {
        std::string out;
        LONG count = 0;
        EXPECT_EQ(VtAnGet(100, &count), 0);
        for (LONG i = 0; i < count; ++i) {
            LONG index = i;
            const LONG id = VtAnGet(101, &index);
            EXPECT_EQ(VtAnActivateObjID(id), 0);
            LONG kind = 0, n = 0;
            VtAnGet(104, &kind);
            VtAnGet(21, &n);
            std::vector<LONG> points(static_cast<size_t>(2 * n));
            VtAnGet(22, points.data());
            out += "kind " + std::to_string(kind) + " points";
            for (LONG p : points)
                out += " " + std::to_string(p);
            out += " attributes";
            const auto attribute = [&](int code) {
                LONG v = 0;
                const LONG r = VtAnGet(code, &v);
                out += " " + (r == 0 ? std::to_string(v) : "-");
            };
            for (int code : kCommonAttributes)
                attribute(code);
            if (kind == 6)
                attribute(10);
            if (kind == 5) {
                for (int code : kTextAttributes)
                    attribute(code);
                std::vector<char> text(4096);
                VtAnGet(20, text.data());
                // Rows as the macro language ends them (the edit control
                // gave CR LF, the replay Chr$(10)).
                std::string rows(text.data());
                rows.erase(std::remove(rows.begin(), rows.end(), '\r'), rows.end());
                out += " text " + rows;
            }
            out += "\n";
        }
        return out;
    }

    HWND view = nullptr;
};

// The same description made by a macro.
const char* kDescribe = "Sub Describe()\r\n"
                        " Dim count As Long, i As Long, index As Long, id As Long, r As Long, v As Long\r\n"
                        " Dim kind As Long, n As Long, j As Long, s As String, t As String\r\n"
                        " Dim p(5100) As VtPoint\r\n"
                        " r = VtAnGet(100, count)\r\n"
                        " For i = 0 To count - 1\r\n"
                        "  index = i\r\n"
                        "  id = VtAnGet(101, index)\r\n"
                        "  r = VtAnActivateObjID(id)\r\n"
                        "  r = VtAnGet(104, kind)\r\n"
                        "  r = VtAnGet(21, n)\r\n"
                        "  r = VtAnGet(22, p(0))\r\n"
                        "  s = \"kind \" & CStr(kind) & \" points\"\r\n"
                        "  For j = 0 To n - 1\r\n"
                        "   s = s & \" \" & CStr(p(j).x) & \" \" & CStr(p(j).y)\r\n"
                        "  Next j\r\n"
                        "  s = s & \" attributes\"\r\n"
                        "  s = s & Attr(1) & Attr(2) & Attr(4) & Attr(5) & Attr(6) & Attr(7) & Attr(8) & Attr(9)\r\n"
                        "  If kind = 6 Then s = s & Attr(10)\r\n"
                        "  If kind = 5 Then\r\n"
                        "   s = s & Attr(3) & Attr(11) & Attr(12) & Attr(13) & Attr(15) & Attr(16) & Attr(17) & "
                        "Attr(18)\r\n"
                        "   t = Space$(4096)\r\n"
                        "   r = VtAnGet(20, t)\r\n"
                        "   If InStr(t, Chr$(0)) > 0 Then t = Left$(t, InStr(t, Chr$(0)) - 1)\r\n"
                        "   s = s & \" text \" & t\r\n"
                        "  End If\r\n"
                        "  Print s\r\n"
                        " Next i\r\n"
                        "End Sub\r\n"
                        "Function Attr(ByVal code As Long) As String\r\n"
                        " Dim v As Long, r As Long\r\n"
                        " r = VtAnGet(code, v)\r\n"
                        " If r = 0 Then Attr = \" \" & CStr(v) Else Attr = \" -\"\r\n"
                        "End Function\r\n";

TEST_F(Replay, ARecordedSessionReplaysHeadlessToTheSameObjects)
{
    takeStatements();
    // A rectangle, moved with the select tool and one corner dragged.
    tool(annot::ID_TOOL_RECT);
    drag(view, {{20, 20}, {45, 35}, {70, 50}});
    tool(annot::ID_TOOL_SELECT);
    drag(view, {{20, 35}, {25, 40}, {30, 45}});
    drag(view, {{80, 60}, {90, 65}});
    // A filled ellipse with a wider outline.
    tool(annot::ID_TOOL_ELLIPSE);
    drag(view, {{100, 20}, {150, 60}});
    properties({125, 40}, [](HWND page) {
        pressIn(page, kRadioBoth);
        typeIn(page, kWidth, "3");
    });
    // A line ending in a large arrow.
    tool(annot::ID_TOOL_LINE);
    drag(view, {{20, 80}, {60, 100}, {100, 120}});
    properties({60, 100}, [](HWND page) { chooseIn(page, kEnd, 2); });
    // A polygon: five clicks, closed in the sheet.
    tool(annot::ID_TOOL_POLY);
    for (POINT p : std::vector<POINT> {{120, 80}, {180, 85}, {190, 130}, {150, 140}})
        clickAt(view, p);
    doubleClickAt(view, {115, 120});
    properties({150, 140}, [](HWND page) { pressIn(page, kClosed); });
    // A long free-hand polyline.
    std::vector<POINT> path;
    for (int i = 0; i < 3000; ++i)
        path.push_back(POINT {5 + i % 150, 125 + i / 150});
    tool(annot::ID_TOOL_POLY);
    drag(view, path);
    doubleClickAt(view, path.back());
    // A text of two rows.
    tool(annot::ID_TOOL_TEXT);
    vtsys::harness::setDialogResponder([](HWND sheet) {
        SetDlgItemText(currentPage(sheet), kSheetTextEdit, "Cell 1\r\n50% \"done\"");
        SendDlgItemMessage(sheet, IDOK, BM_CLICK, 0, 0);
    });
    drag(view, {{30, 60}, {90, 75}});
    vtsys::harness::setDialogResponder(nullptr);
    tool(annot::ID_TOOL_SELECT);

    const std::vector<std::string> session = takeStatements();
    const std::string left = describe();
    ASSERT_GE(std::count(left.begin(), left.end(), '\n'), 6) << left;
    std::string statements;
    for (const std::string& s : session)
        if (s.rfind("VtAnShow", 0) != 0)
            statements += s + "\n";
    for (const char* expected : {"VtAnSet(GO_ATTR_RECTSTYLE, GO_RECTSTYLE_BORDER_FILL)", "VtAnSet(GO_ATTR_PENWIDTH, 3)",
             "VtAnSet(GO_ATTR_LINEEND, GO_LINEEND_LARGEARROW)", "VtAnSet(GO_ATTR_CONNECT, 1)",
             "VtAnPolyAddPtArray(Pts(0), 3000)", "VtAnAddText(Chr$(10))"})
        EXPECT_NE(statements.find(expected), std::string::npos) << expected << "\n" << statements;

    std::string body = "Sub Replay()\r\n Dim ret As Long, doc As Long\r\n doc = VtWsCreate(200, 150, 72, IMC_GRAY)\r\n";
    int line = 0;
    for (const std::string& s : session)
        if (s.rfind("VtAnShow", 0) != 0)
            body += " ret = " + s + "\r\n If ret < 0 Then Print \"statement " + std::to_string(++line)
                + " failed \" & CStr(ret)\r\n";
    body += " Describe\r\nEnd Sub\r\n";
    body += kDescribe;
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, left) << o.err;
}

} // namespace
} // namespace anotwintest
