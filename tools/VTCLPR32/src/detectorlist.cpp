// The window's list of edge detectors and its New, Edit and Delete
// buttons.
//
// The list box is sorted; each item shows a detector's "name (label)" and
// holds the detector as its item data.  An item's data is used only when
// the task still has that detector.  The buttons record what they did as
// macro statements that make the same detectors again on playback.
#include "window.h"

#include "kspfx/host.h"
#include "vtutil/resources.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace clpr {

namespace {

// Keeps three things in step: the task's detectors, its selectedDetector and the list box that
// shows them. Notifications come in through RunDetectorCommand and go to the handlers for new,
// edit, selection and delete. The items hold plain pointers to objects owned by task.detectors, so
// an item has to go when its detector does. The helpers accept a null list and do nothing; the
// edit and delete handlers then work on task.selectedDetector.
constexpr UINT kTextUsedByMeasurement = 17;

const VtStringEntry kStrings[] = {
    {kTextUsedByMeasurement, "このエッジディテクタは他の測定で使用されてます。削除しますか?"},
};

const vtutil::StringTable g_strings(kStrings);

// The macro constant of a derivative style; empty for any other value.
std::string styleName(int style)
{
    switch (style) {
    case kPeak:
        return "CLPR_PEAK";
    case kValley:
        return "CLPR_VALLEY";
    case kRising:
        return "CLPR_RISING";
    case kFalling:
        return "CLPR_FALLING";
    default:
        return "";
    }
}

std::string quoted(const std::string& s)
{
    return PfxMakeQuoteString(s.c_str());
}

// The detector of list item `index` when the task still has it.
EdgeDetector* itemDetector(const CaliperTask& task, HWND list, LRESULT index)
{
    // A negative index is what LB_GETCURSEL returns when nothing is selected, so callers can pass
    // its result straight in.
    if (!list || index < 0)
        return nullptr;
    const LRESULT data = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    // The item data is compared as a number and not dereferenced, so an item whose detector is
    // gone gives null instead of a read of freed memory.
    for (const auto& d : task.detectors)
        if (reinterpret_cast<LRESULT>(d.get()) == data)
            return d.get();
    return nullptr;
}

// The index of the item that holds `detector`, or -1.
int itemOf(HWND list, const EdgeDetector* detector)
{
    if (!list || !detector)
        return -1;
    const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        if (SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == reinterpret_cast<LRESULT>(detector))
            return i;
    return -1;
}

// The detector's item added and selected; its index.
int addItem(HWND list, EdgeDetector& detector)
{
    if (!list)
        return -1;
    // In a sorted list the new item lands anywhere, so the returned index is the one to use for
    // the data and the selection. Both failure codes, LB_ERR and LB_ERRSPACE, are negative.
    const LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(detector.displayText().c_str()));
    if (index < 0)
        return -1;
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&detector));
    // LB_SETCURSEL sends no LBN_SELCHANGE, so selectionChanged does not run: no select statement
    // is recorded, and task.selectedDetector is left to the caller.
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return static_cast<int>(index);
}

void fillList(const CaliperTask& task, HWND list, const EdgeDetector* selected)
{
    if (!list)
        return;
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const auto& d : task.detectors) {
        const LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d->displayText().c_str()));
        if (index >= 0)
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(d.get()));
    }
    // The item is looked up only after all are added, since each sorted insert can shift the
    // others. A null or unlisted detector gives -1, which clears the selection.
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(itemOf(list, selected)), 0);
}

// Edit and Delete enabled while a detector is selected.
void enableButtons(HWND list)
{
    HWND parent = list ? GetParent(list) : nullptr;
    if (!parent)
        return;
    const BOOL any = SendMessage(list, LB_GETCURSEL, 0, 0) >= 0 ? TRUE : FALSE;
    if (HWND edit = GetDlgItem(parent, kIdDetectorEdit))
        EnableWindow(edit, any);
    if (HWND del = GetDlgItem(parent, kIdDetectorDelete))
        EnableWindow(del, any);
}

