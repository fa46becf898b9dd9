// Library functions of the BASIC engine: strings, math, conversions, dates,
// arrays, files and the host's dialogs.
//
// Each function takes its arguments in registers (a missing Optional
// argument is tagged T_ERRVAL) and leaves its result in ret.  Names carry
// no "$": Left$ and Left are the same function.
#include "blex.h"
#include "bstate.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <bit>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace vtbeng {

OpenFile* findFile(State& S, int n);

namespace {

bool has(const Value* a, int n, int k) { return k < n && a[k].tag != T_ERRVAL; }

std::string sArg(const Value* a, int k) { return toStr(a[k]); }
int32_t lArg(const Value* a, int k) { return toLong(a[k]); }
double dArg(const Value* a, int k) { return toDouble(a[k]); }

void checkLength(State& S, size_t n)
{
    if (n > S.opt.memoryLimit) raiseError(ERR_STRING_SPACE);
}

std::string lower(std::string s)
{
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ---- strings

// Len of a record: its fields one after the other without the padding a C
// layout puts between them, the size Put writes
size_t packedSize(const TypeDef* t)
{
    size_t n = 0;
    for (const FieldDef& f : t->fields) {
        size_t sz;
        switch (f.type) {
        case T_BYTE: sz = 1; break;
        case T_BOOL: case T_INT: sz = 2; break;
        case T_LONG: case T_SINGLE: sz = 4; break;
        case T_DOUBLE: case T_DATE: sz = 8; break;
        case T_STRING: sz = f.fixLen ? size_t(f.fixLen) : 4; break;
        case T_RECORD: sz = packedSize(f.rec); break;
        default: sz = 16; break;
        }
        n += sz * (f.count ? size_t(f.count) : 1);
    }
    return n;
}

void fLen(State&, Value* a, int, Value& r)
{
    if (a[0].tag == T_STRING) r.setLong(int32_t(a[0].s().size()));
    else if (a[0].tag == T_EMPTY) r.setLong(0);
    else if (a[0].tag == T_RECORD) r.setLong(int32_t(packedSize(static_cast<RecObj*>(a[0].o)->def)));
    else r.setLong(int32_t(toStr(a[0]).size()));
}
void fLeft(State&, Value* a, int, Value& r)
{
    int32_t n = lArg(a, 1);
    if (n < 0) raiseError(ERR_ILLEGAL_CALL);
    std::string s = sArg(a, 0);
    r = makeString(s.substr(0, size_t(n)));
}
void fRight(State&, Value* a, int, Value& r)
{
    int32_t n = lArg(a, 1);
    if (n < 0) raiseError(ERR_ILLEGAL_CALL);
    std::string s = sArg(a, 0);
    r = makeString(size_t(n) >= s.size() ? s : s.substr(s.size() - size_t(n)));
}
void fMid(State&, Value* a, int n, Value& r)
{
    std::string s = sArg(a, 0);
    int32_t start = lArg(a, 1);
    if (start < 1) raiseError(ERR_ILLEGAL_CALL);
    int32_t len = has(a, n, 2) ? lArg(a, 2) : INT32_MAX;
    if (len < 0) raiseError(ERR_ILLEGAL_CALL);
    if (size_t(start) > s.size()) { r = makeString({}); return; }
    r = makeString(s.substr(size_t(start - 1), size_t(len)));
}
void fInStr(State&, Value* a, int n, Value& r)
{
    // InStr([start,] s, find)
    int k = 0;
    size_t start = 1;
    if (n >= 3 && a[0].tag != T_STRING) {
        k = 1;
        if (a[0].tag != T_ERRVAL) start = size_t(lArg(a, 0));
        if (start < 1) raiseError(ERR_ILLEGAL_CALL);
    }
    std::string s = sArg(a, k), f = sArg(a, k + 1);
    bool text = has(a, n, k + 2) && lArg(a, k + 2) == 1;
    if (text) { s = lower(s); f = lower(f); }
    if (start > s.size() + 1) { r.setLong(0); return; }
    size_t p = s.find(f, start - 1);
    r.setLong(p == std::string::npos ? 0 : int32_t(p + 1));
}
void fInStrRev(State&, Value* a, int n, Value& r)
{
    std::string s = sArg(a, 0), f = sArg(a, 1);
    int32_t start = has(a, n, 2) ? lArg(a, 2) : -1;
    if (has(a, n, 3) && lArg(a, 3) == 1) { s = lower(s); f = lower(f); }
    size_t from = start < 0 ? std::string::npos : size_t(start - 1);
    size_t p = s.rfind(f, from);
    r.setLong(p == std::string::npos ? 0 : int32_t(p + 1));
}
void fLCase(State&, Value* a, int, Value& r) { r = makeString(lower(sArg(a, 0))); }
void fUCase(State&, Value* a, int, Value& r)
{
    std::string s = sArg(a, 0);
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    r = makeString(std::move(s));
}
void fLTrim(State&, Value* a, int, Value& r)
{
    std::string s = sArg(a, 0);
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
    fLTrim(S, a, n, t);
    fRTrim(S, &t, 1, r);
}
void fSpace(State& S, Value* a, int, Value& r)
{
    int32_t n = lArg(a, 0);
    if (n < 0) raiseError(ERR_ILLEGAL_CALL);
    checkLength(S, size_t(n));
    r = makeString(std::string(size_t(n), ' '));
}
void fString(State& S, Value* a, int, Value& r)
{
    int32_t n = lArg(a, 0);
    if (n < 0) raiseError(ERR_ILLEGAL_CALL);
    checkLength(S, size_t(n));
    char c = a[1].tag == T_STRING ? (a[1].s().empty() ? (raiseError(ERR_ILLEGAL_CALL), ' ') : a[1].s()[0]) : char(lArg(a, 1));
    r = makeString(std::string(size_t(n), c));
}
void fChr(State&, Value* a, int, Value& r)
{
    int32_t c = lArg(a, 0);
    if (c < 0 || c > 255) raiseError(ERR_ILLEGAL_CALL);
    r = makeString(std::string(1, char(c)));
}
void fAsc(State&, Value* a, int, Value& r)
{
    std::string s = sArg(a, 0);
    if (s.empty()) raiseError(ERR_ILLEGAL_CALL);
    r.setInt(static_cast<unsigned char>(s[0]), T_INT);
}
void fStr(State&, Value* a, int, Value& r)
{
    // Str keeps the older form of a fraction: no zero before the point
    Value v = a[0];
    if (v.tag == T_STRING) v.setDouble(toDouble(v));
    else if (v.tag == T_EMPTY) v.setInt(0, T_INT);
    std::string s = formatNumber(v);
    size_t sign = !s.empty() && (s[0] == ' ' || s[0] == '-') ? 1 : 0;
    if (s.compare(sign, 2, "0.") == 0) s.erase(sign, 1);
    r = makeString(std::move(s));
}
// Val: the longest number at the start of the text, blanks anywhere
// skipped: decimal with an exponent (E or D), &H hexadecimal, &O or &
// octal.  No number gives 0.
void fVal(State&, Value* a, int, Value& r)
{
    std::string t;
    for (char c : sArg(a, 0))
        if (c != ' ' && c != '\t' && c != '\n') t += c;
    size_t q = 0;
    if (t.size() > 1 && t[0] == '&') {
        int base = 8;
        q = 1;
        if (t[1] == 'H' || t[1] == 'h') base = 16;
        if (base == 16 || t[1] == 'O' || t[1] == 'o') q = 2;
        uint64_t v = 0;
        for (; q < t.size(); ++q) {
            int d = std::isdigit(static_cast<unsigned char>(t[q])) ? t[q] - '0'
                  : std::isxdigit(static_cast<unsigned char>(t[q])) ? std::toupper(static_cast<unsigned char>(t[q])) - 'A' + 10 : 99;
            if (d >= base) break;
            v = v * uint64_t(base) + uint64_t(d);
            if (v > 0xFFFFFFFFu) raiseError(ERR_OVERFLOW);
        }
        // up to four hex digits the number is an Integer, so &HFFFF is -1
        r.setDouble(v <= 0xFFFF ? double(int16_t(v)) : double(int32_t(uint32_t(v))));
        return;
    }
    bool neg = false;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) neg = t[q++] == '-';
    std::string num;
    bool digits = false, point = false;
    for (; q < t.size(); ++q) {
        if (std::isdigit(static_cast<unsigned char>(t[q]))) digits = true;
        else if (t[q] == '.' && !point) point = true;
        else break;
        num += t[q];
    }
    if (digits && q < t.size() && std::strchr("eEdD", t[q])) {
        size_t e = q + 1;
        std::string ex = "e";
        if (e < t.size() && (t[e] == '+' || t[e] == '-')) ex += t[e++];
        size_t first = e;
        while (e < t.size() && std::isdigit(static_cast<unsigned char>(t[e]))) ex += t[e++];
        if (e > first) num += ex;
    }
    double d = 0;
    if (digits) {
        auto res = std::from_chars(num.data(), num.data() + num.size(), d);
        // too large is an overflow, too small is zero
        if (res.ec == std::errc::result_out_of_range && num.find("e-") == std::string::npos) raiseError(ERR_OVERFLOW);
        if (res.ec == std::errc::result_out_of_range) d = 0;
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
    if (start < 1 || count < -1 || compare < -1 || compare > 1) raiseError(ERR_ILLEGAL_CALL);
    if (size_t(start) > s.size()) { r = makeString({}); return; }
    s.erase(0, size_t(start - 1));
    if (f.empty() || count == 0) { r = makeString(std::move(s)); return; }
    // a text compare finds in lower case and copies from the original
    const std::string hay = compare == 1 ? lower(s) : std::string(), needle = compare == 1 ? lower(f) : f;
    const std::string& in = compare == 1 ? hay : s;
    std::string out;
    size_t p = 0, q;
    while (count != 0 && (q = in.find(needle, p)) != std::string::npos) {
        out.append(s, p, q - p).append(w);
        checkLength(S, out.size());
        p = q + f.size();
        if (count > 0) --count;
    }
    out.append(s, p, std::string::npos);
    checkLength(S, out.size());
    r = makeString(std::move(out));
}
void fStrComp(State&, Value* a, int n, Value& r)
{
    std::string x = sArg(a, 0), y = sArg(a, 1);
    if (has(a, n, 2) && lArg(a, 2) == 1) { x = lower(x); y = lower(y); }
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
    if (limit < -1) raiseError(ERR_ILLEGAL_CALL);
    bool text = has(a, n, 3) && lArg(a, 3) == 1;
    std::string hay = text ? lower(s) : s, needle = text ? lower(d) : d;
    std::vector<std::string> parts;
    if (!s.empty() && limit != 0) {
        if (d.empty()) parts.push_back(s);
        else {
            size_t p = 0, q;
            while ((limit < 0 || int32_t(parts.size()) < limit - 1) && (q = hay.find(needle, p)) != std::string::npos) {
                parts.push_back(s.substr(p, q - p));
                p = q + d.size();
            }
            parts.push_back(s.substr(p));
        }
    }
    r = makeList(T_STRING, 0, parts.size(), S.opt.memoryLimit);
    auto* arr = static_cast<ArrObj*>(r.o);
    for (size_t k = 0; k < parts.size(); ++k) arr->vals[k] = makeString(parts[k]);
}
void fJoin(State& S, Value* a, int n, Value& r)
{
    if (a[0].tag != T_ARRAY) raiseError(ERR_TYPE_MISMATCH);
    auto* arr = static_cast<ArrObj*>(a[0].o);
    std::string d = has(a, n, 1) ? sArg(a, 1) : " ", out;
    for (size_t k = 0; k < arr->n; ++k) {
        if (k) out += d;
        out += arr->isRaw() ? toStr(loadRaw(arr->rawAt(k), arr->et)) : toStr(arr->vals[k]);
        checkLength(S, out.size());
    }
    r = makeString(std::move(out));
}
void fHex(State&, Value* a, int, Value& r)
{
    int32_t v = lArg(a, 0);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", (a[0].tag == T_INT && v < 0) ? unsigned(uint16_t(v)) : unsigned(v));
    r = makeString(buf);
}
void fOct(State&, Value* a, int, Value& r)
{
    int32_t v = lArg(a, 0);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%o", (a[0].tag == T_INT && v < 0) ? unsigned(uint16_t(v)) : unsigned(v));
    r = makeString(buf);
}

// Format(value, pattern).  A pattern is up to three sections split by ";"
// (positive, negative, zero).  Number sections: 0 a digit always shown, #
// a digit shown when significant, "." the decimal point, "," between digit
// places thousands groups, % a percentage, E+ E- a power of ten; other
// characters, "\x" and "quoted text" are shown as they are.  Numbers round
// half away from zero on their 15-digit decimal form (unlike CInt and
// Round, which round half to even).  Date sections: yyyy yy y q mmmm mmm mm m
// dddd ddd dd d ww w hh h nn n ss s AM/PM am/pm A/P a/p; m after h or before
// s is the minute.  The named formats Fixed, Standard, Percent, Scientific,
// General Number, Yes/No, True/False, On/Off and the date and time names.
void civilOf(double serial, int& y, int& m, int& d);
int weekdayOf(double serial, int firstDay);

namespace fmt {

// |v| rounded half away from zero to `decimals` places of its 15-digit
// decimal form: integer digits ("0" when none) and exactly `decimals`
// fraction digits.
void roundedDigits(double v, int decimals, std::string& ip, std::string& fp)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string mant;
    for (const char* c = buf; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9') mant += *c;
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // digits d[0..] with the decimal point after `point` digits
    int point = exp + 1;
    std::string d = mant;
    if (point < 0) { d.insert(0, size_t(-point), '0'); point = 0; }
    if (int(d.size()) < point + decimals + 1) d.append(size_t(point + decimals + 1 - int(d.size())), '0');
    int keep = point + decimals;
    bool up = d[size_t(keep)] >= '5';
    d.resize(size_t(keep));
    for (int k = keep - 1; up && k >= 0; --k) {
        if (d[size_t(k)] == '9') d[size_t(k)] = '0';
        else { ++d[size_t(k)]; up = false; }
    }
    if (up) { d.insert(d.begin(), '1'); ++point; }
    ip = d.substr(0, size_t(point));
    fp = d.substr(size_t(point));
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
}

std::vector<std::string> sections(const std::string& pat)
{
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t k = 0; k < pat.size(); ++k) {
        char c = pat[k];
        if (c == '"') quoted = !quoted;
        if (c == '\\' && !quoted && k + 1 < pat.size()) { out.back() += pat.substr(k, 2); ++k; continue; }
        if (c == ';' && !quoted) { out.emplace_back(); continue; }
        out.back() += c;
    }
    return out;
}

// One piece of a section: a format character, or literal text.
struct Piece {
    bool literal;
    std::string text;
};

std::vector<Piece> pieces(const std::string& sec)
{
    std::vector<Piece> out;
    auto lit = [&](const std::string& t) {
        if (!out.empty() && out.back().literal) out.back().text += t;
        else out.push_back({true, t});
    };
    for (size_t k = 0; k < sec.size(); ++k) {
        char c = sec[k];
        if (c == '\\' && k + 1 < sec.size()) { lit(sec.substr(++k, 1)); continue; }
        if (c == '"') {
            size_t e = sec.find('"', k + 1);
            if (e == std::string::npos) e = sec.size();
            lit(sec.substr(k + 1, e - k - 1));
            k = e;
            continue;
        }
        out.push_back({false, std::string(1, c)});
    }
    return out;
}

std::string number(double v, const std::string& sec, bool withSign)
{
    std::vector<Piece> ps = pieces(sec);
    int intZeros = 0, decimals = 0, decZeros = 0, expDigits = -1;
    bool dot = false, group = false, percent = false, expPlus = false;
    int first = -1, last = -1;
    for (size_t k = 0; k < ps.size(); ++k) {
        if (ps[k].literal) continue;
        char c = ps[k].text[0];
        if (expDigits >= 0) {
            if (c == '0' || c == '#') { ++expDigits; last = int(k); }
            continue;
        }
        if (c == '0' || c == '#') {
            if (first < 0) first = int(k);
            last = int(k);
            if (dot) { ++decimals; if (c == '0') decZeros = decimals; }
            else if (c == '0') ++intZeros;
        } else if (c == '.' && !dot) {
            dot = true;
            if (first < 0) first = int(k);
            last = int(k);
        } else if (c == ',' && first >= 0 && !dot) {
            group = true;
        } else if (c == '%') {
            percent = true;
        } else if ((c == 'E' || c == 'e') && k + 1 < ps.size() && !ps[k + 1].literal &&
                   (ps[k + 1].text == "+" || ps[k + 1].text == "-")) {
            expPlus = ps[k + 1].text == "+";
            expDigits = 0;
            ++k;
        }
    }
    if (percent) v *= 100;
    int exponent = 0;
    if (expDigits >= 0 && v != 0) {
        int intPlaces = 0;
        for (const Piece& pc : ps) {
            if (pc.literal) continue;
            if (pc.text == ".") break;
            if (pc.text == "0" || pc.text == "#") ++intPlaces;
            if (pc.text == "E" || pc.text == "e") break;
        }
        exponent = int(std::floor(std::log10(std::fabs(v)))) - (std::max(intPlaces, 1) - 1);
        v /= std::pow(10.0, exponent);
        std::string ip, fp;
        roundedDigits(v, decimals, ip, fp);
        if (int(ip.size()) > std::max(intPlaces, 1)) { ++exponent; v /= 10; }
    }
    std::string ip, fp;
    roundedDigits(v, decimals, ip, fp);
    while (int(fp.size()) > decZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
    if (ip == "0" && intZeros == 0) ip.clear();
    while (int(ip.size()) < intZeros) ip.insert(ip.begin(), '0');
    if (group)
        for (int k = int(ip.size()) - 3; k > 0; k -= 3) ip.insert(size_t(k), ",");
    bool negative = v < 0 && (ip.find_first_not_of("0,") != std::string::npos || fp.find_first_not_of('0') != std::string::npos);
    std::string num = ip + (dot ? "." + fp : std::string());
    if (expDigits >= 0) {
        std::string e = std::to_string(std::abs(exponent));
        while (int(e.size()) < expDigits) e.insert(e.begin(), '0');
        num += std::string("E") + (exponent < 0 ? "-" : expPlus ? "+" : "") + e;
    }
    // literals before the first digit place, the number, literals after
    std::string out = withSign && negative ? "-" : "";
    bool placed = false;
    for (size_t k = 0; k < ps.size(); ++k) {
        if (first >= 0 && int(k) >= first && int(k) <= last) {
            if (!placed) { out += num; placed = true; }
            continue;
        }
        if (ps[k].literal) out += ps[k].text;
        else if (ps[k].text != ",") out += ps[k].text;
    }
    if (!placed) out += num;
    return out;
}

const char* const monthNames[] = {"January", "February", "March", "April", "May", "June", "July",
                                  "August", "September", "October", "November", "December"};
const char* const dayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string twoDigits(int v) { char b[16]; std::snprintf(b, sizeof b, "%02d", v); return b; }

std::string date(double serial, const std::string& sec)
{
    int y, m, d;
    civilOf(serial, y, m, d);
    long long secs = std::llround((serial - std::floor(serial)) * 86400.0);
    if (secs >= 86400) { secs -= 86400; civilOf(serial + 1, y, m, d); }
    int hh = int(secs / 3600), nn = int(secs / 60 % 60), ss = int(secs % 60);
    int wd = weekdayOf(serial, 1);
    int doy = int(serialOf(y, m, d) - serialOf(y, 1, 1)) + 1;
    std::vector<Piece> ps = pieces(sec);
    // group runs of one letter into tokens
    struct Tok { bool literal; std::string t; };
    std::vector<Tok> toks;
    for (size_t k = 0; k < ps.size(); ++k) {
        if (ps[k].literal) { toks.push_back({true, ps[k].text}); continue; }
        std::string low = lower(ps[k].text);
        std::string rest;
        for (size_t j = k; j < ps.size() && !ps[j].literal; ++j) rest += ps[j].text;
        std::string lr = lower(rest);
        if (lr.rfind("am/pm", 0) == 0 || lr.rfind("a/p", 0) == 0) {
            size_t len = lr.rfind("am/pm", 0) == 0 ? 5 : 3;
            toks.push_back({false, rest.substr(0, len)});
            k += len - 1;
            continue;
        }
        char c = low[0];
        if (std::strchr("ymdhnsqw", c)) {
            std::string t(1, c);
            while (k + 1 < ps.size() && !ps[k + 1].literal && lower(ps[k + 1].text)[0] == c) { t += c; ++k; }
            toks.push_back({false, t});
        } else {
            toks.push_back({true, ps[k].text});
        }
    }
    bool twelve = false;
    for (const Tok& t : toks)
        if (!t.literal && (lower(t.t) == "am/pm" || lower(t.t) == "a/p")) twelve = true;
    std::string out;
    for (size_t k = 0; k < toks.size(); ++k) {
        const Tok& t = toks[k];
        if (t.literal) { out += t.t; continue; }
        const std::string& x = t.t;
        if (x[0] == 'm' && x.size() <= 2) {
            // a minute after an hour or before a second
            bool minute = false;
            for (size_t j = k; j-- > 0;) if (!toks[j].literal) { minute = toks[j].t[0] == 'h'; break; }
            for (size_t j = k + 1; !minute && j < toks.size(); ++j) if (!toks[j].literal) { minute = toks[j].t[0] == 's'; break; }
            if (minute) { out += x.size() == 2 ? twoDigits(nn) : std::to_string(nn); continue; }
        }
        int h12 = hh % 12 == 0 ? 12 : hh % 12;
        std::string lx = lower(x);
        if (lx == "am/pm") out += hh < 12 ? (x[0] == 'a' ? "am" : "AM") : (x[0] == 'a' ? "pm" : "PM");
        else if (lx == "a/p") out += hh < 12 ? (x[0] == 'a' ? "a" : "A") : (x[0] == 'a' ? "p" : "P");
        else if (x == "yyyy" || (x.size() > 4 && x[0] == 'y')) out += std::to_string(y);
        else if (x == "yy" || x == "yyy") out += twoDigits(y % 100);
        else if (x == "y") out += std::to_string(doy);
        else if (x == "q") out += std::to_string((m - 1) / 3 + 1);
        else if (x == "m") out += std::to_string(m);
        else if (x == "mm") out += twoDigits(m);
        else if (x == "mmm") out += std::string(monthNames[m - 1]).substr(0, 3);
        else if (x[0] == 'm') out += monthNames[m - 1];
        else if (x == "d") out += std::to_string(d);
        else if (x == "dd") out += twoDigits(d);
        else if (x == "ddd") out += std::string(dayNames[wd - 1]).substr(0, 3);
        else if (x[0] == 'd') out += dayNames[wd - 1];
        else if (x == "h") out += std::to_string(twelve ? h12 : hh);
        else if (x[0] == 'h') out += twoDigits(twelve ? h12 : hh);
        else if (x == "n") out += std::to_string(nn);
        else if (x[0] == 'n') out += twoDigits(nn);
        else if (x == "s") out += std::to_string(ss);
        else if (x[0] == 's') out += twoDigits(ss);
        else if (x == "w") out += std::to_string(wd);
        else if (x == "ww") out += std::to_string((doy - 1 + weekdayOf(serialOf(y, 1, 1), 1) - 1) / 7 + 1);
        else out += x;
    }
    return out;
}

bool isDatePattern(const std::string& sec)
{
    bool digits = false, dateChars = false;
    for (const Piece& p : pieces(sec)) {
        if (p.literal) continue;
        char c = char(std::tolower(static_cast<unsigned char>(p.text[0])));
        if (c == '0' || c == '#') digits = true;
        if (std::strchr("ymdhnsqw", c)) dateChars = true;
    }
    return dateChars && !digits;
}

} // namespace fmt

void fFormat(State&, Value* a, int n, Value& r)
{
    std::string pat = has(a, n, 1) ? sArg(a, 1) : std::string();
    if (pat.empty()) { r = makeString(toStr(a[0])); return; }
    std::string lp = lower(pat);
    static const std::pair<const char*, const char*> named[] = {
        {"fixed", "0.00"}, {"standard", "#,##0.00"}, {"percent", "0.00%"}, {"scientific", "0.00E+00"},
        {"long date", "dddd, mmmm d, yyyy"}, {"medium date", "dd-mmm-yy"}, {"short date", "yyyy-mm-dd"},
        {"long time", "h:nn:ss AM/PM"}, {"medium time", "hh:nn AM/PM"}, {"short time", "hh:nn"},
    };
    for (const auto& [name, p] : named)
        if (lp == name) pat = p;
    if (lp == "general number" || lp == "general date") { r = makeString(toStr(a[0])); return; }
    if (lp == "yes/no" || lp == "true/false" || lp == "on/off") {
        bool t = toDouble(a[0]) != 0;
        r = makeString(lp == "yes/no" ? (t ? "Yes" : "No") : lp == "on/off" ? (t ? "On" : "Off") : (t ? "True" : "False"));
        return;
    }
    if (a[0].tag == T_STRING) {
        // a text that is no number comes back as it is
        try {
            toDouble(a[0]);
        } catch (const RuntimeError&) {
            r = makeString(a[0].s());
            return;
        }
    }
    std::vector<std::string> secs = fmt::sections(pat);
    double v = dArg(a, 0);
    if (fmt::isDatePattern(secs[0])) {
        r = makeString(fmt::date(v, secs[0]));
        return;
    }
    if (v < 0 && secs.size() > 1 && !secs[1].empty()) r = makeString(fmt::number(-v, secs[1], false));
    else if (v == 0 && secs.size() > 2 && !secs[2].empty()) r = makeString(fmt::number(v, secs[2], false));
    else r = makeString(fmt::number(v, secs[0], true));
}

// ---- conversions and math
void fCInt(State&, Value* a, int, Value& r) { r.setInt(toInt(a[0]), T_INT); }
void fCLng(State&, Value* a, int, Value& r) { r.setLong(toLong(a[0])); }
void fCSng(State&, Value* a, int, Value& r) { r.setSingle(toSingle(a[0])); }
void fCDbl(State&, Value* a, int, Value& r) { r.setDouble(toDouble(a[0])); }
void fCCur(State&, Value* a, int, Value& r) { r.setCurrency(toCurrency(a[0])); }
void fCStr(State&, Value* a, int, Value& r) { r = makeString(toStr(a[0])); }
void fCBool(State&, Value* a, int, Value& r) { r = convertTo(a[0], T_BOOL); }
void fCByte(State&, Value* a, int, Value& r) { r = convertTo(a[0], T_BYTE); }
void fCVar(State&, Value* a, int, Value& r) { r = a[0]; }
void fCDate(State&, Value* a, int, Value& r) { r.setDouble(toDouble(a[0])); r.tag = T_DATE; }
void keepType(const Value& src, double d, Value& r)
{
    if (src.tag >= T_BOOL && src.tag <= T_LONG) r.setInt(int32_t(d), src.tag == T_BOOL ? uint8_t(T_INT) : src.tag);
    else if (src.tag == T_SINGLE) r.setSingle(float(d));
    else if (src.tag == T_CURRENCY) r.setCurrency(currencyFromDouble(d));
    else r.setDouble(d);
}
// Int, Fix, Abs and Round answer a Variant: Null in, Null out.
void fInt(State&, Value* a, int, Value& r)
{
    if (a[0].tag == T_NULL) r = nullValue();
    else keepType(a[0], std::floor(dArg(a, 0)), r);
}
void fFix(State&, Value* a, int, Value& r)
{
    if (a[0].tag == T_NULL) r = nullValue();
    else keepType(a[0], std::trunc(dArg(a, 0)), r);
}
void fAbs(State&, Value* a, int, Value& r)
{
    if (a[0].tag == T_NULL) {
        r = nullValue();
        return;
    }
    if (a[0].tag == T_LONG && a[0].i == INT32_MIN) raiseError(ERR_OVERFLOW);
    if (a[0].tag == T_INT && a[0].i == -32768) raiseError(ERR_OVERFLOW);
    keepType(a[0], std::fabs(dArg(a, 0)), r);
}
void fSgn(State&, Value* a, int, Value& r) { double d = dArg(a, 0); r.setInt(d > 0 ? 1 : d < 0 ? -1 : 0, T_INT); }
void fSqr(State&, Value* a, int, Value& r) { double d = dArg(a, 0); if (d < 0) raiseError(ERR_ILLEGAL_CALL); r.setDouble(std::sqrt(d)); }
void fSin(State&, Value* a, int, Value& r) { r.setDouble(std::sin(dArg(a, 0))); }
void fCos(State&, Value* a, int, Value& r) { r.setDouble(std::cos(dArg(a, 0))); }
void fTan(State&, Value* a, int, Value& r) { r.setDouble(std::tan(dArg(a, 0))); }
void fAtn(State&, Value* a, int, Value& r) { r.setDouble(std::atan(dArg(a, 0))); }
void fLog(State&, Value* a, int, Value& r) { double d = dArg(a, 0); if (d <= 0) raiseError(ERR_ILLEGAL_CALL); r.setDouble(std::log(d)); }
void fExp(State&, Value* a, int, Value& r)
{
    double z = std::exp(dArg(a, 0));
    if (std::isinf(z)) raiseError(ERR_OVERFLOW);
    r.setDouble(z);
}
void fRound(State&, Value* a, int n, Value& r)
{
    if (a[0].tag == T_NULL) {
        r = nullValue();
        return;
    }
    int d = has(a, n, 1) ? lArg(a, 1) : 0;
    if (d < 0 || d > 15) raiseError(ERR_ILLEGAL_CALL);
    double m = std::pow(10.0, d);
    double v = std::nearbyint(dArg(a, 0) * m) / m;
    if (d == 0) keepType(a[0], v, r);
    else r.setDouble(v);
}
void fRnd(State& S, Value* a, int n, Value& r)
{
    if (has(a, n, 0)) {
        double x = dArg(a, 0);
        if (x == 0) { r.setSingle(float(S.lastRnd)); return; }
        if (x < 0) S.rndSeed = uint32_t(int64_t(x * 1000003)) ^ 0x5DEECE6u;
    }
    // 24-bit linear congruential generator
    S.rndSeed = (S.rndSeed * 1140671485u + 12820163u) & 0xFFFFFFu;
    S.lastRnd = double(S.rndSeed) / 16777216.0;
    r.setSingle(float(S.lastRnd));
}
void fRandomize(State& S, Value* a, int n, Value&)
{
    S.rndSeed = has(a, n, 0) ? uint32_t(int64_t(dArg(a, 0) * 65536)) & 0xFFFFFFu : uint32_t(std::time(nullptr)) & 0xFFFFFFu;
}

// ---- information
void fIsNumeric(State&, Value* a, int, Value& r)
{
    if (a[0].tag == T_STRING) {
        try { toDouble(a[0]); r.setBool(!a[0].s().empty()); } catch (RuntimeError&) { r.setBool(false); }
        return;
    }
    r.setBool(a[0].tag <= T_CURRENCY);
}
void fIsEmpty(State&, Value* a, int, Value& r) { r.setBool(a[0].tag == T_EMPTY); }
void fIsArray(State&, Value* a, int, Value& r) { r.setBool(a[0].tag == T_ARRAY); }
void fIsMissing(State&, Value* a, int, Value& r) { r.setBool(a[0].tag == T_ERRVAL); }
void fIsNull(State&, Value* a, int, Value& r) { r.setBool(a[0].tag == T_NULL); }
void fIsObject(State&, Value* a, int, Value& r) { r.setBool(a[0].tag == T_NOTHING); }
void fTypeName(State&, Value* a, int, Value& r)
{
    if (a[0].tag == T_ARRAY) r = makeString(std::string(typeName(static_cast<ArrObj*>(a[0].o)->et)) + "()");
    else if (a[0].tag == T_RECORD) r = makeString(static_cast<RecObj*>(a[0].o)->def->name);
    else r = makeString(a[0].tag == T_ERRVAL ? "Error" : typeName(VType(a[0].tag)));
}
void fVarType(State&, Value* a, int, Value& r)
{
    static const int codes[T_NTYPES] = {0, 11, 17, 2, 3, 4, 5, 6, 7, 8, 8192, 36, 0, 12, 10, 1, 9};
    int c = a[0].tag < T_NTYPES ? codes[a[0].tag] : 0;
    if (a[0].tag == T_ARRAY) c = 8192 + (static_cast<ArrObj*>(a[0].o)->et < T_NTYPES ? codes[static_cast<ArrObj*>(a[0].o)->et] : 12);
    r.setInt(c, T_INT);
}
void bound(Value* a, int n, Value& r, bool upper)
{
    if (a[0].tag != T_ARRAY) raiseError(ERR_TYPE_MISMATCH);
    auto* arr = static_cast<ArrObj*>(a[0].o);
    int d = has(a, n, 1) ? lArg(a, 1) : 1;
    if (d < 1 || d > arr->ndim) raiseError(ERR_SUBSCRIPT);
    r.setLong(upper ? arr->lbound[d - 1] + arr->count[d - 1] - 1 : arr->lbound[d - 1]);
}
void fLBound(State&, Value* a, int n, Value& r) { bound(a, n, r, false); }
void fUBound(State&, Value* a, int n, Value& r) { bound(a, n, r, true); }
void fillArray(State& S, Value* a, int n, Value& r, int32_t lo)
{
    r = makeList(T_VARIANT, lo, size_t(n), S.opt.memoryLimit);
    auto* arr = static_cast<ArrObj*>(r.o);
    for (int k = 0; k < n; ++k) arr->vals[size_t(k)] = a[k];
}
void fArray(State& S, Value* a, int n, Value& r) { fillArray(S, a, n, r, 0); }
// Array in a module with Option Base 1
void fArrayBase1(State& S, Value* a, int n, Value& r) { fillArray(S, a, n, r, 1); }
void fIIf(State&, Value* a, int, Value& r) { r = toBool(a[0]) ? a[1] : a[2]; }
void fErrorText(State& S, Value* a, int n, Value& r)
{
    r = makeString(has(a, n, 0) ? standardErrorText(lArg(a, 0)) : S.errDescription);
}
void fEnviron(State&, Value* a, int, Value& r)
{
    const char* v = std::getenv(sArg(a, 0).c_str());
    r = makeString(v ? v : "");
}

// ---- dates: days since 1899-12-30, the fraction the time of day
} // namespace

double serialOf(int y, int m, int d)
{
    // days from civil (proleptic Gregorian), then shifted to 1899-12-30
    y -= m <= 2;
    int era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = unsigned(y - era * 400);
    unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    double days = double(era) * 146097 + double(doe) - 719468;
    return days + 25569;
}

namespace {

void civilOf(double serial, int& y, int& m, int& d)
{
    long long z = (long long)std::floor(serial) - 25569 + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = unsigned(z - era * 146097);
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int yy = int(yoe) + int(era) * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = yy + (m <= 2);
}
double nowSerial()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    std::time_t t = tv.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    return serialOf(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
           (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
}
void setDate(Value& r, double d) { r.setDouble(d); r.tag = T_DATE; }
void fNow(State&, Value*, int, Value& r) { setDate(r, nowSerial()); }
void fDate(State&, Value*, int, Value& r) { setDate(r, std::floor(nowSerial())); }
void fTime(State&, Value*, int, Value& r) { double n = nowSerial(); setDate(r, n - std::floor(n)); }
void fTimer(State&, Value*, int, Value& r)
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    std::time_t t = tv.tv_sec;
    localtime_r(&t, &tm);
    r.setSingle(float(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec + tv.tv_usec / 1e6));
}
void datePart(Value* a, Value& r, int which)
{
    double s = dArg(a, 0);
    int y, m, d;
    civilOf(s, y, m, d);
    long long secs = std::llround((s - std::floor(s)) * 86400.0) % 86400;
    int v = which == 0 ? y : which == 1 ? m : which == 2 ? d : which == 3 ? int(secs / 3600) : which == 4 ? int(secs / 60 % 60) : int(secs % 60);
    r.setInt(v, T_INT);
}
void fYear(State&, Value* a, int, Value& r) { datePart(a, r, 0); }
void fMonth(State&, Value* a, int, Value& r) { datePart(a, r, 1); }
void fDay(State&, Value* a, int, Value& r) { datePart(a, r, 2); }
void fHour(State&, Value* a, int, Value& r) { datePart(a, r, 3); }
void fMinute(State&, Value* a, int, Value& r) { datePart(a, r, 4); }
void fSecond(State&, Value* a, int, Value& r) { datePart(a, r, 5); }
int weekdayOf(double serial, int firstDay)
{
    // 1899-12-30 was a Saturday (7 when weeks begin on Sunday, 1)
    long long days = (long long)std::floor(serial);
    return int(((days + 6 - (firstDay - 1)) % 7 + 7) % 7) + 1;
}
int firstDayArg(Value* a, int n, int k)
{
    int f = has(a, n, k) ? lArg(a, k) : 1;
    if (f == 0) f = 1; // the system's first day: Sunday
    if (f < 1 || f > 7) raiseError(ERR_ILLEGAL_CALL);
    return f;
}
void fWeekday(State&, Value* a, int n, Value& r) { r.setInt(weekdayOf(dArg(a, 0), firstDayArg(a, n, 1)), T_INT); }
// DateAdd(interval, number, date): months, quarters and years keep the day
// unless the month is shorter, then its last day; the time of day stays.
void fDateAdd(State&, Value* a, int, Value& r)
{
    std::string iv = lower(sArg(a, 0));
    int32_t k = lArg(a, 1);
    double s = dArg(a, 2);
    int months = iv == "yyyy" ? 12 : iv == "q" ? 3 : iv == "m" ? 1 : 0;
    if (months) {
        int y, m, d;
        civilOf(s, y, m, d);
        int64_t total = int64_t(y) * 12 + (m - 1) + int64_t(k) * months;
        int64_t ny = total >= 0 ? total / 12 : (total - 11) / 12;
        int nm = int(total - ny * 12) + 1;
        if (ny < 100 || ny > 9999) raiseError(ERR_ILLEGAL_CALL);
        int last = int(serialOf(int(ny), nm == 12 ? 1 : nm + 1, 1) - serialOf(int(ny), nm, 1));
        if (nm == 12) last = 31;
        setDate(r, serialOf(int(ny), nm, std::min(d, last)) + (s - std::floor(s)));
        return;
    }
    double unit = iv == "d" || iv == "y" || iv == "w" ? 1 : iv == "ww" ? 7 : iv == "h" ? 1 / 24.0
                : iv == "n" ? 1 / 1440.0 : iv == "s" ? 1 / 86400.0 : 0;
    if (unit == 0) raiseError(ERR_ILLEGAL_CALL);
    setDate(r, s + k * unit);
}
// DatePart(interval, date[, firstdayofweek]): weeks of the year count from
// the week that holds January 1.
void fDatePart(State&, Value* a, int n, Value& r)
{
    std::string iv = lower(sArg(a, 0));
    double s = dArg(a, 1);
    int first = firstDayArg(a, n, 2);
    int y, m, d;
    civilOf(s, y, m, d);
    long long secs = std::llround((s - std::floor(s)) * 86400.0) % 86400;
    int doy = int(serialOf(y, m, d) - serialOf(y, 1, 1)) + 1;
    int v;
    if (iv == "yyyy") v = y;
    else if (iv == "q") v = (m - 1) / 3 + 1;
    else if (iv == "m") v = m;
    else if (iv == "y") v = doy;
    else if (iv == "d") v = d;
    else if (iv == "w") v = weekdayOf(s, first);
    else if (iv == "ww") v = (doy - 1 + weekdayOf(serialOf(y, 1, 1), first) - 1) / 7 + 1;
    else if (iv == "h") v = int(secs / 3600);
    else if (iv == "n") v = int(secs / 60 % 60);
    else if (iv == "s") v = int(secs % 60);
    else raiseError(ERR_ILLEGAL_CALL);
    r.setInt(v, T_INT);
}
void fDateSerial(State&, Value* a, int, Value& r)
{
    // months and days outside their range roll over, as DateSerial does
    int64_t months = int64_t(lArg(a, 0)) * 12 + lArg(a, 1) - 1;
    int64_t y = months >= 0 ? months / 12 : (months - 11) / 12;
    int m = int(months - y * 12) + 1;
    if (y < 0 || y > 9999) raiseError(ERR_ILLEGAL_CALL);
    setDate(r, serialOf(int(y), m, 1) + lArg(a, 2) - 1);
}
void fTimeSerial(State&, Value* a, int, Value& r)
{
    setDate(r, (lArg(a, 0) * 3600.0 + lArg(a, 1) * 60.0 + lArg(a, 2)) / 86400.0);
}

// ---- host
void fMsgBox(State& S, Value* a, int n, Value& r)
{
    std::string prompt = sArg(a, 0);
    int buttons = has(a, n, 1) ? lArg(a, 1) : 0;
    std::string title = has(a, n, 2) ? sArg(a, 2) : std::string();
    int answer = 1;
    if (S.cb.msgBox) answer = S.cb.msgBox(prompt, buttons, title);
    else std::fprintf(stderr, "%s\n", prompt.c_str());
    r.setInt(answer, T_INT);
}
void fInputBox(State& S, Value* a, int n, Value& r)
{
    std::string prompt = sArg(a, 0);
    std::string title = has(a, n, 1) ? sArg(a, 1) : std::string();
    std::string def = has(a, n, 2) ? sArg(a, 2) : std::string();
    std::string answer = def;
    if (S.cb.inputBox && !S.cb.inputBox(prompt, title, def, answer)) answer.clear();
    r = makeString(answer);
}
void fDoEvents(State& S, Value*, int, Value& r)
{
    if (S.cb.yield) S.cb.yield();
    S.checkInterrupt();
    r.setInt(0, T_INT);
}
void fNoOp(State&, Value*, int, Value&) {}

// ---- files
void checkFiles(State& S)
{
    if (!S.opt.fileAccess) raiseError(70, "Permission denied: file access is off");
}

void fOpen(State& S, Value* a, int, Value&)
{
    checkFiles(S);
    std::string path = sArg(a, 0);
    int mode = lArg(a, 1), num = lArg(a, 2);
    if (num < 1 || num > 511) raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    if (findFile(S, num)) raiseError(ERR_FILE_ALREADY_OPEN);
    int32_t recLen = lArg(a, 3);
    if (recLen < 0 || recLen > 32767) raiseError(ERR_ILLEGAL_CALL, "Bad record length");
    if (mode == 4 && recLen == 0) recLen = 128;
    const char* m = mode == 1 ? "rb" : mode == 2 ? "wb" : mode == 8 ? "ab" : "r+b";
    // a folder opens for reading here, but holds no lines or bytes to read
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) raiseError(ERR_PATH_ACCESS);
    std::FILE* fp = std::fopen(path.c_str(), m);
    if (!fp && (mode == 32 || mode == 4)) fp = std::fopen(path.c_str(), "w+b");
    if (!fp) raiseError(mode == 1 && errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_PATH_ACCESS);
    auto f = std::make_unique<OpenFile>();
    f->number = num;
    f->mode = mode;
    f->recLen = recLen;
    f->fp = fp;
    S.files.push_back(std::move(f));
}
void fClose(State& S, Value* a, int n, Value&)
{
    if (n == 0) { S.files.clear(); return; }
    for (int k = 0; k < n; ++k) {
        int num = lArg(a, k);
        auto it = std::find_if(S.files.begin(), S.files.end(), [&](auto& f) { return f->number == num; });
        if (it != S.files.end()) S.files.erase(it);
    }
}
OpenFile* inputFile(State& S, const Value& num)
{
    OpenFile* f = findFile(S, toLong(num));
    if (!f) raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    if (f->mode != 1 && f->mode != 32) raiseError(ERR_BAD_FILE_MODE);
    // a read after a Put needs the position set again
    if (f->mode == 32) fseeko(f->fp, ftello(f->fp), SEEK_SET);
    return f;
}
bool readLine(State& S, OpenFile* f, std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f->fp)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            int d = std::fgetc(f->fp);
            if (d != '\n' && d != EOF) std::ungetc(d, f->fp);
            break;
        }
        line += char(c);
        if (line.size() > S.opt.memoryLimit) raiseError(ERR_STRING_SPACE);
    }
    return any;
}
void fLineInput(State& S, Value* a, int, Value&)
{
    OpenFile* f = inputFile(S, a[0]);
    std::string line;
    if (!readLine(S, f, line)) raiseError(ERR_INPUT_PAST_END);
    storeRef(a[1], makeString(line));
}
void fInput(State& S, Value* a, int, Value&)
{
    OpenFile* f = inputFile(S, a[0]);
    readInputField(S, f->fp, a[1]);
}
void fEOF(State& S, Value* a, int, Value& r)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f) raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    if (f->mode == 32 || f->mode == 4) fseeko(f->fp, ftello(f->fp), SEEK_SET);
    int c = std::fgetc(f->fp);
    if (c != EOF) std::ungetc(c, f->fp);
    r.setBool(c == EOF);
}
void fLOF(State& S, Value* a, int, Value& r)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f) raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    std::fflush(f->fp);
    struct stat st;
    r.setLong(fstat(fileno(f->fp), &st) == 0 ? int32_t(st.st_size) : 0);
}
void fFreeFile(State& S, Value*, int, Value& r)
{
    for (int n = 1; n < 512; ++n)
        if (!findFile(S, n)) { r.setInt(n, T_INT); return; }
    raiseError(ERR_BAD_FILE_NAME_OR_NUMBER, "Too many files");
}
void fKill(State& S, Value* a, int, Value&)
{
    checkFiles(S);
    // the name part may hold the wildcards * and ?: every match goes
    std::string p = sArg(a, 0);
    auto slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : p.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    if (mask.find_first_of("*?") == std::string::npos) {
        if (std::remove(p.c_str()) != 0) raiseError(ERR_FILE_NOT_FOUND);
        return;
    }
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_type != DT_DIR && fnmatch(mask.c_str(), e->d_name, FNM_PERIOD) == 0) names.push_back(e->d_name);
        closedir(d);
    }
    if (names.empty()) raiseError(ERR_FILE_NOT_FOUND);
    for (const std::string& nm : names)
        if (std::remove((slash == std::string::npos ? nm : dir + nm).c_str()) != 0) raiseError(ERR_PATH_ACCESS);
}
void fFileLen(State& S, Value* a, int, Value& r)
{
    checkFiles(S);
    struct stat st;
    std::string p = sArg(a, 0);
    if (stat(p.c_str(), &st) != 0) raiseError(ERR_FILE_NOT_FOUND);
    r.setLong(int32_t(st.st_size));
}
// ---- binary and random access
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
static_assert(std::endian::native == std::endian::little, "Get and Put write the C layout as little-endian");

