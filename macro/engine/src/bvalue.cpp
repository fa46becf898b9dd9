// Values of the BASIC engine: conversions, copies, arrays and records.
#include "blex.h"
#include "bstate.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace vtbeng {

const char* typeName(VType t)
{
    static const char* const names[T_NTYPES] = {"Empty", "Boolean", "Byte", "Integer", "Long", "Single", "Double",
                                                "Date", "String", "Array", "Record", "Reference", "Variant", "Missing"};
    return t < T_NTYPES ? names[t] : "?";
}

void Value::freeObj(Obj* o)
{
    switch (o->kind) {
    case T_STRING: delete static_cast<StrObj*>(o); break;
    case T_ARRAY: delete static_cast<ArrObj*>(o); break;
    case T_RECORD: delete static_cast<RecObj*>(o); break;
    default: break;
    }
}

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
    v.tag = T_STRING;
    v.o = new StrObj(std::move(s));
    return v;
}

Value fromVariant(const Variant& v)
{
    Value r;
    switch (v.type) {
    case Variant::Empty: break;
    case Variant::Boolean: r.setBool(v.i != 0); break;
    case Variant::Integer: r.setInt(v.i, T_INT); break;
    case Variant::Long: r.setLong(v.i); break;
    case Variant::Single: r.setSingle(float(v.d)); break;
    case Variant::Double: r.setDouble(v.d); break;
    case Variant::String: r = makeString(v.s); break;
    }
    return r;
}

[[noreturn]] void raiseError(int code, std::string message)
{
    if (message.empty()) message = standardErrorText(code);
    throw RuntimeError{code, std::move(message)};
}

std::string standardErrorText(int code)
{
    switch (code) {
    case 3: return "Return without GoSub";
    case 5: return "Invalid procedure call or argument";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 10: return "This array is fixed or temporarily locked";
    case 11: return "Division by zero";
    case 13: return "Type mismatch";
    case 14: return "Out of string space";
    case 20: return "Resume without error";
    case 28: return "Out of stack space";
    case 48: return "Error in loading DLL";
    case 52: return "Bad file name or number";
    case 53: return "File not found";
    case 54: return "Bad file mode";
    case 55: return "File already open";
    case 62: return "Input past end of file";
    case 70: return "Permission denied";
    case 75: return "Path/File access error";
    case 449: return "Argument not optional";
    case 453: return "Specified DLL function not found";
    default: return "Application-defined or object-defined error";
    }
}

// Parses a number the way Val does, but the whole text must be a number.
static bool parseNumber(const std::string& s, double& out)
{
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '&' && (p[1] == 'H' || p[1] == 'h' || p[1] == 'O' || p[1] == 'o')) {
        char* end;
        long long v = std::strtoll(p + 2, &end, (p[1] == 'H' || p[1] == 'h') ? 16 : 8);
        if (end == p + 2) return false;
        while (*end == ' ') ++end;
        if (*end) return false;
        out = double(v <= 0xFFFF ? int16_t(v) : int32_t(v));
        return true;
    }
    if (!*p) return false;
    char* end;
    out = std::strtod(p, &end);
    if (end == p) return false;
    while (*end == ' ' || *end == '\t') ++end;
    // strtod reads "inf" and "nan"; BASIC does not
    if (*end || std::isnan(out) || std::isinf(out)) {
        if (*end) return false;
        for (const char* q = p; q < end; ++q)
            if (std::isalpha(static_cast<unsigned char>(*q)) && *q != 'e' && *q != 'E') return false;
    }
    return true;
}

static int32_t roundToLong(double d)
{
    if (!(d > -2147483648.5 && d < 2147483647.5)) raiseError(ERR_OVERFLOW);
    // banker's rounding, as BASIC's conversions do
    return int32_t(std::nearbyint(d));
}

