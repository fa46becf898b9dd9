// The annotation layer: one overlay of the overlay library per image,
// attached to the core image as tagged data -888, with the per-class
// default parameters kept under the settings section "Annotation", stored
// with TIFF and workspace files (storage id 40101) and burnt into the
// pixels on request.
#ifndef VTANOT32_LAYER_H
#define VTANOT32_LAYER_H

#include "ksovr50/graphovr.h"

#include <vtsys/windows.h>

struct DOCFILEIO;

namespace annot {

class CAnnotTask;

// The overlay kind (also the image tag) and storage id of annotations.
inline constexpr int kOverlayKind = -888;
inline constexpr int kImageTag = -888;
inline constexpr UINT kStorageId = 40101;
// String table entries: the burn's question, the property sheet's caption,
// the burn's undo title.
inline constexpr int kBurnQuestion = 34000;
inline constexpr int kSheetCaption = 34001;
inline constexpr int kUndoTitle = 34002;

// What BurnActiveOverlay answers.
inline constexpr int kBurnDone = 0;
inline constexpr int kBurnDeclined = -12; // the user answered No
inline constexpr int kBurnNothing = -13;  // no image, no overlay or no objects
inline constexpr int kBurnFailed = -14;   // the pixels could not be written

// The object kinds of the macro language (GO_OBJ_LINE ... GO_OBJ_POLY).
enum ObjKind : int {
    kObjLine = 1,
    kObjRect = 2,
    kObjRoundRect = 3,
    kObjEllipse = 4,
    kObjText = 5,
    kObjPoly = 6,
};
// The overlay class of a kind, null for another value.
const CRuntimeClass* ClassOfKind(int kind);
// The kind of an object's exact class, 0 for another class.
int KindOfObject(const CkGraphObj* obj);

// The overlay attached to `image`, null when there is none; `missing` is
// set when the image has no tag -888 at all (not when it is broken).
CkGraphOverlay* AttachedOverlay(LONG image, bool* missing = nullptr);

// The annotation overlay of the active image (made and attached when it
// has none and `create`), its zoom set to the active window's; null
// without an active image or when the tag is broken.
CkGraphOverlay* FindActiveOverlay(CAnnotTask& task, bool create);
// The annotation overlay of image window `window`, bound to it at its
// first event (it was read from a file), its zoom set to the window's.
CkGraphOverlay* FindWindowOverlay(CAnnotTask& task, HWND window);
// Binds `overlay` to the active image window, with the tool dialog as its
// owner, the defaults of the settings and the window's zoom.
void InitOverlayForActiveWindow(CAnnotTask& task, CkGraphOverlay* overlay);
// Binds a temporary overlay (of the direct drawing commands) to the active
// image window like a new annotation overlay, without making it the one
// that takes the mouse.
void BindTemporaryOverlay(CAnnotTask& task, CkGraphOverlay* overlay);

// The default parameters of each class from the settings, and back.
void LoadDefaults(CAnnotTask& task, CkGraphOverlay* overlay);
void SaveDefaults(CAnnotTask& task);

// Shows or hides the annotations of every image (`fromCheckBox`: the
// dialog's check box made the change and is not set again).
void ShowAnnotations(CAnnotTask& task, bool show, bool fromCheckBox = false);

// Burns the active image's annotations into its pixels in one undo step,
// after the user's confirmation when `confirm` (headless a macro's burn
// takes Yes); records "VtAnBurn()" when it burnt.  kBurn... codes.
int BurnActiveOverlay(CAnnotTask& task, bool confirm);

// The overlay of the closing image window taken off its image and deleted.
void DropWindowOverlay(CAnnotTask& task, HWND window);
// Removes the overlays of every open image window: the task ends (the
// program exits or the tool is unloaded) and no window's close will reach it.
void DropAllOverlays(CAnnotTask& task);

// A line on the main program's output window (opened when needed).
void SayOnOutputWindow(const char* line);

// Tool event 2018: the overlay written with or read from an image file;
// annotations that are stored but cannot be read leave the image without
// them and a line on the output window.
int FileEvent(CAnnotTask& task, WPARAM kind, DOCFILEIO* io);

} // namespace annot

#endif // VTANOT32_LAYER_H
