// The dye manager's dialogs: the manager (browse, edit, save, save as,
// delete, add, change folder, apply), the apply dialog and the new-dye
// dialog.
#include "dyetool.h"

#include "kspfx/host.h"
#include "kspfx/windowclass.h"
#include "ksedit.h"
#include "vtproto/appmsg.h"
#include "vtutil/dyes.h"
#include "vtutil/errors.h"
#include "vtutil/sharedmem.h"

#include <vtsys/commdlg.h>
#include <vtsys/winctrl.h>

#include <cstring>
#include <strings.h>

namespace dye {

namespace {

constexpr int kHelpTopic = 73;
// The manager's template names this class, so it has to be registered before the dialog creates
// its controls; the ManagerDialog constructor sees to that through ensure().
constexpr const char* kSpectrumClass = "VtDyeSpectrum";

// ---- The spectrum picture: 300 nm at the left to 800 nm at the right ----

LRESULT CALLBACK spectrumProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_PAINT)
        return DefWindowProc(hwnd, msg, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    // A collapsed control still counts as one column, and the divisor below is held at 1 or more,
    // so a width of 1 paints 300 nm instead of dividing by zero.
    const int width = std::max(1, static_cast<int>(r.right - r.left));
    for (int x = 0; x < width; ++x) {
        BYTE c[3] = {};
        // Spreads the 500 nm span over the columns so that the last one lands on 800: with a width
        // of 251, x = 125 gives 300 + 125 * 500 / 250 = 550 nm.
        DyeWavelengthToRGB(300 + x * 500 / std::max(1, width - 1), c);
        HBRUSH brush = CreateSolidBrush(RGB(c[0], c[1], c[2]));
        RECT column {r.left + x, r.top, r.left + x + 1, r.bottom};
        FillRect(dc, &column, brush);
        // One brush is made per column, so each must be freed here or a single repaint would leak
        // hundreds of GDI objects.
        DeleteObject(brush);
    }
    EndPaint(hwnd, &ps);
    return 0;
}

pfx::WindowClass g_spectrumClass(kSpectrumClass, spectrumProc);

// ---- The colour swatch: the dye's colour in a sunken frame; a double
// click reaches the dialog as STN_DBLCLK ----

constexpr const char* kSwatchClass = "VtDyeSwatch";
// Byte offsets into the swatch window's extra memory: the COLORREF comes first, the time of the
// last click one LONG_PTR later. The size given to g_swatchClass must cover both slots.
constexpr int kSwatchColour = 0;
constexpr int kSwatchLastClick = static_cast<int>(sizeof(LONG_PTR));

// Keeps its state in the window itself, so the dialog changes the colour by writing the
// kSwatchColour slot and invalidating; nothing repaints on the write alone.
LRESULT CALLBACK swatchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        KsDrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
        const bool enabled = IsWindowEnabled(hwnd);
        // A disabled swatch takes the dialog's button face colour, so it looks empty while there
        // is no dye to edit. The stored colour stays in its slot and returns on enabling.
        HBRUSH fill = CreateSolidBrush(
            enabled ? static_cast<COLORREF>(GetWindowLongPtr(hwnd, kSwatchColour)) : GetSysColor(COLOR_BTNFACE));
        // One pixel is left free on each side, or the fill would cover the sunken edge just drawn.
        RECT inner {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
        FillRect(dc, &inner, fill);
        DeleteObject(fill);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The fill depends on the enabled state, so a change of that state needs a repaint of its own.
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: {
        const auto now = static_cast<LONG_PTR>(GetMessageTime());
        const LONG_PTR last = GetWindowLongPtr(hwnd, kSwatchLastClick);
        // Pairs two button presses into a double click: with a double-click time of 500 ms,
        // presses at 10000 and 10300 count, presses at 10000 and 10600 do not. A slot value of 0
        // means that no first press is waiting.
        if (last != 0 && now - last <= static_cast<LONG_PTR>(GetDoubleClickTime())) {
            // Clearing the slot makes a third quick press start a new pair instead of opening the
            // colour picker again.
            SetWindowLongPtr(hwnd, kSwatchLastClick, 0);
            // Packed as a static control would send it, with the id in the low word and the code
            // in the high word, so ManagerDialog::onCommand handles it like any other
            // notification.
            SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), STN_DBLCLK),
                reinterpret_cast<LPARAM>(hwnd));
        } else {
            SetWindowLongPtr(hwnd, kSwatchLastClick, now);
        }
        return 0;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Two LONG_PTR of extra window memory, one for each slot offset defined above.
pfx::WindowClass g_swatchClass(kSwatchClass, swatchProc, 2 * static_cast<int>(sizeof(LONG_PTR)));

