// Opening and closing the tool, the records of images as the commands and
// the Count/Size tool reach them, the publication of a change, and the
// label image of the colour classes that the Count/Size tool counts.
#ifndef VTSEG32_SEGTOOL_H
#define VTSEG32_SEGTOOL_H

#include "seg.h"

namespace seg {

// The record of an image (negative: the active image), made, bound and
// initialised when missing, rebound and normalised when found; null for a
// bilevel image, without an active image, or when none can be made.
CSegProp* CSegGetOrCreateProp(CORIMG image);
// A new record attached to an image (negative: the active image); null
// without an image or memory.  An existing record is replaced (callers
// look first).
CSegProp* CreateProp(CORIMG image);
// Publishes a change of the ranges: the record copied into the one
// attached to its image, and tool event 2017 broadcast.
void CSegCommitProp(CSegProp& prop);
// A colour image's active mask rebuilt from the page in use; nothing for
// other images.
void CSegBuildActiveMask(CSegProp& prop);
// The record's derived data freed: the HSI copy, the cube and its
// history, the histogram.
void CSegFreePropData(CSegProp& prop);
// The record of `image` and its data freed and the tags removed.
void FreeImageSegmentation(CORIMG image);

// Opens or activates the tool on the active image; -1 without one, else
// whether the tool is open (1) or nothing could be opened (0).
int ShowSegTool(int code);
int OpenSegTool(int code, CORIMG image);

// The label pass of the histogram page: an 8-bit image in which a pixel
// of class k holds (k + 1) x 2, attached as the active mask; 1 when made.
int BuildHistogramLabels(CSegProp& prop);
// VtSegPreview's values: the previewRange and previewMode of a value 0..16
// (false above; value 0 leaves the mode), and the constant recorded for a
// pair ("CURRENT_C_T" ...; null for a pair without one).
bool PreviewOfValue(int value, int& range, int& mode);
const char* PreviewConstant(int range, int mode);
// Registers the pick slot (on) or releases it.
void ArmPickSlot(HWND page, int on);

} // namespace seg

// Exports other tools reach by module name.

VT_EXPORT CSegProp* WINAPI CSegCreateProp(CORIMG image);
VT_EXPORT CSegProp* WINAPI CSegGetProp(CORIMG image);
VT_EXPORT CORIMG WINAPI CSegGetActiveMask(CORIMG image);
VT_EXPORT int WINAPI CSegToolsProc(HWND, int, int, UINT, WPARAM, LPARAM);
PFX_DECLARE_CLIENT_PROC(CSegClientProc);

#endif // VTSEG32_SEGTOOL_H
