// Test entry point shared by every test binary.
//
// Each test process gets a private folder for the user's configuration, the
// machine-wide registry and the runtime files of the cross-process layer, so
// tests never touch the developer's own settings and never see each other.
#include "vtbase/cpu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string makePrivateRoot()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "vttest-XXXXXX").string();
    char* dir = mkdtemp(tmpl.data());
    return dir ? std::string(dir) : std::string();
}

// The widest level of row kernels this processor runs.
VtCpuLevel processorLevel()
{
    if (vtCpuHas(VT_CPUF_LEVEL_AVX512))
        return VT_CPU_AVX512;
    if (vtCpuHas(VT_CPUF_LEVEL_AVX2))
        return VT_CPU_AVX2;
    if (vtCpuHas(VT_CPUF_LEVEL_SSSE3))
        return VT_CPU_SSSE3;
    return VT_CPU_SSE2;
}

// The answer CTest counts as skipped (SKIP_RETURN_CODE of the kernel-level
// runs, cmake/VtTargets.cmake).
constexpr int kSkipped = 77;

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // A run with the kernels capped at a level this processor does not go
    // beyond chooses the very kernels of the uncapped run: nothing to add.
    const char* cap = std::getenv("VISTREL_CPU_MAX");
    if (cap && *cap && getenv("VT_KERNEL_LEVEL_RUN") && vtCpuMaxLevel() >= processorLevel()) {
        std::printf("kernel level %s is this processor's own: the uncapped tests ran these kernels\n", cap);
        return kSkipped;
    }
    const std::string root = makePrivateRoot();
    if (!root.empty()) {
        for (const char* sub : {"config", "machine", "runtime", "data", "cache", "xdg-runtime"})
            std::filesystem::create_directories(std::filesystem::path(root) / sub);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        // What a test run keeps for later (the Fourier library's measured
        // plans) must not reach the next run through the user's cache.
        setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
        setenv("VISTREL_MACHINE_CONFIG", (root + "/machine").c_str(), 1);
        setenv("VISTREL_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
        setenv("VT_TEST_ROOT", root.c_str(), 1);
        // Qt wants a private runtime folder of its own (mode 0700).
        const std::string xdgRuntime = root + "/xdg-runtime";
        chmod(xdgRuntime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", xdgRuntime.c_str(), 1);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Tests run headless unless they install the screen backend themselves.
    setenv("VISTREL_BACKEND", "headless", 0);
    const int rc = RUN_ALL_TESTS();
    if (!root.empty() && !getenv("VT_KEEP_TEST_ROOT")) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    return rc;
}
