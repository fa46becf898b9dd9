// The display pipeline's shared state and the row conversion every drawing
// uses.  One state per process; user-interface thread only.
#ifndef VTUTIL_DISPLAY_INTERNAL_H
#define VTUTIL_DISPLAY_INTERNAL_H

#include "corcnv.h"
#include "corimg_guards.h"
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
    bool attempted = false; // the first use builds the state once
    bool initialised = false;
    int bpp = 0;
    int mode = DISPLAY_MODE_NONE;
    // Shared buffers, grown to the widest row drawn.
    std::vector<BYTE> line;
    std::vector<BYTE> scratch;
    std::vector<BYTE> spare;
    DibHeader headers[3] {};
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
    int factor = 1;                // 0 resamples srcCount to dstCount
    int dstCount = 0;              // displayed pixels
    int srcCount = 0;              // source pixels of a row
    int bitOffset = 0;             // bilevel rows: bit of the first pixel
    const BYTE* table = nullptr;   // display table of the type
    const BYTE* palette = nullptr; // 768 bytes, IMC_PALETTE
    const double* range = nullptr; // IMC_FLOAT intensity range
    Dither* dither = nullptr;      // palette screens
    bool treatAsMapped = false;    // colour rows already mapped (preview)
    // Set by planRamps: the table is a clamped linear ramp (per plane) and
    // rows are computed instead of looked up, with the same bytes.
    bool useRamps = false;
    CORCNVRAMP ramps[3] {};
};

// Looks at the plan's display table once per drawing: deep grey or colour
// tables that are exact linear ramps switch the plan to computed levels.
// `pixels` is the number of pixels the drawing will convert; too few to
// repay a pass over the table keep the look-up.
void planRamps(RowPlan& plan, uint64_t pixels);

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

// The preview overlay of area drawing: a second image (the segmentation
// tools' live result) named by the DISPLAY_TAG_PREVIEW tag is laid over the
// rows of the area being drawn.  The preview is read over the same
// rectangle as the area and is used only when its size equals the image's;
// any other preview is ignored.  Kernels are chosen once in attach(); each
// row then costs two indirect calls, none per pixel.
class PreviewOverlay {
public:
    PreviewOverlay() = default;
    ~PreviewOverlay();
    PreviewOverlay(const PreviewOverlay&) = delete;
    PreviewOverlay& operator=(const PreviewOverlay&) = delete;

    // Looks for a preview on `image` for the area rectangle `rect` of an
    // image of `type`.  1 when the overlay is in force, 0 when there is no
    // usable preview (draw without it), or the negative code of a preview
    // conversion that failed (deep colour images).
    int attach(CORIMG image, int type, const RECT& rect);
    bool active() const { return m_active; }
    // Deep colour images keep their type and take the converted preview's
    // rows and table; all other images are drawn as already mapped
    // IMC_RGB rows.
    bool deepColour() const { return m_deep; }
    int displayType() const { return m_deep ? m_imageType : IMC_RGB; }
    // The table rows are converted through: the converted preview's (deep
    // colour), otherwise an identity table over already mapped rows.
    const BYTE* table() const { return m_deep ? m_deepTable.data() : m_identity.data(); }

    // How the image's own rows become display colour before they are
    // combined (not used for deep colour images): its display table, its
    // 768-byte palette (IMC_PALETTE), the 768-byte colours of its grey
    // display values (pseudo-colour or marking tables, else the grey ramp),
    // the intensity range (IMC_FLOAT) and the bit of the first pixel
    // (IMC_BILEVEL).
    void setImageMapping(
        const BYTE* table, const BYTE* palette, const BYTE* greyColours, const double* range, int bitOffset);

    // The combined row for area row `row` whose image row is `imageRow`:
    // srcCount pixels of displayType().  Null when the preview has no such
    // row.
    const void* combine(int row, const void* imageRow);

    // What the row kernels read, fixed once per drawing.
    struct Context {
        int imageType = -1;
        int previewType = -1;
        const BYTE* table = nullptr;        // the image's display table
        const BYTE* palette = nullptr;      // IMC_PALETTE images
        const BYTE* greyColours = nullptr;  // colours of grey display values
        const double* range = nullptr;      // IMC_FLOAT images
        int bitOffset = 0;                  // IMC_BILEVEL images
        int previewBit = 0;                 // IMC_BILEVEL previews
        const BYTE* previewTable = nullptr; // colour previews
        BYTE* work = nullptr;               // 2 x width + 16 bytes
    };
    using ImageKernel = void (*)(const Context&, BYTE* rgb, const void* src, int n);
    using MarkKernel = void (*)(const Context&, BYTE* rgb, const void* preview, int n);

private:
    void release();

    bool m_active = false;
    bool m_deep = false;
    int m_imageType = -1;
    int m_width = 0;
    // Given back in the reverse order: the converted image's area, the
    // converted image, the preview's area.
    corimg::AreaOwner m_previewArea;
    corimg::ImageOwner m_converted;
    corimg::AreaOwner m_convertedArea;
    std::vector<BYTE> m_deepTable;
    std::vector<BYTE> m_identity;
    std::vector<BYTE> m_previewTable;
    std::vector<BYTE> m_rgb;
    std::vector<BYTE> m_work;
    ImageKernel m_imageKernel = nullptr;
    MarkKernel m_markKernel = nullptr;
    Context m_ctx;
};

// The overlay's row kernels by type; null for a type they cannot take.
PreviewOverlay::ImageKernel previewImageKernel(int imageType);
PreviewOverlay::MarkKernel previewMarkKernel(int previewType);

} // namespace vtdisplay

#endif
