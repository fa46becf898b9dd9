// The distance tool's task: its settings, the overlay of each image window
// with the image's distances, the lines drawn becoming distances, the
// tools, the program's events and the distances stored with image files.
#include "distance.h"
#include "distances.h"
#include "meastools.h"
#include "measwindow.h"
#include "reports.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtfile32_docio.h"
#include "vtmcall32_commands.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <ksovr50.h>
#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

// Keeps one overlay and one measurement document for each image and holds them in step while lines
// are drawn, moved, restyled, stored or deleted. Events enter through the client procedure at the
// end, pass through ClientProc, which notes their window and flag, and are sorted out by route.
// What the overlay reports comes back as WM_NOTIFY, where addDistance turns a finished line into a
// measured feature. Changed settings go to all images first and are then recorded as macro
// statements. A document is found through m_images, so an overlay has to be entered there by
// makeOverlay before its lines can be measured.
PFX_DECLARE_CLIENT_PROC(DistanceClientProc);

namespace vtmsur {

namespace {

// The same shape number arms the drawing tool, creates stored lines and recognises a line in
// isLine; with differing values a drawn line would not become a distance.
constexpr int kShapeLine = 0;

pfx::TaskSlot<DistanceTask>& slot()
{
    // A function-local static is built at the first call, not during static initialisation, and
    // all callers share the one slot.
    static pfx::TaskSlot<DistanceTask> task;
    return task;
}

CORIMG imageOfWindow(HWND main, HWND window)
{
    // A null window gives -1, which callers catch with their test for a negative image.
    return window ? pfx::WindowImage(main, window) : -1;
}

// The overlay's template for lines. Styling it is meant for lines still to come; lines already
// drawn are restyled one by one in applyToAllImages.
CkGraphObjLine* defaultLine(CkGraphOverlay* overlay)
{
    return static_cast<CkGraphObjLine*>(overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObjLine), kShapeLine));
}

bool isLine(const CkGraphObj* o)
{
    // Null answers false. Class, shape and category must all match, so other objects on the
    // overlay are neither measured when created nor removed with the selection.
    return o && const_cast<CkGraphObj*>(o)->IsKindOf(RUNTIME_CLASS(CkGraphObjLine)) && o->GetShape() == kShapeLine
        && o->IsCategory(CAT_ORDINARY);
}

void setEnds(CkGraphObj* o, int kind)
{
    // Each end is written only if it differs, so the repeated calls made while a line is dragged
    // leave an unchanged ending alone.
    if (o->GetLineEnding(0) != kind)
        o->SetLineEnding(0, kind);
    if (o->GetLineEnding(1) != kind)
        o->SetLineEnding(1, kind);
}

// The name the line about an image gives it: its file, else its window's
// title, else its handle.
std::string imageName(HWND main, HWND window, CORIMG image)
{
    char name[MAX_PATH] = {};
    // A result of 0 counts as success, and an empty name falls through to the window's title. The
    // last byte is set to zero before the buffer is read as a string, in case the name fills it.
    if (image >= 0 && CorImgControl(image, COR_CTL_FILE_NAME, sizeof name, 0, name) == 0 && name[0]) {
        name[sizeof name - 1] = '\0';
        return name;
    }
    if (window) {
        const std::string title = pfx::WindowTitle(main, window);
        if (!title.empty())
            return title;
    }
    return "image " + std::to_string(image);
}

