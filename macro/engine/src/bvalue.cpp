// Values of the BASIC engine: conversions, copies, arrays and records.
#include "blex.h"
#include "bstate.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vtbeng {

// Carries out the engine's work on single Values: converting, formatting, copying, comparing and
// calculating, plus the storage of arrays and records. Conversions branch on the tag, follow a
// reference through loadRef and read text through numberOfText; a value that doesn't fit leaves by
// raiseError, which throws RuntimeError. Stores go through storeRef or assignInPlace, which write
// into the object a typed variable already holds so that references into it stay valid, while
// deepCopy gives a separate object. Operators enter at genericArith, which settles Null and
// Nothing first, then comparisons and logic, then text, and last arithmetic, where the operand
// tags pick the result type. Strings are shared by count and not copied.
const char* typeName(VType t)
{
    // A name's position is the numeric value of its VType, so a type added to the enum needs its
    // name at the same place here; a list shorter than T_NTYPES would end in null pointers.
    static const char* const names[T_NTYPES] = {"Empty", "Boolean", "Byte", "Integer", "Long", "Single", "Double",
        "Currency", "Date", "String", "Array", "Record", "Reference", "Variant", "Missing", "Null", "Nothing"};
    return t < T_NTYPES ? names[t] : "?";
}

// Runs when the last count on an object is gone. The delete goes through the derived type named by
// kind, so a new kind of heap object needs its own case or it is not freed.
void Value::freeObj(Obj* o)
{
    switch (o->kind) {
    case T_STRING:
        delete static_cast<StrObj*>(o);
        break;
    case T_ARRAY:
        delete static_cast<ArrObj*>(o);
        break;
    case T_RECORD:
        delete static_cast<RecObj*>(o);
        break;
    default:
        break;
    }
}

// Copies v and adds a count for the object it holds. The new count is taken before the old one is
// dropped, so assigning a value to itself can't free its object on the way.
Value& Value::assignShared(const Value& v)
{
    if (isHeapTag(v.tag))
        ++v.o->rc;
    // The bits are saved before the old object is released because v may live inside that object.
    // When a variable holding an array is given one of that array's own elements, freeing the
    // array destroys v. Copying with memcpy keeps the counts as set here.
    unsigned char bits[sizeof(Value)];
    std::memcpy(bits, static_cast<const void*>(&v), sizeof(Value));
    if (isHeapTag(tag) && --o->rc == 0)
        freeObj(o);
    std::memcpy(static_cast<void*>(this), bits, sizeof(Value));
    return *this;
}

// Moves v's count to this value, so no count goes up. v turns Empty before the old object is
// released: if v is an element of that object, its destruction must not drop the count a second
// time.
Value& Value::assignTaken(Value& v) noexcept
{
    if (this != &v) {
        unsigned char bits[sizeof(Value)];
        std::memcpy(bits, static_cast<const void*>(&v), sizeof(Value));
        v.tag = T_EMPTY;
        if (isHeapTag(tag) && --o->rc == 0)
            freeObj(o);
        std::memcpy(static_cast<void*>(this), bits, sizeof(Value));
    }
    return *this;
}

// The one object shared by empty strings. It is returned without adding a count, so whoever stores
// it in a Value must add one first, as makeString does.
StrObj* emptyString()
{
    // never freed: its count starts far from zero
    static StrObj* e = [] {
        auto* s = new StrObj();
        s->rc = INT32_MAX / 2;
        return s;
    }();
    return e;
}

Value makeString(std::string s)
{
    Value v;
    if (s.empty()) {
        StrObj* e = emptyString();
        ++e->rc;
        v.tag = T_STRING;
        v.o = e;
        return v;
    }
    // The count isn't touched here, so a new StrObj has to start with the single count that v
    // stands for.
    v.tag = T_STRING;
    v.o = new StrObj(std::move(s));
    return v;
}

// A Boolean, Integer or Long is read from i, a Single or Double from d and a String from s. A type
// not listed leaves the result Empty.
Value fromVariant(const Variant& v)
{
    Value r;
    switch (v.type) {
    case Variant::Empty:
        break;
    case Variant::Boolean:
        r.setBool(v.i != 0);
        break;
    case Variant::Integer:
        r.setInt(v.i, T_INT);
        break;
    case Variant::Long:
        r.setLong(v.i);
        break;
    case Variant::Single:
        r.setSingle(float(v.d));
        break;
    case Variant::Double:
        r.setDouble(v.d);
        break;
    case Variant::String:
        r = makeString(v.s);
        break;
    }
    return r;
}

namespace {

// The type of the third argument picks the overload and with it the field that is written. Both
// return true so that toVariant can end a case with the call.
bool setVariant(Variant& out, Variant::Type type, int32_t i)
{
    out.type = type;
    out.i = i;
    return true;
}

bool setVariant(Variant& out, Variant::Type type, double d)
{
    out.type = type;
    out.d = d;
    return true;
}

} // namespace

bool toVariant(const Value& a, Variant& out)
{
    // Clearing first means that the false return leaves nothing of an earlier result in out. A
    // Byte widens to Integer, a Date becomes its serial number as a Double, and Currency loses its
    // exact form. Null, Nothing and references take the default.
    out = Variant();
    switch (a.tag) {
    case T_EMPTY:
    case T_ERRVAL:
        return true;
    case T_BOOL:
        return setVariant(out, Variant::Boolean, a.i);
    case T_BYTE:
    case T_INT:
        return setVariant(out, Variant::Integer, a.i);
    case T_LONG:
        return setVariant(out, Variant::Long, a.i);
    case T_SINGLE:
        return setVariant(out, Variant::Single, double(a.f));
    case T_DOUBLE:
    case T_DATE:
        return setVariant(out, Variant::Double, a.d);
    case T_CURRENCY:
        return setVariant(out, Variant::Double, toDouble(a));
    case T_STRING:
        out.type = Variant::String;
        out.s = a.s();
        return true;
    default:
        return false;
    }
}

// Never returns, which is why switch cases elsewhere call it with no break or return after it. An
// empty message is replaced by the standard text; the source stays empty, to be taken as the
// module where the error happened.
[[noreturn]] void raiseError(int code, std::string message)
{
    if (message.empty())
        message = standardErrorText(code);
    throw RuntimeError {code, std::move(message), {}};
}

// The result is never empty: a number without a case here, such as one a macro raises for itself,
// gets the general text at the end.
std::string standardErrorText(int code)
{
    switch (code) {
    case 3:
        return "Return without GoSub";
    case 5:
        return "Invalid procedure call or argument";
    case 6:
        return "Overflow";
    case 7:
        return "Out of memory";
    case 9:
        return "Subscript out of range";
    case 10:
        return "This array is fixed or temporarily locked";
    case 11:
        return "Division by zero";
    case 13:
        return "Type mismatch";
    case 14:
        return "Out of string space";
    case 20:
        return "Resume without error";
    case 28:
        return "Out of stack space";
    case 48:
        return "Error in loading DLL";
    case 52:
        return "Bad file name or number";
    case 53:
        return "File not found";
    case 54:
        return "Bad file mode";
    case 55:
        return "File already open";
    case 62:
        return "Input past end of file";
    case 70:
        return "Permission denied";
    case 75:
        return "Path/File access error";
    case 94:
        return "Invalid use of Null";
    case 449:
        return "Argument not optional";
    case 453:
        return "Specified DLL function not found";
    default:
        return "Application-defined or object-defined error";
    }
}

