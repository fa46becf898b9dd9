// The distance tool's macro commands (VtDist..., MacroExecFunction2): each
// acts on the task, which the first command makes (without its window),
// and on the distances of the current image.  Every refusal is said on
// the error output in words; commands record nothing.
#include "distance.h"
#include "meastools.h"

#include "kspfx/macroargs.h"
#include "vtmcall32.h"
#include "vtmsur32_macro.h"

#include <ksovr50.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace vtmsur {

namespace {

// Serves the macro commands that set the tool, read and change its settings, and select, name,
// measure or delete distances. The entry object first makes the task; a handler then runs its body
// through serve, which marks the task as driven by a macro. The bodies take their arguments from
// the call, check them, and work on the task's settings or on currentSet, the distances of the
// current image. A refusal returns a negative code before the change it concerns is made.
constexpr LONG kBad = -7;
constexpr LONG kNoMemory = -8;
// Kept apart from kBad so that a macro can tell an image without a set of distances from a wrong
// index or value.
constexpr LONG kNoDistances = -10;
// Answered by VtDistGetSng for an attribute it does not know; the other commands answer kBad in
// that case.
constexpr LONG kUnknownSingle = -1000;

LONG refuse(const char* command, LONG code, const std::string& why)
{
    return pfx::SayRefusal(command, code, why);
}

// Dereferences the task without a test, so it relies on beginCommand having turned a null task
// into kNoMemory beforehand.
DistanceTask& taskOf()
{
    return *TheDistanceTask(true);
}

// One command served with the macro mark set.
template<typename Body> LONG serve(Body&& body)
{
    // The former mark is put back rather than cleared, so a command served inside another does not
    // end the outer one's mark. The task is looked up again afterwards, without making one,
    // because the reference is of no use if the body led to the task being dropped.
    DistanceTask& t = taskOf();
    const bool was = t.macroRunning;
    t.macroRunning = true;
    const LONG answer = body(t);
    if (DistanceTask* after = TheDistanceTask(false))
        after->macroRunning = was;
    return answer;
}

// Null when the image has no set, as well as when FeatureAt finds nothing at the index. Commands
// that answer the two cases differently test currentSet first.
MeasurementFeature* distanceAt(DistanceTask& t, int index)
{
    return t.currentSet ? t.currentSet->FeatureAt(index) : nullptr;
}

} // namespace

// The entry's tool object: the main window of the call kept, the task made.
class DistanceEntry : public pfx::Tool {
public:
    LONG beginCommand(const MacroCall& call) override
    {
        // The main window has to be entered before the task is asked for, as no task is made
        // without one.
        tool().Enter(call.mainWindow, pfx::ProgressOf(call.progress));
        return TheDistanceTask(true) ? 0 : kNoMemory;
    }
};

} // namespace vtmsur

using vtmsur::DistanceEntry;

PFX_MACRO_ENTRY(MacroExecFunction2, DistanceEntry, vtmsur32::kMacroExecFunction2Handlers)

using namespace vtmsur;

LONG vtmsur32::serveVtDistShow(const MacroCall&)
{
    return 0;
}

LONG vtmsur32::serveVtDistTool(const MacroCall& call)
{
    return serve([&](DistanceTask& t) -> LONG {
        const int code = MacroArg16(call, 0);
        // A negative answer of setTool is passed on as the refusal's code; an unknown tool gives
        // -7, the same value as kBad.
        const int r = t.setTool(code);
        if (r < 0)
            return refuse("VtDistTool", r, "the tool " + std::to_string(code) + " is none of -1, 26 and 100");
        return r;
    });
}

