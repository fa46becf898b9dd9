// What the annotation tool records while the user draws with the mouse
// and edits in the property sheet: the statements of each gesture, and
// nothing for the moves in between.
#include "anotwin_fixture.h"

#include <algorithm>
#include <functional>

namespace anotwintest {
namespace {

using Statements = std::vector<std::string>;

class Recording : public AnnotInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start());
        view = openImage();
        ASSERT_NO_FATAL_FAILURE(openFromMenu());
        takeStatements();
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        finish();
    }

    // A polyline of the vertices: a click on each, a double click on the last.
    void clickPolyline(const std::vector<POINT>& vertices) const
    {
        for (size_t i = 0; i + 1 < vertices.size(); ++i)
            clickAt(view, vertices[i]);
        doubleClickAt(view, vertices.back());
    }
    // A text box dragged from `from` to `to`; the sheet that opens gets
    // `text` typed into it and is confirmed.
    void textBox(POINT from, POINT to, const std::string& text) const
    {
        vtsys::harness::setDialogResponder([text](HWND sheet) {
            SetDlgItemText(currentPage(sheet), kSheetTextEdit, text.c_str());
            SendDlgItemMessage(sheet, IDOK, BM_CLICK, 0, 0);
        });
        drag(view, {from, to});
        vtsys::harness::setDialogResponder(nullptr);
    }

    HWND view = nullptr;
};

std::string pairs(const std::vector<POINT>& points, size_t from, size_t to)
{
    std::string s;
    for (size_t i = from; i < to; ++i)
        s += (s.empty() ? "" : " ") + std::to_string(points[i].x) + " " + std::to_string(points[i].y);
    return s;
}

// Each gesture of the user and what it records: the statements that make
// the object, place it and give it its shape or text.
TEST_F(Recording, EachGestureRecordsTheStatementsThatRepeatIt)
{
    std::vector<POINT> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.push_back(POINT {10 + i * 10, 100 + (i % 2) * 10});
    struct Case {
        const char* what;
        UINT tool;
        std::function<void()> gesture;
        Statements expected;
    };
    const Case cases[] = {
        {"a rectangle dragged: its corners, nothing for the drag between", annot::ID_TOOL_RECT,
            [&] {
                drag(view, {{20, 30}, {40, 45}, {60, 55}, {70, 60}, {80, 70}});
            },
            {"VtAnCreateObj(GO_OBJ_RECT)", "VtAnMove(0, 20, 30)", "VtAnMove(5, 80, 70)"}},
        {"an ellipse dragged up and left: handle 5 where the button went up", annot::ID_TOOL_ELLIPSE,
            [&] {
                drag(view, {{90, 80}, {70, 60}, {50, 40}});
            },
            {"VtAnCreateObj(GO_OBJ_ELLIPSE)", "VtAnMove(0, 90, 80)", "VtAnMove(5, 50, 40)"}},
        {"a line", annot::ID_TOOL_LINE,
            [&] {
                drag(view, {{15, 20}, {100, 25}});
            },
            {"VtAnCreateObj(GO_OBJ_LINE)", "VtAnMove(0, 15, 20)", "VtAnMove(2, 100, 25)"}},
        {"a polyline of 12 vertices: five pairs a statement", annot::ID_TOOL_POLY, [&] { clickPolyline(twelve); },
            {"VtAnCreateObj(GO_OBJ_POLY)", "VtListPts(Pts(0), \"" + pairs(twelve, 0, 5) + "\")",
                "VtMorePts(\"" + pairs(twelve, 5, 10) + "\")", "VtMorePts(\"" + pairs(twelve, 10, 12) + "\")",
                "VtAnPolyAddPtArray(Pts(0), 12)"}},
        {"a text of two rows", annot::ID_TOOL_TEXT,
            [&] {
                textBox({30, 40}, {120, 80}, "first row\r\nsecond");
            },
            {"VtAnCreateObj(GO_OBJ_TEXT)", "VtAnMove(0, 30, 40)", "VtAnText(\"first row\")", "VtAnAddText(Chr$(10))",
                "VtAnAddText(\"second\")", "VtAnMove(5, "}},
        {"a text of one row with quotes", annot::ID_TOOL_TEXT,
            [&] {
                textBox({30, 40}, {120, 80}, "say \"cell\"");
            },
            {"VtAnCreateObj(GO_OBJ_TEXT)", "VtAnMove(0, 30, 40)", "VtAnText(\"say \"\"cell\"\"\")", "VtAnMove(5, "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!checked(c.tool))
            press(c.tool);
        takeStatements();
        c.gesture();
        Statements got = takeStatements();
        // A text box follows its text (auto-size): its last corner is the
        // text's, not where the button went up.
        if (c.tool == annot::ID_TOOL_TEXT && !got.empty() && got.back().rfind("VtAnMove(5, ", 0) == 0)
            got.back() = "VtAnMove(5, ";
        EXPECT_EQ(got, c.expected);
        press(annot::ID_DELETE_ALL);
        takeStatements();
    }
}

// Fault: a long polyline drawn free hand was recorded with every third
// vertex (beyond 2048), so that its replay drew another shape.  Every
// vertex is recorded now, five to a statement.
TEST_F(Recording, AFreeHandPolylineOf5000VerticesRecordsEveryVertex)
{
    std::vector<POINT> path;
    for (int i = 0; i < 5000; ++i)
        path.push_back(POINT {10 + i % 100, 10 + i / 100});
    press(annot::ID_TOOL_POLY);
    takeStatements();
    drag(view, path);
    doubleClickAt(view, path.back());
    const Statements s = takeStatements();
    ASSERT_EQ(s.size(), 1u + 1000u + 1u);
    EXPECT_EQ(s.front(), "VtAnCreateObj(GO_OBJ_POLY)");
    EXPECT_EQ(s[1], "VtListPts(Pts(0), \"" + pairs(path, 0, 5) + "\")");
    for (size_t k = 1; k < 1000; ++k)
        ASSERT_EQ(s[1 + k], "VtMorePts(\"" + pairs(path, 5 * k, 5 * k + 5) + "\")") << k;
    EXPECT_EQ(s.back(), "VtAnPolyAddPtArray(Pts(0), 5000)");
}

// Fault: a text reached the recording as a format, so that "%d" or "%s"
// in it became something else.  It is recorded as the user typed it.
TEST_F(Recording, PercentSignsOfATextAreRecordedAsTyped)
{
    press(annot::ID_TOOL_TEXT);
    takeStatements();
    textBox({30, 40}, {120, 80}, "50%d of %s %n 100%");
    const Statements s = takeStatements();
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[2], "VtAnText(\"50%d of %s %n 100%\")");
}

