// The exact area tool (VtAoiEx32) in the program: its window opened as the
// program opens a tool, the numbers typed into its fields, OK and Cancel;
// what it records replays in a headless run to the same area; and its macro
// command VtAoiExShow from BASIC macros run headless.
#include "batch_run.h"
#include "macro_cases.h"
#include "frame_fixture.h"
#include "ksedit.h"
#include "model/aoistate.h"
#include "model/record.h"
#include "requests/dispatch.h"
#include "ui/macromsg.h"
#include "ui/imagewin.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/settings.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtmcall32_commands.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kAoiExCaption = "Create New AOI";
constexpr int kAoiExShapeList = 1004;
constexpr int kAoiExFirstEdit = 1000;
constexpr int kAoiExColourButton = 2000;
constexpr COLORREF kAoiExYellow = RGB(255, 255, 0);

using AoiExFields = std::array<int, 4>;

class ExactAreaTool : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        ShowWindow(frame, SW_SHOW);
        ASSERT_EQ(InitIpcPrivate(frame, nullptr), 1);
        SetMacroCommandHandler(&DispatchMacroCommand);
        image = CorImgCreateEx(64, 48, 1, IMC_GRAY, 0);
        ASSERT_GE(image, 0);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        ASSERT_NE(view, nullptr);
        tool = LoadLibrary("VtAoiEx32");
        ASSERT_NE(tool, nullptr);
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }

    void TearDown() override
    {
        if (HWND d = dialog())
            SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        SetRecordingFlag(0);
        CloseAllImages();
        // The program tells its tools that it closes; the tool lets its task go.
        BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
        // A colour chosen here is not the next test's.
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            HKEY section = nullptr;
            if (RegOpenKeyEx(root, "Extended Aoi", 0, KEY_ALL_ACCESS, &section) == ERROR_SUCCESS) {
                RegDeleteValue(section, "AoiColor");
                RegCloseKey(section);
            }
            CloseRootKey(root);
        }
        vtsys::harness::setColorDialogResponder(nullptr);
        vtsys::harness::clearShownColorDialogs();
        SetMacroCommandHandler(nullptr);
        CloseIpc();
        ClearToolEventTable();
        closeMainFrame(frame);
        if (tool)
            FreeLibrary(tool);
    }

    // As the program starts a tool from its menu.
    int start()
    {
        using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
        auto entry = reinterpret_cast<Entry>(GetProcAddress(tool, "InterfaceFunction"));
        return entry ? entry(nullptr, frame, 0, 0, 0, 1, nullptr) : -100;
    }

    int macroEntry(int command)
    {
        using Entry = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
        auto entry = reinterpret_cast<Entry>(GetProcAddress(tool, "MacroExecFunction1"));
        MacroRequest request {};
        request.size = MACRO_REQUEST_SIZE;
        ProgressCallback progress = nullptr;
        return entry ? entry(frame, command, &request, &progress) : -100;
    }

    static HWND dialog() { return FindWindow(nullptr, kAoiExCaption); }

    static HWND field(int i) { return GetDlgItem(dialog(), kAoiExFirstEdit + i); }

    // Types the number into a field and presses Enter, as the user does.
    static void type(int i, int value)
    {
        HWND inner = reinterpret_cast<HWND>(SendMessage(field(i), KSM_GETEDIT, 0, 0));
        ASSERT_NE(inner, nullptr);
        SetFocus(inner);
        SendMessage(field(i), KSM_SETSEL, 0, -1);
        vtsys::harness::typeText(std::to_string(value));
        vtsys::harness::keyDown(VK_RETURN);
        vtsys::harness::keyUp(VK_RETURN);
        vtsys::harness::pumpPending();
    }

    static void typeAll(const AoiExFields& values)
    {
        for (int i = 0; i < 4; ++i)
            type(i, values[static_cast<size_t>(i)]);
    }

    static void choose(int shape)
    {
        HWND list = GetDlgItem(dialog(), kAoiExShapeList);
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(shape), 0);
        SendMessage(dialog(), WM_COMMAND, MAKEWPARAM(kAoiExShapeList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        vtsys::harness::pumpPending();
    }

    static AoiExFields shown()
    {
        AoiExFields values {};
        for (int i = 0; i < 4; ++i) {
            double v = -1;
            SendMessage(field(i), KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
            values[static_cast<size_t>(i)] = static_cast<int>(v);
        }
        return values;
    }

    static std::vector<std::string> captions()
    {
        std::vector<std::string> out;
        for (int i = 0; i < 4; ++i) {
            char text[64] = {};
            GetWindowText(field(i), text, sizeof text);
            out.emplace_back(text);
        }
        return out;
    }

    static void press(int id)
    {
        SendMessage(
            dialog(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog(), id)));
        vtsys::harness::pumpPending();
    }

    // The colour the tool keeps in its settings section, -1 when none.
    int keptColour() const
    {
        SettingHandle* settings = OpenSetting(frame, 1, KEY_READ);
        const LONG kept = GetSettingInt("Extended Aoi", "AoiColor", -1, settings);
        CloseSetting(settings);
        return static_cast<int>(kept);
    }

    // The colour of the preview outline's left edge, halfway down the range.
    COLORREF outlineColour(int left, int top, int bottom) const
    {
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
        vtsys::harness::pumpPending();
        POINT corners[2] = {{left, top}, {left, bottom + 1}};
        POINT at[2] = {};
        PointListRequest request {view, corners, at, 2};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        return vtsys::harness::readPixel(view, at[0].x, (at[0].y + at[1].y) / 2);
    }

    static HWND colourButton() { return GetDlgItem(dialog(), kAoiExColourButton); }

    // What the colour field shows: the colour inside its frame, and whether
    // its caption is drawn in black and in white.
    struct AoiExField {
        COLORREF fill = CLR_INVALID;
        bool blackText = false;
        bool whiteText = false;
    };
    static AoiExField colourField()
    {
        AoiExField f;
        HWND button = colourButton();
        UpdateWindow(button);
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        if (!vtsys::harness::windowImageBGRA(button, pixels, width, height))
            return f;
        f.fill = vtsys::harness::readPixel(button, 4, 4);
        // The caption: black or white pixels that are not the fill.
        const uint32_t fill
            = (uint32_t {GetRValue(f.fill)} << 16) | (uint32_t {GetGValue(f.fill)} << 8) | GetBValue(f.fill);
        for (int y = 3; y < height - 3; ++y)
            for (int x = 3; x < width - 3; ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
                f.blackText = f.blackText || (p == 0x000000 && p != fill);
                f.whiteText = f.whiteText || (p == 0xFFFFFF && p != fill);
            }
        return f;
    }

    static void clickColourButton()
    {
        vtsys::harness::click(colourButton(), 10, 5);
        vtsys::harness::pumpPending();
    }

    HWND frame = nullptr;
    HWND view = nullptr;
    CORIMG image = -1;
    HMODULE tool = nullptr;
};