LONG vtmsur32::serveVtDistTag(const MacroCall& call)
{
    return serve([&](DistanceTask& t) -> LONG {
        const int index = MacroArg16(call, 0);
        const bool select = MacroArg16(call, 1) != 0;
        if (!t.currentSet)
            return refuse("VtDistTag", kNoDistances, "the image has no distances");
        // Index -1 means every distance and leaves f null. The next check refuses any other index
        // without a distance, so from there on a null f can be read as "all".
        MeasurementFeature* f = index == -1 ? nullptr : distanceAt(t, index);
        if (index != -1 && !f)
            return refuse("VtDistTag", kBad, "there is no distance " + std::to_string(index));
        CkGraphOverlay* overlay = t.overlayOf(t.activeWindow, false);
        // Without an overlay nothing is drawn that could be selected, which counts as success and
        // not as a refusal.
        if (!overlay)
            return 0;
        if (!f) {
            if (!select) {
                overlay->Deselect(nullptr);
            } else {
                // Goes through the features of the set and not the overlay's objects; a feature
                // without an object on the overlay is passed over.
                for (int i = 0; i < t.currentSet->Count(); ++i)
                    if (CkGraphObj* o = ObjectOfFeature(overlay, *t.currentSet->FeatureAt(i)))
                        overlay->Select(o, TRUE);
            }
            return 0;
        }
        if (CkGraphObj* o = ObjectOfFeature(overlay, *f)) {
            if (select)
                overlay->Select(o, TRUE);
            else
                overlay->Deselect(o);
        }
        return 0;
    });
}

LONG vtmsur32::serveVtDistGetLong(const MacroCall& call)
{
    return serve([&](DistanceTask& t) -> LONG {
        const int attribute = MacroArg16(call, 0);
        const DistanceSettings& s = t.settings;
        int32_t value = 0;
        switch (attribute) {
        case 0:
            // A missing set counts as 0 here instead of being refused, so a macro can ask for the
            // count before it uses the commands that need distances.
            value = t.currentSet ? t.currentSet->Count() : 0;
            break;
        case 1:
            value = static_cast<int32_t>(s.color);
            break;
        case 2:
            value = s.lineEnds;
            break;
        case 3:
            value = s.showName ? 1 : 0;
            break;
        case 4:
            value = s.showUnits ? 1 : 0;
            break;
        case 5:
            value = s.labelFont.lfHeight;
            break;
        case 6:
            value = s.labelFont.lfWeight;
            break;
        case 7:
            value = s.digits;
            break;
        default:
            return refuse("VtDistGetLong", kBad, "the attribute " + std::to_string(attribute) + " cannot be read");
        }
        // Every readable attribute is brought to one 32-bit value first, so the macro's output
        // variable has the same size whatever is asked.
        return pfx::WriteArgOutput(call, 1, &value, sizeof value, "VtDistGetLong") ? 0 : kBad;
    });
}

LONG vtmsur32::serveVtDistSetLong(const MacroCall& call)
{
    return serve([&](DistanceTask& t) -> LONG {
        const int attribute = MacroArg16(call, 0);
        // Read as 32 bits, unlike the attribute, because a colour needs 24 of them.
        const int32_t value = MacroArg32(call, 1);
        DistanceSettings& s = t.settings;
        switch (attribute) {
        case 1:
            // Drops the top byte, so the setting stays a plain RGB value: -1 becomes 0xFFFFFF.
            s.color = static_cast<COLORREF>(value) & 0xFFFFFF;
            break;
        case 2:
            // The refusals in this switch return before the settings are applied, so a rejected
            // value leaves both the setting and the images as they were.
            if (value < 0 || value > 7)
                return refuse("VtDistSetLong", kBad, "the line ending " + std::to_string(value) + " is not 0-7");
            s.lineEnds = value;
            break;
        case 3:
            s.showName = value != 0;
            break;
        case 4:
            s.showUnits = value != 0;
            break;
        case 5:
            // No range is imposed. In a LOGFONT a positive height is that of the character cell, a
            // negative one that of the characters themselves, and 0 asks for the default.
            s.labelFont.lfHeight = value;
            break;
        case 6:
            s.labelFont.lfWeight = value;
            break;
        case 7:
            if (value < 3 || value > 20)
                return refuse(
                    "VtDistSetLong", kBad, "the significant digits " + std::to_string(value) + " are not 3-20");
            s.digits = value;
            break;
        case 8:
            // The widths the properties dialog gives (up to 99) are taken
            // too, so that what it records plays back.
            if (value < 0 || value > 99)
                return refuse("VtDistSetLong", kBad, "the line width " + std::to_string(value) + " is not 0-99");
            // Width 0 is accepted but stored as 1, so the setting stays within 1-99.
            s.lineWidth = std::max(1, value);
            break;
        default:
            return refuse("VtDistSetLong", kBad, "the attribute " + std::to_string(attribute) + " cannot be set");
        }
        // Reached after every accepted attribute, whichever it was, so a new attribute needs only
        // its case above to show on the images. The colour box is brought in line as well, since
        // the colour may have changed without it.
        t.applyToAllImages();
        RefreshDistanceColour(t);
        return 0;
    });
}

