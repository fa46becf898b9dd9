// The VtMeas macro commands: each acts on the measurement document of the
// active image and the tool's hidden state, and answers as the command
// table of the macro language says; every refusal is said on the error
// output in words.  Commands from a macro record nothing.  A bad index or
// an unsuitable source stops at the command's boundary with -7: no fault
// of the features ends the program.
#include "meas.h"
#include "meastools.h"

#include "vtmcall32.h"
#include "vtmsur32_macro.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace vtmsur {

namespace {

constexpr LONG kUnknown = -5;
constexpr LONG kNoSet = -6;
constexpr LONG kBad = -7;
constexpr LONG kNoMemory = -8;
constexpr LONG kNoFeatures = -10;

constexpr int kAnyKind = 100;
constexpr int kDeleteSelected = -2;

LONG refuse(const char* command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(command, code, why);
}

int16_t arg16(const MacroCall& call, int i)
{
    return call.request && call.request->argCount > i ? static_cast<int16_t>(call.request->values[i]) : 0;
}

int32_t arg32(const MacroCall& call, int i)
{
    return call.request && call.request->argCount > i ? static_cast<int32_t>(call.request->values[i]) : 0;
}

float argSingle(const MacroCall& call, int i)
{
    return call.request && call.request->argCount > i
        ? std::bit_cast<float>(static_cast<uint32_t>(call.request->values[i]))
        : 0.0f;
}

const char* argText(const MacroCall& call, int i)
{
    return call.request && call.request->argCount > i ? MacroArgText(call.request, i) : nullptr;
}

MeasurementTask& taskOf()
{
    // beginCommand made the task and its state before any handler runs.
    return *tool().task(true);
}

ToolState& stateOf()
{
    return *taskOf().state(true);
}

// One command served: the macro mark set while it runs, and a fault of the
// features answered at the boundary.
template<typename Body> LONG serve(const char* command, Body&& body)
{
    ToolState& s = stateOf();
    s.macroRunning = true;
    s.templateMode = tool().templateMode();
    LONG answer = 0;
    try {
        answer = body();
    } catch (const std::bad_alloc&) {
        answer = refuse(command, kNoMemory, "there is no memory for the features");
    } catch (const std::exception& e) {
        answer = refuse(command, kBad, std::string("the features refuse the arguments: ") + e.what());
    }
    if (ToolState* after = taskOf().state(false))
        after->macroRunning = false;
    return answer;
}

// Writes `bytes` of `value` into the output of argument i when it holds
// them; false (said) otherwise.
bool output(const MacroCall& call, int i, const void* value, size_t bytes, const char* command)
{
    void* out = call.request && call.request->argCount > i ? reinterpret_cast<void*>(call.request->values[i]) : nullptr;
    if (!out) {
        refuse(command, kBad, "no output variable is given");
        return false;
    }
    const LONG room = call.request->sizes[i];
    if (room > 0 && static_cast<size_t>(room) < bytes) {
        refuse(command, kBad,
            "the output holds " + std::to_string(room) + " bytes, the answer needs " + std::to_string(bytes));
        return false;
    }
    std::memcpy(out, value, bytes);
    return true;
}

// A text into the output text of argument 2, cut to what it holds.
LONG outputText(const MacroCall& call, const std::string& text, const char* command)
{
    char* out = call.request && call.request->argCount > 2 ? MacroArgText(call.request, 2) : nullptr;
    if (!out)
        return refuse(command, kBad, "no output text is given");
    const LONG room = call.request->sizes[2];
    const size_t n = room > 0 ? std::min(text.size(), static_cast<size_t>(room) - 1) : text.size();
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return 0;
}

LONG outputShort(const MacroCall& call, int value, const char* command)
{
    const int16_t v = static_cast<int16_t>(value);
    return output(call, 2, &v, sizeof v, command) ? 0 : kBad;
}

LONG noWindow(const char* command)
{
    return refuse(command, kNoWindow, "the measurement tool window is not shown");
}

LONG notBuilt(const char* command, const char* what)
{
    return refuse(command, kNoWindow, std::string(what) + " are not read or written by this tool yet");
}

// The document of the active image, -6 said when there is none.
MeasurementDocument* currentSet(const char* command, bool create = false)
{
    MeasurementDocument* d = taskOf().activeDocument(create);
    if (!d)
        refuse(command, kNoSet,
            create ? "no measurement document can be made for the active image"
                   : "the active image has no measurements");
    return d;
}

MeasurementFeature* featureAt(MeasurementDocument& d, int index, const char* command)
{
    MeasurementFeature* f = d.FeatureAt(index);
    if (!f)
        refuse(command, kBad,
            "there is no feature " + std::to_string(index) + " (the image has " + std::to_string(d.Count()) + ")");
    return f;
}

MeasurementFeature* featureById(MeasurementDocument& d, int id)
{
    for (int i = 0; i < d.Count(); ++i)
        if (d.FeatureAt(i)->id == id)
            return d.FeatureAt(i);
    return nullptr;
}

// Rows whose feature went with a deletion leave the table too.
void dropOrphanRows(MeasurementTask& t)
{
    std::erase_if(
        t.rows, [](const MeasurementRow& r) { return !r.document || !featureById(*r.document, r.featureId); });
}

// The tool of a VtMeasTool code (FeatureType), -1 for a code no tool has.
int toolOfCode(int code)
{
    const int kind = KindOfMacroConstant(code);
    if (kind < 0 || kind == kKindBestFitPoint || kind == kKindReferenceLine || kind == kKindPerpPoint
        || kind == kKindDistanceLine)
        return -1;
    return kind;
}

// ---- VtMeasAdd ----

struct AddKind {
    int code;
    int kind;
    int minCount; // points (or feature indexes) it takes
    int maxCount;
    bool fromFeatures;
};

// The codes of VtMeasAdd.  The best-fit line takes 2 to 1000 points (its
// fit-point limit), the arc 3 to 20, the circle exactly 3.
constexpr AddKind kAddKinds[] = {
    {20, kKindPoint, 1, 1, false},
    {4, kKindLine, 2, 2, false},
    {21, kKindRect, 2, 2, false},
    {22, kKindCircle, 2, 2, false},
    {7, kKindTrace, 2, 0x7FFFFFFF, false},
    {5, kKindPolygon, 2, 0x7FFFFFFF, false},
    {23, kKindBestFitLine, 2, 1000, false},
    {24, kKindBestFitCircle, 3, 3, false},
    {25, kKindBestFitArc, 3, 20, false},
    {26, kKindDistance, 2, 2, true},
    {6, kKindLineAngle, 2, 2, true},
    {27, kKindAngle, 3, 4, false},
    {28, kKindHThickness, 2, 2, true},
    {29, kKindVThickness, 2, 2, true},
    {30, kKindCThickness, 2, 2, true},
};

bool lineSource(const MeasurementFeature& f)
{
    return f.kind == kKindLine || f.kind == kKindBestFitLine || f.kind == kKindDistance;
}

LONG addFeature(const MacroCall& call)
{
    const char* command = "VtMeasAdd";
    const int code = arg16(call, 0);
    const int32_t count = arg32(call, 1);
    const AddKind* k
        = std::find_if(std::begin(kAddKinds), std::end(kAddKinds), [&](const AddKind& a) { return a.code == code; });
    if (k == std::end(kAddKinds))
        return refuse(command, kUnknown, "the kind " + std::to_string(code) + " makes no feature");
    if (count < k->minCount || count > k->maxCount)
        return refuse(command, kBad,
            "the kind " + std::to_string(code) + " takes "
                + (k->minCount == k->maxCount ? std::to_string(k->minCount)
                                              : std::to_string(k->minCount) + " to " + std::to_string(k->maxCount))
                + " points, not " + std::to_string(count));
    const auto* raw = call.request && call.request->argCount > 2
        ? reinterpret_cast<const int32_t*>(call.request->values[2])
        : nullptr;
    const LONG room = call.request && call.request->argCount > 2 ? call.request->sizes[2] : 0;
    if (!raw || (room > 0 && room / 8 < count))
        return refuse(command, kBad, "the point list holds fewer than " + std::to_string(count) + " points");
    std::vector<Point> p(static_cast<size_t>(count));
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = {raw[2 * i], raw[2 * i + 1]};

    MeasurementDocument* d = currentSet(command, true);
    if (!d)
        return kNoSet;
    ToolState& s = stateOf();
    MeasurementFeature* made = nullptr;
    if (k->fromFeatures) {
        MeasurementFeature* a = featureAt(*d, p[0].x, command);
        if (!a)
            return kBad;
        MeasurementFeature* b = featureAt(*d, p[1].x, command);
        if (!b)
            return kBad;
        if (a == b)
            return refuse(command, kBad, "a feature cannot be measured against itself");
        if (k->kind == kKindLineAngle && (!lineSource(*a) || !lineSource(*b)))
            return refuse(command, kBad, "an angle takes two lines");
        if (k->kind == kKindCThickness && (IsPointLike(a->kind) || IsPointLike(b->kind)))
            return refuse(command, kBad, "a curved thickness takes no points");
        if ((k->kind == kKindHThickness || k->kind == kKindVThickness) && !(lineSource(*a) || a->kind == kKindTrace))
            return refuse(command, kBad, "a thickness starts from a line or a trace");
        made = d->Add(k->kind, {}, {a, b});
    } else if (k->kind == kKindCircle) {
        const Point c {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
        const int32_t r = std::abs(c.y - p[0].y);
        made = d->Add(k->kind, {{c.x - r, c.y - r}, {c.x + r, c.y + r}});
    } else if (k->kind == kKindBestFitLine || k->kind == kKindBestFitCircle || k->kind == kKindBestFitArc) {
        (k->kind == kKindBestFitLine            ? s.options.linePoints
                : k->kind == kKindBestFitCircle ? s.options.circlePoints
                                                : s.options.arcPoints)
            = count;
        std::vector<MeasurementFeature*> fitPoints;
        for (const Point& q : p) {
            MeasurementFeature* f = d->Add(kKindBestFitPoint, {q}, {}, 3);
            if (!f)
                return refuse(command, kNoFeatures, "the fit points cannot be made");
            fitPoints.push_back(f);
        }
        made = d->Add(k->kind, {}, fitPoints);
        if (!made)
            for (size_t i = fitPoints.size(); i-- > 0;)
                d->Delete(d->IndexOf(fitPoints[i]));
    } else if (k->kind == kKindAngle) {
        MeasurementFeature* first = d->Add(kKindLine, {p[0], p[1]});
        MeasurementFeature* second
            = first ? d->Add(kKindLine, {count == 3 ? p[1] : p[2], count == 3 ? p[2] : p[3]}) : nullptr;
        made = second ? d->Add(kKindAngle, {}, {first, second}) : nullptr;
    } else {
        made = d->Add(k->kind, p, {}, 0, k->kind == kKindPolygon);
    }
    s.currentTool = -1;
    if (!made)
        return refuse(command, kNoFeatures, "no feature could be made of the points");
    d->ComputeStatistics();
    return d->IndexOf(made);
}

// ---- VtMeasGet ----

// The statistics of measurement `m` as VtMeasGet 103 gives them: minimum,
// maximum, range, mean, deviation, sum, samples, and the indexes of the
// features that hold the minimum and the maximum.
LONG statistics(const MacroCall& call, MeasurementDocument& d, int selector)
{
    int m = -1;
    if (selector <= 0 && selector >= -15)
        m = -selector;
    else if (selector == 4)
        m = MDATA_LEN;
    else if (selector == 5)
        m = MDATA_AREA;
    else if (selector == 6)
        m = MDATA_ANGLE;
    if (m < 0)
        return refuse("VtMeasGet", kBad, "the statistics of " + std::to_string(selector) + " are not kept");
    d.ComputeStatistics();
    const MeasurementStatistics& st = d.Statistics();
    const size_t i = static_cast<size_t>(m);
    const float nine[9] = {static_cast<float>(st.minimum[i]), static_cast<float>(st.maximum[i]),
        static_cast<float>(st.range[i]), static_cast<float>(st.mean[i]), static_cast<float>(st.sd[i]),
        static_cast<float>(st.sum[i]), static_cast<float>(st.samples[i]), static_cast<float>(st.minimumIndex[i]),
        static_cast<float>(st.maximumIndex[i])};
    return output(call, 2, nine, sizeof nine, "VtMeasGet") ? 0 : kBad;
}

LONG getCommand(const MacroCall& call)
{
    const char* command = "VtMeasGet";
    const int what = arg16(call, 0);
    const int index = arg32(call, 1);
    ToolState& s = stateOf();
    if (what >= 1000) {
        const int code = what - 1000;
        int value = 0;
        if (GetOptionAttribute(s.options, code, value)) {
        } else if (code == 50) {
            value = s.displayFeatures ? 1 : 0;
        } else if (code == 54) {
            value = s.fontHeight;
        } else if (code == 55) {
            value = s.fontWeight;
        } else if (code == 0 || code == 1 || code == 2 || code == 3 || code == 10 || code == 40 || code == 42
            || code == 43 || code == 51 || code == 52) {
            const auto it = s.attributes.find(code);
            value = it != s.attributes.end() ? it->second : 0;
        } else {
            return refuse(command, kBad, "the setting " + std::to_string(what) + " is not kept");
        }
        return outputShort(call, value, command);
    }
    if (what == 301) {
        return outputText(call, s.fontFace, command);
    }
    MeasurementDocument* d = currentSet(command);
    if (!d)
        return kNoSet;
    MeasurementTask& t = taskOf();
    switch (what) {
    case 1:
        return outputShort(call, d->Count(), command);
    case 100:
    case 102:
    case 104:
    case 106:
    case 200:
    case 201: {
        const MeasurementFeature* f = featureAt(*d, index, command);
        if (!f)
            return kBad;
        if (what == 100)
            return outputShort(call, static_cast<int>(f->points.size()), command);
        if (what == 106)
            return outputShort(call, KindMacroConstant(f->kind), command);
        if (what == 102) {
            std::vector<int32_t> xy;
            for (const Point& q : f->points) {
                xy.push_back(q.x);
                xy.push_back(q.y);
            }
            if (xy.empty())
                return 0;
            return output(call, 2, xy.data(), xy.size() * sizeof(int32_t), command) ? 0 : kBad;
        }
        if (what == 200) {
            return outputText(call, f->name, command);
        }
        if (what == 104) {
            const size_t shown = static_cast<size_t>(std::clamp(f->dataCode, 0, kValueCount - 1));
            const float three[3] = {static_cast<float>(f->values[shown]), static_cast<float>(f->values[MDATA_POS]),
                static_cast<float>(f->values[MDATA_POSY])};
            return output(call, 2, three, sizeof three, command) ? 0 : kBad;
        }
        // 201: the values, as many as the output holds.
        float values[kValueCount];
        for (size_t i = 0; i < kValueCount; ++i)
            values[i] = static_cast<float>(f->values[i]);
        const LONG room = call.request->sizes[2];
        const size_t n
            = room > 0 ? std::min<size_t>(kValueCount, static_cast<size_t>(room) / sizeof(float)) : kValueCount;
        return output(call, 2, values, n * sizeof(float), command) ? 0 : kBad;
    }
    case 103:
        return statistics(call, *d, index);
    case 108:
        return outputShort(call, index + 1, command);
    case 109:
        return outputShort(call, index - 1, command);
    case 202:
        dropOrphanRows(t);
        return outputShort(call, static_cast<int>(t.rows.size()), command);
    case 203: {
        dropOrphanRows(t);
        if (index < 0 || index >= static_cast<int>(t.rows.size()))
            return refuse(command, kBad, "there is no measurement row " + std::to_string(index));
        MeasurementRow& r = t.rows[static_cast<size_t>(index)];
        const MeasurementFeature* f = featureById(*r.document, r.featureId);
        const double value = f ? f->values[static_cast<size_t>(r.code)] : 0;
        r.entry.TestValue(value);
        const float five[5] = {static_cast<float>(value), static_cast<float>(r.entry.nominal),
            static_cast<float>(r.entry.lower), static_cast<float>(r.entry.upper), r.entry.pass ? 1.0f : 0.0f};
        return output(call, 2, five, sizeof five, command) ? 0 : kBad;
    }
    case 204:
        return outputShort(call, d->SelectedCount(), command);
    case 205: {
        std::vector<int16_t> selected;
        for (int i = 0; i < d->Count() && static_cast<int>(selected.size()) < index; ++i)
            if (d->FeatureAt(i)->selected)
                selected.push_back(static_cast<int16_t>(i));
        if (selected.empty())
            return 0;
        return output(call, 2, selected.data(), selected.size() * sizeof(int16_t), command) ? 0 : kBad;
    }
    default:
        return refuse(command, kUnknown, "the item " + std::to_string(what) + " is not served");
    }
}

} // namespace

// ---- The tool's side of the commands ----

LONG MeasurementTool::beginCommand(const MacroCall& call)
{
    Enter(call.mainWindow, pfx::ProgressOf(call.progress));
    // Before anything is made or any argument is looked at.
    if (!pfx::ActiveWindow(call.mainWindow)) {
        const MacroHandlerEntry* entry = std::find_if(std::begin(vtmsur32::kMacroExecFunctionHandlers),
            std::end(vtmsur32::kMacroExecFunctionHandlers),
            [&](const MacroHandlerEntry& e) { return static_cast<int>(e.command) == call.command; });
        const char* name = entry != std::end(vtmsur32::kMacroExecFunctionHandlers) ? entry->name : "VTMSUR32";
        return refuse(name, kNoSet, "no image window is open");
    }
    MeasurementTask* t = task(true);
    if (!t || !t->state(true))
        return pfx::kMacroRefused;
    registerCollector();
    return 0;
}

LONG MeasurementTool::unknownCommand(const MacroCall& call)
{
    return refuse("VTMSUR32", kUnknown, "command " + std::to_string(call.command) + " is not served");
}

} // namespace vtmsur

