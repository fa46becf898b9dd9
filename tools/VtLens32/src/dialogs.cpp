// The lens manager's dialogs: the manager itself (the lens list, the three
// values with the immersion presets, save, save as, delete, the folder,
// new lens and apply), the new-lens dialog and the apply dialog.
#include "lens.h"

#include "corimg.h"
#include "ksedit.h"
#include "kspfx/dialogitems.h"
#include "kspfx/host.h"
#include "vtproto/appmsg.h"
#include "vtutil/dyes.h"

#include <vtsys/commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lens {

namespace {

// The filter is pairs of label and pattern, each ended by a NUL, with an empty string closing the
// list. It has to stay a char array, since a string built from it would stop at the first NUL.
const char kLensFilter[] = "Lens files (*.vtl)\0*.vtl\0\0";

// Ids need to be unique only within one dialog, so kLensList and kExistingList can both be 1000:
// they stand in different templates.
enum : int {
    kManagerId = 101,
    kApplyId = 102,
    kNewId = 103,
    // The manager.
    kLensList = 1000,
    kIndexEdit = 1002,
    kApertureEdit = 1003,
    kImmersionList = 1004,
    kMagnificationEdit = 1005,
    kFolderButton = 1011,
    kDeleteButton = 1012,
    kAddButton = 1014,
    kApplyButton = 1015,
    kSaveButton = 1016,
    kSaveAsButton = 1017,
    // The apply dialog.
    kFrameList = 1020,
    // The new-lens dialog.
    kExistingList = 1000,
    kNameEdit = 1031,
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kReal = kChild | WS_TABSTOP | KSES_REAL | KSES_CAPTION(5);
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

constexpr const char* kManagerCaption = "Lens Manager";
constexpr const char* kApplyCaption = "Apply Lens";
constexpr const char* kNewCaption = "New Lens";

// The lens list may be sorted because its entries are found by their text. The immersion list must
// stay unsorted: its positions serve as indexes into kImmersions.
const VtDlgItem kManagerItems[] = {
    {-1, "STATIC", "Lens", kChild | SS_LEFT, 0, 7, 8, 30, 8},
    // Sorted: the folder gives its files in no order of names.
    {kLensList, "COMBOBOX", "", kList | CBS_SORT, 0, 40, 6, 140, 100},
    {kMagnificationEdit, KSEDIT_CLASS, "Magnification", kReal, 0, 7, 26, 173, 13},
    {kApertureEdit, KSEDIT_CLASS, "Numerical aperture", kReal, 0, 7, 43, 173, 13},
    {kIndexEdit, KSEDIT_CLASS, "Refractive index", kReal, 0, 7, 60, 173, 13},
    {-1, "STATIC", "Immersion", kChild | SS_LEFT, 0, 7, 80, 60, 8},
    {kImmersionList, "COMBOBOX", "", kList, 0, 95, 78, 85, 80},
    {kAddButton, "BUTTON", "New...", kButton, 0, 190, 6, 56, 14},
    {kSaveButton, "BUTTON", "Save", kButton, 0, 190, 23, 56, 14},
    {kSaveAsButton, "BUTTON", "Save As...", kButton, 0, 190, 40, 56, 14},
    {kDeleteButton, "BUTTON", "Delete", kButton, 0, 190, 57, 56, 14},
    {kFolderButton, "BUTTON", "Folder...", kButton, 0, 190, 74, 56, 14},
    {kApplyButton, "BUTTON", "Apply...", kButton, 0, 7, 100, 56, 14},
    {IDCANCEL, "BUTTON", "Close", kButton, 0, 190, 100, 56, 14},
};
const VtDlgTemplate kManagerTemplate = {nullptr, kManagerId, kManagerCaption, kModal, 0, 0, 253, 121, kManagerItems,
    static_cast<int>(sizeof kManagerItems / sizeof kManagerItems[0]), "MS Sans Serif", 8};

const VtDlgItem kApplyItems[] = {
    {-1, "STATIC", "Apply the lens to", kChild | SS_LEFT, 0, 7, 8, 120, 8},
    {kFrameList, "COMBOBOX", "", kList, 0, 7, 20, 150, 60},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 46, 42, 54, 14},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 103, 42, 54, 14},
};
const VtDlgTemplate kApplyTemplate = {nullptr, kApplyId, kApplyCaption, kModal, 0, 0, 164, 63, kApplyItems,
    static_cast<int>(sizeof kApplyItems / sizeof kApplyItems[0]), "MS Sans Serif", 8};