// The sheet's outline and fill of a text box: a fill without outline is
// recorded by its constant; neither outline nor fill (3, the transparent
// box) has no statement and records nothing.
TEST_F(Recording, ATransparentTextBoxRecordsNoOutlineAndFill)
{
    press(annot::ID_TOOL_TEXT);
    textBox({30, 40}, {120, 80}, "cells");
    LONG style = -1;
    ASSERT_EQ(VtAnGet(6, &style), 0);
    ASSERT_EQ(style, 3) << "a new text box is transparent";
    const auto toggleTransparent = [&] {
        vtsys::harness::setDialogResponder([](HWND sheet) {
            SendMessage(sheet, appfw::PSM_SETCURSEL, 1, 0);
            SendDlgItemMessage(currentPage(sheet), kSheetTransparent, BM_CLICK, 0, 0);
            SendDlgItemMessage(sheet, IDOK, BM_CLICK, 0, 0);
        });
        vtsys::harness::setPopupMenuResponder([](HMENU) -> UINT { return 33209; });
        const POINT p = toClient(view, {40, 45});
        vtsys::harness::click(view, p.x, p.y, 1);
        vtsys::harness::pumpPending();
        vtsys::harness::setPopupMenuResponder(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
    };
    takeStatements();
    toggleTransparent();
    ASSERT_EQ(VtAnGet(6, &style), 0);
    EXPECT_EQ(style, 2);
    const Statements filled = takeStatements();
    EXPECT_NE(std::find(filled.begin(), filled.end(), "VtAnSet(GO_ATTR_RECTSTYLE, GO_RECTSTYLE_NOBORDER_FILL)"),
        filled.end());
    toggleTransparent();
    ASSERT_EQ(VtAnGet(6, &style), 0);
    EXPECT_EQ(style, 3);
    for (const std::string& st : takeStatements())
        EXPECT_EQ(st.find("GO_ATTR_RECTSTYLE"), std::string::npos) << st;
}

// A selection while an object is still being made records nothing, and
// makes it the active object all the same.
TEST_F(Recording, ASelectionDuringCreationRecordsNothingButActivates)
{
    press(annot::ID_TOOL_POLY);
    takeStatements();
    clickAt(view, {20, 20});
    clickAt(view, {60, 30});
    EXPECT_EQ(takeStatements(), Statements {});
    LONG kind = 0;
    EXPECT_EQ(VtAnGet(104, &kind), 0);
    EXPECT_EQ(kind, 6);
    doubleClickAt(view, {80, 70});
    const Statements s = takeStatements();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.front(), "VtAnCreateObj(GO_OBJ_POLY)");
}

