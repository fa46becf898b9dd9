// The option dialogs of the filters, shown in a page as the sheet shows
// them: which dialog each filter gets, when it is kept, where it sits, what
// it makes of the record when it comes up, the ranges of its fields, and
// what a click or a typed number writes into the tool state.
#include "flt_fixture.h"
#include "numeric_typing.h"

#include "appfw/dialog.h"
#include "ksedit.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace flttest {
// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace optionstest {
namespace {

// The tests look this group up by its id to learn where an option dialog must sit. A page without
// a control of this id would leave the position checks with an empty rectangle to compare against.
constexpr int kPlaceholder = 501;

// A page as the sheet's pages are: its options group 501 somewhere inside.
const VtDlgItem kPageItems[] = {
    {-1, "BUTTON", "Filter", WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 6, 6, 60, 10},
    {kPlaceholder, "BUTTON", "Options", WS_VISIBLE | BS_GROUPBOX, 0, 12, 34, 140, 148},
    {1099, "STATIC", "", WS_VISIBLE | SS_LEFT, 0, 170, 34, 60, 60},
};
// The 3 near the end is the number of entries in kPageItems and has to follow it: an item added to
// the array without raising it would not be created. The page is a popup, so
// CreateDialogIndirectParam makes the frame its owner rather than its parent.
const VtDlgTemplate kPageTemplate
    = {nullptr, 0, "Page", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 260, 190, kPageItems, 3, "MS Sans Serif", 8};

// TRUE for WM_INITDIALOG leaves the first focus to the dialog manager, and FALSE for the rest
// leaves those messages to the default handling. The page itself thus writes nothing into the tool
// state, so whatever the tests find changed there did not come from this procedure.
INT_PTR CALLBACK pageProc(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// A value of the record, read back after the dialog came up.
struct Kept {
    // Printed when the value differs, so that a failing case says which part of the record was
    // wrong.
    const char* what;
    // A plain function pointer: the lambdas given here must capture nothing. Integer fields are
    // widened to double so that one comparison serves whole numbers and the deviation alike.
    double (*read)(const flt::FilterToolState&);
    double value;
};

// The record as it stands when a filter's dialog comes up, the numbers its
// fields then show, the boxes that are checked and what the record keeps.
struct RecordCase {
    int filterId;
    // Run by showRecord after the previous dialog is destroyed and before the new one is made, so
    // the dialog has to take these values up while it is created.
    void (*store)(flt::FilterToolState&);
    std::vector<std::pair<int, double>> shown;
    // Boxes that must be checked. A box left out of this list is not looked at, so an empty list
    // does not claim that the boxes are clear.
    std::vector<int> checkedBoxes;
    std::vector<Kept> kept;
};

// Gives each test a page of its own on the frame and helpers that reach the dialog through the
// frame's tool state. The helpers look the dialog up afresh on each call, so they keep working
// after a filter change has replaced it with another window.
class OptionDialogs : public FilterTool {
protected:
    void SetUp() override
    {
        // An ASSERT that fails inside the base SetUp returns from that function alone. The wrapper
        // passes the failure on, so that no page is made on a fixture that is half set up.
        ASSERT_NO_FATAL_FAILURE(FilterTool::SetUp());
        page = newPage();
        ASSERT_NE(page, nullptr);
    }

    void TearDown() override
    {
        // googletest runs TearDown even after SetUp has failed, hence the null checks here. The
        // order matters: the option dialog goes while its page still exists, then the pages go,
        // and the base fixture comes last because the state lookup above still needs the frame.
        if (e)
            if (flt::FilterToolState* s = e->findState(frame))
                e->destroyOptions(*s);
        // A test may have destroyed one of its pages itself, as the lifetime test does, so a
        // handle is checked before it is destroyed.
        for (HWND p : pages)
            if (IsWindow(p))
                DestroyWindow(p);
        FilterTool::TearDown();
    }

    // Makes a further page from the template in memory and remembers it for TearDown. A creation
    // that fails is recorded as null, which IsWindow rejects later. SetUp takes its result as the
    // default page, and tests call it again when they need a second parent.
    HWND newPage()
    {
        HWND p = CreateDialogIndirectParam(nullptr, &kPageTemplate, frame, &pageProc, 0);
        pages.push_back(p);
        return p;
    }

    // The dialog of `filterId` shown on the page.
    HWND show(int filterId, HWND onPage = nullptr)
    {
        // Nothing is destroyed first, so a second call in the same test takes the path that keeps
        // or replaces the present dialog. Tests that want a dialog built from the record call
        // destroyOptions before this. The result is null for a filter that has no options.
        flt::FilterToolState& s = state();
        s.current.filterId = filterId;
        e->showOptions(s.current, onPage ? onPage : page, s);
        return s.optionDialog;
    }

    HWND item(int id) const { return GetDlgItem(state_().optionDialog, id); }
    // Needs a state for the frame to exist already, since the result of findState is dereferenced
    // at once. The helpers that go through item() share this condition; the tests meet it by
    // calling state() or show() first.
    flt::FilterToolState& state_() const { return *e->findState(frame); }

    bool visible(int id) const
    {
        // Reads the control's own style bit instead of calling IsWindowVisible, which would also
        // answer no when a parent is hidden. A control the template does not have counts as not
        // visible, so a false answer alone does not prove that it exists.
        HWND w = item(id);
        return w && (GetWindowLongPtr(w, GWL_STYLE) & WS_VISIBLE) != 0;
    }
    bool enabled(int id) const { return item(id) && IsWindowEnabled(item(id)); }
    bool checked(int id) const { return IsDlgButtonChecked(state_().optionDialog, id) == BST_CHECKED; }

    double number(int id, UINT message = KSM_GETVALUE) const
    {
        // The value stays at -12345 when no control answers, for example because the id is not in
        // the dialog. No case expects that number, so the comparison then fails instead of passing
        // by chance. KSM_GETMIN, KSM_GETMAX and KSM_GETSTEP go through here as well, as they fill
        // a double in the same way.
        double v = -12345;
        SendMessage(item(id), message, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }
    int textLimit(int id) const
    {
        // The message writes through the pointer, so the variable must be a WORD and not an int.
        // It stays 0 if no control answers, which none of the expected limits is.
        WORD limit = 0;
        SendMessage(item(id), KSM_GETLIMITTEXT, 0, reinterpret_cast<LPARAM>(&limit));
        return limit;
    }

    // Types into a numeric field and presses Enter, as a user does.
    void type(int id, const std::string& text) { tooltest::typeInto(state_().optionDialog, id, text); }

    // Presses the button through BM_CLICK, so that its parent gets the same notification as from
    // the mouse, and then lets posted messages run before the caller reads the state. A missing
    // control ends this function only: the calling test goes on to its next line.
    void click(int id)
    {
        ASSERT_NE(item(id), nullptr) << id;
        SendMessage(item(id), BM_CLICK, 0, 0);
        vtsys::harness::pumpPending();
    }

    // Shows the dialog of the case's filter over the record it stores, then
    // checks the fields, the boxes and the record.
    void showRecord(const RecordCase& c)
    {
        SCOPED_TRACE(c.filterId);
        flt::FilterToolState& s = state();
        // Without this a case whose filter uses the template of the one before would get the kept
        // dialog, and the test would no longer show what a new dialog makes of the stored record.
        e->destroyOptions(s);
        c.store(s);
        show(c.filterId);
        for (const auto& [control, value] : c.shown)
            EXPECT_DOUBLE_EQ(number(control), value) << "control " << control;
        for (int box : c.checkedBoxes)
            EXPECT_TRUE(checked(box)) << "box " << box;
        for (const Kept& k : c.kept)
            EXPECT_DOUBLE_EQ(k.read(s), k.value) << k.what;
    }

    HWND page = nullptr;
    // Holds the default page too, not just the extra ones, so TearDown has a single list to go
    // through.
    std::vector<HWND> pages;
};

// ---- Which dialog, kept or made anew -----------------------------------------------------------

struct TemplateCase {
    int filterId;
    int templateId; // -1: none
    // Controls that must exist, whether shown or hidden. An empty list leaves the template, the
    // parent and the visibility of the dialog to be checked, as for 115, whose template 200 is
    // gone through under 114.
    std::vector<int> controls;
};

// Starts each case without a dialog, so the template number comes from the filter id and not from
// what was shown before. Filters without options, and the unknown id 4242, must leave template -1
// and no window, yet the page is still recorded. Strength (301) is expected for the median 103 as
// well, because hiding a control does not take it out of the dialog.
TEST_F(OptionDialogs, EachFilterGetsTheDialogOfItsGroupWithItsControls)
{
    const std::vector<int> convo {803, 804, 805, 208, 301};
    const std::vector<TemplateCase> cases {
        {114, 200, {800, 801, 802, 803, 804, 805, 807, 208}},
        {115, 200, {}},
        {116, 200, {}},
        {117, 200, {}},
        {101, 300, convo},
        {103, 300, convo},
        {104, 300, convo},
        {105, 300, convo},
        {111, 300, convo},
        {126, 300, convo},
        {1093, 300, convo},
        {1096, 300, convo},
        {1097, 300, convo},
        {1103, 300, convo},
        {1104, 300, convo},
        {1109, 300, convo},
        {1333, 303, convo},
        {1086, 1115, {805, 806, 208, 301}},
        {118, 500, {502, 1129, 1077}},
        {1006, 500, {}},
        {601, 601, {1007, 1129, 1077}},
        {602, 600, {603, 604, 606}},
        {607, 600, {}},
        {1063, 615, {1310, 1311, 1312, 1313, 208}},
        {128, 616, {803, 804, 805}},
        {1062, 1062, {803, 804, 805, 806, 208, 502, 1130}},
        {1087, 1116, {1320, 1321, 1322, 1323, 1324, 1325, 1120, 1121, 1122}},
        {1113, 1117, {1215, 1216, 1217, 502}},
        {1108, 1118, {1330, 1331, 1332, 502}},
        {1085, 1119, {1124, 208, 301}},
        {1110, 1120, {502, 1302, 1303, 1304, 1305}},
        {106, -1, {}},
        {107, -1, {}},
        {112, -1, {}},
        {4242, -1, {}},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.filterId);
        flt::FilterToolState& s = state();
        e->destroyOptions(s);
        HWND dialog = show(c.filterId);
        EXPECT_EQ(s.optionTemplate, c.templateId);
        EXPECT_EQ(s.optionPage, page);
        if (c.templateId < 0) {
            EXPECT_EQ(dialog, nullptr);
            continue;
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(GetParent(dialog), page);
        EXPECT_NE(GetWindowLongPtr(dialog, GWL_STYLE) & WS_VISIBLE, 0);
        for (int id : c.controls)
            EXPECT_NE(GetDlgItem(dialog, id), nullptr) << "control " << id;
        if (c.templateId == 1115) {
            EXPECT_EQ(GetDlgItem(dialog, 803), nullptr) << "the high Gaussian offers 7 and 9 only";
        }
    }
}

// Compares window handles to tell a kept dialog from a new one: the same handle means that the
// window survived the change. The steps build on one another, each starting from the dialog the
// last one left, so their order cannot be changed freely.
TEST_F(OptionDialogs, TheSameDialogOnTheSamePageIsKeptAndOnlyShowsOrHidesItsFields)
{
    flt::FilterToolState& s = state();
    HWND lowPass = show(101);
    ASSERT_NE(lowPass, nullptr);
    EXPECT_TRUE(visible(301));
    EXPECT_TRUE(enabled(301));

    // Median: the same dialog, without strength.
    EXPECT_EQ(show(103), lowPass);
    // Both are checked because hiding a window does not disable it. The dialog has to do the two
    // things separately, and undo both when a filter with strength comes back.
    EXPECT_FALSE(visible(301));
    EXPECT_FALSE(enabled(301));
    EXPECT_TRUE(visible(803));

    // Back to low pass: strength again.
    EXPECT_EQ(show(101), lowPass);
    EXPECT_TRUE(visible(301));
    EXPECT_TRUE(enabled(301));

    // The user kernel: no size buttons.
    EXPECT_EQ(show(126), lowPass);
    for (int id : {803, 804, 805})
        EXPECT_FALSE(visible(id)) << id;
    EXPECT_EQ(show(105), lowPass);
    for (int id : {803, 804, 805})
        EXPECT_TRUE(visible(id)) << id;

    // Another page: a new dialog, the old one gone.
    HWND other = newPage();
    // Filter and template are the same as before, so the different page alone must cause the new
    // window. A child dialog kept here would still sit on the first page.
    HWND onOther = show(101, other);
    EXPECT_NE(onOther, nullptr);
    EXPECT_FALSE(IsWindow(lowPass));
    EXPECT_EQ(GetParent(onOther), other);
    EXPECT_EQ(s.optionPage, other);

    // Another template: the old one destroyed.
    HWND morpho = show(114, other);
    EXPECT_FALSE(IsWindow(onOther));
    EXPECT_EQ(s.optionTemplate, 200);

    // A forced new dialog (template -1) is made anew even for the same id.
    s.optionTemplate = -1;
    // The page and the filter have not changed since the previous dialog, so without the -1 stored
    // just before, this call would return the same window.
    HWND again = show(114, other);
    EXPECT_FALSE(IsWindow(morpho));
    EXPECT_NE(again, nullptr);

    // A filter without options leaves none.
    EXPECT_EQ(show(106, other), nullptr);
    EXPECT_FALSE(IsWindow(again));
    EXPECT_EQ(s.optionTemplate, -1);
}

TEST_F(OptionDialogs, SculptHidesTheSizeButtonsAndIsThreeByThree)
{
    flt::FilterToolState& s = state();
    // 7 is a size that template 300 does offer, and filter 104 keeps it. The 3 found afterwards
    // therefore comes from the sculpt filter itself and not from the fallback for sizes without a
    // button.
    s.current.sizeX = s.current.sizeY = 7;
    show(1109);
    EXPECT_EQ(s.current.sizeX, 3);
    EXPECT_EQ(s.current.sizeY, 3);
    for (int id : {803, 804, 805})
        EXPECT_FALSE(visible(id)) << id;
    EXPECT_TRUE(visible(301));
}

// Checks the outer rectangle of the dialog against its template and against the group. At 6/4
// pixels a unit the group's 140 units are 210 pixels, while a template 140 units wide would make a
// dialog of 210 + 1 = 211 and fail the bound. A template must therefore stay a little narrower
// than the group.
TEST_F(OptionDialogs, TheDialogSitsAtTheOptionsGroupSizedToItsClientAreaPlusOne)
{
    for (int filterId : {114, 101, 1086, 118, 601, 602, 1063, 128, 1062, 1087, 1113, 1108, 1085, 1110}) {
        SCOPED_TRACE(filterId);
        flt::FilterToolState& s = state();
        e->destroyOptions(s);
        HWND dialog = show(filterId);
        ASSERT_NE(dialog, nullptr);
        RECT group {};
        GetWindowRect(GetDlgItem(page, kPlaceholder), &group);
        RECT placed {};
        GetWindowRect(dialog, &placed);
        EXPECT_EQ(placed.left, group.left);
        EXPECT_EQ(placed.top, group.top);
        // The sheet's pages keep a group of 140 x 148 dialog units for it.
        EXPECT_LE(placed.right, group.right);
        EXPECT_LE(placed.bottom, group.bottom);
        // The dialog's own template size in pixels (dialog units 6/4 x 13/8).
        const VtDlgTemplate* t = vtsysFindDialogTemplate(module, MAKEINTRESOURCE(s.optionTemplate));
        ASSERT_NE(t, nullptr);
        // With left and top at 0, the mapped right and bottom are the width and height in pixels.
        // The template is looked up by the number the state now holds, so the expected size
        // follows the resource when someone edits it.
        RECT units {0, 0, t->cx, t->cy};
        MapDialogRect(dialog, &units);
        EXPECT_EQ(placed.right - placed.left, units.right + 1);
        EXPECT_EQ(placed.bottom - placed.top, units.bottom + 1);
        // Every control lies inside the page's group.
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT r {};
            GetWindowRect(child, &r);
            EXPECT_LE(r.right, placed.right);
            EXPECT_LE(r.bottom, placed.bottom);
        }
    }
}

TEST_F(OptionDialogs, TheDialogsAreTheModulesResourcesUnderTheirIds)
{
    for (int id : {200, 300, 303, 1115, 500, 601, 600, 615, 616, 1062, 1116, 1117, 1118, 1119, 1120})
        EXPECT_NE(vtsysFindDialogTemplate(module, MAKEINTRESOURCE(id)), nullptr) << id;
    // GetProcAddress matches the exact spelling, including case, so a renamed, decorated or no
    // longer exported function fails here.
    for (const char* name : {"dlgFOptMorpho", "dlgFOptConvo", "dlgFOptThin", "dlgFOptWatershed", "dlgFOptFlatten",
             "dlgFOptMorphoUser", "dlgFOptRank"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
}

// Goes the way a user does: the module's entry opens the sheet on an active image, a page is
// selected, and a filter's radio button is chosen. Unlike the tests above, it does not call
// showOptions itself, so it also covers the path from the page's command to the dialog.
TEST_F(OptionDialogs, InTheSheetEachFiltersDialogSitsInItsPagesOptionsGroup)
{
    openImage(40, 30, IMC_GRAY, [](int x, int y, int) { return double((x * 5 + y * 3) % 256); });
    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    // The cast is not checked by anything, so the Entry type must agree with the exported function
    // in parameters and calling convention.
    auto entry = reinterpret_cast<Entry>(GetProcAddress(module, "InterfaceFunction"));
    ASSERT_NE(entry, nullptr);
    entry(nullptr, frame, 0, 0, 0, 100, nullptr);
    flt::FilterToolState& s = state();
    ASSERT_NE(s.sheet, nullptr);
    // The position in the outer list is the page index sent with PSM_SETCURSEL, so the rows must
    // stay in the order of the sheet's pages. 107 and 1113 stand on two pages each. For 1113 the
    // parent check then shows that the dialog belongs to the page on which the filter was chosen.
    const std::vector<std::vector<int>> radios {
        {101, 103, 104, 105, 602, 1062, 1085, 1086, 1087, 1333},
        {106, 107, 112, 128, 1093, 1096, 1097},
        {114, 115, 116, 117, 118, 601, 1006, 1103, 1104, 1108, 1110, 1113},
        {126, 1063},
        {107, 607, 1109, 1113},
    };
    for (int index = 0; index < static_cast<int>(radios.size()); ++index) {
        SendMessage(s.sheet, appfw::PSM_SETCURSEL, static_cast<WPARAM>(index), 0);
        HWND onPage = reinterpret_cast<HWND>(SendMessage(s.sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
        ASSERT_NE(onPage, nullptr) << index;
        for (int id : radios[static_cast<size_t>(index)]) {
            SCOPED_TRACE("page " + std::to_string(index) + ", filter " + std::to_string(id));
            // Setting the check mark sends no notification, so the BN_CLICKED command is sent by
            // hand right after it, with the button's handle as a real click would carry.
            CheckDlgButton(onPage, id, BST_CHECKED);
            SendMessage(
                onPage, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(onPage, id)));
            EXPECT_EQ(s.current.filterId, id);
            // These filters have no options. The choice must still reach the record, and the
            // dialog of the filter chosen before must be gone.
            if (id == 106 || id == 107 || id == 112) {
                EXPECT_EQ(s.optionDialog, nullptr);
                continue;
            }
            ASSERT_NE(s.optionDialog, nullptr);
            EXPECT_EQ(GetParent(s.optionDialog), onPage);
            RECT group {};
            GetWindowRect(GetDlgItem(onPage, kPlaceholder), &group);
            RECT placed {};
            GetWindowRect(s.optionDialog, &placed);
            EXPECT_EQ(placed.left, group.left);
            EXPECT_EQ(placed.top, group.top);
            EXPECT_LE(placed.right, group.right);
            EXPECT_LE(placed.bottom, group.bottom);
        }
    }
    // On the Enhance page, low pass to median keeps the dialog without
    // strength; back to low pass shows it again.
    SendMessage(s.sheet, appfw::PSM_SETCURSEL, 0, 0);
    HWND enhance = reinterpret_cast<HWND>(SendMessage(s.sheet, appfw::PSM_GETCURRENTPAGEHWND, 0, 0));
    ASSERT_NE(enhance, nullptr);
    // Chooses a filter on the page and returns the dialog the state then holds, so the calls below
    // can compare handles to see whether the window was kept.
    auto choose = [&](int id) {
        CheckDlgButton(enhance, id, BST_CHECKED);
        SendMessage(enhance, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(enhance, id)));
        return s.optionDialog;
    };
    HWND lowPass = choose(101);
    ASSERT_NE(lowPass, nullptr);
    EXPECT_EQ(choose(103), lowPass);
    EXPECT_FALSE(visible(301));
    EXPECT_EQ(choose(101), lowPass);
    EXPECT_TRUE(visible(301));
    e->closeSheet(s);
    EXPECT_EQ(s.optionDialog, nullptr);
}

// ---- What the dialog makes of the record ----------------------------------------------------------

struct SizeCase {
    int filterId;
    // Goes into size X alone, while the expected size is looked for in both X and Y.
    int stored;
    int shown;
    int radio;
};

// A stored size without a button falls back to the smallest one on offer. For 1086, which has only
// 7 and 9, a stored 5 or 3 becomes 7 (button 805); for 101 a stored 9 becomes 3 (button 803). The
// record is corrected along with the buttons, so the filter runs with the size the user sees.
TEST_F(OptionDialogs, TheSizeIsOneTheDialogOffers)
{
    const std::vector<SizeCase> cases {
        {101, 9, 3, 803},
        {101, 5, 5, 804},
        {104, 7, 7, 805},
        {104, 4, 3, 803},
        {103, 0, 3, 803},
        {1093, 11, 3, 803},
        {1333, 7, 7, 805},
        {1333, 9, 3, 803},
        {1086, 9, 9, 806},
        {1086, 5, 7, 805},
        {1086, 3, 7, 805},
        {1062, 9, 3, 803},
        {1062, 7, 7, 805},
        {128, 9, 3, 803},
        {128, 5, 5, 804},
        {128, 7, 7, 805},
        {1109, 5, 3, 803},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.filterId) + " stored " + std::to_string(c.stored));
        flt::FilterToolState& s = state();
        e->destroyOptions(s);
        s.current.sizeX = c.stored;
        // Differs from the expected sizes, so the check on size Y passes only if the dialog writes
        // it from the chosen size.
        s.current.sizeY = 1;
        show(c.filterId);
        EXPECT_EQ(s.current.sizeX, c.shown);
        EXPECT_EQ(s.current.sizeY, c.shown);
        // The templates do not have the same buttons: 1086 has no 803, and 101 has no 806. Ids
        // that are absent are skipped, and of those present exactly the expected one may be
        // checked. Hidden buttons count too, as with 1109, where 803 is checked but not visible.
        for (int id : {803, 804, 805, 806})
            if (item(id)) {
                EXPECT_EQ(checked(id), id == c.radio) << id;
            }
    }
}

struct ChoiceCase {
    int filterId;
    int stored;
    int shown;
    int radio;
};

// "First" means the first button and not the lowest value. For 1108 button 1330 stands for 2, so a
// stored 1 becomes 2 although 0 is on offer; for 1063 a stored 3 becomes 1311 and not 1310. Values
// and button ids also run apart: shape 6 is button 805 and shape 7 is button 807.
TEST_F(OptionDialogs, AChoiceTheDialogDoesNotOfferBecomesItsFirst)
{
    // Shapes (200), operations (615), methods (1116), distance (1117),
    // reduce (1118), background (600).
    const std::vector<ChoiceCase> cases {
        {114, 0, 0, 800},
        {114, 1, 1, 801},
        {115, 2, 2, 802},
        {116, 3, 3, 803},
        {117, 4, 4, 804},
        {114, 5, 0, 800},
        {114, 6, 6, 805},
        {114, 7, 7, 807},
        {114, 8, 0, 800},
        {114, -1, 0, 800},
        {1063, 1310, 1310, 1310},
        {1063, 1313, 1313, 1313},
        {1063, 3, 1311, 1311},
        {1087, 6, 6, 1325},
        {1087, 0, 1, 1320},
        {1087, 7, 1, 1320},
        {1113, 2, 2, 1217},
        {1113, 1, 1, 1216},
        {1113, 3, 0, 1215},
        {1108, 0, 0, 1331},
        {1108, 4, 4, 1332},
        {1108, 2, 2, 1330},
        {1108, 1, 2, 1330},
        {602, 0, 0, 604},
        {602, 1, 1, 603},
        {607, 5, 1, 603},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.filterId) + " stored " + std::to_string(c.stored));
        flt::FilterToolState& s = state();
        e->destroyOptions(s);
        // Picks the part of the record that the filter's buttons stand for. The ids below 118 in
        // this table are 114 to 117, which share the shape. 1087 gets null because its method is a
        // 16-bit field that an int pointer cannot refer to, so it is stored and read separately.
        int* field = c.filterId == 1063 || c.filterId < 118 ? &s.current.shape
            : c.filterId == 1113                            ? &s.current.distanceType
            : c.filterId == 1108                            ? &s.current.reduceType
            : c.filterId == 602 || c.filterId == 607        ? &s.current.background
                                                            : nullptr;
        if (c.filterId == 1087)
            s.localEq.method = static_cast<uint16_t>(c.stored);
        else
            *field = c.stored;
        show(c.filterId);
        EXPECT_EQ(c.filterId == 1087 ? int(s.localEq.method) : *field, c.shown);
        EXPECT_TRUE(checked(c.radio));
    }
}