// The combo box lacks WS_VISIBLE and lies under the name edit. The user never sees it; onOK fills
// it only to look up whether a name is taken.
const VtDlgItem kNewItems[] = {
    {-1, "STATIC", "Name of the new lens", kChild | SS_LEFT, 0, 7, 8, 150, 8},
    {kNameEdit, "EDIT", "", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 20, 150, 12},
    {kExistingList, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 7, 20, 150, 60},
    {IDOK, "BUTTON", "OK", kButton | BS_DEFPUSHBUTTON, 0, 46, 40, 54, 14},
    {IDCANCEL, "BUTTON", "Cancel", kButton, 0, 103, 40, 54, 14},
};
const VtDlgTemplate kNewTemplate = {nullptr, kNewId, kNewCaption, kModal, 0, 0, 164, 61, kNewItems,
    static_cast<int>(sizeof kNewItems / sizeof kNewItems[0]), "MS Sans Serif", 8};

// The pattern must hold exactly one %s and no other conversion, as the name is the only argument.
// A text longer than 1023 characters is cut.
std::string format(const char* pattern, const std::string& name)
{
    char text[1024];
    std::snprintf(text, sizeof text, pattern, name.c_str());
    return text;
}

// Only blanks and tabs at the two ends go, those inside stay. For " Fluar 20x " first is 1 and the
// last kept index is 9, so 9 characters are taken; a string of blanks alone gives an empty one.
std::string stripped(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::string lensFolder(HWND app)
{
    char folder[MAX_PATH] = {};
    GetLensPath(app, folder);
    return folder;
}

// The comparison is exact, upper and lower case included, unlike CB_FINDSTRINGEXACT, which ignores
// case. An empty list gives -1, the same value CB_SETCURSEL takes for no selection.
int comboFind(HWND combo, const std::string& name)
{
    const int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (pfx::ComboItemText(combo, i) == name)
            return i;
    return -1;
}

// The name a saved file gives: without its extension when its last dot
// stands at index 2 or later and within the last five characters.
std::string nameOfFile(const std::string& file)
{
    // "Fluar 20x.vtl" has its dot at 9 of 13 characters, so 4 remain and the name is "Fluar 20x".
    // In "Lens 1.515000" 7 remain from the dot on, so the digits are not taken for an extension
    // and the name stays whole.
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos && dot >= 2 && file.size() - dot <= 5)
        return file.substr(0, dot);
    return file;
}

// ---- The new-lens dialog ----

class NewLensDialog : public appfw::Dialog {
public:
    NewLensDialog(HWND owner, HWND app)
        : appfw::Dialog(&kNewTemplate, owner)
        , m_app(app)
    {
    }
    bool onInitDialog() override
    {
        setItemText(kNameEdit, "New Lens");
        // The whole proposed name is selected, so the first key typed replaces it.
        SendMessage(item(kNameEdit), EM_SETSEL, 0, -1);
        SetFocus(item(kNameEdit));
        // False tells the dialog manager that the focus has been set here; true would let it move
        // the focus to its own choice.
        return false;
    }
    // Every refusal returns without endDialog, so the dialog stays up with the text typed. m_name
    // is set only once the name is accepted, which is why the caller reads name() after IDOK
    // alone.
    void onOK() override
    {
        const std::string name = stripped(itemText(kNameEdit));
        if (name.empty()) {
            Message(m_hwnd, "Please give the new lens a name.", MB_OK | MB_ICONWARNING);
            return;
        }
        // The name is that of its file in the lens folder.
        if (name.find_first_of("/\\:") != std::string::npos) {
            Message(
                m_hwnd, "A lens name cannot hold / \\ or :, since it names the lens's file.", MB_OK | MB_ICONWARNING);
            return;
        }
        // The names are read at the moment of OK, so the question about replacing goes by the
        // lenses in the folder now and not by those there when the dialog opened.
        FillComboWithLenses(m_app, m_hwnd, kExistingList, nullptr);
        if (comboFind(item(kExistingList), name) >= 0
            && Message(m_hwnd, format("The lens %s exists already. Replace it?", name), MB_YESNO | MB_ICONQUESTION)
                != IDYES)
            return;
        m_name = name;
        endDialog(IDOK);
    }
    const std::string& name() const { return m_name; }

private:
    HWND m_app;
    std::string m_name;
};