void sayDropped(HWND main, HWND window, CORIMG image, const std::string& why)
{
    const std::string line
        = "\"" + imageName(main, window, image) + "\": the distances stored with it are dropped: " + why + ".";
    VtOutputShow(1);
    VtOutput((line + "\r\n").c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

// The record of tool event 2019, directly or relayed in event 2012.
struct DrawRecord {
    // The record is read by casting lParam, so the order and width of these fields have to match
    // what the sender lays out.
    LONG code;
    LONG wParam;
    HDC dc;
};

CPoint pointOf(LPARAM lParam)
{
    // The cast to short keeps the sign of each half. With the mouse captured, a point can lie left
    // of or above the window: a low word of 0xFFFB has to become -5, not 65531.
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

// A text as a string literal of the macro language (quotes doubled).
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    // A text of a"b comes out as "a""b", so a quote inside a name does not end the literal early.
    for (char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string colourStatement(COLORREF c)
{
    char text[64];
    // COLORREF holds red in its lowest byte, so 0xFFFF is written as RGB(255, 255, 0). The longest
    // statement, with three components of 255, has 45 characters and fits the buffer.
    std::snprintf(text, sizeof text, "VtDistSetLong(DIST_COLOR, RGB(%d, %d, %d))", static_cast<int>(GetRValue(c)),
        static_cast<int>(GetGValue(c)), static_cast<int>(GetBValue(c)));
    return text;
}

} // namespace

LOGFONT DefaultDistanceFont()
{
    LOGFONT f {};
    // A positive height asks for the height of the character cell, a width of 0 leaves the width
    // to the font mapper, and 700 is bold.
    f.lfHeight = 16;
    f.lfWidth = 0;
    f.lfWeight = 700;
    std::snprintf(f.lfFaceName, sizeof f.lfFaceName, "%s", "System");
    return f;
}

// The two readers are passed in, so the checks do not depend on where the values are stored. A
// number outside its range is replaced by the default, not moved to the nearest limit: 21 digits
// give 7, not 20.
DistanceSettings ReadDistanceSettings(
    const std::function<int(const char*, int)>& getInt, const std::function<bool(LOGFONT&)>& getFont)
{
    DistanceSettings s;
    const int colour = getInt("DistanceColor", 0xFFFF);
    s.color = colour < 0 || colour > 0xFFFFFF ? 0xFFFF : static_cast<COLORREF>(colour);
    const int ends = getInt("DistanceLineEnds", 6);
    s.lineEnds = ends < 0 || ends > 7 ? 6 : ends;
    s.labelFont = DefaultDistanceFont();
    LOGFONT stored {};
    // The default font is already in place and is replaced only if the reader reports success. The
    // face name is terminated here because stored bytes need not end in a zero.
    if (getFont(stored)) {
        stored.lfFaceName[sizeof stored.lfFaceName - 1] = '\0';
        s.labelFont = stored;
    }
    s.showName = getInt("DistanceName", 1) != 0;
    s.showUnits = getInt("DistanceUnits", 1) != 0;
    const int digits = getInt("DistanceSignificantDigits", 7);
    s.digits = digits < 3 || digits > 20 ? 7 : digits;
    const int width = getInt("DistanceLineWidth", 1);
    s.lineWidth = width < 1 || width > 99 ? 1 : width;
    return s;
}

DistanceTask* TheDistanceTask(bool create)
{
    DistanceTask* t = slot().get();
    // A task whose main window no longer exists is dropped first, so that no caller gets a task
    // tied to a dead window. With create false nothing is made, and the caller has to expect null.
    if (t && !IsWindow(t->MainWindow())) {
        DropDistanceTask();
        t = nullptr;
    }
    if (!create)
        return t;
    t = slot().make(tool().MainWindow());
    // The report object and the data set, once each, when the tool is
    // first used (from its menu or a macro).
    if (t) {
        RegisterDistanceReport();
        RegisterDistanceCollector();
    }
    return t;
}

void DropDistanceTask()
{
    slot().drop();
}

// ---- The task ----------------------------------------------------------------------------

DistanceTask::DistanceTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kDistanceSection)
{
    RegisterClient(CLIENT_TYPE_FOLLOWS, &DistanceClientProc);
    const CkSetting store(mainWindow, kDistanceSection);
    // The font counts as read only if exactly a whole LOGFONT came back; a missing or shorter
    // value leaves the default font in use.
    settings = ReadDistanceSettings([&](const char* key, int fallback) { return store.GetInt(key, fallback); },
        [&](LOGFONT& font) { return store.GetBinary("DistanceFont", &font, sizeof font) == sizeof font; });
    // With "NoLEPersist" in the program's settings file the line endings
    // come from its section "Distances".
    char ini[MAX_PATH] = {};
    // The buffer starts out empty, so a request that fills in no path skips the override below.
    // The line endings read from there pass the same check for 0 to 7 as the stored ones.
    pfx::Request(mainWindow, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(ini));
    ini[sizeof ini - 1] = '\0';
    if (ini[0] && GetPrivateProfileInt(kDistanceSection, "NoLEPersist", 0, ini) != 0) {
        const int ends = static_cast<int>(GetPrivateProfileInt(kDistanceSection, "DistanceLineEnds", 6, ini));
        settings.lineEnds = ends < 0 || ends > 7 ? 6 : ends;
    }
    commaDecimal = IsCommaDecimalPt(mainWindow) != 0;
}

// The settings are written as the task goes. dropAll then clears the overlay address kept with
// each image, so that no image is left pointing at a deleted overlay.
DistanceTask::~DistanceTask()
{
    saveSettings();
    DestroyDistanceDialog(dialog);
    dropAll();
    UnregisterClient();
}

void DistanceTask::saveSettings()
{
    CkSetting store(MainWindow(), kDistanceSection);
    store.SetInt("DistanceColor", static_cast<int>(settings.color));
    store.SetInt("DistanceLineEnds", settings.lineEnds);
    store.SetBinary("DistanceFont", &settings.labelFont, sizeof settings.labelFont);
    store.SetInt("DistanceName", settings.showName ? 1 : 0);
    store.SetInt("DistanceUnits", settings.showUnits ? 1 : 0);
    store.SetInt("DistanceSignificantDigits", settings.digits);
    store.SetInt("DistanceLineWidth", settings.lineWidth);
}

BOOL DistanceTask::OnShowTaskDlg(BOOL show)
{
    // Hiding destroys the dialog, and showing builds one only if there is none yet. FALSE means
    // that it could not be made.
    if (!show) {
        DestroyDistanceDialog(dialog);
        return TRUE;
    }
    if (!dialog)
        dialog = MakeDistanceDialog(*this);
    if (!dialog)
        return FALSE;
    // The tools and the delete commands work on activeWindow, so it is brought up to date before
    // the dialog can be used.
    activeWindow = pfx::ActiveWindow(MainWindow());
    ShowDistanceDialog(dialog, true);
    return TRUE;
}

void DistanceTask::record(const std::string& statement) const
{
    // Nothing is recorded while a macro runs, since its statements would be recorded again.
    // recordGuard silences the notices that the code's own selecting and deleting sets off, which
    // would otherwise look like steps of the user.
    if (!macroRunning && !recordGuard)
        pfx::Record(MainWindow(), statement);
}

CkGraphOverlay* DistanceTask::overlayOfImage(CORIMG image) const
{
    const auto it = m_images.find(image);
    return it != m_images.end() ? it->second.overlay : nullptr;
}

MeasurementDocument* DistanceTask::documentOf(CORIMG image) const
{
    const auto it = m_images.find(image);
    return it != m_images.end() ? it->second.document.get() : nullptr;
}

MeasurementDocument* DistanceTask::documentOf(const CkGraphOverlay* overlay) const
{
    // The overlay's address is compared but not followed. showProperties relies on this when it
    // asks about an overlay that may have been deleted while its dialog was up; null then means
    // that the overlay is no longer registered.
    for (const auto& [image, entry] : m_images)
        if (entry.overlay == overlay)
            return entry.document.get();
    return nullptr;
}

// A null window stands for the active one. Null comes back for a window without an image, and,
// unless create is set, for an image without an overlay.
CkGraphOverlay* DistanceTask::overlayOf(HWND window, bool create)
{
    const HWND main = MainWindow();
    if (!window)
        window = pfx::ActiveWindow(main);
    const CORIMG image = imageOfWindow(main, window);
    if (image < 0)
        return nullptr;
    if (CkGraphOverlay* overlay = overlayOfImage(image)) {
        // An overlay restored from a file may have been made before its image had a window. It is
        // attached to the window at the first lookup that finds it without an owner.
        if (!overlay->GetOwnerHwnd()) {
            overlay->OnInitialUpdate(window, &MeasurePointConvert);
            overlay->InvalObjAll();
        }
        // The zoom is set again at each lookup, so that mouse and drawing events work with the
        // window's present scale.
        overlay->SetZoom(pfx::WindowZoomPercent(main, window), TRUE);
        return overlay;
    }
    if (!create || !IsWindow(window))
        return nullptr;
    return makeOverlay(image, window);
}

// Builds the overlay and its document, sets up the templates and registers both. The overlay is a
// bare pointer that the m_images entry owns and dropImage deletes, while the document is held by a
// unique_ptr. On failure null comes back and nothing is registered.
CkGraphOverlay* DistanceTask::makeOverlay(CORIMG image, HWND window)
{
    auto document = std::unique_ptr<MeasurementDocument>(new (std::nothrow) MeasurementDocument);
    auto* overlay = new (std::nothrow) CkGraphOverlay(kDistanceOverlayKind, nullptr);
    // Either allocation may have failed. Deleting a null overlay does nothing, and the document
    // frees itself.
    if (!document || !overlay) {
        delete overlay;
        return nullptr;
    }
    document->image = image;
    document->decimalComma = commaDecimal;
    document->significantDigits = settings.digits;
    document->SetLabelMode(labelMode());
    document->SetCalibration(CalibrationOf(OpxCalGetSpatial(image)));
    overlay->SetAllowEmpty(TRUE);
    if (window) {
        overlay->OnInitialUpdate(window, &MeasurePointConvert);
        overlay->SetZoom(pfx::WindowZoomPercent(MainWindow(), window), FALSE);
        overlay->OnActivateView(TRUE);
    }
    // ModifyStyle takes the styles to remove first and those to add second, so GOS_DELETABLE is
    // taken away here. The delete key arrives as OVN_DELKEY instead, and deleteDistance then
    // removes the object together with its feature.
    if (CkGraphObj* generic = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObj), -1))
        generic->ModifyStyle(GOS_DELETABLE, 0);
    if (CkGraphObj* line = defaultLine(overlay)) {
        setEnds(line, kDistToolLineEnding);
        line->ModifyStyle(GOS_EDITPROPS, GOS_LABEL_CENTER);
        line->SetLabelOffset(5, 5);
        if (CkGraphObjText* label = line->GetLabelObj()) {
            label->ModifyStyle(GOS_EDITPROPS, 0);
            label->SetRectStyle(0);
            label->SetBoolParam(1, 0);
            label->SetBoolParam(2, 1);
            label->SetBoolParam(3, 1);
            label->SetLogfont(settings.labelFont);
        }
    }
    // What is handed over is the overlay's address, as a value of pointer size, not the overlay
    // itself. dropImage therefore has to clear the entry before the overlay is deleted.
    void* pointer = overlay;
    if (CorImgSetLocalData(image, &pointer, static_cast<LONG>(sizeof pointer), kDistanceOverlayTag, -1) != 0) {
        delete overlay;
        return nullptr;
    }
    // The bare pointer has to be taken before the move on the next line, which leaves document
    // empty.
    currentSet = document.get();
    m_images[image] = {overlay, std::move(document)};
    applyDefaults(overlay);
    return overlay;
}

