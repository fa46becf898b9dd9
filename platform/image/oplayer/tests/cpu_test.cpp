// The one processor probe: VISTREL_CPU_MAX caps every level above it, and
// nothing the processor lacks is ever allowed.
#include "vtbase/cpu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Sets VISTREL_CPU_MAX for one test and puts the old value back.
class CpuCap {
public:
    explicit CpuCap(const char* value)
    {
        if (const char* old = std::getenv("VISTREL_CPU_MAX")) {
            m_had = true;
            m_old = old;
        }
        if (value)
            setenv("VISTREL_CPU_MAX", value, 1);
        else
            unsetenv("VISTREL_CPU_MAX");
    }
    ~CpuCap()
    {
        if (m_had)
            setenv("VISTREL_CPU_MAX", m_old.c_str(), 1);
        else
            unsetenv("VISTREL_CPU_MAX");
    }

private:
    bool m_had = false;
    std::string m_old;
};

struct CapCase {
    const char* cap;
    VtCpuLevel max;
};

TEST(CpuProbe, CapAllowsEveryLevelUpToItAndNoneAbove)
{
    const CapCase cases[] = {{nullptr, VT_CPU_AVX512}, {"", VT_CPU_AVX512}, {"sse2", VT_CPU_SSE2},
        {"ssse3", VT_CPU_SSSE3}, {"avx2", VT_CPU_AVX2}, {"avx512", VT_CPU_AVX512}, {"unknown", VT_CPU_AVX512}};
    for (const CapCase& c : cases) {
        CpuCap cap(c.cap);
        EXPECT_EQ(vtCpuMaxLevel(), c.max) << (c.cap ? c.cap : "(unset)");
        for (VtCpuLevel level : {VT_CPU_SSE2, VT_CPU_SSSE3, VT_CPU_AVX2, VT_CPU_AVX512}) {
            EXPECT_EQ(vtCpuLevelAllowed(level), level <= c.max) << (c.cap ? c.cap : "(unset)") << " level " << level;
            // With nothing asked of the processor, only the cap decides.
            EXPECT_EQ(vtCpuCanUse(level, 0), level <= c.max);
        }
    }
}

TEST(CpuProbe, NeverAllowsWhatTheProcessorLacks)
{
    CpuCap cap(nullptr);
    for (unsigned f : {VT_CPUF_SSSE3, VT_CPUF_AVX2, VT_CPUF_FMA, VT_CPUF_AVX512F, VT_CPUF_AVX512BW, VT_CPUF_AVX512VL,
             VT_CPUF_AVX512VBMI, VT_CPUF_BMI2}) {
        EXPECT_EQ(vtCpuCanUse(VT_CPU_AVX512, f), vtCpuHas(f));
    }
    // A 512-bit kernel wants the foundation set under every other one, and
    // the bit deposits and extracts its level is compiled with.
    if (vtCpuHas(VT_CPUF_AVX512BW) || vtCpuHas(VT_CPUF_AVX512VL)) {
        EXPECT_TRUE(vtCpuHas(VT_CPUF_AVX512F));
        EXPECT_TRUE(vtCpuHas(VT_CPUF_BMI2));
    }
}

// Run again by the kernel-level tests with VISTREL_CPU_MAX set: the cap the
// build passes in is the one the probe reads.
TEST(CpuProbe, CapFromTheEnvironmentHolds)
{
    const char* env = std::getenv("VISTREL_CPU_MAX");
    if (!env)
        GTEST_SKIP() << "no cap set";
    const std::string cap = env;
    const VtCpuLevel max = cap == "sse2" ? VT_CPU_SSE2
        : cap == "ssse3"                 ? VT_CPU_SSSE3
        : cap == "avx2"                  ? VT_CPU_AVX2
                                         : VT_CPU_AVX512;
    EXPECT_EQ(vtCpuMaxLevel(), max);
    if (max < VT_CPU_AVX512) {
        EXPECT_FALSE(vtCpuCanUse(VtCpuLevel(max + 1), 0));
    }
}

} // namespace
