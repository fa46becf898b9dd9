// Modal dialogs and property sheets driven by the harness responder.
#include "appfw/app.h"
#include "appfw/dialog.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace appfw;
namespace harness = vtsys::harness;

namespace {

constexpr int kEdit = 101;
const VtDlgItem kNameItems[] = {
    {kEdit, "EDIT", "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 5, 5, 100, 12},
    {IDOK, "BUTTON", "OK", WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 5, 25, 40, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_VISIBLE | BS_PUSHBUTTON, 0, 50, 25, 40, 14},
};
const VtDlgTemplate kNameDialog {
    "DLG_NAME", 900, "Name", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 120, 45, kNameItems, 3, nullptr, 0};

const VtDlgItem kPageItems[] = {
    {kEdit, "EDIT", "", WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 100, 12},
};
const VtDlgTemplate kPageA {"PAGE_A", 230, "General", WS_CHILD | WS_CAPTION, 0, 0, 150, 80, kPageItems, 1, nullptr, 0};
const VtDlgTemplate kPageB {
    "PAGE_B", 231, "Status bar", WS_CHILD | WS_CAPTION, 0, 0, 180, 90, kPageItems, 1, nullptr, 0};
const VtDlgTemplate kPageC {"PAGE_C", 232, "Colour", WS_CHILD | WS_CAPTION, 0, 0, 120, 70, kPageItems, 1, nullptr, 0};

void click(HWND dlg, int id)
{
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

class NameDialog : public Dialog {
public:
    NameDialog()
        : Dialog("DLG_NAME")
    {
    }
    std::string initial = "cells";
    std::string result;
    DWORD helpDuring = 0;
    bool onInitDialog() override
    {
        setItemText(kEdit, initial);
        if (Application::instance())
            helpDuring = Application::instance()->helpContext();
        return true;
    }
    void onOK() override
    {
        result = itemText(kEdit);
        Dialog::onOK();
    }
};

class Page : public PropertyPage {
public:
    Page(const char* name, std::vector<std::string>* log)
        : PropertyPage(name)
        , m_log(log)
    {
    }
    bool refuseApply = false;
    bool refuseLeave = false;
    bool onSetActive() override { return note("active"), true; }
    bool onKillActive() override { return note("leave"), !refuseLeave; }
    bool onApply() override { return note("apply"), !refuseApply; }
    void onReset() override { note("reset"); }

private:
    void note(const char* what) { m_log->push_back(caption() + ":" + what); }
    std::vector<std::string>* m_log;
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsysRegisterDialogTemplate(nullptr, &kNameDialog);
        vtsysRegisterDialogTemplate(nullptr, &kPageA);
        vtsysRegisterDialogTemplate(nullptr, &kPageB);
        vtsysRegisterDialogTemplate(nullptr, &kPageC);
    }
    void TearDown() override { harness::setDialogResponder(nullptr); }
    Application app;
};

} // namespace

TEST_F(DialogTest, ModalDialogInitialisesAndOkReadsTheControls)
{
    app.setHelpContext(5);
    harness::setDialogResponder([](HWND dlg) {
        char buf[64] = {};
        GetDlgItemText(dlg, kEdit, buf, sizeof buf);
        EXPECT_STREQ(buf, "cells");
        SetDlgItemText(dlg, kEdit, "nuclei");
        click(dlg, IDOK);
    });
    NameDialog dlg;
    dlg.setHelpContext(189);
    EXPECT_EQ(dlg.doModal(), IDOK);
    EXPECT_EQ(dlg.result, "nuclei");
    EXPECT_EQ(dlg.helpDuring, 189u);
    EXPECT_EQ(app.helpContext(), 5u) << "the help context is restored after the dialog";
    EXPECT_EQ(dlg.hwnd(), nullptr);

    // The same object runs again; Cancel skips onOK.
    harness::setDialogResponder([](HWND dlg) { click(dlg, IDCANCEL); });
    dlg.result.clear();
    EXPECT_EQ(dlg.doModal(), IDCANCEL);
    EXPECT_TRUE(dlg.result.empty());
}

TEST_F(DialogTest, MissingTemplateFailsWithMinusOne)
{
    Dialog dlg("NO_SUCH_DIALOG");
    EXPECT_EQ(dlg.doModal(), -1);
}

TEST_F(DialogTest, ModelessDialogIsDestroyedByOk)
{
    NameDialog dlg;
    ASSERT_TRUE(dlg.create());
    HWND h = dlg.hwnd();
    EXPECT_EQ(dlg.itemText(kEdit), "cells");
    click(h, IDOK);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(dlg.result, "cells");
}

TEST_F(DialogTest, SheetSwitchesPagesAppliesAndCloses)
{
    std::vector<std::string> log;
    Page a("PAGE_A", &log), b("PAGE_B", &log);
    PropertySheet sheet("Preferences", nullptr, 1);
    sheet.addPage(&a);
    sheet.addPage(&b);
    bool applyWasOff = false, applyOnAfterChange = false, applyOffAfterApply = false;
    harness::setDialogResponder([&](HWND dlg) {
        char caption[64] = {};
        GetWindowText(dlg, caption, sizeof caption);
        EXPECT_STREQ(caption, "Preferences");
        EXPECT_EQ(SendDlgItemMessage(dlg, IDC_SHEET_TABS, TCM_GETITEMCOUNT, 0, 0), 2);
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(dlg, PSM_GETCURRENTPAGEHWND, 0, 0)), b.hwnd());
        EXPECT_EQ(a.hwnd(), nullptr) << "pages are made when first shown";
        applyWasOff = !sheet.isApplyEnabled();
        SendMessage(dlg, PSM_SETCURSEL, 0, 0);
        EXPECT_TRUE(IsWindowVisible(a.hwnd()));
        EXPECT_FALSE(IsWindowVisible(b.hwnd()));
        EXPECT_EQ(GetParent(a.hwnd()), dlg);
        a.setModified();
        applyOnAfterChange = sheet.isApplyEnabled();
        click(dlg, IDC_SHEET_APPLY);
        applyOffAfterApply = !sheet.isApplyEnabled();
        click(dlg, IDOK);
    });
    EXPECT_EQ(sheet.doModal(), IDOK);
    EXPECT_TRUE(applyWasOff);
    EXPECT_TRUE(applyOnAfterChange);
    EXPECT_TRUE(applyOffAfterApply);
    EXPECT_EQ(log,
        (std::vector<std::string> {"Status bar:active", "Status bar:leave", "General:active", "General:leave",
            "General:apply", "Status bar:apply", "General:leave", "General:apply", "Status bar:apply"}));
}