void DistanceTask::refreshCalibration(MeasurementDocument& d)
{
    const Calibration now = CalibrationOf(d.image >= 0 ? OpxCalGetSpatial(d.image) : nullptr);
    // This refers to the calibration inside the document, so the comparison has to come before
    // SetCalibration. If all fields are equal the work ends here and no label is rebuilt.
    const Calibration& was = d.GetCalibration();
    if (now.scaleX == was.scaleX && now.scaleY == was.scaleY && now.originX == was.originX && now.originY == was.originY
        && now.angle == was.angle && now.unit == was.unit)
        return;
    d.SetCalibration(now);
    // The order matters: the values follow from the new calibration, the statistics from the
    // values, and the labels on the overlay are refreshed last from the recalculated features.
    d.RecalculateAll(true);
    d.ComputeStatistics();
    if (CkGraphOverlay* overlay = overlayOfImage(d.image))
        for (int i = 0; i < d.Count(); ++i)
            refreshDistance(overlay, *d.FeatureAt(i));
}

// Touches only the templates of one overlay. A null overlay is ignored, and so is a missing
// template.
void DistanceTask::applyDefaults(CkGraphOverlay* overlay)
{
    if (!overlay)
        return;
    if (CkGraphObj* generic = overlay->GetDefaultObj(RUNTIME_CLASS(CkGraphObj), -1))
        generic->SetPenColor(settings.color);
    if (CkGraphObj* line = defaultLine(overlay)) {
        line->SetPenColor(settings.color);
        setEnds(line, settings.lineEnds);
        line->SetPenWidth(settings.lineWidth);
        if (CkGraphObjText* label = line->GetLabelObj()) {
            label->SetTextColor(settings.color);
            label->SetLogfont(settings.labelFont);
        }
    }
}

// Copies the feature's finished label text to its object, so a caller that changed a value has to
// call UpdateLabel first. A feature without an object or label is left alone.
void DistanceTask::refreshDistance(CkGraphOverlay* overlay, MeasurementFeature& feature)
{
    CkGraphObj* object = ObjectOfFeature(overlay, feature);
    if (!object)
        return;
    CkGraphObjText* label = object->GetLabelObj();
    if (!label)
        return;
    label->SetTextColor(settings.color);
    label->SetLogfont(settings.labelFont);
    label->SetText(feature.label.c_str(), TRUE);
    // The box is fitted after font and text are set, because both decide its size, and the label
    // is placed after that, because its position depends on the box.
    label->RectAutoSize(nullptr, TRUE);
    object->RepositionLabel();
}

