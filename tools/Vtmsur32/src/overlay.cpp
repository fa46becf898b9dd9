// The overlay of each image window, which draws the image's measurement
// features, and the binding of features to the objects that draw them.
#include "measdialog.h"
#include "meastools.h"

#include "corimg.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

namespace vtmsur {

namespace {

// The overlay the image's tag names, when it is one of the task's.
CkGraphOverlay* attached(MeasurementTask& task, CORIMG image)
{
    // The image carries the overlay as a raw pointer under kOverlayTag. The pointer is only
    // compared with the overlays the task holds and is not followed before a match, so a leftover
    // or foreign value gives null instead of a bad access. The size test comes first because the
    // data is copied into a variable of exactly one pointer.
    if (image < 0)
        return nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, kOverlayTag, &size) != 0 || size != static_cast<LONG>(sizeof(void*)))
        return nullptr;
    void* pointer = nullptr;
    if (CorImgGetData(image, kOverlayTag, &pointer) != 0 || !pointer)
        return nullptr;
    for (const auto& [owner, overlay] : task.overlays)
        if (overlay == pointer)
            return overlay;
    return nullptr;
}

// `recalc` is TRUE for an overlay already in use and FALSE for one just being set up, which holds
// no features yet.
void setZoom(MeasurementTask& task, CkGraphOverlay* overlay, HWND window, BOOL recalc)
{
    overlay->SetZoom(pfx::WindowZoomPercent(task.MainWindow(), window), recalc);
}

} // namespace

// Finds the active image's overlay or, with `create`, builds it, and makes its window and document
// the task's current ones. The result is null without an active image, without an overlay when
// none may be created, and when memory runs out.
CkGraphOverlay* ActiveOverlay(MeasurementTask& task, bool create)
{
    const HWND main = task.MainWindow();
    const CORIMG image = pfx::ActiveImage(main);
    if (image < 0)
        return nullptr;
    const HWND window = pfx::ActiveWindow(main);
    if (CkGraphOverlay* overlay = attached(task, image)) {
        task.currentWindow = window;
        setZoom(task, overlay, window, TRUE);
        // Even for an existing overlay this goes through documentFor, which also compares the
        // document's calibration with the image's and recalculates on a difference.
        task.currentDocument = task.documentFor(image, true);
        return overlay;
    }
    if (!create || !window)
        return nullptr;
    // The document is made first and stays with the task if the overlay then fails; a later call
    // finds it again.
    MeasurementDocument* document = task.documentFor(image, true);
    auto* overlay = new (std::nothrow) CkGraphOverlay(kOverlayKind, nullptr);
    if (!document || !overlay) {
        delete overlay;
        Warn(task, kTextOutOfMemory);
        return nullptr;
    }
    overlay->SetAllowEmpty(TRUE);
    // The overlay needs its window before the zoom is set and the view activated, and the default
    // objects are prepared on the finished view.
    overlay->OnInitialUpdate(window, &MeasurePointConvert);
    setZoom(task, overlay, window, FALSE);
    overlay->OnActivateView(TRUE);
    PrepareDefaultObjects(task, overlay);
    void* pointer = overlay;
    // What is stored is the pointer's own value, hence the address of a local variable and the
    // size of one pointer. The overlay joins the task's map only after this succeeds; on failure
    // it is deleted here, while nothing else refers to it.
    if (CorImgSetLocalData(image, &pointer, static_cast<LONG>(sizeof pointer), kOverlayTag, -1) != 0) {
        delete overlay;
        Warn(task, kTextOutOfMemory);
        return nullptr;
    }
    // From here on the map entry keeps the overlay, and DropOverlay is what deletes it.
    task.overlays[image] = overlay;
    task.currentWindow = window;
    task.currentDocument = document;
    return overlay;
}

// Looks up without creating: an event in an image that has no overlay yields null.
CkGraphOverlay* OverlayOfEventWindow(MeasurementTask& task)
{
    if (!task.eventWindow)
        return nullptr;
    CkGraphOverlay* overlay = attached(task, pfx::WindowImage(task.MainWindow(), task.eventWindow));
    if (!overlay)
        return nullptr;
    // An overlay without an owner window is attached to the one the event came from, and its
    // objects are invalidated so that they are drawn there.
    if (!overlay->GetOwnerHwnd()) {
        overlay->OnInitialUpdate(task.eventWindow, &MeasurePointConvert);
        overlay->InvalObjAll();
    }
    setZoom(task, overlay, task.eventWindow, TRUE);
    return overlay;
}