// ---- The apply dialog ----

class ApplyLensDialog : public appfw::Dialog {
public:
    ApplyLensDialog(HWND owner, HWND app, std::string name)
        : appfw::Dialog(&kApplyTemplate, owner)
        , m_app(app)
        , m_name(std::move(name))
    {
    }
    // Sets up the choice of frames from the active image. The list's entries depend on the frame
    // count and the selected range, so each carries its mode as item data and onOK never relies on
    // positions.
    bool onInitDialog() override
    {
        appfw::Dialog::onInitDialog();
        const auto image = pfx::ActiveImage(m_app);
        LONG frames = 1;
        COR_FRAME_RANGE range {};
        if (image >= 0) {
            CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
            // If the range cannot be read, it is taken to cover the whole image, so neither the
            // question below nor the entry for selected frames comes up.
            if (CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) != 0)
                range = {0, frames, 0};
        }
        // With 5 frames and a range of 3 that is off, the user is asked first; the same range
        // switched on raises no question. Any answer but Yes ends the dialog before its list is
        // filled.
        if (range.count != frames && !range.on
            && Message(m_hwnd,
                   "The selected frame range does not cover the image and is not switched on. Apply the lens all "
                   "the same?",
                   MB_YESNO | MB_ICONQUESTION)
                != IDYES) {
            endDialog(0);
            return true;
        }
        HWND list = item(kFrameList);
        auto add = [list](const char* text, int mode) {
            const auto at = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            SendMessage(list, CB_SETITEMDATA, static_cast<WPARAM>(at), mode);
        };
        // Added first, so that a partial range is the default chosen below. With 5 frames and a
        // range of 3 the entries carry the modes 3, 2 and 1; with a range of all 5 only 2 and 1.
        if (range.count != frames)
            add("Selected frames", 3);
        add("All frames", 2);
        if (frames > 1)
            add("Active frame only", 1);
        SendMessage(list, CB_SETCURSEL, 0, 0);
        // A single-frame image whose range covers it has only the entry for all frames, so there
        // is nothing to choose and the list is disabled.
        EnableWindow(list, SendMessage(list, CB_GETCOUNT, 0, 0) > 1);
        return true;
    }
    void onOK() override
    {
        HWND list = item(kFrameList);
        const auto at = SendMessage(list, CB_GETCURSEL, 0, 0);
        // Without a selection the lens goes to all frames, mode 2.
        const int mode = at < 0 ? 2 : static_cast<int>(SendMessage(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        std::string why;
        const int result = ApplyLens(m_app, m_name.c_str(), mode, &why);
        if (result != 0) {
            Message(m_hwnd, "The lens could not be applied: " + why + ".", MB_OK | MB_ICONWARNING);
            // After the message, result -8 still closes the dialog; any other failure keeps it
            // open, so that another choice of frames can be tried.
            if (result != -8)
                return;
        } else {
            // Only an apply that succeeded is recorded. The quoted name is a temporary that lives
            // until the end of this statement, long enough for the call that reads its c_str.
            PfxRecordFunction("VtLensApply(%s, %s)", PfxMakeQuoteString(m_name.c_str()).c_str(), ModeName(mode));
        }
        endDialog(IDOK);
    }

private:
    HWND m_app;
    std::string m_name;
};

// ---- The manager ----

class ManagerDialog : public CkTaskDlg {
public:
    ManagerDialog(CkPluginTask& task, std::string initial)
        : CkTaskDlg(&kManagerTemplate, task.MainWindow(), nullptr)
        , m_app(task.MainWindow())
        , m_name(std::move(initial))
    {
        SetTask(&task);
    }

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    // The dialog stays open only when the user asked for a save and it failed; leaveEdits is true
    // in all other cases.
    void onOK() override
    {
        if (leaveEdits())
            endDialog(IDOK);
    }
    void onCancel() override
    {
        if (leaveEdits())
            endDialog(IDCANCEL);
    }
    const std::string& name() const { return m_name; }

private:
    // Any id other than the first two gives the refractive index edit, so callers must pass one of
    // the three edit ids. valueEdited picks its index into m_values by the same rule.
    CKsEdit& edit(int id)
    {
        return id == kMagnificationEdit ? m_magnificationEdit : (id == kApertureEdit ? m_apertureEdit : m_indexEdit);
    }
    // The guard is up while the program sets the value, so that a notification sent from inside
    // SetVal does not make valueEdited switch the immersion list to the user's own entry.
    void show(int id, double value)
    {
        m_guard = true;
        edit(id).SetVal(value);
        m_guard = false;
    }
    void showValues()
    {
        show(kMagnificationEdit, m_values[0]);
        show(kApertureEdit, m_values[1]);
        show(kIndexEdit, m_values[2]);
        // CB_SETCURSEL sends no CBN_SELCHANGE, so immersionChosen does not run and the lens is not
        // marked as changed.
        SendMessage(item(kImmersionList), CB_SETCURSEL, static_cast<WPARAM>(ImmersionOf(m_values[2])), 0);
    }
    // Save is enabled only for a changed lens that is selected in the list. load and refill set
    // m_modified themselves, because enableControls then updates Save together with the other
    // controls.
    void setModified(bool modified)
    {
        m_modified = modified;
        EnableWindow(item(kSaveButton), modified && listed());
    }
    bool listed() const
    {
        HWND list = item(kLensList);
        return SendMessage(list, CB_GETCOUNT, 0, 0) > 0 && SendMessage(list, CB_GETCURSEL, 0, 0) >= 0;
    }
    void enableControls();
    void refill();
    void load();
    void matchFrame();
    bool save();
    bool leaveEdits();
    bool askToSaveFirst();
    void valueEdited(int id, int code);
    void immersionChosen();
    void lensChosen();
    void addLens();
    void saveAs();
    void deleteLens();
    void chooseFolder();
    void applyLens();

    HWND m_app;
    // The lens whose values are shown, empty when the folder has none. While lensChosen runs it
    // still names the former lens, though the list already shows the new one.
    std::string m_name;
    // The order is fixed: the setting keys, the frame tags and valueEdited all use the same
    // indexes. These defaults stay for each setting that is missing or not a number.
    double m_values[3] = {10.0, 1.0, 1.0}; // magnification, aperture, refractive index
    bool m_guard = false;
    // True while the values shown differ from the saved lens by an edit; it decides whether
    // leaveEdits and askToSaveFirst ask at all.
    bool m_modified = false;
    CKsEdit m_magnificationEdit, m_apertureEdit, m_indexEdit;
};

// The order matters: the edits are attached and given their ranges and the immersions are listed
// before showValues uses them, and matchFrame comes last because it needs the lens list filled and
// a lens loaded.
bool ManagerDialog::onInitDialog()
{
    CkTaskDlg::onInitDialog();
    const CkSetting settings(m_app, kSection);
    const char* keys[3] = {"Magnification", "NumericAperture", "RefractiveIndex"};
    for (int i = 0; i < 3; ++i) {
        const std::string text = settings.GetString(keys[i], "");
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // The whole text must be a number: "60.5" is taken, while "60x" stops strtod at the x and
        // leaves the default.
        if (!text.empty() && end && *end == 0)
            m_values[i] = value;
    }
    m_magnificationEdit.Attach(item(kMagnificationEdit));
    m_apertureEdit.Attach(item(kApertureEdit));
    m_indexEdit.Attach(item(kIndexEdit));
    const struct {
        int id;
        double low, high, step;
    } ranges[] = {{kMagnificationEdit, 0.001, kMaxMagnification, 0.1}, {kApertureEdit, kMinAperture, kMaxAperture, 0.1},
        {kIndexEdit, kMinIndex, kMaxIndex, 0.1}};
    for (const auto& r : ranges) {
        edit(r.id).SetMin(r.low);
        edit(r.id).SetMax(r.high);
        edit(r.id).SetInc(r.step);
    }
    // Filled in the order of kImmersions, so that a list position is also the index
    // immersionChosen uses.
    HWND immersions = item(kImmersionList);
    for (const Immersion& m : kImmersions)
        SendMessage(immersions, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m.label));
    // Shown before the lenses are listed: in a folder without any, refill leaves the edits alone
    // and these stored values stay in view.
    showValues();
    refill();
    matchFrame();
    return true;
}