TEST_F(ExactAreaTool, TheRangeTenTenTwentyNineNineteenReadsAsCentreAndSizeThenAsRadii)
{
    ASSERT_EQ(start(), 0);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog()));
    EXPECT_EQ(captions(), (std::vector<std::string> {"Left", "Top", "Right", "Bottom"}));
    typeAll({10, 10, 29, 19});
    EXPECT_EQ(shown(), (AoiExFields {10, 10, 29, 19}));
    choose(2);
    EXPECT_EQ(captions(), (std::vector<std::string> {"Centre X", "Centre Y", "Width", "Height"}));
    EXPECT_EQ(shown(), (AoiExFields {19, 14, 20, 10}));
    choose(3);
    EXPECT_EQ(captions(), (std::vector<std::string> {"Centre X", "Centre Y", "Radius X", "Radius Y"}));
    EXPECT_EQ(shown(), (AoiExFields {19, 14, 10, 5}));
}

// The shape list shows each name whole: the field and the dropped list are
// wide enough for the longest name in the list's font, the dropped list
// has a row for each of the four shapes, and the dialog holds the field.
TEST_F(ExactAreaTool, TheShapeListShowsEveryNameWhole)
{
    ASSERT_EQ(start(), 0);
    HWND list = GetDlgItem(dialog(), kAoiExShapeList);
    ASSERT_NE(list, nullptr);
    HDC dc = GetDC(list);
    HGDIOBJ old = nullptr;
    if (auto font = reinterpret_cast<HFONT>(SendMessage(list, WM_GETFONT, 0, 0)))
        old = SelectObject(dc, font);
    int widest = 0;
    const int count = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        char name[128] = {};
        SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(name));
        SIZE size {};
        GetTextExtentPoint32(dc, name, static_cast<int>(std::strlen(name)), &size);
        widest = std::max<int>(widest, size.cx);
    }
    if (old)
        SelectObject(dc, old);
    ReleaseDC(list, dc);
    RECT field {};
    GetWindowRect(list, &field);
    // The field's text lies between its edges and the drop button.
    const int room = (field.right - field.left) - GetSystemMetrics(SM_CXVSCROLL) - 2 * GetSystemMetrics(SM_CXEDGE);
    EXPECT_GE(room, widest) << "the chosen name is cut in the field";
    const auto dropped = static_cast<int>(SendMessage(list, CB_GETDROPPEDWIDTH, 0, 0));
    EXPECT_GE(dropped - GetSystemMetrics(SM_CXVSCROLL), widest) << "the names are cut in the dropped list";
    RECT drop {};
    SendMessage(list, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&drop));
    const auto row = static_cast<int>(SendMessage(list, CB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(row, 0);
    EXPECT_GE((drop.bottom - drop.top) - (field.bottom - field.top), count * row) << "the dropped list hides a shape";
    RECT client {};
    GetClientRect(dialog(), &client);
    MapWindowPoints(nullptr, dialog(), reinterpret_cast<POINT*>(&field), 2);
    EXPECT_LE(field.right, client.right);
}

TEST_F(ExactAreaTool, OkRecordsTheFourAssignmentsAndTheBoxAndSetsTheArea)
{
    ASSERT_EQ(start(), 0);
    typeAll({10, 10, 29, 19});
    press(IDOK);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(RecordedText(),
        "\tret = VtAoiExShow()\n"
        "\tvtRect.left = 10\n\tvtRect.top = 10\n\tvtRect.right = 29\n\tvtRect.bottom = 19\n"
        "\tret = VtAoiCreateBox(vtRect)\n");
    EXPECT_EQ(GetWindowAoiType(view), 1);
    const RECT r = GetWindowAoiRect(view);
    EXPECT_EQ((AoiExFields {r.left, r.top, r.right, r.bottom}), (AoiExFields {10, 10, 29, 19}));
}

// Each shape as the user types it: the range recorded and set on OK.
// Centre and size: width 5 at centre x 10 covers columns 8 to 12, height 4
// at centre y 20 rows 18 to 21; radii reach as far on both sides.
TEST_F(ExactAreaTool, EachShapeSetsTheRangeItsNumbersDescribe)
{
    struct Case {
        int shape;
        AoiExFields typed;
        AoiExFields range;
        bool ellipse;
    };
    const Case cases[] = {
        {0, {10, 10, 29, 19}, {10, 10, 29, 19}, false}, {1, {3, 4, 40, 30}, {3, 4, 40, 30}, true},
        {2, {10, 20, 5, 4}, {8, 18, 12, 21}, false}, {3, {20, 20, 5, 3}, {15, 17, 25, 23}, true},
        {0, {30, 25, 10, 5}, {10, 5, 30, 25}, false}, // right and bottom before left and top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        ResetStatementBuffer();
        ASSERT_EQ(start(), 0);
        choose(c.shape);
        typeAll(c.typed);
        press(IDOK);
        const std::string expected = "\tret = VtAoiExShow()\n\tvtRect.left = " + std::to_string(c.range[0])
            + "\n\tvtRect.top = " + std::to_string(c.range[1]) + "\n\tvtRect.right = " + std::to_string(c.range[2])
            + "\n\tvtRect.bottom = " + std::to_string(c.range[3])
            + "\n\tret = " + (c.ellipse ? "VtAoiCreateEllipse(vtRect)" : "VtAoiCreateBox(vtRect)") + "\n";
        EXPECT_EQ(RecordedText(), expected);
        const RECT r = c.ellipse ? GetWindowEllipse(view) : GetWindowAoiRect(view);
        EXPECT_EQ((AoiExFields {r.left, r.top, r.right, r.bottom}), c.range);
        EXPECT_EQ(GetWindowAoiType(view), c.ellipse ? 2 : 1);
    }
}

TEST_F(ExactAreaTool, CancelRecordsNothingAndLeavesTheAreaAsItWas)
{
    SetWindowAoiType(view, 1);
    SetWindowRect(view, RECT {2, 3, 12, 13});
    ASSERT_EQ(start(), 0);
    // The window opens on the area there is, in range form.
    EXPECT_EQ(shown(), (AoiExFields {2, 3, 12, 13}));
    typeAll({10, 10, 29, 19});
    press(IDCANCEL);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(RecordedText(), "\tret = VtAoiExShow()\n");
    const RECT r = GetWindowAoiRect(view);
    EXPECT_EQ((AoiExFields {r.left, r.top, r.right, r.bottom}), (AoiExFields {2, 3, 12, 13}));
}

// The window opens on the image's area and switches its frame off, which
// clears it; Cancel gives the image back the area it had, of each kind.
TEST_F(ExactAreaTool, CancelGivesTheImageBackItsAreaOfEveryKind)
{
    struct Case {
        const char* name;
        LONG kind;
    };
    const Case cases[] = {{"box", AOI_KIND_RECT}, {"ellipse", AOI_KIND_ELLIPSE}, {"irregular", AOI_KIND_POLYGON}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t box[4] = {4, 5, 20, 17};
        const POINT outline[] = {{4, 5}, {20, 5}, {20, 17}, {12, 11}, {4, 17}};
        const LONG made = c.kind == AOI_KIND_RECT ? VtAoiCreateBox(box)
            : c.kind == AOI_KIND_ELLIPSE          ? VtAoiCreateEllipse(box)
                                                  : VtAoiCreateIrregular(outline, 5);
        ASSERT_EQ(made, 0);
        const AOISHAPE before = OpxAoiGetImageAoi(image);
        ASSERT_TRUE(before);
        const LONG kind = OpxAoiGetInfo(before, AOI_INFO_KIND, 0, 0, nullptr);
        RECT bounds {};
        OpxAoiGetInfo(before, AOI_INFO_BOUNDS, 0, 0, &bounds);
        const LONG count = OpxAoiGetInfo(before, AOI_INFO_COUNT, 0, 0, nullptr);

        ASSERT_EQ(start(), 0);
        typeAll({30, 20, 40, 30});
        press(IDCANCEL);
        ASSERT_EQ(dialog(), nullptr);
        const AOISHAPE after = OpxAoiGetImageAoi(image);
        ASSERT_TRUE(after) << "the area is gone";
        EXPECT_EQ(OpxAoiGetInfo(after, AOI_INFO_KIND, 0, 0, nullptr), kind);
        RECT again {};
        OpxAoiGetInfo(after, AOI_INFO_BOUNDS, 0, 0, &again);
        EXPECT_EQ((AoiExFields {again.left, again.top, again.right, again.bottom}),
            (AoiExFields {bounds.left, bounds.top, bounds.right, bounds.bottom}));
        EXPECT_EQ(OpxAoiGetInfo(after, AOI_INFO_COUNT, 0, 0, nullptr), count);
        EXPECT_EQ(RecordedText().find("VtAoiCreate"), std::string::npos) << "Cancel records nothing";
        ResetStatementBuffer();
    }
}

// The colour field's window class goes with the module: a class left
// behind would keep the address of code that is no longer there, and the
// next load's window would call into it.
TEST_F(ExactAreaTool, TheColourFieldsClassGoesWithTheModule)
{
    ASSERT_EQ(start(), 0);
    ASSERT_NE(dialog(), nullptr);
    WNDCLASS wc {};
    EXPECT_TRUE(GetClassInfo(nullptr, "VtAoiExColourButton", &wc));
    press(IDCANCEL);
    ASSERT_EQ(dialog(), nullptr);
    BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
    FreeLibrary(tool);
    EXPECT_FALSE(GetClassInfo(nullptr, "VtAoiExColourButton", &wc));
    tool = LoadLibrary("VtAoiEx32");
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(start(), 0);
    EXPECT_NE(dialog(), nullptr) << "the window opens again on the new load";
}

// The preview outline is drawn over the image in the tool's colour (yellow
// unless chosen otherwise) where the typed range lies.
TEST_F(ExactAreaTool, ThePreviewOutlineIsDrawnWhereTheRangeLies)
{
    ASSERT_EQ(start(), 0);
    typeAll({10, 10, 29, 19});
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);
    vtsys::harness::pumpPending();
    POINT corners[2] = {{10, 10}, {30, 20}};
    POINT at[2] = {};
    PointListRequest request {view, corners, at, 2};
    SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
    const COLORREF yellow = RGB(255, 255, 0);
    EXPECT_EQ(vtsys::harness::readPixel(view, at[0].x, (at[0].y + at[1].y) / 2), yellow);
    EXPECT_EQ(vtsys::harness::readPixel(view, (at[0].x + at[1].x) / 2, at[0].y), yellow);
    // Inside the outline the image shows (black).
    EXPECT_EQ(vtsys::harness::readPixel(view, (at[0].x + at[1].x) / 2, (at[0].y + at[1].y) / 2), RGB(0, 0, 0));
}