// ---- Fields and their ranges -------------------------------------------------------------------------

struct FieldCase {
    int filterId;
    int control;
    double low, high;
    // 0 means that the length is not checked, as for the deviation, which takes a decimal
    // fraction.
    int chars;
};

// The same control id can have another range under another filter: the passes in 208 go to 100 for
// the low pass 101 but to 65535 for 1063 and 1085. This is why the dialog is made anew for each
// case and the range is read from it, not from a table by control.
TEST_F(OptionDialogs, EachNumericFieldHasTheRangeAndLengthOfItsValue)
{
    const std::vector<FieldCase> cases {
        {114, 208, 1, 100, 3},
        {101, 208, 1, 100, 3},
        {101, 301, 1, 10, 2},
        {1333, 301, 1, 10, 2},
        {1086, 208, 1, 100, 3},
        {118, 502, 1, 100, 3},
        {118, 1129, 1, 65535, 5},
        {601, 1007, 1, 100, 3},
        {601, 1129, 1, 65535, 5},
        {1063, 208, 1, 65535, 5},
        {1062, 208, 1, 100, 3},
        {1062, 502, 0, 100, 3},
        {1062, 1130, 0, 100, 3},
        {1087, 1120, 1, 256, 3},
        {1087, 1121, 1, 64, 3},
        {1087, 1122, 0.1, 5, 0},
        {1113, 502, 1, 100, 3},
        {1108, 502, 1, 100, 3},
        {1085, 1124, 3, 31, 2},
        {1085, 208, 1, 65535, 5},
        {1085, 301, 1, 10, 2},
        {1110, 502, 1, 100, 3},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.filterId) + " control " + std::to_string(c.control));
        e->destroyOptions(state());
        show(c.filterId);
        ASSERT_NE(item(c.control), nullptr);
        EXPECT_DOUBLE_EQ(number(c.control, KSM_GETMIN), c.low);
        EXPECT_DOUBLE_EQ(number(c.control, KSM_GETMAX), c.high);
        if (c.chars) {
            EXPECT_EQ(textLimit(c.control), c.chars);
        }
    }
    // The rank's increment is 1.
    e->destroyOptions(state());
    show(1062);
    EXPECT_DOUBLE_EQ(number(1130, KSM_GETSTEP), 1.0);
}