// Parses a number the way Val does, but the whole text must be a number.
// The decimal point is always '.', whatever the C locale says.
static bool parseNumber(const std::string& s, double& out)
{
    const char* p = s.c_str();
    const char* e = p + s.size();
    while (p < e && (*p == ' ' || *p == '\t'))
        ++p;
    while (e > p && (e[-1] == ' ' || e[-1] == '\t'))
        --e;
    if (p == e)
        return false;
    // More than two characters are required, so a bare "&H" is not a number. A sign before the &
    // is refused as well, since only digits or a point may follow a sign below.
    if (*p == '&' && e - p > 2 && (p[1] == 'H' || p[1] == 'h' || p[1] == 'O' || p[1] == 'o')) {
        const bool hex = p[1] == 'H' || p[1] == 'h';
        uint64_t v = 0;
        auto [q, ec] = std::from_chars(p + 2, e, v, hex ? 16 : 8);
        if (ec != std::errc() || q != e || v > 0xFFFFFFFFu)
            return false;
        // Values up to 16 bits are read as a signed Integer and larger ones as a signed Long:
        // "&HFFFF" gives -1, "&H10000" gives 65536 and "&HFFFFFFFF" gives -1.
        out = double(v <= 0xFFFF ? int16_t(v) : int32_t(uint32_t(v)));
        return true;
    }
    bool neg = false;
    // The sign is taken by hand because from_chars refuses a leading plus. The check that follows
    // also turns down a second sign, as in "--5".
    if (*p == '+' || *p == '-')
        neg = *p++ == '-';
    // digits or a point must follow: from_chars would also read "inf" and "nan"
    if (p == e || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.'))
        return false;
    auto [q, ec] = std::from_chars(p, e, out);
    // Stopping before the end means other text follows, as in "12abc". A number too large for a
    // Double, such as "1e999", fails through ec, so it too ends as a type mismatch and not as an
    // overflow.
    if (ec != std::errc() || q != e)
        return false;
    if (neg)
        out = -out;
    return true;
}

static int32_t roundToLong(double d)
{
    // Written as a negated range so that NaN, for which both comparisons are false, also raises
    // Overflow. 2147483647.4 still passes and rounds to 2147483647, while 2147483647.5 would round
    // to a number past the Long range.
    if (!(d > -2147483648.5 && d < 2147483647.5))
        raiseError(ERR_OVERFLOW);
    // banker's rounding, as BASIC's conversions do
    return int32_t(std::nearbyint(d));
}

// Currency (or the product of two, in 128 bits) to a whole number of its
// unit, halves to even.
template<typename I> static I roundCurrency(I c)
{
    // Division truncates toward zero and the remainder takes the sign of c, hence the two mirrored
    // branches. 25000 (2.5) gives q 2 and r 5000, stays even and returns 2; 35000 returns 4, and
    // -35000 returns -4.
    I q = c / 10000, r = c % 10000;
    if (r > 5000 || (r == 5000 && (q & 1)))
        ++q;
    else if (r < -5000 || (r == -5000 && (q & 1)))
        --q;
    return q;
}

// A string taken as a number: True and False in any case, or the text of
// a number; anything else is a type mismatch.
static double numberOfText(const std::string& s)
{
    // The words must match without blanks around them, while parseNumber skips blanks: " 12 " is
    // 12 but " true " is a type mismatch. True counts as -1, which has all bits set, so it works
    // with the bitwise operators.
    std::string l;
    for (char c : s)
        l += char(std::tolower(static_cast<unsigned char>(c)));
    if (l == "true")
        return -1;
    if (l == "false")
        return 0;
    double d;
    if (!parseNumber(s, d))
        raiseError(ERR_TYPE_MISMATCH);
    return d;
}

// Fractions round half to even, so 2.5 gives 2 and 3.5 gives 4. Text takes the route through
// Double, and a reference is loaded and converted again. Arrays, records, Nothing and a missing
// argument are type mismatches.
int32_t toLong(const Value& v)
{
    switch (v.tag) {
    case T_CURRENCY: {
        int64_t q = roundCurrency(v.c);
        if (q < INT32_MIN || q > INT32_MAX)
            raiseError(ERR_OVERFLOW);
        return int32_t(q);
    }
    case T_BOOL:
    case T_BYTE:
    case T_INT:
    case T_LONG:
        return v.i;
    case T_SINGLE:
        return roundToLong(v.f);
    case T_DOUBLE:
    case T_DATE:
        return roundToLong(v.d);
    case T_EMPTY:
        return 0;
    case T_NULL:
        raiseError(ERR_INVALID_NULL);
    case T_STRING:
        return roundToLong(numberOfText(v.s()));
    case T_REF:
        return toLong(loadRef(v));
    default:
        raiseError(ERR_TYPE_MISMATCH);
    }
}

int32_t toInt(const Value& v)
{
    // Rounding comes before the range check: 32767.4 gives 32767, while 32767.5 becomes 32768 and
    // overflows.
    int32_t x = toLong(v);
    if (x < -32768 || x > 32767)
        raiseError(ERR_OVERFLOW);
    return x;
}

int64_t currencyFromDouble(double d)
{
    double x = d * 10000.0;
    // The upper bound is 2^63 itself and is excluded, because a double can't hold the largest
    // int64_t exactly. Doubles near that bound are whole numbers, so the rounding below can't
    // carry x out of range. NaN fails the test and raises Overflow.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0))
        raiseError(ERR_OVERFLOW);
    return int64_t(std::nearbyint(x));
}

// A decimal text read exactly: [sign] digits [. digits]; false for any
// other form (exponents, hexadecimal), which goes through Double.
static bool parseCurrencyText(const std::string& s, int64_t& out)
{
    // Collects the digits as a whole number of ten-thousandths without going through Double, which
    // would lose the last places of large amounts. "1.23456" collects 12345, keeps 6 as the
    // rounding digit and ends as 12346, which is 1.2346.
    size_t k = 0, n = s.size();
    while (k < n && (s[k] == ' ' || s[k] == '\t'))
        ++k;
    bool neg = false;
    if (k < n && (s[k] == '-' || s[k] == '+'))
        neg = s[k++] == '-';
    __int128 v = 0;
    int digits = 0, decimals = -1;
    int roundDigit = -1;
    bool sticky = false;
    for (; k < n; ++k) {
        char ch = s[k];
        if (ch == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (ch < '0' || ch > '9')
            break;
        ++digits;
        // Past four decimals the first digit dropped decides the rounding, and sticky records
        // whether anything but zeros came after it. That tells an exact half from more than a
        // half: "0.00005" rounds to 0 but "0.000051" to one ten-thousandth.
        if (decimals >= 4) {
            if (roundDigit < 0)
                roundDigit = ch - '0';
            else if (ch != '0')
                sticky = true;
            continue;
        }
        v = v * 10 + (ch - '0');
        // Keeps v small enough that the later multiplications by ten fit into 128 bits, however
        // long the text is. Such a text is left to the route through Double, where it is past the
        // Currency range.
        if (v > (__int128(1) << 70))
            return false;
        if (decimals >= 0)
            ++decimals;
    }
    while (k < n && (s[k] == ' ' || s[k] == '\t'))
        ++k;
    if (k != n || digits == 0)
        return false;
    // Brings the number to four decimals: "12.5" has collected 125 with one decimal and becomes
    // 125000, and "7" becomes 70000. Nothing is multiplied when a rounding digit was seen, as four
    // decimals are there by then.
    for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d)
        v *= 10;
    if (roundDigit > 5 || (roundDigit == 5 && (sticky || (v & 1))))
        ++v;
    if (neg)
        v = -v;
    // Checked after the sign is applied, because the negative range reaches one unit further:
    // "-922337203685477.5808" is just valid. The form was recognised, so this raises an error
    // instead of returning false to try Double.
    if (v < INT64_MIN || v > INT64_MAX)
        raiseError(ERR_OVERFLOW);
    out = int64_t(v);
    return true;
}

int64_t toCurrency(const Value& v)
{
    switch (v.tag) {
    case T_BOOL:
    case T_BYTE:
    case T_INT:
    case T_LONG:
        // Widened to 64 bits before scaling, so a Long can't overflow here.
        return int64_t(v.i) * 10000;
    case T_SINGLE:
        return currencyFromDouble(v.f);
    case T_DOUBLE:
    case T_DATE:
        return currencyFromDouble(v.d);
    case T_CURRENCY:
        return v.c;
    case T_EMPTY:
        return 0;
    case T_NULL:
        raiseError(ERR_INVALID_NULL);
    case T_STRING: {
        // The exact reading comes first. Other forms fall through to Double: "1e3" is refused by
        // the parser, read as 1000.0 and stored as 10000000 units.
        int64_t c;
        if (parseCurrencyText(v.s(), c))
            return c;
        return currencyFromDouble(toDouble(v));
    }
    case T_REF:
        return toCurrency(loadRef(v));
    default:
        raiseError(ERR_TYPE_MISMATCH);
    }
}

double toDouble(const Value& v)
{
    switch (v.tag) {
    case T_CURRENCY:
        // A Currency of more than 2^53 units, about 900 billion, may lose its last decimals here.
        // Code that must stay exact uses toCurrency, as compareValues and genericArith do.
        return double(v.c) / 10000.0;
    case T_BOOL:
    case T_BYTE:
    case T_INT:
    case T_LONG:
        return v.i;
    case T_SINGLE:
        return v.f;
    case T_DOUBLE:
    case T_DATE:
        return v.d;
    case T_EMPTY:
        return 0;
    case T_NULL:
        raiseError(ERR_INVALID_NULL);
    case T_STRING:
        return numberOfText(v.s());
    case T_REF:
        return toDouble(loadRef(v));
    default:
        raiseError(ERR_TYPE_MISMATCH);
    }
}

float toSingle(const Value& v)
{
    if (v.tag == T_SINGLE)
        return v.f;
    double d = toDouble(v);
    // A finite number past the Single range, such as 1E39, is an overflow, while an infinity or
    // NaN that is already there passes through. The loss of digits in the cast is not an error.
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
        raiseError(ERR_OVERFLOW);
    return float(d);
}

bool toBool(const Value& v)
{
    switch (v.tag) {
    case T_BOOL:
    case T_BYTE:
    case T_INT:
    case T_LONG:
        return v.i != 0;
    case T_SINGLE:
        return v.f != 0;
    case T_DOUBLE:
    case T_DATE:
        return v.d != 0;
    case T_CURRENCY:
        return v.c != 0;
    case T_EMPTY:
        return false;
    case T_NULL:
        return false; // a condition that is Null is not met
    default:
        // Text is judged by its number or by the words True and False, so "0" is False; other text
        // raises a type mismatch.
        return toDouble(v) != 0;
    }
}

static std::string formatDouble(double d, int digits)
{
    // Negative zero also compares equal to 0, so it prints without a sign.
    if (d == 0)
        return "0";
    // to_chars, unlike printf, writes '.' whatever the C locale says
    char buf[64];
    // The general format drops trailing zeros and turns to an exponent when the number needs more
    // than the given digits: with 15 digits, 0.1 + 0.2 prints as 0.3 and 1e15 as 1e+15.
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, digits);
    std::string s(buf, res.ptr);
    // "1e+20" -> "1E+20"
    for (char& c : s)
        if (c == 'e')
            c = 'E';
    auto e = s.find('E');
    if (e != std::string::npos) {
        // BASIC writes the exponent with at least two digits and no leading zeros beyond
        std::string mant = s.substr(0, e), ex = s.substr(e + 1);
        // to_chars writes a sign in front of the exponent, so the first character is the sign and
        // the rest are digits: "1E+100" splits into "1", "+" and "100".
        char sign = ex[0];
        std::string digitsOnly = ex.substr(1);
        while (digitsOnly.size() > 2 && digitsOnly[0] == '0')
            digitsOnly.erase(0, 1);
        s = mant + "E" + sign + digitsOnly;
    }
    return s;
}