const int ERR_BAD_RECORD_LENGTH = 59;
const int ERR_BAD_RECORD_NUMBER = 63;

OpenFile* randomFile(State& S, const Value& num)
{
    OpenFile* f = findFile(S, toLong(num));
    if (!f) raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    if (f->mode != 32 && f->mode != 4) raiseError(ERR_BAD_FILE_MODE);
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
        if (p < 1) raiseError(ERR_BAD_RECORD_NUMBER);
        at = f->mode == 4 ? off_t(p - 1) * f->recLen : off_t(p - 1);
    }
    if (at < 0 || fseeko(f->fp, at, SEEK_SET) != 0) raiseError(ERR_BAD_RECORD_NUMBER);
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
    if (declared != T_VARIANT && declared != T_EMPTY) return declared;
    return VType(v.tag);
}

void writeBytes(std::string& out, const Value& v, VType t, int fixLen, bool random, size_t limit);

// VarType codes of the values a Variant written to a file can hold
int fileVarType(VType t)
{
    switch (t) {
    case T_EMPTY: return 0;
    case T_INT: return 2;
    case T_LONG: return 3;
    case T_SINGLE: return 4;
    case T_DOUBLE: return 5;
    case T_DATE: return 7;
    case T_STRING: return 8;
    case T_BOOL: return 11;
    case T_BYTE: return 17;
    default: return -1;
    }
}

