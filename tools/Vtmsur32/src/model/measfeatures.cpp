/*
 * Turns measured features into named, labelled and counted entries of a document, driven by one
 * constant table that says which values each kind carries. Adding a feature checks the request,
 * gives it an id and a name, links it both ways with the features it is built from, then
 * calculates it and composes its label. The links must stay two-sided, because deletion follows
 * them to find what falls with a feature and which fits can go on with fewer points. Statistics
 * and column names read the same value codes, but statistics change only when they are computed
 * again.
 */
#include "measfeatures.h"

#include "vtutil/files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace vtmsur {

namespace {

// A kind's traits. A macroConstant or primary of -1 means that the kind has none.
struct KindRow {
    const char* prefix;
    int macroConstant;
    int primary;
    uint16_t codes; // bit n: the kind has code n
};

// Packs value codes into a bit mask: {0, 1, 3} gives 1 + 2 + 8 = 11. The result has 16 bits, so
// codes must lie in 0 to 15; the cast is there because the OR is done in unsigned int.
constexpr uint16_t Codes(std::initializer_list<int> codes)
{
    uint16_t bits = 0;
    for (int code : codes)
        bits = static_cast<uint16_t>(bits | (1u << code));
    return bits;
}

constexpr uint16_t kPointCodes = Codes({0, 1});
constexpr uint16_t kLineCodes = Codes({0, 1, 3, 5, 6, 7, 8, 9});
constexpr uint16_t kAreaCodes = Codes({0, 1, 2, 3});
constexpr uint16_t kThicknessCodes = Codes({5, 6, 7, 8, 10, 11, 12});

// Indexed directly by kind, so the rows must stay in the order of the kind numbers. Prefixes may
// repeat ("R" and "D" each serve two kinds), so a name alone does not tell the kind.
constexpr KindRow kKinds[kKindCount] = {
    {"P", 20, MDATA_POS, kPointCodes},
    {"L", 4, MDATA_LEN, kLineCodes},
    {"R", 21, MDATA_AREA, kAreaCodes},
    {"C", 22, MDATA_AREA, Codes({0, 1, 2, 3, 4})},
    {"T", 7, MDATA_LEN, Codes({0, 1, 3, 5, 6, 7, 8})},
    {"PG", 5, MDATA_AREA, kAreaCodes},
    {"BP", -1, MDATA_POS, kPointCodes},
    {"BL", 23, MDATA_LEN, Codes({0, 1, 3, 5, 6, 7, 8, 9, 11, 12})},
    {"BC", 24, MDATA_AREA, Codes({0, 1, 2, 3, 4, 11, 12})},
    {"D", 26, MDATA_MINDIST, Codes({0, 1, 5, 6, 7, 8, 11, 12, 13, 14})},
    {"AN", 6, MDATA_ANGLE, Codes({0, 1, 9})},
    {"AF", 27, MDATA_ANGLE, Codes({0, 1, 9})},
    {"BA", 25, MDATA_LEN, Codes({0, 1, 3, 4, 5, 6, 7, 8, 9, 11, 12})},
    {"HT", 28, MDATA_MINDIST, kThicknessCodes},
    {"VT", 29, MDATA_MINDIST, kThicknessCodes},
    {"CT", 30, MDATA_MINDIST, kThicknessCodes},
    {"R", -1, MDATA_ANGLE, kLineCodes},
    {"PP", -1, MDATA_POS, kPointCodes},
    {"PT", 31, MDATA_PERPDIST, Codes({0, 1, 5, 6, 7, 8, 14})},
    {"CNT", 32, MDATA_COUNT, Codes({15})},
    {"", 33, -1, 0},
    {"D", 0, MDATA_LEN, kLineCodes},
};

bool ValidKind(int kind)
{
    return kind >= 0 && kind < kKindCount;
}

bool IsBestFitKind(int kind)
{
    return kind == kKindBestFitLine || kind == kKindBestFitCircle || kind == kKindBestFitArc;
}

// Relies on the thickness kinds having consecutive numbers, from kKindHThickness to
// kKindCThickness.
bool IsThicknessKind(int kind)
{
    return kind >= kKindHThickness && kind <= kKindCThickness;
}

// Formats twice: the first call only measures, the second writes. "%s: %s" with "L1" and " 5"
// measures 6, and the size passed is 7 because the terminator lands on the string's own closing
// null. A negative result from the first call is taken as length 0.
std::string Format(const char* format, const std::string& a, const std::string& b)
{
    const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str());
    return out;
}

