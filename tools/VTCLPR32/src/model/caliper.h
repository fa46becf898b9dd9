// The caliper's records: the tool's settings, edge detectors and
// measurements (shared by all images), and the per-image state with its
// samplers, profiles and found edges.  Plain data: overlay objects and
// windows are opaque handles here, owned and drawn by the tool.
#ifndef VTCLPR32_CALIPER_H
#define VTCLPR32_CALIPER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CkGraphOverlay;
class CkGraphObj;

namespace clpr {

// ---- Identifiers ----

// The tagged data block of a core image that holds its caliper state.
inline constexpr int32_t kImageStateTag = -885;
// Overlay kind of the caliper's own overlay.
inline constexpr int kOverlayKind = -885;

// Overlay tool and shape identifiers.
inline constexpr int kToolSelect = 32771;
inline constexpr int kToolLine = 32772;      // CLPR_LINE
inline constexpr int kToolCwCircle = 32774;  // CLPR_CWCIRCLE
inline constexpr int kToolCcwCircle = 32784; // CLPR_CCWCIRCLE
inline constexpr int kToolPolyline = 32775;  // CLPR_POLYLINE
inline constexpr int kToolMarker = 32785;    // edge marker line

// Sampler types as macros give them (VtClprCreateSampler).
enum SamplerType : int { kLine = 0, kCwCircle = 1, kCcwCircle = 2, kPolyline = 3 };
// The shape identifier of a sampler type, or 0 for an unknown type.
int ShapeOfType(int type);
// The sampler type of a shape identifier, or -1.
int TypeOfShape(int shape);

// Detector kinds and derivative styles.
enum DetectorKind : int { kNotChosen = -1, kDerivative = 0, kPatternMatch = 1 };
enum DerivativeStyle : int { kPeak = 0, kValley = 1, kRising = 2, kFalling = 3 };
inline constexpr int kDefaultMatchLevel = 50;

// Measurement kinds.
enum MeasurementKind : int { kPosX = 0, kPosY = 1, kDist = 2, kDist1 = 3, kDist2 = 4 };

// Attribute codes of the set and get commands.
enum Attribute : int {
    kAutoRefresh = 200,
    kCircleOrigin = 201,
    kDetName = 301,
    kDetLabel = 302,
    kDetColor = 303,
    kDetOffset = 304,
    kDetStyle = 305,
    kDetThreshold = 306,
    kDetSens = 307,
    kOptSmoothing = 310,
    kOptThickness = 311,
    kOptApplyICal = 312,
    kOptApplySCal = 313,
    kOptAutoScale = 314,
    kOptShowLabel = 315,
    kOptShowNumber = 316,
    kOptPrecision = 317,
    kOptLoadAsTemplate = 318,
};

// Results of the entries.
inline constexpr long kUnknown = -5;     // unknown command or value
inline constexpr long kNoImage = -6;     // no active image, image state or overlay
inline constexpr long kBad = -7;         // bad argument, name or index
inline constexpr long kNoMemory = -8;    // task, window or overlay not made
inline constexpr long kMissing = -10;    // no such sampler, detector, measurement or table
inline constexpr long kTooSmall = -11;   // more values than the output holds
inline constexpr long kNotBuilt = -1000; // the command is not served yet

// The name a new detector gets.
inline constexpr const char* kUntitled = "Untitled";

struct PointF {
    float x = 0;
    float y = 0;
    bool operator==(const PointF&) const = default;
};

struct PointI {
    int x = 0;
    int y = 0;
    bool operator==(const PointI&) const = default;
};

// ---- The tool's settings (section "Caliper") ----

struct CaliperSettings {
    int smoothing = 39;          // "Smoothing": taps of the Gaussian kernel; below 2 none
    int thickness = 1;           // "Thickness": samples across the path averaged
    int applyICal = 0;           // "ApplyICal": profile through the intensity calibration
    int applySCal = 0;           // "ApplySCal": paths and distances calibrated
    int autoScale = 0;           // "AutoScale": profile chart scaled to the profile
    std::string nextLabel = "A"; // "Label": label of the next new detector
    uint32_t defaultColor = 255; // "Color": COLORREF of a new detector (red)
    int precision = 2;           // "Precision": decimals shown and written
    int showLabel = 1;           // "ShowLabel": markers labelled
    int showNumber = 0;          // "ShowNumber": labels carry the edge number
    int loadAsTemplate = 0;      // "LoadAsTemplate": settings files load as a template
    int autoRefresh = 0;         // attribute 200: every set re-evaluates (not stored)
};

// ---- Edge detectors ----

struct EdgeDetector {
    std::string name;                           // unique among the task's detectors
    uint32_t color = 255;                       // COLORREF of its markers
    std::string label;                          // one letter 'A'-'Z'
    int kind = kNotChosen;                      // DetectorKind
    int offset = 0;                             // added to every edge position, in samples
    int sensitivity = 0;                        // contrast threshold of peaks and valleys, percent
    int styleOrLevel = 0;                       // derivative: DerivativeStyle; pattern: level 0-100
    std::optional<std::vector<double>> pattern; // pattern detectors: percent of the range

