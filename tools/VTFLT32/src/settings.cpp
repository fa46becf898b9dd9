// The stored settings of the filter sheet (section "Filter"): the current
// parameters, the page last shown, each page's filter, the kernels last
// chosen and the local-equalisation values.  Two keys live in the main
// program's INI file itself: the kernel name and the kernel path.
#include "flt.h"

#include "vtproto/appmsg.h"
#include "vtutil/settings.h"

#include <vtsys/winbase.h>

#include <cstring>
#include <string>

namespace flt {

namespace {

constexpr const char* kSection = "Filter";

// An integer field of the parameters and its key.
struct ParamKey {
    const char* name;
    int32_t FilterParams::*field;
    LONG fallback;
};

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
    const size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// The folder of a file path, without a trailing separator.
std::string folderOf(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

std::string readText(const char* key, const char* fallback, DWORD limit, SettingHandle* setting)
{
    char buffer[260] = {};
    const DWORD size = limit + 1 < sizeof buffer ? limit + 1 : static_cast<DWORD>(sizeof buffer);
    GetSettingString(kSection, key, fallback, buffer, size, setting);
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

uint16_t word(LONG value)
{
    return static_cast<uint16_t>(value & 0xFFFF);
}

} // namespace

void ReadFilterSettings(FilterToolState& state, FilterParams& params, HWND app)
{
    const std::string ini = ProfilePath(app);
    copyText(state.kernelPath, folderOf(ini));

    SettingHandle* setting = OpenSetting(app, 1, KEY_READ);
    for (const ParamKey& k : kParamKeys)
        params.*k.field = static_cast<int32_t>(GetSettingInt(kSection, k.name, k.fallback, setting));
    params.pointTypes = word(GetSettingInt(kSection, "BranchTypes", 0, setting));
    state.lastPage = static_cast<int>(GetSettingInt(kSection, "LastTab", 0, setting));
    for (int page = 0; page < kPages; ++page)
        state.selection[page] = static_cast<int>(
            GetSettingInt(kSection, kSelectionKeys[page].name, kSelectionKeys[page].fallback, setting));
    copyText(state.convKernelFile, readText("ConvKernelFile", "lopass.3x3", 255, setting));
    copyText(state.morphKernelFile, readText("MorphKernelFile", "well.3x3", 255, setting));
    state.localEq.window = word(GetSettingInt(kSection, "Local Histogram Window", 30, setting));
    state.localEq.step = word(GetSettingInt(kSection, "Local Histogram Step", 5, setting));
    state.localEq.method = word(GetSettingInt(kSection, "Local Histogram Method", 1, setting));
    state.localEq.deviation = GetSettingDouble(kSection, "Local Histogram StdDev", 1.5, setting);
    if (setting)
        CloseSetting(setting);

    // The kernel name: at most 12 characters.
    char name[13] = {};
    GetPrivateProfileString(kSection, "Other Kernel File", "sculpt.3x3", name, sizeof name, ini.c_str());
    name[sizeof name - 1] = '\0';
    copyText(state.kernelName, name);
}

void WriteFilterSettings(HWND app, const FilterParams& params, FilterToolState& state)
{
    SettingHandle* setting = OpenSetting(app, 1, KEY_ALL_ACCESS);
    if (setting) {
        for (const ParamKey& k : kParamKeys)
            SetSettingInt(kSection, k.name, params.*k.field, setting);
        SetSettingInt(kSection, "BranchTypes", params.pointTypes & 0xFFFF, setting);
        SetSettingInt(kSection, "LastTab", state.lastPage, setting);
        for (int page = 0; page < kPages; ++page)
            SetSettingInt(kSection, kSelectionKeys[page].name, state.selection[page], setting);
        state.convKernelFile[sizeof state.convKernelFile - 1] = '\0';
        state.morphKernelFile[sizeof state.morphKernelFile - 1] = '\0';
        SetSettingString(kSection, "ConvKernelFile", state.convKernelFile, setting);
        SetSettingString(kSection, "MorphKernelFile", state.morphKernelFile, setting);
        SetSettingInt(kSection, "Local Histogram Window", state.localEq.window, setting);
        SetSettingInt(kSection, "Local Histogram Step", state.localEq.step, setting);
        SetSettingInt(kSection, "Local Histogram Method", state.localEq.method, setting);
        SetSettingDouble(kSection, "Local Histogram StdDev", state.localEq.deviation, setting);
        CloseSetting(setting);
    }
    const std::string ini = ProfilePath(app);
    if (!ini.empty()) {
        state.kernelPath[sizeof state.kernelPath - 1] = '\0';
        WritePrivateProfileString(kSection, "Other Kernel Path", state.kernelPath, ini.c_str());
    }
}

} // namespace flt