LONG vtmsur32::serveVtDistDelete(const MacroCall& call)
{
    return serve([&](DistanceTask& t) -> LONG {
        const int index = MacroArg16(call, 0);
        if (!t.currentSet)
            return refuse("VtDistDelete", kNoDistances, "the image has no distances");
        // The two negative codes choose a group: -2 the selected distances, -1 all of them. Any
        // other index has to name an existing distance.
        if (index == -2) {
            t.deleteSelected();
        } else if (index == -1) {
            t.deleteAll();
        } else {
            MeasurementFeature* f = distanceAt(t, index);
            if (!f)
                return refuse("VtDistDelete", kBad, "there is no distance " + std::to_string(index));
            CkGraphOverlay* overlay = t.overlayOf(t.activeWindow, false);
            // With an object on the overlay the deletion goes through the task, which is given
            // both overlay and line; without one there is just the feature to take out of the set.
            if (CkGraphObj* o = ObjectOfFeature(overlay, *f))
                t.deleteDistance(overlay, o);
            else
                t.currentSet->Delete(index);
        }
        // Shared by all three ways of deleting. The refusals above return earlier and leave the
        // tool unchanged.
        t.selectMode = false;
        t.setTool(MEAS_SELECT);
        return 0;
    });
}

LONG vtmsur32::serveVtDistGetStr(const MacroCall& call)
{
    return serve([&](DistanceTask& t) -> LONG {
        const int attribute = MacroArg16(call, 0);
        const int index = MacroArg16(call, 1);
        // The argument count is tested before the third argument is touched, so a call with too
        // few arguments ends in the refusal below.
        char* out = call.request && call.request->argCount > 2 ? MacroArgText(call.request, 2) : nullptr;
        if (!out)
            return refuse("VtDistGetStr", kBad, "no output text is given");
        std::string text;
        if (attribute == 10) {
            // The length is bounded by the array, so a face name that fills it without a
            // terminator is still read correctly.
            text = std::string(t.settings.labelFont.lfFaceName,
                strnlen(t.settings.labelFont.lfFaceName, sizeof t.settings.labelFont.lfFaceName));
        } else if (attribute == 11) {
            if (!t.currentSet)
                return refuse("VtDistGetStr", kNoDistances, "the image has no distances");
            const MeasurementFeature* f = distanceAt(t, index);
            if (!f)
                return refuse("VtDistGetStr", kBad, "there is no distance " + std::to_string(index));
            text = f->name;
        } else {
            return refuse("VtDistGetStr", kBad, "the attribute " + std::to_string(attribute) + " is no text");
        }
        const LONG room = call.request->sizes[2];
        // One byte of the room is kept for the terminator: with room 8 a name of 10 characters is
        // cut to 7, and with room 1 just the terminator is written. A room of 0 or less sets no
        // limit, so the text is copied whole.
        const size_t n = room > 0 ? std::min(text.size(), static_cast<size_t>(room) - 1) : text.size();
        std::memcpy(out, text.data(), n);
        out[n] = '\0';
        return 0;
    });
}

