// Values of the BASIC engine.
//
// A Value is 16 bytes: a payload and a tag.  Numbers live in the payload;
// strings, arrays and records are reference-counted heap objects.  Strings
// are shared and never changed in place except by an append to a string
// that only one value holds.  Arrays and records are shared only by the
// references that ByRef passing makes; an assignment (to a Variant too)
// and a ByVal argument copy them.  A ByRef element or field points into its
// array or record, which the call pins (State::pin) so that it outlives a
// new value given to its Variant; an array's replaced elements are kept
// only while it is pinned.
//
// Numeric arrays keep their elements as raw C data (int16 for Integer and
// Boolean, int32 for Long, float, double, int64 for Currency), so an
// element passed to a C function is a pointer into contiguous memory;
// other element types are Values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vtbeng {

// Types of variables, elements and fields.  The order of the numeric types
// is their order of promotion.
enum VType : uint8_t {
    T_EMPTY = 0, // Variant holding nothing
    T_BOOL,      // -1 or 0, stored in i
    T_BYTE,
    T_INT, // 16-bit, stored in i
    T_LONG,
    T_SINGLE, // stored in f
    T_DOUBLE,
    T_CURRENCY, // fixed point: the value times 10000 in c
    T_DATE,     // days since 1899-12-30 in d
    T_STRING,   // StrObj
    T_ARRAY,    // ArrObj
    T_RECORD,   // RecObj
    T_REF,      // a ByRef parameter: p points at storage of type et
    T_VARIANT,  // only as a declared type
    T_ERRVAL,   // missing Optional argument
    T_NULL,     // Variant holding Null: no valid data
    T_NOTHING,  // Variant holding the empty object reference
    T_NTYPES
};

const char* typeName(VType t);
inline bool isNumericType(VType t)
{
    return t >= T_BOOL && t <= T_DATE;
}
inline bool isHeapTag(uint8_t t)
{
    return t >= T_STRING && t <= T_RECORD;
}
// Element types kept raw in arrays and their size.
inline int rawSize(VType t)
{
    switch (t) {
    case T_BYTE:
        return 1;
    case T_BOOL:
    case T_INT:
        return 2;
    case T_LONG:
    case T_SINGLE:
        return 4;
    case T_DOUBLE:
    case T_CURRENCY:
    case T_DATE:
        return 8;
    default:
        return 0;
    }
}

struct Obj {
    int32_t rc = 1;
    uint8_t kind;
    explicit Obj(uint8_t k)
        : kind(k)
    {
    }
};

struct StrObj : Obj {
    std::string s;
    StrObj()
        : Obj(T_STRING)
    {
    }
    explicit StrObj(std::string v)
        : Obj(T_STRING)
        , s(std::move(v))
    {
    }
};

struct TypeDef;

struct Value {
    union {
        int32_t i;
        float f;
        double d;
        int64_t c;
        Obj* o;
        void* p;
    };
    uint8_t tag = T_EMPTY;
    uint8_t et = 0;      // T_REF: type of the storage p points at
    uint16_t fixLen = 0; // T_REF to a fixed-length string: its length

    Value()
        : d(0)
    {
    }
    Value(const Value& v)
        : d(v.d)
        , tag(v.tag)
        , et(v.et)
        , fixLen(v.fixLen)
    {
        if (isHeapTag(tag))
            ++o->rc;
    }
    Value(Value&& v) noexcept
        : d(v.d)
        , tag(v.tag)
        , et(v.et)
        , fixLen(v.fixLen)
    {
        v.tag = T_EMPTY;
    }
    // Assignments copy the 16 bytes at once (payload, tag and the rest),
    // read before the old value goes: v may live inside the object that
    // this value held.  Between two values that hold no object (numbers,
    // Empty, references) that copy is all there is, inline; the rest goes
    // out of line, so that the registers' copies stay small.
    Value& operator=(const Value& v)
    {
        if (!isHeapTag(tag) && !isHeapTag(v.tag)) {
            copyBits(v);
            return *this;
        }
        return assignShared(v);
    }
    Value& operator=(Value&& v) noexcept
    {
        if (!isHeapTag(tag)) {
            // nothing to free here: take v's bits, and v is left Empty
            if (this != &v) {
                copyBits(v);
                v.tag = T_EMPTY;
            }
            return *this;
        }
        return assignTaken(v);
    }
    ~Value() { release(); }

    void release()
    {
        if (isHeapTag(tag) && --o->rc == 0)
            freeObj(o);
        tag = T_EMPTY;
    }
    static void freeObj(Obj* o);
    // the assignments where an object is held on either side
    Value& assignShared(const Value& v);
    Value& assignTaken(Value& v) noexcept;