// New, Folder and Close are not touched here, so in an empty folder the user can still make a
// lens, go elsewhere or leave. Apply also needs an active window.
void ManagerDialog::enableControls()
{
    const bool on = listed();
    for (const int id :
        {kLensList, kMagnificationEdit, kApertureEdit, kIndexEdit, kImmersionList, kDeleteButton, kSaveAsButton})
        EnableWindow(item(id), on);
    EnableWindow(item(kSaveButton), on && m_modified);
    EnableWindow(item(kApplyButton), on && pfx::ActiveWindow(m_app) != nullptr);
}

// Rebuilds the list from the lens folder. On entry m_name is the lens wanted: it is selected if
// present, else the first entry is. Unsaved edits are dropped without a question, so callers
// settle them before.
void ManagerDialog::refill()
{
    HWND list = item(kLensList);
    SendMessage(list, CB_RESETCONTENT, 0, 0);
    FillComboWithLenses(m_app, m_hwnd, kLensList, nullptr);
    if (SendMessage(list, CB_GETCOUNT, 0, 0) > 0) {
        const int at = comboFind(list, m_name);
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at < 0 ? 0 : at), 0);
        // An empty name makes load go by the selection just set.
        m_name.clear();
        load();
    } else {
        m_name.clear();
        m_modified = false;
        enableControls();
    }
}

