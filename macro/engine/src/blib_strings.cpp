// Strings: Len, Left, Mid, InStr, Replace, Split, Join, Val, Str, Hex ...,
// and the statements Mid(s, ...) = text, LSet and RSet.
#include "blib.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vtbeng::lib {

namespace {

// Len of a record: its fields one after the other without the padding a C
// layout puts between them, the size Put writes
size_t packedSize(const TypeDef* t)
{
    size_t n = 0;
    for (const FieldDef& f : t->fields) {
        // A raw size of 0 marks a type without a fixed raw form, which the last branch catches.
        size_t sz = size_t(rawSize(f.type));
        // A fixed-length string counts its full length and any other string counts 4.
        if (f.type == T_STRING)
            sz = f.fixLen ? size_t(f.fixLen) : 4;
        else if (f.type == T_RECORD)
            sz = packedSize(f.rec);
        else if (!sz)
            sz = 16; // a Variant
        // A count of 0 is a single field. An array of 3 strings of fixed length 10 adds 30, and a
        // plain variable-length string after it makes 34.
        n += sz * (f.count ? size_t(f.count) : 1);
    }
    return n;
}

void fLen(State&, Value* a, int, Value& r)
{
    // Text and records have lengths of their own; for other values it is the length of the text
    // they convert to.
    if (a[0].tag == T_STRING)
        r.setLong(int32_t(a[0].s().size()));
    else if (a[0].tag == T_EMPTY)
        r.setLong(0);
    else if (a[0].tag == T_RECORD)
        r.setLong(int32_t(packedSize(static_cast<RecObj*>(a[0].o)->def)));
    else
        r.setLong(int32_t(toStr(a[0]).size()));
}
void fLeft(State&, Value* a, int, Value& r)
{
    int32_t n = lArg(a, 1);
    // Tested before the cast, since a negative count would turn into a huge size_t. A count beyond
    // the end is harmless because substr stops there.
    if (n < 0)
        raiseError(ERR_ILLEGAL_CALL);
    std::string s = sArg(a, 0);
    r = makeString(s.substr(0, size_t(n)));
}
void fRight(State&, Value* a, int, Value& r)
{
    int32_t n = lArg(a, 1);
    if (n < 0)
        raiseError(ERR_ILLEGAL_CALL);
    std::string s = sArg(a, 0);
    // The whole text is returned first when n reaches its length; otherwise the subtraction would
    // wrap below zero.
    r = makeString(size_t(n) >= s.size() ? s : s.substr(s.size() - size_t(n)));
}
void fMid(State&, Value* a, int n, Value& r)
{
    std::string s = sArg(a, 0);
    int32_t start = lArg(a, 1);
    if (start < 1)
        raiseError(ERR_ILLEGAL_CALL);
    // A length left out becomes the largest Long, which substr cuts to the rest of the text.
    int32_t len = has(a, n, 2) ? lArg(a, 2) : INT32_MAX;
    if (len < 0)
        raiseError(ERR_ILLEGAL_CALL);
    // substr throws when its position lies beyond the end, so a start past the text is answered
    // with empty text here. Mid("abcdef", 3, 2) takes two characters from index 2, which is "cd".
    if (size_t(start) > s.size()) {
        r = makeString({});
        return;
    }
    r = makeString(s.substr(size_t(start - 1), size_t(len)));
}
void fInStr(State&, Value* a, int n, Value& r)
{
    // InStr([start,] s, find)
    int k = 0;
    size_t start = 1;
    // The start is optional at the front, so the type of the first argument decides: with three or
    // more arguments, a String there means that no start was given and the third is the compare
    // mode. Otherwise k moves the texts along by one.
    if (n >= 3 && a[0].tag != T_STRING) {
        k = 1;
        if (a[0].tag != T_ERRVAL)
            start = size_t(lArg(a, 0));
        if (start < 1)
            raiseError(ERR_ILLEGAL_CALL);
    }
    std::string s = sArg(a, k), f = sArg(a, k + 1);
    bool text = has(a, n, k + 2) && lArg(a, k + 2) == 1;
    // The position is found in the lowered copy and returned for the original, so lower() must
    // keep the length.
    if (text) {
        s = lower(s);
        f = lower(f);
    }
    // A start one past the end is still allowed, which lets an empty find text match there:
    // InStr(4, "abc", "") is 4.
    if (start > s.size() + 1) {
        r.setLong(0);
        return;
    }
    size_t p = s.find(f, start - 1);
    // Positions count from 1, which leaves 0 for not found.
    r.setLong(p == std::string::npos ? 0 : int32_t(p + 1));
}
void fInStrRev(State&, Value* a, int n, Value& r)
{
    std::string s = sArg(a, 0), f = sArg(a, 1);
    int32_t start = has(a, n, 2) ? lArg(a, 2) : -1;
    if (has(a, n, 3) && lArg(a, 3) == 1) {
        s = lower(s);
        f = lower(f);
    }
    size_t from = start < 0 ? std::string::npos : size_t(start - 1);
    size_t p = s.rfind(f, from);
    r.setLong(p == std::string::npos ? 0 : int32_t(p + 1));
}
void fLCase(State&, Value* a, int, Value& r)
{
    r = makeString(lower(sArg(a, 0)));
}
void fUCase(State&, Value* a, int, Value& r)
{
    std::string s = sArg(a, 0);
    // toupper is undefined for negative values other than EOF, hence the cast of each byte to
    // unsigned char.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    r = makeString(std::move(s));
}
void fLTrim(State&, Value* a, int, Value& r)
{
    std::string s = sArg(a, 0);
    // Only the blank is trimmed, tabs and line ends stay. Text of blanks alone has no first other
    // character and gives empty text.
    size_t p = s.find_first_not_of(' ');
    r = makeString(p == std::string::npos ? std::string() : s.substr(p));
}
void fRTrim(State&, Value* a, int, Value& r)
{
    std::string s = sArg(a, 0);
    size_t p = s.find_last_not_of(' ');
    r = makeString(p == std::string::npos ? std::string() : s.substr(0, p + 1));
}
void fTrim(State& S, Value* a, int n, Value& r)
{
    Value t;
    // The left-trimmed text goes into a value of its own, which then serves as the one-element
    // argument list for fRTrim.
    fLTrim(S, a, n, t);
    fRTrim(S, &t, 1, r);
}
void fSpace(State& S, Value* a, int, Value& r)
{
    int32_t n = lArg(a, 0);
    if (n < 0)
        raiseError(ERR_ILLEGAL_CALL);
    // The length is checked against the limit before the text is built, so an oversized request
    // allocates nothing.
    checkLength(S, size_t(n));
    r = makeString(std::string(size_t(n), ' '));
}
void fString(State& S, Value* a, int, Value& r)
{
    int32_t n = lArg(a, 0);
    if (n < 0)
        raiseError(ERR_ILLEGAL_CALL);
    checkLength(S, size_t(n));
    // The fill character is the first one of a text or the low byte of a number, so 321 gives the
    // same as 65. For empty text raiseError leaves the function; the blank after the comma only
    // gives the expression its type.
    char c = a[1].tag == T_STRING ? (a[1].s().empty() ? (raiseError(ERR_ILLEGAL_CALL), ' ') : a[1].s()[0])
                                  : char(lArg(a, 1));
    r = makeString(std::string(size_t(n), c));
}
void fChr(State&, Value* a, int, Value& r)
{
    int32_t c = lArg(a, 0);
    if (c < 0 || c > 255)
        raiseError(ERR_ILLEGAL_CALL);
    r = makeString(std::string(1, char(c)));
}
void fAsc(State&, Value* a, int, Value& r)
{
    std::string s = sArg(a, 0);
    if (s.empty())
        raiseError(ERR_ILLEGAL_CALL);
    // The cast to unsigned char gives bytes above 127 as 128 to 255 and not as negative numbers.
    r.setInt(static_cast<unsigned char>(s[0]), T_INT);
}
void fStr(State&, Value* a, int, Value& r)
{
    // Str keeps the older form of a fraction: no zero before the point
    Value v = a[0];
    // formatNumber gets a number in each case: text is converted first and Empty counts as 0.
    if (v.tag == T_STRING)
        v.setDouble(toDouble(v));
    else if (v.tag == T_EMPTY)
        v.setInt(0, T_INT);
    std::string s = formatNumber(v);
    // The sign place, a blank or a minus, is stepped over so that " 0.5" becomes " .5" and "-0.5"
    // becomes "-.5". A plain 0 has no point after it and stays.
    size_t sign = !s.empty() && (s[0] == ' ' || s[0] == '-') ? 1 : 0;
    if (s.compare(sign, 2, "0.") == 0)
        s.erase(sign, 1);
    r = makeString(std::move(s));
}
// Val: the longest number at the start of the text, blanks anywhere
// skipped: decimal with an exponent (E or D), &H hexadecimal, &O or &
// octal.  No number gives 0.
void fVal(State&, Value* a, int, Value& r)
{
    // Blanks go out first, so "1 2 3" reads as 123.
    std::string t;
    for (char c : sArg(a, 0))
        if (c != ' ' && c != '\t' && c != '\n')
            t += c;
    size_t q = 0;
    if (t.size() > 1 && t[0] == '&') {
        // Octal is the default after &, with or without the letter O: &17 is 15.
        int base = 8;
        q = 1;
        if (t[1] == 'H' || t[1] == 'h')
            base = 16;
        if (base == 16 || t[1] == 'O' || t[1] == 'o')
            q = 2;
        // Held in 64 bits so that going past 32 bits is seen before anything is lost.
        uint64_t v = 0;
        for (; q < t.size(); ++q) {
            // 99 is above both bases, so any other character ends the number, and so does an 8 in
            // octal.
            int d = std::isdigit(static_cast<unsigned char>(t[q])) ? t[q] - '0'
                : std::isxdigit(static_cast<unsigned char>(t[q]))
                ? std::toupper(static_cast<unsigned char>(t[q])) - 'A' + 10
                : 99;
            if (d >= base)
                break;
            v = v * uint64_t(base) + uint64_t(d);
            if (v > 0xFFFFFFFFu)
                raiseError(ERR_OVERFLOW);
        }
        // up to four hex digits the number is an Integer, so &HFFFF is -1
        r.setDouble(v <= 0xFFFF ? double(int16_t(v)) : double(int32_t(uint32_t(v))));
        return;
    }
    bool neg = false;
    // The sign is kept apart because from_chars does not accept a leading plus.
    if (q < t.size() && (t[q] == '+' || t[q] == '-'))
        neg = t[q++] == '-';
    std::string num;
    bool digits = false, point = false;
    for (; q < t.size(); ++q) {
        if (std::isdigit(static_cast<unsigned char>(t[q])))
            digits = true;
        else if (t[q] == '.' && !point)
            point = true;
        else
            break;
        num += t[q];
    }
    // An exponent counts only after a digit, and D is written as e for from_chars: "5D3" becomes
    // 5e3, which is 5000.
    if (digits && q < t.size() && std::strchr("eEdD", t[q])) {
        size_t e = q + 1;
        std::string ex = "e";
        if (e < t.size() && (t[e] == '+' || t[e] == '-'))
            ex += t[e++];
        size_t first = e;
        while (e < t.size() && std::isdigit(static_cast<unsigned char>(t[e])))
            ex += t[e++];
        // Without a digit after it the E is not part of the number, so "12E" is 12.
        if (e > first)
            num += ex;
    }
    double d = 0;
    // A lone point or no number at all skips the conversion and leaves 0.
    if (digits) {
        auto res = std::from_chars(num.data(), num.data() + num.size(), d);
        // too large is an overflow, too small is zero
        if (res.ec == std::errc::result_out_of_range && num.find("e-") == std::string::npos)
            raiseError(ERR_OVERFLOW);
        if (res.ec == std::errc::result_out_of_range)
            d = 0;
    }
    r.setDouble(neg ? -d : d);
}
// Replace(expression, find, replacement[, start[, count[, compare]]]): the
// text from start on, with at most count (-1: every) finds replaced.
void fReplace(State& S, Value* a, int n, Value& r)
{
    std::string s = sArg(a, 0), f = sArg(a, 1), w = sArg(a, 2);
    int32_t start = has(a, n, 3) ? lArg(a, 3) : 1;
    int32_t count = has(a, n, 4) ? lArg(a, 4) : -1;
    int32_t compare = has(a, n, 5) ? lArg(a, 5) : -1;
    if (start < 1 || count < -1 || compare < -1 || compare > 1)
        raiseError(ERR_ILLEGAL_CALL);
    // A start beyond the text leaves nothing to search or return; empty text ends here too, even
    // with start 1.
    if (size_t(start) > s.size()) {
        r = makeString({});
        return;
    }
    // The part before start is dropped from the result and not only from the search:
    // Replace("abcabc", "a", "x", 4) is "xbc".
    s.erase(0, size_t(start - 1));
    // An empty find text would match at the same place over and over, so it is answered before the
    // loop.
    if (f.empty() || count == 0) {
        r = makeString(std::move(s));
        return;
    }
    // a text compare finds in lower case and copies from the original
    const std::string hay = compare == 1 ? lower(s) : std::string(), needle = compare == 1 ? lower(f) : f;
    const std::string& in = compare == 1 ? hay : s;
    std::string out;
    size_t p = 0, q;
    // A count of -1 does not reach 0, so only the search ends the loop. It goes on behind each
    // find in the source and does not look at inserted text: "aaa" with "aa" replaced by "a" gives
    // "aa".
    while (count != 0 && (q = in.find(needle, p)) != std::string::npos) {
        out.append(s, p, q - p).append(w);
        // Checked on each round so that a growing result stops at the limit and not after the
        // whole loop.
        checkLength(S, out.size());
        p = q + f.size();
        if (count > 0)
            --count;
    }
    out.append(s, p, std::string::npos);
    checkLength(S, out.size());
    r = makeString(std::move(out));
}
void fStrComp(State&, Value* a, int n, Value& r)
{
    std::string x = sArg(a, 0), y = sArg(a, 1);
    if (has(a, n, 2) && lArg(a, 2) == 1) {
        x = lower(x);
        y = lower(y);
    }
    // compare promises only a sign, which is reduced to -1, 0 or 1. The order is by byte, so "B"
    // comes before "a" unless compare 1 lowers both.
    int c = x.compare(y);
    r.setInt(c < 0 ? -1 : c > 0 ? 1 : 0, T_INT);
}
void fStrReverse(State&, Value* a, int, Value& r)
{
    std::string s = sArg(a, 0);
    std::reverse(s.begin(), s.end());
    r = makeString(std::move(s));
}
// A one-dimensional array of n elements from lo; with none it still has
// one dimension, LBound lo and UBound lo - 1, as Split("") and Array() give.
void fSplit(State& S, Value* a, int n, Value& r)
{
    // Split(text[, delimiter[, limit[, compare]]]): at most limit parts (-1:
    // all), the last one holding the rest; compare 1 finds the delimiter
    // in any case
    std::string s = sArg(a, 0), d = has(a, n, 1) ? sArg(a, 1) : " ";
    int32_t limit = has(a, n, 2) ? lArg(a, 2) : -1;
    if (limit < -1)
        raiseError(ERR_ILLEGAL_CALL);
    bool text = has(a, n, 3) && lArg(a, 3) == 1;
    std::string hay = text ? lower(s) : s, needle = text ? lower(d) : d;
    std::vector<std::string> parts;
    // Empty text or a limit of 0 leaves parts empty and so gives an array without elements.
    if (!s.empty() && limit != 0) {
        if (d.empty())
            parts.push_back(s);
        else {
            size_t p = 0, q;
            // Stopping one short of the limit leaves the last place for the rest: "a,b,c" with
            // limit 2 gives "a" and "b,c".
            while ((limit < 0 || int32_t(parts.size()) < limit - 1) && (q = hay.find(needle, p)) != std::string::npos) {
                parts.push_back(s.substr(p, q - p));
                p = q + d.size();
            }
            // Runs even when nothing is left, so a delimiter at the end gives a last empty part.
            parts.push_back(s.substr(p));
        }
    }
    r = makeList(T_STRING, 0, parts.size(), S.opt.memoryLimit);
    auto* arr = static_cast<ArrObj*>(r.o);
    for (size_t k = 0; k < parts.size(); ++k)
        arr->vals[k] = makeString(parts[k]);
}
void fJoin(State& S, Value* a, int n, Value& r)
{
    if (a[0].tag != T_ARRAY)
        raiseError(ERR_TYPE_MISMATCH);
    auto* arr = static_cast<ArrObj*>(a[0].o);
    std::string d = has(a, n, 1) ? sArg(a, 1) : " ", out;
    for (size_t k = 0; k < arr->n; ++k) {
        if (k)
            out += d;
        // An array keeps its elements either as raw data, which must be loaded with the element
        // type, or as values in vals.
        out += arr->isRaw() ? toStr(loadRaw(arr->rawAt(k), arr->et)) : toStr(arr->vals[k]);
        checkLength(S, out.size());
    }
    r = makeString(std::move(out));
}
void fHex(State&, Value* a, int, Value& r)
{
    int32_t v = lArg(a, 0);
    char buf[16];
    // A negative Integer is cut to 16 bits, so -1 gives FFFF, while the same number as a Long
    // gives FFFFFFFF.
    std::snprintf(buf, sizeof buf, "%X", (a[0].tag == T_INT && v < 0) ? unsigned(uint16_t(v)) : unsigned(v));
    r = makeString(buf);
}
void fOct(State&, Value* a, int, Value& r)
{
    int32_t v = lArg(a, 0);
    // A 32-bit number has at most 11 octal digits, so the buffer holds it with its end mark.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%o", (a[0].tag == T_INT && v < 0) ? unsigned(uint16_t(v)) : unsigned(v));
    r = makeString(buf);
}

// Mid(s, start[, length]) = text: a[0] refers to s
void fMidSet(State&, Value* a, int n, Value&)
{
    Value cur = loadRef(a[0]);
    if (cur.tag == T_ARRAY || cur.tag == T_RECORD)
        raiseError(ERR_TYPE_MISMATCH);
    // The work is done on a copy that is stored back at the end, so an error on the way leaves the
    // variable as it was.
    std::string s = toStr(cur);
    int32_t start = lArg(a, 1);
    if (start < 1 || size_t(start) > s.size())
        raiseError(ERR_ILLEGAL_CALL);
    // The count is the least of this room, the text's length and the length given, which keeps the
    // variable's length unchanged: Mid(s, 5) = "xyz" on "abcdef" has room for 2 and gives
    // "abcdxy".
    size_t room = s.size() - size_t(start - 1);
    std::string text = sArg(a, 3);
    size_t count = std::min(room, text.size());
    // The text has a fixed place at a[3], so a length left out still takes up a[2].
    if (has(a, n, 2)) {
        int32_t len = lArg(a, 2);
        if (len < 0)
            raiseError(ERR_ILLEGAL_CALL);
        count = std::min(count, size_t(len));
    }
    s.replace(size_t(start - 1), count, text, 0, count);
    storeRef(a[0], makeString(std::move(s)));
}

// LSet s = text (a[2] false) and RSet s = text (true): s keeps its length,
// text cut on the right or padded with spaces on the right (LSet) or the
// left (RSet).
void fLSetStmt(State&, Value* a, int, Value&)
{
    Value cur = loadRef(a[0]);
    if (cur.tag == T_ARRAY || cur.tag == T_RECORD)
        raiseError(ERR_TYPE_MISMATCH);
    // Only the length of the old text matters. With "12345" in the variable, "ab" becomes "ab" and
    // three blanks for LSet, or three blanks and "ab" for RSet.
    size_t len = toStr(cur).size();
    std::string text = sArg(a, 1);
    if (text.size() > len)
        text.resize(len);
    else if (toBool(a[2]))
        text.insert(0, len - text.size(), ' ');
    else
        text.append(len - text.size(), ' ');
    storeRef(a[0], makeString(std::move(text)));
}

// The statements have names ending in "=", which keeps the assignment "mid=" apart from the
// function "mid".
const LibEntry stringsTable[] = {
    {"len", fLen, 1, 1, T_LONG, 0},
    {"left", fLeft, 2, 2, T_STRING, 0},
    {"right", fRight, 2, 2, T_STRING, 0},
    {"mid", fMid, 2, 3, T_STRING, 0},
    {"instr", fInStr, 2, 4, T_LONG, 0},
    {"instrrev", fInStrRev, 2, 4, T_LONG, 0},
    {"lcase", fLCase, 1, 1, T_STRING, 0},
    {"ucase", fUCase, 1, 1, T_STRING, 0},
    {"ltrim", fLTrim, 1, 1, T_STRING, 0},
    {"rtrim", fRTrim, 1, 1, T_STRING, 0},
    {"trim", fTrim, 1, 1, T_STRING, 0},
    {"space", fSpace, 1, 1, T_STRING, 0},
    {"string", fString, 2, 2, T_STRING, 0},
    {"chr", fChr, 1, 1, T_STRING, 0},
    {"asc", fAsc, 1, 1, T_INT, 0},
    {"str", fStr, 1, 1, T_STRING, 0},
    {"val", fVal, 1, 1, T_DOUBLE, 0},
    {"replace", fReplace, 3, 6, T_STRING, 0},
    {"strcomp", fStrComp, 2, 3, T_INT, 0},
    {"strreverse", fStrReverse, 1, 1, T_STRING, 0},
    {"split", fSplit, 1, 4, T_VARIANT, 0},
    {"join", fJoin, 1, 2, T_STRING, 0},
    {"hex", fHex, 1, 1, T_STRING, 0},
    {"oct", fOct, 1, 1, T_STRING, 0},
    {"mid=", fMidSet, 4, 4, T_VARIANT, 0},
    {"lset=", fLSetStmt, 3, 3, T_VARIANT, 0},
};

} // namespace

std::span<const LibEntry> stringsFunctions()
{
    return stringsTable;
}

} // namespace vtbeng::lib