std::string Format(const char* format, const std::string& a, const std::string& b, const std::string& c)
{
    const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str(), c.c_str());
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str(), c.c_str());
    return out;
}

// The label composition of a label mode from the name, a data text and a
// unit; `other` is the text of modes without a composition of their own.
std::string Compose(
    int mode, const std::string& name, const std::string& data, const std::string& unit, const std::string& other)
{
    // Data texts made by ValueText begin with a blank, so the patterns show two blanks before a
    // number. Modes 0 and 1 have no case here and end in `other`.
    switch (mode) {
    case 2:
        return data;
    case 3:
        return Format(MeasText(kTextNameData), name, data);
    case 6:
        return Format(MeasText(kTextDataUnit), data, unit);
    case 7:
        return Format(MeasText(kTextNameDataUnit), name, data, unit);
    default:
        return other;
    }
}

} // namespace

const char* MeasText(int id)
{
    static constexpr const char* kValueNames[kValueCount]
        = {"中心X座標", "中心Y座標", "面積", "長さ", "半径", "始点X座標", "始点Y座標", "終点X座標", "終点Y座標", "角度",
            "平均間隔", "最小間隔", "最大間隔", "中心間距離", "垂直距離", "ｶｳﾝﾄ"};
    // Value names occupy a run of ids starting at kTextValueName, so callers form an id as
    // kTextValueName + code. The order of kValueNames must therefore match the value codes.
    if (id >= kTextValueName && id < kTextValueName + kValueCount)
        return kValueNames[id - kTextValueName];
    switch (id) {
    case kTextPixelUnit:
        return "ﾋﾟｸｾﾙ";
    case kTextDegreeUnit:
        return "度";
    case kTextNameDataUnit:
        return "%s: %s %s";
    case kTextNameData:
        return "%s: %s";
    case kTextDataUnit:
        return "%s %s";
    case kTextCentrePair:
        return "中心座標";
    case kTextStartPair:
        return "始点座標";
    case kTextEndPair:
        return "終点座標";
    default:
        // An unknown id gives an empty text and not null, so results can go straight into a
        // std::string.
        return "";
    }
}

const char* KindPrefix(int kind)
{
    // Null for a kind out of range, unlike MeasText; check the kind before making a string of it.
    return ValidKind(kind) ? kKinds[kind].prefix : nullptr;
}

int KindMacroConstant(int kind)
{
    return ValidKind(kind) ? kKinds[kind].macroConstant : -1;
}

int KindOfMacroConstant(int constant)
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        if (kKinds[kind].macroConstant == constant)
            return kind;
    }
    return -1;
}

int PrimaryValue(int kind)
{
    return ValidKind(kind) ? kKinds[kind].primary : -1;
}

bool KindHasValue(int kind, int code)
{
    if (!ValidKind(kind))
        return false;
    // The range test comes first because it guards the shift. The mask for codes 0 and 1 is 3:
    // code 1 gives 3 >> 1 & 1 = 1, code 2 gives 3 >> 2 & 1 = 0.
    return code >= 0 && code < kValueCount && (kKinds[kind].codes >> code & 1u) != 0;
}

// The fewest source features a kind can exist with. Add refuses less, and CollectDeletion uses the
// same number to decide whether a fit survives the loss of a source. Kinds not listed may have no
// sources at all.
int MinSources(int kind)
{
    switch (kind) {
    case kKindBestFitLine:
    case kKindDistance:
    case kKindAngle:
    case kKindLineAngle:
    case kKindHThickness:
    case kKindVThickness:
    case kKindCThickness:
    case kKindPerpDistance:
        return 2;
    case kKindBestFitCircle:
    case kKindBestFitArc:
        return 3;
    default:
        return 0;
    }
}