// Positions are in dialog units, and the order of the rows is also the tab order and the stacking
// order. Labels that the code never looks up have the id -1.
const VtDlgItem kManagerItems[] = {
    {-1, "STATIC", "Dye:", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 9, 30, 8},
    {kAddButton, "BUTTON", "Add...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 6, 57, 14},
    {kSpectrum, kSpectrumClass, "", WS_CHILD | WS_VISIBLE, 0, 7, 26, 246, 14},
    {kSlider, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SBS_HORZ, 0, 7, 42, 246, 10},
    {-1, "STATIC", "Colour:", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 61, 30, 8},
    {kSwatch, kSwatchClass, "", WS_CHILD | WS_VISIBLE, 0, 40, 58, 30, 14},
    {kColourText, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 76, 61, 116, 8},
    {kColourButton, "BUTTON", "Colour...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 58, 57, 14},
    {kEmissionEdit, KSEDIT_CLASS, "Emission (nm)", WS_CHILD | WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(5), 0, 7, 80, 120,
        13},
    {kExcitationEdit, KSEDIT_CLASS, "Excitation (nm)", WS_CHILD | WS_VISIBLE | WS_TABSTOP | KSES_CAPTION(5), 0, 133, 80,
        120, 13},
    {kSaveButton, "BUTTON", "Save", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 7, 102, 57, 14},
    {kSaveAsButton, "BUTTON", "Save As...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 70, 102, 57, 14},
    {kDeleteButton, "BUTTON", "Delete", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 133, 102, 57, 14},
    {kFolderButton, "BUTTON", "Folder...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 102, 57, 14},
    {kApplyButton, "BUTTON", "Apply...", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 133, 124, 57, 14},
    {IDCANCEL, "BUTTON", "Close", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 196, 124, 57, 14},
    // Last, so that its dropped list lies over the controls below it.
    {kNameList, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT, 0, 40, 7,
        150, 120},
};

const VtDlgTemplate kManagerTemplate = {nullptr, 101, kManagerCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 260,
    145, kManagerItems, static_cast<int>(sizeof kManagerItems / sizeof kManagerItems[0]), "MS Sans Serif", 8};

const VtDlgItem kApplyItems[] = {
    {-1, "STATIC", "Apply to:", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 9, 40, 8},
    {kTintBox, "BUTTON", "Tint the image in the dye's colour", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0,
        7, 26, 170, 10},
    {IDOK, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 73, 44, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 127, 44, 50, 14},
    {kFrameChoice, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 50, 7, 127,
        60},
};

const VtDlgTemplate kApplyTemplate = {nullptr, 129, kApplyCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 184, 65,
    kApplyItems, static_cast<int>(sizeof kApplyItems / sizeof kApplyItems[0]), "MS Sans Serif", 8};

// The combo box here has no WS_VISIBLE: it is a hidden list of the existing dye names, which
// NewDyeDialog::onOK searches for duplicates.
const VtDlgItem kNewItems[] = {
    {-1, "STATIC", "Name of the new dye:", WS_CHILD | WS_VISIBLE | SS_LEFT, 0, 7, 7, 150, 8},
    {kNewName, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 18, 170, 13},
    {kNameList, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 7, 18, 10, 30},
    {IDOK, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 73, 38, 50, 14},
    {IDCANCEL, "BUTTON", "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 127, 38, 50, 14},
};

const VtDlgTemplate kNewTemplate = {nullptr, 131, kNewCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 184, 59,
    kNewItems, static_cast<int>(sizeof kNewItems / sizeof kNewItems[0]), "MS Sans Serif", 8};

// Names a colour on an exact match and returns null otherwise, so 255, 0, 0 is "Red" but 254, 0, 0
// has no name. Callers must test for null.
const char* pureColourName(BYTE r, BYTE g, BYTE b)
{
    const struct {
        BYTE r, g, b;
        const char* name;
    } pure[] = {{255, 0, 0, "Red"}, {0, 255, 0, "Green"}, {0, 0, 255, "Blue"}, {255, 255, 0, "Yellow"},
        {0, 255, 255, "Cyan"}, {255, 0, 255, "Magenta"}};
    for (const auto& p : pure)
        if (p.r == r && p.g == g && p.b == b)
            return p.name;
    return nullptr;
}

std::string comboText(HWND combo, int index)
{
    // An index that is not in the list yields CB_ERR, which is negative, and so an empty string.
    // An empty list asked for entry 0 ends here too.
    const auto length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0)
        return {};
    // CB_GETLBTEXT writes a terminating zero as well, so the buffer needs one byte more than the
    // reported length; the resize below then cuts the string back to its real text.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(strnlen(text.c_str(), text.size()));
    return text;
}

// Strips spaces and tabs at both ends and leaves inner ones: "  Cy3 " has its first other
// character at 2 and its last at 4, so substr(2, 3) gives "Cy3". A string of blanks alone gives an
// empty one.
std::string trimmedBlanks(std::string s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// ---- The apply dialog ----

class ApplyDialog : public CkTaskDlg {
public:
    // Holds the task by reference, so the task must outlive the dialog. The name is the dye as
    // saved; edits still open in the manager are not seen here.
    ApplyDialog(DyeTask& task, HWND parent, std::string name)
        : CkTaskDlg(&kApplyTemplate, parent, nullptr)
        , m_task(task)
        , m_name(std::move(name))
    {
        SetTask(&task);
    }

    bool onInitDialog() override
    {
        CkTaskDlg::onInitDialog();
        const auto image = pfx::ActiveImage(PfxMainWindow());
        // Without an active image the dialog still opens, counting one frame, and offers just "All
        // frames".
        const int frames = image >= 0 ? GetNumberOfFrames(image) : 1;
        COR_FRAME_RANGE range {0, frames, 0};
        // When the range cannot be read it is set back to the full length, which makes the test
        // below leave out "Selected frames".
        if (image < 0 || CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) != 0)
            range = COR_FRAME_RANGE {0, frames, 0};
        HWND list = item(kFrameChoice);
        // The mode travels as item data because the entries vary with the image; onOK can then
        // read it without knowing which position stands for what.
        const auto add = [&](const char* text, int mode) {
            const auto at = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), mode);
        };
        // A range as long as the image is no selection. For 10 frames and a range of 3 the list
        // has three entries, with "Selected frames" first and so preselected; for a single frame
        // with no shorter range it has one.
        if (range.count != frames)
            add("Selected frames", kFrameRange);
        add("All frames", kAllFrames);
        if (frames > 1)
            add("Active frame only", kActiveFrame);
        AdjustComboBoxSize(list);
        SendMessage(list, CB_SETCURSEL, 0, 0);
        // With a single entry there is nothing to choose, so the list is shown but disabled.
        EnableWindow(list, SendMessage(list, CB_GETCOUNT, 0, 0) > 1);
        // The tint box starts ticked until a successful apply has stored another choice.
        check(kTintBox, CkSetting(m_task.MainWindow(), kTaskName).GetInt("ApplyTint", 1) != 0);
        return true;
    }

    void onOK() override
    {
        HWND list = item(kFrameChoice);
        const auto at = SendMessage(list, CB_GETCURSEL, 0, 0);
        // Falls back to the first entry when nothing is selected, as CB_GETCURSEL then returns a
        // negative index.
        const int mode = static_cast<int>(SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(at < 0 ? 0 : at), 0));
        const bool tint = isChecked(kTintBox);
        const int result = applyToActive(m_task.MainWindow(), kApplyCaption, m_name, mode, tint);
        // Any nonzero result is a failure. The dialog stays open for another try, and neither the
        // macro record nor the stored tint setting is touched.
        if (result != 0) {
            pfx::Message(m_task.MainWindow(), hwnd(), kApplyCaption,
                "The dye " + m_name + " could not be applied (" + std::to_string(result) + ").", MB_OK | MB_ICONSTOP);
            return;
        }
        // Recorded after the success, with the same name, mode and tint that were applied, so that
        // a replay repeats this step.
        pfx::Record(m_task.MainWindow(), applyStatement(m_name, mode, tint));
        CkSetting(m_task.MainWindow(), kTaskName).SetInt("ApplyTint", tint ? 1 : 0);
        endDialog(IDOK);
    }

private:
    DyeTask& m_task;
    std::string m_name;
};

// ---- The new-dye dialog ----

class NewDyeDialog : public CkTaskDlg {
public:
    NewDyeDialog(DyeTask& task, HWND parent)
        : CkTaskDlg(&kNewTemplate, parent, nullptr)
        , m_task(task)
    {
        SetTask(&task);
    }

    bool onInitDialog() override
    {
        CkTaskDlg::onInitDialog();
        setItemText(kNewName, "New Dye");
        // Selects the whole proposed name, so that typing replaces it.
        SendMessage(item(kNewName), EM_SETSEL, 0, -1);
        FillComboWithDyes(m_task.MainWindow(), hwnd(), kNameList, "");
        SetFocus(item(kNewName));
        // The focus was set by hand above; returning true would let the dialog manager move it to
        // its own default control.
        return false;
    }

    void onOK() override
    {
        const std::string name = trimmedBlanks(itemText(kNewName));
        // A name of blanks alone is refused here, and the dialog stays open.
        if (name.empty()) {
            pfx::Message(m_task.MainWindow(), hwnd(), kNewCaption, "Please give the new dye a name.", MB_OK);
            return;
        }
        // CB_FINDSTRINGEXACT ignores case, so "cy3" is found when "Cy3" exists. The question comes
        // up just when there is a match, and anything but Yes returns to the dialog with the typed
        // name still in place.
        if (SendMessage(
                item(kNameList), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()))
                >= 0
            && pfx::Message(m_task.MainWindow(), hwnd(), kNewCaption,
                   "A dye " + name + " exists already. Overwrite it?", MB_YESNO | MB_ICONQUESTION)
                != IDYES)
            return;
        chosen = name;
        endDialog(IDOK);
    }

    // Filled by onOK alone, so it stays empty when the dialog is cancelled. The caller reads it
    // after doModal().
    std::string chosen;

private:
    DyeTask& m_task;
};