// Without an area the window opens on the numbers kept in the tool's
// settings section, each kept within the image (64 x 48 here); the kept
// shape decides which numbers are read, the window shows them as a range.
TEST_F(ExactAreaTool, WithoutAnAreaTheWindowOpensOnTheKeptNumbersWithinTheImage)
{
    struct Setting {
        const char* key;
        int value;
    };
    struct Case {
        const char* name;
        std::vector<Setting> kept;
        AoiExFields range;
    };
    const Case cases[] = {
        {"nothing kept", {}, {0, 0, 20, 20}},
        {"range beyond the image", {{"AOILeft", 5}, {"AOITop", -3}, {"AOIRight", 100}, {"AOIBottom", 70}},
            {5, 0, 63, 47}},
        {"centre and size",
            {{"LastAOIType", 2}, {"AOICenterX", 30}, {"AOICenterY", 20}, {"AOIWidth", 10}, {"AOIHeight", 7}},
            {25, 17, 34, 23}},
        {"centre and radii",
            {{"LastAOIType", 3}, {"AOICenterX", 30}, {"AOICenterY", 20}, {"AOIRadiusX", 5}, {"AOIRadiusY", 4}},
            {25, 16, 35, 24}},
        {"unknown shape reads the range", {{"LastAOIType", 7}, {"AOILeft", 2}, {"AOICenterX", 40}}, {2, 0, 20, 20}},
    };
    HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
    ASSERT_NE(root, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegDeleteTree(root, "Extended Aoi");
        SettingHandle* settings = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        for (const Setting& s : c.kept)
            SetSettingInt("Extended Aoi", s.key, s.value, settings);
        CloseSetting(settings);
        ASSERT_EQ(start(), 0);
        EXPECT_EQ(shown(), c.range);
        press(IDCANCEL);
    }
    RegDeleteTree(root, "Extended Aoi");
    CloseRootKey(root);
}

