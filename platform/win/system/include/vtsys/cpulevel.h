/*
 * The instruction-set level the row kernels may use.  Kernels beyond the
 * baseline are chosen once when a library loads, by what the processor
 * has; VISTREL_CPU_MAX ("sse2", "ssse3", "avx2", "avx512") caps the choice,
 * so the narrower kernels can be run and checked on a wider machine.
 */
#ifndef VTSYS_CPULEVEL_H
#define VTSYS_CPULEVEL_H

#include <stdlib.h>
#include <string.h>

enum VtCpuLevel { VT_CPU_SSE2 = 0, VT_CPU_SSSE3 = 1, VT_CPU_AVX2 = 2, VT_CPU_AVX512 = 3 };

/* Non-zero when kernels of `level` may be chosen (the processor must still
 * be asked whether it has them). */
static inline int vtCpuLevelAllowed(enum VtCpuLevel level)
{
    const char* cap = getenv("VISTREL_CPU_MAX");
    if (!cap || !*cap)
        return 1;
    int max = VT_CPU_AVX512;
    if (strcmp(cap, "sse2") == 0)
        max = VT_CPU_SSE2;
    else if (strcmp(cap, "ssse3") == 0)
        max = VT_CPU_SSSE3;
    else if (strcmp(cap, "avx2") == 0)
        max = VT_CPU_AVX2;
    return (int)level <= max;
}

#endif /* VTSYS_CPULEVEL_H */