// The limits are those of the fields: a size of 45 in a field of 3 to 31 becomes 31, 70000 passes
// become 65535, and a stop count of 0 becomes 1. The check reads the record and not just the
// field, since a value corrected on screen alone would leave the filter running with another
// number.
TEST_F(OptionDialogs, AStoredValueOutsideItsFieldBecomesWhatTheFieldShows)
{
    using S = flt::FilterToolState;
    const std::vector<RecordCase> cases {
        // The creation default threshold 128 cannot be shown by a field of 1
        // to 100: Apply must use the 100 the user sees.
        {118,
            [](S& s) {
                s.current.threshold = 128;
                s.current.stopCount = 0;
            },
            {{502, 100}}, {},
            {{"threshold", [](const S& s) { return double(s.current.threshold); }, 100},
                {"stop count", [](const S& s) { return double(s.current.stopCount); }, 1}}},
        {1085,
            [](S& s) {
                s.current.sizeX = 45;
                s.current.passes = 70000;
            },
            {}, {},
            {{"size X", [](const S& s) { return double(s.current.sizeX); }, 31},
                {"passes", [](const S& s) { return double(s.current.passes); }, 65535}}},
        {1087,
            [](S& s) {
                s.localEq.deviation = 9.5;
                s.localEq.window = 300;
            },
            {}, {},
            {{"deviation", [](const S& s) { return s.localEq.deviation; }, 5.0},
                {"window", [](const S& s) { return double(s.localEq.window); }, 256}}},
    };
    for (const RecordCase& c : cases)
        showRecord(c);
}