// The parent of the list comes first, so the dialog opens over the window whose button was
// pressed; the main window is the last resort.
HWND ownerOf(CaliperTask& task, HWND list)
{
    if (HWND parent = list ? GetParent(list) : nullptr)
        return parent;
    if (HWND window = WindowOf(task, false))
        return window;
    return task.MainWindow();
}

// The statements that make `d` again.
void recordCreate(CaliperTask& task, const EdgeDetector& d)
{
    // The buffer holds only numbers and fixed text. Name and label are joined as std::string, so
    // their length is not bound by it.
    char buffer[256];
    if (d.isPattern()) {
        // A detector without pattern values is treated as having an empty pattern: no vtPattern
        // statements, and a count of 0 in the create statement.
        const std::vector<double> none;
        const std::vector<double>& values = d.pattern ? *d.pattern : none;
        std::string line;
        for (size_t i = 0; i < values.size(); ++i) {
            std::snprintf(buffer, sizeof buffer, "vtPattern(%2d) = %5.2f", static_cast<int>(i), values[i]);
            if (!line.empty())
                line += " : ";
            line += buffer;
            // Five assignments go on one line, and the last value flushes what is left: 7 values
            // give a line for 0 to 4 and a line for 5 and 6.
            if (i % 5 == 4 || i + 1 == values.size()) {
                RecordUnlessMacro(task, line, MACRO_KIND_PLAIN);
                line.clear();
            }
        }
        // The create statement refers to vtPattern(0), so the assignments above have to be
        // recorded before it.
        std::snprintf(buffer, sizeof buffer, ", %ld, %d, %d, vtPattern(0), %d)", static_cast<long>(d.color), d.offset,
            d.styleOrLevel, static_cast<int>(values.size()));
        RecordUnlessMacro(task, "VtClprCreatePatternMatchEdge(" + quoted(d.name) + ", " + quoted(d.label) + buffer);
        return;
    }
    std::snprintf(buffer, sizeof buffer, ", %ld, %d, ", static_cast<long>(d.color), d.offset);
    RecordUnlessMacro(task,
        "VtClprCreateDerivativeEdge(" + quoted(d.name) + ", " + quoted(d.label) + buffer + styleName(d.styleOrLevel)
            + ")");
    // Sensitivity is not an argument of the create statement and is written only for peak and
    // valley. VtClprSet names no detector, so it has to follow the creation directly.
    if (d.styleOrLevel == kPeak || d.styleOrLevel == kValley)
        RecordUnlessMacro(task, "VtClprSet(CLPRE_SENS, " + std::to_string(d.sensitivity) + ")");
}

// The statements of what an edit changed, `before` the saved copy.
void recordEdit(CaliperTask& task, const EdgeDetector& before, const EdgeDetector& d)
{
    // Each field that differs gives one statement, so an OK without changes records nothing.
    if (d.name != before.name)
        RecordUnlessMacro(task, "VtClprSetStr(CLPRE_NAME, " + quoted(d.name) + ")");
    if (d.label != before.label)
        RecordUnlessMacro(task, "VtClprSetStr(CLPRE_LABEL, " + quoted(d.label) + ")");
    if (d.color != before.color)
        RecordUnlessMacro(task, "VtClprSet(CLPRE_COLOR, " + std::to_string(static_cast<long>(d.color)) + ")");
    if (d.offset != before.offset)
        RecordUnlessMacro(task, "VtClprSet(CLPRE_OFFSET, " + std::to_string(d.offset) + ")");
    if (d.sensitivity != before.sensitivity)
        RecordUnlessMacro(task, "VtClprSet(CLPRE_SENS, " + std::to_string(d.sensitivity) + ")");
    // One field serves two uses: a threshold number for a pattern detector, a style constant for a
    // derivative one.
    if (d.styleOrLevel != before.styleOrLevel) {
        if (d.isPattern())
            RecordUnlessMacro(task, "VtClprSet(CLPRE_THRESHOLD, " + std::to_string(d.styleOrLevel) + ")");
        else
            RecordUnlessMacro(task, "VtClprSet(CLPRE_STYLE, " + styleName(d.styleOrLevel) + ")");
    }
}