// Takes away the overlay together with the image's document and rows. An image without an overlay
// returns early and keeps its document. `image` is taken by value, so it stays good after the map
// entry it may have come from is erased.
void DropOverlay(MeasurementTask& task, CORIMG image)
{
    const auto it = task.overlays.find(image);
    if (it == task.overlays.end())
        return;
    void* none = nullptr;
    // The tag is emptied first, so that attached() no longer finds a pointer that is about to be
    // deleted.
    CorImgSetLocalData(image, &none, static_cast<LONG>(sizeof none), kOverlayTag, -1);
    CkGraphOverlay* overlay = it->second;
    task.overlays.erase(it);
    // Compared before forgetImage, which destroys the document; afterwards currentDocument would
    // point at freed memory and could not be matched.
    if (task.currentDocument == task.documentOf(image))
        task.currentDocument = nullptr;
    task.forgetImage(image);
    delete overlay;
}

CkGraphOverlay* OverlayOfImage(MeasurementTask& task, CORIMG image)
{
    const auto it = task.overlays.find(image);
    return it != task.overlays.end() ? it->second : nullptr;
}

// Searches by address and answers with the document of the image the overlay is listed under. The
// lookup neither creates a document nor refreshes its calibration.
MeasurementDocument* DocumentOf(MeasurementTask& task, const CkGraphOverlay* overlay)
{
    for (const auto& [image, o] : task.overlays)
        if (o == overlay)
            return task.documentOf(image);
    return nullptr;
}

CkGraphOverlay* OverlayOf(MeasurementTask& task, const MeasurementDocument* document)
{
    return document ? OverlayOfImage(task, document->image) : nullptr;
}

// The object's user data holds the feature's id, as BindObject put it there.
MeasurementFeature* FeatureOfObject(const MeasurementDocument& document, const CkGraphObj* object)
{
    return object ? document.FindById(static_cast<int>(object->GetUserData())) : nullptr;
}

// `which` is 0 or 1; the second slot serves the other line of a thickness feature. An id of 0
// means that no object is bound.
CkGraphObj* ObjectOfFeature(CkGraphOverlay* overlay, const MeasurementFeature& feature, int which)
{
    if (!overlay || which < 0 || which > 1 || feature.objectIds[which] == 0)
        return nullptr;
    return overlay->GetObjectA(feature.objectIds[which]);
}

// Ties the two both ways, as FeatureOfObject reads the user data and ObjectOfFeature the id.
// Setting one without the other would let drawing and measuring disagree.
void BindObject(CkGraphObj* object, MeasurementFeature& feature, int which)
{
    if (!object || which < 0 || which > 1)
        return;
    object->SetUserData(static_cast<DWORD>(feature.id));
    feature.objectIds[which] = object->GetID();
}

void CopyObjectPoints(const CkGraphObj* object, MeasurementFeature& feature)
{
    if (!object)
        return;
    auto* o = const_cast<CkGraphObj*>(object);
    std::vector<Point> points;
    const bool circle = o->IsKindOf(RUNTIME_CLASS(CkGraphObjCircle2Point));
    // Lines are kept out of the box case because corners lose the direction: a line from (10, 0)
    // to (0, 10) has the box (0, 0) to (10, 10), which is the other diagonal.
    if (circle || (o->IsKindOf(RUNTIME_CLASS(CkGraphObjRectBase)) && !o->IsKindOf(RUNTIME_CLASS(CkGraphObjLine)))) {
        // A box or circle: its bounding box's corners.
        const CRect box = o->GetBoundRect();
        points = {{box.left, box.top}, {box.right, box.bottom}};
        // For anything but a circle, two handle points replace the box corners just taken.
        if (!circle) {
            const CPoint a = o->GetHandlePoint(1);
            const CPoint b = o->GetHandlePoint(5);
            points = {{a.x, a.y}, {b.x, b.y}};
        }
    } else {
        std::vector<CPoint> all;
        o->GetPointArray(all);
        points.reserve(all.size());
        for (const CPoint& p : all)
            points.push_back({p.x, p.y});
    }
    feature.points = std::move(points);
    // Only polygon objects say whether they are closed; for the others the feature's flag is left
    // as it is.
    if (o->IsKindOf(RUNTIME_CLASS(CkGraphObjPoly)))
        feature.closed = static_cast<CkGraphObjPoly*>(o)->GetConnect() != FALSE;
}

namespace {

// A range test, so the three thickness kinds must stay next to each other in the enumeration, with
// no other kind between them.
bool isThickness(const MeasurementFeature& feature)
{
    return feature.kind >= kKindHThickness && feature.kind <= kKindCThickness;
}

void showLabel(MeasurementTask& task, CkGraphObj* object, const std::string& text, bool hiddenByFeature)
{
    if (!object)
        return;
    // A label position is given only where there is none, so one already chosen for the object is
    // kept.
    if (!object->IsStyle(GOS_LABEL_MASK))
        object->ModifyStyle(0, GOS_LABEL_CENTER);
    CkGraphObjText* label = object->GetLabelObj();
    if (!label)
        return;
    GiveLabelLook(task, label);
    // The order counts: the text decides the label's size, and the size decides where it is
    // placed.
    label->SetText(text.c_str(), TRUE);
    label->RectAutoSize(nullptr, TRUE);
    object->RepositionLabel();
    // An empty text or an invisible object hides the label too. ModifyStyle takes the styles to
    // remove and then those to add, so the same flag goes into one place or the other.
    const bool hidden = hiddenByFeature || text.empty() || !object->IsStyle(GOS_VISIBLE);
    object->ModifyStyle(hidden ? 0 : GOS_LABELHIDDEN, hidden ? GOS_LABELHIDDEN : 0);
}

} // namespace

