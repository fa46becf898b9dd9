// The settings file reader under the fuzzer: every input is read or
// refused in words, and what is read is written and read back the same
// (or refused by the writer for names that a file cannot hold), up to
// the decimals the file keeps.
#include "caliper.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& folder()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/vtclpr32_cps_fuzz.XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        return std::string(pattern);
    }();
    return dir;
}

// A record without stored edges is written with empty edge lists.
bool edgesEmpty(const std::vector<clpr::EdgeList>& lists)
{
    for (const clpr::EdgeList& l : lists)
        if (!l.empty())
            return false;
    return true;
}

bool sameRecords(const clpr::CaliperSettingsFile& a, const clpr::CaliperSettingsFile& b)
{
    if (a.samplers.size() != b.samplers.size() || a.detectors.size() != b.detectors.size()
        || a.measurements.size() != b.measurements.size() || (a.edgesFromFile && !b.edgesFromFile)
        || a.settings.smoothing != b.settings.smoothing || a.settings.defaultColor != b.settings.defaultColor
        || a.settings.nextLabel != b.settings.nextLabel || a.settingFile != b.settingFile)
        return false;
    for (size_t i = 0; i < a.samplers.size(); ++i)
        if (a.samplers[i].name != b.samplers[i].name || a.samplers[i].vertices != b.samplers[i].vertices
            || (a.edgesFromFile ? a.samplers[i].edges != b.samplers[i].edges : !edgesEmpty(b.samplers[i].edges)))
            return false;
    for (size_t i = 0; i < a.detectors.size(); ++i)
        if (!a.detectors[i].sameAs(&b.detectors[i]))
            return false;
    for (size_t i = 0; i < a.measurements.size(); ++i)
        if (a.measurements[i].kind != b.measurements[i].kind
            || a.measurements[i].detector1 != b.measurements[i].detector1
            || a.measurements[i].detector2 != b.measurements[i].detector2)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = folder() + "/in.cps";
    const std::string out = folder() + "/out.cps";
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0)
        std::abort();
    clpr::CaliperSettingsFile read;
    std::string error;
    if (!clpr::ReadSettingsFile(in, read, error)) {
        if (error.empty() || !read.samplers.empty() || !read.detectors.empty())
            std::abort();
        return 0;
    }
    // Edge lists: one per detector on every sampler, or none at all.
    for (const clpr::SamplerRecord& s : read.samplers)
        if (!(s.edges.empty() || s.edges.size() == read.detectors.size()) || s.vertices.size() < 2)
            std::abort();
    if (!clpr::WriteSettingsFile(out, read, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    // Numbers are stored with a few decimals: the first write rounds them,
    // a second one of what was read back changes nothing.
    clpr::CaliperSettingsFile back, again;
    if (!clpr::ReadSettingsFile(out, back, error) || back.samplers.size() != read.samplers.size()
        || back.detectors.size() != read.detectors.size() || back.measurements.size() != read.measurements.size())
        std::abort();
    if (!clpr::WriteSettingsFile(out, back, error) || !clpr::ReadSettingsFile(out, again, error)
        || !sameRecords(back, again))
        std::abort();
    return 0;
}
