// Format(value, pattern): numbers and dates as text.
#include "blib.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace vtbeng::lib {

namespace {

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

namespace fmt {

// |v| rounded half away from zero to `decimals` places of its 15-digit
// decimal form: integer digits ("0" when none) and exactly `decimals`
// fraction digits.
void roundedDigits(double v, int decimals, std::string& ip, std::string& fp)
{
    // The digits come from a 15-digit decimal print and not from the binary value. 1.005 is held
    // slightly below that value but prints as 1.00500000000000e+00, so at two decimals it rounds
    // up to 1.01.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    std::string mant;
    for (const char* c = buf; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            mant += *c;
    int exp = std::atoi(std::strchr(buf, 'e') + 1);
    // digits d[0..] with the decimal point after `point` digits
    int point = exp + 1;
    std::string d = mant;
    // Below 0.1 the point lies left of the first digit. 0.05 has exponent -2 and point -1, so one
    // zero goes in front, the digits read 0500... and the point moves to position 0.
    if (point < 0) {
        d.insert(0, size_t(-point), '0');
        point = 0;
    }
    // The digit after the last kept one decides the rounding, so zeros are added until it exists.
    if (int(d.size()) < point + decimals + 1)
        d.append(size_t(point + decimals + 1 - int(d.size())), '0');
    int keep = point + decimals;
    bool up = d[size_t(keep)] >= '5';
    d.resize(size_t(keep));
    // The carry turns nines into zeros on its way left and stops at the first other digit.
    for (int k = keep - 1; up && k >= 0; --k) {
        if (d[size_t(k)] == '9')
            d[size_t(k)] = '0';
        else {
            ++d[size_t(k)];
            up = false;
        }
    }
    // A carry still open has run past the leftmost digit. 9.99 at one decimal leaves 00, which
    // becomes 100 with two integer digits, so 10.0. When no digit was kept, as for 0.7 at no
    // decimals, this step supplies the 1.
    if (up) {
        d.insert(d.begin(), '1');
        ++point;
    }
    ip = d.substr(0, size_t(point));
    fp = d.substr(size_t(point));
    size_t nz = ip.find_first_not_of('0');
    ip = nz == std::string::npos ? "0" : ip.substr(nz);
}

std::vector<std::string> sections(const std::string& pat)
{
    // Starting with one empty section means that element 0 exists for each pattern, which fFormat
    // relies on.
    std::vector<std::string> out(1);
    bool quoted = false;
    for (size_t k = 0; k < pat.size(); ++k) {
        char c = pat[k];
        if (c == '"')
            quoted = !quoted;
        // The backslash stays in the copy, as quotes do, because pieces() decodes them later. Here
        // they only stop a ";" from splitting: "a;b" in quotes stays in one section. Inside quotes
        // a backslash is an ordinary character.
        if (c == '\\' && !quoted && k + 1 < pat.size()) {
            out.back() += pat.substr(k, 2);
            ++k;
            continue;
        }
        if (c == ';' && !quoted) {
            out.emplace_back();
            continue;
        }
        out.back() += c;
    }
    return out;
}

// One piece of a section: a format character, or literal text.
struct Piece {
    // True for text that was quoted or escaped. Scans for format characters pass over such pieces,
    // so a quoted 0 is no digit place.
    bool literal;
    std::string text;
};

std::vector<Piece> pieces(const std::string& sec)
{
    std::vector<Piece> out;
    // Neighbouring literals are joined into one piece, while each format character keeps a piece
    // of its own, so piece indexes can mark places in the section.
    auto lit = [&](const std::string& t) {
        if (!out.empty() && out.back().literal)
            out.back().text += t;
        else
            out.push_back({true, t});
    };
    for (size_t k = 0; k < sec.size(); ++k) {
        char c = sec[k];
        if (c == '\\' && k + 1 < sec.size()) {
            lit(sec.substr(++k, 1));
            continue;
        }
        // The whole quoted text is taken at once, without its quotes. If the closing quote is
        // missing, the rest of the section is literal and the loop ends there.
        if (c == '"') {
            size_t e = sec.find('"', k + 1);
            if (e == std::string::npos)
                e = sec.size();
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
    // expDigits is -1 until an exponent part is found and then counts its digit places, so zero or
    // more also means that the scan is past the E.
    int intZeros = 0, decimals = 0, decZeros = 0, expDigits = -1;
    bool dot = false, group = false, percent = false, expPlus = false;
    // Piece indexes of the first and last place belonging to the number. The output loop puts the
    // finished number in for this span.
    int first = -1, last = -1;
    for (size_t k = 0; k < ps.size(); ++k) {
        if (ps[k].literal)
            continue;
        char c = ps[k].text[0];
        // After the E, 0 and # both ask for one exponent digit, and last moves along so that these
        // places fall within the number's span.
        if (expDigits >= 0) {
            if (c == '0' || c == '#') {
                ++expDigits;
                last = int(k);
            }
            continue;
        }
        if (c == '0' || c == '#') {
            if (first < 0)
                first = int(k);
            last = int(k);
            if (dot) {
                // decZeros is the position of the last 0 after the point, which is the least
                // number of decimals shown. "0.0##" gives decimals 3 and decZeros 1, so 1.5 is
                // shown as 1.5 and not 1.500.
                ++decimals;
                if (c == '0')
                    decZeros = decimals;
            } else if (c == '0')
                ++intZeros;
        } else if (c == '.' && !dot) {
            dot = true;
            if (first < 0)
                first = int(k);
            last = int(k);
        } else if (c == ',' && first >= 0 && !dot) {
            // A comma asks for grouping only after a digit place and before the point. Commas are
            // not printed from the pattern itself.
            group = true;
        } else if (c == '%') {
            percent = true;
        } else if ((c == 'E' || c == 'e') && k + 1 < ps.size() && !ps[k + 1].literal
            && (ps[k + 1].text == "+" || ps[k + 1].text == "-")) {
            expPlus = ps[k + 1].text == "+";
            expDigits = 0;
            ++k;
        }
    }
    // Scaling comes before rounding, so the decimals count on the percentage: 0.125 with "0.00%"
    // is rounded as 12.5 and shown as 12.50%. The sign % is printed by the output loop.
    if (percent)
        v *= 100;
    int exponent = 0;
    // Zero has no logarithm, so it skips the scaling and keeps exponent 0.
    if (expDigits >= 0 && v != 0) {
        int intPlaces = 0;
        for (const Piece& pc : ps) {
            if (pc.literal)
                continue;
            if (pc.text == ".")
                break;
            if (pc.text == "0" || pc.text == "#")
                ++intPlaces;
            if (pc.text == "E" || pc.text == "e")
                break;
        }
        // The exponent is chosen so that the number fills the integer places. 12345 with
        // "0.00E+00" gets exponent 4 and 1.2345; with "##0.0E+0" it gets exponent 2 and 123.45.
        exponent = int(std::floor(std::log10(std::fabs(v)))) - (std::max(intPlaces, 1) - 1);
        v /= std::pow(10.0, exponent);
        std::string ip, fp;
        roundedDigits(v, decimals, ip, fp);
        // Rounding can add an integer digit: 9.999 at two decimals becomes 10.00. The trial
        // rounding finds this, so the exponent goes up by one and the result is 1.00E+01.
        if (int(ip.size()) > std::max(intPlaces, 1)) {
            ++exponent;
            v /= 10;
        }
    }
    std::string ip, fp;
    roundedDigits(v, decimals, ip, fp);
    // Zeros asked for only by # are taken off again, down to the decimals that a 0 demands.
    while (int(fp.size()) > decZeros && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    // Without a 0 before the point the integer zero is left out: 0.5 with "#.##" is .5.
    if (ip == "0" && intZeros == 0)
        ip.clear();
    // Padding must come before grouping so that the added zeros are grouped too: 12 with "0,000"
    // becomes 0012 and then 0,012.
    while (int(ip.size()) < intZeros)
        ip.insert(ip.begin(), '0');
    if (group)
        for (int k = int(ip.size()) - 3; k > 0; k -= 3)
            ip.insert(size_t(k), ",");
    // The sign is judged on the rounded digits, so -0.001 with "0.00" shows 0.00 without a minus.
    // The 0 and the comma are skipped in the search because ip may already be padded and grouped.
    bool negative
        = v < 0 && (ip.find_first_not_of("0,") != std::string::npos || fp.find_first_not_of('0') != std::string::npos);
    std::string num = ip + (dot ? "." + fp : std::string());
    if (expDigits >= 0) {
        std::string e = std::to_string(std::abs(exponent));
        while (int(e.size()) < expDigits)
            e.insert(e.begin(), '0');
        // E+ shows either sign, E- shows only a minus: 1234 with "0.0E-0" is 1.2E3.
        num += std::string("E") + (exponent < 0 ? "-" : expPlus ? "+" : "") + e;
    }
    // literals before the first digit place, the number, literals after
    std::string out = withSign && negative ? "-" : "";
    bool placed = false;
    for (size_t k = 0; k < ps.size(); ++k) {
        // The first piece in the span prints the whole number and the others there print nothing,
        // since the digits, point and exponent are already in num.
        if (first >= 0 && int(k) >= first && int(k) <= last) {
            if (!placed) {
                out += num;
                placed = true;
            }
            continue;
        }
        if (ps[k].literal)
            out += ps[k].text;
        else if (ps[k].text != ",")
            out += ps[k].text;
    }
    if (!placed)
        out += num;
    return out;
}

// Indexed by month minus 1; the short form is the first three letters.
const char* const monthNames[] = {"January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December"};
// Sunday comes first because the weekday number 1 is read as index 0.
const char* const dayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string twoDigits(int v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

std::string date(double serial, const std::string& sec)
{
    int y, m, d;
    civilOf(serial, y, m, d);
    long long secs = std::llround((serial - std::floor(serial)) * 86400.0);
    // Rounding to whole seconds can reach a full day: a fraction of 0.999999 gives 86400. The time
    // then becomes 0:00:00 and the calendar date moves on one day.
    if (secs >= 86400) {
        secs -= 86400;
        civilOf(serial + 1, y, m, d);
    }
    int hh = int(secs / 3600), nn = int(secs / 60 % 60), ss = int(secs % 60);
    int wd = weekdayOf(serial, 1);
    // Taken from y, m, d, so it follows the moved date. 1 January is day 1 and 1 February is day
    // 32.
    int doy = int(serialOf(y, m, d) - serialOf(y, 1, 1)) + 1;
    std::vector<Piece> ps = pieces(sec);
    // group runs of one letter into tokens
    struct Tok {
        bool literal;
        std::string t;
    };
    std::vector<Tok> toks;
    for (size_t k = 0; k < ps.size(); ++k) {
        if (ps[k].literal) {
            toks.push_back({true, ps[k].text});
            continue;
        }
        std::string low = lower(ps[k].text);
        std::string rest;
        for (size_t j = k; j < ps.size() && !ps[j].literal; ++j)
            rest += ps[j].text;
        std::string lr = lower(rest);
        // The markers are tested before the letter runs, as the m in AM/PM would otherwise become
        // a month or a minute. The token keeps its case, which later decides between AM and am.
        if (lr.rfind("am/pm", 0) == 0 || lr.rfind("a/p", 0) == 0) {
            size_t len = lr.rfind("am/pm", 0) == 0 ? 5 : 3;
            toks.push_back({false, rest.substr(0, len)});
            k += len - 1;
            continue;
        }
        char c = low[0];
        if (std::strchr("ymdhnsqw", c)) {
            std::string t(1, c);
            // Runs are matched without regard to case and stored in lower case, so MM and mm are
            // one token kind. A literal ends a run.
            while (k + 1 < ps.size() && !ps[k + 1].literal && lower(ps[k + 1].text)[0] == c) {
                t += c;
                ++k;
            }
            toks.push_back({false, t});
        } else {
            toks.push_back({true, ps[k].text});
        }
    }
    // Settled over all tokens before any output, because the marker usually stands after the hour
    // it affects.
    bool twelve = false;
    for (const Tok& t : toks)
        if (!t.literal && (lower(t.t) == "am/pm" || lower(t.t) == "a/p"))
            twelve = true;
    std::string out;
    for (size_t k = 0; k < toks.size(); ++k) {
        const Tok& t = toks[k];
        if (t.literal) {
            out += t.t;
            continue;
        }
        const std::string& x = t.t;
        // In "yyyy-mm-dd hh:mm" the first mm has yyyy before it and dd after it, so it is the
        // month; the second follows hh and is the minute. Separators are literal tokens and are
        // passed over. Three or more m stay a month name.
        if (x[0] == 'm' && x.size() <= 2) {
            // a minute after an hour or before a second
            bool minute = false;
            for (size_t j = k; j-- > 0;)
                if (!toks[j].literal) {
                    minute = toks[j].t[0] == 'h';
                    break;
                }
            for (size_t j = k + 1; !minute && j < toks.size(); ++j)
                if (!toks[j].literal) {
                    minute = toks[j].t[0] == 's';
                    break;
                }
            if (minute) {
                out += x.size() == 2 ? twoDigits(nn) : std::to_string(nn);
                continue;
            }
        }
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        int h12 = hh % 12 == 0 ? 12 : hh % 12;
        std::string lx = lower(x);
        // Exact lengths are tested before the first-letter tests that take longer runs. For ww,
        // weeks start on Sunday and week 1 holds 1 January: if that day is a Saturday, 2 January
        // is already in week 2.
        if (lx == "am/pm")
            out += hh < 12 ? (x[0] == 'a' ? "am" : "AM") : (x[0] == 'a' ? "pm" : "PM");
        else if (lx == "a/p")
            out += hh < 12 ? (x[0] == 'a' ? "a" : "A") : (x[0] == 'a' ? "p" : "P");
        else if (x == "yyyy" || (x.size() > 4 && x[0] == 'y'))
            out += std::to_string(y);
        else if (x == "yy" || x == "yyy")
            out += twoDigits(y % 100);
        else if (x == "y")
            out += std::to_string(doy);
        else if (x == "q")
            out += std::to_string((m - 1) / 3 + 1);
        else if (x == "m")
            out += std::to_string(m);
        else if (x == "mm")
            out += twoDigits(m);
        else if (x == "mmm")
            out += std::string(monthNames[m - 1]).substr(0, 3);
        else if (x[0] == 'm')
            out += monthNames[m - 1];
        else if (x == "d")
            out += std::to_string(d);
        else if (x == "dd")
            out += twoDigits(d);
        else if (x == "ddd")
            out += std::string(dayNames[wd - 1]).substr(0, 3);
        else if (x[0] == 'd')
            out += dayNames[wd - 1];
        else if (x == "h")
            out += std::to_string(twelve ? h12 : hh);
        else if (x[0] == 'h')
            out += twoDigits(twelve ? h12 : hh);
        else if (x == "n")
            out += std::to_string(nn);
        else if (x[0] == 'n')
            out += twoDigits(nn);
        else if (x == "s")
            out += std::to_string(ss);
        else if (x[0] == 's')
            out += twoDigits(ss);
        else if (x == "w")
            out += std::to_string(wd);
        else if (x == "ww")
            out += std::to_string((doy - 1 + weekdayOf(serialOf(y, 1, 1), 1) - 1) / 7 + 1);
        else
            out += x;
    }
    return out;
}

bool isDatePattern(const std::string& sec)
{
    // One digit place is enough to make the section a number section, so "0 days" with its
    // unquoted d, y and s is still treated as a number.
    bool digits = false, dateChars = false;
    for (const Piece& p : pieces(sec)) {
        if (p.literal)
            continue;
        char c = char(std::tolower(static_cast<unsigned char>(p.text[0])));
        if (c == '0' || c == '#')
            digits = true;
        if (std::strchr("ymdhnsqw", c))
            dateChars = true;
    }
    return dateChars && !digits;
}

} // namespace fmt

void fFormat(State&, Value* a, int n, Value& r)
{
    std::string pat = has(a, n, 1) ? sArg(a, 1) : std::string();
    if (pat.empty()) {
        r = makeString(toStr(a[0]));
        return;
    }
    std::string lp = lower(pat);
    // A named format is only swapped for its pattern and then takes the same path as a written
    // one. The comparison uses lp, which is in lower case, so the names match in any case.
    static const std::pair<const char*, const char*> named[] = {
        {"fixed", "0.00"},
        {"standard", "#,##0.00"},
        {"percent", "0.00%"},
        {"scientific", "0.00E+00"},
        {"long date", "dddd, mmmm d, yyyy"},
        {"medium date", "dd-mmm-yy"},
        {"short date", "yyyy-mm-dd"},
        {"long time", "h:nn:ss AM/PM"},
        {"medium time", "hh:nn AM/PM"},
        {"short time", "hh:nn"},
    };
    for (const auto& [name, p] : named)
        if (lp == name)
            pat = p;
    if (lp == "general number" || lp == "general date") {
        r = makeString(toStr(a[0]));
        return;
    }
    if (lp == "yes/no" || lp == "true/false" || lp == "on/off") {
        // Any number other than zero counts as true, so -1 and 0.5 both give Yes.
        bool t = toDouble(a[0]) != 0;
        r = makeString(lp == "yes/no" ? (t ? "Yes" : "No")
                : lp == "on/off"      ? (t ? "On" : "Off")
                                      : (t ? "True" : "False"));
        return;
    }
    if (a[0].tag == T_STRING) {
        // a text that is no number comes back as it is
        try {
            // Called only for the error it raises on text that is no number; the value itself is
            // fetched below.
            toDouble(a[0]);
        } catch (const RuntimeError&) {
            r = makeString(a[0].s());
            return;
        }
    }
    std::vector<std::string> secs = fmt::sections(pat);
    double v = dArg(a, 0);
    // The first section alone decides between date and number, and a date uses no other section.
    if (fmt::isDatePattern(secs[0])) {
        r = makeString(fmt::date(v, secs[0]));
        return;
    }
    // The negative section gets the value without its sign and adds none, so it can show its own
    // marks: -5 with "0.00;(0.00)" is (5.00). An empty section falls back to the first one, where
    // the minus is added.
    if (v < 0 && secs.size() > 1 && !secs[1].empty())
        r = makeString(fmt::number(-v, secs[1], false));
    else if (v == 0 && secs.size() > 2 && !secs[2].empty())
        r = makeString(fmt::number(v, secs[2], false));
    else
        r = makeString(fmt::number(v, secs[0], true));
}

const LibEntry formatTable[] = {
    {"format", fFormat, 1, 2, T_STRING, 0},
};

} // namespace

std::span<const LibEntry> formatFunctions()
{
    // The table has static storage, so the returned view stays valid after the call.
    return formatTable;
}

} // namespace vtbeng::lib