void DistanceTask::applyToAllImages()
{
    for (auto& [image, entry] : m_images) {
        applyDefaults(entry.overlay);
        MeasurementDocument& d = *entry.document;
        // Compared before the next line overwrites the document's digits; afterwards the two would
        // be equal and no label would be rebuilt.
        const bool digitsChanged = d.significantDigits != settings.digits;
        d.significantDigits = settings.digits;
        if (d.LabelMode() != labelMode())
            d.SetLabelMode(labelMode());
        for (int i = 0; i < d.Count(); ++i) {
            MeasurementFeature& f = *d.FeatureAt(i);
            CkGraphObj* o = ObjectOfFeature(entry.overlay, f);
            // A feature without a line on the overlay has nothing to restyle and is passed over.
            if (!o)
                continue;
            o->SetPenColor(settings.color);
            setEnds(o, settings.lineEnds);
            o->SetPenWidth(settings.lineWidth);
            f.SetLabelMode(labelMode());
            if (digitsChanged)
                f.UpdateLabel(true);
            refreshDistance(entry.overlay, f);
        }
    }
}

void DistanceTask::showProperties(CkGraphOverlay* overlay)
{
    MeasurementDocument* d = overlay ? documentOf(overlay) : nullptr;
    if (!d || overlay->GetSelList().empty())
        return;
    // Only a single selected distance can be renamed. Its id is kept in place of its pointer, and
    // -1 stands for no single distance. The other values shown come from the shared settings, not
    // from the selected line.
    const std::vector<CkGraphObj*> selected = overlay->GetSelList();
    MeasurementFeature* single = selected.size() == 1 ? FeatureOfObject(*d, selected.front()) : nullptr;
    const int singleId = single ? single->id : -1;
    DistanceProperties p;
    p.font = settings.labelFont;
    p.colour = settings.color;
    p.lineWidth = settings.lineWidth;
    p.digits = settings.digits;
    p.showName = settings.showName;
    p.showUnit = settings.showUnits;
    p.single = single != nullptr;
    if (single)
        p.name = single->name;
    const HWND owner = dialog && DistanceDialogWindow(dialog) ? DistanceDialogWindow(dialog) : MainWindow();
    ShowDistancePropertiesDialog(owner, p, [&](const DistanceProperties& chosen) {
        // The distance looked up again: the set may have changed while the
        // dialog was up.
        MeasurementDocument* now = documentOf(overlay);
        MeasurementFeature* one = nullptr;
        for (int i = 0; now && singleId >= 0 && i < now->Count(); ++i)
            if (now->FeatureAt(i)->id == singleId)
                one = now->FeatureAt(i);
        // If the image was closed meanwhile, the overlay is passed as null: the settings still
        // change for the remaining images, and only the renaming falls away.
        applyProperties(chosen, now ? overlay : nullptr, one);
        return true;
    });
}

// Takes over the chosen settings, redraws all images with them, renames the single distance if
// asked, and records what differs from the copy made at the start. A null overlay or single leaves
// out the renaming.
void DistanceTask::applyProperties(
    const DistanceProperties& chosen, CkGraphOverlay* overlay, MeasurementFeature* single)
{
    const DistanceSettings was = settings;
    // The mask drops the high byte of the COLORREF, which keeps the stored number within the range
    // that ReadDistanceSettings accepts.
    settings.color = chosen.colour & 0xFFFFFF;
    settings.labelFont = chosen.font;
    settings.labelFont.lfFaceName[sizeof settings.labelFont.lfFaceName - 1] = '\0';
    settings.showName = chosen.showName;
    settings.showUnits = chosen.showUnit;
    // Here a value out of range moves to the nearest limit: 25 digits become 20 and 1 becomes 3.
    settings.digits = std::clamp(chosen.digits, 3, 20);
    settings.lineWidth = std::clamp(chosen.lineWidth, 1, 99);
    applyToAllImages();
    RefreshDistanceColour(*this);
    std::string oldName;
    MeasurementDocument* d = overlay ? documentOf(overlay) : nullptr;
    // The dialog must have been opened for one distance, which must still be there, and the new
    // name must be neither empty nor the old one.
    const bool renamed = single && d && chosen.single && !chosen.name.empty() && chosen.name != single->name;
    if (renamed) {
        oldName = single->name;
        single->Rename(chosen.name);
        refreshDistance(overlay, *single);
    }
    // Each change as the command that repeats it.
    if (settings.color != was.color)
        record(colourStatement(settings.color));
    // Only a real change yields a statement: going from 7 digits to 4 records VtDistSetLong(7, 4),
    // where the first number is the attribute for the digits.
    const auto recordLong = [&](int attribute, int before, int after) {
        if (before != after)
            record("VtDistSetLong(" + std::to_string(attribute) + ", " + std::to_string(after) + ")");
    };
    recordLong(3, was.showName ? 1 : 0, settings.showName ? 1 : 0);
    recordLong(4, was.showUnits ? 1 : 0, settings.showUnits ? 1 : 0);
    const std::string face = settings.labelFont.lfFaceName;
    if (face != was.labelFont.lfFaceName)
        record("VtDistSetStr(10, 0, " + quoted(face) + ")");
    recordLong(5, was.labelFont.lfHeight, settings.labelFont.lfHeight);
    recordLong(6, was.labelFont.lfWeight, settings.labelFont.lfWeight);
    recordLong(7, was.digits, settings.digits);
    recordLong(8, was.lineWidth, settings.lineWidth);
    // renamed is true only if both d and single are set, so neither needs another test. The
    // distance is recorded by its index in the set.
    if (renamed)
        record("VtDistSetStr(11, " + std::to_string(d->IndexOf(single)) + ", " + quoted(single->name) + ")");
    if (HWND w = overlay ? overlay->GetOwnerHwnd() : nullptr)
        InvalidateRect(w, nullptr, FALSE);
}