// Every parameter change of an object is recorded as the attribute
// statement that makes it, the value by its constant where the macro
// language has one; a change the language cannot say records nothing.
// (The changes are made here by the commands; the notifications they
// cause are the same as the property sheet's.)
TEST_F(Recording, ParameterChangesRecordTheirAttributeStatements)
{
    struct Case {
        LONG kind;
        LONG attribute, value;
        const char* expected; // null: nothing
    };
    const Case cases[] = {
        {2, 1, 255, "VtAnSet(GO_ATTR_PENCOLOR, 255)"},
        {2, 2, 0x123456, "VtAnSet(GO_ATTR_BRUSHCOLOR, 1193046)"},
        {2, 4, 7, "VtAnSet(GO_ATTR_PENWIDTH, 7)"},
        {2, 5, 2, "VtAnSet(GO_ATTR_PENSTYLE, GO_PENSTYLE_DOT)"},
        {2, 5, 4, "VtAnSet(GO_ATTR_PENSTYLE, GO_PENSTYLE_DASHDOTDOT)"},
        {2, 6, 1, "VtAnSet(GO_ATTR_RECTSTYLE, GO_RECTSTYLE_BORDER_FILL)"},
        {2, 6, 2, "VtAnSet(GO_ATTR_RECTSTYLE, GO_RECTSTYLE_NOBORDER_FILL)"},
        {2, 6, 3, nullptr},
        {2, 9, 0, "VtAnSet(GO_ATTR_ZOOM, 0)"},
        {1, 7, 5, "VtAnSet(GO_ATTR_LINESTART, GO_LINEEND_CIRCLE)"},
        {1, 8, 7, "VtAnSet(GO_ATTR_LINEEND, GO_LINEEND_LARGETICKMARK)"},
        {6, 10, 1, "VtAnSet(GO_ATTR_CONNECT, 1)"},
        {5, 3, 65280, "VtAnSet(GO_ATTR_TEXTCOLOR, 65280)"},
        {5, 11, 1, "VtAnSet(GO_ATTR_TEXTWORDWRAP, 1)"},
        {5, 12, 1, "VtAnSet(GO_ATTR_TEXTCENTERED, 1)"},
        {5, 15, 33, "VtAnSet(GO_ATTR_FONTSIZE, 33)"},
        {5, 16, 700, "VtAnSet(GO_ATTR_FONTBOLD, 700)"},
        {5, 17, 1, "VtAnSet(GO_ATTR_FONTITALIC, 1)"},
        {5, 18, 1, "VtAnSet(GO_ATTR_FONTUNDERLINE, 1)"},
        {5, 6, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.attribute) + " " + std::to_string(c.value));
        ASSERT_GT(VtAnCreateObj(c.kind), 0);
        if (c.kind == 6) {
            const LONG points[] = {10, 10, 50, 10, 30, 40};
            ASSERT_EQ(VtAnPolyAddPtArray(points, 3), 0);
        }
        if (c.kind == 5 && c.attribute == 6) {
            ASSERT_EQ(VtAnSet(6, 2), 0); // from fill only to neither
        }
        takeStatements();
        ASSERT_EQ(VtAnSet(c.attribute, c.value), 0);
        const Statements s = takeStatements();
        if (c.expected)
            EXPECT_EQ(s, Statements {c.expected});
        else
            EXPECT_EQ(s, Statements {});
    }
}

// A font face is recorded as it is, percent signs and all.
TEST_F(Recording, AFontFaceIsRecordedAsItIs)
{
    ASSERT_GT(VtAnCreateObj(5), 0);
    takeStatements();
    ASSERT_EQ(VtAnSetFontName("Face %s %d"), 0);
    const Statements s = takeStatements();
    EXPECT_NE(std::find(s.begin(), s.end(), "VtAnSetFontName(\"Face %s %d\")"), s.end());
}

} // namespace
} // namespace anotwintest
