// VtIniFile: the macros' own settings file, vtmacro.ini beside the main
// program's profile file, values in section "General" as decimal text.
#include "failure.h"
#include "capacity.h"
#include "localutil.h"

#include "vtimg/exportguard.h"
#include "vtutil/files.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kSection[] = "General";
constexpr size_t kProfileRoom = 4096;

// The settings file's path, or a negative transport code.
LONG settingsPath(std::string* path)
{
    // The request carries one argument, an output text. The buffer starts zeroed and its last byte
    // is forced to NUL afterwards, so building a string from it always ends inside the 4096 bytes.
    std::vector<char> profile(kProfileRoom, '\0');
    MacroRequest r {};
    r.size = MACRO_REQUEST_SIZE;
    r.argCount = 1;
    r.values[0] = reinterpret_cast<LONG_PTR>(profile.data());
    r.flags[0] = MACRO_ARG_OUT_TEXT;
    r.sizes[0] = static_cast<LONG>(profile.size());
    const LONG answer = SendNamedRequest(&r, 3160, "MacroExecFunction", "VTMCALL32");
    // Only negative answers stop the call; a positive one counts as success like 0, so callers see
    // either a negative code or 0.
    if (answer < 0)
        return answer;
    profile.back() = '\0';
    std::string folder(profile.data());
    // Keeps everything up to and including the last separator of either kind: "C:\vt\main.ini"
    // gives last = 5, and erasing from 6 leaves "C:\vt\". With no separator the folder becomes
    // empty and the bare file name remains.
    const size_t last = folder.find_last_of("\\/");
    folder.erase(last == std::string::npos ? 0 : last + 1);
    *path = folder + "vtmacro.ini";
    return 0;
}

// `room` excludes the NUL, and a longer value is cut to it. A missing key and an empty value both
// come back as "".
std::string readValue(const std::string& file, const char* key, DWORD room)
{
    std::vector<char> text(room + 1, '\0');
    GetPrivateProfileString(kSection, key, "", text.data(), static_cast<DWORD>(text.size()), file.c_str());
    text.back() = '\0';
    return text.data();
}

// `text` must not be null, because the Windows call would then delete the key.
LONG writeValue(const std::string& file, const char* key, const char* text)
{
    return WritePrivateProfileString(kSection, key, text, file.c_str()) ? 0 : MCR_BAD_ARGUMENT;
}

} // namespace

static LONG unsaidVtIniFile(LONG kind, const char* key, void* value)
try {
    // Only the low 16 bits count, so 0x10001 is kind 1.
    const int what = static_cast<int16_t>(kind);
    // Kinds 1, 2 and 3 read an integer, a float and a text; 5, 6 and 7 write them in the same
    // order.
    if (what < 1 || what > 7 || what == 4)
        return MCR_BAD_ARGUMENT;
    if (!key || !*key || !value)
        return MCR_BAD_ARGUMENT;
    std::string file;
    if (const LONG rc = settingsPath(&file); rc != 0)
        return rc;
    switch (what) {
    case 1:
    case 2: {
        const std::string text = readValue(file, key, 59);
        if (text.empty())
            return MCR_NO_VALUE;
        if (!vtmcall::callerHolds(value, what == 1 ? sizeof(int16_t) : sizeof(float)))
            return MCR_BAD_ARGUMENT;
        if (what == 1) {
            // Text that does not start with a number reads as 0 and still succeeds.
            const auto v = static_cast<int16_t>(std::atoi(text.c_str()));
            std::memcpy(value, &v, sizeof v);
        } else {
            const auto v = static_cast<float>(std::atof(text.c_str()));
            std::memcpy(value, &v, sizeof v);
        }
        return 0;
    }
    case 3: {
        // The String buffer holds 256 bytes.
        const std::string text = readValue(file, key, 255);
        // Just the stored text and its NUL must fit, so a short value is accepted by a small
        // buffer.
        if (!vtmcall::callerHolds(value, text.size() + 1))
            return MCR_BAD_ARGUMENT;
        std::memcpy(value, text.c_str(), text.size() + 1);
        // Unlike the numeric kinds, an absent value still overwrites the caller's buffer, with an
        // empty string.
        return text.empty() ? MCR_NO_VALUE : 0;
    }
    case 5: {
        if (!vtmcall::callerHolds(value, sizeof(int16_t)))
            return MCR_BAD_ARGUMENT;
        int16_t v;
        std::memcpy(&v, value, sizeof v);
        return writeValue(file, key, std::to_string(v).c_str());
    }
    case 6: {
        if (!vtmcall::callerHolds(value, sizeof(float)))
            return MCR_BAD_ARGUMENT;
        float v;
        std::memcpy(&v, value, sizeof v);
        char text[64] = "";
        ftoa(v, text, 9);
        return writeValue(file, key, text);
    }
    default: {
        const auto* text = static_cast<const char*>(value);
        // Cuts at 255 bytes, the most that kind 3 reads back; the copy supplies the terminator.
        return writeValue(file, key, std::string(text, strnlen(text, 255)).c_str());
    }
    }
}
VT_EXPORT_GUARD(MCR_BAD_ARGUMENT)

VT_EXPORT LONG VtIniFile(LONG kind, const char* key, void* value)
{
    const auto reason = [](LONG code) {
        return code == MCR_NO_VALUE ? "the key has no value in the macros' settings file"
                                    : "an unknown kind, no key or no value, or a value that does not fit";
    };
    // The unary plus turns the captureless lambda into a plain function pointer.
    return vtmcall::sayingFailures(
        "VtIniFile", [&] { return unsaidVtIniFile(kind, key, value); }, +reason);
}