    // The payload and the tag word (tag, et, fixLen) are written and
    // copied 8 bytes at a time: a copy reads each half the way it was last
    // written, which the processor forwards from the store at once, where
    // a 16-byte read of a value just written in parts would wait for the
    // parts to reach the cache.
    void copyBits(const Value& v)
    {
        uint64_t lo, hi;
        std::memcpy(&lo, static_cast<const void*>(&v), 8);
        std::memcpy(&hi, reinterpret_cast<const unsigned char*>(&v) + 8, 8);
#if defined(__GNUC__) || defined(__clang__)
        // two moves, not joined again into one 16-byte move
        asm("" : "+r"(lo), "+r"(hi));
#endif
        std::memcpy(static_cast<void*>(this), &lo, 8);
        std::memcpy(reinterpret_cast<unsigned char*>(this) + 8, &hi, 8);
    }
    // i = v, the payload's other 4 bytes 0
    void putI(int32_t v)
    {
        uint64_t w = 0;
        std::memcpy(&w, &v, 4);
        std::memcpy(static_cast<void*>(this), &w, 8);
    }
    // tag = t with et and fixLen 0, which only a reference uses
    void putTag(uint8_t t)
    {
        uint64_t w = 0;
        std::memcpy(&w, &t, 1);
        std::memcpy(reinterpret_cast<unsigned char*>(this) + 8, &w, 8);
    }
    void setInt(int32_t v, uint8_t t)
    {
        if (isHeapTag(tag))
            release();
        putTag(t);
        putI(v);
    }
    void setLong(int32_t v)
    {
        setInt(v, T_LONG);
    }
    void setDouble(double v)
    {
        if (isHeapTag(tag))
            release();
        putTag(T_DOUBLE);
        d = v;
    }
    void setSingle(float v)
    {
        if (isHeapTag(tag))
            release();
        tag = T_SINGLE;
        d = 0;
        f = v;
    }
    void setBool(bool v)
    {
        setInt(v ? -1 : 0, T_BOOL);
    }
    void setCurrency(int64_t v)
    {
        if (isHeapTag(tag))
            release();
        tag = T_CURRENCY;
        c = v;
    }
    void setObj(Obj* obj)
    {
        release();
        tag = obj->kind;
        o = obj;
    }

    StrObj* str() const
    {
        return static_cast<StrObj*>(o);
    }
    const std::string& s() const
    {
        return static_cast<StrObj*>(o)->s;
    }
};

static_assert(sizeof(Value) == 16, "a Value is a payload and a tag");
static_assert(offsetof(Value, tag) == 8 && offsetof(Value, fixLen) == 10, "the tag word follows the payload");

// A user Type: fields in declaration order, their C layout for declared
// calls (natural alignment, as a C compiler lays out the same struct).
struct FieldDef {
    std::string name; // as declared
    std::string key;  // lower-case
    VType type;
    int fixLen = 0;               // String * n
    const TypeDef* rec = nullptr; // nested Type
    int count = 0;                // fixed array field: number of elements, 0 for a scalar
    int lbound = 0;               // fixed array field: lower bound
    size_t offset = 0;            // C layout
};

struct TypeDef {
    std::string name;
    std::vector<FieldDef> fields;
    size_t size = 0;
    size_t align = 1;
    int find(const std::string& key) const
    {
        for (size_t k = 0; k < fields.size(); ++k)
            if (fields[k].key == key)
                return int(k);
        return -1;
    }
};

struct RecObj : Obj {
    const TypeDef* def;
    std::vector<Value> fields;
    explicit RecObj(const TypeDef* d)
        : Obj(T_RECORD)
        , def(d)
    {
    }
};

struct ArrObj : Obj {
    VType et;       // element type
    int fixLen = 0; // element String * n
    const TypeDef* rec = nullptr;
    int ndim = 0; // 0: a dynamic array not yet dimensioned
    int32_t lbound[8] = {};
    int32_t count[8] = {};
    size_t n = 0;                   // number of elements
    std::vector<unsigned char> raw; // numeric elements
    std::vector<Value> vals;        // other elements
    bool fixedSize = false;         // Dim with bounds: ReDim refused
    // ByRef elements point into raw or vals: while any is pinned, storage
    // that ReDim, Erase or an assignment replaces waits here, and is freed
    // with the last pin.
    int32_t pins = 0;
    std::vector<std::vector<unsigned char>> retiredRaw;
    std::vector<std::vector<Value>> retiredVals;
    ArrObj()
        : Obj(T_ARRAY)
    {
    }
    bool isRaw() const { return rawSize(et) != 0; }
    void* rawAt(size_t k) { return raw.data() + k * rawSize(et); }
    // the dimensions, bounds and number of elements of another array
    void takeShape(const ArrObj& o)
    {
        ndim = o.ndim;
        std::memcpy(lbound, o.lbound, sizeof lbound);
        std::memcpy(count, o.count, sizeof count);
        n = o.n;
    }
};

// A number in raw storage, which holds it unaligned as C lays it out.
template<class T> T readRaw(const void* p)
{
    T x;
    std::memcpy(&x, p, sizeof x);
    return x;
}
template<class T> void writeRaw(void* p, T x)
{
    std::memcpy(p, &x, sizeof x);
}

// Reads and writes raw storage of a given type.
Value loadRaw(const void* p, VType et);

} // namespace vtbeng
