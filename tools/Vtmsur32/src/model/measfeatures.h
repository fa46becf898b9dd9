// The measurement features: the 22 kinds with their names, macro constants
// and value tables, one feature as plain data (its kind, name, the pixel
// points of the overlay object that shows it, its sources and its 16
// values in calibrated units), the measurement document that keeps an
// image's features in creation order, and the statistics over them.
//
// The model draws nothing: the tool window binds each feature to its
// overlay object (by `id`), copies the object's points into `points`
// before a recalculation, and shows `label` (hidden when `labelHidden`)
// as the object's label.  No operation here throws; a bad index or a
// derived feature without its sources answers kMeasBadArgument.
//
//     vtmsur::MeasurementDocument doc;
//     doc.SetCalibration({0.5, 1.0, 0, 0, 0, "µm"});
//     vtmsur::MeasurementFeature* line = doc.Add(vtmsur::kKindLine, {{0, 0}, {100, -100}});
//     double length = line->values[vtmsur::MDATA_LEN];
//     doc.ComputeStatistics();
#pragma once

#include "planegeom.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vtmsur {

enum FeatureKind : int {
    kKindPoint = 0,
    kKindLine = 1,
    kKindRect = 2,
    kKindCircle = 3,
    kKindTrace = 4,
    kKindPolygon = 5,
    kKindBestFitPoint = 6,
    kKindBestFitLine = 7,
    kKindBestFitCircle = 8,
    kKindDistance = 9,
    kKindAngle = 10,
    kKindLineAngle = 11,
    kKindBestFitArc = 12,
    kKindHThickness = 13,
    kKindVThickness = 14,
    kKindCThickness = 15,
    kKindReferenceLine = 16,
    kKindPerpPoint = 17,
    kKindPerpDistance = 18,
    kKindSpotCount = 19,
    kKindWriteValues = 20,  // the tool that writes values onto the image: never a feature
    kKindDistanceLine = 21, // the line of the distance tool
};
inline constexpr int kKindCount = 22;

// The measurement value codes: index of a feature's 16 values.
enum MeasData : int {
    MDATA_POS = 0, // centre x (y is MDATA_POSY)
    MDATA_POSY = 1,
    MDATA_AREA = 2,
    MDATA_LEN = 3, // length or perimeter
    MDATA_RADIUS = 4,
    MDATA_START = 5,
    MDATA_STARTY = 6,
    MDATA_END = 7,
    MDATA_ENDY = 8,
    MDATA_ANGLE = 9, // degrees
    MDATA_AVGDIST = 10,
    MDATA_MINDIST = 11,
    MDATA_MAXDIST = 12,
    MDATA_CTRDIST = 13,
    MDATA_PERPDIST = 14,
    MDATA_COUNT = 15,
};
inline constexpr int kValueCount = 16;

// Macro constants of the tools that do not name a kind.
inline constexpr int MEAS_SELECT = 100;
inline constexpr int MEAS_NOTOOL = -1;

// Results of the model's operations.
inline constexpr int kMeasOk = 0;
inline constexpr int kMeasBadArgument = -7; // an index, kind or source that does not exist

// The index that IndexOf gives for a feature the document does not hold.
inline constexpr int kNotInDocument = -10;

// The texts of the tool's string table that the features compose.
inline constexpr int kTextPixelUnit = 10067;
inline constexpr int kTextDegreeUnit = 10068;
inline constexpr int kTextNameDataUnit = 16010;
inline constexpr int kTextNameData = 16011;
inline constexpr int kTextDataUnit = 16012;
inline constexpr int kTextValueName = 20000; // + code
inline constexpr int kTextCentrePair = 20101;
inline constexpr int kTextStartPair = 20102;
inline constexpr int kTextEndPair = 20103;
// The text of a string id above, or an empty text.
const char* MeasText(int id);

// Kind tables.  Every lookup with a kind outside 0-21 answers the "none"
// value given (nullptr, -1 or false).
const char* KindPrefix(int kind);
// The tool's macro constant of the kind: -1 for kinds 6, 16 and 17, 0 for 21.
int KindMacroConstant(int kind);
// The first kind (from 0 upward) whose macro constant is the given one, -1 for none.
int KindOfMacroConstant(int constant);
// The value a new feature of the kind shows (-1 for kind 20).
int PrimaryValue(int kind);
// Whether the library's value table gives the kind the value code.
bool KindHasValue(int kind, int code);
// The smallest number of sources a kind is built from (best-fit line 2,
// circle and arc 3, two-source kinds 2, others 0).
int MinSources(int kind);
bool IsPointLike(int kind);
bool IsLineLike(int kind);
bool IsCircleKind(int kind);
// Whether a distance code (11-14) applies to a pair of source kinds.
bool PairApplies(int code, int kindA, int kindB);