TEST_F(OptionDialogs, FieldsShowTheRecordsValues)
{
    using S = flt::FilterToolState;
    const std::vector<RecordCase> cases {
        {101,
            [](S& s) {
                s.current.passes = 4;
                s.current.strength = 6;
            },
            {{208, 4}, {301, 6}}, {}, {}},
        {1062,
            [](S& s) {
                s.current.rankThreshold = 20;
                s.current.rank = 75;
            },
            {{502, 20}, {1130, 75}}, {}, {}},
        {1087,
            [](S& s) {
                // The values are given by position: window 40, step 8, method 2, deviation 2.5. A
                // change in the order of LocalEq's members would put them into the wrong fields
                // here.
                s.localEq = flt::LocalEq {40, 8, 2, 2.5};
            },
            {{1120, 40}, {1121, 8}, {1122, 2.5}}, {}, {}},
        {601,
            [](S& s) {
                s.current.stopAfter = 1;
                s.current.stopCount = 12;
            },
            {{1129, 12}}, {1077}, {}},
    };
    for (const RecordCase& c : cases)
        showRecord(c);
}

// ---- Changes land in the state ------------------------------------------------------------------------

struct TypedCase {
    int filterId;
    int control;
    std::string text;
    double expected;
};

// Reads the record straight after the typing, without closing the dialog or applying anything. The
// state lives on from case to case, so what a case depends on is set again inside the loop.
TEST_F(OptionDialogs, ANumberTypedIntoAFieldLandsInTheStateAtOnce)
{
    const std::vector<TypedCase> cases {
        {114, 208, "7", 7},
        {101, 301, "4", 4},
        {118, 502, "42", 42},
        {118, 1129, "300", 300},
        {601, 1007, "33", 33},
        {602, 606, "250", 250},
        {1063, 208, "1000", 1000},
        {1062, 502, "15", 15},
        {1062, 1130, "90", 90},
        {1087, 1120, "64", 64},
        {1087, 1121, "16", 16},
        {1087, 1122, "2.5", 2.5},
        {1113, 502, "60", 60},
        {1085, 1124, "15", 15},
        {1085, 208, "2000", 2000},
        {1110, 502, "77", 77},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.filterId) + " control " + std::to_string(c.control));
        flt::FilterToolState& s = state();
        e->destroyOptions(s);
        // Method 6 uses the deviation, so field 1122 is enabled and can be typed into. With method
        // 1 or 4 it would be disabled.
        s.localEq.method = 6;
        s.current.sizeY = 3;
        show(c.filterId);
        type(c.control, c.text);
        const flt::FilterParams& p = s.current;
        // Stays at -1 if a control of the table has no branch below, and no case expects that, so
        // a forgotten branch shows up as a failure.
        double value = -1;
        switch (c.control) {
        case 208:
            value = p.passes;
            break;
        case 301:
            value = p.strength;
            break;
        case 502:
            // Control 502 is used by several dialogs: for 1062 it is the rank threshold, for the
            // other filters in this table the common threshold.
            value = c.filterId == 1062 ? p.rankThreshold : p.threshold;
            break;
        case 1007:
            value = p.threshold;
            break;
        case 1129:
            value = p.stopCount;
            break;
        case 606:
            value = p.objectWidth;
            break;
        case 1130:
            value = p.rank;
            break;
        case 1120:
            value = s.localEq.window;
            break;
        case 1121:
            value = s.localEq.step;
            break;
        case 1122:
            value = s.localEq.deviation;
            break;
        case 1124:
            value = p.sizeX;
            EXPECT_EQ(p.sizeY, 3) << "the Gaussian's size is size X only";
            break;
        }
        EXPECT_DOUBLE_EQ(value, c.expected);
    }
}