bool IsPointLike(int kind)
{
    return kind == kKindPoint || kind == kKindBestFitPoint || kind == kKindPerpPoint;
}

// Distances count as lines too, so a distance feature can take the line's part in PairApplies.
bool IsLineLike(int kind)
{
    return kind == kKindLine || kind == kKindBestFitLine || kind == kKindDistance || kind == kKindReferenceLine
        || kind == kKindPerpDistance || kind == kKindDistanceLine;
}

bool IsCircleKind(int kind)
{
    return kind == kKindCircle || kind == kKindBestFitCircle;
}

// Whether a two-feature value makes sense for kinds a and b; the order of the two does not matter.
bool PairApplies(int code, int a, int b)
{
    switch (code) {
    case MDATA_CTRDIST:
        return true;
    case MDATA_PERPDIST:
        // Exactly one of the two must be a line: point and line pass, two lines or two points do
        // not.
        return IsLineLike(a) != IsLineLike(b);
    case MDATA_MINDIST:
    case MDATA_MAXDIST:
        if (IsPointLike(a) && IsPointLike(b))
            return false;
        if (IsLineLike(a) || IsLineLike(b)) {
            // With one line, `other` is the partner's kind; with two, it is b, itself a line, so
            // the pair passes. A line is refused only with a best-fit arc.
            const int other = IsLineLike(a) ? b : a;
            return other != kKindBestFitArc;
        }
        // No line is left here. A point goes with whatever is not a point, an arc included, while
        // two circles pass and a circle with an arc does not.
        return IsPointLike(a) || IsPointLike(b) || (IsCircleKind(a) && IsCircleKind(b));
    default:
        return false;
    }
}

// Copies the values out of the handle, so later changes to the spatial calibration do not show in
// the result. A null handle gives a default Calibration.
Calibration CalibrationOf(OPXCAL spatial)
{
    Calibration c;
    if (!spatial)
        return c;
    c.handle = spatial;
    c.scaleX = OpxCalSpatialValue(spatial, OPXCAL_SP_PIXEL_SIZE, 0);
    c.scaleY = OpxCalSpatialValue(spatial, OPXCAL_SP_PIXEL_SIZE, 1);
    c.originX = OpxCalSpatialValue(spatial, OPXCAL_SP_ORIGIN, 0);
    c.originY = OpxCalSpatialValue(spatial, OPXCAL_SP_ORIGIN, 1);
    c.angle = OpxCalSpatialValue(spatial, OPXCAL_SP_ANGLE, 0);
    c.unit = OpxCalSpatialText(spatial, OPXCAL_SP_UNIT);
    return c;
}

MeasurementFeature* MeasurementFeature::SourceAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(sources.size()))
        return nullptr;
    return sources[static_cast<size_t>(index)];
}

// The inverse of ToCalibrated, cut to whole pixels towards zero. With scale 0.5 and origin 10, x =
// 3 gives 3 / 0.5 + 10 = 16, and back (16 - 10) * 0.5 = 3. A scale of 0 would divide by zero, so
// that axis falls back to its origin. The calibration's angle plays no part in either direction.
Point MeasurementFeature::ToPixel(double x, double y) const
{
    const double px = calibration.scaleX != 0 ? x / calibration.scaleX + calibration.originX : calibration.originX;
    const double py = calibration.scaleY != 0 ? y / calibration.scaleY + calibration.originY : calibration.originY;
    return {static_cast<int32_t>(std::trunc(px)), static_cast<int32_t>(std::trunc(py))};
}

void MeasurementFeature::ToCalibrated(double px, double py, double& x, double& y) const
{
    x = (px - calibration.originX) * calibration.scaleX;
    y = (py - calibration.originY) * calibration.scaleY;
}

std::string MeasurementFeature::UnitText() const
{
    return dataCode == MDATA_ANGLE ? MeasText(kTextDegreeUnit) : calibration.unit;
}