// Makes a feature from a line that is already on the overlay, whose handles 1 and 2 are the two
// ends. adjustEnds is false for restored lines. Null comes back if the overlay has no document,
// the line is null or the document takes no feature.
MeasurementFeature* DistanceTask::addDistance(CkGraphOverlay* overlay, CkGraphObj* line, bool adjustEnds)
{
    MeasurementDocument* d = documentOf(overlay);
    if (!d || !line)
        return nullptr;
    if (adjustEnds)
        setEnds(line, settings.lineEnds);
    const CPoint a = line->GetHandlePoint(1);
    const CPoint b = line->GetHandlePoint(2);
    // The image's calibration is read anew, so the new length does not rest on the one from the
    // last activation.
    d->SetCalibration(CalibrationOf(OpxCalGetSpatial(d->image)));
    MeasurementFeature* f = d->Add(kKindDistanceLine, {{a.x, a.y}, {b.x, b.y}});
    if (!f)
        return nullptr;
    // The binding has to come before refreshDistance, which finds the line through its feature.
    BindObject(line, *f);
    f->SetLabelMode(labelMode());
    f->Recalculate(true);
    f->UpdateLabel(true);
    line->ModifyStyle(0, GOS_LABEL_CENTER);
    refreshDistance(overlay, *f);
    if (overlay->IsSelected(line)) {
        // The line is bound by now, so deselecting it could be recorded as an untagging by the
        // user. The guard's former value is put back, not simply false, so that a caller's own
        // guard stays in force.
        const bool guarded = recordGuard;
        recordGuard = true;
        overlay->Deselect(line);
        recordGuard = guarded;
    }
    d->ComputeStatistics();
    RefreshDistanceToolbar(*this);
    return f;
}

void DistanceTask::deleteDistance(CkGraphOverlay* overlay, CkGraphObj* line)
{
    MeasurementDocument* d = documentOf(overlay);
    // The feature is looked up through the line, so this has to happen before RemoveObj takes the
    // line away. Recording and the toolbar are left to the callers.
    MeasurementFeature* f = d ? FeatureOfObject(*d, line) : nullptr;
    if (line)
        overlay->RemoveObj(line);
    if (f)
        d->Delete(d->IndexOf(f));
    if (d)
        d->ComputeStatistics();
}

int DistanceTask::deleteSelected()
{
    CkGraphOverlay* overlay = overlayOf(activeWindow, false);
    if (!overlay || overlay->GetSelList().empty())
        return 0;
    MeasurementDocument* d = documentOf(overlay);
    const bool guarded = recordGuard;
    recordGuard = true;
    // A copy, because removing a line may change the overlay's own selection list during the loop.
    const std::vector<CkGraphObj*> selected = overlay->GetSelList();
    // Worked out before the loop, while Count still includes the selected distances. With three
    // distances, three selected record MEAS_ALL and two record MEAS_TAG.
    const bool all = d && static_cast<int>(selected.size()) >= d->Count();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        if (isLine(*it))
            deleteDistance(overlay, *it);
    recordGuard = guarded;
    // One statement stands for the whole deletion, since the guard kept the notices of the single
    // lines out of the recording.
    if (!guarded)
        record(all ? "VtDistDelete(MEAS_ALL)" : "VtDistDelete(MEAS_TAG)");
    RefreshDistanceToolbar(*this);
    return 1;
}

int DistanceTask::deleteAll()
{
    CkGraphOverlay* overlay = overlayOf(activeWindow, false);
    MeasurementDocument* d = overlay ? documentOf(overlay) : nullptr;
    if (!d || d->Count() == 0)
        return 0;
    // Runs from the last index down, so that a deletion does not shift the distances still to be
    // visited: a set of three is taken as 2, 1, 0.
    for (int i = d->Count(); i-- > 0;)
        if (MeasurementFeature* f = d->FeatureAt(i))
            deleteDistance(overlay, ObjectOfFeature(overlay, *f));
    record("VtDistDelete(MEAS_ALL)");
    RefreshDistanceToolbar(*this);
    return 1;
}

// Arms drawing or selecting, or with -1 gives up both. The answer is 0, or -7 for an unknown code.
int DistanceTask::setTool(int code)
{
    // A code the tool does not know changes nothing: the other tools keep
    // their mouse tools.
    if (code != -1 && code != kDistTool && code != MEAS_SELECT)
        return -7;
    // The broadcast tells the other tools that this one takes the mouse. suppressToolReset keeps
    // route from answering a TE_IMAGE_CHANGED that arrives meanwhile with setTool(-1). Giving up
    // the tool sends no broadcast.
    if (code != -1) {
        const bool was = suppressToolReset;
        suppressToolReset = true;
        pfx::Request(MainWindow(), REQ_VIEW_OP_BROADCAST, GetClientId());
        suppressToolReset = was;
    }
    drawMode = code == kDistTool;
    selectMode = code == MEAS_SELECT;
    // The modes are already set even if there is no image to arm. onActivate then makes an overlay
    // for the next image activated while a mode is on.
    if (CkGraphOverlay* overlay = overlayOf(activeWindow, true)) {
        if (selectMode) {
            // Choosing the selection tool again while it is armed must not clear what the user has
            // selected.
            if (!selectionArmed) {
                overlay->Deselect(nullptr);
                overlay->SetToolSelection();
            }
            selectionArmed = true;
        } else {
            selectionArmed = false;
            if (drawMode) {
                overlay->Deselect(nullptr);
                overlay->SetTool(RUNTIME_CLASS(CkGraphObjLine), kShapeLine);
            } else {
                overlay->SetToolUnknown();
            }
        }
    }
    RefreshDistanceToolbar(*this);
    return 0;
}