// A field of the filter's record and the value it holds.
struct Holds {
    // A pointer to member, so one table can name different fields of the record. It reaches fields
    // of FilterParams only; the local equalisation's values are outside that record.
    int32_t flt::FilterParams::*field;
    int32_t value;
};

// A button clicked and what the record holds after it.
struct Click {
    int button;
    std::vector<Holds> after;
};

struct ClickCase {
    int filterId;
    std::vector<Holds> before; // the record when the dialog comes up
    std::vector<Click> clicks; // in turn, on the same dialog
};

// Runs the clicks of a case on one dialog, so the second click must overwrite what the first one
// wrote. The box 1077 is clicked twice to show that it toggles: from 0 to 1 and back to 0. Fields
// not named in a click's list are not compared.
TEST_F(OptionDialogs, AClickedButtonWritesItsValue)
{
    using P = flt::FilterParams;
    const std::vector<ClickCase> cases {
        {101, {}, {{805, {{&P::sizeX, 7}, {&P::sizeY, 7}}}, {804, {{&P::sizeX, 5}}}}},
        {114, {}, {{807, {{&P::shape, 7}}}, {802, {{&P::shape, 2}}}}},
        {602, {{&P::background, 1}}, {{604, {{&P::background, 0}}}, {603, {{&P::background, 1}}}}},
        {1006, {{&P::stopAfter, 0}}, {{1077, {{&P::stopAfter, 1}}}, {1077, {{&P::stopAfter, 0}}}}},
        {1108, {}, {{1332, {{&P::reduceType, 4}}}, {1331, {{&P::reduceType, 0}}}}},
        {1113, {}, {{1217, {{&P::distanceType, 2}}}}},
        {1063, {}, {{1310, {{&P::shape, 1310}}}}},
        {1062, {}, {{806, {{&P::sizeX, 9}, {&P::sizeY, 9}}}}},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.filterId);
        flt::FilterToolState& s = state();
        e->destroyOptions(s);
        for (const Holds& h : c.before)
            s.current.*h.field = h.value;
        show(c.filterId);
        for (const Click& k : c.clicks) {
            click(k.button);
            for (const Holds& h : k.after)
                EXPECT_EQ(s.current.*h.field, h.value) << "after clicking " << k.button;
        }
    }
}