// Shows the lens m_name, or the selected one when m_name is empty, and falls back to the first
// entry if the name is not listed. It clears m_modified, so edits not yet saved are lost here.
void ManagerDialog::load()
{
    HWND list = item(kLensList);
    int at = m_name.empty() ? static_cast<int>(SendMessage(list, CB_GETCURSEL, 0, 0)) : comboFind(list, m_name);
    if (at < 0 && SendMessage(list, CB_GETCOUNT, 0, 0) > 0)
        at = 0;
    if (at >= 0) {
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        m_name = pfx::ComboItemText(list, at);
        // Read into a local array because a failed ReadLens may leave -1 in some of the values;
        // m_values and the edits then stay as they were.
        double values[3];
        if (ReadLens(m_app, m_name.c_str(), &values[0], &values[1], &values[2])) {
            std::memcpy(m_values, values, sizeof values);
            showValues();
        }
    }
    m_modified = false;
    enableControls();
}

// Selects the lens whose values the active frame carries. If a value is missing from the frame or
// no lens has all three, the selection stays as refill left it.
void ManagerDialog::matchFrame()
{
    const auto image = pfx::ActiveImage(m_app);
    if (image < 0 || !listed())
        return;
    LONG frame = 0;
    CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &frame);
    double onFrame[3];
    const LONG tags[3] = {kTagMagnification, kTagAperture, kTagRefractiveIndex};
    for (int i = 0; i < 3; ++i) {
        LONG size = 0;
        // The size is checked before the read, since the data is written straight into a double.
        if (CorImgGetFrameDataSize(image, tags[i], static_cast<int>(frame), &size) != 0 || size != sizeof(double)
            || CorImgGetFrameData(image, tags[i], static_cast<int>(frame), &onFrame[i]) != 0)
            return;
    }
    // When the loaded lens already fits the frame it is kept, even if another with the same values
    // stands earlier in the list, where the search below would stop first.
    if (std::memcmp(onFrame, m_values, sizeof onFrame) == 0)
        return;
    HWND list = item(kLensList);
    const int count = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const std::string name = pfx::ComboItemText(list, i);
        double values[3];
        if (ReadLens(m_app, name.c_str(), &values[0], &values[1], &values[2]) && values[0] == onFrame[0]
            && values[1] == onFrame[1] && values[2] == onFrame[2]) {
            m_name = name;
            load();
            return;
        }
    }
}

