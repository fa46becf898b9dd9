// The filter sheet in the program, opened as the Filters menu item opens
// it: the page it starts on, its buttons, choosing filters on the pages,
// the Morph page's image-type rule, Apply, Enter and Undo, the failure
// message, and the client procedure that follows the image windows.
#include "flt_fixture.h"

#include "appfw/dialog.h"
#include "model/settings.h"
#include "vtflt32.h"
#include "vtutil/settings.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace flttest {
namespace sheettest {

// Drives the filter sheet by the calls and messages a user and the program would send, then looks
// at its windows and at the tool's state. Stored settings choose the page and the filters, so a
// test calls store() before openSheet(), which goes through the module's exported entry.
// SendMessage returns after the sheet has handled the message, so results can be checked at once.
// Events of the image windows are passed straight to the client procedure with the slot kept in
// the state. The fixture deletes the stored section before and after a test.
constexpr const char* kSection = "Filter";

using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

class FilterSheet : public FilterTool {
protected:
    void SetUp() override
    {
        FilterTool::SetUp();
        forgetSettings();
        // Both procedures are found by their exported names. The casts must match the real
        // signatures and calling convention, since the compiler cannot check them.
        entry = reinterpret_cast<Entry>(GetProcAddress(module, "InterfaceFunction"));
        client = reinterpret_cast<ClientProc>(GetProcAddress(module, "filterClientProc"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can call entry
        // and client without checking them.
        ASSERT_NE(entry, nullptr);
        ASSERT_NE(client, nullptr);
    }
    void TearDown() override
    {
        // Done while the frame window still exists, since closing a sheet during the test may have
        // written the section anew.
        forgetSettings();
        FilterTool::TearDown();
    }
    void forgetSettings()
    {
        // The frame may be missing when the base set-up failed, and TearDown still runs then.
        if (!frame)
            return;
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            RegDeleteKey(root, kSection);
            CloseRootKey(root);
        }
    }
    void store(const char* key, int value)
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        // A fatal assertion in a helper leaves only the helper; the calling test goes on and fails
        // later on the value that was not stored.
        ASSERT_NE(s, nullptr);
        SetSettingInt(kSection, key, value, s);
        CloseSetting(s);
    }
    int stored(const char* key)
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_READ);
        // -12345 stands for a key that is not stored.
        const int v = static_cast<int>(GetSettingInt(kSection, key, -12345, s));
        if (s)
            CloseSetting(s);
        return v;
    }

    // The sheet as the Filters menu item opens it.
    HWND openSheet()
    {
        entry(nullptr, frame, 0, 0, 0, 100, nullptr);
        // The sheet's window is taken from the state, not from the entry's return value; null
        // means no state or no open sheet, which the tests assert on.
        flt::FilterToolState* s = e->findState(frame);
        return s ? s->sheet : nullptr;
    }
    HWND currentPage(HWND sheet)
    {
        // Asks the sheet itself, so that tests can compare its answer with the window the state
        // holds for that page.
        return reinterpret_cast<HWND>(SendMessage(sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
    }
    HWND showPage(HWND sheet, int index)
    {
        // Selects by index, then returns the window the sheet now reports, so a switch that did
        // not happen shows in the caller's comparison.
        SendMessage(sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
        return currentPage(sheet);
    }
    // A click on a filter's radio button.
    static void click(HWND page, int id)
    {
        // CheckDlgButton sets the mark without notifying the page, so the click message has to be
        // sent by hand. The group's other buttons are not cleared here; that is left to the page,
        // and the tests check it.
        CheckDlgButton(page, id, BST_CHECKED);
        SendMessage(page, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
    }
    static std::string textOf(HWND window)
    {
        char text[256] = {};
        GetWindowText(window, text, sizeof text);
        return text;
    }
    // The undo mark of the sheet on an image (a one-word value).
    static void setMark(CORIMG image, uint16_t value) { CorImgSetData(image, &value, sizeof value, FLT_UNDO_TAG); }
    static bool hasMark(CORIMG image)
    {
        LONG size = 0;
        // The size query succeeds, with 0, when the image carries data under the tag. Its value
        // does not matter here: a mark of 0 still counts as a mark.
        return CorImgGetDataSize(image, FLT_UNDO_TAG, &size) == 0;
    }
    static int markValue(CORIMG image)
    {
        uint16_t value = 0;
        LONG size = 0;
        // No mark and a mark of the wrong size both give -1, which no uint16_t can hold, so it
        // cannot be confused with a present mark of 0.
        if (CorImgGetDataSize(image, FLT_UNDO_TAG, &size) != 0 || size != sizeof value)
            return -1;
        CorImgGetData(image, FLT_UNDO_TAG, &value);
        return value;
    }
    static bool enabled(HWND sheet, int id) { return IsWindowEnabled(GetDlgItem(sheet, id)) != FALSE; }

    Entry entry = nullptr;
    ClientProc client = nullptr;
};

PixelRule ramp()
{
    // A slope that wraps within 0 to 255: (10, 5) gives 70 + 15 = 85 and (40, 0) gives 280 - 256 =
    // 24. The third argument is ignored, so it makes no difference to the sample.
    return [](int x, int y, int) { return double((x * 7 + y * 3) % 256); };
}

TEST_F(FilterSheet, StartsOnTheLastPageLimitedToThePages)
{
    openImage(32, 32, IMC_GRAY, ramp());
    // Page 7 lies past the end and becomes the last page, -3 becomes the first, and 2 and 1 are
    // kept.
    const struct {
        int lastTab;
        int page;
    } cases[] = {{7, flt::kPageSpecial}, {-3, flt::kPageEnhance}, {2, flt::kPageMorph}, {1, flt::kPageEdge}};
    for (const auto& c : cases) {
        store("LastTab", c.lastTab);
        HWND sheet = openSheet();
        ASSERT_NE(sheet, nullptr) << c.lastTab;
        flt::FilterToolState& s = state();
        EXPECT_EQ(currentPage(sheet), s.pages[c.page]) << c.lastTab;
        // Needed beside the comparison above, which would also hold if both windows were null.
        EXPECT_NE(s.pages[c.page], nullptr) << c.lastTab;
        EXPECT_EQ(s.lastPage, c.page) << c.lastTab;
        // Closing stores the page as limited, not as found: after a stored 7 the key holds
        // kPageSpecial.
        e->closeSheet(s);
        EXPECT_FALSE(IsWindow(sheet));
        // Closing writes the page shown.
        EXPECT_EQ(stored("LastTab"), c.page) << c.lastTab;
    }
}

TEST_F(FilterSheet, ButtonsAreApplyUndoAndClose)
{
    openImage(32, 32, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(textOf(sheet), "ﾌｨﾙﾀ");
    EXPECT_EQ(GetWindow(sheet, GW_OWNER), frame);
    EXPECT_EQ(GetDlgItem(sheet, IDOK), nullptr);
    HWND apply = GetDlgItem(sheet, flt::kApplyButton);
    HWND undo = GetDlgItem(sheet, flt::kUndoButton);
    HWND close = GetDlgItem(sheet, IDCANCEL);
    ASSERT_NE(apply, nullptr);
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(textOf(undo), "元に戻す");
    EXPECT_EQ(textOf(close), "閉じる");
    // Nothing has been applied to this image yet, so there is nothing to take back.
    EXPECT_FALSE(IsWindowEnabled(undo));
    EXPECT_TRUE(IsWindowEnabled(apply)); // the page shown marked the sheet changed
    RECT a {}, u {}, c {};
    GetWindowRect(apply, &a);
    GetWindowRect(undo, &u);
    GetWindowRect(close, &c);
    // In screen coordinates: Apply, Undo and Close stand from left to right without overlapping,
    // and Undo has Apply's width and top edge.
    EXPECT_LT(a.right, u.left);
    EXPECT_LT(u.right, c.left);
    EXPECT_EQ(u.right - u.left, a.right - a.left);
    EXPECT_EQ(u.top, a.top);
}

TEST_F(FilterSheet, ReopensWhereItWasClosedWithItsOwnSize)
{
    openImage(16, 16, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The sheet's natural size, noted before the window is moved and shrunk.
    RECT own {};
    GetWindowRect(sheet, &own);
    // The corner (57, 61) must survive the reopening, while the size 120 x 90 must not.
    MoveWindow(sheet, 57, 61, 120, 90, TRUE);
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_FALSE(IsWindow(sheet));
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    RECT again {};
    GetWindowRect(sheet, &again);
    EXPECT_EQ(again.left, 57);
    EXPECT_EQ(again.top, 61);
    EXPECT_EQ(again.right - again.left, own.right - own.left);
    EXPECT_EQ(again.bottom - again.top, own.bottom - own.top);
}

TEST_F(FilterSheet, ARadioClickChoosesTheFilterAndEachPageKeepsItsOwn)
{
    openImage(32, 32, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    HWND enhance = currentPage(sheet);
    ASSERT_EQ(enhance, s.pages[flt::kPageEnhance]);
    EXPECT_EQ(s.current.filterId, 101);
    EXPECT_EQ(IsDlgButtonChecked(enhance, 101), BST_CHECKED);

    click(enhance, 1085);
    // One click has to reach the parameters in use, the selection remembered for this page and the
    // buttons, where the old choice 101 is cleared.
    EXPECT_EQ(s.current.filterId, 1085);
    EXPECT_EQ(s.selection[flt::kPageEnhance], 1085);
    EXPECT_EQ(IsDlgButtonChecked(enhance, 1085), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(enhance, 101), BST_UNCHECKED);

    HWND edge = showPage(sheet, flt::kPageEdge);
    ASSERT_EQ(edge, s.pages[flt::kPageEdge]);
    EXPECT_EQ(s.current.filterId, 106);
    click(edge, 1096);
    EXPECT_EQ(s.current.filterId, 1096);

    // Coming back shows the same page window with its own filter: 1085 on this page and 1096 on
    // the Edge page, though both take turns in current.filterId.
    EXPECT_EQ(showPage(sheet, flt::kPageEnhance), enhance);
    EXPECT_EQ(s.current.filterId, 1085);
    EXPECT_EQ(showPage(sheet, flt::kPageEdge), edge);
    EXPECT_EQ(s.current.filterId, 1096);
    EXPECT_EQ(s.lastPage, flt::kPageEdge);

    // A stored selection that is not a filter of its page gives the page's first.
    e->closeSheet(s);
    // Written after the sheet was closed, because closing stores the page shown and would
    // overwrite this value.
    store("LastTab", flt::kPageSpecial);
    // 101 belongs to the Enhance page, so the Special page cannot take it and falls back to 1109.
    store("SpecialSelection", 101);
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(state().current.filterId, 1109);
    EXPECT_EQ(IsDlgButtonChecked(currentPage(sheet), 1109), BST_CHECKED);
}

TEST_F(FilterSheet, TheMorphPageOffersWhatTheImageTypeAllows)
{
    // The flags tell whether buttons 601 and 1108 are enabled, and shown is the filter in force
    // afterwards. A stored filter gives way to 114 only where its button is disabled: for IMC_RGB
    // 601 becomes 114 but 115 stays, and for IMC_FLOAT 1108 stays while 601 does not.
    const struct {
        int type;
        int selection;
        bool watershed, reduce;
        int shown;
    } cases[] = {
        {IMC_RGB, 601, false, false, 114},
        {IMC_RGB, 1108, false, false, 114},
        {IMC_RGB, 115, false, false, 115},
        {IMC_FLOAT, 601, false, true, 114},
        {IMC_FLOAT, 1108, false, true, 1108},
        {IMC_GRAY, 601, true, true, 601},
        {IMC_GRAY16, 1108, true, true, 1108},
    };
    for (const auto& c : cases) {
        // The image of the previous row must go, so that the sheet judges the type of this row's
        // image.
        CloseAllImages();
        openImage(24, 24, c.type, ramp());
        store("LastTab", flt::kPageMorph);
        store("MorphSelection", c.selection);
        HWND sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        flt::FilterToolState& s = state();
        HWND morph = currentPage(sheet);
        ASSERT_EQ(morph, s.pages[flt::kPageMorph]);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(morph, 601)) != FALSE, c.watershed) << c.type << " " << c.selection;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(morph, 1108)) != FALSE, c.reduce) << c.type << " " << c.selection;
        EXPECT_EQ(s.current.filterId, c.shown) << c.type << " " << c.selection;
        // The replacement is remembered for the page too, not just used for the moment.
        EXPECT_EQ(s.selection[flt::kPageMorph], c.shown) << c.type << " " << c.selection;
        EXPECT_EQ(IsDlgButtonChecked(morph, c.shown), BST_CHECKED) << c.type << " " << c.selection;
        if (c.shown != c.selection) {
            EXPECT_EQ(IsDlgButtonChecked(morph, c.selection), BST_UNCHECKED) << c.type;
        }
        e->closeSheet(s);
    }
}

TEST_F(FilterSheet, AColourWindowActivatedMovesTheMorphPageToErode)
{
    const CORIMG grey = openImage(24, 24, IMC_GRAY, ramp());
    // openImage changes view, so the grey window is kept here to be named below as the one losing
    // activation.
    HWND greyView = view;
    store("LastTab", flt::kPageMorph);
    store("MorphSelection", 601);
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    HWND morph = currentPage(sheet);
    EXPECT_EQ(s.current.filterId, 601);
    openImage(24, 24, IMC_RGB, ramp()); // activates the colour window
    // The program tells the client procedure; the page hears command 10000.
    client(view, s.clientSlot, 1, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(greyView), reinterpret_cast<LPARAM>(view));
    // The sheet was open all along: the rule is applied again on activation, and the filter 601
    // that was in force gives way to 114.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(morph, 601)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(morph, 1108)));
    EXPECT_EQ(s.current.filterId, 114);
    EXPECT_EQ(IsDlgButtonChecked(morph, 114), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(morph, 601), BST_UNCHECKED);
    (void)grey;
}

TEST_F(FilterSheet, ClosingTheLastImageWindowClosesTheSheet)
{
    openImage(24, 24, IMC_GRAY, ramp());
    HWND first = view;
    openImage(24, 24, IMC_GRAY, ramp());
    HWND second = view;
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Clears the recorded statements, so that the search at the end sees just what the closing
    // recorded.
    ResetStatementBuffer();
    // With two windows open, the first closing must leave the sheet alone; the second leaves no
    // image and takes the sheet with it.
    VtDocClose(second);
    EXPECT_TRUE(IsWindow(sheet)) << "one image window is left";
    EXPECT_EQ(state().sheet, sheet);
    VtDocClose(first);
    EXPECT_FALSE(IsWindow(sheet));
    EXPECT_EQ(state().sheet, nullptr);
    EXPECT_NE(RecordedText().find(statement("VtFltShow(0)")), std::string::npos) << RecordedText();
}

TEST_F(FilterSheet, EnterAppliesTheFilterThenCloses)
{
    // One bright pixel: any smoothing spreads it to its neighbours.
    const CORIMG image = openImage(15, 15, IMC_GRAY, [](int x, int y, int) { return x == 7 && y == 7 ? 255.0 : 0.0; });
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    EXPECT_EQ(s.current.filterId, 101);
    ResetStatementBuffer();
    // Enter on a filter's radio button, as the sheet's message loop sees it.
    HWND radio = GetDlgItem(currentPage(sheet), 101);
    // Focus sits on a radio button, not on Apply, so Enter has to find its action through the
    // sheet.
    SetFocus(radio);
    MSG enter {};
    enter.hwnd = radio;
    // The message is built by hand and given to IsDialogMessage directly, as no message loop runs
    // here.
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    EXPECT_TRUE(IsDialogMessage(sheet, &enter));
    EXPECT_FALSE(IsWindow(sheet));
    // The state is still there after the sheet has closed; only its window is cleared.
    EXPECT_EQ(s.sheet, nullptr);
    const std::vector<double> pixels = readPixels(image);
    ASSERT_EQ(pixels.size(), 225u);
    // Samples lie row after row, 15 to a row: 7 * 15 + 7 = 112 is the bright pixel, 113 its right
    // neighbour and 6 * 15 + 7 = 97 the one above. The corner, index 0, is too far away to be
    // touched.
    EXPECT_LT(pixels[7 * 15 + 7], 255.0);
    EXPECT_GT(pixels[7 * 15 + 8], 0.0);
    EXPECT_GT(pixels[6 * 15 + 7], 0.0);
    EXPECT_EQ(pixels[0], 0.0);
    const std::string& text = RecordedText();
    const size_t filter = text.find("VtFltLoPass(");
    const size_t closed = text.find(statement("VtFltShow(0)"));
    EXPECT_NE(filter, std::string::npos) << text;
    EXPECT_NE(closed, std::string::npos) << text;
    // In the recorded macro the filter must come before the closing, the same order in which Enter
    // did them.
    EXPECT_LT(filter, closed) << text;
}

TEST_F(FilterSheet, TheCloseButtonClosesWithoutApplying)
{
    const CORIMG image = openImage(15, 15, IMC_GRAY, [](int x, int y, int) { return x == 7 && y == 7 ? 255.0 : 0.0; });
    const std::vector<double> before = readPixels(image);
    // Two ways to close: the Close button, then the system menu's command.
    for (int way = 0; way < 2; ++way) {
        HWND sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        if (way == 0)
            SendMessage(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        else
            SendMessage(sheet, WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_FALSE(IsWindow(sheet)) << way;
        EXPECT_EQ(state().sheet, nullptr) << way;
    }
    EXPECT_EQ(readPixels(image), before);
}

TEST_F(FilterSheet, TheUndoButtonFollowsTheMarkAndTheUndoEvents)
{
    // The undo tests mean nothing when the program answers that undo is off, so they are skipped,
    // not failed.
    if (SendMessage(frame, MSG_APP_REQUEST, REQ_UNDO_ENABLED, 0) == 0)
        GTEST_SKIP() << "the program keeps no undo buffers";
    const CORIMG image = openImage(16, 16, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    // A lastFrame of -1 lets the mark count on whatever frame is current; otherwise the frame
    // comparison could disable the button.
    s.lastFrame = -1;
    setMark(image, 1);
    e->updateUndoButton(s);
    EXPECT_TRUE(enabled(sheet, flt::kUndoButton));

    // Event 2022 for the window's image: undo (1) and redo (3) flip the
    // mark, a saved state (4) and a discard (2) remove it; a slot other
    // than 0 leaves it alone.
    const struct {
        // The rows build on each other: the mark set to 1 above goes to 0, back to 1, stays 1 for
        // slot 5 and is then removed. Changing their order changes what they expect.
        WPARAM change;
        LPARAM slot;
        int mark; // -1: none
        bool button;
    } steps[] = {
        {1, 0, 0, false},
        {3, 0, 1, true},
        {1, 5, 1, true},
        {4, 0, -1, false},
    };
    for (const auto& step : steps) {
        client(view, s.clientSlot, 1, TE_UNDO_LIST_CHANGED, step.change, step.slot);
        EXPECT_EQ(markValue(image), step.mark) << step.change << " " << step.slot;
        EXPECT_EQ(enabled(sheet, flt::kUndoButton), step.button) << step.change << " " << step.slot;
    }
    // The last row removed the mark, so a new one is needed to see the discard take it away.
    setMark(image, 1);
    client(view, s.clientSlot, 1, TE_UNDO_LIST_CHANGED, 2, 0);
    EXPECT_FALSE(hasMark(image)) << "a discarded undo state cannot be taken back";
    EXPECT_FALSE(enabled(sheet, flt::kUndoButton));
}

TEST_F(FilterSheet, WithoutUndoBuffersUndoIsNotOffered)
{
    const CORIMG image = openImage(16, 16, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    s.lastFrame = -1;
    setMark(image, 1);
    ProgramSettings& settings = programSettings();
    // These are the running program's own settings, so their values are kept to be put back.
    const int32_t undo = settings.prfUndoBuffers, frameUndo = settings.prfFrameUndoBuffers;
    settings.prfUndoBuffers = 0;
    settings.prfFrameUndoBuffers = 0;
    e->updateUndoButton(s);
    // The answer is noted first and judged after the settings are restored, so a failed
    // expectation cannot leave them at 0.
    const bool offered = enabled(sheet, flt::kUndoButton);
    settings.prfUndoBuffers = undo;
    settings.prfFrameUndoBuffers = frameUndo;
    EXPECT_FALSE(offered) << "an undo of nothing would take back another tool's state";
    // The mark has not changed, so the button coming back shows that the missing buffers alone had
    // disabled it.
    e->updateUndoButton(s);
    EXPECT_TRUE(enabled(sheet, flt::kUndoButton));
}

TEST_F(FilterSheet, TheUndoButtonAppliesToTheFrameOfTheLastApplication)
{
    if (SendMessage(frame, MSG_APP_REQUEST, REQ_UNDO_ENABLED, 0) == 0)
        GTEST_SKIP() << "the program keeps no undo buffers";
    const CORIMG image = openImage(16, 16, IMC_GRAY, ramp(), 3);
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    setMark(image, 1);
    // The button needs the current frame to be the one last filtered: 1 and 1 enable it, 1 and 0
    // do not. With -1 any frame will do, here frame 2.
    const struct {
        int lastFrame;
        int current;
        bool button;
    } cases[] = {{1, 0, false}, {1, 1, true}, {2, 1, false}, {-1, 2, true}};
    for (const auto& c : cases) {
        s.lastFrame = c.lastFrame;
        // Changes the frame in the image; the client procedure has to be told separately before
        // the button follows.
        CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, c.current, 0, nullptr);
        client(view, s.clientSlot, 0, TE_FRAME_CHANGED, REQ_FRAME_CHANGED, 0);
        EXPECT_EQ(enabled(sheet, flt::kUndoButton), c.button) << c.lastFrame << " " << c.current;
    }
}

TEST_F(FilterSheet, UndoTakesTheAppliedFilterBack)
{
    if (SendMessage(frame, MSG_APP_REQUEST, REQ_UNDO_ENABLED, 0) == 0)
        GTEST_SKIP() << "the program keeps no undo buffers";
    const CORIMG image = openImage(15, 15, IMC_GRAY, [](int x, int y, int) { return x == 7 && y == 7 ? 255.0 : 0.0; });
    const std::vector<double> before = readPixels(image);
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(flt::kApplyButton, BN_CLICKED), 0);
    // Fatal, because if the filter had changed nothing, the comparison after Undo would hold
    // without any undo.
    ASSERT_NE(readPixels(image), before) << "the filter changed nothing";
    EXPECT_TRUE(enabled(sheet, flt::kUndoButton));
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(flt::kUndoButton, BN_CLICKED), 0);
    EXPECT_EQ(readPixels(image), before);
    EXPECT_FALSE(hasMark(image));
    EXPECT_FALSE(enabled(sheet, flt::kUndoButton));
    EXPECT_TRUE(IsWindow(sheet));
}

// The macro messages the main window receives (a test's own window
// procedure in front of the frame's).
struct MacroMessages {
    // Static, as a window procedure is a plain function without an object to keep its state in.
    static inline WNDPROC previous = nullptr;
    static inline std::vector<std::pair<WPARAM, LPARAM>> seen;
    static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == MSG_MACRO_MESSAGE)
            seen.emplace_back(wp, lp);
        // Passes on whatever arrives, recorded or not, so the frame goes on working as usual
        // during the test.
        return CallWindowProc(previous, w, m, wp, lp);
    }
};

TEST_F(FilterSheet, EveryApplyEndsATemplateWait)
{
    openImage(16, 16, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    MacroMessages::seen.clear();
    MacroMessages::previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MacroMessages::proc)));
    ASSERT_NE(MacroMessages::previous, nullptr);
    for (int index : {flt::kPageEnhance, flt::kPageEdge, flt::kPageMorph, flt::kPageKernels, flt::kPageSpecial}) {
        showPage(sheet, index);
        // Cleared after the page switch, so that the count of one covers Apply alone.
        MacroMessages::seen.clear();
        SendMessage(sheet, WM_COMMAND, MAKEWPARAM(flt::kApplyButton, BN_CLICKED), 0);
        ASSERT_EQ(MacroMessages::seen.size(), 1u) << index;
        // The message carries -1 and 0 on all five pages, whichever filter was applied and whether
        // or not it worked.
        EXPECT_EQ(MacroMessages::seen[0].first, static_cast<WPARAM>(-1)) << index;
        EXPECT_EQ(MacroMessages::seen[0].second, 0) << index;
    }
    // The frame must get its own procedure back before the fixture takes it down.
    SetWindowLongPtr(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(MacroMessages::previous));
}

