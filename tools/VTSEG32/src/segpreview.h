// The preview of the classes over the image window: grey images through a
// display table (-908), colour images through a painted copy shown in
// place of the image (-923); eight drawing modes (previewMode).
#ifndef VTSEG32_SEGPREVIEW_H
#define VTSEG32_SEGPREVIEW_H

#include "seg.h"

namespace seg {

// Redraws the preview of the histogram page for the active image.
void UpdatePreview(CSegProp& prop);
// Redraws the preview of the colour cube page.
void UpdateCubePreview(CSegProp& prop);
// When the sheet shows a page: UpdateCubePreview on the colour cube page, else UpdatePreview.
void RefreshPreview(CSegProp& prop);
// Records the preview choice ("VtSegPreview(CONSTANT)", PreviewConstant of segtool.h).
void RecordPreview(CSegProp& prop);

} // namespace seg

#endif // VTSEG32_SEGPREVIEW_H
