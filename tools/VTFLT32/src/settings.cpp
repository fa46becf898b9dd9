// The stored settings of the filter sheet (section "Filter"): the current
// parameters, the page last shown, each page's filter, the kernels last
// chosen and the local-equalisation values.  Two keys live in the main
// program's INI file itself: the kernel name and the kernel path.
#include "flt.h"

#include "kspfx/kspfx.h"
#include "vtproto/appmsg.h"

#include <vtsys/winbase.h>

#include <cstring>
#include <string>

namespace flt {

namespace {

// Both stores use this section name: the CkSetting object, and the INI file named by ProfilePath
// for the two kernel keys.
constexpr const char* kSection = "Filter";

// An integer field of the parameters and its key.
struct ParamKey {
    const char* name;
    // A member pointer lets one loop read and one loop write the whole table, so a new row is
    // loaded and saved under the same key.
    int32_t FilterParams::*field;
    // Used on reading only, when the key has no stored value.
    LONG fallback;
};

// The key strings are the stored format: after a rename, earlier values are no longer found and
// the fallback applies. Some differ from their field, as "Iterations" holds stopCount while
// "Passes" holds passes.
const ParamKey kParamKeys[] = {
    {"FilterId", &FilterParams::filterId, kLoPass},
    {"Size X", &FilterParams::sizeX, 3},
    {"Size Y", &FilterParams::sizeY, 3},
    {"Strength", &FilterParams::strength, 10},
    {"Passes", &FilterParams::passes, 1},
    {"Iterations", &FilterParams::stopCount, 1},
    {"Thinning Threshold", &FilterParams::threshold, 50},
    {"RankThreshold", &FilterParams::rankThreshold, 0},
    {"RankRank", &FilterParams::rank, 50},
    {"Morpho Kernel", &FilterParams::shape, 3},
    {"StopAfter", &FilterParams::stopAfter, 0},
    {"ReduceType", &FilterParams::reduceType, 0},
    {"DistanceType", &FilterParams::distanceType, 0},
};

struct SelectionKey {
    const char* name;
    int fallback;
};

// Indexed by page number, so the rows must stay in page order.
const SelectionKey kSelectionKeys[kPages] = {
    {"EnhanceSelection", kLoPass},
    {"EdgeSelection", kSobel},
    {"MorphSelection", kErode},
    {"KernelSelection", kUserConvolve},
    {"SpecialSelection", kSculpt},
};

// Copies `text` into a fixed buffer, cut to fit and terminated.
template<size_t N> void copyText(char (&target)[N], const std::string& text)
{
    // One byte is kept for the terminator: with N = 13, a text of 20 bytes gives 12 bytes and a
    // zero in target[12].
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// The folder of a file path, without a trailing separator.
std::string folderOf(const std::string& path)
{
    // Either separator counts: "C:\a\b.ini" gives "C:\a", and a bare "b.ini" gives an empty
    // string.
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// Keeps the low 16 bits: 65546 becomes 10 and -1 becomes 65535.
uint16_t word(LONG value)
{
    return static_cast<uint16_t>(value & 0xFFFF);
}

} // namespace

void ReadFilterSettings(FilterToolState& state, FilterParams& params, HWND app)
{
    const std::string ini = ProfilePath(app);
    // The kernel path starts as the INI file's folder; createSheet replaces it when KernelFolder
    // returns a folder.
    copyText(state.kernelPath, folderOf(ini));

    const CkSetting settings(app, kSection);
    for (const ParamKey& k : kParamKeys)
        params.*k.field = static_cast<int32_t>(settings.GetInt(k.name, k.fallback));
    params.pointTypes = word(settings.GetInt("BranchTypes", 0));
    // Taken as stored; createSheet clamps it before it is used as a page index.
    state.lastPage = settings.GetInt("LastTab", 0);
    for (int page = 0; page < kPages; ++page)
        state.selection[page] = settings.GetInt(kSelectionKeys[page].name, kSelectionKeys[page].fallback);
    copyText(state.convKernelFile, settings.GetString("ConvKernelFile", "lopass.3x3"));
    copyText(state.morphKernelFile, settings.GetString("MorphKernelFile", "well.3x3"));
    state.localEq.window = word(settings.GetInt("Local Histogram Window", 30));
    state.localEq.step = word(settings.GetInt("Local Histogram Step", 5));
    state.localEq.method = word(settings.GetInt("Local Histogram Method", 1));
    state.localEq.deviation = settings.GetDouble("Local Histogram StdDev", 1.5);

    // The kernel name: at most 12 characters.
    char name[13] = {};
    // The call cuts a longer name to the buffer, leaving room for the terminator.
    GetPrivateProfileString(kSection, "Other Kernel File", "sculpt.3x3", name, sizeof name, ini.c_str());
    name[sizeof name - 1] = '\0';
    copyText(state.kernelName, name);
}

// The state is not const because its text buffers are terminated in place before they are written.
void WriteFilterSettings(HWND app, const FilterParams& params, FilterToolState& state)
{
    CkSetting settings(app, kSection);
    for (const ParamKey& k : kParamKeys)
        settings.SetInt(k.name, params.*k.field);
    settings.SetInt("BranchTypes", params.pointTypes & 0xFFFF);
    settings.SetInt("LastTab", state.lastPage);
    for (int page = 0; page < kPages; ++page)
        settings.SetInt(kSelectionKeys[page].name, state.selection[page]);
    state.convKernelFile[sizeof state.convKernelFile - 1] = '\0';
    state.morphKernelFile[sizeof state.morphKernelFile - 1] = '\0';
    settings.SetString("ConvKernelFile", state.convKernelFile);
    settings.SetString("MorphKernelFile", state.morphKernelFile);
    settings.SetInt("Local Histogram Window", state.localEq.window);
    settings.SetInt("Local Histogram Step", state.localEq.step);
    settings.SetInt("Local Histogram Method", state.localEq.method);
    settings.SetDouble("Local Histogram StdDev", state.localEq.deviation);
    const std::string ini = ProfilePath(app);
    // Without an INI path only the kernel path is skipped; the other settings have already been
    // passed to CkSetting.
    if (!ini.empty()) {
        state.kernelPath[sizeof state.kernelPath - 1] = '\0';
        WritePrivateProfileString(kSection, "Other Kernel Path", state.kernelPath, ini.c_str());
    }
}

} // namespace flt