TEST_F(FilterSheet, AFailedFilterIsReportedOnEveryPage)
{
    openImage(16, 16, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    for (int index : {flt::kPageEdge, flt::kPageMorph, flt::kPageSpecial, flt::kPageEnhance}) {
        HWND page = showPage(sheet, index);
        ASSERT_NE(page, nullptr);
        // User morphology with a kernel no folder holds cannot be done.
        s.current.filterId = flt::kUserMorph;
        s.current.shape = flt::kMorphErode;
        std::strcpy(s.kernelName, "no-such-kernel.3x3");
        // Cleared on each round, so that exactly one box must come from this page.
        vtsys::harness::clearShownMessageBoxes();
        e->applyFromPage(page, s);
        const auto& shown = vtsys::harness::shownMessageBoxes();
        ASSERT_EQ(shown.size(), 1u) << index;
        EXPECT_EQ(shown[0].text, "ﾌｨﾙﾀ処理を完了できません") << index;
        EXPECT_NE(shown[0].type & MB_ICONEXCLAMATION, 0u) << index;
    }
}

TEST_F(FilterSheet, WithoutAnImageTheSheetOpensAndApplyDoesNothing)
{
    store("LastTab", flt::kPageMorph);
    // Filter 1108 needs an image to be allowed, so without one the page falls back to 114 as it
    // does for a colour image.
    store("MorphSelection", 1108);
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    HWND morph = currentPage(sheet);
    ASSERT_EQ(morph, s.pages[flt::kPageMorph]);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(morph, 601)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(morph, 1108)));
    EXPECT_EQ(s.current.filterId, 114);
    ResetStatementBuffer();
    vtsys::harness::clearShownMessageBoxes();
    SendMessage(sheet, WM_COMMAND, MAKEWPARAM(flt::kApplyButton, BN_CLICKED), 0);
    // Applying without an image is silent: no message box, no recorded filter statement, and the
    // sheet stays open.
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_EQ(RecordedText().find("VtFlt"), std::string::npos) << RecordedText();
    EXPECT_TRUE(IsWindow(sheet));
}

