// Library functions of the BASIC engine, one file per theme as Lua lays out
// its own: blib_strings.cpp, blib_format.cpp, blib_numbers.cpp,
// blib_dates.cpp, blib_arrays.cpp, blib_files.cpp, blib_binary.cpp and
// blib_dialogs.cpp; blib_fields.cpp the fields of Write # and Input #,
// blib_constants.cpp the language's constants.  This file registers them
// and names their documented arguments.
#include "blib.h"

#include <string>
#include <utility>

namespace vtbeng {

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
        {"mid", "string,start,[length]"},
        {"left", "string,length"},
        {"right", "string,length"},
        {"len", "expression"},
        {"lcase", "string"},
        {"ucase", "string"},
        {"trim", "string"},
        {"ltrim", "string"},
        {"rtrim", "string"},
        {"space", "number"},
        {"string", "number,character"},
        {"strreverse", "expression"},
        {"chr", "charcode"},
        {"asc", "string"},
        {"str", "number"},
        {"val", "string"},
        {"hex", "number"},
        {"oct", "number"},
        {"split", "expression,[delimiter],[limit],[compare]"},
        {"join", "sourcearray,[delimiter]"},
        {"format", "expression,[format],[firstdayofweek],[firstweekofyear]"},
        {"round", "number,[numdigitsafterdecimal]"},
        {"iif", "expression,truepart,falsepart"},
        {"lbound", "arrayname,[dimension]"},
        {"ubound", "arrayname,[dimension]"},
        {"dateserial", "year,month,day"},
        {"timeserial", "hour,minute,second"},
        {"weekday", "date,[firstdayofweek]"},
        {"year", "date"},
        {"month", "date"},
        {"day", "date"},
        {"hour", "time"},
        {"minute", "time"},
        {"second", "time"},
        {"abs", "number"},
        {"sgn", "number"},
        {"sqr", "number"},
        {"int", "number"},
        {"fix", "number"},
        {"sin", "number"},
        {"cos", "number"},
        {"tan", "number"},
        {"atn", "number"},
        {"log", "number"},
        {"exp", "number"},
        {"rnd", "[number]"},
        {"isnumeric", "expression"},
        {"isempty", "expression"},
        {"isnull", "expression"},
        {"isarray", "varname"},
        {"ismissing", "argname"},
        {"typename", "varname"},
        {"vartype", "varname"},
        {"environ", "expression"},
        {"dir", "[pathname],[attributes]"},
        {"filelen", "pathname"},
        {"eof", "filenumber"},
        {"lof", "filenumber"},
        {"freefile", "[rangenumber]"},
    };
    for (const auto& [k, v] : names)
        if (key == k)
            return v;
    return nullptr;
}

void registerLibrary(State& S)
{
    using namespace lib;
    for (auto table : {stringsFunctions(), formatFunctions(), numbersFunctions(), arraysFunctions(), datesFunctions(),
             dialogsFunctions(), filesFunctions(), binaryFunctions()})
        for (const LibEntry& e : table) {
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
