// The statement a filter records after it was applied: the macro command
// that applies the same filter again when the macro plays back.
#include "flt.h"
#include "kspfx/host.h"

#include "vtutil/basicstr.h"

#include <cstdio>
#include <cstring>

namespace flt {

namespace {

// printf into a string of any length.
template<typename... Args> std::string format(const char* pattern, Args... args)
{
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, pattern, args...);
    return text;
}

std::string bounded(const char* text, size_t size)
{
    return std::string(text, strnlen(text, size));
}

// A shape by its constant; a code that names none is recorded as its
// number, so the statement still plays back with the same value.
std::string shapeArgument(int code)
{
    const char* name = MorphoShapeName(code);
    return *name ? std::string(name) : std::to_string(code);
}

// The stop count of thinning, pruning and the watershed: -1 when the
// filter ran until nothing changed.
int stopArgument(const FilterParams& p)
{
    return p.stopAfter ? p.stopCount : -1;
}

// The kernel named in a VtFltConvolveKernel statement: what the operation
// reported, else the name it was given.
std::string kernelArgument(const FilterParams& p, const char* extra, const FilterToolState& state)
{
    if (extra && *extra)
        return extra;
    if (p.filterId == kUserConvolve)
        return bounded(state.kernelName, sizeof state.kernelName);
    const int size = p.filterId == kSculpt ? 3 : p.sizeX;
    return format("%s.%1dx%1d", BuiltInKernelBase(p.filterId), size, size);
}

std::string kernelPath(const char* extra, const FilterToolState& state)
{
    return extra && *extra ? std::string(extra) : bounded(state.kernelPath, sizeof state.kernelPath);
}

void recordUserMorphology(const FilterParams& p, HWND app, const std::string& path)
{
    const std::string literal = KsBasicQuote(path);
    // ApplyFilter copies the operation before it runs; a caller that did
    // not still names it in the shape field.
    const bool copied = p.operationCopy >= kMorphClose && p.operationCopy <= kMorphOpen;
    const int operation = copied ? p.operationCopy : p.shape;
    if (operation == kMorphErode || operation == kMorphDilate) {
        const char* command = operation == kMorphErode ? "VtFltUserErode" : "VtFltUserDilate";
        pfx::Record(app, format("%s(%s, %d)", command, literal.c_str(), p.passes));
        return;
    }
    if (operation != kMorphOpen && operation != kMorphClose)
        return;
    // The macro language has no open or close with a kernel file: a loop of
    // one erosion and one dilation a pass.
    const std::string erode = format("\tVtFltUserErode(%s, 1)", literal.c_str());
    const std::string dilate = format("\tVtFltUserDilate(%s, 1)", literal.c_str());
    pfx::Record(app, "dim imorph As integer", MACRO_KIND_PLAIN);
    pfx::Record(app, format("for imorph = 1 to %d", p.passes), MACRO_KIND_PLAIN);
    pfx::Record(app, operation == kMorphOpen ? erode : dilate);
    pfx::Record(app, operation == kMorphOpen ? dilate : erode);
    pfx::Record(app, "next imorph", MACRO_KIND_PLAIN);
}

std::string localEqualisationValues(const LocalEq& eq)
{
    return Number(eq.window, 0x800A) + ", " + Number(eq.step, 0x800A) + ", " + Number(eq.method, 0x8004) + ", "
        + Number(eq.deviation, 0x401E);
}

// The filters whose statement is their command with arguments of one of
// the common forms.
enum class Arguments { None, SizeStrengthPasses, SizePasses, ShapePasses, ThresholdStop, BackgroundWidth };

struct Statement {
    int filterId;
    const char* command;
    Arguments arguments;
};

constexpr Statement kStatements[] = {
    {kLoPass, "VtFltLoPass", Arguments::SizeStrengthPasses},
    {kHiPass, "VtFltHiPass", Arguments::SizeStrengthPasses},
    {kSharpen, "VtFltSharpen", Arguments::SizeStrengthPasses},
    {kLaplacian, "VtFltLaplacian", Arguments::SizeStrengthPasses},
    {kGauss, "VtFltGauss", Arguments::SizeStrengthPasses},
    {kDespeckle, "VtFltDespeckle", Arguments::SizeStrengthPasses},
    {kMedian, "VtFltMedian", Arguments::SizePasses},
    {kSobel, "VtFltSobel", Arguments::None},
    {kPhase, "VtFltPhase", Arguments::None},
    {kRoberts, "VtFltRoberts", Arguments::None},
    {kErode, "VtFltErode", Arguments::ShapePasses},
    {kDilate, "VtFltDilate", Arguments::ShapePasses},
    {kOpen, "VtFltOpen", Arguments::ShapePasses},
    {kClose, "VtFltClose", Arguments::ShapePasses},
    {kThin, "VtFltThinEx", Arguments::ThresholdStop},
    {kPrune, "VtFltPrune", Arguments::ThresholdStop},
    {kWatershed, "VtFltWatershedEx", Arguments::ThresholdStop},
    {kFlatten, "VtFltFlatten", Arguments::BackgroundWidth},
    {kExtractBkgnd, "VtFltExtractBkgnd", Arguments::BackgroundWidth},
};

std::string argumentsOf(Arguments form, const FilterParams& p)
{
    switch (form) {
    case Arguments::SizeStrengthPasses:
        return format("%d, %d, %d", p.sizeX, p.strength, p.passes);
    case Arguments::SizePasses:
        return format("%d, %d", p.sizeX, p.passes);
    case Arguments::ShapePasses:
        return format("%s, %d", shapeArgument(p.shape).c_str(), p.passes);
    case Arguments::ThresholdStop:
        return format("%d, %d", p.threshold, stopArgument(p));
    case Arguments::BackgroundWidth:
        return format("%d, %d", p.background, p.objectWidth);
    case Arguments::None:
        break;
    }
    return {};
}

} // namespace

