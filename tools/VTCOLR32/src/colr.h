// The colour channel tool VTCOLR32: channels of a colour image extracted
// into grey images, grey images merged as channels into a colour image
// (a new one or an existing one) and colour images transformed between
// the models RGB, HSI, HSV and YIQ.  The pixel arithmetic is OPXOP32's;
// the tool picks areas and frames, makes the result images and their
// windows, keeps undo for in-place changes, reports progress and records
// the statements that repeat what was done.
#pragma once

#include "corimg.h"
#include "kspfx/tool.h"
#include "vtproto/toolproto.h"

#include <array>
#include <string>

namespace vtcolr {

// Colour models (the model lists and the macro constants CM_RGB ...).
enum Model : int { kRgb = 0, kHsi = 1, kHsv = 2, kYiq = 3 };
inline constexpr int kModels = 4;

// Result codes.
inline constexpr LONG kNoImage = -2;  // no active image, or not one of the needed class
inline constexpr LONG kNotGrey = -7;  // VtCmChannelMerge on a colour image; a wrong argument
inline constexpr LONG kNoDest = -6;   // VtCmChannelMerge without its destination
inline constexpr LONG kNoMemory = -8; // an image could not be made or opened
inline constexpr LONG kCancelled = -1000;

const char* modelName(int model);                 // "RGB" ...
const char* modelConstant(int model);             // "CM_RGB" ...
const char* channelName(int model, int channel);  // "Red" ... "Quad"
const char* channelLabel(int model, int channel); // "R" ... "Q"

bool isColourType(int type);  // 24, 36 and 48 bits
bool isChannelType(int type); // grey types other than floating point
int typeOf(CORIMG image);

// Who an operation reports to: the main window (requests, windows,
// recording), the progress callback, and whether failures are said in a
// message box (the sheet) or on the error output (a command).
struct Host {
    HWND main = nullptr;
    ProgressCallback progress = nullptr;
    bool fromSheet = false;
};

// Extracts the channels of `mask` (bit 0 channel 1 ...) of the image's
// current frame (or its frame range when in use) in model `to`, the image
// read in model `from`.  Each result gets a window titled by `titles` (the
// channel name when empty).  Answers the document id of the last window
// opened, -1 when none was opened, or a negative failure.
LONG ExtractChannels(
    const Host& host, CORIMG image, int from, int to, int mask, const std::array<std::string, 3>& titles = {});

// The merge of up to three grey images (-1 for none) as channels of model
// `model` into `dest` (its window `destWindow`), or into a new image when
// `dest` is -1.  Answers the destination's window document id, -1 when
// nothing was merged, or a negative failure (kCancelled).
struct MergeJob {
    std::array<CORIMG, 3> channels {-1, -1, -1};
    int model = kRgb;
    CORIMG dest = -1;
    HWND destWindow = nullptr;
};
LONG MergeChannels(const Host& host, const MergeJob& job);

// The image of `window` transformed from model `from` to `to`, in place or
// into a new image.  Records its statement.  Answers the document id of
// the window of the result, or a negative failure.
LONG TransformModel(const Host& host, HWND window, int to, int from, bool newImage);

// The document id of an image window, and the window of a document id
// (null for -1 or one without a window).
LONG DocIdOf(HWND main, HWND window);
HWND WindowOfDoc(HWND main, LONG doc);

// What the property sheet's pages keep between openings.
struct SheetChoices {
    int lastTab = 0; // 0 extract, 1 merge, 2 convert
    int extractFrom = kRgb, extractTo = kHsi;
    std::array<int, 3> extractChannels {0, 0, 0};
    int mergeModel = kRgb;
    std::array<int, 3> mergeChannels {0, 0, 0};
    int mergeNewImage = 0;
    int convertFrom = kRgb, convertTo = kRgb;
    int convertNewImage = 0;
};

class ChannelSheet;

// The tool object.
class ColrTool : public pfx::Tool {
public:
    ~ColrTool() override;
    SheetChoices choices;
    ChannelSheet* sheet = nullptr; // while the sheet is open
    int clientSlot = -1;
    bool settingsRead = false;
    HWND app = nullptr;
    ProgressCallback appProgress = nullptr;

    int menu(const pfx::MenuCall& call) override;
    LONG beginCommand(const MacroCall& call) override;
    int event(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam) override;
};

ColrTool& tool();

} // namespace vtcolr

PFX_DECLARE_CLIENT_PROC(ChannelToolClientProc);