void writeVariant(std::string& out, const Value& v, size_t limit)
{
    int code = fileVarType(VType(v.tag));
    if (code < 0) raiseError(ERR_TYPE_MISMATCH);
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
        if (a->et == T_VARIANT) writeVariant(out, e, limit);
        else writeBytes(out, e, heldType(e, a->et), a->fixLen, random, limit);
    }
}

void writeBytes(std::string& out, const Value& v, VType t, int fixLen, bool random, size_t limit)
{
    if (out.size() > limit) raiseError(ERR_OUT_OF_MEMORY);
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
            if (s.size() > 0xFFFF) raiseError(ERR_BAD_RECORD_LENGTH);
            uint16_t n = uint16_t(s.size());
            out.append(reinterpret_cast<const char*>(&n), 2);
        }
        out += s;
        return;
    }
    case T_RECORD: {
        if (v.tag != T_RECORD) raiseError(ERR_TYPE_MISMATCH);
        auto* r = static_cast<const RecObj*>(v.o);
        for (size_t k = 0; k < r->fields.size(); ++k) {
            const FieldDef& fd = r->def->fields[k];
            const Value& fv = r->fields[k];
            if (fd.count) writeArray(out, static_cast<const ArrObj*>(fv.o), random, limit);
            else if (fd.type == T_VARIANT) writeVariant(out, fv, limit);
            else writeBytes(out, fv, heldType(fv, fd.type), fd.fixLen, random, limit);
        }
        return;
    }
    case T_ARRAY:
        if (v.tag != T_ARRAY) raiseError(ERR_TYPE_MISMATCH);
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
        if (got < n) std::memset(static_cast<char*>(p) + got, 0, n - got);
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
        if (fileVarType(t) != code) continue;
        if (t == T_EMPTY) slot = Value();
        else readInto(in, slot, t, 0, true);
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
        if (a->et == T_VARIANT) readVariant(in, e);
        else readInto(in, e, heldType(e, a->et), a->fixLen, random);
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
        if (n) in.read(s.data(), n);
        slot = makeString(std::move(s));
        return;
    }
    case T_RECORD: {
        if (slot.tag != T_RECORD) raiseError(ERR_TYPE_MISMATCH);
        auto* r = static_cast<RecObj*>(slot.o);
        for (size_t k = 0; k < r->fields.size(); ++k) {
            const FieldDef& fd = r->def->fields[k];
            Value& fv = r->fields[k];
            if (fd.count) readArray(in, static_cast<ArrObj*>(fv.o), random);
            else if (fd.type == T_VARIANT) readVariant(in, fv);
            else readInto(in, fv, heldType(fv, fd.type), fd.fixLen, random);
        }
        return;
    }
    case T_ARRAY:
        if (slot.tag != T_ARRAY) raiseError(ERR_TYPE_MISMATCH);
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
        if (et == T_VARIANT && v.tag != T_ARRAY) writeVariant(out, v, S.opt.memoryLimit);
        else writeBytes(out, v, heldType(v, et), x.fixLen, random, S.opt.memoryLimit);
    } else {
        writeBytes(out, x, VType(x.tag), 0, random, S.opt.memoryLimit);
    }
    if (random && out.size() > size_t(f->recLen)) raiseError(ERR_BAD_RECORD_LENGTH);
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
    ByteReader in{f->fp};
    VType et = VType(ref.et & 0x7F);
    if (ref.et & 0x80) {
        // an element of a numeric array: its own bytes
        in.read(ref.p, size_t(rawSize(et)));
    } else if (et == T_RECORD || et == T_ARRAY) {
        readInto(in, *static_cast<Value*>(ref.p), et, 0, random);
    } else {
        // the new value goes through the reference: its type and length hold
        Value v = loadRef(ref);
        if (et == T_VARIANT && v.tag != T_ARRAY) readVariant(in, v);
        else readInto(in, v, heldType(v, et), ref.fixLen, random);
        storeRef(ref, v);
    }
    if (random && in.count > size_t(f->recLen)) raiseError(ERR_BAD_RECORD_LENGTH);
    positionAfter(f, start);
}