// The four bits together are 0xF0, and bits outside them must survive. From 0x1A5 the clicks give
// 0x185, 0x195, 0x1D5 and 0x155, so 0x100 and 0x05 remain as they were. The ids do not follow the
// order of the bits: 1302 is 0x20 and 1303 is 0x10.
TEST_F(OptionDialogs, EachPointTypeBoxShowsAndSetsOnlyItsBit)
{
    struct Box {
        int id;
        int bit;
    };
    const Box boxes[] = {{1302, 0x20}, {1303, 0x10}, {1304, 0x40}, {1305, 0x80}};
    flt::FilterToolState& s = state();
    for (int initial : {0x00, 0x50, 0xF0, 0x1A5}) {
        SCOPED_TRACE(initial);
        e->destroyOptions(s);
        s.current.pointTypes = initial;
        show(1110);
        for (const Box& b : boxes)
            EXPECT_EQ(checked(b.id), (initial & b.bit) != 0) << b.id;
        for (const Box& b : boxes) {
            const int before = s.current.pointTypes;
            click(b.id);
            EXPECT_EQ(s.current.pointTypes, before ^ b.bit) << b.id;
        }
        EXPECT_EQ(s.current.pointTypes, initial ^ 0xF0);
    }
}

TEST_F(OptionDialogs, TheDeviationFieldIsEnabledForTheMethodsThatUseIt)
{
    // The library limits the equalisation (2, 5) or stretches the mean
    // +- deviations (3, 6) by the field; 1 and 4 do not read it.
    flt::FilterToolState& s = state();
    s.localEq.method = 1;
    show(1087);
    EXPECT_FALSE(enabled(1122));
    const bool uses[] = {false, true, true, false, true, true};
    for (int method = 1; method <= 6; ++method) {
        // The method buttons run from 1320 to 1325 in the order of methods 1 to 6, so 1319 +
        // method is the button's id. The first loop covers a change by click on one open dialog,
        // the second a dialog that comes up with the method already stored.
        click(1319 + method);
        EXPECT_EQ(s.localEq.method, method);
        EXPECT_EQ(enabled(1122), uses[method - 1]) << method;
    }
    for (int method = 1; method <= 6; ++method) {
        e->destroyOptions(s);
        s.localEq.method = static_cast<uint16_t>(method);
        show(1087);
        EXPECT_EQ(enabled(1122), uses[method - 1]) << "shown with method " << method;
    }
}