// ---- The manager ----

class ManagerDialog : public CkTaskDlg {
public:
    // Both control classes must exist before doModal() builds the window from the template, hence
    // the ensure() calls here. The initial name may be empty or unknown; refill() then settles on
    // the first dye in the list.
    ManagerDialog(DyeTask& task, HWND parent, std::string initial)
        : CkTaskDlg(&kManagerTemplate, parent, nullptr)
        , m_task(task)
        , m_name(std::move(initial))
    {
        SetTask(&task);
        setHelpContext(kHelpTopic);
        g_spectrumClass.ensure();
        g_swatchClass.ensure();
    }

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    void onOK() override;
    void onCancel() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    const std::string& name() const { return m_name; }

private:
    HWND main() const { return m_task.MainWindow(); }
    int ask(const std::string& text, UINT flags) const
    {
        return pfx::Message(main(), hwnd(), kManagerCaption, text, flags);
    }
    void warn(const std::string& text) const { ask(text, MB_OK | MB_ICONEXCLAMATION); }

    void refill();
    void enable(bool any);
    void load();
    void emissionMode();
    void setColour(BYTE r, BYTE g, BYTE b);
    void setSlider(int position);
    void modified(bool on);
    bool save();
    bool leaveEdits();
    void select(const std::string& name);
    void selectionChanged();
    void chooseColour();
    void add();
    void saveAs();
    void remove();
    void changeFolder();
    void apply();
    void matchFrame();
    void scrolled(int code, int thumb);

