// What the parts of the large spectral filters share.
//
//   engine.cpp   the box filter engine: running sums along rows and columns,
//                the kinds' combinations, frames, areas of interest,
//                progress and cancel
//   plugin.cpp   the library's plug-in object, the task, the exports
//                (InterfaceFunction, MacroExecFunction, the client
//                procedure, LargeFlt), applying with an undo step
//   dialog.cpp   the task dialog: parameters, layout, track bars, the
//                frequency-response plot, the on-image preview and Undo
#ifndef VTLRG32_LRG_H
#define VTLRG32_LRG_H

#include "corimg.h"
#include "vtproto/toolproto.h"
#include "vtsys/wintypes.h"

namespace lrg {

// Filter kinds (the macro constants LF_...).
constexpr int kLowPass = 0;
constexpr int kHighPass = 1;
constexpr int kEdgePlus = 2;
constexpr int kEdgeMinus = 3;
constexpr int kBandPass = 4;

constexpr int kMaxSize = 4001;
constexpr int kMaxPasses = 20;
constexpr int kMaxStrength = 10;

// The help topic of the tool's dialog.
constexpr int kHelpTopic = 134;

// The image tag that marks the tool's last filter as the image's current
// undo step (4 bytes, 1).
constexpr LONG kUndoMarkTag = -884;

struct Params {
    int kind = kHighPass;
    int width = 17;
    int height = 17;
    int passes = 1;
    int strength = 1;
    bool preview = false;
    bool square = false;
    bool spectrum = false;
};

// The kind's name ("Lo-Pass", "Hi-Pass", "Edge+", "Edge-", "Band-Pass");
// "" outside 0-4.
const char* KindName(int kind);
// The macro constant of a kind ("LF_LOPASS" ...).
const char* KindConstant(int kind);

// The kernel side used for a requested size over an area side: at most
// twice the side minus one, always odd.
int KernelSide(int requested, int areaSide);

// Runs the filter on the image inside its area of interest: the active
// frame range, or the current frame alone (always for a preview).  Kind 4
// here is a plain box mean (band-pass is composed by Apply).  0, -6 when an
// area or frame cannot be opened or the samples are not filterable, -8 when
// a buffer cannot be had.  A cancel through the progress callback leaves
// the frame being filtered as it was and the later frames unfiltered.
int Engine(
    CORIMG image, int kind, int width, int height, int strength, int passes, bool preview, ProgressCallback progress);

// Applies to the active document as the dialog's Apply and the macro
// command do: with an undo step and a repaint unless `preview`; band-pass
// is a low pass of height x height with the passes, then a high pass of
// width x width with one pass.
int Apply(HWND app, int kind, int width, int height, int passes, int strength, ProgressCallback progress, bool preview);

} // namespace lrg

#endif // VTLRG32_LRG_H