    bool isPattern() const { return kind == kPatternMatch; }
    // Copies the settings of `source`; its pattern only when it is a
    // pattern detector (the target's pattern is then replaced).
    void assign(const EdgeDetector& source);
    // Same settings (the pattern compared for pattern detectors).
    bool sameAs(const EdgeDetector* other) const;
    // "name (label)".
    std::string displayText() const;
};

// A new detector: "Untitled", the task's next label (which then advances,
// held at 'Z'), the task's colour, kind not chosen.
EdgeDetector NewDetector(CaliperSettings& settings);

// ---- Measurements ----

struct CaliperMeasurement {
    int kind = kDist;                        // MeasurementKind
    const EdgeDetector* detector1 = nullptr; // of the task's list
    const EdgeDetector* detector2 = nullptr; // kDist2 only
};

// ---- What the tool shares by all images ----

struct CaliperTaskData : CaliperSettings {
    // Owned; order significant (each sampler keeps one edge list per
    // detector in this order).  Held by pointer: measurements and markers
    // refer to them.
    std::vector<std::unique_ptr<EdgeDetector>> detectors;
    std::vector<CaliperMeasurement> measurements;

    // Index of a detector in `detectors`, or -1.
    int detectorIndex(const EdgeDetector* detector) const;
    // The detector of that name, or null.
    EdgeDetector* detectorNamed(const std::string& name) const;
    // Whether a measurement uses `detector`.
    bool detectorInUse(const EdgeDetector* detector) const;
};

// ---- Samplers ----

// Edge positions along a sampler as fractional sample indices.
using EdgeList = std::vector<double>;

struct CaliperImageState;

struct Sampler {
    Sampler(CaliperImageState& owner, const void* createdBy, CkGraphObj* outlineObject, int outlineShape,
        std::string samplerName);
    Sampler(const Sampler&) = delete;
    Sampler& operator=(const Sampler&) = delete;

    CaliperImageState* state;            // the owner
    const void* window;                  // the caliper window that made it
    CkGraphObj* outline;                 // the overlay object of the path
    int shape;                           // its shape identifier (kToolLine ...)
    std::vector<EdgeDetector> detectors; // copies taken when edges were last found
    CkGraphObj* arrow = nullptr;         // circles: the arrowhead
    double startAngle = 90.0;            // circles: where the path starts, degrees
    int serial = -1;
    std::vector<PointF> path;    // one point per sample; calibrated units when applied
    int count = 0;               // number of samples
    std::vector<double> profile; // count values
    std::string name = " ";
    std::array<double, 2> intensityRange {0, 255};
    std::array<double, 2> profileRange {0, 255};
    double step = 1.0; // distance between samples
    std::vector<double> derivative1, derivative2, work;
    std::vector<EdgeList> edges; // one per task detector, task order
    bool derivativesHoldScores = false;
    bool edgesEdited = false;

    bool isCircle() const { return shape == kToolCwCircle || shape == kToolCcwCircle; }
    // Forgets the found edges and the detector copies.
    void dropDetectors();
};

// ---- Per-image state (data block -885 of the image) ----

struct MarkerTag;

struct CaliperImageState {
    CkGraphOverlay* overlay = nullptr;
    std::vector<std::unique_ptr<Sampler>> samplers;
    CkGraphObj* selectedObject = nullptr; // outline of the current sampler
    int samplerSerial = -1;
    int lineCount = 0, circleCount = 0, polylineCount = 0;
    std::array<float, 2> calScale {1, 1};
    std::array<float, 2> calOrigin {0, 0};
    std::vector<double> kernel; // empty: none
    int32_t image = -1;         // core image handle
    int evaluatedFrame = 0;

