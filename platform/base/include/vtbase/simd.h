// The processor's vector intrinsics on x86 (<immintrin.h>), for the row
// kernels that choose an instruction set at run time.  GCC 12 reports the
// 512-bit intrinsics' deliberately undefined start values
// (_mm512_undefined_*) as (maybe) uninitialised when they are inlined: those
// reports are kept out of the files that include this.  VT_SIMD_X86 is
// defined on x86.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC diagnostic push
#ifndef __clang__
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#define VT_SIMD_X86 1
#endif
