// Dialogs defined in code, driven only through messages and control ids by
// the harness, with message boxes answered by the harness.
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace vtsys;

enum : int { IdName = 100, IdCount = 101, IdCheck = 102, IdRadioA = 103, IdRadioB = 104, IdRadioC = 105, IdAsk = 106 };

const VtDlgItem kItems[] = {
    {-1, "STATIC", "Name:", SS_LEFT | WS_VISIBLE, 0, 5, 5, 40, 10},
    {IdName, "EDIT", "", ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 50, 5, 100, 12},
    {IdCount, "EDIT", "", ES_NUMBER | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 50, 20, 40, 12},
    {IdCheck, "BUTTON", "Keep", BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 0, 5, 35, 60, 10},
    {IdRadioA, "BUTTON", "A", BS_AUTORADIOBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 5, 50, 30, 10},
    {IdRadioB, "BUTTON", "B", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 40, 50, 30, 10},
    {IdRadioC, "BUTTON", "C", BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 75, 50, 30, 10},
    {IdAsk, "BUTTON", "Ask", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 5, 70, 40, 14},
    {IDOK, "BUTTON", "OK", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 60, 70, 40, 14},
    {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 110, 70, 40, 14},
};
const VtDlgTemplate kTemplate = {"DLG_TESTFORM", 3001, "Test form", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 0, 0, 160,
    90, kItems, static_cast<int>(std::size(kItems)), "MS Sans Serif", 8};

// What the dialog procedure saw and stored.
struct FormResult {
    std::string name;
    UINT count = 0;
    BOOL countValid = FALSE;
    UINT keep = 0;
    int radio = 0;
    int nameChanges = 0;
    int askAnswer = 0;
    LPARAM initParam = 0;
    std::vector<int> commands;
};
FormResult* g_form = nullptr;

INT_PTR formProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG:
        g_form->initParam = lParam;
        SetDlgItemText(dlg, IdName, "initial");
        CheckRadioButton(dlg, IdRadioA, IdRadioC, IdRadioA);
        return TRUE;
    case WM_COMMAND:
        g_form->commands.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IdName && HIWORD(wParam) == EN_CHANGE)
            ++g_form->nameChanges;
        if (LOWORD(wParam) == IdAsk && HIWORD(wParam) == BN_CLICKED) {
            g_form->askAnswer = MessageBox(dlg, "Really?", "Question", MB_YESNO | MB_ICONQUESTION);
            return TRUE;
        }
        if (LOWORD(wParam) == IDOK) {
            char buf[64];
            GetDlgItemText(dlg, IdName, buf, sizeof buf);
            g_form->name = buf;
            g_form->count = GetDlgItemInt(dlg, IdCount, &g_form->countValid, FALSE);
            g_form->keep = IsDlgButtonChecked(dlg, IdCheck);
            for (int id = IdRadioA; id <= IdRadioC; ++id)
                if (IsDlgButtonChecked(dlg, id))
                    g_form->radio = id;
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_form = &form;
        vtsysRegisterDialogTemplate(nullptr, &kTemplate);
        harness::clearShownMessageBoxes();
        harness::clearShownDialogs();
    }
    void TearDown() override
    {
        harness::setDialogResponder(nullptr);
        harness::setMessageBoxResponder(nullptr);
        g_form = nullptr;
    }
    FormResult form;
};

TEST_F(DialogTest, ResponderFillsTheFormAndClicksOk)
{
    harness::setDialogResponder([](HWND dlg) {
        char buf[64];
        GetDlgItemText(dlg, IdName, buf, sizeof buf);
        EXPECT_STREQ(buf, "initial");
        SetDlgItemText(dlg, IdName, "Alice");
        SetDlgItemInt(dlg, IdCount, 42, FALSE);
        SendDlgItemMessage(dlg, IdCheck, BM_CLICK, 0, 0);
        SendDlgItemMessage(dlg, IdRadioC, BM_CLICK, 0, 0);
        SendDlgItemMessage(dlg, IDOK, BM_CLICK, 0, 0);
    });
    const INT_PTR r = DialogBoxParam(nullptr, "DLG_TESTFORM", nullptr, formProc, 77);
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(form.initParam, 77);
    EXPECT_EQ(form.name, "Alice");
    EXPECT_TRUE(form.countValid);
    EXPECT_EQ(form.count, 42u);
    EXPECT_EQ(form.keep, static_cast<UINT>(BST_CHECKED));
    // Clicking an automatic radio button clears the others of its group.
    EXPECT_EQ(form.radio, IdRadioC);
    // WM_SETTEXT on an edit control reports a change, as typing does.
    EXPECT_GE(form.nameChanges, 2);
    ASSERT_EQ(harness::shownDialogs().size(), 1u);
    EXPECT_EQ(harness::shownDialogs()[0], "Test form");
}

