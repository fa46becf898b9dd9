/* The C function that basicbench calls from each language: the BASIC
 * engine through a Declare statement, Lua through a function registered
 * with the Lua C API, CPython through ctypes. */
#include <stdint.h>

int32_t BenchAdd(int32_t a, int32_t b)
{
    return a + b;
}
