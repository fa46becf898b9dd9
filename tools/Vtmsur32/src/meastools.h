// The measurement tool on the image: the overlay of each image window in
// which its features are drawn, the routing of the program's events and
// mouse messages to the mouse tools, the tools that make features from
// clicks, drags, outlines and selections, the derived features that follow
// their parents and go with them, and the re-creation of features read
// from a file.
//
// Binding: every overlay object that draws a feature carries the feature's
// id (MeasurementFeature::id, unique in its document) as its user data;
// auxiliary objects (rubber bands, the measurement text) carry 0.  The
// feature keeps the ids of its objects (FeatureObjects).  The overlay of an
// image is owned by the task and attached to the image as process-local
// data under tag -887; a pointer read from the tag is used only when the
// task knows it.
//
//     CkGraphOverlay* ov = ActiveOverlay(task, true);   // made on first need
//     ToolState& s = *task.state(true);
//     SelectTool(task, kKindLine);                      // arms the line tool
//     ... the user drags on the image: OVN_CREATED reaches CreationRule
#ifndef VTMSUR32_MEASTOOLS_H
#define VTMSUR32_MEASTOOLS_H

#include "meas.h"

#include <ksovr50.h>

#include <string>
#include <utility>
#include <vector>

namespace vtmsur {

inline constexpr int kOverlayKind = -887;
inline constexpr LONG kOverlayTag = -887;

// Texts of the tool's string table the tools show.
inline constexpr int kTextCaption = 10051;     // "ﾏﾆｭｱﾙ測定"
inline constexpr int kTextOutOfMemory = 10052; // "メモリ不足です"

// Shapes of the auxiliary objects.
inline constexpr int kShapeCircleBand = 31; // best-fit circle preview
inline constexpr int kShapePerpBand = 32;   // perpendicular preview
inline constexpr int kShapeValueText = 33;  // the measurement text on the image

// ---- The overlay of each image, and the routing (overlay.cpp, routing.cpp) ----------------

// The overlay of the active image window (recorded as the current window,
// its zoom set, its document made the current one); with `create` made and
// attached when there is none, null without an active image window or when
// it cannot be had (said as out of memory).
CkGraphOverlay* ActiveOverlay(MeasurementTask& task, bool create);
// The overlay of the window of the event being handled (bound to that
// window at the first event that finds it), null when it has none.
CkGraphOverlay* OverlayOfEventWindow(MeasurementTask& task);
// The overlay of an image, null when it has none.
CkGraphOverlay* OverlayOfImage(MeasurementTask& task, CORIMG image);
// The document whose features the overlay draws.
MeasurementDocument* DocumentOf(MeasurementTask& task, const CkGraphOverlay* overlay);
// The overlay that draws the document's features, null when it has none.
CkGraphOverlay* OverlayOf(MeasurementTask& task, const MeasurementDocument* document);

// The feature an object draws, null for auxiliary objects and objects of
// features no longer in the document.
MeasurementFeature* FeatureOfObject(const MeasurementDocument& document, const CkGraphObj* object);
// The object (which 0) or second object (which 1: a thickness's second
// line) that draws a feature, null when it has none.
CkGraphObj* ObjectOfFeature(CkGraphOverlay* overlay, const MeasurementFeature& feature, int which = 0);
// Binds an object to a feature (which 0 or 1).
void BindObject(CkGraphObj* object, MeasurementFeature& feature, int which = 0);
// The object's points (image pixels) into the feature's points, as the
// model reads them (a line's two ends, a box's two corners, an outline's
// vertices, a point's position).
void CopyObjectPoints(const CkGraphObj* object, MeasurementFeature& feature);
// The feature's label onto its object (hidden with the label mode or the
// feature's flag); the colours of the display settings: shapes below 10 in
// the feature colour, 10-29 in the measurement colour.
// A thickness also writes the label of its thickest place onto its second
// line; the label of a line that is not shown is hidden with it.
void ShowFeatureLabel(MeasurementTask& task, CkGraphOverlay* overlay, MeasurementFeature& feature);
// A thickness shows the lines of the thickness label mode (0 the thinnest
// place, 1 the thickest, 2 both), each with its label.
void ShowThicknessLines(MeasurementTask& task, CkGraphOverlay* overlay, MeasurementFeature& feature);
void ApplyDisplaySettings(MeasurementTask& task, CkGraphOverlay* overlay, CkGraphObj* object);
// The overlay's default objects, which new objects copy: colours, line
// width, line endings, label look, the measurement text.
void PrepareDefaultObjects(MeasurementTask& task, CkGraphOverlay* overlay);

// The point conversion given to every overlay of the tool.
void MeasurePointConvert(HWND view, POINT* points, int count, BOOL toWindow, UINT flags);

// The client procedure of the task: the tool events, the mouse, key and
// paint messages of image windows and the overlay notifications.
int RouteEvent(MeasurementTask& task, HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);

// The image's overlay goes with its document: the tag cleared first.
void DropOverlay(MeasurementTask& task, CORIMG image);
// Every overlay and document of the task goes (the task ends).
void DropAllOverlays(MeasurementTask& task);

// A warning of the tool (caption 10051): a message box, or while a macro
// runs a beep, and on the error output when there is no screen.
void Warn(MeasurementTask& task, int textId);
void WarnText(MeasurementTask& task, const std::string& text);
// A beep (MB_ICONWARNING).
void Beep();

// Records one statement unless a macro command runs or a re-creation runs.
void RecordStatement(MeasurementTask& task, const std::string& statement);
// Whether RecordStatement would record now.
bool RecordsStatements(MeasurementTask& task);

// ---- The mouse tools and feature creation (mousetools.cpp, derivedtools.cpp) --------------

// Tool buttons and VtMeasTool: each records its statement unless a macro
// runs.  `type` is a FeatureType (kind), -1 none.
void SelectTool(MeasurementTask& task, int type);
void SelectArrow(MeasurementTask& task);
void ResetTool(MeasurementTask& task);
// Whether no tool is armed, nothing collected and nothing borrowed: the
// state ResetTool leaves.
bool ToolDisarmed(MeasurementTask& task);
// ResetTool after a command made objects while no tool was armed: only the
// objects appended after the one with id `lastBefore` (0: all) are
// restyled, the others already are.
void ResetToolAfter(MeasurementTask& task, long lastBefore);
void ArmTool(MeasurementTask& task, bool clear, bool rearm, bool broadcast);
// The borrowed area-of-interest tool of trace, area and spot count.
void StartBorrowedAoiTool(MeasurementTask& task, int tool);
void StopBorrowedAoiTool(MeasurementTask& task);

// The rules the routing calls.  Each answers whether it handled the event.
// CreationRule answers the feature it made (the best-fit feature when a
// fit point completed it; `fitPoint` then gets the fit point), or null.
MeasurementFeature* CreationRule(MeasurementTask& task, CkGraphObj* object, MeasurementFeature** fitPoint = nullptr);
bool SelectionRule(MeasurementTask& task, CkGraphObj* object);
bool DeselectionRule(MeasurementTask& task, CkGraphObj* object);
bool DoubleClickRule(MeasurementTask& task);
bool RightButtonRule(MeasurementTask& task);
void RubberBandUpdate(MeasurementTask& task, POINT windowPoint);
void RemoveRubberBand(MeasurementTask& task);
bool OutlineRule(MeasurementTask& task);
void SpotCountFinish(MeasurementTask& task);

// Adds a made feature to its document's list and its tables, its label
// and current measurement set (noAutoAdd: not into the measurement table).
void AddFeature(MeasurementTask& task, MeasurementFeature& feature, CkGraphObj* object, int type, bool noAutoAdd);
// The part of CreationRule for the tools that collect: fit points (7, 8,
// 12), the lines of an angle (10), the perpendicular's base and points
// (17, 18).  Answers the feature made as CreationRule does.
MeasurementFeature* CollectRule(MeasurementTask& task, CkGraphObj* object, MeasurementFeature** fitPoint);
// Makes the derived feature of `type` from ToolState::collected; null
// when it could not be made.
MeasurementFeature* CreateDerived(MeasurementTask& task, int type);
void EndPerpendicular(MeasurementTask& task);
// The measurement text on the image from the features table's selected
// cells (ask: ask when none is selected).
void WriteValueText(MeasurementTask& task, bool ask);
void FitCountLowered(MeasurementTask& task, int tool);
// Whether a feature may be a parent of the selection tool.
bool EligibleForTool(int tool, const MeasurementFeature* feature);

// The statement the mouse tools record for a feature they made, so that a
// replay makes the same feature: the points (VtListPts/VtMorePts) and the
// VtMeasAdd that takes them.
std::vector<std::string> FeatureStatements(const MeasurementDocument& document, const MeasurementFeature& feature);

// ---- The commands' waits for the user (commands.cpp) ---------------------------------------

// VtMeasGetHit waits for a click: the feature at `index` of the current
// document answers it when it is of the kind asked for (otherwise the wait
// goes on); CancelHit ends it without a feature.
void AnswerHit(MeasurementTask& task, int index);
// Whether a pending VtMeasGetHit takes a click on `feature` (of its kind, or
// any with the code 100); false when none is pending.
bool HitWanted(MeasurementTask& task, const MeasurementFeature& feature);
void CancelHit(MeasurementTask& task);
// Ends the wait of VtMeasLoad while the user draws loaded features again
// (ToolState::waitId), when one runs.
void ReleaseMacroWait(MeasurementTask& task);

// ---- Derived features and deletion (derived.cpp) ------------------------------------------

// The drawing object of a derived feature (types 7-15) from its parents.
// False when a fit failed (the object is as before).
bool RecomputeGeometry(MeasurementTask& task, MeasurementFeature& feature);
// An object moved (codes OVN_MOVED ... OVN_HANDLEMOVING): its feature and
// everything derived from it recomputed.
void MovedRule(MeasurementTask& task, CkGraphObj* object, int code);
// The centre a derived feature measures from: a best-fit arc's fitted
// centre, otherwise the centre of the feature's object.
Point FeatureCentre(CkGraphOverlay* overlay, const MeasurementFeature& feature);
// An object's line from a to b, its box from corner to corner, and its
// removal from the overlay without a notification.
void PlaceLine(CkGraphObj* object, Point a, Point b);
void PlaceBox(CkGraphObj* object, Point topLeft, Point bottomRight);
void RemoveQuietly(CkGraphOverlay* overlay, CkGraphObj* object);
// A new object of the overlay with its kind's parameters, as CreateObj
// makes it with them, that has told nobody of them and tells nobody until
// its notifications are turned on again; null when it cannot be made.
CkGraphObj* CreateQuietly(CkGraphOverlay* overlay, const CRuntimeClass* cls, int shape);
// New objects placed as the user draws them: a segment of `cls` from
// `from` to `to` (a line, or with the circle's class a circle from its
// centre to its rim), a polyline through `points` (closed: a polygon);
// null when none could be made.
CkGraphObj* PlacedSegment(CkGraphOverlay& overlay, const CRuntimeClass* cls, Point from, Point to);
CkGraphObj* PlacedPolyline(CkGraphOverlay& overlay, const std::vector<Point>& points, bool closed);
// A derived feature's geometry, values, second line and label again.
void RecomputeDerived(MeasurementTask& task, MeasurementFeature& feature);
// A thickness's second line onto its thickest place.
void RefreshDerivedObjects(MeasurementTask& task, MeasurementFeature& feature);
void DeleteFeature(MeasurementTask& task, MeasurementFeature& feature, CkGraphObj* triggeringObject);
void DeleteOne(MeasurementTask& task, CkGraphObj* object);
int DeleteSelected(MeasurementTask& task);
int DeleteAll(MeasurementTask& task);
void UpdateAll(MeasurementTask& task);
// The user's deletions: the Delete key or button 1065, button 1066.
void UserDeleteSelected(MeasurementTask& task);
void UserDeleteAll(MeasurementTask& task);
// Extreme points of a circle (left, right, top, bottom), rounded half away
// from zero.  Our drawing layer draws and clips circles of any size (see
// derived.cpp): they are not shrunk.
struct CircleExtremes {
    POINT left, right, top, bottom;
};
CircleExtremes ExtremesOf(double cx, double cy, double radius);

// ---- Re-creation of loaded features (recreate.cpp) ----------------------------------------

void StartTemplates(MeasurementTask& task, bool interactive);
void RecreateAutomatically(MeasurementTask& task);
void TemplateStep(MeasurementTask& task);
void AdvanceTemplate(MeasurementTask& task);
void AfterCreation(MeasurementTask& task, MeasurementFeature* feature);
void FinishTemplates(MeasurementTask& task, bool automatic);
void RefreshTemplatePrompt(MeasurementTask& task);
void ClearTemplates(MeasurementTask& task);
bool TemplatesIdle(const MeasurementTask& task);
void ImportThicknessRecord(MeasurementTask& task, const POINT* points, int count, int number);

} // namespace vtmsur

#endif // VTMSUR32_MEASTOOLS_H