static std::string formatDate(double d)
{
    // days since 1899-12-30
    double days = std::floor(d);
    // Because days was rounded down, the fraction is never negative, even for a serial before day
    // 0.
    double frac = d - days;
    long long secs = std::llround(frac * 86400.0);
    // Rounding to seconds can reach a full day: 0.999999 of a day is 86399.9 seconds and rounds to
    // 86400. That is midnight of the next day, and without the carry it would print as 24:00:00.
    if (secs >= 86400) {
        secs -= 86400;
        days += 1;
    }
    // 25569 is the serial of 1970-01-01, where time_t starts. gmtime_r keeps the local time zone
    // from shifting the day.
    std::time_t t = std::time_t((days - 25569.0) * 86400.0);
    std::tm tm {};
    gmtime_r(&t, &tm);
    char buf[64];
    // A whole serial prints the date alone, a fraction on day 0 the time alone, and the rest both:
    // 0.5 gives "12:00:00" and 2.25 gives "1900-01-01 06:00:00". The first test also takes serial
    // 0, which prints as a date.
    if (frac == 0)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    else if (days == 0)
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld", tm.tm_year + 1900, tm.tm_mon + 1,
            tm.tm_mday, secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

std::string toStr(const Value& v)
{
    switch (v.tag) {
    case T_STRING:
        return v.s();
    case T_BOOL:
        return v.i ? "True" : "False";
    case T_BYTE:
    case T_INT:
    case T_LONG:
        return std::to_string(v.i);
    case T_SINGLE:
        return formatDouble(v.f, 7);
    case T_DOUBLE:
        return formatDouble(v.d, 15);
    case T_CURRENCY: {
        // up to four decimals, without trailing zeros
        uint64_t m = v.c < 0 ? uint64_t(0) - uint64_t(v.c) : uint64_t(v.c);
        // m is an unsigned magnitude, so even the lowest int64_t has one. The sign is written
        // apart because the whole part of -0.5 is just 0. -12500 gives "-1", then "2500" cut to
        // "25": "-1.25". The padding to four digits keeps 1.0005 from printing as 1.5.
        std::string s = (v.c < 0 ? "-" : "") + std::to_string(m / 10000);
        if (unsigned frac = unsigned(m % 10000)) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%04u", frac);
            std::string f = buf;
            while (f.back() == '0')
                f.pop_back();
            s += "." + f;
        }
        return s;
    }
    case T_DATE:
        return formatDate(v.d);
    case T_EMPTY:
    case T_ERRVAL:
        return "";
    case T_NULL:
        raiseError(ERR_INVALID_NULL);
    case T_REF:
        return toStr(loadRef(v));
    default:
        raiseError(ERR_TYPE_MISMATCH);
    }
}