LONG vtmsur32::serveVtDistSetStr(const MacroCall& call)
{
    return serve([&](DistanceTask& t) -> LONG {
        const int attribute = MacroArg16(call, 0);
        const int index = MacroArg16(call, 1);
        const char* text = call.request && call.request->argCount > 2 ? MacroArgText(call.request, 2) : nullptr;
        if (!text)
            return refuse("VtDistSetStr", kBad, "no text is given");
        if (attribute == 10) {
            LOGFONT& f = t.settings.labelFont;
            // Cleared first and then filled up to the last byte but one, so a name that is too
            // long is cut and stays terminated, and nothing of a longer former name remains.
            std::memset(f.lfFaceName, 0, sizeof f.lfFaceName);
            std::memcpy(f.lfFaceName, text, std::min(std::strlen(text), sizeof f.lfFaceName - 1));
            return 0;
        }
        if (attribute != 11)
            return refuse("VtDistSetStr", kBad, "the attribute " + std::to_string(attribute) + " is no text");
        if (!t.currentSet)
            return refuse("VtDistSetStr", kNoDistances, "the image has no distances");
        MeasurementFeature* f = distanceAt(t, index);
        if (!f)
            return refuse("VtDistSetStr", kBad, "there is no distance " + std::to_string(index));
        f->Rename(text);
        // The label is rebuilt from the new name. The overlay is found through the set's own image
        // and not through the active window, so name and label belong to the same image.
        t.refreshDistance(t.overlayOfImage(t.currentSet->image), *f);
        return 0;
    });
}

LONG vtmsur32::serveVtDistGetSng(const MacroCall& call)
{
    return serve([&](DistanceTask& t) -> LONG {
        const int attribute = MacroArg16(call, 0);
        // The second argument depends on the attribute: for 20 it is the index of a distance, for
        // 21 the number of statistics wanted.
        const int second = MacroArg16(call, 1);
        if (!t.currentSet)
            return refuse("VtDistGetSng", kNoDistances, "the image has no distances");
        MeasurementDocument& d = *t.currentSet;
        // Done before any length is read, so that single values and statistics alike follow a
        // calibration changed since the lines were drawn.
        t.refreshCalibration(d);
        if (attribute == 20) {
            const MeasurementFeature* f = d.FeatureAt(second);
            if (!f)
                return refuse("VtDistGetSng", kBad, "there is no distance " + std::to_string(second));
            const float value = static_cast<float>(f->values[MDATA_LEN]);
            return pfx::WriteArgOutput(call, 2, &value, sizeof value, "VtDistGetSng") ? 0 : kBad;
        }
        if (attribute != 21)
            return refuse("VtDistGetSng", kUnknownSingle, "the attribute " + std::to_string(attribute) + " is unknown");
        if (second < 1)
            return refuse("VtDistGetSng", kBad, "the count " + std::to_string(second) + " asks for no value");
        // Has to follow the calibration refresh and precede the reading of Statistics(), which
        // would otherwise reflect earlier lengths.
        d.ComputeStatistics();
        const MeasurementStatistics& st = d.Statistics();
        // Macros know these values by position, so a new one belongs at the end, with the limit of
        // 9 below raised to match. The indexes and the count travel as floats too, which hold
        // whole numbers exactly up to 16777216.
        const std::array<float, 9> all = {static_cast<float>(st.minimum[MDATA_LEN]),
            static_cast<float>(st.minimumIndex[MDATA_LEN]), static_cast<float>(st.maximum[MDATA_LEN]),
            static_cast<float>(st.maximumIndex[MDATA_LEN]), static_cast<float>(st.range[MDATA_LEN]),
            static_cast<float>(st.mean[MDATA_LEN]), static_cast<float>(st.sd[MDATA_LEN]),
            static_cast<float>(st.sum[MDATA_LEN]), static_cast<float>(d.Count())};
        // A count of 3 writes 12 bytes, the minimum, its index and the maximum; a count of 12 is
        // cut to the 9 values there are. The macro's array needs room for no more than it asked
        // for.
        const size_t n = static_cast<size_t>(std::min(second, 9));
        return pfx::WriteArgOutput(call, 2, all.data(), n * sizeof(float), "VtDistGetSng") ? 0 : kBad;
    });
}
