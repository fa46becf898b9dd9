// The measurement selection page: the sources and their registered
// measurements on the left, the column list on the right, and the buttons
// that add, remove, order and edit the columns, name their variables and
// load or save the list as a file.
//
// Every change of the column list while the table holds rows empties the
// table first, after the user agreed; a Cancel leaves table and list as
// they were.
#include "exprdialog.h"
#include "varnamedialog.h"
#include "window.h"

#include "kspfx/dialogitems.h"
#include "kspfx/host.h"
#include "kspfx/tabsheet.h"

#include "vtutil/resources.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <new>

namespace vtdata {

namespace {

constexpr int kTemplateId = 129;

enum : int {
    kIdSource = 1002,
    kIdAvailable = 1003,
    kIdColumns = 1004,
    kIdAdd = 1005,
    kIdRemove = 1006,
    kIdEdit = 1007,
    kIdVariable = 1008,
    kIdUp = 1009,
    kIdDown = 1010,
    kIdLoad = 1011,
    kIdSave = 1012,
    kIdSubItem = 1019,
};

enum : UINT {
    kTextClearTable = 10016,
    kTextSaveError = 10038,
    kTextNothingToSave = 10039,
    kTextListFilter = 10040,
    kTextUserMeasurement = 10043,
};

const VtStringEntry kStrings[] = {
    {kTextClearTable, "データテーブルから全ての行を削除します"},
    {kTextSaveError, "ファイル保存ｴﾗｰ"},
    {kTextNothingToSave, "保存する｢収集する項目｣がありません。収集する項目を追加してからやり直して下さい。"},
    {kTextListFilter, "Data Collector Measurements list "},
    {kTextUserMeasurement, "UserMeas"},
};
const vtutil::StringTable g_strings(kStrings);

using namespace vtutil::styles;

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// LBS_NOTIFY makes the boxes report selection changes and double clicks, on which command()
// depends. LBS_NOINTEGRALHEIGHT keeps the height layOut() sets instead of rounding it to whole
// lines.
constexpr DWORD kListStyle = kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// Buttons that need a selection start disabled and are enabled by availableChosen() and
// columnsChosen(); load and save work at once. The column list has no sorting style, because its
// line numbers serve as indices into the column list.
const VtDlgItem kItems[] = {
    {-1, "STATIC", "データソース", kChild | SS_LEFT, 0, 6, 4, 110, 9},
    {kIdSource, "COMBOBOX", "", kChild | kDropList, 0, 6, 14, 110, 120},
    {kIdAvailable, "LISTBOX", "", kListStyle, 0, 6, 30, 110, 120},
    {kIdSubItem, "COMBOBOX", "", kChild | kDropList | WS_DISABLED, 0, 6, 154, 110, 100},
    {kIdAdd, "BUTTON", ">>", kChild | kButton | WS_DISABLED, 0, 120, 50, 24, 14},
    {kIdRemove, "BUTTON", "<<", kChild | kButton | WS_DISABLED, 0, 120, 70, 24, 14},
    {-1, "STATIC", "収集する項目", kChild | SS_LEFT, 0, 148, 4, 116, 9},
    {kIdColumns, "LISTBOX", "", kListStyle | LBS_EXTENDEDSEL | LBS_USETABSTOPS, 0, 148, 14, 116, 136},
    {kIdUp, "BUTTON", "上へ", kChild | kButton | WS_DISABLED, 0, 148, 154, 27, 14},
    {kIdDown, "BUTTON", "下へ", kChild | kButton | WS_DISABLED, 0, 177, 154, 27, 14},
    {kIdEdit, "BUTTON", "編集", kChild | kButton | WS_DISABLED, 0, 206, 154, 27, 14},
    {kIdVariable, "BUTTON", "変数名", kChild | kButton | WS_DISABLED, 0, 235, 154, 29, 14},
    {kIdLoad, "BUTTON", "読込...", kChild | kButton, 0, 148, 172, 57, 14},
    {kIdSave, "BUTTON", "保存...", kChild | kButton, 0, 207, 172, 57, 14},
};
const VtDlgTemplate kTemplate = {
    nullptr, kTemplateId, "項目選択", kPageStyle, 0, 0, 270, 190, kItems, vtutil::ItemCount(kItems), "MS PGothic", 9};
const vtutil::DialogTemplates g_templates {&kTemplate};

// The controls under the two lists, which keep their distance from the
// page's bottom.
constexpr int kBottomControls[] = {kIdSubItem, kIdUp, kIdDown, kIdEdit, kIdVariable, kIdLoad, kIdSave};

// The name of a user measurement as its column's name: blanks, "-", "."
// and "/" turned into "_".
std::string asColumnName(std::string name)
{
    // Replacing single bytes is harmless to UTF-8 text, since these four characters never occur
    // inside a longer one. "a-b c" becomes "a_b_c".
    for (char& c : name)
        if (c == ' ' || c == '-' || c == '.' || c == '/')
            c = '_';
    return name;
}

// The column list box's own procedure (all such boxes share one), and the
// one that turns the Delete key into the remove button.
WNDPROC g_listProc = nullptr;

LRESULT CALLBACK columnListProc(HWND list, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_KEYDOWN && wParam == VK_DELETE) {
        HWND page = GetParent(list);
        // The key does what the button would do, so it has no effect while the button is disabled.
        // It is consumed either way and never reaches the list box.
        if (IsWindowEnabled(GetDlgItem(page, kIdRemove)))
            SendMessage(page, WM_COMMAND, MAKEWPARAM(kIdRemove, BN_CLICKED), reinterpret_cast<LPARAM>(list));
        return 0;
    }
    return g_listProc ? CallWindowProc(g_listProc, list, msg, wParam, lParam)
                      : DefWindowProc(list, msg, wParam, lParam);
}

// The page keeps no copy of the lists: the controls are refilled from the registry and the task's
// columns after a change, and commands read the selection back from the controls. Its own state is
// the chosen source title and the distances for the layout.
class SelectionPage : public CollectorPage {
public:
    explicit SelectionPage(CollectorTask& task)
        : CollectorPage(task, kTemplate)
    {
    }