int32_t toLong(const Value& v)
{
    switch (v.tag) {
    case T_BOOL: case T_BYTE: case T_INT: case T_LONG: return v.i;
    case T_SINGLE: return roundToLong(v.f);
    case T_DOUBLE: case T_DATE: return roundToLong(v.d);
    case T_EMPTY: return 0;
    case T_STRING: {
        const std::string& s = v.s();
        std::string l;
        for (char c : s) l += char(std::tolower(static_cast<unsigned char>(c)));
        if (l == "true") return -1;
        if (l == "false") return 0;
        double d;
        if (!parseNumber(s, d)) raiseError(ERR_TYPE_MISMATCH);
        return roundToLong(d);
    }
    case T_REF: return toLong(loadRef(v));
    default: raiseError(ERR_TYPE_MISMATCH);
    }
}

int32_t toInt(const Value& v)
{
    int32_t x = toLong(v);
    if (x < -32768 || x > 32767) raiseError(ERR_OVERFLOW);
    return x;
}

double toDouble(const Value& v)
{
    switch (v.tag) {
    case T_BOOL: case T_BYTE: case T_INT: case T_LONG: return v.i;
    case T_SINGLE: return v.f;
    case T_DOUBLE: case T_DATE: return v.d;
    case T_EMPTY: return 0;
    case T_STRING: {
        double d;
        std::string l;
        for (char c : v.s()) l += char(std::tolower(static_cast<unsigned char>(c)));
        if (l == "true") return -1;
        if (l == "false") return 0;
        if (!parseNumber(v.s(), d)) raiseError(ERR_TYPE_MISMATCH);
        return d;
    }
    case T_REF: return toDouble(loadRef(v));
    default: raiseError(ERR_TYPE_MISMATCH);
    }
}

float toSingle(const Value& v)
{
    if (v.tag == T_SINGLE) return v.f;
    double d = toDouble(v);
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) raiseError(ERR_OVERFLOW);
    return float(d);
}

bool toBool(const Value& v)
{
    switch (v.tag) {
    case T_BOOL: case T_BYTE: case T_INT: case T_LONG: return v.i != 0;
    case T_SINGLE: return v.f != 0;
    case T_DOUBLE: case T_DATE: return v.d != 0;
    case T_EMPTY: return false;
    default: return toDouble(v) != 0;
    }
}

static std::string formatDouble(double d, int digits)
{
    if (d == 0) return "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    std::string s = buf;
    // "1e+20" -> "1E+20"
    for (char& c : s) if (c == 'e') c = 'E';
    auto e = s.find('E');
    if (e != std::string::npos) {
        // BASIC writes the exponent with at least two digits and no leading zeros beyond
        std::string mant = s.substr(0, e), ex = s.substr(e + 1);
        char sign = ex[0];
        std::string digitsOnly = ex.substr(1);
        while (digitsOnly.size() > 2 && digitsOnly[0] == '0') digitsOnly.erase(0, 1);
        s = mant + "E" + sign + digitsOnly;
    }
    // "0.5" stays; BASIC writes ".5"? We keep the leading zero for clarity.
    return s;
}

static std::string formatDate(double d)
{
    // days since 1899-12-30
    double days = std::floor(d);
    double frac = d - days;
    long long secs = std::llround(frac * 86400.0);
    if (secs >= 86400) { secs -= 86400; days += 1; }
    std::time_t t = std::time_t((days - 25569.0) * 86400.0);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    if (frac == 0) std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    else if (days == 0) std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secs / 3600, secs / 60 % 60, secs % 60);
    else std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02lld:%02lld:%02lld", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       secs / 3600, secs / 60 % 60, secs % 60);
    return buf;
}

std::string toStr(const Value& v)
{
    switch (v.tag) {
    case T_STRING: return v.s();
    case T_BOOL: return v.i ? "True" : "False";
    case T_BYTE: case T_INT: case T_LONG: return std::to_string(v.i);
    case T_SINGLE: return formatDouble(v.f, 7);
    case T_DOUBLE: return formatDouble(v.d, 15);
    case T_DATE: return formatDate(v.d);
    case T_EMPTY: case T_ERRVAL: return "";
    case T_REF: return toStr(loadRef(v));
    default: raiseError(ERR_TYPE_MISMATCH);
    }
}