using namespace vtmsur;

LONG vtmsur32::serveVtMeasAttr(const MacroCall& call)
{
    return serve("VtMeasAttr", [&]() -> LONG {
        ToolState& s = stateOf();
        const int attribute = arg16(call, 0);
        const int32_t value = arg32(call, 1);
        if (attribute == 50) {
            s.displayFeatures = value != 0;
            return 0;
        }
        if (attribute == 54)
            s.fontHeight = value;
        if (attribute == 55)
            s.fontWeight = value;
        const int option = SetOptionAttribute(s.options, attribute, value);
        if (option == 0)
            return 0;
        if (option == kBad)
            return refuse("VtMeasAttr", kBad,
                "the value " + std::to_string(value) + " is outside what attribute " + std::to_string(attribute)
                    + " takes");
        if (attribute == 9 || attribute == 11)
            return refuse("VtMeasAttr", kBad, "the attribute " + std::to_string(attribute) + " cannot be set");
        if (attribute == 0 || attribute == 1 || attribute == 2 || attribute == 10
            || (attribute >= 40 && attribute <= 43) || (attribute >= 51 && attribute <= 53))
            s.attributes[attribute] = value;
        return 0;
    });
}

LONG vtmsur32::serveVtMeasDelete(const MacroCall& call)
{
    return serve("VtMeasDelete", [&]() -> LONG {
        const char* command = "VtMeasDelete";
        const int which = arg16(call, 0);
        MeasurementDocument* d = currentSet(command);
        if (!d)
            return kNoSet;
        if (d->Count() == 0)
            return refuse(command, kNoSet, "the image has no features");
        if (which == MEAS_NOTOOL) {
            d->DeleteAll();
        } else if (which == kDeleteSelected) {
            if (d->SelectedCount() == 0)
                return refuse(command, kBad, "no feature is selected");
            d->DeleteSelected();
        } else if (d->Delete(which) < 0) {
            return refuse(command, kBad, "there is no feature " + std::to_string(which));
        }
        dropOrphanRows(taskOf());
        d->ComputeStatistics();
        return 0;
    });
}

