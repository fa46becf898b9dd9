// One filter's operation on an open area: which library entry runs with
// which values, how often, and what is done with a new image it returns.
// Each pass's result becomes the result; the first non-zero one ends the
// filter.
#include "flt.h"
#include "kspfx/host.h"
#include "kernelfolder.h"
#include "kernels.h"

#include "corcnv.h"
#include "corimg_guards.h"
#include "corenh.h"
#include "opxaoi.h"
#include "opxhst.h"
#include "opxop.h"
#include "vtbase/file.h"

#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace flt {

std::string KernelLoadProblemText(LONG problem, const std::string& file)
{
    UINT id = kStrKernelNotFound;
    switch (problem) {
    case OPXFLT_KERNEL_TOO_LARGE:
        id = kStrTooLargeCaption;
        break;
    case OPXFLT_KERNEL_BAD_SIZE:
        id = kStrKernelBadSize;
        break;
    case OPXFLT_KERNEL_TOO_FEW:
        id = kStrKernelTooFew;
        break;
    case OPXFLT_KERNEL_TOO_MANY:
        id = kStrKernelTooMany;
        break;
    case OPXFLT_KERNEL_BAD_VALUE:
        id = kStrInvalidKernel;
        break;
    case OPXFLT_KERNEL_NO_MEMORY:
        id = kStrKernelNoMemory;
        break;
    default:
        break;
    }
    // Not found is the message the sheet has always shown; the others name
    // the file that was found but refused.
    const std::string name = FilePart(file);
    return id == kStrKernelNotFound || name.empty() ? Text(id) : Text(id) + ": " + name;
}