// Writes m_values under m_name into the current lens folder. Callers that save under a new name or
// folder must set these first and put them back if this returns false.
bool ManagerDialog::save()
{
    if (IsLensReadOnly(m_app, m_name.c_str())) {
        Message(m_hwnd, format("The lens %s is read-only; it was not saved.", m_name), MB_OK | MB_ICONWARNING);
        return false;
    }
    double magnification = 0;
    // A magnification found in the name wins over the one in the edit: if the name gives 60 and
    // the edit holds 10, the file gets 60, and the edit is changed to show it.
    if (MagnificationOfName(m_name, magnification) && magnification <= kMaxMagnification) {
        m_values[0] = magnification;
        show(kMagnificationEdit, magnification);
    }
    if (!WriteLens(m_app, m_name.c_str(), m_values[0], m_values[1], m_values[2])) {
        Message(m_hwnd,
            format("The lens %s could not be saved in the lens folder; your changes are still shown.", m_name),
            MB_OK | MB_ICONWARNING);
        return false;
    }
    setModified(false);
    return true;
}

// Answering No returns true but leaves m_modified set: the edits go only when load or refill runs.
// If the file dialog in chooseFolder is then cancelled, they are still there and still count as
// unsaved.
bool ManagerDialog::leaveEdits()
{
    if (!m_modified)
        return true;
    const int answer
        = Message(m_hwnd, format("The lens %s was changed. Save the changes?", m_name), MB_YESNO | MB_ICONQUESTION);
    return answer == IDYES ? save() : true;
}

// Unlike leaveEdits, No stops the action here. Applying hands over only the lens's name, not the
// values shown, so edits still unsaved would not be passed along.
bool ManagerDialog::askToSaveFirst()
{
    if (!m_modified)
        return true;
    const int answer = Message(m_hwnd, format("The lens %s was changed. It must be saved first. Save it?", m_name),
        MB_YESNO | MB_ICONQUESTION);
    return answer == IDYES && save();
}

void ManagerDialog::valueEdited(int id, int code)
{
    if (code != KSN_SPINRELEASED && code != KSN_EDITEND)
        return;
    const int i = id == kMagnificationEdit ? 0 : (id == kApertureEdit ? 1 : 2);
    const double value = edit(id).GetVal();
    // An edit ended with its value unchanged does not mark the lens as modified; a released spin
    // button marks it even if the value is the same.
    if (value == m_values[i] && code == KSN_EDITEND)
        return;
    m_values[i] = value;
    // An index entered by hand selects the user's entry even if it equals a preset: 1.333 is shown
    // as water only after the lens is loaded again and ImmersionOf has looked it up.
    if (id == kIndexEdit && !m_guard)
        SendMessage(item(kImmersionList), CB_SETCURSEL, static_cast<WPARAM>(kUserImmersion), 0);
    setModified(true);
}

void ManagerDialog::immersionChosen()
{
    const auto at = static_cast<int>(SendMessage(item(kImmersionList), CB_GETCURSEL, 0, 0));
    // The user's entry has no index of its own, so choosing it changes neither the value nor the
    // modified mark.
    if (at < 0 || at >= kUserImmersion)
        return;
    m_values[2] = kImmersions[at].index;
    show(kIndexEdit, m_values[2]);
    setModified(true);
}

void ManagerDialog::lensChosen()
{
    HWND list = item(kLensList);
    const auto at = static_cast<int>(SendMessage(list, CB_GETCURSEL, 0, 0));
    if (at < 0)
        return;
    const std::string chosen = pfx::ComboItemText(list, at);
    // Choosing the lens already shown must not reload it, as that would drop its unsaved edits.
    if (chosen == m_name)
        return;
    // This must come before m_name changes: the question and the save concern the lens being left.
    if (!leaveEdits()) {
        // The editor keeps the lens it shows.
        SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(comboFind(list, m_name)), 0);
        return;
    }
    m_name = chosen;
    load();
}

// The new lens starts with the values now shown, written under the new name; its file must exist
// before refill so that the list can select it.
void ManagerDialog::addLens()
{
    if (!askToSaveFirst())
        return;
    NewLensDialog ask(m_hwnd, m_app);
    if (ask.doModal() != IDOK)
        return;
    const std::string previous = m_name;
    m_name = ask.name();
    if (!save()) {
        m_name = previous;
        return;
    }
    refill();
    // Every digit of the values: the replay writes the same lens file.
    const std::string statement = "VtLensAdd(" + PfxMakeQuoteString(m_name.c_str()) + ", "
        + PfxMakeNumberString(m_values[0]) + ", " + PfxMakeNumberString(m_values[1]) + ", "
        + PfxMakeNumberString(m_values[2]) + ")";
    PfxRecordFunctionAsIs(statement.c_str());
}