    DyeTask& m_task;
    // The dye that the editor shows and that save() writes to. It is empty when the folder holds
    // no dyes, and otherwise takes the spelling of the list.
    std::string m_name;
    // Whole nanometres. The starting values serve until a dye is loaded, and add() saves them for
    // the first dye of an empty folder.
    int m_emission = 500;
    int m_excitation = 500;
    // The wavelength set with the slider, 300 to 800, or -1 when the colour comes from elsewhere:
    // from the emission if m_chosen is false, from m_colour if it is true. Whoever sets m_chosen
    // to true must also set this to -1.
    int m_display = -1;
    // True when the colour is a free RGB value that no wavelength stands for; save() then writes
    // m_colour itself.
    bool m_chosen = false;
    BYTE m_colour[3] = {0, 0, 0};
    bool m_modified = false;
    // True while load() fills the controls, so that onCommand does not take notifications from the
    // edit fields in that time for changes by the user.
    bool m_loading = false;
    CKsEdit m_emissionEdit, m_excitationEdit;
};

bool ManagerDialog::onInitDialog()
{
    CkTaskDlg::onInitDialog();
    // The wrappers must be attached before any SetMin, SetVal or GetVal, and so before refill(),
    // whose load() sets both values.
    m_emissionEdit.Attach(item(kEmissionEdit));
    m_excitationEdit.Attach(item(kExcitationEdit));
    for (CKsEdit* e : {&m_emissionEdit, &m_excitationEdit}) {
        e->SetMin(300);
        e->SetMax(800);
        e->SetInc(1);
    }
    m_emissionEdit.SetVal(m_emission);
    m_excitationEdit.SetVal(m_excitation);
    // The slider counts from 0 to 500, so throughout the dialog its position is the wavelength
    // less 300.
    SendMessage(item(kSlider), SBM_SETRANGE, 0, 500);
    setSlider(m_emission - 300);
    if (!m_chosen) {
        BYTE c[3] = {};
        DyeWavelengthToRGB(m_display != -1 ? m_display : m_emission, c);
        setColour(c[0], c[1], c[2]);
    }
    // Fills the list and loads a dye; matchFrame() has to follow, since it searches that list and
    // compares with the values loaded.
    refill();
    matchFrame();
    // The keys start in the name list, so that Enter ends the manager with
    // OK: the list comes last in the template (its dropped list lies over
    // the controls below it), and the first control that takes the keys,
    // the Add button, would take Enter for itself.
    HWND list = item(kNameList);
    // With no dyes the list is disabled and cannot hold the focus, so the choice is left to the
    // dialog manager.
    if (!IsWindowEnabled(list))
        return true;
    SetFocus(list);
    return false;
}

