// Outline files of the measurement tool (outlinefiles.h): the features
// turned into outline objects and back.  A loaded object is made into an
// overlay object on the active image and handed to the creation rule with
// the tool of its type current, as though drawn with it; the re-creation's
// naming state gives the feature the object's name.
#include "outlinefiles.h"

#include "meastools.h"

#include "kspfx/host.h"

#include <ksovr50.h>
#include <vtsys/commdlg.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace vtmsur {

namespace {

// The file dialogs' texts: the filters' names and the titles.
constexpr const char* kMeasurementFilesText = "測定設定ﾌｧｲﾙ";
constexpr const char* kOutlineFilesText = "ｱｳﾄﾗｲﾝﾌｧｲﾙ";
// Begins with a bar because it is appended straight after the outline filter, and ends with two so
// that the finished list closes with two terminators once the bars are replaced.
constexpr const char* kAllFilesText = "|すべてのﾌｧｲﾙ (*.*)|*.*||";
constexpr const char* kLoadTitle = "図形をロード";
constexpr const char* kSaveTitle = "図形を保存";

// The points of an object, capped at the format's limit.
std::vector<Point> objectPoints(CkGraphObj* object)
{
    // The toolkit hands over the whole point list, so the cap is applied while copying: points
    // past kOutlineMaxPoints are dropped from the end and the order is kept.
    std::vector<CPoint> all;
    object->GetPointArray(all);
    std::vector<Point> points;
    points.reserve(std::min(all.size(), static_cast<size_t>(kOutlineMaxPoints)));
    for (size_t i = 0; i < all.size() && i < static_cast<size_t>(kOutlineMaxPoints); ++i)
        points.push_back({all[i].x, all[i].y});
    return points;
}

// The outline of one feature: false for a kind without an outline form.
bool outlineOf(const MeasurementFeature& feature, CkGraphObj* object, OutlineObject& out)
{
    // Bounds and name are filled in before the kind is looked at, as the circle case builds its
    // points from the bounds. After a false result `out` is therefore half filled and must be
    // thrown away, as FeaturesToOutlines does.
    const CRect box = object->GetBoundRect();
    out.bounds = {box.left, box.top, box.right, box.bottom};
    out.name = OutlineName(feature.name);
    switch (feature.kind) {
    case kKindPoint: {
        const std::vector<Point> p = objectPoints(object);
        if (p.empty())
            return false;
        out.type = kOutlineLine;
        // A point goes out as a line of no length: (5, 7) becomes (5, 7), (5, 7). importObject
        // goes by the outline type alone, so it comes back as a line feature and not as a point.
        out.points = {p[0], p[0]};
        return true;
    }
    case kKindLine:
    case kKindBestFitLine:
    case kKindDistance:
    case kKindHThickness:
    case kKindVThickness:
    case kKindCThickness: {
        std::vector<Point> p = objectPoints(object);
        if (p.size() < 2)
            return false;
        // Just the first two points are kept, since a line outline is a single segment; an object
        // with fewer was refused above.
        p.resize(2);
        out.type = kOutlineLine;
        out.points = std::move(p);
        return true;
    }
    case kKindRect: {
        std::vector<Point> p = objectPoints(object);
        if (p.size() < 4)
            return false;
        p.resize(4);
        // The first corner is repeated to close the ring, so corners A, B, C, D are written as the
        // five points A, B, C, D, A. The resize before it matters: with more than four points the
        // repeated corner would not follow D.
        p.push_back(p[0]);
        out.type = kOutlinePolygon;
        out.points = std::move(p);
        return true;
    }
    case kKindCircle:
    case kKindBestFitCircle:
        out.type = kOutlinePolygon;
        // A circle has no outline type of its own here. It is written as a polygon worked out from
        // its bounding box, so loading it again gives a polygon feature.
        out.points = CircleOutline(out.bounds);
        return true;
    case kKindTrace:
    case kKindBestFitArc:
    case kKindPolygon:
        // Only the polygon kind is written closed; traces and fitted arcs stay open and return as
        // traces.
        out.type = feature.kind == kKindPolygon ? kOutlinePolygon : kOutlinePolyline;
        out.points = objectPoints(object);
        return true;
    default:
        return false;
    }
}

// The state an import changes, put back when it ends: the armed tool, its
// measurement and collected features, the naming and re-creation mode,
// and the macro mark (the features of an import record nothing of their
// own: the load's statement makes them again).
class ImportScope {
public:
    // Collected features and the pending name are moved out, not copied, so the tool's state holds
    // unspecified values until they are set again. That is why collected is cleared at once, while
    // pendingName is assigned for each object before the creation rule runs. The macro mark also
    // turns the boxes of WarnText into beeps, so an import does not stop for an answer.
    explicit ImportScope(ToolState& s)
        : m_s(s)
        , m_tool(s.currentTool)
        , m_measure(s.currentMeasure)
        , m_collected(std::move(s.collected))
        , m_mode(s.recreationMode)
        , m_name(std::move(s.pendingName))
        , m_macro(s.macroRunning)
    {
        s.collected.clear();
        s.recreationMode = 2;
        s.macroRunning = true;
    }
    // Runs on every way out of the enclosing block, so an early return or an exception cannot
    // leave the import's tool or macro mark behind. The ToolState must outlive the scope, as only
    // a reference is held.
    ~ImportScope()
    {
        m_s.currentTool = m_tool;
        m_s.currentMeasure = m_measure;
        m_s.collected = std::move(m_collected);
        m_s.recreationMode = m_mode;
        m_s.pendingName = std::move(m_name);
        m_s.macroRunning = m_macro;
    }
    ImportScope(const ImportScope&) = delete;
    ImportScope& operator=(const ImportScope&) = delete;

private:
    ToolState& m_s;
    int m_tool;
    int m_measure;
    std::vector<int> m_collected;
    int m_mode;
    std::string m_name;
    bool m_macro;
};

// Makes the features of one object; whether one was made.
bool importObject(MeasurementTask& task, CkGraphOverlay& overlay, ToolState& s, const OutlineObject& o)
{
    const std::vector<Point>& p = o.points;
    // Arms the tool of the object's type with the measurement last chosen for that kind. Clearing
    // the collected features keeps what an earlier object left there from being joined with this
    // one. `kind` indexes currentMeasures directly, so it must be a valid kind.
    const auto use = [&](int kind) {
        s.currentTool = kind;
        s.currentMeasure = s.currentMeasures[static_cast<size_t>(kind)];
        s.collected.clear();
        s.pendingName = o.name;
    };
    switch (o.type) {
    case kOutlineLine:
        if (p.size() < 2)
            return false;
        use(kKindLine);
        if (CkGraphObj* line = PlacedSegment(overlay, RUNTIME_CLASS(CkGraphObjLine), p[0], p[1]))
            return CreationRule(task, line) != nullptr;
        return false;
    case kOutlineTwoLines: {
        if (p.size() < 4)
            return false;
        // Called once for both lines: a second call between them would clear what the first line
        // left among the collected features, and the angle needs the two together. Points 0 and 1
        // make the first line, 2 and 3 the second.
        use(kKindAngle);
        CkGraphObj* first = PlacedSegment(overlay, RUNTIME_CLASS(CkGraphObjLine), p[0], p[1]);
        if (!first || !CreationRule(task, first))
            return false;
        CkGraphObj* second = PlacedSegment(overlay, RUNTIME_CLASS(CkGraphObjLine), p[2], p[3]);
        return second && CreationRule(task, second) != nullptr;
    }
    case kOutlinePolygon:
    case kOutlinePolyline:
        if (p.size() < 2)
            return false;
        // The closed flag passed below follows the same test, so that a polygon object is drawn
        // closed and a polyline open.
        use(o.type == kOutlinePolygon ? kKindPolygon : kKindTrace);
        if (CkGraphObj* poly = PlacedPolyline(overlay, p, o.type == kOutlinePolygon))
            return CreationRule(task, poly) != nullptr;
        return false;
    case kOutlineThickness: {
        if (p.size() < 2)
            return false;
        // At most four points are handed on: of six points the first four go, and three stay
        // three.
        std::vector<POINT> all(std::min<size_t>(p.size(), 4));
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = {p[i].x, p[i].y};
        // The feature count before and after tells whether the record made anything, since no
        // result of ImportThicknessRecord is used here. A missing document counts as 0.
        const int before = DocumentOf(task, &overlay) ? DocumentOf(task, &overlay)->Count() : 0;
        ImportThicknessRecord(task, all.data(), p.size() == 2 ? 2 : static_cast<int>(all.size()), o.index);
        const MeasurementDocument* d = DocumentOf(task, &overlay);
        return d && d->Count() > before;
    }
    default:
        return false;
    }
}

} // namespace