    void activate() override { fill(); }
    void refresh() override { fill(); }

    // The column list box shows the column list again; the buttons that
    // work on its selection are disabled.
    void showColumns()
    {
        HWND list = item(kIdColumns);
        if (!list)
            return;
        // Drawing is off while the lines are replaced, to avoid flicker. Turning it on again does
        // not repaint what changed meanwhile, hence the InvalidateRect() below.
        SendMessage(list, WM_SETREDRAW, FALSE, 0);
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        // Lines are added in the order of the entries, so line i is entry i; remove(), move() and
        // onlySelected() rely on this.
        for (const auto& e : m_task.columns.entries())
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e->listText().c_str()));
        SendMessage(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
        // Emptying the box also dropped its selection, so no button that needs one may stay
        // enabled.
        enableSelectionButtons(false, false);
    }

    // The sources, the chosen source's measurements and the column list
    // shown again.
    void fill()
    {
        if (!window())
            return;
        SendDlgItemMessage(window(), kIdSource, CB_RESETCONTENT, 0, 0);
        SendDlgItemMessage(window(), kIdAvailable, LB_RESETCONTENT, 0, 0);
        // The measurement that was chosen is gone from the list, so its sub-items and the add
        // button go with it.
        clearSubItems();
        enable(kIdAdd, false);
        const MeasurementList& registry = tool().registry;
        if (registry.count() == 0) {
            showColumns();
            return;
        }
        const auto titleOf = [](const MeasurementEntry& e) { return e.sourceTitle.value_or(""); };
        // The remembered title is kept only while an entry other than a user column still has it.
        // Otherwise the first registry entry supplies the title; there is one, as an empty
        // registry has returned above.
        const bool known = std::any_of(registry.entries().begin(), registry.entries().end(),
            [&](const auto& e) { return !e->isUserColumn() && equalNoCase(titleOf(*e), m_title); });
        if (m_title.empty() || !known)
            m_title = titleOf(*registry.at(0));
        // The chosen title goes in first, so selecting item 0 below shows it. Titles that differ
        // only in case are listed once, in the spelling met first.
        std::vector<std::string> titles {m_title};
        for (const auto& e : registry.entries()) {
            const std::string t = titleOf(*e);
            if (std::none_of(titles.begin(), titles.end(), [&](const std::string& s) { return equalNoCase(s, t); }))
                titles.push_back(t);
        }
        for (const std::string& t : titles)
            SendDlgItemMessage(window(), kIdSource, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        SendDlgItemMessage(window(), kIdSource, CB_SETCURSEL, 0, 0);
        for (const auto& e : registry.entries())
            if (equalNoCase(titleOf(*e), m_title))
                SendDlgItemMessage(
                    window(), kIdAvailable, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e->label.value_or("").c_str()));
        showColumns();
    }

protected:
    bool message(UINT msg, WPARAM wParam, LPARAM lParam, INT_PTR& result) override
    {
        switch (msg) {
        case WM_INITDIALOG: {
            // A single tab stop, in dialog units, lines up the text after a tab; the box honours
            // it because it has the LBS_USETABSTOPS style.
            const int stops[] = {120};
            SendDlgItemMessage(window(), kIdColumns, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(stops));
            const auto was = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(item(kIdColumns), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&columnListProc)));
            // Saving the page's own procedure as the previous one would make columnListProc() call
            // itself without end.
            if (was != &columnListProc)
                g_listProc = was;
            // The distances have to be measured while the controls still stand where the template
            // put them, before the first layOut() moves them.
            rememberLayout();
            fill();
            result = TRUE;
            return true;
        }
        case WM_SIZE:
            layOut();
            return true;
        case WM_COMMAND:
            return command(LOWORD(wParam), HIWORD(wParam));
        default:
            (void)lParam;
            return false;
        }
    }