void DistanceTask::dropImage(CORIMG image)
{
    const auto it = m_images.find(image);
    if (it == m_images.end())
        return;
    void* none = nullptr;
    CorImgSetLocalData(image, &none, static_cast<LONG>(sizeof none), kDistanceOverlayTag, -1);
    // currentSet is a bare pointer into the document that the erase below destroys, so it has to
    // be reset first.
    if (currentSet == it->second.document.get())
        currentSet = nullptr;
    // The overlay is deleted by hand, while the document goes with its map entry.
    delete it->second.overlay;
    m_images.erase(it);
}

void DistanceTask::dropAll()
{
    // dropImage erases the entry, which would invalidate a loop iterator, so each round starts
    // from the first entry left.
    while (!m_images.empty())
        dropImage(m_images.begin()->first);
}

// ---- Stored distances ---------------------------------------------------------------------

DistanceBlock DistanceTask::blockOf(CORIMG image)
{
    DistanceBlock block;
    block.colour = settings.color;
    block.font = settings.labelFont;
    CkGraphOverlay* overlay = overlayOfImage(image);
    // The font comes from the image's own template, because restore may have given it the font
    // stored in a file. The settings' font stays if there is no template.
    if (CkGraphObj* line = overlay ? defaultLine(overlay) : nullptr)
        if (CkGraphObjText* label = line->GetLabelObj())
            label->GetLogfont(block.font);
    const MeasurementDocument* d = documentOf(image);
    for (int i = 0; d && i < d->Count(); ++i) {
        const MeasurementFeature& f = *d->FeatureAt(i);
        // The ends are read from the line on the overlay, not from the feature's points; a feature
        // without a line is left out of the block.
        if (CkGraphObj* o = ObjectOfFeature(overlay, f)) {
            const CPoint a = o->GetHandlePoint(1), b = o->GetHandlePoint(2);
            block.lines.push_back({{a.x, a.y}, {b.x, b.y}});
        }
    }
    return block;
}

void DistanceTask::restore(HWND window, CORIMG image, const DistanceBlock& block)
{
    CkGraphOverlay* overlay = overlayOfImage(image);
    if (!overlay)
        overlay = makeOverlay(image, window);
    if (!overlay)
        return;
    // A stored colour becomes the setting for all open images, not just this one. Values above
    // 0xFFFFFF are ignored.
    if (block.colour != settings.color && block.colour <= 0xFFFFFF) {
        settings.color = block.colour;
        applyToAllImages();
        RefreshDistanceColour(*this);
    }
    if (block.hasFont)
        if (CkGraphObj* line = defaultLine(overlay))
            if (CkGraphObjText* label = line->GetLabelObj())
                label->SetLogfont(block.font);
    for (const DistanceLine& l : block.lines) {
        CkGraphObj* line = overlay->CreateObj(RUNTIME_CLASS(CkGraphObjLine), kShapeLine, TRUE);
        if (!line)
            break;
        // Notices are off while the line is built. Otherwise OVN_CREATED could add the distance in
        // onNotify and addDistance would add it again below. They are switched back on afterwards,
        // since later moves must be reported for the length to follow.
        line->ModifyStyle(GOS_NOTIFY, 0);
        overlay->AddObj(line);
        line->MoveHandleTo(1, CPoint(l.start.x, l.start.y), FALSE, FALSE);
        line->MoveHandleTo(2, CPoint(l.end.x, l.end.y), FALSE, FALSE);
        line->CreationDone(TRUE);
        line->ModifyStyle(0, GOS_NOTIFY);
        addDistance(overlay, line, false);
    }
    overlay->OnActivateView(TRUE);
}

int DistanceTask::onFileIo(WPARAM kind, LPARAM ioRecord)
{
    const auto* io = reinterpret_cast<const DOCFILEIO*>(ioRecord);
    // Handles only the workspace and TIFF kinds, and no records for single frames. All paths
    // answer 0, so a failure here is not passed on through the result.
    if (!io || io->perFrame || (kind != DOCFILEIO_WORKSPACE && kind != DOCFILEIO_TIFF))
        return 0;
    const CORIMG image = io->image;
    const bool workspace = kind == DOCFILEIO_WORKSPACE;
    if (io->writing) {
        // An image without an overlay writes nothing, while one whose overlay holds no distances
        // still writes its colour and font.
        if (!overlayOfImage(image))
            return 0;
        const std::vector<uint8_t> bytes = EncodeDistanceBlock(blockOf(image));
        if (workspace)
            StdDocWriteStream(io->window, io->handle, kDistanceStream, bytes.data(), static_cast<LONG>(bytes.size()));
        else
            StdFileWriteTag(0, io->handle, kDistanceTag, bytes.data(), static_cast<LONG>(bytes.size()));
        return 0;
    }
    const LONG size = workspace ? StdDocGetStreamSize(io->window, io->handle, kDistanceStream)
                                : StdFileGetTagSize(0, io->handle, kDistanceTag);
    // No stored block is the ordinary case and is passed over without a message.
    if (size <= 0)
        return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const LONG read = workspace ? StdDocReadStream(io->window, io->handle, kDistanceStream, bytes.data(), size)
                                : StdFileReadTag(0, io->handle, kDistanceTag, bytes.data(), size);
    if (!read)
        return 0;
    // The image may not be in a window yet. The null is passed on, and overlayOf attaches the
    // overlay later.
    HWND window = nullptr;
    for (const pfx::ImageWindow& w : pfx::ImageWindows(MainWindow()))
        if (w.image == image)
            window = w.window;
    DistanceBlock block;
    std::string why;
    // The block is decoded in full before anything is restored, so one that fails to decode leaves
    // the image as it was and is only reported.
    if (!DecodeDistanceBlock(bytes.data(), bytes.size(), block, why)) {
        sayDropped(MainWindow(), window, image, why);
        return 0;
    }
    restore(window, image, block);
    return 0;
}