LONG vtmsur32::serveVtMeasLoadOutline(const MacroCall&)
{
    return serve("VtMeasLoadOutline", [&]() -> LONG {
        if (!currentSet("VtMeasLoadOutline"))
            return kNoSet;
        return notBuilt("VtMeasLoadOutline", "outline files");
    });
}

LONG vtmsur32::serveVtMeasMaximize(const MacroCall&)
{
    return refuse("VtMeasMaximize", kUnknown, "the tool window is not maximised by a macro");
}

LONG vtmsur32::serveVtMeasMinimize(const MacroCall&)
{
    return refuse("VtMeasMinimize", kUnknown, "the tool window is not minimised by a macro");
}

LONG vtmsur32::serveVtMeasMove(const MacroCall& call)
{
    return serve("VtMeasMove", [&]() -> LONG {
        const int32_t x = arg32(call, 0), y = arg32(call, 1);
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        if (x < -307 || x > width || y < 0 || y > height)
            return refuse("VtMeasMove", kBad,
                "(" + std::to_string(x) + ", " + std::to_string(y) + ") is outside -307.." + std::to_string(width)
                    + " x 0.." + std::to_string(height));
        return noWindow("VtMeasMove");
    });
}

LONG vtmsur32::serveVtMeasRestore(const MacroCall&)
{
    return 0;
}