void newDetector(CaliperTask& task, HWND list)
{
    // The detector stays outside the task until the dialog answers OK; on any other answer the
    // unique_ptr destroys it and nothing needs undoing.
    auto made = std::make_unique<EdgeDetector>(NewDetector(task));
    if (ShowDetectorDialog(task, ownerOf(task, list), *made, true) != IDOK)
        return;
    // The reference is taken before the move. Only the pointer moves into the vector, so the
    // object keeps its address, and the pointers in the list items survive later growth of the
    // vector too.
    EdgeDetector& d = *made;
    task.detectors.push_back(std::move(made));
    task.selectedDetector = &d;
    addItem(list, d);
    enableButtons(list);
    WindowRefreshAll(task, false);
    UpdateCollectorRegistration(task);
    recordCreate(task, d);
    UpdateToolbar(task);
}

void editDetector(CaliperTask& task, HWND list)
{
    // With a list its current item decides; without one the task's own selection is used, which
    // the index check below tests before anything is read through it.
    EdgeDetector* d = list ? itemDetector(task, list, SendMessage(list, LB_GETCURSEL, 0, 0)) : task.selectedDetector;
    if (task.detectorIndex(d) < 0) {
        MessageBeep(MB_ICONQUESTION);
        return;
    }
    // The dialog works on the detector in place. The copy serves twice: it restores the fields on
    // cancel, and it is what recordEdit compares with after OK.
    const EdgeDetector saved = *d;
    if (ShowDetectorDialog(task, ownerOf(task, list), *d, false) != IDOK) {
        *d = saved;
        return;
    }
    task.selectedDetector = d;
    // The shown text may have changed and a list box item cannot be renamed in place, so it is
    // deleted and added again, which also sorts it anew and selects it.
    if (const int item = itemOf(list, d); item >= 0)
        SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(item), 0);
    addItem(list, *d);
    WindowRefreshAll(task, false);
    recordEdit(task, saved, *d);
    UpdateCollectorRegistration(task);
}

void selectionChanged(CaliperTask& task, HWND list)
{
    EdgeDetector* d = itemDetector(task, list, SendMessage(list, LB_GETCURSEL, 0, 0));
    // This becomes null when nothing is selected or the item's detector is no longer in the task,
    // and then no statement is recorded.
    task.selectedDetector = d;
    if (d)
        RecordUnlessMacro(task, "VtClprSelectEdge(" + quoted(d->name) + ")");
    enableButtons(list);
}

} // namespace

void FillDetectorListInto(CaliperTask& task, HWND list)
{
    // A selection the task no longer holds is dropped first, so the refilled list and the task
    // agree.
    if (task.detectorIndex(task.selectedDetector) < 0)
        task.selectedDetector = nullptr;
    fillList(task, list, task.selectedDetector);
    enableButtons(list);
}

void FillDetectorList(CaliperTask& task)
{
    FillDetectorListInto(task, DetectorListOf(task));
}

