// Which frames a property edit applies to, and how the edit is recorded.
//
//     ScopeOffer offer = OfferedScopes(image, setId);  // the editor's list
//     TargetFrameList targets;
//     BuildTargetFrames(scope, setId, &targets);        // the active window
//     double gain = 2.5;
//     WriteFrameProperty(kTagGain, &gain, sizeof gain, targets);
//     RecordFrameProperty(kTagGain, scope, &gain, targets, true);
//
// The acquisition properties of a sequence are per-frame tagged data of
// the image core.  Every property editor offers a list of scopes (the
// current frame, all frames, the active frame range, the Z stack of the
// current frame and, for an image in an image set, the set or the channel),
// writes the value to each frame of the chosen scope and then calls
// RecordFrameProperty, which marks the images modified, tells the tools
// (TE_DOC_INFO_CHANGED), refreshes the set and property page of the
// information sheet (through the hook below, since this layer has no
// screen) and records the statements that repeat the edit.
//
// Scopes 1-3 record one statement for the whole edit with the selector of
// the active document (DOCSEL_ACTIVE) and the frame selector of the scope
// (DOC_ACTIVEFRAME, DOC_ENTIREIMAGE, DOC_ACTIVEPORTION), so the replay acts
// on whatever image is active then.  Scopes 4-6 record one statement per
// target frame with the document id and the frame index.
//
// The image set manager is reached through a query function that the
// program installs (VtSMGet's shape); without one every image is outside a
// set, which is also what a failing query means.
#ifndef VTWIN32_MODEL_FRAME_SCOPE_H
#define VTWIN32_MODEL_FRAME_SCOPE_H

#include "vtsys/windows.h"

#include <cstdint>
#include <string>
#include <vector>

// ---- Scopes ----------------------------------------------------------------

// The item data of an editor's scope list.
enum PropertyScope : int {
    kScopeCurrentFrame = 1,
    kScopeAllFrames = 2,
    kScopeFrameRange = 3,
    kScopeImageSet = 4,
    kScopeZStack = 5,
    kScopeChannel = 6,
    kScopeTimePoint = 7,   // the time-point group of the current frame (time editor)
    kScopeTimeGroup = 100, // 100 + n: the n-th time-point group (from 0)
};

// BuildTargetFrames for the set-wide scopes 4 and 6, which list no frame.
constexpr int kSetScopeNoFrames = -10;

// String ids of the scope items and of the message beside the list.
enum FrameScopeStringId : UINT {
    IDS_SCOPE_TIME_GROUP = 20031,     // the frames of the current time point
    IDS_SCOPE_TIME_GROUPS = 20032,    // every time point, one group at a time
    IDS_SCOPE_MSG_IN_SET = 20037,     // part of an image set; choose the frames
    IDS_SCOPE_MSG_Z_STACK = 20038,    // part of a Z stack
    IDS_SCOPE_ALL_FRAMES = 20039,     // apply to all images
    IDS_SCOPE_FRAME_RANGE = 20040,    // apply to the selected frames
    IDS_SCOPE_Z_STACK = 20041,        // apply to the selected Z stack
    IDS_SCOPE_CHANNEL = 20042,        // apply to the selected channel
    IDS_SCOPE_MSG_NOT_IN_SET = 20043, // not part of an image set
    IDS_SCOPE_IMAGE_SET = 20060,      // apply to the whole image set
    IDS_SCOPE_CURRENT_FRAME = 20061,  // apply to the selected frame
};

// The string id of a scope's item text (0 for 100 + n and unknown codes).
UINT ScopeTextId(int scope);

// What the standard rule offers for an image (editors with their own
// variations start from the same facts).
struct ScopeOffer {
    std::vector<int> scopes; // item data, in list order; the first is selected
    UINT message = 0;        // IDS_SCOPE_MSG_*
    int frames = 0;          // frame count
    int rangeFirst = 0;      // attribute 70, whether on or not
    int rangeCount = 0;
    bool rangeOn = false;
    bool rangePartial = false; // on and its count differs from the frame count
    bool inSet = false;        // the set manager answered for the set id
    int channels = 0;          // in a set: positions of dimension 0
    int zPositions = 0;        // in a set: positions of dimension 1
    int stacks = 0;            // outside a set: AnalyseFrameDimensions
    bool listEnabled() const { return scopes.size() > 1; }
};

// The standard rule: scope 6 when there are several frames and channels,
// 5 when there is more than one Z stack (Z position in a set), 3 when the
// range is partial, 4 in a set, 2 always, 1 when there are several frames.
ScopeOffer OfferedScopes(int image, int setId);

// ---- Target frames ---------------------------------------------------------

struct TargetFrame {
    uint16_t docId = 0; // the document id of the window
    HWND view = nullptr;
    int image = -1; // core image handle
    int frame = 0;  // frame index
};
using TargetFrameList = std::vector<TargetFrame>;

// The frame indices of a scope for an image outside a set, from its
// current frame; set-wide scopes (4, 6) and unknown codes give none.
std::vector<int> ScopeFrames(int image, int scope);

// Empties the list and fills it for the active image window as the scope
// says; returns the number of entries, kSetScopeNoFrames for scopes 4 and
// 6, and 0 without an active image window.
int BuildTargetFrames(int scope, int setId, TargetFrameList* list);
// The same for a given view window (an image window).
int BuildTargetFramesFor(HWND view, int scope, int setId, TargetFrameList* list);