std::string formatNumber(const Value& v)
{
    std::string s = toStr(v);
    // A number that isn't negative gets a blank in the place of the sign: 5 gives " 5" and -5
    // gives "-5". The range test leans on the order of VType and leaves out Boolean, Date and
    // String.
    if (v.tag >= T_BYTE && v.tag <= T_CURRENCY && !s.empty() && s[0] != '-')
        s.insert(s.begin(), ' ');
    return s;
}

Value defaultValue(const VarInfo& info)
{
    Value v;
    if (info.isArray) {
        // No dimensions, so makeArray returns before it reads the bounds and the null pointers are
        // fine. The array has no elements until it is given a shape.
        ArrayShape sh {info.type, info.fixLen, info.rec, 0, false};
        return makeArray(sh, nullptr, nullptr, SIZE_MAX);
    }
    switch (info.type) {
    case T_BOOL:
    case T_BYTE:
    case T_INT:
    case T_LONG:
        v.setInt(0, info.type);
        break;
    case T_SINGLE:
        v.setSingle(0);
        break;
    case T_DOUBLE:
        v.setDouble(0);
        break;
    case T_CURRENCY:
        v.setCurrency(0);
        break;
    case T_DATE:
        v.setDouble(0);
        v.tag = T_DATE;
        break;
    case T_STRING:
        // A fixed-length string starts as blanks; with length 0 this is the shared empty string.
        v = makeString(std::string(size_t(info.fixLen), ' '));
        break;
    case T_RECORD: {
        auto* r = new RecObj(info.rec);
        for (const FieldDef& f : info.rec->fields) {
            VarInfo fi;
            fi.type = f.type;
            fi.fixLen = f.fixLen;
            fi.rec = f.rec;
            // A count other than 0 marks an array field, which gets all its elements at once and a
            // fixed size: lower bound 1 and count 3 give 1 to 3. Other fields start by their own
            // type, nested records by recursion.
            if (f.count) {
                ArrayShape sh {f.type, f.fixLen, f.rec, 1, true};
                int32_t lo = f.lbound, hi = f.lbound + f.count - 1;
                r->fields.push_back(makeArray(sh, &lo, &hi, SIZE_MAX));
            } else {
                r->fields.push_back(defaultValue(fi));
            }
        }
        v.tag = T_RECORD;
        v.o = r;
        break;
    }
    default:
        break;
    }
    return v;
}

// A value stored into a Byte (0 to 255) or a Boolean (Null refused).
static int32_t storedByte(const Value& v)
{
    // Rounded before the check: 255.4 is stored as 255, while 255.5 becomes 256 and overflows.
    int32_t x = toLong(v);
    if (x < 0 || x > 255)
        raiseError(ERR_OVERFLOW);
    return x;
}

static bool storedBool(const Value& v)
{
    // toBool reads Null as False, which suits a condition but not a stored value, so Null is
    // caught here first.
    if (v.tag == T_NULL)
        raiseError(ERR_INVALID_NULL);
    return toBool(v);
}

Value convertTo(const Value& v, VType t, int fixLen, const TypeDef* rec)
{
    Value r;
    switch (t) {
    case T_BOOL:
        r.setBool(storedBool(v));
        break;
    case T_BYTE:
        r.setInt(storedByte(v), T_BYTE);
        break;
    case T_INT:
        r.setInt(toInt(v), T_INT);
        break;
    case T_LONG:
        r.setLong(toLong(v));
        break;
    case T_SINGLE:
        r.setSingle(toSingle(v));
        break;
    case T_DOUBLE:
        r.setDouble(toDouble(v));
        break;
    case T_CURRENCY:
        r.setCurrency(toCurrency(v));
        break;
    case T_DATE:
        r.setDouble(toDouble(v));
        r.tag = T_DATE;
        break;
    case T_STRING: {
        // A string with no fixed length is handed on with its object shared, so no text is copied.
        if (v.tag == T_STRING && !fixLen)
            return v;
        std::string s = toStr(v);
        // Cuts or pads to the exact length: for length 4, "abcdef" becomes "abcd" and "ab" gets
        // two blanks.
        if (fixLen)
            s.resize(size_t(fixLen), ' ');
        r = makeString(std::move(s));
        break;
    }
    case T_RECORD:
        // With rec null, a record of any user type is accepted. The deep copy keeps the target
        // from sharing fields with v.
        if (v.tag != T_RECORD || (rec && static_cast<RecObj*>(v.o)->def != rec))
            raiseError(ERR_TYPE_MISMATCH);
        return deepCopy(v);
    case T_ARRAY:
        if (v.tag != T_ARRAY)
            raiseError(ERR_TYPE_MISMATCH);
        return deepCopy(v);
    case T_VARIANT:
    case T_EMPTY:
        // A Variant takes the value as it is, but not the reference itself. An array or record
        // comes back sharing its object with v, so a caller that needs its own must use deepCopy,
        // as storeRef does.
        if (v.tag == T_REF)
            return loadRef(v);
        return v;
    default:
        raiseError(ERR_TYPE_MISMATCH);
    }
    return r;
}

bool isPlainNumber(VType t)
{
    switch (t) {
    case T_BOOL:
    case T_BYTE:
    case T_INT:
    case T_LONG:
    case T_SINGLE:
    case T_DOUBLE:
    case T_DATE:
        return true;
    default:
        return false;
    }
}

// Replaces an array's elements: freed at once, or kept while a ByRef
// element of the array may still point into them.
void retireStorage(ArrObj* a)
{
    std::vector<unsigned char> raw;
    std::vector<Value> vals;
    // Swapping empties the array before any element is destroyed. With no pins the two locals free
    // the old storage on return; otherwise they are moved into the retired lists, and moving a
    // vector keeps its buffer, so pointers into it still hold.
    raw.swap(a->raw);
    vals.swap(a->vals);
    if (a->pins > 0) {
        if (!raw.empty())
            a->retiredRaw.push_back(std::move(raw));
        if (!vals.empty())
            a->retiredVals.push_back(std::move(vals));
    }
}

void replaceElements(ArrObj* a, ArrObj* from)
{
    // Must come first: it leaves a's storage empty, so the swaps below hand from nothing but empty
    // vectors. from keeps its shape without elements and is fit only to be dropped.
    retireStorage(a);
    a->takeShape(*from);
    a->raw.swap(from->raw);
    a->vals.swap(from->vals);
}