// The value as text with a leading blank, " -" when it is missing, and empty for a code out of
// range. The blank is part of the result, and label texts built from it carry it along.
std::string MeasurementFeature::ValueText(int code) const
{
    if (code < 0 || code >= kValueCount)
        return {};
    if (missing[static_cast<size_t>(code)])
        return " -";
    // A feature without a document uses 7 digits and no decimal comma.
    const int digits = document ? document->significantDigits : 7;
    const bool comma = document && document->decimalComma;
    char buffer[40] = {};
    // The digit count goes in as digits + 2, so 7 gives 9; it is held to 2 to 31 before the comma
    // flag is combined with it.
    const WORD format = static_cast<WORD>(std::clamp(digits + 2, 2, 31) | (comma ? FTOA_COMMA : 0));
    ftoa(values[static_cast<size_t>(code)], buffer, format);
    return std::string(" ") + buffer;
}

std::string MeasurementFeature::DataText() const
{
    // Coordinates are shown as a pair, which needs each Y code to follow its X code directly. With
    // both values missing the text is "( -, -)".
    if (dataCode == MDATA_POS || dataCode == MDATA_START || dataCode == MDATA_END)
        return Format("(%s,%s)", ValueText(dataCode), ValueText(dataCode + 1));
    return ValueText(dataCode);
}

// Rebuilds the label from the present name, values and unit, so it has to run after a change to
// any of them.
void MeasurementFeature::UpdateLabel(bool force)
{
    // In mode 1 the label is the name alone, which new values do not change; only a forced call
    // rebuilds it.
    if (!force && labelMode == 1)
        return;
    // Mode 0 only hides the label. Outside the thickness kinds its text is still set, to the name.
    labelHidden = labelMode == 0;
    if (!IsThicknessKind(kind)) {
        label = Compose(labelMode, name, DataText(), UnitText(), name);
        return;
    }
    // Thickness kinds have two labels, the chosen value and the maximum distance. Outside mode 1
    // the fallback is empty, so that a hidden thickness does not keep its name as text in both.
    const std::string other = labelMode == 1 ? name : std::string();
    label = Compose(labelMode, name, DataText(), calibration.unit, other);
    secondLabel = Compose(labelMode, name, ValueText(MDATA_MAXDIST), calibration.unit, other);
}

void MeasurementFeature::SetLabelMode(int mode)
{
    // The same mode again leaves the label untouched; use UpdateLabel(true) to rebuild it.
    if (mode == labelMode)
        return;
    labelMode = mode;
    UpdateLabel(true);
}

void MeasurementFeature::Rename(const std::string& text)
{
    name = text;
    UpdateLabel(true);
}

MeasurementDocument::MeasurementDocument()
{
    for (int kind = 0; kind < kKindCount; ++kind) {
        // 1 marks a value the kind has and -1 one it lacks; ColumnName gives no name for the
        // latter.
        for (int code = 0; code < kValueCount; ++code)
            m_valueTable[static_cast<size_t>(kind)][static_cast<size_t>(code)] = KindHasValue(kind, code) ? 1 : -1;
    }
}

// Makes a feature that belongs to the caller and is not yet in the list. It already uses up an id
// and a name number, and it keeps a plain pointer to this document, which must outlive it.
// Write-values is a command without values, so it yields null as an unknown kind does.
std::unique_ptr<MeasurementFeature> MeasurementDocument::CreateFeature(int kind, int shape)
{
    if (!ValidKind(kind) || kind == kKindWriteValues)
        return nullptr;
    auto feature = std::make_unique<MeasurementFeature>();
    feature->document = this;
    feature->id = m_nextId++;
    feature->kind = kind;
    feature->shape = shape;
    feature->labelMode = m_labelMode;
    for (int code = 0; code < kValueCount; ++code)
        feature->flags[static_cast<size_t>(code)] = KindHasValue(kind, code) ? 1 : -1;
    feature->dataCode = PrimaryValue(kind);
    feature->defaultDataCode = feature->dataCode;
    // A copy: a later SetCalibration does not reach features already made.
    feature->calibration = m_calibration;
    Name(*feature);
    return feature;
}

