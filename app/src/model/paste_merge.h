// Merging a pasted image into an image window's image, and the blended
// preview drawn while the paste rectangle is dragged.
//
//     const PasteOptions& options = programSettings().pasteOptions;
//     if (ApplyPaste(record, source, rect, options, LoadText(30134), ToolProgressCallback()) != PASTE_MERGE_OK)
//         return; // the image is as it was; nothing is recorded
//
// Source and target rows are brought to a common work form chosen once per
// call from the two image types (NegotiatePasteWorkTypes): deep types stay
// deep only when source and target share them, otherwise grey work is 8-bit
// grey and colour work 24-bit colour.  The rows are blended with the source
// percent, target pixels outside the lighter or darker choice are kept, and
// the result is written back in the target's own type.  Floating point onto
// floating point is blended as floats, so the data keep their range.
//
// A merge either completes or leaves the target untouched: a palette
// target, whose rows are long to map, is merged into a buffer first (where
// the progress callback may cancel it) and written only when every row is
// done; the undo state is taken just before the target is written.
#ifndef VTWIN32_PASTE_MERGE_H
#define VTWIN32_PASTE_MERGE_H

#include "model/settings.h"

#include "vtproto/toolproto.h"
#include "vtsys/windows.h"
#include "vtutil/display.h"

#include <cstdint>
#include <vector>

struct ImageWindowRecord;

// Results of ApplyPaste and MergePasteImage.
#define PASTE_MERGE_OK 0
#define PASTE_MERGE_BAD_ARGUMENT (-1) // no image, bad options (percent outside 0..100, apply type outside 0..2)
#define PASTE_MERGE_OUTSIDE (-2)      // the rectangle misses the target image
#define PASTE_MERGE_NO_SOURCE (-3)    // the source image cannot be read
#define PASTE_MERGE_NO_MEMORY (-4)    // the target cannot be opened or a buffer allocated (message 30016 shown)
#define PASTE_MERGE_CANCELLED (-5)    // cancelled through the progress callback

// Image type codes in which source and target rows meet, and the pixel form
// the preview's display line object takes.
struct PasteWorkTypes {
    int source = IMC_GRAY;
    int target = IMC_GRAY;
    int display = IMC_GRAY;
};
PasteWorkTypes NegotiatePasteWorkTypes(int targetType, int sourceType);

// Merges the current frame of `source` into the current frame of the
// record's image with its top-left at imageRect's top-left (image
// coordinates, inclusive; the rectangle is cut to the image and the source
// shifted accordingly).  With `undoText` an undo step of that name is saved
// before the image is written.  `progress` (may be null) is asked for a
// palette target only.  The image is marked modified and the view asked to
// redraw.  PASTE_MERGE_OK, or a negative result with the image unchanged.
int ApplyPaste(ImageWindowRecord* record, int source, const RECT& imageRect, const PasteOptions& options,
    const char* undoText, ProgressCallback progress);
// The same on two core images, without a window, undo or redraw.
int MergePasteImage(
    int target, int source, const RECT& imageRect, const PasteOptions& options, ProgressCallback progress);

// ---- Rows in work form -------------------------------------------------------
// Work rows hold pixels one after another: 1 byte for 8-bit grey (and
// unpacked bilevel), 3 bytes (red, green, blue) for 24-bit colour, 2 bytes
// for 12- and 16-bit grey, 4 for floating point, 6 for 36- and 48-bit
// colour.  A buffer of PasteWorkRowBytes(width) holds any of them.
int PasteWorkRowBytes(int width);

// The row of `imageType` in `workType`: `row` itself when no conversion is
// needed, else `buffer`.  Bilevel rows start at bit `bitOffset` of their
// first byte and are unpacked to 0 and 255.  `colourTable` is the palette
// of a palette image (768 bytes), `range` the intensity range of floating
// point (two doubles).  Null for a pair that has no conversion.
const uint8_t* ToWorkRow(const void* row, int width, uint8_t* buffer, int bitOffset, int imageType, int workType,
    const uint8_t* colourTable, const double* range);
// (percent x source + (100 - percent) x target) / 100 for every sample, in
// the target's work form (integers truncated); a grey source onto colour
// work is blended into each channel.
void BlendWorkRows(
    const uint8_t* source, const uint8_t* target, uint8_t* out, int width, int sourceWork, int targetWork, int percent);
// Puts the target pixel back into `blended` where the apply type excludes
// the pixel: PST_APPLY_LIGHTER where the target is darker than the source,
// PST_APPLY_DARKER where the source is darker than the target.  Pixels are
// compared by their value (the mean of the channels of colour).
void ApplyTypeFilter(const uint8_t* source, const uint8_t* target, uint8_t* blended, int width, int sourceWork,
    int targetWork, int applyType);

// ---- Blended preview ---------------------------------------------------------
// What the preview keeps for the whole placement: the work types, the
// display line object and the band of blended rows.  The rows of a band
// are blended over the image libraries' threads and drawn on the calling
// thread.  The device context belongs to the caller, who keeps it for the
// placement and releases it after ReleasePasteRendering.
struct PasteRendering {
    PasteWorkTypes types {};
    int targetType = -1;
    int sourceType = -1;
    int sourceWidth = 0;
    HDC dc = nullptr;
    DisplayLineHandle line = nullptr;
    std::vector<uint8_t> rows;         // blended rows of one band, in display form
    std::vector<uint8_t> screen;       // screen rows of a band as the display line object draws them
    std::vector<uint8_t> displayTable; // the target's, for rows brought to 8 bits here
    bool drawn = false;
};

// Sets the rendering up for pasting `source` onto the record's window:
// closes what an earlier call opened, negotiates the work types, opens the
// display line object on `dc` at the window's zoom (when blend preview is
// on) and allocates the buffers.  0, or -1 (nothing open).
int PreparePasteRendering(
    PasteRendering& rendering, ImageWindowRecord* record, HDC dc, int source, const PasteOptions& options);
// Draws the visible part of the blended preview: `targetPart` and
// `sourcePart` are the same pixels in image coordinates of the target and of
// the source (inclusive, the same size), `windowPart` where they show in the
// window (client coordinates; right and bottom exclusive).  Image rows the
// zoom repeats are blended once.  Interruptible drawing stops after a band
// when a mouse move with the left button down waits in the queue and no
// left-button release does.  0 drawn, 1 stopped early (a newer drag, or a
// row that could not be read), -1 nothing drawn.
int DrawBlendedPreview(PasteRendering& rendering, ImageWindowRecord* record, int source, const PasteOptions& options,
    const RECT& targetPart, const RECT& windowPart, const RECT& sourcePart, bool interruptible);
void ReleasePasteRendering(PasteRendering& rendering);

#endif