// The spatial calibration a feature captures at its recalculation:
// calibrated = (pixel - origin) x scale, per axis.
struct Calibration {
    double scaleX = 1;
    double scaleY = 1;
    double originX = 0;
    double originY = 0;
    double angle = 0; // degrees, subtracted from line angles
    std::string unit = MeasText(kTextPixelUnit);
    OPXCAL handle = nullptr; // the image's calibration, passed to Thickness
};

// What a feature captures of an image's spatial calibration: its pixel
// size, origin, angle and unit name, and the calibration itself; with none
// (nullptr) one pixel per unit in "ﾋﾟｸｾﾙ".  The caller resolves which
// image's calibration (OpxCalGetSpatial of the active image).
Calibration CalibrationOf(OPXCAL spatial);

struct Segment {
    Point from;
    Point to;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// The segments a distance feature can show: minimum, maximum, centre and
// perpendicular distance.
enum SegmentIndex : int { kSegMin = 0, kSegMax = 1, kSegCentre = 2, kSegPerp = 3 };

// What a fit (planegeom) leaves for the residuals and the arc's values.
struct FitData {
    int nearest = -1; // index into sources of the point nearest to the fitted curve
    int farthest = -1;
    Point nearestOnFit; // best-fit line: the foot of that point on the line
    Point farthestOnFit;
    double centreX = 0; // fitted centre (pixels)
    double centreY = 0;
    double arcRadius = 0; // best-fit arc, pixels
    double arcLength = 0;
};

// Where an angle feature draws its mark.
struct AngleMark {
    Point vertex;
    double radius = 0;
    double extent = 0;
    bool armsSwapped = false;
};

class MeasurementDocument;

// One feature.  Its overlay object's points are `points` (pixels): point 0
// and 1 are a line's ends; a rectangle or circle is its bounding box's
// corners; a trace or polygon its vertices in order.
class MeasurementFeature {
public:
    int id = 0; // unique in the document; the user data of the overlay objects that draw it
    // The ids of the overlay objects that draw it: the object and, for a
    // thickness, the second line (0 none); a spot count's spot outlines.
    std::array<long, 2> objectIds {};
    std::vector<long> spotObjectIds;
    int kind = 0;
    int shape = 0; // point objects: the marker's shape code (non-zero: an "FP" name)
    std::string name;
    std::vector<Point> points;
    bool closed = false; // a closed polygon object
    std::vector<MeasurementFeature*> sources;
    std::vector<MeasurementFeature*> dependants;
    std::array<double, kValueCount> values {};
    std::array<int, kValueCount> flags {}; // 1 the kind has the value, -1 it has not
    // A value that could not be computed (its points could not be made):
    // shown as missing and left out of the statistics.
    std::array<bool, kValueCount> missing {};
    FitData fit;
    std::array<Segment, 4> segments {};
    AngleMark angleMark;
    Calibration calibration;
    int dataCode = 0;
    int defaultDataCode = 0;
    int labelMode = 1;
    bool computed = false;
    bool selected = false;
    int spotCount = 0; // spot count: the number of spots
    // A polygon's area in pixels and the points it was counted for.
    double pixelArea = -1;
    std::vector<Point> pixelAreaOf;
    std::string label;
    bool labelHidden = false;
    std::string secondLabel; // thickness: the label of the thickest place
    MeasurementDocument* document = nullptr;

    // The source at an index, nullptr outside the array.
    MeasurementFeature* SourceAt(int index) const;

    // Recomputes the values from the points and sources (full: everything;
    // otherwise only the positions and what follows a move).  The
    // calibration is the document's, except for the angle kinds, which
    // measure in pixels and degrees.  kMeasBadArgument (values untouched)
    // for a derived kind without its sources.
    int Recalculate(bool full = true);

    // Pixel <-> calibrated, per axis (pixel cut toward zero).
    Point ToPixel(double x, double y) const;
    void ToCalibrated(double px, double py, double& x, double& y) const;