    // A new sampler at the end; `samplerSerial` raised and copied into it.
    Sampler& addSampler(const void* window, CkGraphObj* outline, int shape, std::string name);
    // Index of the current sampler (whose outline is `selectedObject`), or -1.
    int currentIndex() const;
    Sampler* current() const;
    // Index of `sampler`, or -1.
    int indexOf(const Sampler* sampler) const;
    // The sampler whose serial is given, or null.
    Sampler* withSerial(int serial) const;

    // The tags of the caliper's overlay objects, by the number each object
    // keeps as its user data (0: none).  A tag counts for an object only
    // when it names that object: a number that came with an object from
    // elsewhere (the clipboard) finds nothing.
    std::map<uint32_t, std::unique_ptr<MarkerTag>> tags;
    uint32_t lastTag = 0;
};

// Markers and outlines carry this as their overlay user data.
struct MarkerTag {
    enum Kind : int { kOutline = 0, kArrow = 1, kMarker = 3 };
    int kind = kOutline;
    CkGraphObj* object = nullptr;
    const EdgeDetector* detector = nullptr; // markers
    Sampler* sampler = nullptr;
    int edgeIndex = -1; // markers
};

// The arrowhead of a circle sampler whose outline has the bounding
// rectangle (left, top, right, bottom): a closed polygon of five points.
std::array<PointI, 5> ArrowPoints(int left, int top, int right, int bottom, double startAngle, bool clockwise);

// ---- Implemented apart (see each file) ----

// An image as sampling reads it: either plain values (`values`, `width` x
// `height` doubles row by row) or the core image's own pixels (`pixels`,
// rows `rowBytes` apart, of image `type`: 1 grey 8-bit, 2 palette, 3 RGB,
// 4 grey 12-bit, 5 float, 6 grey 16-bit, 8 and 9 36- and 48-bit colour;
// other types read 0).  `range` is its intensity range; `intensityCal`,
// when set, is its intensity calibration.
struct ImageView {
    int width = 0;
    int height = 0;
    const double* values = nullptr;
    const void* pixels = nullptr;
    int type = 0;
    std::ptrdiff_t rowBytes = 0;
    std::array<double, 2> range {0, 255};
    std::function<float(float)> intensityCal;
};

// sampling.cpp: the Gaussian kernel of `taps` values (empty below 2).
std::vector<double> GaussianKernel(int taps);
// sampling.cpp: the sample points (pixels) of a path of `shape` through
// `vertices`: a line's or polyline's vertices, or a circle's bounding
// rectangle as its corners (left, top) and (right, bottom).
std::vector<PointF> PathPoints(int shape, const std::vector<PointF>& vertices, double startAngle);
// sampling.cpp: path, count and step of `sampler` from its outline's
// vertices (as PathPoints takes them); with `calibrated` the path is in the
// units of the state's calScale and calOrigin.  False for no shape known.
bool BuildPath(Sampler& sampler, const std::vector<PointF>& vertices, bool calibrated);
// sampling.cpp: profile, ranges, smoothing and derivatives of `sampler`
// read along its path from the image (smoothing and thickness of `task`,
// intensity calibration when task.applyICal and the image has one).
bool ReadProfile(Sampler& sampler, const ImageView& image, const CaliperTaskData& task);
// sampling.cpp: the image point (pixels) at a fractional sample index, and
// in `angle` (when given) the path's direction there, -atan2(dy, dx).
PointF PointAt(const Sampler& sampler, double position, double* angle = nullptr);
// sampling.cpp: the 20-pixel marker tick across the path at `position`, on
// one side for even detector indices and on the other for odd ones.
std::array<PointI, 2> MarkerLine(const Sampler& sampler, double position, int detectorIndex);

// edges.cpp: the derivative of `values`, (v[i+1] - v[i-1]) / 3, ends copied.
std::vector<double> Derivative(const std::vector<double>& values);
// edges.cpp: the positions where `values` crosses or leaves zero.
std::vector<double> ZeroCrossings(const std::vector<double>& values);
// edges.cpp: the profile smoothed with `kernel`.
std::vector<double> Smooth(const std::vector<double>& profile, const std::vector<double>& kernel);
// edges.cpp: the same smoothing in place (nothing allocated once the
// buffers have grown to the profile's length).
void SmoothInPlace(std::vector<double>& values, const std::vector<double>& kernel);
// edges.cpp: the same smoothing of a profile whose values arrive in order,
// so that the first values are smoothed while later ones are still being
// read from the image.  Value v goes to in()[v]; after ready(r) the results
// that need only the first r values are in `out`, after finish() all of
// them.  Without a kernel in() is `out` itself.  With alsoDerive the two
// derivatives of the results (as Derivative gives them) follow alike into
// `first` and `second` (`length` values each).  One smoothing at a time on
// a thread (they share a buffer).
class ProfileSmoothing {
public:
    ProfileSmoothing(const std::vector<double>& kernel, size_t length, double* out);
    ProfileSmoothing(const ProfileSmoothing&) = delete;
    ProfileSmoothing& operator=(const ProfileSmoothing&) = delete;
    void alsoDerive(double* first, double* second);
    double* in() const { return m_in; }
    void ready(size_t count);
    void finish();

private:
    void mirrorStart();
    void derive();
    const double* m_kernel;
    std::ptrdiff_t m_taps, m_half, m_length;
    double* m_out;
    double* m_in = nullptr;
    double* m_ext = nullptr;   // the values widened by their mirrored ends
    std::ptrdiff_t m_done = 0; // results final
    bool m_started = false;    // the start's mirror is there
    double* m_first = nullptr; // the derivatives, when asked for
    double* m_second = nullptr;
    std::ptrdiff_t m_firstDone = 1, m_secondDone = 1; // their inner values final below these
};
// edges.cpp: derivative1 and derivative2 of the sampler's profile (work
// renewed, derivativesHoldScores cleared).
void Derivatives(Sampler& sampler);
// edges.cpp: the edges `detector` finds on the sampler (drawn on its side `detectorIndex`).
EdgeList FindEdges(Sampler& sampler, const EdgeDetector& detector, int detectorIndex);
// edges.cpp: copies of all detectors into the sampler and every edge list found.
void FindAllEdges(Sampler& sampler, const CaliperTaskData& task);

// measure.cpp: the values of a measurement on one sampler: positions (x or
// y, in the path's units: calibrated when spatial calibration applies),
// distances from the path's start, spacings of one detector's edges, or
// from each edge of detector 1 to the next edge of detector 2.  Empty when
// a detector it needs is not in the task's list (or the sampler has no
// edge list for it yet) and for unknown kinds.
std::vector<double> MeasurementValues(
    const CaliperMeasurement& measurement, const Sampler& sampler, const CaliperTaskData& task);
// measure.cpp: the same on the current sampler of `state`; empty without a
// state or a current sampler.
std::vector<double> CurrentMeasurementValues(
    const CaliperMeasurement& measurement, const CaliperImageState* state, const CaliperTaskData& task);
// measure.cpp: the measurement's column title ("A.x", "A.y", "A", "A - A",
// "A - B" with the detectors' names).
std::string MeasurementTitle(const CaliperMeasurement& measurement);
// measure.cpp: the title right-aligned in a field of `precision` + 10 characters.
std::string AlignedMeasurementTitle(const CaliperMeasurement& measurement, int precision);
// measure.cpp: the measurement's line in the definition dialog, from the
// detectors' display texts ("A (A)", "A (A)\tB (B)"); empty while a
// detector it needs is not set.
std::string MeasurementListText(const CaliperMeasurement& measurement);

// markers.cpp: a click in image pixels as a point in the units of the
// state's sampler paths (calibrated with calScale and calOrigin).
PointF ClickOnPath(const CaliperImageState& state, PointI click);
// markers.cpp: the sample of the sampler's path nearest to `point` (in path
// units), the last sample included, when nearer than `tolerance`; or -1.
int NearestSample(const Sampler& sampler, PointF point, double tolerance);
// markers.cpp: an edge of detector `detectorIndex` at `position`, after the
// edges at or before it; its index in the list goes to `insertedAt`.
// Marks edgesEdited.  False when the sampler has no list for that detector.
bool AddEdge(Sampler& sampler, int detectorIndex, double position, int* insertedAt = nullptr);
// markers.cpp: removes edge `edgeIndex` of detector `detectorIndex`; marks edgesEdited.
bool RemoveEdge(Sampler& sampler, int detectorIndex, int edgeIndex);

// An edge marker as the marker tool sees it: its tag and the bounding
// rectangle of its line in image pixels (corners in any order).
struct MarkerBox {
    MarkerTag* tag = nullptr;
    int left = 0, top = 0, right = 0, bottom = 0;
};
// markers.cpp: whether `point` lies in the marker's rectangle grown by 2
// pixels on every side.
bool MarkerContains(const MarkerBox& marker, PointI point);
// markers.cpp: the edgeIndex of every marker tag of `sampler` and `detector`
// at `fromIndex` or later moves by `delta`.
void RenumberMarkers(const std::vector<MarkerBox>& markers, const Sampler* sampler, const EdgeDetector* detector,
    int fromIndex, int delta);

// What a click with the marker tool did.
struct MarkerToggle {
    enum Outcome : int {
        kNothing = 0,  // no marker and no sampler at the point, or no detector selected
        kRemoved = 1,  // `marker` is to be taken from the overlay (its tag freed)
        kAdded = 2,    // a marker is to be made for edge `edgeIndex` at `position`
        kNoSample = 3, // a sampler was hit but no edge could be placed
    };
    Outcome outcome = kNothing;
    const MarkerBox* marker = nullptr; // kRemoved
    Sampler* sampler = nullptr;        // kRemoved (when it still lives), kAdded
    int detectorIndex = -1;            // kAdded, and kRemoved when an edge was removed
    int edgeIndex = -1;
    double position = 0;