LONG vtmsur32::serveVtMeasSaveData(const MacroCall&)
{
    return serve("VtMeasSaveData", [&]() -> LONG {
        if (!currentSet("VtMeasSaveData"))
            return kNoSet;
        return notBuilt("VtMeasSaveData", "measurement data files");
    });
}

LONG vtmsur32::serveVtMeasSaveOutline(const MacroCall&)
{
    return serve("VtMeasSaveOutline", [&]() -> LONG {
        if (!currentSet("VtMeasSaveOutline"))
            return kNoSet;
        return notBuilt("VtMeasSaveOutline", "outline files");
    });
}

LONG vtmsur32::serveVtMeasShow(const MacroCall& call)
{
    const int code = arg16(call, 0);
    if (code == 0) {
        taskOf().OnShowTaskDlg(FALSE);
        return 0;
    }
    return serve("VtMeasShow", [&]() -> LONG {
        ToolState& s = stateOf();
        if ((code & 6) != 0)
            s.layout = (code & 6) == 2 ? 1 : 0;
        for (int bit = 0; bit < 5; ++bit)
            if (code & (8 << bit)) {
                s.page = bit;
                break;
            }
        return noWindow("VtMeasShow");
    });
}

LONG vtmsur32::serveVtMeasSize(const MacroCall& call)
{
    return serve("VtMeasSize", [&]() -> LONG {
        const int32_t w = arg32(call, 0), h = arg32(call, 1);
        if (w < 440 || w > 10000 || h < 308 || h > 10000)
            return refuse("VtMeasSize", kBad,
                std::to_string(w) + " x " + std::to_string(h) + " is outside 440..10000 x 308..10000");
        return noWindow("VtMeasSize");
    });
}