    // "度" for an angle code, otherwise the calibration's unit.
    std::string UnitText() const;
    // " " and the value (significant digits + 2 of the document); the
    // missing value gives " -".
    std::string ValueText(int code) const;
    // "(x,y)" for codes 0, 5 and 7, otherwise the value text of the data code.
    std::string DataText() const;
    // The label by label mode (force 0 with mode 1 keeps it).
    void UpdateLabel(bool force);
    void SetLabelMode(int mode);
    void Rename(const std::string& text);
    // Shows a value (-1 keeps the current one); kMeasBadArgument for a code
    // outside 0-15.  Distance kinds show only their distances (11-14): the
    // code's segment goes into `points` and values 5-8; a distance their
    // pair of sources does not have answers kMeasBadArgument.
    int SetDataCode(int code);
};

// The statistics over a document's features, per value code.
struct MeasurementStatistics {
    std::array<int, kValueCount> present {};
    std::array<double, kValueCount> minimum {};
    std::array<double, kValueCount> maximum {};
    std::array<double, kValueCount> range {};
    std::array<double, kValueCount> mean {};
    std::array<double, kValueCount> sd {};
    std::array<double, kValueCount> sum {};
    std::array<double, kValueCount> samples {};
    std::array<int, kValueCount> minimumIndex {};
    std::array<int, kValueCount> maximumIndex {};
};

// The features of one image.
class MeasurementDocument {
public:
    MeasurementDocument();
    MeasurementDocument(const MeasurementDocument&) = delete;
    MeasurementDocument& operator=(const MeasurementDocument&) = delete;

    // A new feature of the kind at the end of the list, named and (with
    // its points and sources) computed; nullptr for kind 20, a kind outside
    // 0-21, a source the document does not hold, or a derived kind with
    // fewer sources than it needs.
    MeasurementFeature* Add(int kind, std::vector<Point> points, std::vector<MeasurementFeature*> sources = {},
        int shape = 0, bool closed = false);
    // Makes a feature without adding it to the list: what Add does before
    // placing it (the loaders make features this way and place them later).
    std::unique_ptr<MeasurementFeature> CreateFeature(int kind, int shape = 0);

    int Count() const { return static_cast<int>(m_features.size()); }
    MeasurementFeature* FeatureAt(int index) const;
    int IndexOf(const MeasurementFeature* feature) const;
    // The feature of an id, null when the document holds none.
    MeasurementFeature* FindById(int id) const;

    // Deletes the feature at the index with its dependants; a best-fit
    // feature that loses a point survives while it keeps its minimum.
    // kMeasBadArgument for an index outside the list, else the number of
    // features deleted.
    int Delete(int index);
    int DeleteSelected();
    void DeleteAll();
    // Selects or deselects one feature (kMeasBadArgument for a bad index)
    // or, with index -1, all of them.
    int Select(int index, bool selected);
    int SelectedCount() const;

    void SetLabelMode(int mode);
    int LabelMode() const { return m_labelMode; }
    void SetCalibration(const Calibration& calibration);
    const Calibration& GetCalibration() const { return m_calibration; }
    // Recomputes every feature (after a calibration change).
    void RecalculateAll(bool full = true);

    void ComputeStatistics();
    const MeasurementStatistics& Statistics() const { return m_statistics; }

    // The column heading of a value of a kind: nothing for codes 1, 6 and
    // 8 and for values the kind has not; the pair headings for 0, 5 and 7.
    std::string ColumnName(int kind, int code) const;
    // The names of the feature's values, joined with "|".
    static std::string ValueNameList(const MeasurementFeature& feature);

    bool angle180 = false; // angles reported in 0-180 degrees
    bool decimalComma = false;
    int significantDigits = 7;
    CORIMG image = -1;
    int frame = 0;
    // What the display of values on the image keeps, saved and loaded with
    // the measurement file; empty in a new document.
    std::vector<uint32_t> valueDisplay;

private:
    void Name(MeasurementFeature& feature);
    void CollectDeletion(MeasurementFeature* feature, std::vector<MeasurementFeature*>& doomed) const;
    int Remove(std::vector<MeasurementFeature*> doomed);

    std::vector<std::unique_ptr<MeasurementFeature>> m_features;
    std::array<int, kKindCount> m_nameCounters {};
    int m_fpCounter = 0;
    int m_labelMode = 1;
    int m_nextId = 1;
    Calibration m_calibration;
    MeasurementStatistics m_statistics;
    // The values of the last statistics, code by code (kept for its room).
    std::vector<double> m_statisticsValues;
    std::array<std::array<int, kValueCount>, kKindCount> m_valueTable {};
};

} // namespace vtmsur