// ---- Events -------------------------------------------------------------------------------

int DistanceTask::ClientProc(HWND window, int, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    if (event == WM_KEYDOWN && flag == 1)
        return 0;
    if (event == TE_APP_EXIT)
        return 0;
    // route and its handlers read the window and flag from these members. A handler that sets
    // eventHandled makes the answer 1, whatever route returned.
    eventWindow = window;
    eventFlag = flag;
    eventHandled = false;
    const int result = route(event, wParam, lParam);
    return eventHandled ? 1 : result;
}

void DistanceTask::onActivate(LPARAM lParam)
{
    if (reinterpret_cast<HWND>(lParam) != eventWindow) {
        // The window giving up the activation: its overlay hands the
        // pointer on, so that the image activated next (this one again
        // among them) takes the armed tool.
        if (CkGraphOverlay* overlay = overlayOf(eventWindow, false))
            overlay->OnActivateView(FALSE);
        return;
    }
    activeWindow = eventWindow;
    CkGraphOverlay* overlay = overlayOf(activeWindow, false);
    if (!overlay) {
        // Without an armed tool, activating an image does not give it an overlay; one is made only
        // when there is a tool to hand to it.
        if (!drawMode && !selectMode) {
            currentSet = nullptr;
            RefreshDistanceToolbar(*this);
            return;
        }
        overlay = overlayOf(activeWindow, true);
        if (!overlay)
            return;
    }
    // The calibration may have changed while another window was active, so the lengths are brought
    // up to date before the toolbar is refreshed.
    currentSet = documentOf(overlay);
    if (currentSet)
        refreshCalibration(*currentSet);
    RefreshDistanceToolbar(*this);
    overlay->OnActivateView(TRUE);
}

int DistanceTask::onNotify(LPARAM notice)
{
    if (!notice)
        return 0;
    const auto& n = *reinterpret_cast<const OverlayNotify*>(notice);
    // Notices from overlays of another kind, or from one no longer in m_images, are left
    // unanswered with 0.
    if (!n.pOverlay || !n.pOverlay->IsOvrKindOf(kDistanceOverlayKind) || !documentOf(n.pOverlay))
        return 0;
    CkGraphOverlay* overlay = n.pOverlay;
    MeasurementDocument& d = *documentOf(overlay);
    CkGraphObj* object = n.pObj;
    MeasurementFeature* f = object ? FeatureOfObject(d, object) : nullptr;
    switch (n.hdr.code) {
    case OVN_SELECTED:
        if (object && !object->IsStyle(GOS_VISIBLE))
            overlay->Deselect(object);
        else if (f && selectMode)
            record("VtDistTag(" + std::to_string(d.IndexOf(f)) + ", 1)");
        return 1;
    case OVN_DESELECTED:
        if (f)
            record("VtDistTag(" + std::to_string(d.IndexOf(f)) + ", 0)");
        return 1;
    case OVN_CREATED:
        // A distance drawn with the mouse: the data collector takes the
        // distances again.
        if (object && !f && isLine(object) && addDistance(overlay, object, true))
            DistancesChanged();
        return 1;
    case OVN_DELKEY:
        if (object)
            deleteDistance(overlay, object);
        return 1;
    case OVN_MOVING:
    case OVN_HANDLEMOVING:
    case OVN_MOVED:
    case OVN_HANDLEMOVED: {
        // In drawing mode the line is measured once, at OVN_CREATED, so its moves are ignored
        // until then.
        if (drawMode || !f || !object)
            return 1;
        const bool final = n.hdr.code == OVN_MOVED || n.hdr.code == OVN_HANDLEMOVED;
        if (final)
            setEnds(object, kDistToolLineEnding);
        else
            setEnds(object, settings.lineEnds);
        const CPoint a = object->GetHandlePoint(1), b = object->GetHandlePoint(2);
        // The points have to be set first: the length is calculated from them, the label text from
        // the length, and the overlay's label from that text.
        f->points = {{a.x, a.y}, {b.x, b.y}};
        f->Recalculate(true);
        f->UpdateLabel(true);
        refreshDistance(overlay, *f);
        d.ComputeStatistics();
        if (HWND w = overlay->GetOwnerHwnd())
            InvalidateRect(w, nullptr, FALSE);
        return 1;
    }
    default:
        return 0;
    }
}