std::vector<OutlineObject> FeaturesToOutlines(
    MeasurementTask&, const MeasurementDocument& document, CkGraphOverlay* overlay)
{
    std::vector<OutlineObject> objects;
    if (!overlay)
        return objects;
    // The limit counts outlines made, not features visited, so features without an object or an
    // outline form use up none of it.
    for (int i = 0; i < document.Count() && objects.size() < static_cast<size_t>(kOutlineMaxObjects); ++i) {
        const MeasurementFeature* f = document.FeatureAt(i);
        CkGraphObj* object = f ? ObjectOfFeature(overlay, *f) : nullptr;
        if (!object)
            continue;
        OutlineObject o;
        if (!outlineOf(*f, object, o))
            continue;
        // The index is the place among the written objects. If the second of three features is
        // skipped, the third gets index 1, not 2.
        o.index = static_cast<int>(objects.size());
        objects.push_back(std::move(o));
    }
    return objects;
}

int OutlinesToFeatures(MeasurementTask& task, const std::vector<OutlineObject>& objects)
{
    // Both calls create what is missing, so importing works before the tool window was ever shown.
    // With no active image there is no overlay, and nothing is imported.
    ToolState* s = task.state(true);
    CkGraphOverlay* overlay = ActiveOverlay(task, true);
    if (!s || !overlay || !DocumentOf(task, overlay))
        return 0;
    // This and the last object's ID must be read before the import: importObject arms tools of its
    // own, and the new objects are appended afterwards. An empty overlay gives 0 as the mark.
    const bool disarmed = ToolDisarmed(task);
    const long lastBefore = overlay->GetObjList().empty() ? 0 : overlay->GetObjList().back()->GetID();
    int made = 0;
    {
        // The inner block ends the scope before ResetToolAfter runs, so that function sees the
        // restored tool and macro mark and not those of the import.
        ImportScope scope(*s);
        // An object that cannot be made is left uncounted and the rest are still tried, so the
        // result can be smaller than the number of objects given.
        for (const OutlineObject& o : objects)
            made += importObject(task, *overlay, *s, o) ? 1 : 0;
    }
    // With no tool armed, the new objects take the styles of no tool; an
    // armed tool stays armed, its objects as though drawn with it.
    if (disarmed)
        ResetToolAfter(task, lastBefore);
    // Statistics are computed once after the last object.
    if (MeasurementDocument* d = DocumentOf(task, overlay))
        d->ComputeStatistics();
    return made;
}