private:
    HWND item(int id) const { return window() ? GetDlgItem(window(), id) : nullptr; }
    void enable(int id, bool on) const
    {
        if (HWND w = item(id))
            EnableWindow(w, on ? TRUE : FALSE);
    }
    CollectorTool& t() const { return tool(); }

    bool command(int id, int code)
    {
        switch (id) {
        case kIdSource:
            if (code == CBN_SELCHANGE)
                sourceChosen();
            return true;
        case kIdAvailable:
            if (code == LBN_SELCHANGE)
                availableChosen();
            else if (code == LBN_DBLCLK)
                addChosen();
            return true;
        case kIdSubItem:
            if (code == CBN_SELCHANGE) {
                // The choice is kept in the task, so availableChosen() can offer the same sub-item
                // for the next measurement. A negative index means no selection and leaves the
                // last choice alone.
                const auto i = SendDlgItemMessage(window(), kIdSubItem, CB_GETCURSEL, 0, 0);
                if (i >= 0)
                    m_task.lastSubItem = static_cast<int>(i);
            }
            return true;
        case kIdColumns:
            if (code == LBN_SELCHANGE)
                columnsChosen();
            else if (code == LBN_DBLCLK && IsWindowEnabled(item(kIdRemove)))
                remove(-1);
            return true;
        case kIdAdd:
            addChosen();
            return true;
        case kIdRemove:
            remove(-1);
            return true;
        case kIdEdit:
            editChosen();
            return true;
        case kIdVariable:
            nameChosenVariable();
            return true;
        case kIdUp:
            move(-1);
            return true;
        case kIdDown:
            move(1);
            return true;
        case kIdLoad:
            loadList();
            return true;
        case kIdSave:
            saveList();
            return true;
        default:
            return false;
        }
    }

    void sourceChosen()
    {
        const auto i = SendDlgItemMessage(window(), kIdSource, CB_GETCURSEL, 0, 0);
        if (i < 0)
            return;
        // Only the title is stored; fill() then finds it among the registry's entries and rebuilds
        // both lists from it.
        m_title = pfx::ComboItemText(item(kIdSource), static_cast<int>(i));
        fill();
    }

    void clearSubItems()
    {
        SendDlgItemMessage(window(), kIdSubItem, CB_RESETCONTENT, 0, 0);
        enable(kIdSubItem, false);
    }

    // The registry entry of the measurement chosen in the available list.
    MeasurementEntry* chosenMeasurement() const
    {
        HWND list = item(kIdAvailable);
        const auto i = SendMessage(list, LB_GETCURSEL, 0, 0);
        if (i < 0)
            return nullptr;
        // The box lists only the entries of one source, so its line number is no registry index;
        // the entry is looked up by label and source title instead.
        const auto length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (length < 0)
            return nullptr;
        // LB_GETTEXT also writes a terminating zero, which needs the extra byte. The reported
        // length may exceed the real one, so the string is then cut at the zero.
        std::string label(static_cast<size_t>(length) + 1, '\0');
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(label.data()));
        label.resize(std::char_traits<char>::length(label.c_str()));
        const MeasurementList& registry = t().registry;
        return registry.at(registry.findByLabel(label, m_title, -1));
    }

    void availableChosen()
    {
        MeasurementEntry* r = chosenMeasurement();
        enable(kIdAdd, SendDlgItemMessage(window(), kIdAvailable, LB_GETCURSEL, 0, 0) >= 0);
        clearSubItems();
        if (!r || !r->subLabels || r->subLabels->empty())
            return;
        for (const std::string& s : *r->subLabels)
            SendDlgItemMessage(window(), kIdSubItem, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        enable(kIdSubItem, true);
        // The last sub-item is reused only if this measurement has that many: with 3 remembered
        // and two labels, item 0 is shown.
        const int shown = m_task.lastSubItem < static_cast<int>(r->subLabels->size()) ? m_task.lastSubItem : 0;
        SendDlgItemMessage(window(), kIdSubItem, CB_SETCURSEL, static_cast<WPARAM>(shown), 0);
    }

    // "UserMeas" and the smallest number from 1 that no user measurement of
    // the column list is named.
    std::string proposedUserName() const
    {
        const std::string stem = Text(kTextUserMeasurement);
        for (int n = 1;; ++n) {
            // Names are compared in their column form, so two that differ only in a blank and a
            // "_" count as the same. With "UserMeas1" and "UserMeas3" taken the result is
            // "UserMeas2".
            const std::string name = asColumnName(stem + std::to_string(n));
            const auto& entries = m_task.columns.entries();
            if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) {
                    return e->userMeasurement && asColumnName(e->userMeasurement->name) == name;
                }))
                return stem + std::to_string(n);
        }
    }

    // The expression editor over the page with the columns' variables;
    // whether it closed with OK.
    bool editExpression(UserMeasurementText& edited)
    {
        // This comes first, because both the variable names below and the check ask the task's
        // expressions, which must match the present columns.
        t().rebuildExpressions(m_task);
        std::vector<std::string> names;
        for (const auto& e : m_task.columns.entries()) {
            const std::string v = e->variableName();
            // Names the expressions do not know are left out, and a name shared by several columns
            // is offered once.
            if (m_task.expressions.variableOf(v) >= 0 && std::find(names.begin(), names.end(), v) == names.end())
                names.push_back(v);
        }
        const ExpressionCheck check
            = [this](const std::string& expression) { return m_task.expressions.check(expression).value_or(""); };
        return ShowExpressionEditor(m_task.MainWindow(), window(), edited, names, check) == IDOK;
    }

    void addChosen()
    {
        MeasurementEntry* r = chosenMeasurement();
        if (!r)
            return;
        const auto sub = SendDlgItemMessage(window(), kIdSubItem, CB_GETCURSEL, 0, 0);
        // Without a selected sub-item the message returns a negative value, passed on as -1; add()
        // then leaves the entry's sub-index as it is.
        const int subIndex = sub >= 0 ? static_cast<int>(sub) : -1;
        std::unique_ptr<UserMeasurementDef> definition;
        // A user measurement gets its definition from the editor before add() may empty the table,
        // so a Cancel there costs no data.
        if (r->dataSet == kUserSource) {
            UserMeasurementText edited {proposedUserName(), "", true};
            if (!editExpression(edited))
                return;
            definition.reset(new (std::nothrow) UserMeasurementDef {edited.name, edited.expression});
            if (!definition)
                return;
        }
        add(r, subIndex, std::move(definition));
    }

    // Asked before the column list of a table with rows changes: true when
    // the table was emptied (or had no rows), false when the user declined.
    bool tableEmptied()
    {
        if (m_task.table.empty())
            return true;
        if (messageBox(m_task, Text(kTextClearTable), Text(kTextWarning).c_str(), MB_OKCANCEL | MB_ICONWARNING, IDOK)
            != IDOK)
            return false;
        // After this the table has no rows, so further calls in the same operation return true
        // without asking again.
        t().reset(m_task);
        return true;
    }

    // The page's add: 1 added or already a column, 0 not.
    int add(MeasurementEntry* r, int subIndex, std::unique_ptr<UserMeasurementDef> definition)
    {
        if (!r)
            return 0;
        // The sub-index must be set before the search below, which compares with the entry's
        // current one.
        if (subIndex >= 0)
            r->subIndex = subIndex;
        // A column already present is reported as success before the question about the table, so
        // adding it twice loses no rows. With a definition the search is skipped, since user
        // measurements may share one registry entry.
        if (!definition && r->name && m_task.columns.find(*r->name, r->dataSet.c_str(), r->subIndex) >= 0)
            return 1;
        if (!tableEmptied())
            return 0;
        // Ownership of the definition passes to addEntry(); it must not be used here afterwards.
        const int added = t().addEntry(m_task, r, subIndex, std::move(definition));
        showColumns();
        return added;
    }

    std::vector<int> selectedLines() const
    {
        HWND list = item(kIdColumns);
        const auto n = SendMessage(list, LB_GETSELCOUNT, 0, 0);
        // The count is zero without a selection and negative on an error, so both give an empty
        // result before the vector is sized.
        if (n <= 0)
            return {};
        std::vector<int> lines(static_cast<size_t>(n));
        const auto got
            = SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(lines.data()));
        lines.resize(got > 0 ? static_cast<size_t>(got) : 0);
        // Callers depend on ascending order: remove() goes through the lines backwards, move()
        // takes the first and columnsChosen() the last.
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // -1: the selected lines; -2: every column that is not a user column;
    // otherwise that line.  From the last line to the first.
    void remove(int index)
    {
        std::vector<int> lines;
        if (index == -1) {
            lines = selectedLines();
        } else if (index == -2) {
            for (int i = 0; i < m_task.columns.count(); ++i)
                if (!m_task.columns.at(i)->isUserColumn())
                    lines.push_back(i);
        } else {
            lines.push_back(index);
        }
        for (auto i = lines.rbegin(); i != lines.rend(); ++i) {
            // With rows in the table the question comes before the first removal, and declining it
            // leaves every column in place. An empty selection asks nothing.
            if (!tableEmptied())
                break;
            t().removeColumn(m_task, *i);
        }
        showColumns();
    }

    void enableSelectionButtons(bool any, bool userDefined) const
    {
        for (int id : {kIdRemove, kIdUp, kIdDown, kIdVariable})
            enable(id, any);
        enable(kIdEdit, userDefined);
    }

    void columnsChosen()
    {
        HWND list = item(kIdColumns);
        // A user column belongs to the macro that feeds it: it cannot be
        // chosen here.
        for (int line : selectedLines())
            if (const MeasurementEntry* e = m_task.columns.at(line); e && e->isUserColumn())
                SendMessage(list, LB_SETSEL, FALSE, line);
        // The selection is read again, since lines may just have been deselected. LB_SETSEL sends
        // no LBN_SELCHANGE, so this does not call itself.
        const std::vector<int> lines = selectedLines();
        const MeasurementEntry* last = lines.empty() ? nullptr : m_task.columns.at(lines.back());
        enableSelectionButtons(!lines.empty(), last && last->userMeasurement);
    }

    // The one selected column; null unless exactly one line is selected.
    MeasurementEntry* onlySelected() const
    {
        const std::vector<int> lines = selectedLines();
        return lines.size() == 1 ? m_task.columns.at(lines[0]) : nullptr;
    }

    void editChosen()
    {
        MeasurementEntry* e = onlySelected();
        if (!e || !e->userMeasurement)
            return;
        // The editor works on a copy with the name locked, so a Cancel leaves the entry's
        // definition untouched.
        UserMeasurementText edited {e->userMeasurement->name, e->userMeasurement->expression, false};
        if (!editExpression(edited))
            return;
        e->userMeasurement->name = edited.name;
        e->userMeasurement->expression = edited.expression;
    }

    void nameChosenVariable()
    {
        if (MeasurementEntry* e = onlySelected())
            ShowVariableNameDialog(m_task, window(), *e);
    }

    void move(int step)
    {
        const std::vector<int> lines = selectedLines();
        if (lines.empty())
            return;
        const int from = lines.front(), to = from + step;
        // A line that cannot move costs the table nothing.
        if (to < 0 || to >= m_task.columns.count())
            return;
        if (!tableEmptied())
            return;
        m_task.columns.swap(from, to);
        showColumns();
        // showColumns() cleared the selection, so the moved line is selected at its new place and
        // can be moved again. As no notification follows, columnsChosen() is called directly to
        // enable the buttons.
        SendDlgItemMessage(window(), kIdColumns, LB_SETSEL, TRUE, to);
        columnsChosen();
    }

    // The file chosen in the system's file dialog; empty when cancelled.
    std::string chooseFile(bool saving) const
    {
        std::string filter = Text(kTextListFilter) + "(*.dcl)|*.dcl|";
        // The file dialog expects a description and a pattern, each ended by a zero, and one more
        // zero after the last pair. The final "|" gives the pattern's zero and the string's own
        // terminator the closing one. The text itself may therefore contain no "|".
        std::replace(filter.begin(), filter.end(), '|', '\0');
        return pfx::AskFile(window(), saving, filter.c_str(), nullptr, nullptr,
            OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER, {}, "dcl");
    }

    void loadList()
    {
        const std::string path = chooseFile(false);
        if (path.empty())
            return;
        LoadMeasurementList(m_task, path);
        // The page is filled again whatever the load did, so it shows the column list as it now
        // is.
        fill();
    }

    void saveList()
    {
        // An empty list is refused before the file dialog opens, so no file name is asked for in
        // vain.
        if (m_task.columns.count() == 0) {
            messageBox(m_task, Text(kTextNothingToSave), Text(kTextSaveError).c_str(), MB_OK | MB_ICONWARNING, IDOK);
            return;
        }
        const std::string path = chooseFile(true);
        if (!path.empty())
            SaveMeasurementList(m_task, path);
    }

    // ---- Layout ----

    void rememberLayout()
    {
        RECT client {};
        GetClientRect(window(), &client);
        // The distances are appended in the order layOut() reads them, so both must go through the
        // same controls in the same order, and this may run only once for a page.
        for (int id : {kIdAvailable, kIdColumns})
            m_listGap.push_back(client.bottom - pfx::childRect(window(), item(id)).bottom);
        for (int id : kBottomControls)
            m_controlGap.push_back(client.bottom - pfx::childRect(window(), item(id)).top);
        m_columnsRightGap = client.right - pfx::childRect(window(), item(kIdColumns)).right;
    }

    void layOut()
    {
        // A WM_SIZE that comes before WM_INITDIALOG finds no distances and must change nothing.
        if (!window() || m_listGap.empty())
            return;
        RECT client {};
        GetClientRect(window(), &client);
        const int lists[] = {kIdAvailable, kIdColumns};
        for (size_t i = 0; i < 2; ++i) {
            HWND w = item(lists[i]);
            const RECT r = pfx::childRect(window(), w);
            // Only the column list follows the page's right edge; the list of measurements keeps
            // its width.
            const int right = lists[i] == kIdColumns ? client.right - m_columnsRightGap : r.right;
            // The top stays and the height follows: with a list's top at 48 and a distance of 60,
            // a page 400 high gives 400 - 60 - 48 = 292. On a very small page 10 is the least in
            // either direction.
            SetWindowPos(w, nullptr, r.left, r.top, std::max<int>(10, right - r.left),
                std::max<int>(10, client.bottom - m_listGap[i] - r.top), SWP_NOZORDER | SWP_NOACTIVATE);
        }
        for (size_t i = 0; i < std::size(kBottomControls); ++i) {
            HWND w = item(kBottomControls[i]);
            const RECT r = pfx::childRect(window(), w);
            // These distances run from the page's bottom to the control's top. SWP_NOSIZE keeps
            // the size, so the two zeros are ignored.
            SetWindowPos(
                w, nullptr, r.left, client.bottom - m_controlGap[i], 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
        }
    }

    std::string m_title;
    std::vector<int> m_listGap;
    std::vector<int> m_controlGap;
    int m_columnsRightGap = 0;
};

SelectionPage* selectionPage(CollectorTask& task)
{
    CollectorWindow* w = task.window;
    // The unchecked cast requires that the page at kPageSelection is the one MakeSelectionPage()
    // makes. A missing window gives null, which the callers below take as nothing to show.
    return w && w->hwnd() ? static_cast<SelectionPage*>(w->page(kPageSelection)) : nullptr;
}

} // namespace

std::unique_ptr<CollectorPage> MakeSelectionPage(CollectorTask& task)
{
    // An allocation that fails gives an empty pointer for the caller to check.
    return std::unique_ptr<CollectorPage>(new (std::nothrow) SelectionPage(task));
}

void ShowColumnsChanged(CollectorTask& task)
{
    // Only the column list is refilled, so the chosen source and measurement stay selected.
    if (SelectionPage* p = selectionPage(task))
        p->showColumns();
}

void ShowRegistryChanged(CollectorTask& task)
{
    // A changed registry can affect the sources and their measurements, so everything is refilled;
    // the chosen source survives if it is still registered.
    if (SelectionPage* p = selectionPage(task))
        p->fill();
}

} // namespace vtdata