int DistanceTask::route(UINT event, WPARAM wParam, LPARAM lParam)
{
    const HWND main = MainWindow();
    switch (event) {
    case WM_ENABLE:
        if (dialog)
            ShowDistanceDialog(dialog, DistanceDialogVisible(dialog));
        return 0;
    case WM_MDIACTIVATE:
        onActivate(lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
        CkGraphOverlay* overlay = overlayOf(activeWindow ? activeWindow : eventWindow, false);
        // Mouse events count only in the window that owns the active overlay, so moving over
        // another image does not disturb it.
        if (!overlay || overlay->GetOwnerHwnd() != eventWindow)
            return 0;
        const auto keys = static_cast<UINT>(wParam);
        const CPoint p = pointOf(lParam);
        const BOOL handled = event == WM_LBUTTONDOWN ? overlay->OnLButtonDown(keys, p)
            : event == WM_LBUTTONUP                  ? overlay->OnLButtonUp(keys, p)
                                                     : overlay->OnMouseMove(keys, p);
        eventHandled = handled != FALSE;
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        // The double click is claimed only if something is selected; otherwise the answer stays 0.
        if (CkGraphOverlay* overlay = overlayOf(eventWindow, false); overlay && !overlay->GetSelList().empty()) {
            eventHandled = true;
            showProperties(overlay);
        }
        return 0;
    case WM_SETCURSOR: {
        CkGraphOverlay* overlay = overlayOf(eventWindow, false);
        return overlay && overlay->OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam)) ? 1 : 0;
    }
    case WM_PAINT:
        if (eventFlag == 1)
            if (CkGraphOverlay* overlay = overlayOf(eventWindow, false))
                if (HDC dc = GetDC(eventWindow)) {
                    overlay->Draw(dc, GOD_WINDOW);
                    ReleaseDC(eventWindow, dc);
                }
        return 0;
    case WM_KEYDOWN:
        // The delete key works only while the dialog exists and the active image has a set of
        // distances.
        if (wParam == VK_DELETE && dialog && currentSet) {
            deleteSelected();
            selectMode = false;
            setTool(MEAS_SELECT);
            eventHandled = true;
        }
        return 0;
    case WM_NOTIFY:
        return onNotify(lParam);
    case TE_IMAGE_CLOSED: {
        const CORIMG image = imageOfWindow(main, eventWindow);
        // A count of 1 stands for the window now closing, so the dialog goes with the last image.
        if (pfx::ImageWindowCount(main) == 1)
            DestroyDistanceDialog(dialog);
        if (image >= 0)
            dropImage(image);
        // Cleared so that no dead handle is kept; overlayOf takes null as the active window.
        if (activeWindow == eventWindow)
            activeWindow = nullptr;
        return 0;
    }
    case TE_RELAY_A:
    case TE_DRAW_OVERLAY: {
        const auto* draw = reinterpret_cast<const DrawRecord*>(lParam);
        if (!draw || !draw->dc)
            return 0;
        // A relayed event carries its own code in the low 16 bits, and relayed events other than
        // drawing are ignored. The device context belongs to the sender and is not released here.
        if (event == TE_RELAY_A && static_cast<uint16_t>(draw->code) != TE_DRAW_OVERLAY)
            return 0;
        if (CkGraphOverlay* overlay = overlayOf(eventWindow, false))
            overlay->Draw(draw->dc, GOD_SCALED);
        return 0;
    }
    case TE_DOC_FILE_IO:
        return onFileIo(wParam, lParam);
    case TE_IMAGE_CHANGED:
        // Gives up the tool only when another client sent the event and a tool is armed; this
        // client's own id is ignored.
        if (!suppressToolReset && static_cast<int>(wParam) != GetClientId() && (drawMode || selectMode))
            setTool(-1);
        return 0;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kDistanceHelpContext);
        return 0;
    default:
        return 0;
    }
}

// ---- What the collector and the reports read ----------------------------------------------

std::vector<ImageDistance> DistancesOfImage(int32_t image)
{
    std::vector<ImageDistance> list;
    // Asking does not create the task. Without a task or a set for the image, the loop is skipped
    // and the list stays empty.
    const DistanceTask* t = TheDistanceTask(false);
    const MeasurementDocument* d = t ? t->documentOf(image) : nullptr;
    for (int i = 0; d && i < d->Count(); ++i) {
        const MeasurementFeature& f = *d->FeatureAt(i);
        ImageDistance item;
        item.name = f.name;
        item.length = f.values[MDATA_LEN];
        item.units = f.calibration.unit;
        if (f.points.size() >= 2) {
            item.start = f.points[0];
            item.end = f.points[1];
        }
        list.push_back(std::move(item));
    }
    return list;
}

std::vector<ImageDistance> DistancesOfActiveImage()
{
    const DistanceTask* t = TheDistanceTask(false);
    return t ? DistancesOfImage(pfx::ActiveImage(t->MainWindow())) : std::vector<ImageDistance> {};
}

int DistanceSignificantDigits()
{
    const DistanceTask* t = TheDistanceTask(false);
    // Without a task the answer is 7, the same default that ReadDistanceSettings uses.
    return t ? t->settings.digits : 7;
}

// False means that there is no task. True with hasSet false means that the active image has no
// set, and true with hasSet and no items means that its set is empty.
bool ActiveImageDistances(DistanceList& list)
{
    list = DistanceList {};
    const DistanceTask* t = TheDistanceTask(false);
    if (!t)
        return false;
    list.showUnits = t->settings.showUnits;
    list.commaDecimal = t->commaDecimal;
    const MeasurementDocument* d = t->documentOf(pfx::ActiveImage(t->MainWindow()));
    if (!d)
        return true;
    list.hasSet = true;
    list.frame = d->frame;
    for (int i = 0; i < d->Count(); ++i) {
        const MeasurementFeature& f = *d->FeatureAt(i);
        DistanceItem item;
        item.name = f.name;
        item.length = f.values[MDATA_LEN];
        // The length as the label writes it, without the leading blank.
        const std::string text = f.ValueText(MDATA_LEN);
        // Takes off one blank at most: " 12.5" becomes "12.5", and an empty text is not indexed.
        item.lengthText = text.empty() || text[0] != ' ' ? text : text.substr(1);
        item.unit = f.UnitText();
        if (f.points.size() >= 2) {
            item.from = {static_cast<LONG>(f.points[0].x), static_cast<LONG>(f.points[0].y)};
            item.to = {static_cast<LONG>(f.points[1].x), static_cast<LONG>(f.points[1].y)};
        }
        list.items.push_back(std::move(item));
    }
    return true;
}

} // namespace vtmsur

namespace {

int distanceEvent(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // An event does not create the task, so the pointer may be null. The lookup also drops a task
    // whose main window is gone.
    vtmsur::DistanceTask* task = vtmsur::TheDistanceTask(false);
    const int result
        = pfx::TaskEvent(task, window, slot, flag, event, wParam, lParam, [] { vtmsur::DropDistanceTask(); });
    return result;
}

} // namespace

PFX_CLIENT_PROC_BODY(DistanceClientProc)
{
    return distanceEvent(window, slot, flag, event, wParam, lParam);
}