LONG vtmsur32::serveVtMeasTag(const MacroCall& call)
{
    return serve("VtMeasTag", [&]() -> LONG {
        const int index = arg16(call, 0);
        const bool on = arg32(call, 1) != 0;
        MeasurementDocument* d = currentSet("VtMeasTag");
        if (!d)
            return kNoSet;
        if (d->Select(index, on) < 0)
            return refuse("VtMeasTag", kBad, "there is no feature " + std::to_string(index));
        return 0;
    });
}

LONG vtmsur32::serveVtMeasTool(const MacroCall& call)
{
    return serve("VtMeasTool", [&]() -> LONG {
        const int code = arg16(call, 0);
        if (code == MEAS_NOTOOL) {
            ResetTool(taskOf());
            return 0;
        }
        if (code == MEAS_SELECT) {
            SelectArrow(taskOf());
            return 0;
        }
        const int t = toolOfCode(code);
        if (t < 0)
            return refuse("VtMeasTool", kBad, "no tool has the code " + std::to_string(code));
        SelectTool(taskOf(), t);
        return 0;
    });
}

LONG vtmsur32::serveVtMeasGet(const MacroCall& call)
{
    return serve("VtMeasGet", [&] { return getCommand(call); });
}

LONG vtmsur32::serveVtMeasLoad(const MacroCall& call)
{
    return serve("VtMeasLoad", [&]() -> LONG {
        const int32_t mode = arg32(call, 1);
        if (mode != 1 && mode != 2)
            return refuse("VtMeasLoad", kBad, "the load mode " + std::to_string(mode) + " is not 1 or 2");
        return notBuilt("VtMeasLoad", "measurement files");
    });
}

