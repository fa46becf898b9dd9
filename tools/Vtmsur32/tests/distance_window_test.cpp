// The distance tool's window "距離測定" in the program on the offscreen
// platform: opened from its menu entry with the line tool armed, each
// toolbar button with what it does to the tools and the distances and the
// statement it records, the colour box's items and the colour it gives
// every distance of every image, the window following the active image,
// and the properties dialog a double click on a selected distance opens.
#include "distance_tool_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace distancewindow {
namespace {

using namespace distancetest;
namespace harness = vtsys::harness;

using DistanceWindow = DistanceTool;

TEST_F(DistanceWindow, OpeningArmsTheLineToolAndTheButtonsTurnToolsOnAndOff)
{
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    char caption[64] = {};
    GetWindowText(window, caption, sizeof caption);
    EXPECT_STREQ(caption, "距離測定");
    EXPECT_TRUE(task->drawMode);
    EXPECT_TRUE(pressed(kDraw));
    EXPECT_FALSE(pressed(kSelect));
    EXPECT_FALSE(enabled(kDeleteSelected)) << "deleting the selection needs the arrow";
    EXPECT_FALSE(enabled(kDeleteAll)) << "no distances yet";
    EXPECT_TRUE(statements().empty()) << "opening records nothing";

    // Each press: the modes, the buttons and the statement.
    struct Step {
        int button;
        bool draw, select;
        const char* statement;
    };
    const Step steps[] = {
        {kDraw, false, false, "VtDistTool(MEAS_NONE)"},
        {kDraw, true, false, "VtDistTool(MEAS_DIST)"},
        {kSelect, false, true, "VtDistTool(MEAS_SELECT)"},
        {kSelect, false, false, "VtDistTool(MEAS_NONE)"},
        {kSelect, false, true, "VtDistTool(MEAS_SELECT)"},
        {kDraw, true, false, "VtDistTool(MEAS_DIST)"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.statement);
        click(s.button);
        EXPECT_EQ(task->drawMode, s.draw);
        EXPECT_EQ(task->selectMode, s.select);
        EXPECT_EQ(pressed(kDraw), s.draw);
        EXPECT_EQ(pressed(kSelect), s.select);
        EXPECT_EQ(enabled(kDeleteSelected), s.select);
        EXPECT_EQ(statements(), (std::vector<std::string> {s.statement}));
    }
    // With the line tool armed the pointer draws a distance; without it
    // the same drag draws nothing.
    drag(view, {10, 10}, {40, 10});
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(enabled(kDeleteAll));
    click(kDraw);
    statements();
    drag(view, {10, 60}, {40, 100});
    EXPECT_EQ(count(), 1);
    EXPECT_TRUE(statements().empty()) << "drawing records nothing";

    // Escape and the close box put the tool down and record it; the close
    // box also hides the window.
    click(kDraw);
    statements();
    SendMessage(window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(task->drawMode);
    EXPECT_EQ(statements(), (std::vector<std::string> {"VtDistTool(MEAS_NONE)"}));
    click(kSelect);
    statements();
    SendMessage(window, WM_CLOSE, 0, 0);
    harness::pumpPending();
    EXPECT_FALSE(task->selectMode);
    EXPECT_EQ(statements(), (std::vector<std::string> {"VtDistTool(MEAS_NONE)"}));
    EXPECT_FALSE(IsWindow(window) && IsWindowVisible(window));
}

TEST_F(DistanceWindow, DeletingTheSelectionRecordsTagOrAllAndReArmsTheArrow)
{
    ASSERT_NE(openWindow(), nullptr);
    drawThree(view);
    ASSERT_EQ(count(), 3);
    EXPECT_NEAR(length(1), 50.0, 1e-4);
    click(kSelect);
    statements();
    // A click on the second distance with the arrow selects it and records
    // the selection with its index.
    clickAt(view, {25, 80});
    EXPECT_EQ(statements(), (std::vector<std::string> {"VtDistTag(1, 1)"}));
    click(kDeleteSelected);
    EXPECT_EQ(count(), 2);
    EXPECT_NEAR(length(0), 30.0, 1e-4);
    EXPECT_NEAR(length(1), 100.0, 1e-4);
    EXPECT_EQ(statements(), (std::vector<std::string> {"VtDistDelete(MEAS_TAG)"}));
    EXPECT_TRUE(task->selectMode) << "the arrow is armed again";
    EXPECT_TRUE(pressed(kSelect));
    // Every distance selected: the deletion records MEAS_ALL.
    ASSERT_EQ(tag(-1, 1), 0);
    statements();
    click(kDeleteSelected);
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(statements(), (std::vector<std::string> {"VtDistDelete(MEAS_ALL)"}));
    EXPECT_FALSE(enabled(kDeleteAll));
    // Nothing selected: nothing deleted, nothing recorded.
    click(kDeleteSelected);
    EXPECT_TRUE(statements().empty());
}

TEST_F(DistanceWindow, DeleteAllAsksFirstAndNoKeepsTheDistances)
{
    ASSERT_NE(openWindow(), nullptr);
    drawThree(view);
    ASSERT_EQ(count(), 3);
    statements();
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        harness::clearShownMessageBoxes();
        harness::setMessageBoxResponder([answer](const harness::ShownMessageBox&) { return answer; });
        click(kDeleteAll);
        ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
        EXPECT_EQ(harness::shownMessageBoxes()[0].text, "距離データの測定値を全て削除しますか？");
        EXPECT_EQ(harness::shownMessageBoxes()[0].type & 0x0F, static_cast<UINT>(MB_YESNO));
        if (answer == IDNO) {
            EXPECT_EQ(count(), 3);
            EXPECT_TRUE(statements().empty());
            EXPECT_TRUE(task->drawMode) << "the tool stays as it was";
        } else {
            EXPECT_EQ(count(), 0);
            EXPECT_EQ(statements(), (std::vector<std::string> {"VtDistDelete(MEAS_ALL)"}));
            EXPECT_TRUE(task->selectMode);
            EXPECT_FALSE(enabled(kDeleteAll));
        }
    }
}

TEST_F(DistanceWindow, TheColourBoxOffersEightColoursAndTheCurrentOne)
{
    struct Case {
        const char* name;
        int stored; // -1: nothing stored
        std::vector<COLORREF> items;
        int selected;
    };
    const std::vector<COLORREF> eight = {255, 0xFF00, 0xFF0000, 0xFFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF, 0};
    auto with = [&](COLORREF c) {
        std::vector<COLORREF> v = eight;
        v.push_back(c);
        return v;
    };
    const Case cases[] = {
        {"first start: yellow added once more", -1, with(0xFFFF), 8},
        {"a colour of the box added once more", 0xFF00FF, with(0xFF00FF), 8},
        {"a colour of its own", 0x123456, with(0x123456), 8},
        {"black: the eighth item", 0, eight, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtmsur::DropDistanceTask();
        WritePrivateProfileString("Distances", nullptr, nullptr, ini.c_str());
        if (c.stored >= 0)
            CkSetting(frame, "Distances").SetInt("DistanceColor", c.stored);
        ASSERT_NE(openWindow(), nullptr);
        const HWND box = item(kColourBox);
        std::vector<COLORREF> items;
        const int n = static_cast<int>(SendMessage(box, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i)
            items.push_back(static_cast<COLORREF>(SendMessage(box, CB_GETITEMDATA, i, 0)));
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(SendMessage(box, CB_GETCURSEL, 0, 0), c.selected);
    }
}

TEST_F(DistanceWindow, AColourChosenColoursEveryDistanceOfEveryImageAndIsRecorded)
{
    ASSERT_NE(openWindow(), nullptr);
    drag(view, {10, 10}, {40, 10});
    const HWND second = newImage(120, 100);
    ASSERT_NE(second, nullptr);
    drag(second, {10, 60}, {40, 100});
    drag(second, {50, 20}, {50, 80});
    ASSERT_EQ(lines(view).size(), 1u);
    ASSERT_EQ(lines(second).size(), 2u);
    statements();
    struct Case {
        int index;
        COLORREF colour;
        const char* statement;
    };
    const Case cases[] = {
        {1, 0x00FF00, "VtDistSetLong(DIST_COLOR, RGB(0, 255, 0))"},
        {2, 0xFF0000, "VtDistSetLong(DIST_COLOR, RGB(0, 0, 255))"},
        {0, 0x0000FF, "VtDistSetLong(DIST_COLOR, RGB(255, 0, 0))"},
        {7, 0x000000, "VtDistSetLong(DIST_COLOR, RGB(0, 0, 0))"},
    };
    const HWND box = item(kColourBox);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(c.index), 0);
        SendMessage(window, WM_COMMAND, MAKEWPARAM(kColourBox, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box));
        EXPECT_EQ(statements(), (std::vector<std::string> {c.statement}));
        EXPECT_EQ(task->settings.color, c.colour);
        LONG read = -1;
        ASSERT_EQ(getLong(1, read), 0);
        EXPECT_EQ(static_cast<COLORREF>(read), c.colour);
        for (HWND on : {view, second})
            for (CkGraphObj* o : lines(on)) {
                ASSERT_NE(o, nullptr);
                EXPECT_EQ(o->GetPenColor(), c.colour);
                ASSERT_NE(o->GetLabelObj(), nullptr);
                EXPECT_EQ(static_cast<CkGraphObjText*>(o->GetLabelObj())->GetTextColor(), c.colour);
            }
    }
    // A line drawn next takes the colour.
    activate(view);
    drag(view, {100, 100}, {160, 100});
    ASSERT_EQ(lines(view).size(), 2u);
    EXPECT_EQ(lines(view)[1]->GetPenColor(), 0u);
    // A colour set by a command shows in the box.
    ASSERT_EQ(setLong(1, 0xFF00FF), 0);
    const LRESULT at = SendMessage(box, CB_GETCURSEL, 0, 0);
    EXPECT_EQ(static_cast<COLORREF>(SendMessage(box, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)), 0xFF00FFu);
}

TEST_F(DistanceWindow, TheSwatchesShowEachItemsColourInsideTheWindowColour)
{
    ASSERT_NE(openWindow(), nullptr);
    // Item 2 (blue) drawn into a bitmap: the window colour at the edge, the
    // item's colour 3 pixels in; selected, a black frame 1 pixel in.
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 40, 16);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ was = SelectObject(dc, bitmap);
    const COLORREF windowColour = GetSysColor(COLOR_WINDOW);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "plain");
        DRAWITEMSTRUCT d {};
        d.CtlType = ODT_COMBOBOX;
        d.CtlID = kColourBox;
        d.itemID = 2;
        d.itemAction = ODA_DRAWENTIRE;
        d.itemState = selected ? ODS_SELECTED : 0;
        d.hwndItem = item(kColourBox);
        d.hDC = dc;
        d.rcItem = {0, 0, 40, 16};
        d.itemData = 0xFF0000;
        SendMessage(window, WM_DRAWITEM, kColourBox, reinterpret_cast<LPARAM>(&d));
        EXPECT_EQ(GetPixel(dc, 0, 0), windowColour);
        EXPECT_EQ(GetPixel(dc, 2, 8), windowColour);
        EXPECT_EQ(GetPixel(dc, 3, 3), 0xFF0000u);
        EXPECT_EQ(GetPixel(dc, 20, 8), 0xFF0000u);
        EXPECT_EQ(GetPixel(dc, 36, 12), 0xFF0000u);
        EXPECT_EQ(GetPixel(dc, 1, 1), selected ? 0u : windowColour);
        EXPECT_EQ(GetPixel(dc, 38, 14), selected ? 0u : windowColour);
    }
    SelectObject(dc, was);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST_F(DistanceWindow, TheWindowFollowsTheActiveImage)
{
    ASSERT_NE(openWindow(), nullptr);
    drawThree(view);
    vtmsur::MeasurementDocument* first = task->currentSet;
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->Count(), 3);
    // A second image, activated while the line tool is armed: its own set,
    // empty; delete-all disabled.
    const HWND second = newImage(120, 100);
    activate(second);
    EXPECT_EQ(task->activeWindow, second);
    ASSERT_NE(task->currentSet, nullptr);
    EXPECT_NE(task->currentSet, first);
    EXPECT_EQ(count(), 0);
    EXPECT_FALSE(enabled(kDeleteAll));
    // The pointer draws on the image now active.
    drag(second, {10, 10}, {10, 50});
    EXPECT_EQ(count(), 1);
    EXPECT_NEAR(length(0), 40.0, 1e-4);
    activate(view);
    EXPECT_EQ(task->currentSet, first);
    EXPECT_EQ(count(), 3);
    EXPECT_TRUE(enabled(kDeleteAll));
    // Active again, the first image takes the pointer again.
    drag(view, {100, 150}, {160, 150});
    EXPECT_EQ(count(), 4);
    // Without a tool armed an image without distances gets no set: the
    // buttons are released and the commands find no distances.
    click(kDraw);
    const HWND third = newImage(80, 80);
    activate(third);
    EXPECT_EQ(task->currentSet, nullptr);
    EXPECT_FALSE(pressed(kDraw));
    EXPECT_FALSE(enabled(kDeleteAll));
    EXPECT_EQ(remove(-1), -10);
    activate(second);
    EXPECT_EQ(count(), 1);
}