TEST_F(DialogTest, RefusingPagesKeepTheSheetOpenAndCancelResets)
{
    std::vector<std::string> log;
    Page a("PAGE_A", &log), b("PAGE_B", &log);
    PropertySheet sheet("Preferences");
    sheet.addPage(&a);
    sheet.addPage(&b);
    harness::setDialogResponder([&](HWND dlg) {
        SendMessage(dlg, PSM_SETCURSEL, 1, 0);
        b.refuseLeave = true;
        EXPECT_FALSE(sheet.setActivePage(0)) << "a page that does not validate is not left";
        EXPECT_EQ(sheet.activeIndex(), 1);
        b.refuseLeave = false;
        b.refuseApply = true;
        SendMessage(dlg, PSM_SETCURSEL, 0, 0);
        click(dlg, IDOK); // b refuses: the sheet stays and shows b
        EXPECT_TRUE(IsWindow(dlg));
        EXPECT_EQ(sheet.activeIndex(), 1);
        log.clear();
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(sheet.doModal(), IDCANCEL);
    EXPECT_EQ(log, (std::vector<std::string> {"General:reset", "Status bar:reset"}));
}

namespace {

HWND tabsOf(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessage(sheet, PSM_GETTABCONTROL, 0, 0));
}

std::vector<std::string> tabTexts(HWND sheet)
{
    std::vector<std::string> out;
    HWND tabs = tabsOf(sheet);
    for (int i = 0; i < TabCtrl_GetItemCount(tabs); ++i) {
        char buffer[64] = {};
        TCITEM item {};
        item.mask = TCIF_TEXT;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        TabCtrl_GetItem(tabs, i, &item);
        out.push_back(buffer);
    }
    return out;
}

// A click on a tab as the user gives it, in the tab control's coordinates.
void clickTab(HWND sheet, int index)
{
    HWND tabs = tabsOf(sheet);
    RECT r {};
    ASSERT_TRUE(TabCtrl_GetItemRect(tabs, index, &r));
    harness::click(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    harness::pumpPending();
}

void pressKeys(std::initializer_list<UINT> held, UINT key)
{
    for (UINT k : held)
        harness::keyDown(k);
    harness::keyDown(key);
    harness::keyUp(key);
    for (UINT k : held)
        harness::keyUp(k);
    harness::pumpPending();
}

bool contains(const RECT& outer, const RECT& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

} // namespace

TEST_F(DialogTest, SheetShowsATabPerPageAndThePageInTheTabsDisplayArea)
{
    std::vector<std::string> log;
    Page a("PAGE_A", &log), b("PAGE_B", &log), c("PAGE_C", &log);
    PropertySheet sheet("Preferences", nullptr, 2);
    sheet.addPage(&a);
    sheet.addPage(&b);
    sheet.addPage(&c);
    harness::setDialogResponder([&](HWND dlg) {
        HWND tabs = tabsOf(dlg);
        ASSERT_TRUE(tabs);
        EXPECT_EQ(tabs, GetDlgItem(dlg, IDC_SHEET_TABS));
        char cls[64] = {};
        GetClassName(tabs, cls, sizeof cls);
        EXPECT_STREQ(cls, WC_TABCONTROL);
        EXPECT_EQ(tabTexts(dlg), (std::vector<std::string> {"General", "Status bar", "Colour"}));
        EXPECT_EQ(TabCtrl_GetCurSel(tabs), 2) << "the start page's tab";

        // Every page, once shown, lies in the display area, below the tabs
        // and above the buttons, and is what the mouse reaches there.
        for (int i : {2, 0, 1}) {
            SendMessage(dlg, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
            EXPECT_EQ(TabCtrl_GetCurSel(tabs), i);
            HWND page = reinterpret_cast<HWND>(SendMessage(dlg, PSM_GETCURRENTPAGEHWND, 0, 0));
            ASSERT_TRUE(page);
            RECT display {}, pageRect {};
            GetWindowRect(tabs, &display);
            TabCtrl_AdjustRect(tabs, FALSE, &display);
            GetWindowRect(page, &pageRect);
            EXPECT_TRUE(contains(display, pageRect)) << "page " << i;
            for (int t = 0; t < 3; ++t) {
                RECT tab {};
                TabCtrl_GetItemRect(tabs, t, &tab);
                MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&tab), 2);
                EXPECT_LE(tab.bottom, pageRect.top) << "tab " << t;
            }
            RECT ok {};
            GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
            RECT tabsRect {};
            GetWindowRect(tabs, &tabsRect);
            EXPECT_GE(ok.top, tabsRect.bottom) << "the buttons are below the tab control";
            POINT inside {(pageRect.left + pageRect.right) / 2, pageRect.bottom - 2};
            EXPECT_EQ(GetAncestor(WindowFromPoint(inside), GA_ROOT), dlg);
            HWND under = WindowFromPoint(inside);
            EXPECT_TRUE(under == page || IsChild(page, under)) << "the page is above the tab control";
        }
        // The largest page fits the display area whole.
        RECT display {};
        GetClientRect(tabs, &display);
        TabCtrl_AdjustRect(tabs, FALSE, &display);
        RECT largest {0, 0, kPageB.cx, kPageB.cy};
        MapDialogRect(dlg, &largest);
        EXPECT_GE(display.right - display.left, largest.right);
        EXPECT_GE(display.bottom - display.top, largest.bottom);
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(sheet.doModal(), IDCANCEL);
}

TEST_F(DialogTest, ClickingATabShowsItsPageUnlessTheCurrentPageRefuses)
{
    std::vector<std::string> log;
    Page a("PAGE_A", &log), b("PAGE_B", &log), c("PAGE_C", &log);
    PropertySheet sheet("Preferences");
    sheet.addPage(&a);
    sheet.addPage(&b);
    sheet.addPage(&c);
    harness::setDialogResponder([&](HWND dlg) {
        log.clear();
        clickTab(dlg, 2);
        EXPECT_EQ(sheet.activeIndex(), 2);
        EXPECT_TRUE(IsWindowVisible(c.hwnd()));
        EXPECT_FALSE(IsWindowVisible(a.hwnd()));
        EXPECT_EQ(log, (std::vector<std::string> {"General:leave", "Colour:active"}));

        log.clear();
        c.refuseLeave = true;
        clickTab(dlg, 0);
        EXPECT_EQ(sheet.activeIndex(), 2) << "a page that does not validate is not left";
        EXPECT_EQ(TabCtrl_GetCurSel(tabsOf(dlg)), 2) << "and its tab stays selected";
        EXPECT_TRUE(IsWindowVisible(c.hwnd()));
        EXPECT_EQ(log, (std::vector<std::string> {"Colour:leave"}));
        c.refuseLeave = false;

        // Left with the focus in the tab control goes to the page before.
        SetFocus(tabsOf(dlg));
        pressKeys({}, VK_LEFT);
        EXPECT_EQ(sheet.activeIndex(), 1);
        EXPECT_TRUE(IsWindowVisible(b.hwnd()));
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(sheet.doModal(), IDCANCEL);
}

int g_keysSeenByOtherHook = 0;
LRESULT CALLBACK countingKeyHook(int code, WPARAM removed, LPARAM lParam)
{
    const auto* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removed && msg->message == WM_KEYDOWN)
        ++g_keysSeenByOtherHook;
    return CallNextHookEx(nullptr, code, removed, lParam);
}

TEST_F(DialogTest, CtrlTabAndCtrlPageKeysStepThroughThePages)
{
    // A hook of the program's own, there before the sheet: it keeps seeing
    // the messages while the sheet is up.
    g_keysSeenByOtherHook = 0;
    HHOOK other = SetWindowsHookEx(WH_GETMESSAGE, countingKeyHook, nullptr, GetCurrentThreadId());
    ASSERT_TRUE(other);
    std::vector<std::string> log;
    Page a("PAGE_A", &log), b("PAGE_B", &log), c("PAGE_C", &log);
    PropertySheet sheet("Preferences");
    sheet.addPage(&a);
    sheet.addPage(&b);
    sheet.addPage(&c);
    std::vector<int> seen;
    harness::setDialogResponder([&](HWND dlg) {
        // From inside a page, as the user types there.
        SetFocus(GetDlgItem(a.hwnd(), kEdit));
        pressKeys({VK_CONTROL}, VK_TAB);
        seen.push_back(sheet.activeIndex());
        SetFocus(GetDlgItem(b.hwnd(), kEdit));
        pressKeys({VK_CONTROL}, VK_NEXT);
        seen.push_back(sheet.activeIndex());
        pressKeys({VK_CONTROL}, VK_TAB); // round to the first
        seen.push_back(sheet.activeIndex());
        pressKeys({VK_CONTROL, VK_SHIFT}, VK_TAB); // back round to the last
        seen.push_back(sheet.activeIndex());
        pressKeys({VK_CONTROL}, VK_PRIOR);
        seen.push_back(sheet.activeIndex());
        EXPECT_EQ(TabCtrl_GetCurSel(tabsOf(dlg)), sheet.activeIndex());
        // A page that refuses is not left by the keys either.
        b.refuseLeave = true;
        pressKeys({VK_CONTROL}, VK_TAB);
        seen.push_back(sheet.activeIndex());
        b.refuseLeave = false;
        // Tab alone is no page change.
        pressKeys({}, VK_TAB);
        seen.push_back(sheet.activeIndex());
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(sheet.doModal(), IDCANCEL);
    EXPECT_EQ(seen, (std::vector<int> {1, 2, 0, 2, 1, 1, 1}));
    EXPECT_GE(g_keysSeenByOtherHook, 7) << "the sheet's hook passes messages on";
    UnhookWindowsHookEx(other);
}

TEST_F(DialogTest, AddedRemovedAndRenamedPagesKeepTheTabsInStep)
{
    std::vector<std::string> log;
    Page a("PAGE_A", &log), b("PAGE_B", &log), c("PAGE_C", &log);
    PropertySheet sheet("Preferences");
    sheet.addPage(&a);
    sheet.addPage(&b);
    harness::setDialogResponder([&](HWND dlg) {
        EXPECT_TRUE(SendMessage(dlg, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(&c)));
        EXPECT_EQ(tabTexts(dlg), (std::vector<std::string> {"General", "Status bar", "Colour"}));
        EXPECT_EQ(TabCtrl_GetCurSel(tabsOf(dlg)), 0) << "adding a page keeps the current one";

        SendMessage(dlg, PSM_SETCURSEL, 1, 0);
        HWND bWindow = b.hwnd();
        SendMessage(dlg, PSM_REMOVEPAGE, 1, 0);
        EXPECT_FALSE(IsWindow(bWindow)) << "a removed page loses its window";
        EXPECT_EQ(b.sheet(), nullptr);
        EXPECT_EQ(tabTexts(dlg), (std::vector<std::string> {"General", "Colour"}));
        EXPECT_EQ(sheet.activePage(), &c) << "the next page became current";
        EXPECT_EQ(TabCtrl_GetCurSel(tabsOf(dlg)), 1);
        EXPECT_TRUE(IsWindowVisible(c.hwnd()));

        SendMessage(dlg, PSM_REMOVEPAGE, 0, reinterpret_cast<LPARAM>(&a));
        EXPECT_EQ(tabTexts(dlg), (std::vector<std::string> {"Colour"}));
        EXPECT_EQ(sheet.activeIndex(), 0);
        EXPECT_EQ(TabCtrl_GetCurSel(tabsOf(dlg)), 0);

        c.setCaption("Colours");
        EXPECT_EQ(tabTexts(dlg), (std::vector<std::string> {"Colours"}));
        SendMessage(dlg, PSM_SETTITLE, 0, reinterpret_cast<LPARAM>("Options"));
        char caption[64] = {};
        GetWindowText(dlg, caption, sizeof caption);
        EXPECT_STREQ(caption, "Options");
        EXPECT_EQ(sheet.caption(), "Options");
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(sheet.doModal(), IDCANCEL);
}

namespace {

// A sheet that narrows its tab control after it is laid out, as a sheet
// does that makes the tabs as wide as one of its pages: the tabs then take
// more rows.
class NarrowSheet : public PropertySheet {
public:
    NarrowSheet()
        : PropertySheet("Narrow")
    {
    }
    int narrowTo = 130;
    bool onInitDialog() override
    {
        PropertySheet::onInitDialog();
        HWND tabs = item(IDC_SHEET_TABS);
        RECT r {};
        GetWindowRect(tabs, &r);
        SetWindowPos(tabs, nullptr, 0, 0, narrowTo, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT sheet {};
        GetWindowRect(m_hwnd, &sheet);
        SetWindowPos(m_hwnd, nullptr, 0, 0, narrowTo + 30, sheet.bottom - sheet.top, SWP_NOMOVE | SWP_NOZORDER);
        return true;
    }
};

} // namespace

TEST_F(DialogTest, TabsThatWrapIntoMoreRowsKeepThePageBelowThemAndTheButtonsBelowThat)
{
    std::vector<std::string> log;
    Page a("PAGE_A", &log), b("PAGE_B", &log), c("PAGE_C", &log), d("PAGE_A", &log), e("PAGE_B", &log);
    d.setCaption("Line and fill");
    e.setCaption("Position and size");
    NarrowSheet sheet;
    for (Page* p : {&a, &b, &c, &d, &e})
        sheet.addPage(p);
    harness::setDialogResponder([&](HWND dlg) {
        HWND tabs = tabsOf(dlg);
        EXPECT_GT(TabCtrl_GetRowCount(tabs), 1) << "the case must wrap";
        for (int i : {0, 4, 2}) {
            SendMessage(dlg, PSM_SETCURSEL, static_cast<WPARAM>(i), 0);
            HWND page = reinterpret_cast<HWND>(SendMessage(dlg, PSM_GETCURRENTPAGEHWND, 0, 0));
            RECT display {}, pageRect {}, tabsRect {}, ok {};
            GetWindowRect(tabs, &tabsRect);
            display = tabsRect;
            TabCtrl_AdjustRect(tabs, FALSE, &display);
            GetWindowRect(page, &pageRect);
            GetWindowRect(GetDlgItem(dlg, IDOK), &ok);
            EXPECT_TRUE(contains(display, pageRect)) << "page " << i;
            for (int t = 0; t < TabCtrl_GetItemCount(tabs); ++t) {
                RECT tab {};
                TabCtrl_GetItemRect(tabs, t, &tab);
                MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&tab), 2);
                EXPECT_LE(tab.bottom, pageRect.top) << "tab " << t << ", page " << i;
            }
            EXPECT_GE(ok.top, tabsRect.bottom) << "the buttons are below the tab control";
            RECT client {};
            GetClientRect(dlg, &client);
            MapWindowPoints(dlg, nullptr, reinterpret_cast<POINT*>(&client), 2);
            EXPECT_LE(ok.bottom, client.bottom) << "and inside the sheet";
            RECT largest {0, 0, kPageB.cx, kPageB.cy};
            MapDialogRect(dlg, &largest);
            EXPECT_GE(display.bottom - display.top, largest.bottom) << "as high as the largest page";
        }
        click(dlg, IDCANCEL);
    });
    EXPECT_EQ(sheet.doModal(), IDCANCEL);
}