LONG vtmsur32::serveVtMeasSave(const MacroCall&)
{
    return serve("VtMeasSave", [&]() -> LONG {
        if (!currentSet("VtMeasSave"))
            return kNoSet;
        return notBuilt("VtMeasSave", "measurement files");
    });
}

LONG vtmsur32::serveVtMeasAddMeasure(const MacroCall& call)
{
    return serve("VtMeasAddMeasure", [&]() -> LONG {
        const char* command = "VtMeasAddMeasure";
        const int index = arg16(call, 0);
        const int code = arg32(call, 1);
        MeasurementDocument* d = currentSet(command);
        if (!d)
            return kNoSet;
        const MeasurementFeature* f = featureAt(*d, index, command);
        if (!f)
            return kBad;
        if (code < 0 || code >= kValueCount || !KindHasValue(f->kind, code))
            return refuse(command, kBad, "the feature " + f->name + " has no value " + std::to_string(code));
        MeasurementRow row;
        row.document = d;
        row.featureId = f->id;
        row.code = code;
        row.entry.nominal = argSingle(call, 2);
        const double low = argSingle(call, 3), high = argSingle(call, 4);
        if (stateOf().options.defaultTolerancePercent)
            row.entry.SetTolerancePercent(low, high);
        else
            row.entry.SetToleranceAbsolute(low, high);
        row.entry.TestValue(f->values[static_cast<size_t>(code)]);
        MeasurementTask& t = taskOf();
        t.rows.push_back(row);
        return static_cast<LONG>(t.rows.size()) - 1;
    });
}