// The program closing lets the tool's task go with its window; the next
// start makes a new one.
TEST_F(ExactAreaTool, AfterTheProgramSaysItClosesTheToolStartsAfresh)
{
    ASSERT_EQ(start(), 0);
    typeAll({10, 10, 29, 19});
    BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
    EXPECT_EQ(dialog(), nullptr);
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(shown(), (AoiExFields {0, 0, 20, 20}));
}

TEST_F(ExactAreaTool, WithoutAnImageWindowNothingOpens)
{
    CloseAllImages();
    ResetStatementBuffer();
    EXPECT_EQ(start(), -1);
    EXPECT_EQ(macroEntry(10010), MCR_NO_IMAGE);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(RecordedText(), "");
}

// Another image window made active takes the preview; the window left
// shows none any more.
TEST_F(ExactAreaTool, ThePreviewFollowsTheActiveImageWindowAndLeavesTheOtherOne)
{
    const CORIMG second = CorImgCreateEx(64, 48, 1, IMC_GRAY, 0);
    ASSERT_GE(second, 0);
    const HWND other = OpenImageWindow(nullptr, second, nullptr, 0);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(start(), 0);
    typeAll({10, 10, 29, 19});
    const auto outlineShown = [this](HWND v) {
        InvalidateRect(v, nullptr, FALSE);
        UpdateWindow(v);
        vtsys::harness::pumpPending();
        POINT corner {10, 14};
        POINT at {};
        PointListRequest request {v, &corner, &at, 1};
        SendMessage(frame, MSG_APP_REQUEST, REQ_POINTS_TO_WINDOW, reinterpret_cast<LPARAM>(&request));
        return vtsys::harness::readPixel(v, at.x, at.y) == RGB(255, 255, 0);
    };
    EXPECT_TRUE(outlineShown(other));
    EXPECT_FALSE(outlineShown(view));
    // As the Window menu makes the first image window active.
    HWND child = GetParent(view);
    SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(outlineShown(view));
    EXPECT_FALSE(outlineShown(other));
}

