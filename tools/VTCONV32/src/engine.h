// The conversion engine: the dispatcher from target type and method, the
// frame-by-frame conversion through the conversion library, the four
// user-range converters and the automatic range finder.
#ifndef VTCONV32_ENGINE_H
#define VTCONV32_ENGINE_H

#include "corimg.h"
#include "vtimg/owner.h"
#include "vtproto/toolproto.h"

namespace conv {

// Method of VtWsConvertImage.
enum Method { kScale = 0, kShift = 1, kDirect = 2, kUser = 3, kMColor = 4, kMedian = 5, kPseudoColour = 6 };

// Results of the tool besides the library's own codes.
constexpr int kFailed = -1;
constexpr int kNoImage = -6;
constexpr int kBadArgument = -7;
constexpr int kNoArea = -8;
constexpr int kNoPseudoColour = -10;
constexpr int kBadRange = COR_ERR_BAD_PARAMETER; // -985
constexpr int kWrongType = COR_ERR_BAD_TYPE;     // -987
constexpr int kBadArea = COR_ERR_BAD_IMAGE;      // -989
constexpr int kNoMemory = COR_ERR_NO_MEMORY;     // -999
constexpr int kCancelled = COR_ERR_CANCELLED;    // -1000

// Input low, input high, output low, output high.  Input high 0: input low
// is a percentage clipped at each end, and the range found is written back.
struct ConversionRange {
    WORD inLow;
    WORD inHigh;
    WORD outLow;
    WORD outHigh;
};

// The layout the conversion library takes: callback and operation text.
struct ProgressRecord {
    ProgressCallback callback;
    const char* text;
};

// Kept while the library is loaded; shared with the dialogs.
struct RememberedRanges {
    WORD low12 = 0, high12 = 4095;
    WORD low16 = 0, high16 = 65535;
    WORD outLow = 0, outHigh = 255;
    int method = 0x800;
};
RememberedRanges& Remembered();

// The user-range converters.  A range is (low, high).
enum class UserTarget { Gray8, Rgb24, Gray12, Rgb36 };
CORIMG ConvertUserRange(
    UserTarget target, CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress);

int ImageRange(CORAREA area, float lowFraction, float highFraction, WORD* low, WORD* high);
bool IsRangeValid(int type, int low, int high);

// 1 when the image carries a pseudo-colour table, 2 when a frame of its
// frame range does, else 0.
int PseudoColourState(CORIMG image);

CORIMG ConvertAreaFrames(CORAREA area, CORIMG image, int code, bool pseudoColour, const ProgressRecord* record);
CORIMG ConvertImageType(CORAREA area, int target, int method, ConversionRange& range, const ProgressRecord* record);

// Start index and colour count of a median conversion as the colour
// reduction dialog settles them: the end index (start + colours - 1) is
// held to 255.  Returns 0, or the failing check: 1 colours outside 4-256,
// 2 start above 255, 3 end not at least start + 3.
struct ColourReduction {
    int colours;
    int start;
    int end;
};
int SettleColourReduction(ColourReduction& c);

// Failures injected by the tests at each step that allocates, and counts of
// what was made and let go, so that a failed command can be seen to leave
// nothing behind.
struct TestHook {
    int failCreate = -1;    // the n-th image creation (from 0) fails
    int failOpen = -1;      // the n-th area opening (from 0) fails
    bool failTable = false; // the lookup table cannot be had
    int created = 0;
    int freed = 0;
    int opened = 0;
    int closed = 0;
};
TestHook& Hook();

// The engine's own allocations, counted for the hook.
CORIMG CreateImage(int width, int height, int frames, int type);
// Without the zero-fill, for a maker that writes every byte of every frame.
CORIMG CreateUnfilledImage(int width, int height, int frames, int type);
void FreeImage(CORIMG image);
CORAREA OpenFrameArea(CORIMG image, int access, const RECT* rect, int frame, bool clipped);
void CloseArea(CORAREA area);
// A result of the conversion library, counted as made.
CORIMG Adopt(CORIMG image);

// The engine's own giving back of an area and of an image (counted in the
// hook), for owners of them.
struct EngineArea {
    static constexpr CORAREA none = nullptr;
    static bool valid(CORAREA area) { return area != nullptr; }
    static void close(CORAREA area) { CloseArea(area); }
};
struct EngineImage {
    static constexpr CORIMG none = -1;
    static bool valid(CORIMG image) { return image >= 0; }
    static void close(CORIMG image) { FreeImage(image); }
};

// Closes an area of the engine on every path out.
using AreaGuard = vtimg::Owner<CORAREA, EngineArea>;
// Frees an image of the engine unless it was handed out.
using ImageGuard = vtimg::Owner<CORIMG, EngineImage>;

} // namespace conv

#endif // VTCONV32_ENGINE_H