// Seek #n, pos
void fSeekFile(State& S, Value* a, int, Value&)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f) raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    int32_t p = lArg(a, 1);
    if (p < 1) raiseError(ERR_BAD_RECORD_NUMBER);
    off_t at = f->mode == 4 ? off_t(p - 1) * f->recLen : off_t(p - 1);
    std::fflush(f->fp);
    if (fseeko(f->fp, at, SEEK_SET) != 0) raiseError(ERR_BAD_RECORD_NUMBER);
}

// Seek(n): the position of the next read or write
void fSeek(State& S, Value* a, int, Value& r)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f) raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    off_t at = ftello(f->fp);
    r.setLong(int32_t(f->mode == 4 ? at / f->recLen + 1 : at + 1));
}

// Loc(n): a Random file's last record read or written, else the byte
// position (a sequential file counts in blocks of 128 bytes)
void fLoc(State& S, Value* a, int, Value& r)
{
    OpenFile* f = findFile(S, lArg(a, 0));
    if (!f) raiseError(ERR_BAD_FILE_NAME_OR_NUMBER);
    off_t at = ftello(f->fp);
    r.setLong(int32_t(f->mode == 4 ? at / f->recLen : f->mode == 32 ? at : at / 128));
}

// Mid(s, start[, length]) = text: a[0] refers to s
void fMidSet(State&, Value* a, int n, Value&)
{
    Value cur = loadRef(a[0]);
    if (cur.tag == T_ARRAY || cur.tag == T_RECORD) raiseError(ERR_TYPE_MISMATCH);
    std::string s = toStr(cur);
    int32_t start = lArg(a, 1);
    if (start < 1 || size_t(start) > s.size()) raiseError(ERR_ILLEGAL_CALL);
    size_t room = s.size() - size_t(start - 1);
    std::string text = sArg(a, 3);
    size_t count = std::min(room, text.size());
    if (has(a, n, 2)) {
        int32_t len = lArg(a, 2);
        if (len < 0) raiseError(ERR_ILLEGAL_CALL);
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
    if (cur.tag == T_ARRAY || cur.tag == T_RECORD) raiseError(ERR_TYPE_MISMATCH);
    size_t len = toStr(cur).size();
    std::string text = sArg(a, 1);
    if (text.size() > len) text.resize(len);
    else if (toBool(a[2])) text.insert(0, len - text.size(), ' ');
    else text.append(len - text.size(), ' ');
    storeRef(a[0], makeString(std::move(text)));
}

// Dir(pattern) starts a listing and answers its first name; Dir() the next.
void fDir(State& S, Value* a, int n, Value& r)
{
    checkFiles(S);
    if (has(a, n, 0)) {
        std::string pat = sArg(a, 0);
        std::string dir = ".", mask = pat;
        auto slash = pat.find_last_of('/');
        if (slash != std::string::npos) { dir = pat.substr(0, slash); mask = pat.substr(slash + 1); if (dir.empty()) dir = "/"; }
        if (mask.empty()) mask = "*";
        S.dirEntries.clear();
        S.dirPos = 0;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string nm = e->d_name;
                if (nm == "." || nm == "..") continue;
                if (fnmatch(mask.c_str(), nm.c_str(), 0) == 0) S.dirEntries.push_back(nm);
            }
            closedir(d);
        }
        std::sort(S.dirEntries.begin(), S.dirEntries.end());
    }
    r = makeString(S.dirPos < S.dirEntries.size() ? S.dirEntries[S.dirPos++] : std::string());
}