// Brings the detectors held by the active image's samplers into the task and selects the first of
// them. Nothing is removed: with A and B in the task and samplers holding B and C, the task ends
// with A, B and C, and B is selected.
void RebuildDetectorList(CaliperTask& task)
{
    const EdgeDetector* first = nullptr;
    if (CaliperImageState* state = task.activeState(false)) {
        for (const auto& sampler : state->samplers) {
            for (const EdgeDetector& held : sampler->detectors) {
                EdgeDetector* found = nullptr;
                // Copies added earlier in this loop are compared as well, so a match in a later
                // sampler is found instead of being added again.
                for (const auto& d : task.detectors)
                    if (d->sameAs(&held)) {
                        found = d.get();
                        break;
                    }
                if (!found) {
                    // The samplers hold their detectors by value, so the task gets an object of
                    // its own whose address can serve as item data.
                    auto copy = std::make_unique<EdgeDetector>();
                    copy->assign(held);
                    found = copy.get();
                    task.detectors.push_back(std::move(copy));
                }
                if (!first)
                    first = found;
            }
        }
    }
    HWND list = DetectorListOf(task);
    fillList(task, list, first);
    // Without a list the task keeps its earlier selection. The cast is sound because `first`
    // points to an object owned by task.detectors, which is not const.
    if (list)
        task.selectedDetector = const_cast<EdgeDetector*>(first);
    enableButtons(list);
}

// The detector must already be in task.detectors, or itemDetector will not recognize the new item.
// The item becomes the list's selection; task.selectedDetector is not touched.
void AddDetectorItem(CaliperTask& task, EdgeDetector& detector)
{
    HWND list = DetectorListOf(task);
    addItem(list, detector);
    enableButtons(list);
}

void ReplaceDetectorItem(CaliperTask& task, EdgeDetector& detector)
{
    HWND list = DetectorListOf(task);
    if (const int item = itemOf(list, &detector); item >= 0)
        SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(item), 0);
    addItem(list, detector);
    enableButtons(list);
}

void SelectDetectorItem(CaliperTask& task, EdgeDetector* detector)
{
    // The task's selection is set even when there is no list to show it; a null detector clears
    // both.
    task.selectedDetector = detector;
    HWND list = DetectorListOf(task);
    if (!list)
        return;
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(itemOf(list, detector)), 0);
    enableButtons(list);
}