// The colour field opens the colour dialog fully open at the outline's
// colour, over the tool's window.  The colour chosen fills the field (its
// caption black on a light colour, white on a dark one by the weighted
// brightness (77 R + 151 G + 31 B) / 256 against 128), outlines the
// preview and is kept: the tool started afresh draws in it and the dialog
// starts at it.  Choosing records nothing.
TEST_F(ExactAreaTool, TheColourChosenFillsTheFieldOutlinesThePreviewAndIsKept)
{
    struct Case {
        const char* name;
        COLORREF colour;
        bool blackCaption;
    };
    const Case cases[] = {
        {"dark blue", RGB(0, 0, 255), false},
        {"white", RGB(255, 255, 255), true},
        {"brightness 127", RGB(0, 217, 0), false},
        {"brightness 128", RGB(0, 217, 1), true},
        {"red", RGB(255, 0, 0), false},
    };
    ASSERT_EQ(start(), 0);
    typeAll({10, 10, 29, 19});
    EXPECT_EQ(outlineColour(10, 10, 19), kAoiExYellow);
    const AoiExField before = colourField();
    EXPECT_EQ(before.fill, kAoiExYellow);
    EXPECT_TRUE(before.blackText);
    EXPECT_FALSE(before.whiteText);
    COLORREF previous = kAoiExYellow;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vtsys::harness::clearShownColorDialogs();
        vtsys::harness::setColorDialogResponder(
            [&c](const vtsys::harness::ShownColorDialog&, COLORREF& colour, std::array<COLORREF, 16>&) {
                colour = c.colour;
                return true;
            });
        clickColourButton();
        ASSERT_EQ(vtsys::harness::shownColorDialogs().size(), 1u);
        const auto& shown = vtsys::harness::shownColorDialogs().front();
        EXPECT_EQ(shown.owner, dialog());
        EXPECT_EQ(shown.initial, previous);
        EXPECT_EQ(shown.flags & (CC_RGBINIT | CC_FULLOPEN), static_cast<DWORD>(CC_RGBINIT | CC_FULLOPEN));
        EXPECT_EQ(keptColour(), static_cast<int>(c.colour));
        const AoiExField f = colourField();
        EXPECT_EQ(f.fill, c.colour);
        EXPECT_EQ(f.blackText, c.blackCaption);
        EXPECT_EQ(f.whiteText, !c.blackCaption);
        EXPECT_EQ(outlineColour(10, 10, 19), c.colour);
        previous = c.colour;
    }
    EXPECT_EQ(RecordedText(), "\tret = VtAoiExShow()\n");

    // The program closed and the tool started again: the kept colour.
    press(IDCANCEL);
    BroadcastToolEvent(frame, 1, TE_APP_EXIT, 0, 0);
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(colourField().fill, previous);
    EXPECT_EQ(outlineColour(0, 0, 20), previous);
    vtsys::harness::clearShownColorDialogs();
    vtsys::harness::setColorDialogResponder(nullptr);
    clickColourButton();
    ASSERT_EQ(vtsys::harness::shownColorDialogs().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownColorDialogs().front().initial, previous);
}