std::string formatNumber(const Value& v)
{
    std::string s = toStr(v);
    if (v.tag >= T_BYTE && v.tag <= T_DOUBLE && !s.empty() && s[0] != '-') s.insert(s.begin(), ' ');
    return s;
}

Value defaultValue(const VarInfo& info)
{
    Value v;
    if (info.isArray) {
        ArrayShape sh{info.type, info.fixLen, info.rec, 0, false};
        return makeArray(sh, nullptr, nullptr, SIZE_MAX);
    }
    switch (info.type) {
    case T_BOOL: case T_BYTE: case T_INT: case T_LONG: v.setInt(0, info.type); break;
    case T_SINGLE: v.setSingle(0); break;
    case T_DOUBLE: v.setDouble(0); break;
    case T_DATE: v.setDouble(0); v.tag = T_DATE; break;
    case T_STRING: v = makeString(std::string(size_t(info.fixLen), ' ')); break;
    case T_RECORD: {
        auto* r = new RecObj(info.rec);
        for (const FieldDef& f : info.rec->fields) {
            VarInfo fi;
            fi.type = f.type;
            fi.fixLen = f.fixLen;
            fi.rec = f.rec;
            if (f.count) {
                ArrayShape sh{f.type, f.fixLen, f.rec, 1, true};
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
    default: break;
    }
    return v;
}

Value convertTo(const Value& v, VType t, int fixLen, const TypeDef* rec)
{
    Value r;
    switch (t) {
    case T_BOOL: r.setBool(toBool(v)); break;
    case T_BYTE: {
        int32_t x = toLong(v);
        if (x < 0 || x > 255) raiseError(ERR_OVERFLOW);
        r.setInt(x, T_BYTE);
        break;
    }
    case T_INT: r.setInt(toInt(v), T_INT); break;
    case T_LONG: r.setLong(toLong(v)); break;
    case T_SINGLE: r.setSingle(toSingle(v)); break;
    case T_DOUBLE: r.setDouble(toDouble(v)); break;
    case T_DATE: r.setDouble(toDouble(v)); r.tag = T_DATE; break;
    case T_STRING: {
        if (v.tag == T_STRING && !fixLen) return v;
        std::string s = toStr(v);
        if (fixLen) s.resize(size_t(fixLen), ' ');
        r = makeString(std::move(s));
        break;
    }
    case T_RECORD:
        if (v.tag != T_RECORD || (rec && static_cast<RecObj*>(v.o)->def != rec)) raiseError(ERR_TYPE_MISMATCH);
        return deepCopy(v);
    case T_ARRAY:
        if (v.tag != T_ARRAY) raiseError(ERR_TYPE_MISMATCH);
        return deepCopy(v);
    case T_VARIANT:
    case T_EMPTY:
        if (v.tag == T_REF) return loadRef(v);
        return v;
    default:
        raiseError(ERR_TYPE_MISMATCH);
    }
    return r;
}

// Storage that references may still point into: an array's elements
// replaced by ReDim, Erase or an assignment.  It is freed when the last run
// of any engine on this thread ends, never while a macro could hold a
// ByRef element of it.
namespace {
thread_local std::vector<std::vector<unsigned char>> g_deadRaw;
thread_local std::vector<std::vector<Value>> g_deadVals;
thread_local int g_runs = 0;
}

void retireStorage(ArrObj* a)
{
    if (!a->raw.empty()) g_deadRaw.push_back(std::move(a->raw));
    if (!a->vals.empty()) g_deadVals.push_back(std::move(a->vals));
    a->raw = {};
    a->vals = {};
}

void enterRun() { ++g_runs; }

void leaveRun()
{
    if (--g_runs == 0) {
        std::vector<std::vector<Value>> vals;
        vals.swap(g_deadVals);
        g_deadRaw.clear();
    }
}

// A fixed array field of a record keeps its storage when the record is
// assigned: the elements are copied into it (the shapes are those of the
// one field definition), so references to them stay valid.
static void copyElements(Value& dst, const Value& src)
{
    auto* d = static_cast<ArrObj*>(dst.o);
    const auto* s = static_cast<const ArrObj*>(src.o);
    if (src.tag != T_ARRAY || d->raw.size() != s->raw.size() || d->vals.size() != s->vals.size())
        raiseError(ERR_TYPE_MISMATCH);
    std::copy(s->raw.begin(), s->raw.end(), d->raw.begin());
    for (size_t k = 0; k < d->vals.size(); ++k) {
        if (d->vals[k].tag == T_RECORD) assignInPlace(d->vals[k], s->vals[k]);
        else d->vals[k] = deepCopy(s->vals[k]);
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
        if (dst.o == src.o) return;
        auto* d = static_cast<RecObj*>(dst.o);
        auto* s = static_cast<RecObj*>(src.o);
        for (size_t k = 0; k < d->fields.size(); ++k) {
            Value& df = d->fields[k];
            if (df.tag == T_ARRAY && static_cast<ArrObj*>(df.o)->fixedSize) copyElements(df, s->fields[k]);
            else if (df.tag == T_RECORD || df.tag == T_ARRAY) assignInPlace(df, s->fields[k]);
            else df = s->fields[k];
        }
        return;
    }
    if (dst.tag == T_ARRAY) {
        if (src.tag != T_ARRAY) raiseError(ERR_TYPE_MISMATCH);
        if (dst.o == src.o) return;
        auto* d = static_cast<ArrObj*>(dst.o);
        auto* s = static_cast<ArrObj*>(src.o);
        if (d->et != T_VARIANT && (d->et != s->et || d->rec != s->rec)) raiseError(ERR_TYPE_MISMATCH);
        if (d->fixedSize) raiseError(ERR_FIXED_ARRAY);
        Value copy = deepCopy(src);
        auto* c = static_cast<ArrObj*>(copy.o);
        if (d->et == T_VARIANT && c->isRaw()) {
            // a Variant array keeps Values
            c->vals.reserve(c->n);
            for (size_t k = 0; k < c->n; ++k) c->vals.push_back(loadRaw(c->rawAt(k), c->et));
            c->raw.clear();
        }
        retireStorage(d);
        d->ndim = c->ndim;
        std::memcpy(d->lbound, c->lbound, sizeof d->lbound);
        std::memcpy(d->count, c->count, sizeof d->count);
        d->n = c->n;
        d->raw.swap(c->raw);
        d->vals.swap(c->vals);
        return;
    }
    dst = (src.tag == T_RECORD || src.tag == T_ARRAY) ? deepCopy(src) : src;
}

Value deepCopy(const Value& v)
{
    if (v.tag == T_ARRAY) {
        auto* a = static_cast<ArrObj*>(v.o);
        auto* c = new ArrObj();
        c->et = a->et;
        c->fixLen = a->fixLen;
        c->rec = a->rec;
        c->ndim = a->ndim;
        std::memcpy(c->lbound, a->lbound, sizeof a->lbound);
        std::memcpy(c->count, a->count, sizeof a->count);
        c->n = a->n;
        c->raw = a->raw;
        c->vals.reserve(a->vals.size());
        for (const Value& e : a->vals) c->vals.push_back(deepCopy(e));
        Value r;
        r.tag = T_ARRAY;
        r.o = c;
        return r;
    }
    if (v.tag == T_RECORD) {
        auto* a = static_cast<RecObj*>(v.o);
        auto* c = new RecObj(a->def);
        c->fields.reserve(a->fields.size());
        for (const Value& e : a->fields) c->fields.push_back(deepCopy(e));
        Value r;
        r.tag = T_RECORD;
        r.o = c;
        return r;
    }
    return v;
}

Value makeArray(const ArrayShape& sh, const int32_t* lo, const int32_t* hi, size_t memoryLimit)
{
    auto* a = new ArrObj();
    Value r;
    r.tag = T_ARRAY;
    r.o = a;
    a->et = sh.et == T_EMPTY ? T_VARIANT : sh.et;
    a->fixLen = sh.fixLen;
    a->rec = sh.rec;
    a->fixedSize = sh.fixedSize;
    if (sh.ndim <= 0) return r;
    size_t n = 1;
    for (int d = 0; d < sh.ndim; ++d) {
        if (int64_t(hi[d]) < int64_t(lo[d])) raiseError(ERR_SUBSCRIPT);
        size_t c = size_t(int64_t(hi[d]) - int64_t(lo[d]) + 1);
        if (c > memoryLimit || n > memoryLimit / c) raiseError(ERR_OUT_OF_MEMORY);
        n *= c;
        a->lbound[d] = lo[d];
        a->count[d] = int32_t(c);
    }
    size_t each = a->isRaw() ? size_t(rawSize(a->et)) : sizeof(Value) + (a->et == T_STRING ? size_t(a->fixLen) : 0);
    if (n > memoryLimit / each) raiseError(ERR_OUT_OF_MEMORY);
    a->ndim = sh.ndim;
    a->n = n;
    try {
        if (a->isRaw()) {
            a->raw.assign(n * size_t(rawSize(a->et)), 0);
        } else {
            VarInfo ei;
            ei.type = a->et;
            ei.fixLen = a->fixLen;
            ei.rec = a->rec;
            Value def = a->et == T_RECORD ? Value() : defaultValue(ei);
            a->vals.reserve(n);
            for (size_t k = 0; k < n; ++k) a->vals.push_back(a->et == T_RECORD ? defaultValue(ei) : def);
        }
    } catch (const std::bad_alloc&) {
        raiseError(ERR_OUT_OF_MEMORY);
    }
    return r;
}

Value* elementSlot(ArrObj* a, const Value* idx, int n, size_t& k)
{
    if (n != a->ndim) raiseError(ERR_SUBSCRIPT);
    // first index varies fastest, as BASIC lays arrays out
    size_t off = 0, stride = 1;
    for (int d = 0; d < n; ++d) {
        int32_t i = idx[d].tag == T_LONG ? idx[d].i : toLong(idx[d]);
        int64_t rel = int64_t(i) - a->lbound[d];
        if (rel < 0 || rel >= a->count[d]) raiseError(ERR_SUBSCRIPT);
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
    case T_BYTE: v.setInt(*static_cast<const uint8_t*>(p), T_BYTE); break;
    case T_BOOL: v.setInt(*static_cast<const int16_t*>(p) ? -1 : 0, T_BOOL); break;
    case T_INT: v.setInt(*static_cast<const int16_t*>(p), T_INT); break;
    case T_LONG: { int32_t x; std::memcpy(&x, p, 4); v.setLong(x); break; }
    case T_SINGLE: { float x; std::memcpy(&x, p, 4); v.setSingle(x); break; }
    case T_DOUBLE: { double x; std::memcpy(&x, p, 8); v.setDouble(x); break; }
    case T_DATE: { double x; std::memcpy(&x, p, 8); v.setDouble(x); v.tag = T_DATE; break; }
    default: break;
    }
    return v;
}

void storeRaw(void* p, VType et, const Value& v)
{
    switch (et) {
    case T_BYTE: {
        int32_t x = toLong(v);
        if (x < 0 || x > 255) raiseError(ERR_OVERFLOW);
        *static_cast<uint8_t*>(p) = uint8_t(x);
        break;
    }
    case T_BOOL: *static_cast<int16_t*>(p) = toBool(v) ? -1 : 0; break;
    case T_INT: *static_cast<int16_t*>(p) = int16_t(toInt(v)); break;
    case T_LONG: { int32_t x = toLong(v); std::memcpy(p, &x, 4); break; }
    case T_SINGLE: { float x = toSingle(v); std::memcpy(p, &x, 4); break; }
    case T_DOUBLE: case T_DATE: { double x = toDouble(v); std::memcpy(p, &x, 8); break; }
    default: break;
    }
}

Value loadRef(const Value& ref)
{
    if (ref.et & 0x80) return loadRaw(ref.p, VType(ref.et & 0x7F));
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
    if (et == T_VARIANT) {
        *slot = (v.tag == T_ARRAY || v.tag == T_RECORD) ? deepCopy(v) : v;
        return;
    }
    if (et == T_RECORD || et == T_ARRAY) {
        assignInPlace(*slot, v);
        return;
    }
    const TypeDef* rec = slot->tag == T_RECORD ? static_cast<RecObj*>(slot->o)->def : nullptr;
    *slot = convertTo(v, et, ref.fixLen, rec);
}

void layoutType(TypeDef& t)
{
    size_t off = 0, align = 1;
    for (FieldDef& f : t.fields) {
        size_t sz, al;
        switch (f.type) {
        case T_BYTE: sz = 1; al = 1; break;
        case T_BOOL: case T_INT: sz = 2; al = 2; break;
        case T_LONG: case T_SINGLE: sz = 4; al = 4; break;
        case T_DOUBLE: case T_DATE: sz = 8; al = 8; break;
        case T_STRING:
            if (f.fixLen) { sz = size_t(f.fixLen); al = 1; }
            else { sz = sizeof(char*); al = alignof(char*); }
            break;
        case T_RECORD: sz = f.rec->size; al = f.rec->align; break;
        default: sz = 16; al = 8; break; // a Variant: opaque to C
        }
        size_t n = f.count ? size_t(f.count) : 1;
        off = (off + al - 1) / al * al;
        f.offset = off;
        off += sz * n;
        if (al > align) align = al;
    }
    t.size = (off + align - 1) / align * align;
    t.align = align;
}

// Generic operators: the Variant rules.  Integers stay Long when they fit,
// else become Double; a String meets a number as a number.
static bool isIntTag(uint8_t t) { return t >= T_EMPTY && t <= T_LONG; }
static bool isNumTag(uint8_t t) { return t <= T_DATE; }

int compareValues(const Value& a, const Value& b)
{
    if (a.tag == T_STRING && b.tag == T_STRING) {
        int c = a.s().compare(b.s());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.tag == T_STRING && b.tag == T_EMPTY) return a.s().empty() ? 0 : 1;
    if (b.tag == T_STRING && a.tag == T_EMPTY) return b.s().empty() ? 0 : -1;
    double x = toDouble(a), y = toDouble(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

Value genericArith(int op, const Value& a, const Value& b)
{
    Value r;
    switch (op) {
    case TK_AMP:
        return makeString(toStr(a) + toStr(b));
    case TK_EQ: r.setBool(compareValues(a, b) == 0); return r;
    case TK_NE: r.setBool(compareValues(a, b) != 0); return r;
    case TK_LT: r.setBool(compareValues(a, b) < 0); return r;
    case TK_LE: r.setBool(compareValues(a, b) <= 0); return r;
    case TK_GT: r.setBool(compareValues(a, b) > 0); return r;
    case TK_GE: r.setBool(compareValues(a, b) >= 0); return r;
    case TK_LIKE: r.setBool(likeMatch(toStr(a), toStr(b))); return r;
    case TK_NOT: {
        int32_t x = toLong(a);
        if (a.tag == T_BOOL) r.setBool(!x);
        else r.setInt(~x, a.tag == T_INT ? T_INT : T_LONG);
        return r;
    }
    case TK_AND: case TK_OR: case TK_XOR: case TK_EQV: case TK_IMP: {
        int32_t x = toLong(a), y = toLong(b), z;
        switch (op) {
        case TK_AND: z = x & y; break;
        case TK_OR: z = x | y; break;
        case TK_XOR: z = x ^ y; break;
        case TK_EQV: z = ~(x ^ y); break;
        default: z = ~x | y; break;
        }
        if (a.tag == T_BOOL && b.tag == T_BOOL) r.setBool(z != 0);
        else r.setLong(z);
        return r;
    }
    default:
        break;
    }
    if (op == TK_PLUS && a.tag == T_STRING && b.tag == T_STRING) return makeString(a.s() + b.s());
    if (op == TK_MINUS && a.tag == T_EMPTY && b.tag == T_EMPTY) { r.setInt(0, T_INT); return r; }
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
    case TK_PLUS: case TK_MINUS: case TK_STAR: {
        if (ints) {
            int64_t x = a.tag == T_EMPTY ? 0 : a.i, y = b.tag == T_EMPTY ? 0 : b.i;
            int64_t z = op == TK_PLUS ? x + y : op == TK_MINUS ? x - y : x * y;
            bool bothSmall = a.tag <= T_INT && b.tag <= T_INT;
            if (a.tag == T_BYTE && b.tag == T_BYTE && z >= 0 && z <= 255) r.setInt(int32_t(z), T_BYTE);
            else if (bothSmall && z >= -32768 && z <= 32767) r.setInt(int32_t(z), T_INT);
            else if (z >= INT32_MIN && z <= INT32_MAX) r.setLong(int32_t(z));
            else r.setDouble(double(z));
            return r;
        }
        double x = toDouble(a), y = toDouble(b);
        r.setDouble(op == TK_PLUS ? x + y : op == TK_MINUS ? x - y : x * y);
        // a date moved by a number is a date; two dates apart are days
        if ((a.tag == T_DATE || b.tag == T_DATE) && op != TK_STAR && !(op == TK_MINUS && a.tag == T_DATE && b.tag == T_DATE))
            r.tag = T_DATE;
        return r;
    }
    case TK_SLASH: {
        double y = toDouble(b);
        if (y == 0) raiseError(toDouble(a) == 0 ? ERR_OVERFLOW : ERR_DIV_ZERO);
        r.setDouble(toDouble(a) / y);
        return r;
    }
    case TK_BSLASH: case TK_MOD: {
        int32_t x = toLong(a), y = toLong(b);
        if (y == 0) raiseError(ERR_DIV_ZERO);
        if (x == INT32_MIN && y == -1) {
            if (op == TK_MOD) { r.setLong(0); return r; }
            raiseError(ERR_OVERFLOW);
        }
        r.setLong(op == TK_MOD ? x % y : x / y);
        if (a.tag <= T_INT && b.tag <= T_INT) r.tag = T_INT;
        return r;
    }
    case TK_CARET: {
        double z = std::pow(toDouble(a), toDouble(b));
        if (std::isnan(z)) raiseError(ERR_ILLEGAL_CALL);
        if (std::isinf(z)) raiseError(ERR_OVERFLOW);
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
    auto matchOne = [&](size_t& pj, char c) -> bool {
        char pc = p[pj];
        if (pc == '?') { ++pj; return true; }
        if (pc == '#') { ++pj; return std::isdigit(static_cast<unsigned char>(c)) != 0; }
        if (pc == '[') {
            size_t k = pj + 1;
            bool neg = k < p.size() && p[k] == '!';
            if (neg) ++k;
            bool hit = false;
            while (k < p.size() && p[k] != ']') {
                if (k + 2 < p.size() && p[k + 1] == '-' && p[k + 2] != ']') {
                    if (c >= p[k] && c <= p[k + 2]) hit = true;
                    k += 3;
                } else {
                    if (c == p[k]) hit = true;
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
        if (starP == std::string::npos) return false;
        pi = starP;
        si = ++starS;
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

} // namespace vtbeng
