// The language's own constants: Empty, Null and the vb... names of strings,
// MsgBox buttons and answers, colours, key codes, VarType results, compare
// modes and days of the week, with the values the language gives them.
//
// They live in their own table, looked up after every other name: a macro
// that declares a vbTab or a Null of its own keeps it, as it does in the
// language, where these names belong to a library below the macro's scope.
// The numeric ones are Longs, as the language's enumerations are.
#include "blex.h"
#include "bstate.h"

#include <string>

namespace vtbeng {

namespace {

struct NumberConst {
    const char* name;
    int32_t value;
};

const NumberConst numbers[] = {
    // MsgBox buttons, icons, default button, modality
    {"vbOKOnly", 0},
    {"vbOKCancel", 1},
    {"vbAbortRetryIgnore", 2},
    {"vbYesNoCancel", 3},
    {"vbYesNo", 4},
    {"vbRetryCancel", 5},
    {"vbCritical", 16},
    {"vbQuestion", 32},
    {"vbExclamation", 48},
    {"vbInformation", 64},
    {"vbDefaultButton1", 0},
    {"vbDefaultButton2", 256},
    {"vbDefaultButton3", 512},
    {"vbDefaultButton4", 768},
    {"vbApplicationModal", 0},
    {"vbSystemModal", 4096},
    {"vbMsgBoxHelpButton", 16384},
    {"vbMsgBoxSetForeground", 65536},
    {"vbMsgBoxRight", 524288},
    {"vbMsgBoxRtlReading", 1048576},
    // MsgBox answers
    {"vbOK", 1},
    {"vbCancel", 2},
    {"vbAbort", 3},
    {"vbRetry", 4},
    {"vbIgnore", 5},
    {"vbYes", 6},
    {"vbNo", 7},
    // colours, &HBBGGRR
    {"vbBlack", 0x000000},
    {"vbRed", 0x0000FF},
    {"vbGreen", 0x00FF00},
    {"vbYellow", 0x00FFFF},
    {"vbBlue", 0xFF0000},
    {"vbMagenta", 0xFF00FF},
    {"vbCyan", 0xFFFF00},
    {"vbWhite", 0xFFFFFF},
    // key codes beside the letters, digits and function keys made below
    {"vbKeyLButton", 1},
    {"vbKeyRButton", 2},
    {"vbKeyCancel", 3},
    {"vbKeyMButton", 4},
    {"vbKeyBack", 8},
    {"vbKeyTab", 9},
    {"vbKeyClear", 12},
    {"vbKeyReturn", 13},
    {"vbKeyShift", 16},
    {"vbKeyControl", 17},
    {"vbKeyMenu", 18},
    {"vbKeyPause", 19},
    {"vbKeyCapital", 20},
    {"vbKeyEscape", 27},
    {"vbKeySpace", 32},
    {"vbKeyPageUp", 33},
    {"vbKeyPageDown", 34},
    {"vbKeyEnd", 35},
    {"vbKeyHome", 36},
    {"vbKeyLeft", 37},
    {"vbKeyUp", 38},
    {"vbKeyRight", 39},
    {"vbKeyDown", 40},
    {"vbKeySelect", 41},
    {"vbKeyPrint", 42},
    {"vbKeyExecute", 43},
    {"vbKeySnapshot", 44},
    {"vbKeyInsert", 45},
    {"vbKeyDelete", 46},
    {"vbKeyHelp", 47},
    {"vbKeyMultiply", 106},
    {"vbKeyAdd", 107},
    {"vbKeySeparator", 108},
    {"vbKeySubtract", 109},
    {"vbKeyDecimal", 110},
    {"vbKeyDivide", 111},
    {"vbKeyNumlock", 144},
    {"vbKeyScrollLock", 145},
    // VarType results
    {"vbEmpty", 0},
    {"vbNull", 1},
    {"vbInteger", 2},
    {"vbLong", 3},
    {"vbSingle", 4},
    {"vbDouble", 5},
    {"vbCurrency", 6},
    {"vbDate", 7},
    {"vbString", 8},
    {"vbObject", 9},
    {"vbError", 10},
    {"vbBoolean", 11},
    {"vbVariant", 12},
    {"vbDataObject", 13},
    {"vbDecimal", 14},
    {"vbByte", 17},
    {"vbUserDefinedType", 36},
    {"vbArray", 8192},
    // compare modes
    {"vbBinaryCompare", 0},
    {"vbTextCompare", 1},
    {"vbDatabaseCompare", 2},
    // days of the week
    {"vbUseSystemDayOfWeek", 0},
    {"vbSunday", 1},
    {"vbMonday", 2},
    {"vbTuesday", 3},
    {"vbWednesday", 4},
    {"vbThursday", 5},
    {"vbFriday", 6},
    {"vbSaturday", 7},
    // three-state arguments
    {"vbTrue", -1},
    {"vbFalse", 0},
    {"vbUseDefault", -2},
    // the first error number free for a macro's own errors (&H80040000)
    {"vbObjectError", INT32_MIN + 0x00040000},
};

struct TextConst {
    const char* name;
    const char* value;
    size_t length;
};

const TextConst texts[] = {
    {"vbCrLf", "\r\n", 2},
    {"vbCr", "\r", 1},
    {"vbLf", "\n", 1},
    {"vbNewLine", "\r\n", 2},
    {"vbTab", "\t", 1},
    {"vbBack", "\b", 1},
    {"vbFormFeed", "\f", 1},
    {"vbVerticalTab", "\v", 1},
    {"vbNullChar", "\0", 1},
    {"vbNullString", "", 0},
};

void define(State& S, const std::string& name, Value v, VType staticType)
{
    Symbol sym;
    sym.kind = Symbol::Const;
    sym.value = std::move(v);
    sym.info.type = staticType;
    S.builtinNames[lowerCase(name)] = std::move(sym);
}

void defineLong(State& S, const std::string& name, int32_t value)
{
    Value v;
    v.setLong(value);
    define(S, name, v, T_LONG);
}

} // namespace

void registerConstants(State& S)
{
    for (const NumberConst& c : numbers)
        defineLong(S, c.name, c.value);
    for (char c = 'A'; c <= 'Z'; ++c)
        defineLong(S, std::string("vbKey") + c, c);
    for (int d = 0; d <= 9; ++d) {
        defineLong(S, "vbKey" + std::to_string(d), '0' + d);
        defineLong(S, "vbKeyNumpad" + std::to_string(d), 96 + d);
    }
    for (int f = 1; f <= 16; ++f)
        defineLong(S, "vbKeyF" + std::to_string(f), 111 + f);
    for (const TextConst& t : texts)
        define(S, t.name, makeString(std::string(t.value, t.length)), T_STRING);
    // Empty and Null are values a Variant holds: their static type is Variant
    define(S, "Empty", Value(), T_VARIANT);
    define(S, "Null", nullValue(), T_VARIANT);
}

} // namespace vtbeng