// Cancel in the colour dialog, whatever was picked meanwhile, leaves the
// field, the preview and the settings as they were.
TEST_F(ExactAreaTool, CancelInTheColourDialogChangesNothing)
{
    ASSERT_EQ(start(), 0);
    typeAll({10, 10, 29, 19});
    vtsys::harness::setColorDialogResponder(
        [](const vtsys::harness::ShownColorDialog&, COLORREF& colour, std::array<COLORREF, 16>&) {
            colour = RGB(0, 0, 255);
            return false;
        });
    clickColourButton();
    EXPECT_EQ(vtsys::harness::shownColorDialogs().size(), 1u);
    EXPECT_EQ(keptColour(), -1);
    const AoiExField f = colourField();
    EXPECT_EQ(f.fill, kAoiExYellow);
    EXPECT_TRUE(f.blackText);
    EXPECT_EQ(outlineColour(10, 10, 19), kAoiExYellow);
    EXPECT_NE(dialog(), nullptr);
}

// The last image window closing while the colour dialog is up (a macro
// of another program closes it) closes the tool; the colour chosen then
// has no tool to go to and is not kept.
TEST_F(ExactAreaTool, TheLastImageClosingUnderTheColourDialogClosesTheToolAndKeepsNoColour)
{
    ASSERT_EQ(start(), 0);
    vtsys::harness::setColorDialogResponder(
        [](const vtsys::harness::ShownColorDialog&, COLORREF& colour, std::array<COLORREF, 16>&) {
            CloseAllImages();
            vtsys::harness::pumpPending();
            colour = RGB(0, 0, 255);
            return true;
        });
    clickColourButton();
    EXPECT_EQ(vtsys::harness::shownColorDialogs().size(), 1u);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(keptColour(), -1);
}