// A fixed array field of a record keeps its storage when the record is
// assigned: the elements are copied into it (the shapes are those of the
// one field definition), so references to them stay valid.
static void copyElements(Value& dst, const Value& src)
{
    auto* d = static_cast<ArrObj*>(dst.o);
    const auto* s = static_cast<const ArrObj*>(src.o);
    // The tag is tested before the sizes are read, since src.o is an array only then. Equal sizes
    // are what let the copies below run without a check and without moving the target's storage.
    if (src.tag != T_ARRAY || d->raw.size() != s->raw.size() || d->vals.size() != s->vals.size())
        raiseError(ERR_TYPE_MISMATCH);
    std::copy(s->raw.begin(), s->raw.end(), d->raw.begin());
    for (size_t k = 0; k < d->vals.size(); ++k) {
        // A record element is assigned field by field, because replacing the whole object would
        // cut off references to its fields.
        if (d->vals[k].tag == T_RECORD)
            assignInPlace(d->vals[k], s->vals[k]);
        else
            d->vals[k] = deepCopy(s->vals[k]);
    }
}

// Assigns a record or an array into the object that a variable declared
// as that record or array already holds, so that references to its fields
// or elements stay valid.  Anything else is a type mismatch: a typed
// variable never changes its type.
void assignInPlace(Value& dst, const Value& src)
{
    if (dst.tag == T_RECORD) {
        if (src.tag != T_RECORD || static_cast<RecObj*>(dst.o)->def != static_cast<RecObj*>(src.o)->def)
            raiseError(ERR_TYPE_MISMATCH);
        if (dst.o == src.o)
            return;
        auto* d = static_cast<RecObj*>(dst.o);
        auto* s = static_cast<RecObj*>(src.o);
        for (size_t k = 0; k < d->fields.size(); ++k) {
            // Plain assignment of an array or record field would leave both records sharing one
            // object, and a change to one would show in the other. Plain values and strings can be
            // assigned directly.
            Value& df = d->fields[k];
            if (df.tag == T_ARRAY && static_cast<ArrObj*>(df.o)->fixedSize)
                copyElements(df, s->fields[k]);
            else if (df.tag == T_RECORD || df.tag == T_ARRAY)
                assignInPlace(df, s->fields[k]);
            else
                df = s->fields[k];
        }
        return;
    }
    if (dst.tag == T_ARRAY) {
        if (src.tag != T_ARRAY)
            raiseError(ERR_TYPE_MISMATCH);
        if (dst.o == src.o)
            return;
        auto* d = static_cast<ArrObj*>(dst.o);
        auto* s = static_cast<ArrObj*>(src.o);
        // A Variant array accepts any element type; a typed one needs the same element type and,
        // for records, the same definition.
        if (d->et != T_VARIANT && (d->et != s->et || d->rec != s->rec))
            raiseError(ERR_TYPE_MISMATCH);
        if (d->fixedSize)
            raiseError(ERR_FIXED_ARRAY);
        // Copied before d is touched: src may be an element inside d, as when a Variant array is
        // assigned from an array it contains, and replacing d's elements can destroy it. The
        // copy's storage is then handed over, not copied again.
        Value copy = deepCopy(src);
        auto* c = static_cast<ArrObj*>(copy.o);
        if (d->et == T_VARIANT && c->isRaw()) {
            // a Variant array keeps Values
            c->vals.reserve(c->n);
            // An Integer array given to a Variant array becomes one Value per element, each tagged
            // with the source's element type. The raw bytes are then dropped, so the elements
            // exist in one form.
            for (size_t k = 0; k < c->n; ++k)
                c->vals.push_back(loadRaw(c->rawAt(k), c->et));
            c->raw.clear();
        }
        replaceElements(d, c);
        return;
    }
    // A slot holding neither an array nor a record has no inner references to protect, so it
    // simply takes the value, with arrays and records copied to keep them separate.
    dst = (src.tag == T_RECORD || src.tag == T_ARRAY) ? deepCopy(src) : src;
}

// Copies arrays and records down through all nested ones, so the result shares no array or record
// with v. Raw elements are copied as one block, strings stay shared by count, and other values,
// references among them, are returned as they are.
Value deepCopy(const Value& v)
{
    if (v.tag == T_ARRAY) {
        auto* a = static_cast<ArrObj*>(v.o);
        auto* c = new ArrObj();
        c->et = a->et;
        c->fixLen = a->fixLen;
        c->rec = a->rec;
        c->takeShape(*a);
        c->raw = a->raw;
        c->vals.reserve(a->vals.size());
        for (const Value& e : a->vals)
            c->vals.push_back(deepCopy(e));
        Value r;
        r.tag = T_ARRAY;
        r.o = c;
        return r;
    }
    if (v.tag == T_RECORD) {
        auto* a = static_cast<RecObj*>(v.o);
        auto* c = new RecObj(a->def);
        c->fields.reserve(a->fields.size());
        for (const Value& e : a->fields)
            c->fields.push_back(deepCopy(e));
        Value r;
        r.tag = T_RECORD;
        r.o = c;
        return r;
    }
    return v;
}

size_t arrayCount(const ArrObj* a, int ndim, const int32_t* lo, const int32_t* hi, size_t memoryLimit, int32_t* lbound,
    int32_t* count)
{
    size_t n = 1;
    for (int d = 0; d < ndim; ++d) {
        if (int64_t(hi[d]) < int64_t(lo[d]))
            raiseError(ERR_SUBSCRIPT);
        // Taken in 64 bits because the distance between two Long bounds may not fit in 32. Bounds
        // 1 to 3 and 0 to 4 give counts of 3 and 5, and n ends at 15.
        size_t c = size_t(int64_t(hi[d]) - int64_t(lo[d]) + 1);
        // Dividing the limit instead of multiplying the counts avoids overflow. c is at least 1
        // here, since reversed bounds were refused above.
        if (c > memoryLimit || n > memoryLimit / c)
            raiseError(ERR_OUT_OF_MEMORY);
        n *= c;
        lbound[d] = lo[d];
        count[d] = int32_t(c);
    }
    // The cost of one element: its raw size, or a Value plus, for fixed-length strings, the text
    // it may hold. The limit is thus checked in bytes as well as in elements.
    size_t each = a->isRaw() ? size_t(rawSize(a->et)) : sizeof(Value) + (a->et == T_STRING ? size_t(a->fixLen) : 0);
    if (n > memoryLimit / each)
        raiseError(ERR_OUT_OF_MEMORY);
    return n;
}

Value makeArray(const ArrayShape& sh, const int32_t* lo, const int32_t* hi, size_t memoryLimit)
{
    auto* a = new ArrObj();
    // r owns the array from here on, so an error raised further down frees it.
    Value r;
    r.tag = T_ARRAY;
    r.o = a;
    a->et = sh.et == T_EMPTY ? T_VARIANT : sh.et;
    a->fixLen = sh.fixLen;
    a->rec = sh.rec;
    a->fixedSize = sh.fixedSize;
    if (sh.ndim <= 0)
        return r;
    size_t n = arrayCount(a, sh.ndim, lo, hi, memoryLimit, a->lbound, a->count);
    a->ndim = sh.ndim;
    a->n = n;
    try {
        if (a->isRaw()) {
            // All-zero bytes are 0 or False in each raw type, so no default value has to be
            // written per element.
            a->raw.assign(n * size_t(rawSize(a->et)), 0);
        } else {
            VarInfo ei;
            ei.type = a->et;
            ei.fixLen = a->fixLen;
            ei.rec = a->rec;
            // Elements other than records can start as copies of one default, so an array of
            // fixed-length strings begins with a single text object. Records need one object each,
            // or setting a field in one element would change them all.
            Value def = a->et == T_RECORD ? Value() : defaultValue(ei);
            a->vals.reserve(n);
            for (size_t k = 0; k < n; ++k)
                a->vals.push_back(a->et == T_RECORD ? defaultValue(ei) : def);
        }
    } catch (const std::bad_alloc&) {
        raiseError(ERR_OUT_OF_MEMORY);
    }
    return r;
}