void ShowFeatureLabel(MeasurementTask& task, CkGraphOverlay* overlay, MeasurementFeature& feature)
{
    CkGraphObj* object = ObjectOfFeature(overlay, feature);
    if (!object)
        return;
    if (!isThickness(feature)) {
        showLabel(task, object, feature.label, feature.labelHidden);
        return;
    }
    // The thinnest place's line hidden in the mode of the thickest alone
    // shows no label either.
    showLabel(task, object, feature.label, feature.labelHidden);
    showLabel(task, ObjectOfFeature(overlay, feature, 1), feature.secondLabel, feature.labelHidden);
}

void ShowThicknessLines(MeasurementTask& task, CkGraphOverlay* overlay, MeasurementFeature& feature)
{
    if (!isThickness(feature))
        return;
    const ToolState* s = task.state(false);
    const int mode = s ? s->options.thicknessMode : 0;
    CkGraphObj* lines[2] = {ObjectOfFeature(overlay, feature, 0), ObjectOfFeature(overlay, feature, 1)};
    // Mode 0 shows the first line alone, mode 1 the second alone, and any other value both.
    // Without a tool state the mode counts as 0.
    const bool shown[2] = {mode != 1, mode != 0};
    for (int i = 0; i < 2; ++i)
        if (lines[i])
            lines[i]->ModifyStyle(shown[i] ? 0 : GOS_VISIBLE, shown[i] ? GOS_VISIBLE : 0);
    // Must follow the visibility change, because showLabel hides the label of an object that lacks
    // GOS_VISIBLE.
    ShowFeatureLabel(task, overlay, feature);
}

void ApplyDisplaySettings(MeasurementTask& task, CkGraphOverlay* overlay, CkGraphObj* object)
{
    if (!overlay || !object)
        return;
    object->SetPenColor(ColourOfShape(task, object->GetShape(), object->GetPenColor()));
    object->SetPenWidth(LineWidthOf(task));
}

void MeasurePointConvert(HWND view, POINT* points, int count, BOOL toWindow, UINT flags)
{
    ImageWindowPointConvert(view, points, count, toWindow, flags);
}

void DropAllOverlays(MeasurementTask& task)
{
    // Takes the first entry anew each time, since DropOverlay erases it and an iterator kept
    // across the call would be invalid. Every pass removes one entry, so the loop ends.
    while (!task.overlays.empty())
        DropOverlay(task, task.overlays.begin()->first);
}

void Beep()
{
    MessageBeep(MB_ICONWARNING);
}

namespace {

// The tool's own texts of its messages.
const char* toolText(int id)
{
    // Ids with a text of the tool's own are answered here; the others are passed to MeasText.
    switch (id) {
    case kTextCaption:
        return "ﾏﾆｭｱﾙ測定";
    case kTextOutOfMemory:
        return "メモリ不足です";
    case 10057:
        return "間隔を測定するには画像内に2つ以上の図形が必要です";
    case 10058:
        return "角度を測定するには画像内に2本以上の直線が必要です";
    case 10059:
        return "幅を測定するには画像内に2つ以上の輪郭か直線が必要です";
    case 10065:
        return "2点間では幅は測定できません";
    case 10066:
        return "画像上に値を表示するには1つ以上の図形が必要です";
    default:
        return MeasText(id);
    }
}

} // namespace

void Warn(MeasurementTask& task, int textId)
{
    WarnText(task, toolText(textId));
}

void WarnText(MeasurementTask& task, const std::string& text)
{
    // While a macro runs the box is a beep, the words go to the error
    // output, and the operation goes on as after the box.
    const ToolState* s = task.state(false);
    // The state's mark is set during an outline import as well, so an object that cannot be made
    // does not open a box for each failure.
    if ((s && s->macroRunning) || pfx::MacroRunning(task.MainWindow())) {
        Beep();
        std::fprintf(stderr, "%s: %s\n", toolText(kTextCaption), text.c_str());
        return;
    }
    pfx::Message(task.MainWindow(), task.MainWindow(), toolText(kTextCaption), text, MB_OK | MB_ICONEXCLAMATION);
}

bool RecordsStatements(MeasurementTask& task)
{
    // Looks at the state without creating it. With none there is no macro mark, and TemplatesIdle
    // alone decides.
    const ToolState* s = task.state(false);
    return !(s && s->macroRunning) && TemplatesIdle(task);
}

void RecordStatement(MeasurementTask& task, const std::string& statement)
{
    if (!RecordsStatements(task))
        return;
    pfx::Record(task.MainWindow(), statement, MACRO_KIND_PLAIN);
}

} // namespace vtmsur