TEST_F(DialogTest, FoundByIdAndEndedWithTheDefaultAnswerWithoutResponder)
{
    // No responder: the dialog ends with its default push button (IDOK)
    // once the queue is empty, without running the button's handler.
    EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(3001), nullptr, formProc), IDOK);
    EXPECT_TRUE(form.name.empty());
    // A template nobody registered cannot be shown.
    EXPECT_EQ(DialogBox(nullptr, "DLG_MISSING", nullptr, formProc), -1);
}

TEST_F(DialogTest, TypedTextReachesTheEditAndEnterPressesTheDefaultButton)
{
    harness::setDialogResponder([](HWND dlg) {
        HWND name = GetDlgItem(dlg, IdName);
        EXPECT_EQ(GetFocus(), name); // WM_INITDIALOG returned TRUE: first tab stop
        harness::typeText("Bob");
        harness::pumpPending();
        SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IdCount)), TRUE);
        harness::typeText("1x2"); // the x is refused by ES_NUMBER
        harness::keyDown(VK_RETURN);
        harness::keyUp(VK_RETURN);
    });
    EXPECT_EQ(DialogBox(nullptr, "DLG_TESTFORM", nullptr, formProc), IDOK);
    EXPECT_EQ(form.name, "Bob"); // the dialog selected all of the edit when it took the focus
    EXPECT_EQ(form.count, 12u);
}

INT_PTR focusCountProc(HWND dlg, UINT msg, WPARAM, LPARAM)
{
    if (msg != WM_INITDIALOG)
        return FALSE;
    SetFocus(GetDlgItem(dlg, IdCount));
    return FALSE; // the procedure chose the focus itself
}

// A procedure that sets the focus in WM_INITDIALOG and answers FALSE keeps
// that focus when the window manager activates the dialog: Enter there
// then presses the default button, not the first tab stop.
TEST_F(DialogTest, TheFocusChosenAtInitialisationStaysWhenTheDialogIsActivated)
{
    HWND dlg = CreateDialogParam(nullptr, "DLG_TESTFORM", nullptr, focusCountProc, 0);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IdCount));
    SendMessage(dlg, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IdCount));
    DestroyWindow(dlg);
}

TEST_F(DialogTest, EscapeCancels)
{
    harness::setDialogResponder([](HWND) {
        harness::keyDown(VK_ESCAPE);
        harness::keyUp(VK_ESCAPE);
    });
    EXPECT_EQ(DialogBox(nullptr, "DLG_TESTFORM", nullptr, formProc), IDCANCEL);
    EXPECT_TRUE(form.name.empty());
}

TEST_F(DialogTest, MessageBoxFromAButtonIsAnsweredByTheHarness)
{
    harness::setMessageBoxResponder(
        [](const harness::ShownMessageBox& box) { return box.text == "Really?" ? IDNO : 0; });
    harness::setDialogResponder([](HWND dlg) {
        SendDlgItemMessage(dlg, IdAsk, BM_CLICK, 0, 0);
        SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
    });
    EXPECT_EQ(DialogBox(nullptr, "DLG_TESTFORM", nullptr, formProc), IDCANCEL);
    EXPECT_EQ(form.askAnswer, IDNO);
    ASSERT_EQ(harness::shownMessageBoxes().size(), 1u);
    const auto& box = harness::shownMessageBoxes()[0];
    EXPECT_EQ(box.text, "Really?");
    EXPECT_EQ(box.caption, "Question");
    EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(box.answer, IDNO);
    EXPECT_NE(box.owner, nullptr);
}

TEST(MessageBoxTest, DefaultAnswersFollowTheDefaultButton)
{
    harness::setMessageBoxResponder(nullptr);
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBox(nullptr, "text", nullptr, c.type), c.answer) << c.type;
    // A responder's answer that is no button of the box is not believed.
    harness::setMessageBoxResponder([](const harness::ShownMessageBox&) { return IDYES; });
    EXPECT_EQ(MessageBox(nullptr, "text", "t", MB_OKCANCEL), IDOK);
    harness::setMessageBoxResponder(nullptr);
}

// A modal dialog opened from a button of another one.
INT_PTR outerProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_COMMAND && LOWORD(wParam) == IdAsk) {
        const INT_PTR inner = DialogBox(nullptr, "DLG_TESTFORM", dlg, formProc);
        EndDialog(dlg, 1000 + inner);
        return TRUE;
    }
    return msg == WM_INITDIALOG;
}