struct LibEntry {
    const char* name;
    LibFn fn;
    int minArgs, maxArgs;
    VType ret;
    uint32_t refArgs;
};

const LibEntry library[] = {
    {"len", fLen, 1, 1, T_LONG, 0}, {"left", fLeft, 2, 2, T_STRING, 0}, {"right", fRight, 2, 2, T_STRING, 0},
    {"mid", fMid, 2, 3, T_STRING, 0}, {"instr", fInStr, 2, 4, T_LONG, 0}, {"instrrev", fInStrRev, 2, 4, T_LONG, 0},
    {"lcase", fLCase, 1, 1, T_STRING, 0}, {"ucase", fUCase, 1, 1, T_STRING, 0}, {"ltrim", fLTrim, 1, 1, T_STRING, 0},
    {"rtrim", fRTrim, 1, 1, T_STRING, 0}, {"trim", fTrim, 1, 1, T_STRING, 0}, {"space", fSpace, 1, 1, T_STRING, 0},
    {"string", fString, 2, 2, T_STRING, 0}, {"chr", fChr, 1, 1, T_STRING, 0}, {"asc", fAsc, 1, 1, T_INT, 0},
    {"str", fStr, 1, 1, T_STRING, 0}, {"val", fVal, 1, 1, T_DOUBLE, 0}, {"replace", fReplace, 3, 6, T_STRING, 0},
    {"strcomp", fStrComp, 2, 3, T_INT, 0}, {"strreverse", fStrReverse, 1, 1, T_STRING, 0},
    {"split", fSplit, 1, 4, T_VARIANT, 0}, {"join", fJoin, 1, 2, T_STRING, 0}, {"hex", fHex, 1, 1, T_STRING, 0},
    {"oct", fOct, 1, 1, T_STRING, 0}, {"format", fFormat, 1, 2, T_STRING, 0},
    {"cint", fCInt, 1, 1, T_INT, 0}, {"clng", fCLng, 1, 1, T_LONG, 0}, {"csng", fCSng, 1, 1, T_SINGLE, 0},
    {"cdbl", fCDbl, 1, 1, T_DOUBLE, 0}, {"ccur", fCCur, 1, 1, T_CURRENCY, 0}, {"cstr", fCStr, 1, 1, T_STRING, 0}, {"cbool", fCBool, 1, 1, T_BOOL, 0},
    {"cbyte", fCByte, 1, 1, T_BYTE, 0}, {"cvar", fCVar, 1, 1, T_VARIANT, 0}, {"cdate", fCDate, 1, 1, T_DATE, 0},
    {"int", fInt, 1, 1, T_VARIANT, 0}, {"fix", fFix, 1, 1, T_VARIANT, 0}, {"abs", fAbs, 1, 1, T_VARIANT, 0},
    {"sgn", fSgn, 1, 1, T_INT, 0}, {"sqr", fSqr, 1, 1, T_DOUBLE, 0}, {"sin", fSin, 1, 1, T_DOUBLE, 0},
    {"cos", fCos, 1, 1, T_DOUBLE, 0}, {"tan", fTan, 1, 1, T_DOUBLE, 0}, {"atn", fAtn, 1, 1, T_DOUBLE, 0},
    {"log", fLog, 1, 1, T_DOUBLE, 0}, {"exp", fExp, 1, 1, T_DOUBLE, 0}, {"round", fRound, 1, 2, T_VARIANT, 0},
    {"rnd", fRnd, 0, 1, T_SINGLE, 0}, {"randomize", fRandomize, 0, 1, T_VARIANT, 0},
    {"isnumeric", fIsNumeric, 1, 1, T_BOOL, 0}, {"isempty", fIsEmpty, 1, 1, T_BOOL, 0},
    {"isarray", fIsArray, 1, 1, T_BOOL, 0}, {"ismissing", fIsMissing, 1, 1, T_BOOL, 0},
    {"isnull", fIsNull, 1, 1, T_BOOL, 0}, {"isobject", fIsObject, 1, 1, T_BOOL, 0}, {"typename", fTypeName, 1, 1, T_STRING, 0},
    {"vartype", fVarType, 1, 1, T_INT, 0}, {"lbound", fLBound, 1, 2, T_LONG, 0}, {"ubound", fUBound, 1, 2, T_LONG, 0},
    {"array", fArray, 0, 255, T_VARIANT, 0}, {"array base 1", fArrayBase1, 0, 255, T_VARIANT, 0}, {"iif", fIIf, 3, 3, T_VARIANT, 0}, {"error", fErrorText, 0, 1, T_STRING, 0},
    {"environ", fEnviron, 1, 1, T_STRING, 0},
    {"now", fNow, 0, 0, T_DATE, 0}, {"date", fDate, 0, 0, T_DATE, 0}, {"time", fTime, 0, 0, T_DATE, 0},
    {"timer", fTimer, 0, 0, T_SINGLE, 0}, {"year", fYear, 1, 1, T_INT, 0}, {"month", fMonth, 1, 1, T_INT, 0},
    {"day", fDay, 1, 1, T_INT, 0}, {"hour", fHour, 1, 1, T_INT, 0}, {"minute", fMinute, 1, 1, T_INT, 0},
    {"second", fSecond, 1, 1, T_INT, 0}, {"weekday", fWeekday, 1, 2, T_INT, 0},
    {"dateserial", fDateSerial, 3, 3, T_DATE, 0}, {"dateadd", fDateAdd, 3, 3, T_DATE, 0},
    {"datepart", fDatePart, 2, 4, T_INT, 0}, {"timeserial", fTimeSerial, 3, 3, T_DATE, 0},
    {"msgbox", fMsgBox, 1, 5, T_INT, 0}, {"inputbox", fInputBox, 1, 5, T_STRING, 0},
    {"doevents", fDoEvents, 0, 0, T_INT, 0}, {"beep", fNoOp, 0, 0, T_VARIANT, 0},
    {"open#", fOpen, 4, 4, T_VARIANT, 0}, {"close#", fClose, 0, 255, T_VARIANT, 0},
    {"lineinput#", fLineInput, 2, 2, T_VARIANT, 2}, {"input#", fInput, 2, 2, T_VARIANT, 2},
    {"eof", fEOF, 1, 1, T_BOOL, 0}, {"lof", fLOF, 1, 1, T_LONG, 0}, {"freefile", fFreeFile, 0, 1, T_INT, 0},
    {"get#", fGetFile, 3, 3, T_VARIANT, 0}, {"put#", fPutFile, 3, 3, T_VARIANT, 0},
    {"seek#", fSeekFile, 2, 2, T_VARIANT, 0}, {"seek", fSeek, 1, 1, T_LONG, 0}, {"loc", fLoc, 1, 1, T_LONG, 0},
    {"mid=", fMidSet, 4, 4, T_VARIANT, 0}, {"lset=", fLSetStmt, 3, 3, T_VARIANT, 0},
    {"kill", fKill, 1, 1, T_VARIANT, 0}, {"filelen", fFileLen, 1, 1, T_LONG, 0}, {"dir", fDir, 0, 2, T_STRING, 0},
};

} // namespace