LONG vtmsur32::serveVtMeasDelMeasure(const MacroCall& call)
{
    return serve("VtMeasDelMeasure", [&]() -> LONG {
        const int index = arg16(call, 0);
        MeasurementTask& t = taskOf();
        dropOrphanRows(t);
        if (index < 0 || index >= static_cast<int>(t.rows.size()))
            return refuse("VtMeasDelMeasure", kBad, "there is no measurement row " + std::to_string(index));
        t.rows.erase(t.rows.begin() + index);
        return 0;
    });
}

LONG vtmsur32::serveVtMeasAdd(const MacroCall& call)
{
    return serve("VtMeasAdd", [&] { return addFeature(call); });
}

LONG vtmsur32::serveVtMeasUpdate(const MacroCall&)
{
    return serve("VtMeasUpdate", [&]() -> LONG {
        MeasurementTask& t = taskOf();
        if (MeasurementDocument* d = t.activeDocument(false)) {
            d->RecalculateAll(true);
            d->ComputeStatistics();
        }
        t.needsUpdate = false;
        return 0;
    });
}

LONG vtmsur32::serveVtMeasAttrStr(const MacroCall& call)
{
    return serve("VtMeasAttrStr", [&]() -> LONG {
        const char* command = "VtMeasAttrStr";
        const int attribute = arg16(call, 0);
        const int index = arg32(call, 1);
        const char* text = argText(call, 2);
        if (!text)
            return refuse(command, kBad, "no text is given");
        if (attribute == 300) {
            MeasurementDocument* d = currentSet(command);
            if (!d)
                return kNoSet;
            MeasurementFeature* f = featureAt(*d, index, command);
            if (!f)
                return kBad;
            f->Rename(text);
            return 0;
        }
        if (attribute == 301) {
            stateOf().fontFace = std::string(text).substr(0, 32);
            return 0;
        }
        return refuse(command, kBad, "the text attribute " + std::to_string(attribute) + " does not exist");
    });
}

LONG vtmsur32::serveVtMeasGetHit(const MacroCall& call)
{
    return serve("VtMeasGetHit", [&]() -> LONG {
        const char* command = "VtMeasGetHit";
        const int code = arg16(call, 0);
        const MeasurementDocument* d = taskOf().activeDocument(false);
        if (!d || d->Count() == 0)
            return refuse(command, kNoFeatures, "the image has no features to pick");
        if (code != kAnyKind) {
            const int kind = toolOfCode(code);
            if (code == MEAS_NOTOOL || kind < 0 || kind == kKindWriteValues)
                return refuse(command, kBad, "no feature has the code " + std::to_string(code));
            bool present = false;
            for (int i = 0; i < d->Count(); ++i)
                present = present || d->FeatureAt(i)->kind == kind;
            if (!present)
                return refuse(command, kNoFeatures, "the image has no feature of the code " + std::to_string(code));
        }
        return noWindow(command);
    });
}

PFX_MACRO_ENTRY(MacroExecFunction, vtmsur::MeasurementTool, vtmsur32::kMacroExecFunctionHandlers)