void MeasurementDocument::Name(MeasurementFeature& feature)
{
    // Points with a nonzero shape are numbered apart as "FP", so they leave no gaps in the "P"
    // numbers. Every other feature counts within its own kind.
    if (feature.kind == kKindPoint && feature.shape != 0) {
        feature.name = "FP" + std::to_string(++m_fpCounter);
        return;
    }
    const int n = ++m_nameCounters[static_cast<size_t>(feature.kind)];
    feature.name = KindPrefix(feature.kind) + std::to_string(n);
}

MeasurementFeature* MeasurementDocument::Add(
    int kind, std::vector<Point> points, std::vector<MeasurementFeature*> sources, int shape, bool closed)
{
    // All checks come before CreateFeature, so a refused request uses up no id and no name number.
    if (!ValidKind(kind) || kind == kKindWriteValues)
        return nullptr;
    if (static_cast<int>(sources.size()) < MinSources(kind))
        return nullptr;
    for (const MeasurementFeature* source : sources) {
        // Sources must already be in this document, since the links set below are plain pointers.
        // The test relies on kNotInDocument being negative.
        if (IndexOf(source) < 0)
            return nullptr;
    }
    std::unique_ptr<MeasurementFeature> feature = CreateFeature(kind, shape);
    feature->points = std::move(points);
    feature->closed = closed || kind == kKindPolygon;
    feature->sources = std::move(sources);
    // The back link that CollectDeletion follows. Without it, deleting a source would leave this
    // feature with a dangling pointer.
    for (MeasurementFeature* source : feature->sources)
        source->dependants.push_back(feature.get());
    // Taken before the move empties `feature`. The object itself stays where it is on the heap, so
    // this pointer and those in sources and dependants hold when the list grows.
    MeasurementFeature* added = feature.get();
    m_features.push_back(std::move(feature));
    // The values come first, because the label is composed from them.
    added->Recalculate(true);
    added->UpdateLabel(true);
    return added;
}

MeasurementFeature* MeasurementDocument::FeatureAt(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_features[static_cast<size_t>(index)].get();
}

MeasurementFeature* MeasurementDocument::FindById(int id) const
{
    if (id <= 0)
        return nullptr;
    // Features are added in the order their ids were given: the list is
    // searched by halves, and through when a feature was added out of turn.
    const auto at = std::lower_bound(m_features.begin(), m_features.end(), id,
        [](const std::unique_ptr<MeasurementFeature>& f, int wanted) { return f->id < wanted; });
    if (at != m_features.end() && (*at)->id == id)
        return at->get();
    for (const auto& f : m_features)
        if (f->id == id)
            return f.get();
    return nullptr;
}

int MeasurementDocument::IndexOf(const MeasurementFeature* feature) const
{
    // By its id first (features are added in the order of their ids), then
    // from the end: the feature asked for is most often the one just made.
    if (feature) {
        // Reads feature->id, so a pointer that is not null must belong to a live feature, even one
        // outside this list.
        const auto at = std::lower_bound(m_features.begin(), m_features.end(), feature->id,
            [](const std::unique_ptr<MeasurementFeature>& f, int wanted) { return f->id < wanted; });
        if (at != m_features.end() && at->get() == feature)
            return static_cast<int>(at - m_features.begin());
    }
    for (size_t i = m_features.size(); i-- > 0;) {
        if (m_features[i].get() == feature)
            return static_cast<int>(i);
    }
    return kNotInDocument;
}

// Adds a feature and all that cannot exist without it to `doomed`. The list is shared through the
// recursion and between calls, and nothing is deleted yet.
void MeasurementDocument::CollectDeletion(MeasurementFeature* feature, std::vector<MeasurementFeature*>& doomed) const
{
    // Stops repeats when a feature is reached through several sources, so that Remove counts it
    // once.
    if (std::find(doomed.begin(), doomed.end(), feature) != doomed.end())
        return;
    doomed.push_back(feature);
    for (MeasurementFeature* dependant : feature->dependants) {
        if (IsBestFitKind(dependant->kind)) {
            // The fit goes on with the points left while they are enough.
            const auto lost
                = std::count_if(dependant->sources.begin(), dependant->sources.end(), [&](const MeasurementFeature* s) {
                      // Counts every source doomed so far, not just this one. For a circle fit on
                      // 4 points, dooming the first leaves 3, which is enough; dooming the second
                      // leaves 2, below the minimum of 3, and the fit goes as well.
                      return std::find(doomed.begin(), doomed.end(), s) != doomed.end();
                  });
            if (static_cast<int>(dependant->sources.size() - static_cast<size_t>(lost)) >= MinSources(dependant->kind))
                continue;
        }
        CollectDeletion(dependant, doomed);
    }
}