TEST_F(OptionDialogs, ThePreviewFollowsEveryChange)
{
    // A bright square on a dark ground: more passes of the low pass spread
    // its edge further, so each change shows in the preview's pixels.
    openImage(64, 64, IMC_GRAY, [](int x, int y, int) { return x >= 20 && x < 44 && y >= 20 && y < 44 ? 200.0 : 0.0; });
    flt::FilterToolState& s = state();
    s.current.filterId = 101;
    s.current.passes = 1;
    show(101);
    // Makes the first preview by hand, since the comparison needs pixels from before the change.
    // The pixels are copied into a vector, and the image number is read from the state again after
    // the typing, as the preview may then be another image.
    e->resetPreview(page, s, true);
    ASSERT_GE(s.previewImage, 0);
    const std::vector<double> onePass = readPixels(s.previewImage);
    type(208, "6");
    ASSERT_EQ(s.current.passes, 6);
    ASSERT_GE(s.previewImage, 0);
    const std::vector<double> sixPasses = readPixels(s.previewImage);
    // Equal sizes are required first, so that the difference found next lies in the pixels and not
    // in the dimensions of the preview.
    ASSERT_EQ(sixPasses.size(), onePass.size());
    EXPECT_NE(sixPasses, onePass) << "a typed number renders the preview again";

    e->destroyOptions(s);
    s.current.filterId = 114;
    s.current.shape = 0;
    show(114);
    e->resetPreview(page, s, true);
    const std::vector<double> small = readPixels(s.previewImage);
    click(807);
    EXPECT_NE(readPixels(s.previewImage), small) << "a clicked shape renders the preview again";
}

