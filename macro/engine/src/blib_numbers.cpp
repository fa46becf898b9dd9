// Conversions (CInt, CLng, CDbl ...), math (Int, Fix, Abs, Round, Rnd ...)
// and what a value is (IsNumeric, TypeName, VarType ...), IIf, Error, Environ.
#include "blib.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace vtbeng::lib {

namespace {

// Each function here reads its arguments from a and leaves its result in r; the conversion helper
// does the work and the setter gives r its type.
void fCInt(State&, Value* a, int, Value& r)
{
    r.setInt(toInt(a[0]), T_INT);
}
void fCLng(State&, Value* a, int, Value& r)
{
    r.setLong(toLong(a[0]));
}
void fCSng(State&, Value* a, int, Value& r)
{
    r.setSingle(toSingle(a[0]));
}
void fCDbl(State&, Value* a, int, Value& r)
{
    r.setDouble(toDouble(a[0]));
}
void fCCur(State&, Value* a, int, Value& r)
{
    r.setCurrency(toCurrency(a[0]));
}
void fCStr(State&, Value* a, int, Value& r)
{
    r = makeString(toStr(a[0]));
}
void fCBool(State&, Value* a, int, Value& r)
{
    r = convertTo(a[0], T_BOOL);
}
void fCByte(State&, Value* a, int, Value& r)
{
    r = convertTo(a[0], T_BYTE);
}
// The value goes through with the type it already has.
void fCVar(State&, Value* a, int, Value& r)
{
    r = a[0];
}
void fCDate(State&, Value* a, int, Value& r)
{
    r.setDouble(toDouble(a[0]));
    // A date is held as a double serial, so the number is stored first and only then marked as a
    // date.
    r.tag = T_DATE;
}
// Gives a result computed as a double the type of the argument it came from. A Boolean becomes an
// Integer, and types not named here, such as text, become a Double.
void keepType(const Value& src, double d, Value& r)
{
    // This range test relies on the whole-number types lying together from T_BOOL to T_LONG in the
    // enum. The cast does not check the range, so callers must pass a value that fits.
    if (src.tag >= T_BOOL && src.tag <= T_LONG)
        r.setInt(int32_t(d), src.tag == T_BOOL ? uint8_t(T_INT) : src.tag);
    else if (src.tag == T_SINGLE)
        r.setSingle(float(d));
    else if (src.tag == T_CURRENCY)
        r.setCurrency(currencyFromDouble(d));
    else
        r.setDouble(d);
}
// Int, Fix, Abs and Round answer a Variant: Null in, Null out.
void fInt(State&, Value* a, int, Value& r)
{
    // Int goes down to the next whole number, so -2.5 gives -3.
    if (a[0].tag == T_NULL)
        r = nullValue();
    else
        keepType(a[0], std::floor(dArg(a, 0)), r);
}
void fFix(State&, Value* a, int, Value& r)
{
    // Fix cuts the fraction off towards zero, so -2.5 gives -2 where Int gives -3.
    if (a[0].tag == T_NULL)
        r = nullValue();
    else
        keepType(a[0], std::trunc(dArg(a, 0)), r);
}
void fAbs(State&, Value* a, int, Value& r)
{
    if (a[0].tag == T_NULL) {
        r = nullValue();
        return;
    }
    // The lowest value of a signed type has no positive partner: 2147483648 does not fit a Long,
    // nor 32768 an Integer. Both must be caught before keepType casts the result back.
    if (a[0].tag == T_LONG && a[0].i == INT32_MIN)
        raiseError(ERR_OVERFLOW);
    if (a[0].tag == T_INT && a[0].i == -32768)
        raiseError(ERR_OVERFLOW);
    keepType(a[0], std::fabs(dArg(a, 0)), r);
}
void fSgn(State&, Value* a, int, Value& r)
{
    double d = dArg(a, 0);
    r.setInt(d > 0 ? 1 : d < 0 ? -1 : 0, T_INT);
}
// RGB(red, green, blue): the colour as a Long, red in the lowest byte;
// a part above 255 counts as 255, a negative one is an invalid call.
void fRGB(State&, Value* a, int, Value& r)
{
    int32_t colour = 0;
    // Blue is taken first and shifted up twice, so red ends lowest. RGB(255, 128, 0) goes 0, 128,
    // then 128 * 256 + 255 = 33023. Limiting each part to 255 keeps it out of its neighbour's
    // byte.
    for (int i = 2; i >= 0; --i) {
        const int32_t part = toLong(a[i]);
        if (part < 0)
            raiseError(ERR_ILLEGAL_CALL);
        colour = colour << 8 | std::min(part, 255);
    }
    r.setLong(colour);
}
void fSqr(State&, Value* a, int, Value& r)
{
    double d = dArg(a, 0);
    if (d < 0)
        raiseError(ERR_ILLEGAL_CALL);
    r.setDouble(std::sqrt(d));
}
void fSin(State&, Value* a, int, Value& r)
{
    // Angles are in radians here and in the other trigonometric functions.
    r.setDouble(std::sin(dArg(a, 0)));
}
void fCos(State&, Value* a, int, Value& r)
{
    r.setDouble(std::cos(dArg(a, 0)));
}
void fTan(State&, Value* a, int, Value& r)
{
    r.setDouble(std::tan(dArg(a, 0)));
}
void fAtn(State&, Value* a, int, Value& r)
{
    r.setDouble(std::atan(dArg(a, 0)));
}
void fLog(State&, Value* a, int, Value& r)
{
    // Zero is refused as well as negative numbers, since its logarithm is not finite.
    double d = dArg(a, 0);
    if (d <= 0)
        raiseError(ERR_ILLEGAL_CALL);
    r.setDouble(std::log(d));
}
void fExp(State&, Value* a, int, Value& r)
{
    double z = std::exp(dArg(a, 0));
    // The overflow is seen from the result: an argument of 710 already gives infinity. A large
    // negative argument just gives zero.
    if (std::isinf(z))
        raiseError(ERR_OVERFLOW);
    r.setDouble(z);
}
void fRound(State&, Value* a, int n, Value& r)
{
    if (a[0].tag == T_NULL) {
        r = nullValue();
        return;
    }
    int d = has(a, n, 1) ? lArg(a, 1) : 0;
    if (d < 0 || d > 15)
        raiseError(ERR_ILLEGAL_CALL);
    double m = std::pow(10.0, d);
    // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
    // gives 4. With two places 0.125 is scaled to 12.5, rounded to 12 and returned as 0.12.
    double v = std::nearbyint(dArg(a, 0) * m) / m;
    // Only a result without decimals can go back into a whole-number type; with decimals asked
    // for, the answer is a Double whatever came in.
    if (d == 0)
        keepType(a[0], v, r);
    else
        r.setDouble(v);
}
void fRnd(State& S, Value* a, int n, Value& r)
{
    if (has(a, n, 0)) {
        double x = dArg(a, 0);
        // Zero repeats the last number without moving the generator on.
        if (x == 0) {
            r.setSingle(float(S.lastRnd));
            return;
        }
        // A negative argument sets the seed from its own value and then takes a step, so the same
        // argument gives the same number each time. A positive one just takes the next step.
        if (x < 0)
            S.rndSeed = uint32_t(int64_t(x * 1000003)) ^ 0x5DEECE6u;
    }
    // 24-bit linear congruential generator
    S.rndSeed = (S.rndSeed * 1140671485u + 12820163u) & 0xFFFFFFu;
    // Dividing by 2 to the 24th gives a value from 0 up to but not including 1. A 24-bit number
    // fits a float exactly, so the cast below cannot round it up to 1.
    S.lastRnd = double(S.rndSeed) / 16777216.0;
    r.setSingle(float(S.lastRnd));
}
void fRandomize(State& S, Value* a, int n, Value&)
{
    // A given number is scaled by 65536 so that its fraction counts too: 0.5 gives seed 32768.
    // Without one the clock is used in whole seconds, so two calls in the same second set the same
    // seed.
    S.rndSeed
        = has(a, n, 0) ? uint32_t(int64_t(dArg(a, 0) * 65536)) & 0xFFFFFFu : uint32_t(std::time(nullptr)) & 0xFFFFFFu;
}

void fIsNumeric(State&, Value* a, int, Value& r)
{
    if (a[0].tag == T_STRING) {
        try {
            toDouble(a[0]);
            r.setBool(!a[0].s().empty());
        } catch (RuntimeError&) {
            r.setBool(false);
        }
        return;
    }
    // Relies on the enum order: the types that count as numbers must stay at or below T_CURRENCY.
    r.setBool(a[0].tag <= T_CURRENCY);
}
void fIsEmpty(State&, Value* a, int, Value& r)
{
    r.setBool(a[0].tag == T_EMPTY);
}
void fIsMissing(State&, Value* a, int, Value& r)
{
    // An argument left out is carried as a T_ERRVAL value.
    r.setBool(a[0].tag == T_ERRVAL);
}
void fIsNull(State&, Value* a, int, Value& r)
{
    r.setBool(a[0].tag == T_NULL);
}
void fIsObject(State&, Value* a, int, Value& r)
{
    r.setBool(a[0].tag == T_NOTHING);
}
void fTypeName(State&, Value* a, int, Value& r)
{
    // An array is named after its element type with "()" added, and a record by the name in its
    // type definition.
    if (a[0].tag == T_ARRAY)
        r = makeString(std::string(typeName(static_cast<ArrObj*>(a[0].o)->et)) + "()");
    else if (a[0].tag == T_RECORD)
        r = makeString(static_cast<RecObj*>(a[0].o)->def->name);
    else
        r = makeString(a[0].tag == T_ERRVAL ? "Error" : typeName(VType(a[0].tag)));
}
void fVarType(State&, Value* a, int, Value& r)
{
    // Indexed by the type tag, so the entries must keep the order of the VType enum and change
    // with it.
    static const int codes[T_NTYPES] = {0, 11, 17, 2, 3, 4, 5, 6, 7, 8, 8192, 36, 0, 12, 10, 1, 9};
    int c = a[0].tag < T_NTYPES ? codes[a[0].tag] : 0;
    // An array adds its element's code to 8192: an element code of 8 gives 8200. An element type
    // beyond the table counts as 12.
    if (a[0].tag == T_ARRAY)
        c = 8192 + (static_cast<ArrObj*>(a[0].o)->et < T_NTYPES ? codes[static_cast<ArrObj*>(a[0].o)->et] : 12);
    r.setInt(c, T_INT);
}
void fIIf(State&, Value* a, int, Value& r)
{
    // Both choices are already evaluated when they arrive in a; this only picks one.
    r = toBool(a[0]) ? a[1] : a[2];
}
void fErrorText(State& S, Value* a, int n, Value& r)
{
    r = makeString(has(a, n, 0) ? standardErrorText(lArg(a, 0)) : S.errDescription);
}
void fEnviron(State&, Value* a, int, Value& r)
{
    // getenv gives a null pointer for a name that is not set, which becomes empty text.
    const char* v = std::getenv(sArg(a, 0).c_str());
    r = makeString(v ? v : "");
}

// The names are in lower case. After the function come the fewest and most arguments and the
// result type. Int, Fix, Abs and Round are listed as Variant because they can answer Null.
const LibEntry numbersTable[] = {
    {"cint", fCInt, 1, 1, T_INT, 0},
    {"clng", fCLng, 1, 1, T_LONG, 0},
    {"csng", fCSng, 1, 1, T_SINGLE, 0},
    {"cdbl", fCDbl, 1, 1, T_DOUBLE, 0},
    {"ccur", fCCur, 1, 1, T_CURRENCY, 0},
    {"cstr", fCStr, 1, 1, T_STRING, 0},
    {"cbool", fCBool, 1, 1, T_BOOL, 0},
    {"cbyte", fCByte, 1, 1, T_BYTE, 0},
    {"cvar", fCVar, 1, 1, T_VARIANT, 0},
    {"cdate", fCDate, 1, 1, T_DATE, 0},
    {"int", fInt, 1, 1, T_VARIANT, 0},
    {"fix", fFix, 1, 1, T_VARIANT, 0},
    {"abs", fAbs, 1, 1, T_VARIANT, 0},
    {"sgn", fSgn, 1, 1, T_INT, 0},
    {"rgb", fRGB, 3, 3, T_LONG, 0},
    {"sqr", fSqr, 1, 1, T_DOUBLE, 0},
    {"sin", fSin, 1, 1, T_DOUBLE, 0},
    {"cos", fCos, 1, 1, T_DOUBLE, 0},
    {"tan", fTan, 1, 1, T_DOUBLE, 0},
    {"atn", fAtn, 1, 1, T_DOUBLE, 0},
    {"log", fLog, 1, 1, T_DOUBLE, 0},
    {"exp", fExp, 1, 1, T_DOUBLE, 0},
    {"round", fRound, 1, 2, T_VARIANT, 0},
    {"rnd", fRnd, 0, 1, T_SINGLE, 0},
    {"randomize", fRandomize, 0, 1, T_VARIANT, 0},
    {"isnumeric", fIsNumeric, 1, 1, T_BOOL, 0},
    {"isempty", fIsEmpty, 1, 1, T_BOOL, 0},
    {"ismissing", fIsMissing, 1, 1, T_BOOL, 0},
    {"isnull", fIsNull, 1, 1, T_BOOL, 0},
    {"isobject", fIsObject, 1, 1, T_BOOL, 0},
    {"typename", fTypeName, 1, 1, T_STRING, 0},
    {"vartype", fVarType, 1, 1, T_INT, 0},
    {"iif", fIIf, 3, 3, T_VARIANT, 0},
    {"error", fErrorText, 0, 1, T_STRING, 0},
    {"environ", fEnviron, 1, 1, T_STRING, 0},
};

} // namespace

std::span<const LibEntry> numbersFunctions()
{
    return numbersTable;
}

} // namespace vtbeng::lib