TEST_F(FilterSheet, TheKernelListShowsTheChosenKernelByItsExactName)
{
    openImage(16, 16, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    HWND kernels = showPage(sheet, flt::kPageKernels);
    ASSERT_EQ(kernels, s.pages[flt::kPageKernels]);
    HWND list = GetDlgItem(kernels, 127);
    ASSERT_NE(list, nullptr);
    const auto fill = [&](std::initializer_list<const char*> names) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        for (const char* name : names)
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
    };
    const auto selected = [&]() -> std::string {
        // LB_GETCURSEL answers a negative value when nothing is selected, which becomes "(none)"
        // to keep it apart from an item with empty text.
        const LRESULT at = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (at < 0)
            return "(none)";
        char text[260] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
        return text;
    };
    // Filters 126 and 1063 take a kernel from the list. Case counts in the match, a name not in
    // the list gives the first item, and an empty list clears the name. Filter 1085 uses no
    // kernel: nothing is selected and the name stays.
    const struct {
        int filter;
        const char* name;
        bool empty;
        const char* shown;   // the list's selection
        const char* nameNow; // the kernel name afterwards ("" for the first item's)
    } cases[] = {
        {126, "laplace.3x3", false, "laplace.3x3", "laplace.3x3"},
        {126, "LAPLACE.3x3", false, "LAPLACE.3x3", "LAPLACE.3x3"},
        {1063, "lopass.3x3", false, "lopass.3x3", "lopass.3x3"},
        {126, "missing.3x3", false, "", ""},
        {1085, "lopass.3x3", false, "(none)", "lopass.3x3"},
        {126, "lopass.3x3", true, "(none)", ""},
        {1063, "", true, "(none)", ""},
    };
    for (const auto& c : cases) {
        if (c.empty)
            fill({});
        else
            fill({"LAPLACE.3x3", "laplace.3x3", "lopass.3x3"});
        char first[260] = {};
        // Read from the list, not assumed from the order of fill(), since a list box may sort its
        // items. With an empty list the text stays "".
        SendMessage(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
        std::strcpy(s.kernelName, c.name);
        // A copy, so that the wanted filter reaches selectFilter as an argument while the state
        // still holds the old one.
        flt::FilterParams params = s.current;
        params.filterId = c.filter;
        e->selectFilter(kernels, params, s);
        // An empty shown on a filled list marks the row whose expected text is the first item,
        // known only once the list is filled.
        const bool firstItem = !c.empty && *c.shown == '\0';
        EXPECT_EQ(selected(), firstItem ? std::string(first) : std::string(c.shown)) << c.filter << " " << c.name;
        EXPECT_EQ(std::string(s.kernelName), firstItem ? std::string(first) : std::string(c.nameNow))
            << c.filter << " " << c.name;
        if (c.filter == 126 || c.filter == 1063) {
            EXPECT_EQ(IsDlgButtonChecked(kernels, c.filter), BST_CHECKED) << c.filter;
        }
    }
}

TEST_F(FilterSheet, FlatteningFollowsTheSizeOfTheImageActivated)
{
    openImage(50, 40, IMC_GRAY, ramp());
    HWND small = view;
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    HWND enhance = currentPage(sheet);
    click(enhance, 602);
    ASSERT_EQ(s.current.filterId, 602);
    // The object width may reach the image's pixel count, at most 65535.
    const struct {
        // 300 x 300 is 90000 pixels, limited to 65535; 20 x 30 is 600 and stays. Going from large
        // to small shows that the limit can also shrink.
        int width, height, most;
    } cases[] = {{300, 300, 65535}, {20, 30, 600}};
    HWND last = small;
    for (const auto& c : cases) {
        openImage(c.width, c.height, IMC_GRAY, ramp());
        client(view, s.clientSlot, 1, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(last), reinterpret_cast<LPARAM>(view));
        EXPECT_EQ(s.objectWidthMax, c.most) << c.width << " x " << c.height;
        // The next activation names this window as the one being left.
        last = view;
    }
}

TEST_F(FilterSheet, ASystemColourChangeShowsTheSamePageAgain)
{
    openImage(16, 16, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    for (int index : {flt::kPageEnhance, flt::kPageMorph}) {
        HWND page = showPage(sheet, index);
        // Neither 1333 nor 1103 is its page's default, so a page set up afresh from the defaults
        // would be noticed.
        click(page, index == flt::kPageEnhance ? 1333 : 1103);
        client(view, s.clientSlot, 1, WM_SYSCOLORCHANGE, 0, 0);
        MSG m {};
        // Handles messages the colour change may have posted; the limit of 100 keeps the loop from
        // running on if new ones keep coming.
        for (int i = 0; i < 100 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessage(&m);
        EXPECT_EQ(currentPage(sheet), page) << index;
        EXPECT_EQ(s.lastPage, index);
        EXPECT_EQ(s.current.filterId, index == flt::kPageEnhance ? 1333 : 1103);
    }
}

TEST_F(FilterSheet, TheClientProcedureAnswersTheProgram)
{
    openImage(16, 16, IMC_GRAY, ramp());
    HWND sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    flt::FilterToolState& s = state();
    EXPECT_GE(s.clientSlot, 0);

    int help = 0;
    // The answer comes back through the pointer in the last argument, not through the return
    // value.
    client(view, s.clientSlot, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(help, 97);

    // The sheet is a window of its own, so it has to be disabled and enabled along with the
    // program.
    client(view, s.clientSlot, 1, WM_ENABLE, FALSE, 0);
    EXPECT_FALSE(IsWindowEnabled(sheet));
    client(view, s.clientSlot, 1, WM_ENABLE, TRUE, 0);
    EXPECT_TRUE(IsWindowEnabled(sheet));

    client(view, s.clientSlot, 1, TE_CLOSE_TOOLS, 0, 0);
    EXPECT_FALSE(IsWindow(sheet));
    EXPECT_NE(e->findState(frame), nullptr) << "the state outlives the sheet";

    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The slot is looked up again because the sheet was reopened. Unlike TE_CLOSE_TOOLS, this
    // event also removes the state, so the reference s must not be used after it.
    client(frame, e->findState(frame)->clientSlot, 1, TE_APP_EXIT, 0, 0);
    EXPECT_FALSE(IsWindow(sheet));
    EXPECT_EQ(e->findState(frame), nullptr);
}

} // namespace sheettest
} // namespace flttest