void RecordFilterStatement(const FilterParams& p, HWND app, const char* extra, const FilterToolState& state)
{
    for (const Statement& statement : kStatements)
        if (statement.filterId == p.filterId) {
            pfx::Record(app, std::string(statement.command) + "(" + argumentsOf(statement.arguments, p) + ")");
            return;
        }
    std::string s;
    switch (p.filterId) {
    case kUserConvolve:
    case kHiGauss:
    case kLaplace:
    case kHorzEdge:
    case kVertEdge:
    case kTopHat:
    case kWell:
    case kSculpt:
        s = format("VtFltConvolveKernel(%s, %d, %d)", KsBasicQuote(kernelArgument(p, extra, state)).c_str(), p.strength,
            p.passes);
        break;
    case kVariance:
        s = format("VtFltVariance(%d, %d)", p.sizeX, p.sizeX);
        break;
    case kRank:
        s = format("VtFltRank(%d, %d, %d, %d)", p.sizeX, p.rankThreshold, p.rank, p.passes);
        break;
    case kLocHistEq:
        s = "VtFltLocHistEq(" + localEqualisationValues(state.localEq) + ")";
        break;
    case kReduce:
        s = format("VtFltReduce(%d, %d)", p.threshold, p.reduceType);
        break;
    case kBranchEnd:
        s = "VtFltBranchEnd(" + Number(p.threshold, 0x800A) + ", " + Number(p.pointTypes, 0x800A) + ")";
        break;
    case kDistance:
        s = format("VtFltDistance(%d, %d)", p.threshold, p.distanceType);
        break;
    case kUserMorph:
        recordUserMorphology(p, app, kernelPath(extra, state));
        return;
    default:
        // 1311 and 1312 (macro commands with a kernel file) and ids that
        // name no filter record nothing.
        return;
    }
    pfx::Record(app, s);
}

} // namespace flt