void ManagerDialog::enable(bool any)
{
    // Add and Folder are left out on purpose: they stay usable in an empty folder, where they are
    // the ways to get a dye. Save is switched on here as well, so a modified() call must follow to
    // set it by the state of the edits.
    for (const int id : {kNameList, kEmissionEdit, kExcitationEdit, kSlider, kSwatch, kDeleteButton, kSaveButton,
             kSaveAsButton, kColourButton})
        EnableWindow(item(id), any);
    // Applying needs an active image window besides a dye.
    EnableWindow(item(kApplyButton), any && pfx::ActiveWindow(PfxMainWindow()) != nullptr);
}

void ManagerDialog::modified(bool on)
{
    m_modified = on;
    EnableWindow(item(kSaveButton), on);
}

// Rebuilds the list from the dye folder and shows m_name, or the first dye if that name is gone.
// Unsaved edits are lost, so callers save or ask beforehand.
void ManagerDialog::refill()
{
    HWND list = item(kNameList);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    const int count = FillComboWithDyes(main(), hwnd(), kNameList, "");
    const int entries = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
    enable(count > 0 && entries > 0);
    if (entries > 0) {
        int chosen = 0;
        // Takes the first entry that begins with m_name, whatever the case; in the sorted list
        // "Cy3" comes before "Cy3B". An empty m_name skips the search and leaves entry 0. Callers
        // that need the exact name call select() afterwards.
        for (int i = 0; i < entries && !m_name.empty(); ++i)
            if (strncasecmp(comboText(list, i).c_str(), m_name.c_str(), m_name.size()) == 0) {
                chosen = i;
                break;
            }
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(chosen), 0);
        m_name = comboText(list, chosen);
        load();
    } else {
        m_name.clear();
    }
    // load() does this too, but it does not run for an empty list.
    modified(false);
}

// Needs a filled list. A name that is not in it falls back to the first entry, and m_name follows
// what was really selected.
void ManagerDialog::select(const std::string& name)
{
    HWND list = item(kNameList);
    const auto at
        = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name.c_str()));
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at >= 0 ? at : 0), 0);
    m_name = comboText(list, at >= 0 ? static_cast<int>(at) : 0);
    load();
}

void ManagerDialog::load()
{
    HWND list = item(kNameList);
    const auto at
        = SendMessage(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(m_name.c_str()));
    // The name may have vanished from the list. The first entry takes its place, and with no
    // entries at all the editor is switched off.
    if (at < 0) {
        const int entries = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
        if (entries <= 0) {
            enable(false);
            return;
        }
        SendMessage(list, CB_SETCURSEL, 0, 0);
        m_name = comboText(list, 0);
    }
    int emission = -1, excitation = -1, display = -1;
    BYTE colour[3] = {};
    ReadDye(main(), m_name.c_str(), &emission, colour, &excitation, &display);
    m_loading = true;
    m_excitation = excitation;
    m_excitationEdit.SetVal(excitation);
    m_emission = emission;
    m_emissionEdit.SetVal(emission);
    BYTE spectrum[3] = {};
    DyeWavelengthToRGB(emission, spectrum);
    // Decides where the colour comes from. A display wavelength of 520 puts the slider at 220 and
    // shows the colour of 520 nm, whatever RGB was stored. Without a valid one, a stored colour
    // equal to that of the emission means the colour follows the emission; any other is a free
    // choice.
    if (display >= 300 && display <= 800) {
        m_display = display;
        setSlider(display - 300);
        DyeWavelengthToRGB(display, spectrum);
        m_chosen = false;
        setColour(spectrum[0], spectrum[1], spectrum[2]);
    } else if (std::memcmp(colour, spectrum, 3) == 0) {
        emissionMode();
    } else {
        // A free colour has no exact place on the spectrum, so the slider is just a hint: a result
        // of 560 puts it at 260, a result of 0 or less at the left end. Nothing here is saved from
        // the slider, since m_display stays -1.
        const int w = DyeRGBToWavelength(colour);
        setSlider(w > 0 ? w - 300 : 0);
        m_display = -1;
        m_chosen = true;
        setColour(colour[0], colour[1], colour[2]);
    }
    m_loading = false;
    modified(false);
}

// Ties the colour to the emission wavelength and drops any colour set by slider or picker.
// m_emission must already hold the new value.
void ManagerDialog::emissionMode()
{
    BYTE c[3] = {};
    DyeWavelengthToRGB(m_emission, c);
    m_chosen = false;
    m_display = -1;
    setSlider(m_emission - 300);
    setColour(c[0], c[1], c[2]);
}

void ManagerDialog::setSlider(int position)
{
    // Values off the scale stop at its ends, so a wavelength of 850 gives 550 and then 500.
    // SBM_SETPOS sends no WM_HSCROLL, so this never runs scrolled() and marks nothing as changed.
    SendMessage(item(kSlider), SBM_SETPOS, static_cast<WPARAM>(std::clamp(position, 0, 500)), TRUE);
}