OutlineSaveResult SaveOutlineFile(MeasurementTask& task, const std::string& path, std::string* why)
{
    const auto say = [&](std::string text) {
        if (why)
            *why = std::move(text);
    };
    // Saving creates no document. An image without one gives an empty list and ends as
    // nothingToWrite below.
    MeasurementDocument* document = task.activeDocument(false);
    CkGraphOverlay* overlay = document ? OverlayOf(task, document) : nullptr;
    const std::vector<OutlineObject> objects
        = document ? FeaturesToOutlines(task, *document, overlay) : std::vector<OutlineObject> {};
    // Tested before the path, so a call with neither features nor a file name answers
    // nothingToWrite and not failed.
    if (objects.empty()) {
        say("no feature of the active image has an outline form");
        return OutlineSaveResult::nothingToWrite;
    }
    if (path.empty()) {
        say("no file is named");
        return OutlineSaveResult::failed;
    }
    // The result is 0 on success and otherwise an error number, which strerror turns into words.
    if (const int err = WriteOutlineFile(path, objects)) {
        say(path + " cannot be written: " + std::strerror(err));
        return OutlineSaveResult::failed;
    }
    return OutlineSaveResult::written;
}

OutlineLoadResult LoadOutlineFile(MeasurementTask& task, const std::string& path, std::string* why)
{
    std::vector<OutlineObject> objects;
    std::string problem;
    // Every status but ok ends as notOutline, before the task is touched, so the caller can go on
    // to try the same path as another kind of file.
    const OutlineRead read = ReadOutlineFile(path, objects, &problem);
    if (read.status != OutlineStatus::ok) {
        if (why)
            *why = path + " cannot be loaded: " + problem;
        return OutlineLoadResult::notOutline;
    }
    if (objects.empty())
        return OutlineLoadResult::empty;
    // Makes the document now and brings its calibration up to date before features are added to
    // it.
    task.activeDocument(true);
    OutlinesToFeatures(task, objects);
    // Recorded after the import, when ImportScope has put the macro mark back; inside the scope
    // RecordStatement would drop it. The one statement stands for all the features made.
    RecordStatement(task, "VtMeasLoadOutline(\"" + path + "\")");
    return OutlineLoadResult::loaded;
}

bool ChooseFeatureFile(MeasurementTask& task, bool save, std::string& path)
{
    // Saving offers the two named formats alone; loading adds the entry for all files. Either way
    // the text ends in two bars.
    std::string filter = std::string(kMeasurementFilesText) + "(*.msr)|*.msr|" + kOutlineFilesText + "(*.out)|*.out"
        + (save ? "||" : kAllFilesText);
    // The dialog wants its filter parts separated by null characters. They are put in last because
    // appending a C string stops at a null; the std::string itself carries them, and c_str() still
    // reaches the whole list.
    std::replace(filter.begin(), filter.end(), '|', '\0');
    const std::string chosen
        = pfx::AskFile(task.MainWindow(), save, filter.c_str(), nullptr, save ? kSaveTitle : kLoadTitle,
            save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY
                 : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
            path, "msr");
    if (chosen.empty())
        return false;
    // Written only after a choice, so a cancelled dialog leaves the caller's path as it was.
    path = chosen;
    return true;
}

} // namespace vtmsur