    // The answer of the toggle command: 1 when something was hit.
    int result() const { return outcome == kNothing ? 0 : 1; }
};
// markers.cpp: a click at `click` (image pixels) with the marker tool.  The
// last marker of `markers` (overlay order) that contains the click is
// removed with its edge, later edges of its sampler and detector renumbered;
// else, when `outline` is the tag of the object at the click and it is a
// sampler outline, an edge of `selected` is added at the nearest sample and
// later markers renumbered.  The overlay objects themselves are the
// caller's to remove or make.
MarkerToggle ToggleMarker(CaliperImageState& state, const CaliperTaskData& task, const std::vector<MarkerBox>& markers,
    const MarkerTag* outline, const EdgeDetector* selected, PointI click);

// cpsfile.cpp: what a settings file holds, apart from the overlay.
struct SamplerRecord {
    int shape = kToolLine;
    std::string name;
    // The defining points: the two ends of a line, two corners of a
    // circle's square, every vertex of a polyline.
    std::vector<PointI> vertices;
    double startAngle = 90.0;
    // One list per detector of the file, in its order (see edgesFromFile).
    std::vector<EdgeList> edges;
};
struct MeasurementRecord {
    int kind = kDist;
    // The detectors' list texts ("name (label)"); empty: not set.
    std::string detector1, detector2;
};
struct CaliperSettingsFile {
    // The stored options; applySCal, loadAsTemplate and autoRefresh are not
    // part of the file (writing ignores them, reading leaves the defaults).
    CaliperSettings settings;
    // The last files used ("SettingFile", "ProfileFile", "MeasFile").
    std::string settingFile, profileFile, measFile;
    // Samplers of an image are stored: section "Samplers" and the edge
    // sections are written even for no sampler.  Reading: the file has
    // section "Samplers".
    bool withImage = false;
    std::vector<EdgeDetector> detectors;
    std::vector<MeasurementRecord> measurements;
    std::vector<SamplerRecord> samplers;
    // After reading: true when the samplers' edges come from the file (a
    // normal load of a file that stores them: markers placed or removed by
    // hand come back as saved); their markers are built from them and no
    // edge is searched.  False (a template load, or no stored edges): the
    // edge lists are empty and the edges are to be found on the image.
    bool edgesFromFile = false;
};
// cpsfile.cpp: reads a settings file; false with `error` in words, `file`
// then unchanged.  Keys missing from the file take the tool's defaults.
// As a template the stored edges are not read (edgesFromFile false).
bool ReadSettingsFile(const std::string& path, CaliperSettingsFile& file, std::string& error, bool asTemplate = false);
// cpsfile.cpp: writes a settings file whole (temporary file, then renamed):
// false with `error` in words, any old file then kept as it was.
bool WriteSettingsFile(const std::string& path, const CaliperSettingsFile& file, std::string& error);
// cpsfile.cpp: the task's stored options, detectors and measurements as a
// file holds them (samplers and withImage left to the caller).
void StoreTaskInFile(const CaliperTaskData& task, CaliperSettingsFile& file);
// cpsfile.cpp: replaces the task's stored options, detectors and
// measurements with the file's; a measurement's detectors are the first of
// the task's whose list text equals the stored text (none: left unset).
void TakeTaskFromFile(const CaliperSettingsFile& file, CaliperTaskData& task);

} // namespace clpr

#endif