// Takes a complete list from CollectDeletion, unlinks the survivors, destroys the doomed and
// returns how many went, dependants included. The pointers in `doomed` are dead afterwards.
int MeasurementDocument::Remove(std::vector<MeasurementFeature*> doomed)
{
    auto isDoomed
        = [&](const MeasurementFeature* f) { return std::find(doomed.begin(), doomed.end(), f) != doomed.end(); };
    std::vector<MeasurementFeature*> refit;
    for (const auto& feature : m_features) {
        if (isDoomed(feature.get()))
            continue;
        // Both directions are cleared while the doomed features still exist, as destroying them
        // first would leave the survivors with dangling pointers.
        std::erase_if(feature->dependants, isDoomed);
        if (std::erase_if(feature->sources, isDoomed) > 0)
            refit.push_back(feature.get());
    }
    const size_t before = m_features.size();
    std::erase_if(m_features, [&](const std::unique_ptr<MeasurementFeature>& f) { return isDoomed(f.get()); });
    // Only now, with the lost sources gone, can the remaining fits be calculated from the points
    // they have left.
    for (MeasurementFeature* feature : refit)
        feature->Recalculate(true);
    return static_cast<int>(before - m_features.size());
}

// Returns the number of features removed, which can exceed 1 because of dependants, or
// kMeasBadArgument for a bad index.
int MeasurementDocument::Delete(int index)
{
    MeasurementFeature* feature = FeatureAt(index);
    if (!feature)
        return kMeasBadArgument;
    std::vector<MeasurementFeature*> doomed;
    CollectDeletion(feature, doomed);
    return Remove(std::move(doomed));
}

int MeasurementDocument::DeleteSelected()
{
    // One list for the whole selection, so that losses to the same fit add up before anything is
    // removed.
    std::vector<MeasurementFeature*> doomed;
    for (const auto& feature : m_features) {
        if (feature->selected)
            CollectDeletion(feature.get(), doomed);
    }
    return Remove(std::move(doomed));
}

void MeasurementDocument::DeleteAll()
{
    // Ids and name numbers run on afterwards, and the last statistics stay until they are computed
    // again.
    m_features.clear();
}

int MeasurementDocument::Select(int index, bool selected)
{
    // Index -1 stands for all features and succeeds on an empty list too.
    if (index == -1) {
        for (const auto& feature : m_features)
            feature->selected = selected;
        return kMeasOk;
    }
    MeasurementFeature* feature = FeatureAt(index);
    if (!feature)
        return kMeasBadArgument;
    feature->selected = selected;
    return kMeasOk;
}

int MeasurementDocument::SelectedCount() const
{
    return static_cast<int>(std::count_if(m_features.begin(), m_features.end(),
        [](const std::unique_ptr<MeasurementFeature>& f) { return f->selected; }));
}

void MeasurementDocument::SetLabelMode(int mode)
{
    // Kept as well for features made later, which take it in CreateFeature.
    m_labelMode = mode;
    for (const auto& feature : m_features)
        feature->SetLabelMode(mode);
}

void MeasurementDocument::SetCalibration(const Calibration& calibration)
{
    m_calibration = calibration;
}

void MeasurementDocument::RecalculateAll(bool full)
{
    // Goes in list order. Add accepts only sources already listed and appends at the end, so a
    // feature it adds comes after its sources and is calculated from their new values.
    for (const auto& feature : m_features)
        feature->Recalculate(full);
}

