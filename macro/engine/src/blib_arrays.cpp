// Arrays: IsArray, LBound, UBound and Array.
#include "blib.h"

namespace vtbeng::lib {

namespace {

void fIsArray(State&, Value* a, int, Value& r)
{
    r.setBool(a[0].tag == T_ARRAY);
}
void bound(Value* a, int n, Value& r, bool upper)
{
    if (a[0].tag != T_ARRAY)
        raiseError(ERR_TYPE_MISMATCH);
    auto* arr = static_cast<ArrObj*>(a[0].o);
    int d = has(a, n, 1) ? lArg(a, 1) : 1;
    if (d < 1 || d > arr->ndim)
        raiseError(ERR_SUBSCRIPT);
    r.setLong(upper ? arr->lbound[d - 1] + arr->count[d - 1] - 1 : arr->lbound[d - 1]);
}
void fLBound(State&, Value* a, int n, Value& r)
{
    bound(a, n, r, false);
}
void fUBound(State&, Value* a, int n, Value& r)
{
    bound(a, n, r, true);
}
void fillArray(State& S, Value* a, int n, Value& r, int32_t lo)
{
    r = makeList(T_VARIANT, lo, size_t(n), S.opt.memoryLimit);
    auto* arr = static_cast<ArrObj*>(r.o);
    for (int k = 0; k < n; ++k)
        arr->vals[size_t(k)] = a[k];
}
void fArray(State& S, Value* a, int n, Value& r)
{
    fillArray(S, a, n, r, 0);
}
// Array in a module with Option Base 1
void fArrayBase1(State& S, Value* a, int n, Value& r)
{
    fillArray(S, a, n, r, 1);
}

const LibEntry arraysTable[] = {
    {"isarray", fIsArray, 1, 1, T_BOOL, 0},
    {"lbound", fLBound, 1, 2, T_LONG, 0},
    {"ubound", fUBound, 1, 2, T_LONG, 0},
    {"array", fArray, 0, 255, T_VARIANT, 0},
    {"array base 1", fArrayBase1, 0, 255, T_VARIANT, 0},
};

} // namespace

std::span<const LibEntry> arraysFunctions()
{
    return arraysTable;
}

} // namespace vtbeng::lib
