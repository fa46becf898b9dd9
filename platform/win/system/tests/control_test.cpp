// Standard controls driven by messages, with their notifications recorded
// by a parent window.
#include "test_support.h"
#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One WM_COMMAND as the parent got it: the control id from the low word of wParam and the
// notification code from the high word. The sender's handle is not kept, so controls in one test
// need different ids.
struct Notice {
    int id;
    int code;
};
std::vector<Notice> g_notices;
// Scroll messages with their wParam, whose low word is the scroll request. They arrive as messages
// of their own, not through WM_COMMAND, and so have a separate record.
std::vector<std::pair<UINT, WPARAM>> g_scrolls;

// Only listens: each message goes on to DefWindowProc after it is recorded, so the parent never
// influences what a control does.
LRESULT parentProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_COMMAND)
        g_notices.push_back({LOWORD(w), HIWORD(w)});
    if (m == WM_HSCROLL || m == WM_VSCROLL)
        g_scrolls.emplace_back(m, w);
    return DefWindowProc(h, m, w, l);
}

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vtsys::test::registerTestClass("ControlTestParent", parentProc);
        parent
            = vtsys::test::createTestWindow("ControlTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300);
        ASSERT_TRUE(parent);
        // Both records are global and would otherwise carry entries over from the test before.
        g_notices.clear();
        g_scrolls.clear();
    }
    void TearDown() override { DestroyWindow(parent); }

    // Controls made here all cover the same 120 by 100 pixels at the parent's origin. That does
    // not matter for messages sent straight to a handle, but a test that depends on position must
    // place its controls itself.
    HWND make(const char* cls, int id, DWORD style, const char* text = "")
    {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 100, parent,
            reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    // Counts entries with this id and code since the record was last cleared; the order of arrival
    // is not looked at.
    int count(int id, int code) const
    {
        int n = 0;
        for (const Notice& x : g_notices)
            n += x.id == id && x.code == code;
        return n;
    }
    static std::string text(HWND h)
    {
        char buf[256];
        SendMessage(h, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
        return buf;
    }
    HWND parent = nullptr;
};

TEST_F(ControlTest, EditSelectionReplaceAndLimit)
{
    HWND e = make("EDIT", 10, ES_AUTOHSCROLL, "hello world");
    ASSERT_TRUE(e);
    EXPECT_EQ(text(e), "hello world");
    EXPECT_EQ(count(10, EN_CHANGE), 0); // the creation text is no change

    // An end of -1 means the end of the text, so 6 to -1 selects "world" and reads back as 6 to
    // 11.
    SendMessage(e, EM_SETSEL, 6, -1);
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 6u);
    EXPECT_EQ(b, 11u);
    // TRUE makes the replacement undoable, which EM_UNDO below relies on.
    SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("there"));
    EXPECT_EQ(text(e), "hello there");
    EXPECT_EQ(count(10, EN_CHANGE), 1);
    EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
    EXPECT_TRUE(SendMessage(e, EM_UNDO, 0, 0));
    EXPECT_EQ(text(e), "hello world");

    // The limit binds typing and replacing, not WM_SETTEXT.
    SendMessage(e, EM_LIMITTEXT, 5, 0);
    // The text is 11 characters long at this point; setting a smaller limit is accepted all the
    // same.
    EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 5);
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
    // Text set by the program counts as unmodified, so the flag left by the earlier edit is
    // cleared.
    EXPECT_FALSE(SendMessage(e, EM_GETMODIFY, 0, 0));
    SendMessage(e, EM_SETSEL, 3, 3);
    g_notices.clear();
    // Three characters are there and five allowed: 'd' and 'e' go in with a change each, 'f' and
    // 'g' are refused with EN_MAXTEXT each, hence two of both.
    for (char c : std::string("defg"))
        SendMessage(e, WM_CHAR, static_cast<WPARAM>(c), 0);
    EXPECT_EQ(text(e), "abcde");
    EXPECT_EQ(count(10, EN_CHANGE), 2);
    EXPECT_EQ(count(10, EN_MAXTEXT), 2);
    // Deleting must still work when the text is at its limit.
    SendMessage(e, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(text(e), "abcd");

    // Read-only refuses typing but not WM_SETTEXT.
    SendMessage(e, EM_SETREADONLY, TRUE, 0);
    EXPECT_TRUE(GetWindowLongPtr(e, GWL_STYLE) & ES_READONLY);
    SendMessage(e, WM_CHAR, 'z', 0);
    EXPECT_EQ(text(e), "abcd");
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("new"));
    EXPECT_EQ(text(e), "new");
}