Value makeList(VType et, int32_t lo, size_t n, size_t memoryLimit)
{
    if (n > size_t(INT32_MAX) || int64_t(lo) + int64_t(n) - 1 > INT32_MAX)
        raiseError(ERR_OUT_OF_MEMORY);
    int32_t hi = int32_t(int64_t(lo) + int64_t(n) - 1);
    // An empty list is made without dimensions, because arrayCount refuses an upper bound below
    // the lower one. The dimension and lower bound are then filled in by hand, which gives UBound
    // lo - 1. With lo 0 and n 3, hi is 2.
    ArrayShape sh {et, 0, nullptr, n ? 1 : 0, false};
    Value r = makeArray(sh, &lo, &hi, memoryLimit);
    auto* a = static_cast<ArrObj*>(r.o);
    a->ndim = 1;
    a->lbound[0] = lo;
    return r;
}

// Turns the indexes into a flat position in k. The return value is null for an array with raw
// storage, where the caller must go by k. An array without dimensions fails the first check for
// any index.
Value* elementSlot(ArrObj* a, const Value* idx, int n, size_t& k)
{
    if (n != a->ndim)
        raiseError(ERR_SUBSCRIPT);
    // first index varies fastest, as BASIC lays arrays out
    size_t off = 0, stride = 1;
    for (int d = 0; d < n; ++d) {
        // An index that isn't a Long is converted, so a fraction rounds half to even: 1.5 means
        // element 2.
        int32_t i = idx[d].tag == T_LONG ? idx[d].i : toLong(idx[d]);
        int64_t rel = int64_t(i) - a->lbound[d];
        if (rel < 0 || rel >= a->count[d])
            raiseError(ERR_SUBSCRIPT);
        // For bounds 1 to 3 and 0 to 4, the element (2, 1) lies 1 from each lower bound: 1 * 1 + 1
        // * 3 gives position 4.
        off += size_t(rel) * stride;
        stride *= size_t(a->count[d]);
    }
    k = off;
    return a->isRaw() ? nullptr : &a->vals[off];
}

Value loadRaw(const void* p, VType et)
{
    Value v;
    switch (et) {
    case T_BYTE:
        v.setInt(*static_cast<const uint8_t*>(p), T_BYTE);
        break;
    case T_BOOL:
        // A Boolean takes 16 bits, and any value other than 0 reads as -1, so True has one form
        // even if C code stored a 1.
        v.setInt(*static_cast<const int16_t*>(p) ? -1 : 0, T_BOOL);
        break;
    case T_INT:
        v.setInt(*static_cast<const int16_t*>(p), T_INT);
        break;
    case T_LONG:
        v.setLong(readRaw<int32_t>(p));
        break;
    case T_SINGLE:
        v.setSingle(readRaw<float>(p));
        break;
    case T_DOUBLE:
        v.setDouble(readRaw<double>(p));
        break;
    case T_DATE:
        v.setDouble(readRaw<double>(p));
        v.tag = T_DATE;
        break;
    case T_CURRENCY:
        v.setCurrency(readRaw<int64_t>(p));
        break;
    default:
        break;
    }
    return v;
}

// The value is converted before the memory is written, so an overflow or type mismatch leaves the
// old element in place. An element type without a case stores nothing.
void storeRaw(void* p, VType et, const Value& v)
{
    switch (et) {
    case T_BYTE:
        *static_cast<uint8_t*>(p) = uint8_t(storedByte(v));
        break;
    case T_BOOL:
        *static_cast<int16_t*>(p) = storedBool(v) ? -1 : 0;
        break;
    case T_INT:
        *static_cast<int16_t*>(p) = int16_t(toInt(v));
        break;
    case T_LONG:
        writeRaw<int32_t>(p, toLong(v));
        break;
    case T_SINGLE:
        writeRaw<float>(p, toSingle(v));
        break;
    case T_DOUBLE:
    case T_DATE:
        writeRaw<double>(p, toDouble(v));
        break;
    case T_CURRENCY:
        writeRaw<int64_t>(p, toCurrency(v));
        break;
    default:
        break;
    }
}

Value loadRef(const Value& ref)
{
    // The high bit of et marks a pointer to a raw element, whose type is in the low seven bits.
    // Without it, p points to a whole Value.
    if (ref.et & 0x80)
        return loadRaw(ref.p, VType(ref.et & 0x7F));
    return *static_cast<Value*>(ref.p);
}

void storeRef(const Value& ref, const Value& v)
{
    VType et = VType(ref.et & 0x7F);
    if (ref.et & 0x80) {
        storeRaw(ref.p, et, v);
        return;
    }
    Value* slot = static_cast<Value*>(ref.p);
    // Assigning to a Variant copies arrays and records, so the two variables don't change
    // together.
    if (et == T_VARIANT) {
        *slot = (v.tag == T_ARRAY || v.tag == T_RECORD) ? deepCopy(v) : v;
        return;
    }
    // A variable declared as a record or array keeps its object and takes the new contents, so
    // that other references into it go on working.
    if (et == T_RECORD || et == T_ARRAY) {
        assignInPlace(*slot, v);
        return;
    }
    const TypeDef* rec = slot->tag == T_RECORD ? static_cast<RecObj*>(slot->o)->def : nullptr;
    *slot = convertTo(v, et, ref.fixLen, rec);
}

// Places the fields as a C compiler would, so that records can be passed to C functions. Byte,
// Long and Integer in this order land at 0, 4 and 8, and the size 10 is rounded up to 12.
void layoutType(TypeDef& t)
{
    size_t off = 0, align = 1;
    for (FieldDef& f : t.fields) {
        size_t sz, al;
        switch (f.type) {
        case T_BYTE:
            sz = 1;
            al = 1;
            break;
        case T_BOOL:
        case T_INT:
            sz = 2;
            al = 2;
            break;
        case T_LONG:
        case T_SINGLE:
            sz = 4;
            al = 4;
            break;
        case T_DOUBLE:
        case T_CURRENCY:
        case T_DATE:
            sz = 8;
            al = 8;
            break;
        case T_STRING:
            // A fixed-length string lies in the record as bytes, while any other is a pointer in
            // the C layout.
            if (f.fixLen) {
                sz = size_t(f.fixLen);
                al = 1;
            } else {
                sz = sizeof(char*);
                al = alignof(char*);
            }
            break;
        case T_RECORD:
            // The nested type must have been laid out already, as its size and alignment are read
            // here.
            sz = f.rec->size;
            al = f.rec->align;
            break;
        default:
            sz = 16;
            al = 8;
            break; // a Variant: opaque to C
        }
        size_t n = f.count ? size_t(f.count) : 1;
        off = (off + al - 1) / al * al;
        f.offset = off;
        off += sz * n;
        if (al > align)
            align = al;
    }
    // The size is rounded up to a multiple of the alignment, so that the second and later elements
    // of an array of these records are aligned too.
    t.size = (off + align - 1) / align * align;
    t.align = align;
}