// ---- The object width's maximum -----------------------------------------------------------------------

TEST_F(OptionDialogs, TheObjectWidthGoesUpToThePixelCountOfTheActiveImageAtMost65535)
{
    struct Case {
        int width, height;
        double high;
    };
    // The products lie around both limits: 255 x 257 is exactly 65535, 256 x 256 is 65536 and is
    // cut to 65535, and 255 x 256 is 65280 and stays. 2 x 2 gives 4, below the field's minimum of
    // 7, so the maximum is raised to 7.
    const Case cases[] = {{100, 100, 10000}, {300, 300, 65535}, {256, 256, 65535}, {255, 257, 65535}, {255, 256, 65280},
        {2, 2, 7}, {1, 70000, 65535}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The image has to be open before the dialog is shown, because the maximum is taken from
        // the active image. The pixel values play no part.
        openImage(c.width, c.height, IMC_GRAY, [](int, int, int) { return 0.0; });
        flt::FilterToolState& s = state();
        e->destroyOptions(s);
        show(602);
        EXPECT_DOUBLE_EQ(number(606, KSM_GETMIN), 7);
        EXPECT_DOUBLE_EQ(number(606, KSM_GETMAX), c.high);
        EXPECT_EQ(s.objectWidthMax, static_cast<int>(c.high));
        EXPECT_EQ(textLimit(606), 5);
    }
}

// The width is cut but not restored: 40 x 50 allows 2000, so the stored 5000 becomes 2000, and the
// larger image afterwards raises the maximum to 65535 while the width stays at 2000.
TEST_F(OptionDialogs, AnotherActiveImageResetsTheObjectWidthsMaximum)
{
    openImage(100, 100, IMC_GRAY, [](int, int, int) { return 0.0; });
    flt::FilterToolState& s = state();
    s.current.objectWidth = 5000;
    show(602);
    EXPECT_DOUBLE_EQ(number(606), 5000);

    openImage(40, 50, IMC_GRAY, [](int, int, int) { return 0.0; });
    e->resetObjectWidthMax(s);
    EXPECT_DOUBLE_EQ(number(606, KSM_GETMAX), 2000);
    EXPECT_DOUBLE_EQ(number(606), 2000);
    EXPECT_EQ(s.current.objectWidth, 2000) << "the record keeps what the field shows";

    openImage(300, 300, IMC_GRAY, [](int, int, int) { return 0.0; });
    e->resetObjectWidthMax(s);
    EXPECT_DOUBLE_EQ(number(606, KSM_GETMAX), 65535);
    EXPECT_EQ(s.current.objectWidth, 2000);
}

// With another filter's dialog open there is no width field to correct. The new maximum, 30 x 30 =
// 900, is kept in the state, and the stored width of 5000 is left above it.
TEST_F(OptionDialogs, ResettingTheMaximumWithoutTheFlattenDialogOnlyKeepsIt)
{
    openImage(30, 30, IMC_GRAY, [](int, int, int) { return 0.0; });
    flt::FilterToolState& s = state();
    HWND lowPass = show(101);
    s.current.objectWidth = 5000;
    e->resetObjectWidthMax(s);
    EXPECT_EQ(s.objectWidthMax, 900);
    EXPECT_EQ(s.current.objectWidth, 5000);
    EXPECT_EQ(s.optionDialog, lowPass);
}

// ---- Lifetime ------------------------------------------------------------------------------------------

TEST_F(OptionDialogs, DestroyingTheOptionsOrTheirPageForgetsTheDialog)
{
    flt::FilterToolState& s = state();
    HWND dialog = show(101);
    ASSERT_NE(dialog, nullptr);
    e->destroyOptions(s);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(s.optionDialog, nullptr);
    EXPECT_EQ(s.optionTemplate, -1);
    e->destroyOptions(s); // twice is harmless

    HWND other = newPage();
    dialog = show(114, other);
    ASSERT_NE(dialog, nullptr);
    // Destroying the page takes its child dialog with it, without a call to destroyOptions. The
    // state must notice this by itself, or it would hold the handle of a dead window and the next
    // show would try to keep it.
    DestroyWindow(other);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(s.optionDialog, nullptr);
    EXPECT_EQ(s.optionTemplate, -1);
    // The next page makes a new one.
    EXPECT_NE(show(114), nullptr);
}

TEST_F(OptionDialogs, NoPageShowsNothing)
{
    flt::FilterToolState& s = state();
    s.current.filterId = 101;
    // Called directly, because the show helper would put the fixture's default page in place of a
    // null one.
    e->showOptions(s.current, nullptr, s);
    EXPECT_EQ(s.optionDialog, nullptr);
    EXPECT_EQ(s.optionTemplate, -1);
}

} // namespace
} // namespace optionstest
} // namespace flttest
