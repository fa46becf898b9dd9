/*
 * The one processor probe of the suite.  Row kernels beyond the baseline
 * are chosen once per library, on first use, by what the processor has
 * (each library's dispatch table asks here; docs/architecture.md);
 * VISTREL_CPU_MAX ("sse2", "ssse3", "avx2", "avx512") caps the choice, so
 * the narrower kernels can be run and checked on a wider machine.
 *
 * vtCpuCanUse(level, features) is the question a library asks before it
 * picks a kernel: the cap allows `level` and the processor has every one of
 * `features`.  vtCpuHas(features) asks the processor only (tests use it to
 * learn which kernels they can run at all).
 */
#ifndef VTBASE_CPU_H
#define VTBASE_CPU_H

#include <cstdlib>
#include <cstring>

enum VtCpuLevel { VT_CPU_SSE2 = 0, VT_CPU_SSSE3 = 1, VT_CPU_AVX2 = 2, VT_CPU_AVX512 = 3 };

/* Instruction-set extensions, or-ed together. */
enum : unsigned {
    VT_CPUF_SSSE3 = 1u << 0,
    VT_CPUF_AVX2 = 1u << 1,
    VT_CPUF_FMA = 1u << 2,
    VT_CPUF_AVX512F = 1u << 3,
    VT_CPUF_AVX512BW = 1u << 4,
    VT_CPUF_AVX512VL = 1u << 5,
    VT_CPUF_AVX512VBMI = 1u << 6,
    VT_CPUF_BMI2 = 1u << 7,
};

/* What the kernel files of each level are compiled for (the flags of
 * vt_add_kernel_files in cmake/VtTargets.cmake): a library's dispatch table
 * takes a level's kernels when vtCpuCanUse(level, VT_CPUF_LEVEL_...). */
constexpr unsigned VT_CPUF_LEVEL_SSSE3 = VT_CPUF_SSSE3;
constexpr unsigned VT_CPUF_LEVEL_AVX2 = VT_CPUF_LEVEL_SSSE3 | VT_CPUF_AVX2 | VT_CPUF_FMA;
/* Every processor with AVX-512 BW and VL has BMI2 (bit deposit and
 * extract), which those kernel files may use too. */
constexpr unsigned VT_CPUF_LEVEL_AVX512
    = VT_CPUF_LEVEL_AVX2 | VT_CPUF_AVX512F | VT_CPUF_AVX512BW | VT_CPUF_AVX512VL | VT_CPUF_BMI2;
constexpr unsigned VT_CPUF_LEVEL_AVX512VBMI = VT_CPUF_LEVEL_AVX512 | VT_CPUF_AVX512VBMI;

/* The highest level VISTREL_CPU_MAX allows (read on every call, so a test
 * can change it); an unknown or empty value caps nothing. */
inline VtCpuLevel vtCpuMaxLevel()
{
    const char* cap = std::getenv("VISTREL_CPU_MAX");
    if (!cap || !*cap)
        return VT_CPU_AVX512;
    if (std::strcmp(cap, "sse2") == 0)
        return VT_CPU_SSE2;
    if (std::strcmp(cap, "ssse3") == 0)
        return VT_CPU_SSSE3;
    if (std::strcmp(cap, "avx2") == 0)
        return VT_CPU_AVX2;
    return VT_CPU_AVX512;
}

inline bool vtCpuLevelAllowed(VtCpuLevel level)
{
    return level <= vtCpuMaxLevel();
}

/* The extensions this processor has (asked once). */
inline unsigned vtCpuFeatures()
{
#if defined(__x86_64__) || defined(__i386__)
    static const unsigned features = [] {
        // Libraries ask from their static constructors, which may run
        // before libgcc has filled in its processor record.
        __builtin_cpu_init();
        unsigned f = 0;
        f |= __builtin_cpu_supports("ssse3") ? VT_CPUF_SSSE3 : 0u;
        f |= __builtin_cpu_supports("avx2") ? VT_CPUF_AVX2 : 0u;
        f |= __builtin_cpu_supports("fma") ? VT_CPUF_FMA : 0u;
        f |= __builtin_cpu_supports("avx512f") ? VT_CPUF_AVX512F : 0u;
        f |= __builtin_cpu_supports("avx512bw") ? VT_CPUF_AVX512BW : 0u;
        f |= __builtin_cpu_supports("avx512vl") ? VT_CPUF_AVX512VL : 0u;
        f |= __builtin_cpu_supports("avx512vbmi") ? VT_CPUF_AVX512VBMI : 0u;
        f |= __builtin_cpu_supports("bmi2") ? VT_CPUF_BMI2 : 0u;
        return f;
    }();
    return features;
#else
    return 0;
#endif
}

inline bool vtCpuHas(unsigned features)
{
    return (vtCpuFeatures() & features) == features;
}

inline bool vtCpuCanUse(VtCpuLevel level, unsigned features)
{
    return vtCpuLevelAllowed(level) && vtCpuHas(features);
}

#endif /* VTBASE_CPU_H */