// Keeps the three copies of the colour in step: m_colour for saving, the slot the swatch paints
// from, and the text, for example "255, 0, 0 - Red". Change the colour through here, not through
// m_colour.
void ManagerDialog::setColour(BYTE r, BYTE g, BYTE b)
{
    m_colour[0] = r;
    m_colour[1] = g;
    m_colour[2] = b;
    SetWindowLongPtr(item(kSwatch), kSwatchColour, static_cast<LONG_PTR>(RGB(r, g, b)));
    std::string text = std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b);
    if (const char* pure = pureColourName(r, g, b))
        text += std::string(" - ") + pure;
    setItemText(kColourText, text);
    InvalidateRect(item(kSwatch), nullptr, TRUE);
    // Paints at once, so that the swatch keeps up while the slider is being dragged.
    UpdateWindow(item(kSwatch));
}

bool ManagerDialog::save()
{
    std::string why;
    // Passes the colour in one of three forms: a picked colour as RGB with -1, a slider colour as
    // null with its wavelength such as 520, and a colour that follows the emission as null with
    // -1.
    if (!saveDye(
            main(), m_name, m_emission, m_excitation, m_chosen ? m_colour : nullptr, m_chosen ? -1 : m_display, why)) {
        // The edits stay on screen and marked as not saved.
        warn("The dye " + m_name + " was not saved: " + why + ".");
        return false;
    }
    modified(false);
    return true;
}