TEST_F(ControlTest, EditKeepsMultiByteCharactersWhole)
{
    // The second character is one code point in two UTF-8 bytes, so the text is three bytes long
    // and position 3 is its end; positions count bytes.
    HWND e = make("EDIT", 11, 0, "a\xC3\xA9");
    SendMessage(e, EM_SETSEL, 3, 3);
    // Backspace has to take both bytes. Removing only the last would leave half a character
    // behind.
    SendMessage(e, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(text(e), "a");
    SendMessage(e, WM_CHAR, 0xE9, 0); // typed as a code point
    EXPECT_EQ(text(e), "a\xC3\xA9");
}

TEST_F(ControlTest, MultiLineEditLines)
{
    HWND e = make("EDIT", 12, ES_MULTILINE | ES_WANTRETURN, "first\r\nsecond line\r\nthird");
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 3);
    // "first" and its line break take 7 characters, so the second line starts at 7; its 11
    // characters and break put the third at 20.
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 7);
    EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 3, 0), -1);
    // This message takes a character position, not a line number: 8 lies in the second line, whose
    // length is 11.
    EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 8, 0), 11);
    EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 20, 0), 2);
    char buf[32] = {};
    *reinterpret_cast<WORD*>(buf) = sizeof buf;
    // The first word of the buffer tells the control how much room there is. The line is copied
    // without a terminating zero, so the returned length is needed to build the string.
    EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 11);
    EXPECT_EQ(std::string(buf, 11), "second line");

    // Enter starts a new line at the caret.
    SendMessage(e, EM_SETSEL, 5, 5);
    // The caret stands at 5, before the existing break, so the new break leaves an empty line
    // between "first" and the second line.
    SendMessage(e, WM_CHAR, '\r', 0);
    EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 4);
    EXPECT_EQ(text(e), "first\r\n\r\nsecond line\r\nthird");

    HWND single = make("EDIT", 13, 0, "");
    SendMessage(single, WM_CHAR, '\r', 0);
    // A single-line edit drops Enter and takes inserted text only as far as its first line break.
    SendMessage(single, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("one\r\ntwo"));
    EXPECT_EQ(text(single), "one");
    EXPECT_EQ(SendMessage(single, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(ControlTest, ButtonsCheckAndNotify)
{
    HWND check = make("BUTTON", 20, BS_AUTOCHECKBOX, "check");
    HWND three = make("BUTTON", 21, BS_AUTO3STATE, "three");
    HWND push = make("BUTTON", 22, BS_PUSHBUTTON, "push");
    HWND plain = make("BUTTON", 23, BS_CHECKBOX, "manual");

    SendMessage(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessage(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(count(20, BN_CLICKED), 2);

    // One click for each step: from unchecked through checked and indeterminate, and back to
    // unchecked.
    for (int expected : {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}) {
        SendMessage(three, BM_CLICK, 0, 0);
        EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), expected);
    }
    // A plain check box only reports the click; the parent decides.
    SendMessage(plain, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(count(23, BN_CLICKED), 1);
    // Indeterminate is only for three-state buttons.
    SendMessage(plain, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), BST_CHECKED);

    SendMessage(push, BM_SETSTATE, TRUE, 0);
    EXPECT_TRUE(SendMessage(push, BM_GETSTATE, 0, 0) & BST_PUSHED);
    SendMessage(push, BM_SETSTATE, FALSE, 0);
    // A disabled button cannot be clicked.
    EnableWindow(push, FALSE);
    SendMessage(push, BM_CLICK, 0, 0);
    // Covers two things: setting the pushed state only changes the look and is no click, and a
    // click sent to the disabled button is ignored.
    EXPECT_EQ(count(22, BN_CLICKED), 0);
    EnableWindow(push, TRUE);
    // The mouse clicks too.
    vtsys::harness::click(push, 5, 5);
    vtsys::harness::pumpPending();
    EXPECT_EQ(count(22, BN_CLICKED), 1);
}

TEST_F(ControlTest, AClickInAGroupBoxReachesTheControlsItFrames)
{
    // The group box first, as dialog templates list it, over its buttons.
    HWND group = make("BUTTON", 24, BS_GROUPBOX, "kind");
    // The radio button is a sibling of the group box, not its child, and lies within the box's
    // area from (10, 20) to (90, 36). The box comes first and could catch clicks meant for the
    // button.
    HWND radio = CreateWindowEx(0, "BUTTON", "one", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10, 20, 80, 16, parent,
        reinterpret_cast<HMENU>(25), nullptr, nullptr);
    ASSERT_TRUE(group && radio);
    // Clicked as the screen delivers it: at a point of the parent window.
    vtsys::harness::click(parent, 20, 28);
    vtsys::harness::pumpPending();
    // The point (20, 28) lies in both windows, so the check proves that the box let the click
    // through.
    EXPECT_EQ(SendMessage(radio, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(count(25, BN_CLICKED), 1);
    // Where the group box frames nothing, the click is the parent's.
    vtsys::harness::click(parent, 100, 80);
    vtsys::harness::pumpPending();
    // (100, 80) is still inside the box but beside the radio button; the box must not take the
    // click for itself.
    EXPECT_EQ(count(24, BN_CLICKED), 0);
}

TEST_F(ControlTest, ListBoxContentsAndSelection)
{
    // LBS_NOTIFY is needed for the LBN_SELCHANGE counted below; a list box without it does not
    // report selection changes.
    HWND lb = make("LISTBOX", 30, LBS_NOTIFY | LBS_SORT);
    for (const char* s : {"pear", "Apple", "banana", "apple"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    ASSERT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 4);
    std::vector<std::string> items;
    for (int i = 0; i < 4; ++i) {
        char buf[32];
        // Both messages answer the length of the text. The fatal check also stops the test before
        // an unfilled buffer is used.
        ASSERT_EQ(SendMessage(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf)), SendMessage(lb, LB_GETTEXTLEN, i, 0));
        items.push_back(buf);
    }
    // Sorted without regard to case; equal texts in order of arrival.
    EXPECT_EQ(items, (std::vector<std::string> {"Apple", "apple", "banana", "pear"}));
    // The search starts after the given index, so -1 begins at the top. It compares beginnings
    // without regard to case, which makes "BAN" find "banana" at 2.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, -1, reinterpret_cast<LPARAM>("BAN")), 2);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 2, reinterpret_cast<LPARAM>("a")), 0); // wraps around
    // The exact search wants the whole text, so a mere beginning finds nothing.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("ban")), LB_ERR);
    // Only four items exist, and the refusal must come before anything is written, since the
    // pointer is not a text buffer.
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 9, reinterpret_cast<LPARAM>(items.data())), LB_ERR);

    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 3, 0), 3);
    EXPECT_EQ(count(30, LBN_SELCHANGE), 0); // a message selects silently
    SendMessage(lb, LB_SETITEMDATA, 3, 0x55);
    // LB_INSERTSTRING puts the item where it is told even in a sorted list. "pear" moves from 3 to
    // 4, and its selection and item data must move with it.
    SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("zzz"));
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4); // the selection follows its item
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 4, 0), 0x55);
    SendMessage(lb, LB_DELETESTRING, 4, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);

    // The keyboard selects and notifies.
    SetFocus(lb);
    SendMessage(lb, LB_SETCURSEL, 0, 0);
    SendMessage(lb, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    // Only the key press counts; the LB_SETCURSEL just before it is silent.
    EXPECT_EQ(count(30, LBN_SELCHANGE), 1);
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(ControlTest, MultipleSelectionListBox)
{
    HWND lb = make("LISTBOX", 31, LBS_MULTIPLESEL);
    for (const char* s : {"a", "b", "c", "d"})
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // LB_SETCURSEL is for single-selection lists and fails here; LB_SETSEL takes its place, with
    // the state in wParam and the index in lParam.
    EXPECT_EQ(SendMessage(lb, LB_SETCURSEL, 1, 0), LB_ERR);
    SendMessage(lb, LB_SETSEL, TRUE, 1);
    SendMessage(lb, LB_SETSEL, TRUE, 3);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 2);
    int sel[4] = {};
    // Answers how many indices were written, in ascending order.
    EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(sel)), 2);
    EXPECT_EQ(sel[0], 1);
    EXPECT_EQ(sel[1], 3);
    // An index of -1 applies the state to all items, here clearing the whole selection.
    SendMessage(lb, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
}