// Returns false, with nothing changed, when no detector of the task is selected or the user
// declines. Otherwise measurements, sampler entries, list item and detector go in that order.
bool DeleteSelectedDetector(CaliperTask& task, HWND given)
{
    EdgeDetector* d = given ? itemDetector(task, given, SendMessage(given, LB_GETCURSEL, 0, 0)) : task.selectedDetector;
    HWND list = given ? given : DetectorListOf(task);
    // The index is taken while the detector is still in the vector; the sampler cleanup and the
    // final erase both depend on it.
    const int index = task.detectorIndex(d);
    if (index < 0)
        return false;
    if (task.detectorInUse(d)) {
        if (AskUser(task, ToolText(kTextUsedByMeasurement), ToolText(kTextCaliper).c_str(), MB_YESNO | MB_ICONQUESTION,
                IDYES)
            != IDYES)
            return false;
        // Running backwards keeps the index valid: erasing element 1 of 3 moves only element 2,
        // which was already visited. The test before the decrement also ends the loop at once for
        // an empty vector.
        for (size_t i = task.measurements.size(); i-- > 0;) {
            const CaliperMeasurement& m = task.measurements[i];
            if (m.detector1 == d || m.detector2 == d)
                task.measurements.erase(task.measurements.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    if (CaliperImageState* state = task.activeState(false)) {
        // The samplers' edges and detectors are matched to the task's by position, not by pointer.
        // The size checks pass over a sampler with fewer entries: index 1 leaves a sampler with
        // one edge alone.
        for (const auto& sampler : state->samplers) {
            if (static_cast<size_t>(index) < sampler->edges.size())
                sampler->edges.erase(sampler->edges.begin() + index);
            if (static_cast<size_t>(index) < sampler->detectors.size())
                sampler->detectors.erase(sampler->detectors.begin() + index);
        }
    }
    RecordUnlessMacro(task, "VtClprDeleteEdge()");
    if (task.selectedDetector == d)
        task.selectedDetector = nullptr;
    if (const int item = itemOf(list, d); item >= 0)
        SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(item), 0);
    // This erase destroys the detector and leaves `d` dangling, so the selection and the list item
    // are cleared before it.
    task.detectors.erase(task.detectors.begin() + index);
    enableButtons(list);
    WindowRefreshAll(task, false);
    UpdateToolbar(task);
    UpdateCollectorRegistration(task);
    return true;
}

void RunDetectorCommandIn(CaliperTask& task, HWND list, int control, int notification)
{
    switch (control) {
    case kIdDetectorNew:
        if (notification == BN_CLICKED)
            newDetector(task, list);
        break;
    case kIdDetectorEdit:
        if (notification == BN_CLICKED)
            editDetector(task, list);
        break;
    case kIdDetectorDelete:
        if (notification == BN_CLICKED)
            DeleteSelectedDetector(task, list);
        break;
    case kIdDetectorList:
        // The buttons also work without a list, through task.selectedDetector, but a notification
        // from the list means nothing without one.
        if (!list)
            break;
        if (notification == LBN_SELCHANGE)
            selectionChanged(task, list);
        else if (notification == LBN_DBLCLK)
            editDetector(task, list);
        break;
    default:
        break;
    }
}

void RunDetectorCommand(CaliperTask& task, int control, int notification)
{
    RunDetectorCommandIn(task, DetectorListOf(task), control, notification);
}

// Checks the task's detectors and then those on the other open images. `except` lets a detector
// being edited keep its own name.
bool IsDetectorNameFree(const CaliperTask& task, const std::string& name, const EdgeDetector* except)
{
    for (const auto& d : task.detectors)
        if (d.get() != except && d->name == name)
            return false;
    const std::vector<pfx::ImageWindow> images = pfx::ImageWindows(task.MainWindow());
    if (images.size() <= 1)
        return true;
    const HWND active = pfx::ActiveWindow(task.MainWindow());
    for (const pfx::ImageWindow& image : images) {
        // The active image is passed over, so its names count only through task.detectors above.
        if (image.window == active || image.image < 0)
            continue;
        CaliperImageState* state = const_cast<CaliperTask&>(task).stateOf(image.image, false);
        if (!state || state->samplers.empty())
            continue;
        // Of each other image only the last sampler is looked at.
        for (const EdgeDetector& held : state->samplers.back()->detectors)
            if (held.name == name)
                return false;
    }
    return true;
}

void UniqueNameAndLabel(const CaliperTask& task, EdgeDetector& detector, const std::string& base)
{
    const auto others = [&](const auto& visit) {
        for (const auto& d : task.detectors)
            if (d.get() != &detector && visit(*d))
                return true;
        return false;
    };
    std::string name = base;
    // The bare base is tried first, then numbers from 1: with "Edge" and "Edge1" taken, the result
    // is "Edge2". Only the task's detectors count here, not those of other images as in
    // IsDetectorNameFree.
    for (int n = 1; others([&](const EdgeDetector& d) { return d.name == name; }); ++n)
        name = base + std::to_string(n);

    // The first 26 detectors other than this one are looked at.
    std::vector<const EdgeDetector*> first;
    for (const auto& d : task.detectors)
        if (d.get() != &detector && first.size() < 26)
            first.push_back(d.get());
    std::string label = "A";
    char next = 'B';
    // Every letter tried once at most: with all 26 taken the last one
    // tried stays.
    for (int tried = 0; tried < 26; ++tried) {
        // With A, B and D taken, the third pass finds C free and stops.
        const bool taken
            = std::any_of(first.begin(), first.end(), [&](const EdgeDetector* d) { return d->label == label; });
        if (!taken)
            break;
        label.assign(1, next);
        // After Z comes A again, so when all 26 letters are taken the last pass moves the label
        // from Z back to A, and the detector shares that label.
        next = next == 'Z' ? 'A' : static_cast<char>(next + 1);
    }
    detector.name = name;
    detector.label = label;
}

} // namespace clpr