// Tells whether the caller may leave the current dye. No counts as yes to leaving, and the edits
// are dropped; false comes back only when the user wanted to save and the save failed.
bool ManagerDialog::leaveEdits()
{
    if (!m_modified)
        return true;
    if (ask("The dye " + m_name + " was changed. Save the changes?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    return save();
}

void ManagerDialog::selectionChanged()
{
    HWND list = item(kNameList);
    const auto at = SendMessage(list, CB_GETCURSEL, 0, 0);
    if (at < 0)
        return;
    // The combo box has already moved to the new entry, while m_name is still the old dye; that is
    // what lets save() write the edits to the right one. For the same reason m_name may change
    // only after this check.
    if (!leaveEdits()) {
        // The editor keeps the dye it shows.
        SendMessage(list, CB_SETCURSEL,
            static_cast<WPARAM>(SendMessage(
                list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(m_name.c_str()))),
            0);
        return;
    }
    m_name = comboText(list, static_cast<int>(at));
    load();
}

void ManagerDialog::chooseColour()
{
    // Static, so the custom colours the user mixes last from one opening of the picker to the next
    // while the program runs.
    static COLORREF custom[16] = {};
    CHOOSECOLOR cc {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = hwnd();
    cc.rgbResult = RGB(m_colour[0], m_colour[1], m_colour[2]);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColor(&cc))
        return;
    // A picked colour replaces the slider's wavelength, so both fields change together; with
    // m_display left set, the state would claim two sources.
    m_chosen = true;
    m_display = -1;
    setColour(GetRValue(cc.rgbResult), GetGValue(cc.rgbResult), GetBValue(cc.rgbResult));
    modified(true);
}

void ManagerDialog::scrolled(int code, int thumb)
{
    // The end of a scroll brings no new position, and going on would switch the colour source and
    // mark the dye as changed for nothing.
    if (code == SB_ENDSCROLL)
        return;
    HWND slider = item(kSlider);
    int position = static_cast<int>(SendMessage(slider, SBM_GETPOS, 0, 0));
    // A page is 25; the ends and other codes leave it.
    vtsysScrollTarget(code, position, 25, thumb, 0, 500, FALSE, &position);
    position = std::clamp(position, 0, 500);
    setSlider(position);
    // Position 220 becomes 520 nm. From here on the colour belongs to the slider, and a colour
    // picked earlier is given up.
    m_display = position + 300;
    BYTE c[3] = {};
    DyeWavelengthToRGB(m_display, c);
    m_chosen = false;
    setColour(c[0], c[1], c[2]);
    modified(true);
}

// The new dye starts as a copy of the values on screen, stored under another name. Since those
// values are shared with the current dye, unsaved changes must be saved first; answering No calls
// the whole step off.
void ManagerDialog::add()
{
    if (m_modified) {
        if (ask("The dye " + m_name + " was changed. Save the changes first?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (!save())
            return;
    }
    NewDyeDialog dialog(m_task, hwnd());
    if (dialog.doModal() != IDOK || dialog.chosen.empty())
        return;
    m_name = dialog.chosen;
    if (!save())
        return;
    // The list does not know the new dye until it is read again. refill() may settle on a name
    // that merely begins the same, so select() then picks the exact one.
    refill();
    select(m_name);
    // Written after select() has loaded the dye, so the record holds the wavelengths as read back.
    PfxRecordFunction("VtDyeAdd(%s, %d, %d)", quoted(m_name).c_str(), m_emission, m_excitation);
}

void ManagerDialog::saveAs()
{
    char folder[MAX_PATH] = {};
    GetDyePath(main(), folder);
    const std::string path = pfx::AskFile(hwnd(), true, "Dye files (*.vtd)\0*.vtd\0", folder, "Save Dye As",
        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST, m_name, "vtd");
    if (path.empty())
        return;
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Must come before save(), which hands on a name but no folder. The cut keeps the trailing
    // separator: "D:\Dyes\Cy3.vtd" gives "D:\Dyes\" and "Cy3.vtd".
    if (slash != std::string::npos)
        SetDyePath(main(), path.substr(0, slash + 1).c_str());
    // Drops an ending of at most four characters after the dot and keeps longer ones as part of
    // the name: "Cy3.vtd" has its dot at 3, and 3 + 5 >= 7, so "Cy3" remains; in "Alexa.Fluor" 5 +
    // 5 is less than 11, so it stays whole.
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot >= 2 && dot + 5 >= name.size())
        name.erase(dot);
    m_name = name;
    if (!save())
        return;
    refill();
    select(m_name);
    modified(false);
}

void ManagerDialog::remove()
{
    // Asked first, so that the user is not made to confirm a deletion that cannot happen.
    if (IsDyeReadOnly(main(), m_name.c_str())) {
        warn("The dye " + m_name + " is read-only and cannot be deleted.");
        return;
    }
    if (ask("Delete the dye " + m_name + "?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::string why;
    bool missing = false;
    if (!deleteDye(main(), m_name, why, missing)) {
        warn("The dye " + m_name + " was not deleted: " + why + ".");
        return;
    }
    // The name is needed for the record after m_name is cleared; clearing it makes refill() show
    // the first remaining dye instead of looking for the deleted one.
    const std::string gone = m_name;
    m_name.clear();
    refill();
    PfxRecordFunction("VtDyeDelete(%s)", quoted(gone).c_str());
}

void ManagerDialog::changeFolder()
{
    if (!leaveEdits())
        return;
    // The folder of a dye file the user picks there becomes the dye folder.
    char folder[MAX_PATH] = {};
    GetDyePath(main(), folder);
    const std::string path = pfx::AskFile(hwnd(), false, "Dye files (*.vtd)\0*.vtd\0All files (*.*)\0*.*\0", folder,
        "Dye Folder", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    if (path.empty())
        return;
    const size_t slash = path.find_last_of("\\/");
    // A path without a separator names no folder, so the current one and the loaded dye stay as
    // they are.
    if (slash == std::string::npos) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // Cleared so that a dye of a similar name in the new folder is not picked up by chance. The
    // folder must be set before refill() reads it.
    m_name.clear();
    SetDyePath(main(), path.substr(0, slash + 1).c_str());
    refill();
    modified(false);
}

void ManagerDialog::apply()
{
    // The apply dialog gets the dye's name and not the values on screen, so unsaved changes would
    // not reach the image. No therefore cancels instead of applying the stored state.
    if (m_modified) {
        if (ask("The dye " + m_name + " was changed. Save the changes first?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (!save())
            return;
    }
    // A range chosen in the sequence tools but switched off: the user says
    // whether to go on with the frames the list offers.
    const auto image = pfx::ActiveImage(PfxMainWindow());
    COR_FRAME_RANGE range {};
    // The question needs all of this to hold: an image, a readable range, a length other than the
    // full one, and the range switched off. With 10 frames, a range of 3 that is off asks; the
    // same range switched on does not.
    if (image >= 0 && CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0
        && range.count != GetNumberOfFrames(image) && !range.on
        && ask("A frame range is selected but switched off. Apply the dye anyway?", MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return;
    ApplyDialog dialog(m_task, hwnd(), m_name);
    dialog.doModal();
}

// The dye the active frame carries, when the list has one that agrees in
// both wavelengths (and in colour when the frame has a colour table).
void ManagerDialog::matchFrame()
{
    const auto image = pfx::ActiveImage(PfxMainWindow());
    if (image < 0)
        return;
    const int frame = GetCurrentFrame(image);
    double emission = 0, excitation = 0;
    LONG size = 0;
    // Both wavelengths are stored as 8-byte doubles. If either is absent or of another size, the
    // frame names no dye and the selection stays.
    if (CorImgGetFrameDataSize(image, kTagEmission, frame, &size) != 0 || size != 8
        || CorImgGetFrameDataSize(image, kTagExcitation, frame, &size) != 0 || size != 8)
        return;
    CorImgGetFrameData(image, kTagEmission, frame, &emission);
    CorImgGetFrameData(image, kTagExcitation, frame, &excitation);
    bool hasTable = false;
    BYTE tableColour[3] = {};
    const BYTE* table = nullptr;
    // The frame data is a pointer to the table and not the table itself, so the size to expect is
    // that of a pointer.
    if (CorImgGetFrameDataSize(image, kTagTable, frame, &size) == 0 && size == sizeof table
        && CorImgGetFrameData(image, kTagTable, frame, &table) == 0 && table) {
        hasTable = true;
        // The table is three runs of 256 bytes for red, green and blue. The last byte of each, at
        // 255, 511 and 767, gives the colour at full intensity, which is the dye's own.
        tableColour[0] = table[255];
        tableColour[1] = table[511];
        tableColour[2] = table[767];
    }
    // Dyes hold whole nanometres, so the fraction is cut off: 520.7 is compared as 520.
    const int e = static_cast<int>(emission), x = static_cast<int>(excitation);
    // When the loaded dye already fits, it stays; a search from the top could otherwise switch to
    // another dye with the same values.
    if (e == m_emission && x == m_excitation && (!hasTable || std::memcmp(tableColour, m_colour, 3) == 0))
        return;
    HWND list = item(kNameList);
    const int entries = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < entries; ++i) {
        const std::string name = comboText(list, i);
        int de = -1, dx = -1, dd = -1;
        BYTE c[3] = {};
        // The colour counts only if the frame has a table. The first dye that fits wins, and if
        // none does the list is left as it was.
        if (!ReadDye(main(), name.c_str(), &de, c, &dx, &dd) || de != e || dx != x
            || (hasTable && std::memcmp(c, tableColour, 3) != 0))
            continue;
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the name and the editor have to be brought up to
        // date by hand.
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        m_name = name;
        load();
        return;
    }
}

bool ManagerDialog::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kNameList:
        if (code == CBN_SELCHANGE)
            selectionChanged();
        return true;
    case kEmissionEdit:
        // Acts when a spin or an edit ends, not on each keystroke. A new emission makes the colour
        // follow it again, even if it had been set by slider or picker.
        if ((code == KSN_SPINRELEASED || code == KSN_EDITEND) && !m_loading) {
            m_emission = static_cast<int>(m_emissionEdit.GetVal());
            emissionMode();
            modified(true);
        }
        return true;
    case kExcitationEdit:
        if ((code == KSN_SPINRELEASED || code == KSN_EDITEND) && !m_loading) {
            // The excitation has no bearing on the colour, so the colour source stays as it is.
            m_excitation = static_cast<int>(m_excitationEdit.GetVal());
            modified(true);
        }
        return true;
    case kSwatch:
        if (code == STN_DBLCLK && IsWindowEnabled(item(kSwatch)))
            chooseColour();
        return true;
    default:
        break;
    }
    // What each button does when clicked.
    static const struct {
        int id;
        void (*press)(ManagerDialog&);
    } kButtons[] = {
        {kColourButton, [](ManagerDialog& d) { d.chooseColour(); }},
        {kSaveButton, [](ManagerDialog& d) { d.save(); }},
        {kSaveAsButton, [](ManagerDialog& d) { d.saveAs(); }},
        {kDeleteButton, [](ManagerDialog& d) { d.remove(); }},
        {kFolderButton, [](ManagerDialog& d) { d.changeFolder(); }},
        {kAddButton, [](ManagerDialog& d) { d.add(); }},
        {kApplyButton, [](ManagerDialog& d) { d.apply(); }},
    };
    for (const auto& b : kButtons) {
        if (b.id == id) {
            // Other notifications from these buttons are swallowed too and do not reach the base
            // class.
            if (code == BN_CLICKED)
                b.press(*this);
            return true;
        }
    }
    return CkTaskDlg::onCommand(wParam, lParam);
}

void ManagerDialog::onOK()
{
    // A failed save keeps the manager open, here and in onCancel(), so the edits are not lost. The
    // two differ in the answer: cancelling does not undo what was saved, but the caller gets no
    // dye name.
    if (leaveEdits())
        endDialog(IDOK);
}

void ManagerDialog::onCancel()
{
    if (leaveEdits())
        endDialog(IDCANCEL);
}

LRESULT ManagerDialog::windowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A scroll bar control passes its handle in lParam, which tells the slider's messages from
    // others. The thumb position comes in 16 bits, ample for a range up to 500.
    if (msg == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == item(kSlider)) {
        scrolled(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
        return 0;
    }
    return CkTaskDlg::windowProc(msg, wParam, lParam);
}

} // namespace

// Writes to chosen on IDOK alone, so a caller's earlier value survives a cancel. After OK the name
// can still be empty, when the dye folder holds no dyes.
INT_PTR runManagerDialog(DyeTask& task, const std::string& initial, std::string& chosen)
{
    ManagerDialog dialog(task, task.MainWindow(), initial);
    const INT_PTR answer = dialog.doModal();
    if (answer == IDOK)
        chosen = dialog.name();
    return answer;
}

} // namespace dye