namespace {

const VtStringEntry kOperationStrings[] = {
    {10401, "ｶｰﾈﾙﾌｧｲﾙが見つかりません"},
};

const StringTable g_operationStrings(kOperationStrings);

constexpr int kKernelList = 127;
constexpr int kPreviewPassLimit = 255;
constexpr int kBadArgument = -7;
constexpr int kNoNewImage = -5;

// A progress record that keeps its own text.
class Progress {
public:
    Progress(ProgressCallback callback, std::string text)
        : m_text(std::move(text))
    {
        m_record.callback = reinterpret_cast<OPXPROGRESSPROC>(callback);
        m_record.text = m_text.c_str();
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    void* get() { return m_record.callback ? &m_record : nullptr; }

private:
    std::string m_text;
    OPXPROGRESS m_record {};
};

void* progressArg(const OPXPROGRESS* progress)
{
    return const_cast<OPXPROGRESS*>(progress);
}

// An area of a whole image, closed with its owner.
class OwnedArea {
public:
    OwnedArea(CORIMG image, int access)
        : m_area(image >= 0 ? CorImgOpenArea(image, access, nullptr) : nullptr)
    {
    }
    ~OwnedArea()
    {
        if (m_area) {
            if (m_shared)
                OpxAoiSetAreaShape(m_area, 0);
            CorImgCloseArea(m_area);
        }
    }
    OwnedArea(const OwnedArea&) = delete;
    OwnedArea& operator=(const OwnedArea&) = delete;
    CORAREA get() const { return m_area; }
    // Lends the mask of another area (taken back before closing).
    void shareShape(CORAREA from)
    {
        if (m_area && OpxAoiSetAreaShape(m_area, OpxAoiGetAreaShape(from)) == 0)
            m_shared = true;
    }

private:
    CORAREA m_area;
    bool m_shared = false;
};

class OwnedKernel {
public:
    explicit OwnedKernel(OpxFltKernel* kernel)
        : m_kernel(kernel)
    {
    }
    ~OwnedKernel()
    {
        if (m_kernel)
            OpxFltFreeKernel(m_kernel);
    }
    OwnedKernel(const OwnedKernel&) = delete;
    OwnedKernel& operator=(const OwnedKernel&) = delete;
    OpxFltKernel* get() const { return m_kernel; }

private:
    OpxFltKernel* m_kernel;
};

int areaType(CORAREA area)
{
    return ImageType(CorImgAreaImage(area));
}

int passCount(const FilterParams& params, const RunOptions& options)
{
    return options.preview ? std::min(params.passes, kPreviewPassLimit) : params.passes;
}

template<typename Call> int repeat(int passes, Call call)
{
    int result = 0;
    for (int i = 0; i < passes && result == 0; ++i)
        result = call();
    return result;
}

std::string sizedName(const char* base, int size)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s.%1dx%1d", base, size, size);
    return name;
}

// A new image from a library entry: negative handles are -5.
int newImageResult(CORIMG image, CORIMG* newImage)
{
    if (image < 0)
        return kNoNewImage;
    if (newImage)
        *newImage = image;
    else
        CorImgFree(image);
    return 0;
}

// Refuses a user's kernel whose values its kind does not take (with a
// message naming the file, unless quiet: a preview renders often and says
// nothing).
int checkKernel(
    const FilterToolState& state, const OpxFltKernel& kernel, bool morph, const std::string& file, bool quiet)
{
    const int textId = CheckKernelValues(kernel, morph);
    if (textId == 0)
        return 0;
    if (!quiet) {
        std::string text = Text(static_cast<UINT>(textId));
        if (const size_t at = text.find("%s"); at != std::string::npos)
            text.replace(at, 2, file.substr(file.find_last_of('/') + 1));
        Message(state.app, nullptr, text, MB_OK | MB_ICONEXCLAMATION);
    }
    return kBadArgument;
}

// True when `used` holds the same bytes as the kernel of that name the
// program ships.
bool isShippedKernel(const FilterToolState& state, int filterId, const std::string& name, const std::string& used)
{
    const std::string shipped = ShippedKernelFolder(state, filterId);
    if (shipped.empty() || used.empty() || name.find('/') != std::string::npos)
        return false;
    // A shipped kernel is a few KB: a larger file is none of them.
    const auto read
        = [](const std::string& path, std::string& out) { return vtbase::readRegularFile(path, out, 64 * 1024) == 0; };
    std::string a, b;
    return read(shipped + name, a) && read(used, b) && a == b;
}

// ConvolveKernelFile, with the messages left out when quiet. It leaves
// state.lastResult alone: a preview runs it too, and the result of the last
// application must outlive a preview drawn after it.
int convolveNamedKernel(CORAREA area, const char* name, const FilterParams& params, ProgressCallback callback,
    FilterToolState& state, bool quiet)
{
    const std::string file = name ? std::string(name, strnlen(name, 1024)) : std::string();
    const std::string path(state.kernelPath, strnlen(state.kernelPath, sizeof state.kernelPath));
    const std::string folders[3] = {
        path.empty() ? std::string() : path + "/",
        KernelFolder(state, params.filterId),
        ShippedKernelFolder(state, params.filterId),
    };
    std::string used;
    LONG problem = OPXFLT_KERNEL_OK;
    const OwnedKernel kernel(LoadKernelFromFolders(file, folders, 3, &used, &problem));
    if (!kernel.get()) {
        if (!quiet)
            Message(state.app, nullptr, KernelLoadProblemText(problem, file), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    // The built-in kernels are the installation's own: some hold values
    // beyond what a user's kernel may (the 9x9 sharpen's centre is 161).
    // A built-in filter is recorded as the convolution with its kernel's
    // name, so a kernel file the program ships (or a copy of one) applies
    // as it is; only a user's own kernel is checked.
    if (params.filterId == kUserConvolve && !isShippedKernel(state, params.filterId, file, used))
        if (const int r = checkKernel(state, *kernel.get(), false, file, quiet); r != 0)
            return r;
    kernel.get()->strengthScale = static_cast<SHORT>(std::clamp(params.strength * 10, -32768, 32767));
    Progress record(callback, file);
    return repeat(params.passes, [&] { return OpxFltConvolve(area, kernel.get(), record.get()); });
}

int watershed(CORAREA area, const FilterParams& params, const OPXPROGRESS* progress)
{
    if (areaType(area) == IMC_FLOAT)
        return kBadArgument;
    const int code = params.stopAfter ? params.stopCount * 256 + 4 : 4;
    const corimg::ImageOwner separation(OpxFltWatershed(area, params.threshold, code, progressArg(progress)));
    if (separation.get() < 0)
        return kNoNewImage;
    const OwnedArea lines(separation.get(), COR_ACCESS_READ);
    if (!lines.get())
        return COR_ERR_NO_MEMORY;
    return CombineAreas(area, lines.get(), nullptr, OPL_AND, nullptr);
}

int flatten(CORAREA area, const FilterParams& params, const OPXPROGRESS* progress)
{
    const corimg::ImageOwner background(
        OpxFltFlatten(area, params.background, params.objectWidth, progressArg(progress)));
    if (background.get() < 0)
        return kNoNewImage;
    const OwnedArea backgroundArea(background.get(), COR_ACCESS_READ);
    if (!backgroundArea.get())
        return COR_ERR_NO_MEMORY;
    return OpxOpImageSpecial(area, backgroundArea.get(), progressArg(progress));
}

// The grey type a colour area is measured in (the type itself otherwise).
int greyTypeOf(int type)
{
    switch (type) {
    case IMC_RGB:
        return IMC_GRAY;
    case IMC_RGB36:
        return IMC_GRAY12;
    case IMC_RGB48:
        return IMC_GRAY16;
    default:
        return type;
    }
}

int distanceMap(
    CORAREA area, const FilterParams& params, const OPXPROGRESS* progress, CORIMG* newImage, const RunOptions& options)
{
    int w1 = 1, w2 = 1, w3 = 0;
    switch (params.distanceType) {
    case 0:
        break;
    case 1:
        w2 = 0;
        break;
    case 2:
        w1 = 17, w2 = 24, w3 = 38;
        break;
    default:
        return kBadArgument;
    }
    const int divisor = w1;
    const int type = areaType(area);
    if (type < 0)
        return COR_ERR_BAD_IMAGE;

    // A colour area is measured on its grey image, with the area's mask.
    const int grey = greyTypeOf(type);
    const corimg::ImageOwner converted(grey != type ? CorCnvToType(area, grey, nullptr) : -1);
    if (grey != type && converted.get() < 0)
        return converted.get();
    OwnedArea convertedArea(converted.get(), COR_ACCESS_READ);
    if (grey != type && !convertedArea.get())
        return COR_ERR_NO_MEMORY;
    convertedArea.shareShape(area);
    CORAREA source = convertedArea.get() ? convertedArea.get() : area;

    corimg::ImageOwner map(OpxFltDistance(source, params.threshold, w1, w2, w3, 0, progressArg(progress)));
    if (map.get() < 0)
        return kNoNewImage;
    {
        const OwnedArea mapArea(map.get(), COR_ACCESS_READWRITE);
        if (!mapArea.get())
            return COR_ERR_NO_MEMORY;
        if (divisor != 1) {
            const double factor = 1.0 / divisor;
            const double values[3] = {factor, factor, factor};
            if (const int r = OpxOpApply(mapArea.get(), values, OPA_MULT, progressArg(progress)); r != 0)
                return r;
        }
        if (options.preview) {
            // Distances in pixels shown as grey levels, as the high byte of
            // the map times 256 would show them.
            return newImageResult(CorCnvToType(mapArea.get(), IMC_GRAY | CORCNV_DIRECT, nullptr), newImage);
        }
        double stats[6] = {};
        if (OpxHstAreaStats(mapArea.get(), stats) == 0) {
            COR_DISPLAY_RANGE range {};
            range.low = static_cast<WORD>(std::clamp(stats[0], 0.0, 65535.0));
            range.high = static_cast<WORD>(std::clamp(stats[1], 0.0, 65535.0));
            range.outHigh = 255;
            CorImgControl(map.get(), COR_CTL_SET_DISPLAY_RANGE, 0, 0, &range);
        }
    }
    return newImageResult(map.release(), newImage);
}

int gaussian(CORAREA area, const FilterParams& params, const OPXPROGRESS* progress, const RunOptions& options)
{
    const std::vector<int> weights = GaussWeights(params.sizeX);
    if (weights.empty())
        return kBadArgument;
    if (weights.size() > OPXFLT_MAX_KERNEL)
        return COR_ERR_BAD_PARAMETER;
    std::vector<SHORT> values(weights.begin(), weights.end());
    const SHORT size = static_cast<SHORT>(values.size());
    OpxFltKernel row {};
    row.width = size;
    row.height = 1;
    row.xOffset = static_cast<SHORT>(size / 2);
    row.values = values.data();
    row.strengthScale = static_cast<SHORT>(std::clamp(params.strength * 10, -32768, 32767));
    OpxFltKernel column = row;
    column.width = 1;
    column.height = size;
    column.xOffset = 0;
    column.yOffset = static_cast<SHORT>(size / 2);
    Progress record(progress ? reinterpret_cast<ProgressCallback>(progress->callback) : nullptr, Text(10441));
    return repeat(
        passCount(params, options), [&] { return OpxFltConvolveRowColumn(area, &row, &column, record.get()); });
}

// The kernel file name user morphology takes: the page's selected kernel,
// else the state's kernel name.
std::string userMorphologyName(const FilterToolState& state, const RunOptions& options)
{
    if (options.page) {
        if (HWND list = GetDlgItem(options.page, kKernelList)) {
            const LRESULT index = SendMessage(list, LB_GETCURSEL, 0, 0);
            if (index >= 0) {
                const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
                if (length > 0 && length < 1024) {
                    std::string text(static_cast<size_t>(length) + 1, '\0');
                    const LRESULT got = SendMessage(
                        list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
                    if (got > 0) {
                        text.resize(std::min(static_cast<size_t>(got), text.size() - 1));
                        return text;
                    }
                }
            }
        }
    }
    return std::string(state.kernelName, strnlen(state.kernelName, sizeof state.kernelName));
}

int userMorphology(CORAREA area, const FilterParams& params, FilterToolState& state, const OPXPROGRESS* progress,
    const RunOptions& options)
{
    const std::string name = userMorphologyName(state, options);
    const std::string folders[2] = {KernelFolder(state, kUserMorph), ShippedKernelFolder(state, kUserMorph)};
    std::string path = NativePath(folders[0] + name);
    LONG problem = OPXFLT_KERNEL_OK;
    const OwnedKernel kernel(LoadKernelFromFolders(name, folders, 2, &path, &problem));
    if (options.extra)
        *options.extra = path;
    if (kernel.get()) {
        if (const int r = checkKernel(state, *kernel.get(), true, path, options.preview); r != 0)
            return r;
    } else if (!options.preview && pfx::MacroRunning(state.app)) {
        // Handed on as a null kernel, which the library refuses; a macro's
        // reader learns why (the sheet says that the filter failed).
        Message(state.app, nullptr, KernelLoadProblemText(problem, name), MB_OK | MB_ICONEXCLAMATION);
    }
    void* pr = progressArg(progress);
    // The library's refusal of the kernel it did not get is the answer,
    // also when no pass is asked for.
    if (!kernel.get())
        return params.shape == kMorphDilate || params.shape == kMorphClose ? OpxFltKernelDilate(area, nullptr, pr)
                                                                           : OpxFltKernelErode(area, nullptr, pr);
    const int passes = passCount(params, options);
    auto erode = [&] { return repeat(passes, [&] { return OpxFltKernelErode(area, kernel.get(), pr); }); };
    auto dilate = [&] { return repeat(passes, [&] { return OpxFltKernelDilate(area, kernel.get(), pr); }); };
    switch (params.shape) {
    case kMorphErode:
        return erode();
    case kMorphDilate:
        return dilate();
    case kMorphOpen: {
        const int r = erode();
        return r != 0 ? r : dilate();
    }
    case kMorphClose: {
        const int r = dilate();
        return r != 0 ? r : erode();
    }
    default:
        return kBadArgument;
    }
}

int kernelFileMorphology(CORAREA area, const FilterParams& params, FilterToolState& state, const OPXPROGRESS* progress,
    const RunOptions& options)
{
    const std::string path
        = NativePath(std::string(state.kernelPath, strnlen(state.kernelPath, sizeof state.kernelPath)));
    if (options.extra)
        *options.extra = path;
    // A file that does not load is handed on as a null kernel: the library
    // refuses it.
    LONG problem = OPXFLT_KERNEL_NOT_OPENED;
    const OwnedKernel kernel(path.empty() ? nullptr : OpxFltLoadKernelEx(path.c_str(), &problem));
    if (kernel.get()) {
        if (const int r = checkKernel(state, *kernel.get(), true, path, options.preview); r != 0)
            return r;
    } else if (!options.preview && pfx::MacroRunning(state.app)) {
        Message(state.app, nullptr, KernelLoadProblemText(problem, path), MB_OK | MB_ICONEXCLAMATION);
    }
    const bool erode = params.filterId == kUserErodeFile;
    void* pr = progressArg(progress);
    // The library's refusal of the kernel it did not get is the answer,
    // also when no pass is asked for.
    if (!kernel.get())
        return erode ? OpxFltKernelErode(area, nullptr, pr) : OpxFltKernelDilate(area, nullptr, pr);
    return repeat(passCount(params, options),
        [&] { return erode ? OpxFltKernelErode(area, kernel.get(), pr) : OpxFltKernelDilate(area, kernel.get(), pr); });
}

// The progress record of open and close, which report even where the
// other filters of a sequence run stay silent.
Progress morphologyProgress(
    const FilterParams& params, const FilterToolState& state, const OPXPROGRESS* progress, const RunOptions& options)
{
    if (progress)
        return Progress(reinterpret_cast<ProgressCallback>(progress->callback), progress->text ? progress->text : "");
    if (options.preview)
        return Progress(nullptr, {});
    return Progress(options.callback, FilterProgressText(params, state));
}

int namedKernel(
    CORAREA area, const std::string& name, FilterParams& params, FilterToolState& state, const RunOptions& options)
{
    if (options.extra)
        *options.extra = name;
    FilterParams run = params;
    run.passes = passCount(params, options);
    const int result = convolveNamedKernel(
        area, name.c_str(), run, options.preview ? nullptr : options.callback, state, options.preview);
    if (!options.preview)
        state.lastResult = result;
    return result;
}

} // namespace

int RunFilterOperation(CORAREA area, FilterParams& params, FilterToolState& state, const OPXPROGRESS* progress,
    CORIMG* newImage, const RunOptions& options)
{
    if (newImage)
        *newImage = -1;
    if (options.extra)
        options.extra->clear();
    if (!area)
        return COR_ERR_BAD_PARAMETER;
    void* pr = progressArg(progress);
    const int passes = passCount(params, options);
    const int strength = params.strength * 10;
    const int size = params.sizeX;

    switch (params.filterId) {
    case kLoPass:
        return repeat(passes, [&] { return OpxFltLoPass(area, size, strength, pr); });
    case kMedian:
        return repeat(passes, [&] { return OpxFltMedian(area, size, 0.0, pr); });
    case kHiPass:
        return repeat(passes, [&] { return OpxFltHiPass(area, size, strength, pr); });
    case kSharpen:
        return namedKernel(area, sizedName("unsharp", size), params, state, options);
    case kLaplacian:
        return namedKernel(area, sizedName("laplace", size), params, state, options);
    case kSobel:
        return OpxFltSobel(area, pr);
    case kPhase:
        return OpxFltPhase(area, pr);
    case kRoberts:
        return OpxFltRoberts(area, pr);
    case kVariance:
        return OpxFltVariance(area, size, size, pr);
    case kErode:
    case kDilate:
    case kOpen:
    case kClose: {
        int elements[3] = {};
        const int count = BuildStructuringElement(params.shape, elements);
        auto erode = [&](void* p) { return repeat(passes, [&] { return OpxFltErode(area, elements, count, p); }); };
        auto dilate = [&](void* p) { return repeat(passes, [&] { return OpxFltDilate(area, elements, count, p); }); };
        if (params.filterId == kErode)
            return erode(pr);
        if (params.filterId == kDilate)
            return dilate(pr);
        Progress record = morphologyProgress(params, state, progress, options);
        if (params.filterId == kOpen) {
            const int r = erode(record.get());
            return r != 0 ? r : dilate(record.get());
        }
        const int r = dilate(record.get());
        return r != 0 ? r : erode(record.get());
    }
    case kThin:
    case kPrune:
        return OpxFltThin(
            area, params.threshold, params.filterId == kPrune ? 1 : 0, params.stopAfter ? params.stopCount : 65535, pr);
    case kWatershed:
        return watershed(area, params, progress);
    case kFlatten:
        return flatten(area, params, progress);
    case kExtractBkgnd:
        return newImageResult(OpxFltFlatten(area, params.background, params.objectWidth, pr), newImage);
    case kRank:
        return repeat(passes, [&] { return OpxFltRank(area, size, params.rankThreshold, params.rank, pr); });
    case kGauss:
        return gaussian(area, params, progress, options);
    case kSculpt:
        state.current.sizeX = 3;
        params.sizeX = 3;
        [[fallthrough]];
    case kHiGauss:
    case kLaplace:
    case kHorzEdge:
    case kVertEdge:
    case kTopHat:
    case kWell:
        return namedKernel(
            area, sizedName(BuiltInKernelBase(params.filterId), state.current.sizeX), params, state, options);
    case kUserConvolve:
        return namedKernel(area, std::string(state.kernelName, strnlen(state.kernelName, sizeof state.kernelName)),
            params, state, options);
    case kLocHistEq:
        return OpxFltLocHistEq(
            area, state.localEq.window, state.localEq.step, state.localEq.deviation, state.localEq.method, pr);
    case kReduce:
        return newImageResult(OpxFltReduce(area, params.threshold, params.reduceType, pr), newImage);
    case kBranchEnd:
        return OpxFltBranchEnd(area, params.threshold, params.pointTypes, pr);
    case kDistance:
        return distanceMap(area, params, progress, newImage, options);
    case kUserMorph:
        return userMorphology(area, params, state, progress, options);
    case kUserErodeFile:
    case kUserDilateFile:
        return kernelFileMorphology(area, params, state, progress, options);
    case kDespeckle:
        return repeat(passes, [&] { return CorEnhDespeckle(area, size, strength, pr); });
    default:
        return 0;
    }
}

int ConvolveKernelFile(
    CORAREA area, const char* name, const FilterParams& params, ProgressCallback callback, FilterToolState& state)
{
    state.lastResult = convolveNamedKernel(area, name, params, callback, state, false);
    return state.lastResult;
}

std::vector<int> GaussWeights(int size)
{
    // The weight at distance d is 100 e^-(2d / n)^2 with n = size / 2 + 1
    // (a sigma of n / sqrt 8).  An even size has no centre: its two middle
    // cells take the weight of distance 1, so size 4 gives 17, 64, 64, 17.
    if (size <= 0)
        return {};
    const int b = size / 2;
    const double n = b + 1;
    auto weight = [&](int d) { return static_cast<int>(std::lround(100.0 * std::exp(-std::pow(2.0 * d / n, 2.0)))); };
    std::vector<int> out(static_cast<size_t>(size));
    for (int k = 0; k < (size + 1) / 2; ++k) {
        const int w = weight(b - k);
        out[static_cast<size_t>(k)] = w;
        out[static_cast<size_t>(size - 1 - k)] = w;
    }
    return out;
}

} // namespace flt