TEST_F(ControlTest, DropDownListComboBox)
{
    HWND cb = make("COMBOBOX", 40, CBS_DROPDOWNLIST);
    for (const char* s : {"Angle Dot Screen", "Flat Dot Screen", "Threshold"})
        SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(text(cb), "Flat Dot Screen");
    EXPECT_EQ(count(40, CBN_SELCHANGE), 0);
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXTLEN, 2, 0), 9);
    // Finds by beginning, without regard to case, and selects in the same step: "thr" leaves
    // "Threshold" at 2 as the selection.
    EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, -1, reinterpret_cast<LPARAM>("thr")), 2);
    EXPECT_EQ(SendMessage(cb, CB_LIMITTEXT, 5, 0), CB_ERR); // no edit part

    // The user moves the selection with the keyboard.
    SetFocus(cb);
    // Up goes from 2 to 1 and is the first change to notify, as those made by messages before were
    // silent.
    SendMessage(cb, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(count(40, CBN_SELCHANGE), 1);

    // Dropping and closing the list.
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    SendMessage(cb, WM_KEYDOWN, VK_DOWN, 0);
    // Down moved the selection to 2 in the open list. Enter accepts it and closes the list, which
    // gives one CBN_SELENDOK and one CBN_CLOSEUP.
    SendMessage(cb, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(count(40, CBN_DROPDOWN), 1);
    EXPECT_EQ(count(40, CBN_SELENDOK), 1);
    EXPECT_EQ(count(40, CBN_CLOSEUP), 1);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);

    SendMessage(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(text(cb), "");
}

TEST_F(ControlTest, DropDownComboBoxHasAnEditPart)
{
    HWND cb = make("COMBOBOX", 41, CBS_DROPDOWN);
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
    SendMessage(cb, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(text(cb), "two");
    EXPECT_EQ(count(41, CBN_EDITCHANGE), 0); // set by the program, not typed

    HWND edit = GetWindow(cb, GW_CHILD);
    ASSERT_TRUE(edit);
    EXPECT_EQ(GetDlgCtrlID(edit), 1001);
    // Puts the caret behind "two", so that the typed character is appended.
    SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(3, 3));
    // The character goes to the inner edit, yet the parent hears of it under the combo box's own
    // id, 41, and with its own codes, not those of an edit.
    SendMessage(edit, WM_CHAR, '!', 0);
    EXPECT_EQ(text(cb), "two!");
    EXPECT_EQ(count(41, CBN_EDITCHANGE), 1);
    EXPECT_EQ(count(41, CBN_EDITUPDATE), 1);
    SendMessage(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("free text"));
    EXPECT_EQ(text(cb), "free text");
    EXPECT_TRUE(SendMessage(cb, CB_LIMITTEXT, 4, 0));
}

TEST_F(ControlTest, ScrollBarControlAndWindowScrollBars)
{
    HWND sb = make("SCROLLBAR", 50, SBS_HORZ);
    SCROLLINFO si {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 10, 500, 0};
    // The position 500 is far out of range; with a page of 10 the last one is 100 - 10 + 1 = 91.
    EXPECT_EQ(SetScrollInfo(sb, SB_CTL, &si, TRUE), 91); // clamped to max - page + 1
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 91);
    // Answers the position before the call, while the new one, -5, is raised to the minimum 0.
    EXPECT_EQ(SetScrollPos(sb, SB_CTL, -5, TRUE), 91);
    EXPECT_EQ(GetScrollPos(sb, SB_CTL), 0);
    int lo = -1, hi = -1;
    GetScrollRange(sb, SB_CTL, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    SendMessage(sb, WM_KEYDOWN, VK_RIGHT, 0);
    // Fatal, because the checks below index the first entry.
    ASSERT_FALSE(g_scrolls.empty());
    EXPECT_EQ(g_scrolls[0].first, static_cast<UINT>(WM_HSCROLL));
    EXPECT_EQ(LOWORD(g_scrolls[0].second), SB_LINERIGHT);

    // A window's own scroll bars: state per window and bar, and the style
    // bit follows whether the range needs a bar.
    SCROLLINFO v {sizeof v, SIF_RANGE | SIF_PAGE, 0, 999, 100, 0, 0};
    SetScrollInfo(parent, SB_VERT, &v, TRUE);
    // 1000 units with a page of 100 do not fit at once, so the bar is needed and the style bit
    // comes on.
    EXPECT_TRUE(GetWindowLongPtr(parent, GWL_STYLE) & WS_VSCROLL);
    SetScrollPos(parent, SB_VERT, 400, TRUE);
    EXPECT_EQ(GetScrollPos(parent, SB_VERT), 400);
    EXPECT_EQ(GetScrollPos(parent, SB_HORZ), 0);
    SetScrollRange(parent, SB_VERT, 0, 0, TRUE);
    EXPECT_FALSE(GetWindowLongPtr(parent, GWL_STYLE) & WS_VSCROLL);
    // An empty range removes the bar and also pulls the position back from 400 to 0.
    EXPECT_EQ(GetScrollPos(parent, SB_VERT), 0);
}

TEST_F(ControlTest, DirectoryListing)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(getenv("VT_TEST_ROOT") ? getenv("VT_TEST_ROOT") : "/tmp") / "dirlist";
    // Does not fail if the folders are left from an earlier run; the files below are simply
    // written again.
    fs::create_directories(dir / "sub");
    for (const char* name : {"b.TIF", "a.tif", "notes.txt", ".hidden.tif"})
        std::ofstream(dir / name) << "x";

    HWND lb = make("LISTBOX", 60, 0);
    HWND label = make("STATIC", 61, 0);
    std::string spec = (dir / "*.tif").string();
    // DlgDirList writes to the string it is given, so the path is copied into a buffer of its own
    // with a terminating zero.
    std::vector<char> buf(spec.begin(), spec.end());
    buf.push_back('\0');
    ASSERT_TRUE(DlgDirList(parent, buf.data(), 60, 61, DDL_DIRECTORY));
    // The folder part has been cut off and the pattern left, so the same buffer can be used again
    // relative to the listed folder.
    EXPECT_STREQ(buf.data(), "*.tif");
    std::vector<std::string> items;
    for (int i = 0; i < SendMessage(lb, LB_GETCOUNT, 0, 0); ++i) {
        char t[64];
        SendMessage(lb, LB_GETTEXT, i, reinterpret_cast<LPARAM>(t));
        items.push_back(t);
    }
    // Files first, then folders; the pattern ignores case; hidden files stay out.
    EXPECT_EQ(items, (std::vector<std::string> {"a.tif", "b.TIF", "[..]"}));
    // The label shows the folder with symbolic links resolved, so the expected path is made
    // canonical as well.
    EXPECT_EQ(text(label), fs::canonical(dir).string());

    SendMessage(lb, LB_SETCURSEL, 2, 0);
    char sel[64];
    // The answer tells a folder from a file. The entry "[..]" loses its brackets and gets a slash,
    // so that a pattern can be appended to it.
    EXPECT_TRUE(DlgDirSelectEx(parent, sel, sizeof sel, 60));
    EXPECT_STREQ(sel, "../");
    SendMessage(lb, LB_SETCURSEL, 0, 0);
    // FALSE means that the selection is a file, not that the call failed; the name is still
    // copied.
    EXPECT_FALSE(DlgDirSelectEx(parent, sel, sizeof sel, 60));
    EXPECT_STREQ(sel, "a.tif");

    // An array and not a pointer to a literal, since the call may write to it.
    char missing[] = "/no/such/folder/*.*";
    EXPECT_FALSE(DlgDirList(parent, missing, 60, 0, 0));
}

} // namespace