// Generic operators: the Variant rules.  Integers stay Long when they fit,
// else become Double; a String meets a number as a number.
static bool isIntTag(uint8_t t)
{
    // Leans on the order of VType: Empty, Boolean, Byte, Integer and Long count as whole numbers,
    // with Empty as 0. A type inserted between them would be taken as one.
    return t >= T_EMPTY && t <= T_LONG;
}
static bool isNumTag(uint8_t t)
{
    return t <= T_DATE;
}

// Returns the order of two values that are not Null; genericArith deals with Null before calling.
// Two strings compare by character code, so "B" comes before "a", while a string against a number
// is read as a number and must be one.
int compareValues(const Value& a, const Value& b)
{
    if (a.tag == T_STRING && b.tag == T_STRING) {
        int c = a.s().compare(b.s());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.tag == T_STRING && b.tag == T_EMPTY)
        return a.s().empty() ? 0 : 1;
    if (b.tag == T_STRING && a.tag == T_EMPTY)
        return b.s().empty() ? 0 : -1;
    // Currency against Currency or a whole number compares in exact units, because Double could
    // make two large amounts equal that differ in the last decimal.
    if ((a.tag == T_CURRENCY && (isIntTag(b.tag) || b.tag == T_CURRENCY)) || (b.tag == T_CURRENCY && isIntTag(a.tag))) {
        int64_t x = toCurrency(a), y = toCurrency(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    double x = toDouble(a), y = toDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// Option Compare Text: two strings compare as if both were lower case, so
// "A" = "a" and "a" < "B"; any other pair compares as without the option.
Value compareText(int op, const Value& a, const Value& b)
{
    // Like lowers both sides whatever their types, which also covers letters inside a [list]. With
    // a Null operand this is passed over, and genericArith returns Null.
    if (op == TK_LIKE && a.tag != T_NULL && b.tag != T_NULL) {
        Value r;
        r.setBool(likeMatch(lowerCase(toStr(a)), lowerCase(toStr(b))));
        return r;
    }
    if (a.tag != T_STRING || b.tag != T_STRING)
        return genericArith(op, a, b);
    return genericArith(op, makeString(lowerCase(a.s())), makeString(lowerCase(b.s())));
}

Value nullValue()
{
    Value v;
    v.tag = T_NULL;
    return v;
}

Value concatValues(const Value& a, const Value& b, size_t limit)
{
    if (a.tag == T_NULL && b.tag == T_NULL)
        return nullValue();
    std::string x = a.tag == T_NULL ? std::string() : toStr(a);
    std::string y = b.tag == T_NULL ? std::string() : toStr(b);
    // The limit is checked before the joined text is built. genericArith passes SIZE_MAX, so there
    // no limit applies.
    if (x.size() + y.size() > limit)
        raiseError(ERR_STRING_SPACE);
    return makeString(x + y);
}

// An operator with a Null operand.  Null is an unknown value: the result is
// Null unless the other operand decides it alone (False And Null is False,
// True Or Null is True, False Imp Null is True).
static Value nullArith(int op, const Value& a, const Value& b)
{
    Value r;
    const bool an = a.tag == T_NULL, bn = b.tag == T_NULL;
    const Value& other = an ? b : a;
    // Gives a decided result the type of the operand that isn't Null: Boolean for Boolean, Integer
    // for Byte or Integer, Long for the rest.
    auto known = [&](int32_t x) {
        if (other.tag == T_BOOL)
            r.setBool(x != 0);
        else
            r.setInt(x, other.tag == T_INT || other.tag == T_BYTE ? T_INT : T_LONG);
        return r;
    };
    switch (op) {
    case TK_AMP:
        return concatValues(a, b, SIZE_MAX);
    case TK_AND:
        // 0 clears every bit and so decides an And alone, as -1 decides an Or; 5 And Null stays
        // Null. Ruling out two Nulls first matters, since toLong raises an error on Null.
        if (!(an && bn) && toLong(other) == 0)
            return known(0);
        break;
    case TK_OR:
        if (!(an && bn) && toLong(other) == -1)
            return known(-1);
        break;
    case TK_IMP:
        if (an && !bn && toLong(b) == -1)
            return known(-1);
        if (bn && !an && toLong(a) == 0)
            return known(-1);
        break;
    default:
        break;
    }
    return nullValue();
}

Value genericArith(int op, const Value& a, const Value& b)
{
    if (a.tag == T_NULL || b.tag == T_NULL) [[unlikely]]
        return nullArith(op, a, b);
    Value r;
    // Nothing is only ever the same as Nothing (x Is Nothing)
    if ((a.tag == T_NOTHING || b.tag == T_NOTHING) && (op == TK_EQ || op == TK_NE)) {
        // Equal when both are Nothing, turned round for <>: 5 <> Nothing compares false with false
        // and gives True.
        r.setBool((a.tag == b.tag) == (op == TK_EQ));
        return r;
    }
    switch (op) {
    case TK_AMP:
        return concatValues(a, b, SIZE_MAX);
    case TK_EQ:
        r.setBool(compareValues(a, b) == 0);
        return r;
    case TK_NE:
        r.setBool(compareValues(a, b) != 0);
        return r;
    case TK_LT:
        r.setBool(compareValues(a, b) < 0);
        return r;
    case TK_LE:
        r.setBool(compareValues(a, b) <= 0);
        return r;
    case TK_GT:
        r.setBool(compareValues(a, b) > 0);
        return r;
    case TK_GE:
        r.setBool(compareValues(a, b) >= 0);
        return r;
    case TK_LIKE:
        r.setBool(likeMatch(toStr(a), toStr(b)));
        return r;
    case TK_NOT: {
        // Boolean is negated as a truth value, other operands bit by bit: Not 5 is -6.
        int32_t x = toLong(a);
        if (a.tag == T_BOOL)
            r.setBool(!x);
        else
            r.setInt(~x, a.tag == T_INT ? T_INT : T_LONG);
        return r;
    }
    case TK_AND:
    case TK_OR:
    case TK_XOR:
    case TK_EQV:
    case TK_IMP: {
        // These work on the bits of both operands rounded to Long: 6 And 3 is 2. The result is
        // Boolean when both operands are, and otherwise Long, even for two Integers.
        int32_t x = toLong(a), y = toLong(b), z;
        switch (op) {
        case TK_AND:
            z = x & y;
            break;
        case TK_OR:
            z = x | y;
            break;
        case TK_XOR:
            z = x ^ y;
            break;
        case TK_EQV:
            z = ~(x ^ y);
            break;
        default:
            z = ~x | y;
            break;
        }
        if (a.tag == T_BOOL && b.tag == T_BOOL)
            r.setBool(z != 0);
        else
            r.setLong(z);
        return r;
    }
    default:
        break;
    }
    // Two strings join, so "1" + "2" is "12", but "1" + 2 goes on to the numeric rules below and
    // gives 3.
    if (op == TK_PLUS && a.tag == T_STRING && b.tag == T_STRING)
        return makeString(a.s() + b.s());
    if (op == TK_MINUS && a.tag == T_EMPTY && b.tag == T_EMPTY) {
        r.setInt(0, T_INT);
        return r;
    }
    bool ints = isIntTag(a.tag) && isIntTag(b.tag);
    if (!isNumTag(a.tag) || !isNumTag(b.tag)) {
        // strings that hold numbers
        double x = toDouble(a), y = toDouble(b);
        Value xa, ya;
        xa.setDouble(x);
        ya.setDouble(y);
        Value res = genericArith(op, xa, ya);
        return res;
    }
    switch (op) {
    case TK_PLUS:
    case TK_MINUS:
    case TK_STAR: {
        // Currency with a whole number or Currency stays exact.  With a
        // Single or Double, addition and subtraction rank Currency above
        // Double and stay Currency, multiplication ranks it below and gives
        // a Double (the language's two orders of precision).
        auto exactWith = [op](uint8_t t) {
            return isIntTag(t) || t == T_CURRENCY || (op != TK_STAR && (t == T_SINGLE || t == T_DOUBLE));
        };
        if ((a.tag == T_CURRENCY || b.tag == T_CURRENCY) && exactWith(a.tag) && exactWith(b.tag)) {
            int64_t x = toCurrency(a), y = toCurrency(b), z;
            if (op == TK_STAR) {
                // The product of two scaled numbers is scaled twice, so it is divided by 10000
                // once: 1.5 * 2.25 is 15000 * 22500 = 337500000, which becomes 33750, or 3.375.
                // 128 bits hold any such product before the range check.
                const __int128 q = roundCurrency(__int128(x) * y);
                if (q < INT64_MIN || q > INT64_MAX)
                    raiseError(ERR_OVERFLOW);
                z = int64_t(q);
            } else if (op == TK_PLUS ? __builtin_add_overflow(x, y, &z) : __builtin_sub_overflow(x, y, &z)) {
                raiseError(ERR_OVERFLOW);
            }
            r.setCurrency(z);
            return r;
        }
        if (ints) {
            // Sums and products of two 32-bit numbers fit in 64 bits, so z is exact before the
            // result type is chosen.
            int64_t x = a.tag == T_EMPTY ? 0 : a.i, y = b.tag == T_EMPTY ? 0 : b.i;
            int64_t z = op == TK_PLUS ? x + y : op == TK_MINUS ? x - y : x * y;
            // The result takes the smallest type the operands allow: Bytes 200 + 100 give the
            // Integer 300, Integers 300 * 300 the Long 90000, and the Long 2147483647 + 1 a
            // Double. Small operands don't overflow here, they widen.
            bool bothSmall = a.tag <= T_INT && b.tag <= T_INT;
            if (a.tag == T_BYTE && b.tag == T_BYTE && z >= 0 && z <= 255)
                r.setInt(int32_t(z), T_BYTE);
            else if (bothSmall && z >= -32768 && z <= 32767)
                r.setInt(int32_t(z), T_INT);
            else if (z >= INT32_MIN && z <= INT32_MAX)
                r.setLong(int32_t(z));
            else
                r.setDouble(double(z));
            return r;
        }
        double x = toDouble(a), y = toDouble(b);
        r.setDouble(op == TK_PLUS ? x + y : op == TK_MINUS ? x - y : x * y);
        // a date plus or minus a number is a date; two dates differ by days
        if (op != TK_STAR && (a.tag == T_DATE) != (b.tag == T_DATE))
            r.tag = T_DATE;
        if (op == TK_PLUS && a.tag == T_DATE && b.tag == T_DATE)
            r.tag = T_DATE;
        return r;
    }
    case TK_SLASH: {
        double y = toDouble(b);
        // 0 / 0 raises Overflow, and any other number divided by 0 raises Division by zero.
        if (y == 0)
            raiseError(toDouble(a) == 0 ? ERR_OVERFLOW : ERR_DIV_ZERO);
        r.setDouble(toDouble(a) / y);
        return r;
    }
    case TK_BSLASH:
    case TK_MOD: {
        int32_t x = toLong(a), y = toLong(b);
        if (y == 0)
            raiseError(ERR_DIV_ZERO);
        // The quotient is one past the Long range, and in C++ both / and % are undefined for this
        // pair. Mod has the plain answer 0, while the division overflows.
        if (x == INT32_MIN && y == -1) {
            if (op == TK_MOD) {
                r.setLong(0);
                return r;
            }
            raiseError(ERR_OVERFLOW);
        }
        r.setLong(op == TK_MOD ? x % y : x / y);
        if (a.tag <= T_INT && b.tag <= T_INT)
            r.tag = T_INT;
        return r;
    }
    case TK_CARET: {
        double z = std::pow(toDouble(a), toDouble(b));
        // A negative base with a fractional exponent has no real result and is an illegal call. An
        // infinite result, as from 10 ^ 400 or 0 ^ -1, is an overflow.
        if (std::isnan(z))
            raiseError(ERR_ILLEGAL_CALL);
        if (std::isinf(z))
            raiseError(ERR_OVERFLOW);
        r.setDouble(z);
        return r;
    }
    default:
        break;
    }
    raiseError(ERR_TYPE_MISMATCH);
}

bool likeMatch(const std::string& s, const std::string& p)
{
    // * ? # [list] [!list], case-sensitive, iterative with backtracking on *
    size_t si = 0, pi = 0, starP = std::string::npos, starS = 0;
    // Tests one character against the pattern item at pj and moves pj past that item, even when it
    // doesn't match; the caller takes over pj only on a match. The star never gets here, as the
    // loop handles it first.
    auto matchOne = [&](size_t& pj, char c) -> bool {
        char pc = p[pj];
        if (pc == '?') {
            ++pj;
            return true;
        }
        if (pc == '#') {
            ++pj;
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        }
        if (pc == '[') {
            size_t k = pj + 1;
            bool neg = k < p.size() && p[k] == '!';
            if (neg)
                ++k;
            bool hit = false;
            while (k < p.size() && p[k] != ']') {
                // A minus sign makes a range only between two characters: in "[a-]" it stands for
                // itself. A list without a closing bracket runs to the end of the pattern.
                if (k + 2 < p.size() && p[k + 1] == '-' && p[k + 2] != ']') {
                    if (c >= p[k] && c <= p[k + 2])
                        hit = true;
                    k += 3;
                } else {
                    if (c == p[k])
                        hit = true;
                    ++k;
                }
            }
            pj = k < p.size() ? k + 1 : k;
            return hit != neg;
        }
        ++pj;
        return pc == c;
    };
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '*') {
            // The star first stands for nothing. These two positions are where matching resumes if
            // the rest fails; one pair is enough, since an earlier star gains nothing by taking
            // more once a later one is reached.
            starP = ++pi;
            starS = si;
            continue;
        }
        size_t pj = pi;
        if (pi < p.size() && matchOne(pj, s[si])) {
            pi = pj;
            ++si;
            continue;
        }
        if (starP == std::string::npos)
            return false;
        // Lets the last star take one more character and tries again. For "abcbd" Like "a*bd", the
        // b at position 1 matches but c fails against d, so the star grows to "bc" and the rest
        // "bd" fits.
        pi = starP;
        si = ++starS;
    }
    // Stars left over at the end of the text stand for nothing, so "ab" matches "ab*"; any other
    // item left over means no match.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace vtbeng