// Only a press and a release on the colour field are a click: a press on
// the window beside it released over the field opens nothing.
TEST_F(ExactAreaTool, APressBesideTheColourFieldReleasedOnItIsNoClick)
{
    ASSERT_EQ(start(), 0);
    vtsys::harness::mouseDown(dialog(), 2, 2);
    vtsys::harness::pumpPending();
    vtsys::harness::mouseUp(colourButton(), 10, 5);
    vtsys::harness::pumpPending();
    EXPECT_TRUE(vtsys::harness::shownColorDialogs().empty());
    clickColourButton();
    EXPECT_EQ(vtsys::harness::shownColorDialogs().size(), 1u);
}

TEST_F(ExactAreaTool, TheMacroEntryOpensTheWindowOnItsCommandOnlyAndClosingTheLastImageClosesIt)
{
    EXPECT_EQ(macroEntry(10020), -5);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(macroEntry(10010), 0);
    ASSERT_NE(dialog(), nullptr);
    CloseAllImages();
    vtsys::harness::pumpPending();
    EXPECT_EQ(dialog(), nullptr);
}

// What the tool recorded, replayed in a headless run on a new image, makes
// the same area.
TEST_F(ExactAreaTool, ARecordedSessionReplaysHeadlessToTheSameArea)
{
    ASSERT_EQ(start(), 0);
    choose(2);
    typeAll({19, 14, 20, 10});
    press(IDOK);
    const RECT made = GetWindowAoiRect(view);
    ASSERT_EQ((AoiExFields {made.left, made.top, made.right, made.bottom}), (AoiExFields {9, 9, 28, 18}));
    std::string body
        = "Sub Replay()\r\n Dim doc As Long, r(0 To 3) As Long\r\n doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n";
    const std::string recorded = RecordedText();
    for (size_t at = 0; at < recorded.size();) {
        const size_t end = recorded.find('\n', at);
        body += recorded.substr(at, end - at) + "\r\n";
        at = end + 1;
    }
    body += " Show \"get\", VtAoiGet(101, 0, r(0))\r\n"
            " Print r(0) & \" \" & r(1) & \" \" & r(2) & \" \" & r(3)\r\n"
            "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", body);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "get 0\n9 9 28 18\n") << body << o.err;
}

// VtAoiExShow from BASIC macros run headless.
TEST(ExactAreaMacro, VtAoiExShowOpensTheToolOnAnImageAndRefusesWithoutOneOrWithArguments)
{
    const macro_cases::Case cases[] = {
        {"AoiExImage", " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n Show \"show\", VtAoiExShow()\r\n", 0, "show 0\n",
            ""},
        {"AoiExTwice",
            " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n Show \"a\", VtAoiExShow()\r\n Show \"b\", VtAoiExShow()\r\n",
            0, "a 0\nb 0\n", ""},
        {"AoiExOnePixel", " doc = VtWsCreate(1, 1, 72, IMC_GRAY)\r\n Show \"show\", VtAoiExShow()\r\n", 0, "show 0\n",
            ""},
        {"AoiExNoImage", " Show \"show\", VtAoiExShow()\r\n", 0, "show -6\n", "no image window is open"},
        {"AoiExArgument", " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n Show \"show\", VtAoiExShow(1)\r\n", 3, "",
            "Too many arguments to 'VtAoiExShow'"},
        {"AoiExText", " doc = VtWsCreate(64, 48, 72, IMC_GRAY)\r\n Show \"show\", VtAoiExShow(\"x\")\r\n", 3, "",
            "Too many arguments to 'VtAoiExShow'"},
    };
    macro_cases::expectCases(cases, "", " Dim doc As Long\r\n");
}

} // namespace