void MeasurementDocument::ComputeStatistics()
{
    // Two passes (the mean, then the squares about it): the sum of squares
    // less n times the squared mean loses every digit of a small spread
    // about a large value.  The first visits a feature once for all its
    // values and copies them, code by code in list order, so that the
    // second reads them in a row and not from every feature again.
    MeasurementStatistics s;
    std::array<double, kValueCount> sum {};
    std::array<int, kValueCount> n {};
    const size_t count = m_features.size();
    // One block of `count` slots for each code: with 3 features, the values of code 2 start at
    // slot 6. Only the first n[c] slots of a block are filled; the rest may hold values of an
    // earlier run.
    m_statisticsValues.resize(count * kValueCount);
    double* const taken = m_statisticsValues.data();
    for (size_t i = 0; i < count; ++i) {
        const MeasurementFeature& f = *m_features[i];
        for (size_t c = 0; c < kValueCount; ++c) {
            if (f.flags[c] == -1 || f.missing[c])
                continue;
            const double v = f.values[c];
            taken[c * count + static_cast<size_t>(n[c])] = v;
            // The n[c] == 0 test lets the first value in whatever the initial minimum is. The
            // comparison is strict, so among equal values the index of the first feature is kept.
            if (n[c] == 0 || v < s.minimum[c]) {
                s.minimum[c] = v;
                // A list position and not an id, so it stops matching once features are deleted.
                s.minimumIndex[c] = static_cast<int>(i);
            }
            if (n[c] == 0 || v > s.maximum[c]) {
                s.maximum[c] = v;
                s.maximumIndex[c] = static_cast<int>(i);
            }
            sum[c] += v;
            ++n[c];
        }
    }
    std::array<double, kValueCount> mean {}, squares {};
    for (size_t c = 0; c < kValueCount; ++c)
        mean[c] = n[c] > 0 ? sum[c] / n[c] : 0;
    for (size_t c = 0; c < kValueCount; ++c) {
        const double* values = taken + c * count;
        for (int k = 0; k < n[c]; ++k) {
            const double d = values[k] - mean[c];
            squares[c] += d * d;
        }
    }
    for (size_t c = 0; c < kValueCount; ++c) {
        // A code without samples keeps its initial entries and is not marked present; this also
        // avoids dividing by zero.
        if (n[c] == 0)
            continue;
        s.present[c] = 1;
        s.range[c] = s.maximum[c] - s.minimum[c];
        s.mean[c] = mean[c];
        // Divides by n, not n - 1: for 2, 4 and 6 the mean is 4, the squares add up to 8 and the
        // result is the root of 8 / 3, about 1.63. A single sample gives 0.
        s.sd[c] = std::sqrt(squares[c] / n[c]);
        s.sum[c] = sum[c];
        s.samples[c] = n[c];
    }
    m_statistics = s;
}

std::string MeasurementDocument::ColumnName(int kind, int code) const
{
    if (!ValidKind(kind) || code < 0 || code >= kValueCount)
        return {};
    // A Y coordinate gets no heading of its own, because the X code before it carries the name of
    // the pair.
    if (code == MDATA_POSY || code == MDATA_STARTY || code == MDATA_ENDY)
        return {};
    if (m_valueTable[static_cast<size_t>(kind)][static_cast<size_t>(code)] == -1)
        return {};
    switch (code) {
    case MDATA_POS:
        return MeasText(kTextCentrePair);
    case MDATA_START:
        return MeasText(kTextStartPair);
    case MDATA_END:
        return MeasText(kTextEndPair);
    default:
        return MeasText(kTextValueName + code);
    }
}

std::string MeasurementDocument::ValueNameList(const MeasurementFeature& feature)
{
    std::string out;
    for (int code = 0; code < kValueCount; ++code) {
        // Goes by the feature's own flags and not the document's value table. X and Y are listed
        // singly here, so a point with its initial flags gives "中心X座標|中心Y座標".
        if (feature.flags[static_cast<size_t>(code)] == -1)
            continue;
        if (!out.empty())
            out += '|';
        out += MeasText(kTextValueName + code);
    }
    return out;
}

} // namespace vtmsur