// The Z stack around the current frame.  Outside a set (setId < 0): the
// step is the Z difference of the current frame and the next; a frame
// belongs to the stack while it has a Z tag, its difference has the step's
// sign and lies within 2 % of the step.  Empty when the current frame has
// no Z tag; the current frame alone when the next has none.  In a set: the
// frames at the current location for every Z index.
std::vector<int> FindZStackFrames(int image, int setId = -1, uint16_t docId = 0);

// Dimension kinds of AnalyseFrameDimensions.
enum FrameDimensionKind : int {
    kDimensionNone = 0,
    kDimensionStageXY = 2,
    kDimensionWell = 3,
    kDimensionTimePoint = 4,
};

// Looks for the dimensions of a plain sequence: well labels, time points,
// stage XY positions and Z stacks.  Returns the number of Z stacks (0
// without Z tags or without a step); the outputs may be null.  The second
// argument is not used.
int AnalyseFrameDimensions(int image, int unused, int* firstKind, int* firstCount, int* secondKind, int* secondCount);
// The date values (KsFileTimeToDate) of the time-point groups the last
// analysis found; replaced at every analysis.
const std::vector<double>& AnalysedTimePoints();

// The ways `count` frames split into equal stacks, in the order found
// (neither 1 nor count itself; the callers add them).
std::vector<unsigned long> FrameDivisors(unsigned long count);

// The number of time-point groups (runs of equal consecutive time points,
// tag -863) from frame 0 up to the first frame without one.
int TimePointGroupCount(int image);

// ---- Frame properties ------------------------------------------------------

enum FramePropertyTag : LONG {
    kTagStageX = -882,
    kTagStageY = -881,
    kTagStageZ = -880,
    kTagEmissionWavelength = -879,
    kTagChannelName = -878,
    kTagNumericalAperture = -877,
    kTagRefractiveIndex = -876,
    kTagSiteLabel = -875,
    kTagExcitationWavelength = -864,
    kTagTimePoint = -863, // FILETIME
    kTagMagnification = -862,
    kTagExposure = -854,
    kTagGain = -853,
    kTagGamma = -852,
    kTagOffset = -851,
    kTagCaptureRect = -848, // four LONGs: left, top, right, bottom
    kTagCaptureDriver = -844,
    kTagBinning = -894, // two 16-bit values: X, Y
};

enum class FramePropertyKind { None, Double, Text, FileTime, Binning, Rectangle };

FramePropertyKind FramePropertyKindOf(LONG tag);
// The statement constant of a tag ("DOCPROP_GAIN"), null for other tags.
// Binning and the capture rectangle name their first value.
const char* FramePropertyConstant(LONG tag);
// "DOC_ACTIVEFRAME", "DOC_ENTIREIMAGE", "DOC_ACTIVEPORTION" for 1-3, else null.
const char* ScopeFrameSelector(int scope);

// The statements an edit records, in order (without "ret = ").  `value`
// points to the tag's data: a double, a NUL-terminated text, a FILETIME,
// two int16_t or four LONGs.  Scopes 1-3 give one statement (per value)
// with DOCSEL_ACTIVE and the scope's frame selector; every other scope
// (the set-wide ones, Z stacks, time-point groups) one per target frame
// with its document id and frame index.  Numbers are written with "%f";
// texts as macro literals (KsBasicQuote), so a quote in a channel name
// replays; binning gives DOCPROP_BIN_X then DOCPROP_BIN_Y, the capture
// rectangle its left, top, right and bottom.  The replay stores the 8
// bytes of the number given for DOCPROP_TIMEPOINT as the time point, so
// the FILETIME is written as the double of its bytes with every digit
// ("%.17g"), which reads back to the same bytes.
std::vector<std::string> FramePropertyStatements(LONG tag, int scope, const void* value, const TargetFrameList& list);

// Writes the value (`size` bytes) to the tag of every listed frame;
// returns the number of frames written.
int WriteFrameProperty(LONG tag, const void* value, LONG size, const TargetFrameList& list);

// After an editor wrote the tag to the frames of the list: marks the
// images modified, broadcasts TE_DOC_INFO_CHANGED (once per document),
// refreshes the property page and, when `record` is set, records the
// statements.  Nothing happens for an empty list.
void RecordFrameProperty(LONG tag, int scope, const void* value, const TargetFrameList& list, bool record);

// The whole edit an editor makes after OK for one tag: targets of the
// scope on the active window, write, record.  Returns the number of frames
// written (0 when the scope lists none).
int ApplyFrameProperty(LONG tag, int scope, int setId, const void* value, LONG size, bool record = true);

// ---- Hooks -----------------------------------------------------------------

// The image set manager's query (VtSMGet): set id, code, index, input,
// output; 0 on success.  Null: no set manager.
using SetManagerGetProc = LONG (*)(LONG setId, LONG code, LONG index, void* input, void* output);
void SetSetManagerGet(SetManagerGetProc proc);
SetManagerGetProc GetSetManagerGet();

// The image set of the active window's document (code 105), -1 when the
// image is in no set or there is no set manager.
int ActiveSetId();
int SetIdOfDocument(uint16_t docId, int frame);

// Refills the set and property page of the information sheet for a view;
// installed by the sheet.  Null: nothing to refresh.
using PropertyPageRefreshProc = void (*)(HWND view);
void SetPropertyPageRefresh(PropertyPageRefreshProc proc);

#endif
