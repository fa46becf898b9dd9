// The display pipeline's shared state and the row conversion every drawing
// uses.  One state per process; user-interface thread only.
#ifndef VTUTIL_DISPLAY_INTERNAL_H
#define VTUTIL_DISPLAY_INTERNAL_H

#include "dither_internal.h"
#include "vtutil/display.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vtdisplay {

enum DisplayClass { kClassBilevel = 0, kClassGrey = 1, kClassColour = 2 };

// A bitmap information header with room for a full colour table: RGB quads
// in true colour, 16-bit palette indices on palette screens.
struct DibHeader {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(this); }
    WORD* indices() { return reinterpret_cast<WORD*>(colours); }
};

struct CmmBinding {
    HMODULE module = nullptr;
    bool tried = false;
    int(CALLBACK* configureDC)(CORIMG, HDC, int) = nullptr;
    int(CALLBACK* isActive)() = nullptr;
    int(CALLBACK* set)(short, short, LPCSTR) = nullptr;
};

struct DisplayState {
    bool attempted = false;   // the first use builds the state once
    bool initialised = false;
    int bpp = 0;
    int mode = DISPLAY_MODE_NONE;
    // Shared buffers, grown to the widest row drawn.
    std::vector<BYTE> line;
    std::vector<BYTE> scratch;
    std::vector<BYTE> spare;
    DibHeader headers[3]{};
    UINT colourUse = DIB_RGB_COLORS;
    HPALETTE grey = nullptr;
    HPALETTE p332 = nullptr;
    HPALETTE pseudo = nullptr;
    int lastPaletteClass = 0;
    CmmBinding cmm;
};

DisplayState& state();
// Builds the display state on first use; true when it is initialised.
bool ensureDisplay();

// Grows a shared buffer to `bytes` (checked against the width limit by the
// caller); null when that much memory cannot be had.
BYTE* growBuffer(std::vector<BYTE>& buffer, uint64_t bytes);

// Bytes of one displayed row of a class, padded to 4, in 64 bits.
uint64_t dibStride(int cls, int mode, int width);
int classOfType(int type);
bool isGreyType(int type);
bool isColourType(int type);

// Display tables: size by type and the default table when none is given.
size_t displayTableSize(int type);
void buildDefaultTable(int type, BYTE* block);

// Whether the colour-management tool is bound and active; binds on first
// call when `load` is set.
void loadColourManagement();
void configureColourManagement(CORIMG image, HDC dc);

// Everything one drawing needs to convert rows, fixed once per call.
struct RowPlan {
    int type = IMC_GRAY;
    int mode = DISPLAY_MODE_TRUE;
    int factor = 1;        // 0 resamples srcCount to dstCount
    int dstCount = 0;      // displayed pixels
    int srcCount = 0;      // source pixels of a row
    int bitOffset = 0;     // bilevel rows: bit of the first pixel
    const BYTE* table = nullptr;   // display table of the type
    const BYTE* palette = nullptr; // 768 bytes, IMC_PALETTE
    const double* range = nullptr; // IMC_FLOAT intensity range
    Dither* dither = nullptr;      // palette screens
    bool treatAsMapped = false;    // colour rows already mapped (preview)
};

// Bytes the scratch buffer needs for a plan.
uint64_t scratchBytes(const RowPlan& plan);

// Converts one source row into one row of the class's bitmap at `out`.
// The scratch buffer must hold scratchBytes(plan).  False when the source
// row cannot be scaled.
bool convertDisplayRow(const RowPlan& plan, const void* source, BYTE* out, BYTE* scratch);

// Draws `rows` rows of a bottom-up band at (x, y) with the class's header.
void drawBand(HDC dc, int cls, int x, int y, int width, int rows, const BYTE* bits, DibHeader* header = nullptr);

// A 768-byte table attached to an image (frame -1) or to one of its frames:
// the block holds either the table's address or the table itself.  Null
// when absent or null.  `hold` keeps a copied table alive.
const BYTE* imageTable(CORIMG image, int frame, LONG tag, std::vector<BYTE>& hold);

// The intensity range a floating-point line handle maps through.
void setLineRange(DisplayLineHandle handle, const double* range);

// Selects (and realises) a palette on palette screens.
void selectAndRealise(HDC dc, HPALETTE palette);

// The pseudo-colour palette rebuilt from a colour table (or the built-in
// one when null).
void rebuildPseudoPalette(const BYTE* table);

} // namespace vtdisplay

#endif
