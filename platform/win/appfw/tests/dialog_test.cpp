// Modal dialogs and property sheets driven by the harness responder.
#include "appfw/app.h"
#include "appfw/dialog.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(SendDlgItemMessage(dlg, IDC_SHEET_TABS, LB_GETCOUNT, 0, 0), 2);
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
