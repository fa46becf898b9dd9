// The filter library's dispatch table.
#include "fltlevels.h"

#include "vtbase/cpu.h"

namespace opxflt {

const FltLevels& fltLevels()
{
    // Initialised exactly once, even when several threads race to the first call.
    static const FltLevels levels = [] {
        FltLevels l {};
        l.avx2 = vtCpuCanUse(VT_CPU_AVX2, VT_CPUF_LEVEL_AVX2);
        // Tested only after avx2 holds, so avx512 implies avx2.
        l.avx512 = l.avx2 && vtCpuCanUse(VT_CPU_AVX512, VT_CPUF_LEVEL_AVX512);
        return l;
    }();
    return levels;
}

} // namespace opxflt
