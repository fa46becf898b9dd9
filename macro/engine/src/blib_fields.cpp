// The fields of Write # and Input #: what one writes, the other reads back
// into variables of the same types.
//
// A line of Write # holds its values separated by commas:
//
//   "text, with a comma",42,-1.5,#TRUE#,#2024-03-15#,#10:20:30#,#NULL#,,3
//
// strings in double quotes, numbers with '.' as the decimal point whatever
// the locale, Booleans, dates and Null between '#', Empty as nothing.
// Input # reads a field up to a comma or the line end; a blank line or
// nothing between two commas is Empty.
#include "blex.h"
#include "bstate.h"

#include <cstdio>
#include <cstring>

namespace vtbeng {

std::string writeField(const Value& v)
{
    switch (v.tag) {
    case T_STRING:
        return "\"" + v.s() + "\"";
    case T_BOOL:
        return v.i ? "#TRUE#" : "#FALSE#";
    case T_NULL:
        return "#NULL#";
    case T_DATE:
        return "#" + toStr(v) + "#";
    default:
        return toStr(v);
    }
}

namespace {

bool isBlank(int c)
{
    return c == ' ' || c == '\t';
}
bool endsField(int c)
{
    return c == EOF || c == ',' || c == '\n' || c == '\r';
}

// The text between '#': TRUE, FALSE, NULL, yyyy-mm-dd, hh:mm:ss or both.
Value hashedValue(const std::string& text)
{
    std::string key = text;
    for (char& c : key)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    Value v;
    if (key == "TRUE" || key == "FALSE") {
        v.setBool(key == "TRUE");
        return v;
    }
    if (key == "NULL")
        return nullValue();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, se = 0, used = 0;
    double serial = 0;
    const char* p = text.c_str();
    if (std::sscanf(p, "%4d-%2d-%2d%n", &y, &mo, &d, &used) == 3) {
        if (mo < 1 || mo > 12 || d < 1 || d > 31 || y < 100)
            raiseError(ERR_TYPE_MISMATCH);
        serial = serialOf(y, mo, d);
        p += used;
        while (*p == ' ')
            ++p;
    }
    if (*p) {
        used = 0;
        if (std::sscanf(p, "%2d:%2d:%2d%n", &h, &mi, &se, &used) != 3 || p[used] || h > 23 || mi > 59 || se > 59
            || h < 0 || mi < 0 || se < 0)
            raiseError(ERR_TYPE_MISMATCH, "Input # cannot read #" + text + "#");
        serial += (h * 3600 + mi * 60 + se) / 86400.0;
    } else if (p == text.c_str()) {
        raiseError(ERR_TYPE_MISMATCH, "Input # cannot read #" + text + "#");
    }
    v.setDouble(serial);
    v.tag = T_DATE;
    return v;
}

// What an unquoted field gives a variable of the type t.
Value plainValue(const std::string& text, VType t)
{
    if (t == T_STRING)
        return makeString(text);
    if (text.empty())
        return Value();
    Value s = makeString(text);
    if (t != T_VARIANT)
        return s; // the store converts it or fails with Type mismatch
    // only a number becomes a number: True and False are marked #TRUE# and #FALSE#
    const std::string key = lowerCase(text);
    if (key == "true" || key == "false")
        return s;
    try {
        Value n;
        n.setDouble(toDouble(s));
        return n;
    } catch (const RuntimeError&) {
        return s;
    }
}

} // namespace

void readInputField(State& S, std::FILE* fp, const Value& ref)
{
    int c;
    do
        c = std::fgetc(fp);
    while (isBlank(c));
    if (c == EOF)
        raiseError(ERR_INPUT_PAST_END);
    std::string field;
    const int open = c == '"' || c == '#' ? c : 0;
    if (open) {
        while ((c = std::fgetc(fp)) != EOF && c != open && !(open == '#' && (c == '\n' || c == '\r'))) {
            field += char(c);
            if (field.size() > S.opt.memoryLimit)
                raiseError(ERR_STRING_SPACE);
        }
        if (c == open)
            c = std::fgetc(fp);
        // anything between the closing mark and the delimiter is not part of the field
        while (!endsField(c))
            c = std::fgetc(fp);
    } else {
        while (!endsField(c)) {
            field += char(c);
            if (field.size() > S.opt.memoryLimit)
                raiseError(ERR_STRING_SPACE);
            c = std::fgetc(fp);
        }
        while (!field.empty() && isBlank(field.back()))
            field.pop_back();
    }
    if (c == '\r') {
        int d = std::fgetc(fp);
        if (d != '\n' && d != EOF)
            std::ungetc(d, fp);
    }
    const VType t = VType(ref.et & 0x7F);
    Value v = open == '"' ? makeString(std::move(field)) : open == '#' ? hashedValue(field) : plainValue(field, t);
    storeRef(ref, v);
}

} // namespace vtbeng