// ---- The properties dialog ----

TEST_F(DistanceWindow, ADoubleClickOnOneSelectedDistanceEditsItsNameAndTheSettings)
{
    ASSERT_NE(openWindow(), nullptr);
    drawThree(view);
    click(kSelect);
    clickAt(view, {25, 80});
    statements();
    std::string shownName;
    bool nameEnabled = false;
    harness::clearShownDialogs();
    harness::setDialogResponder([&](HWND dialog) {
        char text[64] = {};
        GetDlgItemText(dialog, kPropName, text, sizeof text);
        shownName = text;
        nameEnabled = IsWindowEnabled(GetDlgItem(dialog, kPropName)) != FALSE;
        EXPECT_EQ(GetDlgItemInt(dialog, kPropDigits, nullptr, FALSE), 7u);
        EXPECT_EQ(GetDlgItemInt(dialog, kPropWidth, nullptr, FALSE), 1u);
        SetDlgItemText(dialog, kPropName, "Gap \"B\"");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPropName, EN_CHANGE), 0);
        SetDlgItemText(dialog, kPropDigits, "4");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPropDigits, EN_CHANGE), 0);
        SetDlgItemText(dialog, kPropWidth, "3");
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPropWidth, EN_CHANGE), 0);
        CheckDlgButton(dialog, kPropShowName, BST_UNCHECKED);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPropShowName, BN_CLICKED), 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    const POINT p = toClient(view, {25, 80});
    harness::doubleClick(view, p.x, p.y);
    harness::pumpPending();
    ASSERT_EQ(harness::shownDialogs().size(), 1u) << "the double click opens the dialog";
    EXPECT_EQ(harness::shownDialogs()[0], "距離測定図形のプロパティを編集");
    EXPECT_EQ(shownName, "D2");
    EXPECT_TRUE(nameEnabled);
    EXPECT_EQ(task->settings.digits, 4);
    EXPECT_EQ(task->settings.lineWidth, 3);
    EXPECT_FALSE(task->settings.showName);
    EXPECT_EQ(name(1), "Gap \"B\"");
    // Every line takes the width; the labels the digits and no name: 100
    // pixels with 4 significant digits and the unit.
    for (CkGraphObj* o : lines(view))
        EXPECT_EQ(o->GetPenWidth(), 3);
    vtmsur::MeasurementDocument* d = task->currentSet;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->FeatureAt(2)->label.find("D3"), std::string::npos) << d->FeatureAt(2)->label;
    EXPECT_EQ(d->FeatureAt(2)->ValueText(vtmsur::MDATA_LEN), " 100");
    EXPECT_EQ(d->FeatureAt(0)->ValueText(vtmsur::MDATA_LEN), " 30");
    EXPECT_EQ(statements(),
        (std::vector<std::string> {"VtDistSetLong(3, 0)", "VtDistSetLong(7, 4)", "VtDistSetLong(8, 3)",
            "VtDistSetStr(11, 1, \"Gap \"\"B\"\"\")"}));
}

TEST_F(DistanceWindow, SeveralSelectedLeaveTheNamesAndNothingSelectedOpensNothing)
{
    ASSERT_NE(openWindow(), nullptr);
    drawThree(view);
    click(kSelect);
    harness::clearShownDialogs();
    // Nothing selected: no dialog.
    const POINT empty = toClient(view, {150, 180});
    harness::doubleClick(view, empty.x, empty.y);
    harness::pumpPending();
    EXPECT_TRUE(harness::shownDialogs().empty());

    ASSERT_EQ(tag(-1, 1), 0);
    statements();
    bool nameEnabled = true;
    harness::setDialogResponder([&](HWND dialog) {
        nameEnabled = IsWindowEnabled(GetDlgItem(dialog, kPropName)) != FALSE;
        SetDlgItemText(dialog, kPropName, "X");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    task->showProperties(overlayOf(view));
    EXPECT_FALSE(nameEnabled);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(name(i), "D" + std::to_string(i + 1));
    EXPECT_EQ(statements(), std::vector<std::string> {}) << "nothing changed, nothing recorded";
}

} // namespace
} // namespace distancewindow