void ManagerDialog::saveAs()
{
    const std::string folder = lensFolder(m_app);
    const std::string path = pfx::AskFile(m_hwnd, true, kLensFilter, folder.c_str(), "Save Lens As", OFN_HIDEREADONLY);
    if (path.empty())
        return;
    const size_t slash = path.find_last_of("/\\");
    const std::string previous = m_name;
    // The folder is switched before save, which writes into the current lens folder. The slash
    // stays with the folder: "C:\lenses\Fluar 20x.vtl" gives "C:\lenses\" and the name "Fluar
    // 20x".
    if (slash != std::string::npos)
        SetLensPath(m_app, path.substr(0, slash + 1).c_str());
    m_name = nameOfFile(slash == std::string::npos ? path : path.substr(slash + 1));
    if (!save()) {
        // The manager goes on with the lens and the folder it showed.
        m_name = previous;
        SetLensPath(m_app, folder.c_str());
        return;
    }
    refill();
}

void ManagerDialog::deleteLens()
{
    if (IsLensReadOnly(m_app, m_name.c_str())) {
        Message(m_hwnd, format("The lens %s is read-only; it was not deleted.", m_name), MB_OK | MB_ICONWARNING);
        return;
    }
    if (Message(m_hwnd, format("Delete the lens %s?", m_name), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!DeleteLens(m_app, m_name.c_str())) {
        Message(m_hwnd, format("The lens %s could not be deleted.", m_name), MB_OK | MB_ICONWARNING);
        return;
    }
    // Recorded while m_name still holds the deleted lens. It is then cleared, so refill selects
    // the first lens left.
    PfxRecordFunction("VtLensDelete(%s)", PfxMakeQuoteString(m_name.c_str()).c_str());
    m_name.clear();
    refill();
}

void ManagerDialog::chooseFolder()
{
    // Asked before the folder changes, since a save writes to the folder that is current at that
    // moment.
    if (!leaveEdits())
        return;
    const std::string folder = lensFolder(m_app);
    const std::string path
        = pfx::AskFile(m_hwnd, false, kLensFilter, folder.c_str(), "Choose the Lens Folder", OFN_HIDEREADONLY);
    if (path.empty())
        return;
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return;
    // Only the folder of the file picked counts, not the file itself: with the name cleared,
    // refill shows the first lens of the new folder.
    m_name.clear();
    SetLensPath(m_app, path.substr(0, slash + 1).c_str());
    refill();
}

void ManagerDialog::applyLens()
{
    if (!askToSaveFirst())
        return;
    ApplyLensDialog apply(m_hwnd, m_app, m_name);
    apply.doModal();
}

// The edits' notifications are passed on with any code, because valueEdited does the sorting.
// Commands not listed, Close among them, go to the base class.
bool ManagerDialog::onCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    switch (id) {
    case kLensList:
        if (code == CBN_SELCHANGE)
            lensChosen();
        return true;
    case kMagnificationEdit:
    case kApertureEdit:
    case kIndexEdit:
        valueEdited(id, code);
        return true;
    case kImmersionList:
        if (code == CBN_SELCHANGE)
            immersionChosen();
        return true;
    case kSaveButton:
        save();
        return true;
    case kSaveAsButton:
        saveAs();
        return true;
    case kDeleteButton:
        deleteLens();
        return true;
    case kApplyButton:
        applyLens();
        return true;
    case kFolderButton:
        chooseFolder();
        return true;
    case kAddButton:
        addLens();
        return true;
    default:
        return CkTaskDlg::onCommand(wParam, lParam);
    }
}

} // namespace

bool RunManager(CkPluginTask& task, const std::string& initial, std::string* chosen)
{
    ManagerDialog manager(task, initial);
    const INT_PTR answer = manager.doModal();
    // The name is handed back whatever the answer, so a caller gets the last lens shown even when
    // false is returned; it is empty if the folder had no lens.
    if (chosen)
        *chosen = manager.name();
    return answer == IDOK;
}

} // namespace lens