// The argument names the language documents for its functions.
const char* libraryArgNames(const std::string& key)
{
    static const std::pair<const char*, const char*> names[] = {
        {"msgbox", "prompt,[buttons],[title],[helpfile],[context]"},
        {"inputbox", "prompt,[title],[default],[xpos],[ypos]"},
        {"instr", "[start],string1,string2,[compare]"},
        {"instrrev", "stringcheck,stringmatch,[start],[compare]"},
        {"replace", "expression,find,replace,[start],[count],[compare]"},
        {"strcomp", "string1,string2,[compare]"},
        {"mid", "string,start,[length]"}, {"left", "string,length"}, {"right", "string,length"},
        {"len", "expression"}, {"lcase", "string"}, {"ucase", "string"}, {"trim", "string"},
        {"ltrim", "string"}, {"rtrim", "string"}, {"space", "number"}, {"string", "number,character"},
        {"strreverse", "expression"}, {"chr", "charcode"}, {"asc", "string"}, {"str", "number"},
        {"val", "string"}, {"hex", "number"}, {"oct", "number"},
        {"split", "expression,[delimiter],[limit],[compare]"}, {"join", "sourcearray,[delimiter]"},
        {"format", "expression,[format],[firstdayofweek],[firstweekofyear]"},
        {"round", "number,[numdigitsafterdecimal]"}, {"iif", "expression,truepart,falsepart"},
        {"lbound", "arrayname,[dimension]"}, {"ubound", "arrayname,[dimension]"},
        {"dateserial", "year,month,day"}, {"timeserial", "hour,minute,second"},
        {"weekday", "date,[firstdayofweek]"}, {"year", "date"}, {"month", "date"}, {"day", "date"},
        {"hour", "time"}, {"minute", "time"}, {"second", "time"},
        {"abs", "number"}, {"sgn", "number"}, {"sqr", "number"}, {"int", "number"}, {"fix", "number"},
        {"sin", "number"}, {"cos", "number"}, {"tan", "number"}, {"atn", "number"}, {"log", "number"},
        {"exp", "number"}, {"rnd", "[number]"},
        {"isnumeric", "expression"}, {"isempty", "expression"}, {"isnull", "expression"},
        {"isarray", "varname"}, {"ismissing", "argname"}, {"typename", "varname"}, {"vartype", "varname"},
        {"environ", "expression"}, {"dir", "[pathname],[attributes]"}, {"filelen", "pathname"},
        {"eof", "filenumber"}, {"lof", "filenumber"}, {"freefile", "[rangenumber]"},
    };
    for (const auto& [k, v] : names)
        if (key == k) return v;
    return nullptr;
}

void registerLibrary(State& S)
{
    for (const LibEntry& e : library) {
        Native n;
        n.name = e.name;
        n.fn = e.fn;
        n.minArgs = e.minArgs;
        n.maxArgs = e.maxArgs;
        n.ret = e.ret;
        n.refArgs = e.refArgs;
        S.nativeIndex[e.name] = int(S.natives.size());
        S.natives.push_back(std::move(n));
    }
}

} // namespace vtbeng
