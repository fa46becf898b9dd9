// Binary and random access: Get, Put, Seek and Loc.
//
// Get and Put move a variable's bytes: numbers in their little-endian C
// layout (Byte 1, Integer and Boolean 2, Long and Single 4, Double and Date
// 8 bytes), a fixed-length string as its bytes, a variable-length string as
// its current length (in a Random file after a 2-byte length), a record as
// its fields one after the other without padding, an array as its elements.
// A Variant variable, element or field moves as 2 bytes of its VarType and
// then its value (a String with a 2-byte length), so that Get gives back
// the type that Put wrote.  Positions count from 1: bytes in
// a Binary file, records of Len bytes in a Random file.  Reading past the
// end gives zero bytes.
#include "blib.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace vtbeng::lib {

namespace {

static_assert(std::endian::native == std::endian::little, "Get and Put write the C layout as little-endian");

const int ERR_BAD_RECORD_LENGTH = 59;
const int ERR_BAD_RECORD_NUMBER = 63;

OpenFile* randomFile(State& S, const Value& num)
{
    OpenFile* f = findFile(S, toLong(num));
    if (!f)
        raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    if (f->mode != 32 && f->mode != 4)
        raiseError(ERR_BAD_FILE_MODE);
    return f;
}

// Sets the position for a Get or Put: the given one, else where the file
// is; answers it.
off_t positionFor(OpenFile* f, const Value& pos)
{
    off_t at;
    if (pos.tag == T_ERRVAL) {
        at = ftello(f->fp);
    } else {
        int32_t p = toLong(pos);
        if (p < 1)
            raiseError(ERR_BAD_RECORD_NUMBER);
        at = f->mode == 4 ? off_t(p - 1) * f->recLen : off_t(p - 1);
    }
    if (at < 0 || fseeko(f->fp, at, SEEK_SET) != 0)
        raiseError(ERR_BAD_RECORD_NUMBER);
    return at;
}

// After a Get or Put the file stands after the bytes moved, in a Random file
// at the next record; the next read or write sets the position again.
void positionAfter(OpenFile* f, off_t start)
{
    off_t at = f->mode == 4 ? start + f->recLen : ftello(f->fp);
    fseeko(f->fp, at, SEEK_SET);
}

VType heldType(const Value& v, VType declared)
{
    if (declared != T_VARIANT && declared != T_EMPTY)
        return declared;
    return VType(v.tag);
}

void writeBytes(std::string& out, const Value& v, VType t, int fixLen, bool random, size_t limit);

// VarType codes of the values a Variant written to a file can hold
int fileVarType(VType t)
{
    switch (t) {
    case T_EMPTY:
        return 0;
    case T_INT:
        return 2;
    case T_LONG:
        return 3;
    case T_SINGLE:
        return 4;
    case T_DOUBLE:
        return 5;
    case T_DATE:
        return 7;
    case T_STRING:
        return 8;
    case T_BOOL:
        return 11;
    case T_BYTE:
        return 17;
    default:
        return -1;
    }
}

void writeVariant(std::string& out, const Value& v, size_t limit)
{
    int code = fileVarType(VType(v.tag));
    if (code < 0)
        raiseError(ERR_TYPE_MISMATCH);
    uint16_t c = uint16_t(code);
    out.append(reinterpret_cast<const char*>(&c), 2);
    writeBytes(out, v, VType(v.tag), 0, true, limit);
}

void writeArray(std::string& out, const ArrObj* a, bool random, size_t limit)
{
    if (a->isRaw()) {
        out.append(reinterpret_cast<const char*>(a->raw.data()), a->n * size_t(rawSize(a->et)));
        return;
    }
    for (const Value& e : a->vals) {
        if (a->et == T_VARIANT)
            writeVariant(out, e, limit);
        else
            writeBytes(out, e, heldType(e, a->et), a->fixLen, random, limit);
    }
}

void writeBytes(std::string& out, const Value& v, VType t, int fixLen, bool random, size_t limit)
{
    if (out.size() > limit)
        raiseError(ERR_OUT_OF_MEMORY);
    if (int sz = rawSize(t)) {
        uint64_t buf = 0;
        storeRaw(&buf, t, v);
        out.append(reinterpret_cast<const char*>(&buf), size_t(sz));
        return;
    }
    switch (t) {
    case T_EMPTY:
        return;
    case T_STRING: {
        std::string s = toStr(v);
        if (fixLen) {
            s.resize(size_t(fixLen), ' ');
        } else if (random) {
            if (s.size() > 0xFFFF)
                raiseError(ERR_BAD_RECORD_LENGTH);
            uint16_t n = uint16_t(s.size());
            out.append(reinterpret_cast<const char*>(&n), 2);
        }
        out += s;
        return;
    }
    case T_RECORD: {
        if (v.tag != T_RECORD)
            raiseError(ERR_TYPE_MISMATCH);
        auto* r = static_cast<const RecObj*>(v.o);
        for (size_t k = 0; k < r->fields.size(); ++k) {
            const FieldDef& fd = r->def->fields[k];
            const Value& fv = r->fields[k];
            if (fd.count)
                writeArray(out, static_cast<const ArrObj*>(fv.o), random, limit);
            else if (fd.type == T_VARIANT)
                writeVariant(out, fv, limit);
            else
                writeBytes(out, fv, heldType(fv, fd.type), fd.fixLen, random, limit);
        }
        return;
    }
    case T_ARRAY:
        if (v.tag != T_ARRAY)
            raiseError(ERR_TYPE_MISMATCH);
        writeArray(out, static_cast<const ArrObj*>(v.o), random, limit);
        return;
    default:
        raiseError(ERR_TYPE_MISMATCH, std::string("Put cannot write a ") + typeName(t));
    }
}

// Reads bytes of a Get; past the end of the file they are zero.
struct ByteReader {
    std::FILE* fp;
    size_t count = 0;
    void read(void* p, size_t n)
    {
        size_t got = std::fread(p, 1, n, fp);
        if (got < n)
            std::memset(static_cast<char*>(p) + got, 0, n - got);
        count += n;
    }
};

void readInto(ByteReader& in, Value& slot, VType t, int fixLen, bool random);

void readVariant(ByteReader& in, Value& slot)
{
    uint16_t code = 0;
    in.read(&code, 2);
    static const VType types[] = {T_EMPTY, T_INT, T_LONG, T_SINGLE, T_DOUBLE, T_DATE, T_STRING, T_BOOL, T_BYTE};
    for (VType t : types) {
        if (fileVarType(t) != code)
            continue;
        if (t == T_EMPTY)
            slot = Value();
        else
            readInto(in, slot, t, 0, true);
        return;
    }
    raiseError(ERR_TYPE_MISMATCH);
}

void readArray(ByteReader& in, ArrObj* a, bool random)
{
    if (a->isRaw()) {
        in.read(a->raw.data(), a->n * size_t(rawSize(a->et)));
        return;
    }
    for (Value& e : a->vals) {
        if (a->et == T_VARIANT)
            readVariant(in, e);
        else
            readInto(in, e, heldType(e, a->et), a->fixLen, random);
    }
}

void readInto(ByteReader& in, Value& slot, VType t, int fixLen, bool random)
{
    if (int sz = rawSize(t)) {
        uint64_t buf = 0;
        in.read(&buf, size_t(sz));
        slot = loadRaw(&buf, t);
        return;
    }
    switch (t) {
    case T_STRING: {
        size_t n;
        if (fixLen) {
            n = size_t(fixLen);
        } else if (random) {
            uint16_t len = 0;
            in.read(&len, 2);
            n = len;
        } else {
            n = slot.tag == T_STRING ? slot.s().size() : 0;
        }
        std::string s(n, '\0');
        if (n)
            in.read(s.data(), n);
        slot = makeString(std::move(s));
        return;
    }
    case T_RECORD: {
        if (slot.tag != T_RECORD)
            raiseError(ERR_TYPE_MISMATCH);
        auto* r = static_cast<RecObj*>(slot.o);
        for (size_t k = 0; k < r->fields.size(); ++k) {
            const FieldDef& fd = r->def->fields[k];
            Value& fv = r->fields[k];
            if (fd.count)
                readArray(in, static_cast<ArrObj*>(fv.o), random);
            else if (fd.type == T_VARIANT)
                readVariant(in, fv);
            else
                readInto(in, fv, heldType(fv, fd.type), fd.fixLen, random);
        }
        return;
    }
    case T_ARRAY:
        if (slot.tag != T_ARRAY)
            raiseError(ERR_TYPE_MISMATCH);
        readArray(in, static_cast<ArrObj*>(slot.o), random);
        return;
    case T_EMPTY:
        raiseError(ERR_TYPE_MISMATCH, "Get needs a variable of a known type: this Variant is Empty");
    default:
        raiseError(ERR_TYPE_MISMATCH, std::string("Get cannot read a ") + typeName(t));
    }
}

// Put #n, [pos], value: a[2] is a reference when the value is a variable.
void fPutFile(State& S, Value* a, int, Value&)
{
    OpenFile* f = randomFile(S, a[0]);
    bool random = f->mode == 4;
    std::string out;
    const Value& x = a[2];
    if (x.tag == T_REF) {
        VType et = VType(x.et & 0x7F);
        Value v = loadRef(x);
        if (et == T_VARIANT && v.tag != T_ARRAY)
            writeVariant(out, v, S.opt.memoryLimit);
        else
            writeBytes(out, v, heldType(v, et), x.fixLen, random, S.opt.memoryLimit);
    } else {
        writeBytes(out, x, VType(x.tag), 0, random, S.opt.memoryLimit);
    }
    if (random && out.size() > size_t(f->recLen))
        raiseError(ERR_BAD_RECORD_LENGTH);
    off_t start = positionFor(f, a[1]);
    if (!out.empty() && std::fwrite(out.data(), 1, out.size(), f->fp) != out.size())
        raiseError(ERR_PATH_ACCESS, "Cannot write to the file");
    positionAfter(f, start);
}

// Get #n, [pos], variable: a[2] is a reference to the variable.
void fGetFile(State& S, Value* a, int, Value&)
{
    OpenFile* f = randomFile(S, a[0]);
    bool random = f->mode == 4;
    off_t start = positionFor(f, a[1]);
    const Value& ref = a[2];
    ByteReader in {f->fp};
    VType et = VType(ref.et & 0x7F);
    if (ref.et & 0x80) {
        // an element of a numeric array: its own bytes
        in.read(ref.p, size_t(rawSize(et)));
    } else if (et == T_RECORD || et == T_ARRAY) {
        readInto(in, *static_cast<Value*>(ref.p), et, 0, random);
    } else {
        // the new value goes through the reference: its type and length hold
        Value v = loadRef(ref);
        if (et == T_VARIANT && v.tag != T_ARRAY)
            readVariant(in, v);
        else
            readInto(in, v, heldType(v, et), ref.fixLen, random);
        storeRef(ref, v);
    }
    if (random && in.count > size_t(f->recLen))
        raiseError(ERR_BAD_RECORD_LENGTH);
    positionAfter(f, start);
}

// Seek #n, pos
void fSeekFile(State& S, Value* a, int, Value&)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f)
        raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    int32_t p = lArg(a, 1);
    if (p < 1)
        raiseError(ERR_BAD_RECORD_NUMBER);
    off_t at = f->mode == 4 ? off_t(p - 1) * f->recLen : off_t(p - 1);
    std::fflush(f->fp);
    if (fseeko(f->fp, at, SEEK_SET) != 0)
        raiseError(ERR_BAD_RECORD_NUMBER);
}

// Seek(n): the position of the next read or write
void fSeek(State& S, Value* a, int, Value& r)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f)
        raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    off_t at = ftello(f->fp);
    r.setLong(int32_t(f->mode == 4 ? at / f->recLen + 1 : at + 1));
}

// Loc(n): a Random file's last record read or written, else the byte
// position (a sequential file counts in blocks of 128 bytes)
void fLoc(State& S, Value* a, int, Value& r)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f)
        raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    off_t at = ftello(f->fp);
    r.setLong(int32_t(f->mode == 4 ? at / f->recLen : f->mode == 32 ? at : at / 128));
}

const LibEntry binaryTable[] = {
    {"get#", fGetFile, 3, 3, T_VARIANT, 0},
    {"put#", fPutFile, 3, 3, T_VARIANT, 0},
    {"seek#", fSeekFile, 2, 2, T_VARIANT, 0},
    {"seek", fSeek, 1, 1, T_LONG, 0},
    {"loc", fLoc, 1, 1, T_LONG, 0},
};

} // namespace

std::span<const LibEntry> binaryFunctions()
{
    return binaryTable;
}

} // namespace vtbeng::lib
