// The choice of a family of row kernels compiled once per instruction set:
// the family gives the table of each level it builds (the x86-64 baseline
// always, AVX2 null where the build has none), and this header chooses the
// widest the processor has and VISTREL_CPU_MAX allows, once, and lists
// every table the processor can run for the kernel tests.
//
//     using SpanLevels = vtimg::KernelLevels<SpanKernels, sse2SpanKernels, avx2SpanKernels>;
//     const SpanKernels& k = SpanLevels::chosen();
//
// Families that fill one table level by level (each wider level replacing
// some kernels) use levelTable.
#pragma once

#include "vtbase/cpu.h"

#include <initializer_list>

namespace vtimg {

template<class Table, const Table* (*Baseline)(), const Table* (*Avx2)()> struct KernelLevels {
    // The table for this processor (chosen on the first call).
    static const Table& chosen()
    {
        static const Table* const table = choose();
        return *table;
    }

    // Every table this processor can run, the baseline first: how many were
    // written to out (at most max).
    static int all(const Table** out, int max)
    {
        int n = 0;
        if (n < max)
            out[n++] = Baseline();
        if (const Table* k = Avx2(); k && vtCpuHas(VT_CPUF_LEVEL_AVX2) && n < max)
            out[n++] = k;
        return n;
    }

private:
    static const Table* choose()
    {
        if (const Table* k = Avx2(); k && vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2))
            return k;
        return Baseline();
    }
};

// What one instruction set adds to a table filled level by level.
template<class Table> struct KernelLevel {
    VtCpuLevel level;
    unsigned features; // VT_CPUF_LEVEL_...
    void (*add)(Table&);
};

// A table filled by `base` (null: every entry left empty, the callers' plain
// loops), then by the additions of each level the processor has and
// VISTREL_CPU_MAX allows, in the order given (narrowest first).
template<class Table> Table levelTable(void (*base)(Table&), std::initializer_list<KernelLevel<Table>> levels)
{
    Table k {};
    if (base)
        base(k);
    for (const KernelLevel<Table>& l : levels)
        if (vtCpuCanUse(l.level, l.features))
            l.add(k);
    return k;
}

} // namespace vtimg
