// Kernel files as the tool meets them: any bytes written to a file, read
// back by the filter library's reader and, when it gives a kernel, passed
// through the tool's kernel checks for both kinds.  A kernel the checks
// accept must be one the editor can show and the filters take: within
// 9 x 9, its centre inside it, its values within the kind's range.
#include "flt.h"
#include "opxflt.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string g_scratch;

void removeScratch()
{
    if (!g_scratch.empty())
        unlink(g_scratch.c_str());
}

// One file for the whole run, rewritten for every input and removed at the
// end.
const std::string& scratchPath()
{
    if (g_scratch.empty()) {
        char pattern[] = "/tmp/vtflt-kernel-fuzz-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd < 0)
            std::abort();
        close(fd);
        g_scratch = pattern;
        std::atexit(removeScratch);
    }
    return g_scratch;
}

void checkAccepted(const OpxFltKernel& k, bool morph)
{
    if (flt::CheckKernelValues(k, morph) != 0)
        return;
    if (k.width < 1 || k.height < 1 || k.width > flt::kMaxKernelSide || k.height > flt::kMaxKernelSide || k.xOffset < 0
        || k.xOffset >= k.width || k.yOffset < 0 || k.yOffset >= k.height)
        std::abort();
    for (int i = 0; i < k.width * k.height; ++i) {
        const int v = k.values[i];
        if (morph ? v != 0 && v != 1 : v < -128 || v > 128)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = scratchPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    OpxFltKernel* k = OpxFltLoadKernel(path.c_str());
    if (k) {
        checkAccepted(*k, false);
        checkAccepted(*k, true);
        OpxFltFreeKernel(k);
    }
    return 0;
}