TEST_F(DialogTest, NestedModalDialogDisablesItsOwner)
{
    int depth = 0;
    bool ownerDisabled = false;
    harness::setDialogResponder([&](HWND dlg) {
        ++depth;
        if (depth == 1) {
            SendDlgItemMessage(dlg, IdAsk, BM_CLICK, 0, 0);
        } else {
            ownerDisabled = !IsWindowEnabled(GetWindow(dlg, GW_OWNER));
            SendDlgItemMessage(dlg, IDCANCEL, BM_CLICK, 0, 0);
        }
    });
    EXPECT_EQ(DialogBox(nullptr, "DLG_TESTFORM", nullptr, outerProc), 1000 + IDCANCEL);
    EXPECT_EQ(depth, 2);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_EQ(harness::shownDialogs().size(), 2u);
}

TEST_F(DialogTest, ModelessDialogWithIsDialogMessage)
{
    HWND dlg = CreateDialogParam(nullptr, "DLG_TESTFORM", nullptr, formProc, 5);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(form.initParam, 5);
    EXPECT_TRUE(IsWindow(GetDlgItem(dlg, IdName)));
    EXPECT_EQ(GetDlgCtrlID(GetDlgItem(dlg, IDOK)), IDOK);

    // Tab moves among the tab stops; a group counts once.
    SetFocus(GetDlgItem(dlg, IdName));
    MSG tab {GetFocus(), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessage(dlg, &tab));
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, IdCount));
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IdRadioA), FALSE), GetDlgItem(dlg, IdAsk));
    EXPECT_EQ(GetNextDlgTabItem(dlg, GetDlgItem(dlg, IdName), TRUE), GetDlgItem(dlg, IDCANCEL));
    EXPECT_EQ(GetNextDlgGroupItem(dlg, GetDlgItem(dlg, IdRadioC), FALSE), GetDlgItem(dlg, IdRadioA));

    // Escape sends IDCANCEL; the procedure ends the dialog, which for a
    // modeless one only hides it.
    MSG esc {GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_TRUE(IsDialogMessage(dlg, &esc));
    EXPECT_EQ(form.commands.back(), IDCANCEL);
    EXPECT_FALSE(IsWindowVisible(dlg));
    // Messages of other windows are not the dialog's.
    MSG other {nullptr, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    EXPECT_FALSE(IsDialogMessage(dlg, &other));
    DestroyWindow(dlg);
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(DialogTest, DefaultIdAndDialogUnits)
{
    HWND dlg = CreateDialog(nullptr, "DLG_TESTFORM", nullptr, formProc);
    ASSERT_TRUE(dlg);
    EXPECT_EQ(SendMessage(dlg, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    SendMessage(dlg, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(LOWORD(SendMessage(dlg, DM_GETDEFID, 0, 0)), IDCANCEL);
    EXPECT_EQ(SendDlgItemMessage(dlg, IDCANCEL, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, DLGC_DEFPUSHBUTTON);
    EXPECT_EQ(SendDlgItemMessage(dlg, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);

    RECT r {4, 8, 8, 16};
    ASSERT_TRUE(MapDialogRect(dlg, &r));
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 12);
    EXPECT_EQ(r.bottom, 26);
    EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));

    // DWLP_USER is the procedure's own slot.
    SetWindowLongPtr(dlg, DWLP_USER, 1234);
    EXPECT_EQ(GetWindowLongPtr(dlg, DWLP_USER), 1234);
    EXPECT_EQ(reinterpret_cast<DLGPROC>(GetWindowLongPtr(dlg, DWLP_DLGPROC)), formProc);
    DestroyWindow(dlg);
}

TEST_F(DialogTest, GetDlgItemIntRejectsWhatIsNotANumber)
{
    HWND dlg = CreateDialog(nullptr, "DLG_TESTFORM", nullptr, formProc);
    ASSERT_TRUE(dlg);
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    };
    const Case cases[] = {
        {"17", FALSE, TRUE, 17},
        {" 17 ", FALSE, TRUE, 17},
        {"-5", TRUE, TRUE, static_cast<UINT>(-5)},
        {"-5", FALSE, FALSE, 0},
        {"12a", FALSE, FALSE, 0},
        {"", FALSE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},
        {"2147483648", TRUE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemText(dlg, IdName, c.text);
        BOOL ok = -1;
        EXPECT_EQ(GetDlgItemInt(dlg, IdName, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    DestroyWindow(dlg);
}

} // namespace

namespace {

// A question with mnemonics on its label, check box and buttons.
enum : int { IdAnswerName = 200, IdAnswerKeep = 201 };
const VtDlgItem kMnemonicItems[] = {
    {-1, "STATIC", "N&ame:", SS_LEFT | WS_VISIBLE, 0, 5, 5, 40, 10},
    {IdAnswerName, "EDIT", "", ES_AUTOHSCROLL | WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 50, 5, 100, 12},
    {IdAnswerKeep, "BUTTON", "&Keep", BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP, 0, 5, 20, 60, 10},
    {IDYES, "BUTTON", "&Yes", BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 5, 40, 40, 14},
    {IDNO, "BUTTON", "&No", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 50, 40, 40, 14},
    {IDCANCEL, "BUTTON", "Cancel", BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 95, 40, 40, 14},
};
const VtDlgTemplate kMnemonicTemplate = {"DLG_MNEMONICS", 3002, "Mnemonics", DS_MODALFRAME | WS_CAPTION | WS_SYSMENU, 0,
    0, 140, 60, kMnemonicItems, static_cast<int>(std::size(kMnemonicItems)), "MS Sans Serif", 8};

struct Answered {
    std::string name;
    UINT keep = 0;
};
Answered* g_answered = nullptr;

INT_PTR mnemonicProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDYES || LOWORD(wParam) == IDNO || LOWORD(wParam) == IDCANCEL)) {
        char buf[64];
        GetDlgItemText(dlg, IdAnswerName, buf, sizeof buf);
        g_answered->name = buf;
        g_answered->keep = IsDlgButtonChecked(dlg, IdAnswerKeep);
        EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

void altWith(UINT key)
{
    harness::keyDown(VK_MENU);
    harness::keyDown(key);
    harness::keyUp(key);
    harness::keyUp(VK_MENU);
}

// The underlined letter of a control works as in any dialog: on a button
// (or any control that takes no characters) the letter alone presses it,
// from an edit Alt with the letter does, a label's letter gives the keys
// to the control after it, and an edit keeps the letters typed into it.
TEST(DialogMnemonics, TheUnderlinedLetterPressesItsControl)
{
    vtsysRegisterDialogTemplate(nullptr, &kMnemonicTemplate);
    const struct {
        const char* name;
        std::function<void(HWND)> keys;
        INT_PTR answer;
        const char* text;
        UINT keep;
    } cases[] = {
        {"n on a button answers No", [](HWND) { harness::typeText("n"); }, IDNO, "", 0},
        {"N with shift answers No", [](HWND) { harness::typeText("N"); }, IDNO, "", 0},
        {"k toggles the check box and y then answers Yes", [](HWND) { harness::typeText("ky"); }, IDYES, "", 1},
        {"a letter no control marks does nothing",
            [](HWND) {
                harness::typeText("q");
                harness::keyDown(VK_ESCAPE);
                harness::keyUp(VK_ESCAPE);
            },
            IDCANCEL, "", 0},
        {"letters typed into the edit stay there",
            [](HWND dlg) {
                SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IdAnswerName)), TRUE);
                harness::typeText("ny");
                harness::keyDown(VK_ESCAPE);
                harness::keyUp(VK_ESCAPE);
            },
            IDCANCEL, "ny", 0},
        {"Alt+N from the edit answers No",
            [](HWND dlg) {
                SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IdAnswerName)), TRUE);
                altWith('N');
            },
            IDNO, "", 0},
        {"the label's letter gives the edit the keys",
            [](HWND dlg) {
                // Keys go to the window that has them when they are typed:
                // the letter is handed to the dialog as its loop would.
                MSG letter {GetFocus(), WM_CHAR, 'a', 0, 0, {0, 0}};
                IsDialogMessage(dlg, &letter);
                harness::typeText("zk");
                altWith('K');
                altWith('Y');
            },
            IDYES, "zk", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Answered answered;
        g_answered = &answered;
        // Each case starts with the keys on the Yes button.
        harness::setDialogResponder([&](HWND dlg) {
            SendMessage(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dlg, IDYES)), TRUE);
            c.keys(dlg);
        });
        EXPECT_EQ(DialogBox(nullptr, "DLG_MNEMONICS", nullptr, mnemonicProc), c.answer);
        // The releases typed after the answer went with the dialog: Alt and
        // Shift are released again, so that they stay down for no test that
        // follows.
        harness::keyUp(VK_MENU);
        harness::keyUp(VK_SHIFT);
        harness::pumpPending();
        EXPECT_EQ(answered.name, c.text);
        EXPECT_EQ(answered.keep, c.keep);
    }
    harness::setDialogResponder(nullptr);
    g_answered = nullptr;
}

} // namespace
