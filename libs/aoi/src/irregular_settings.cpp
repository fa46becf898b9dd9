// The irregular tool's settings in the main program's profile file,
// section "AutoTrace", as decimal text.
#include "irregular.h"
#include "aoi_internal.h"

#include "vtproto/appmsg.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace aoi {

namespace {

constexpr const char* kSection = "AutoTrace";

// Ties one profile key to a TraceSettings member and its allowed range. Loading and saving both
// walk kKeys, so a row added there is enough to have a setting read, checked and written.
struct SettingKey {
    const char* key;
    LONG TraceSettings::*field;
    LONG low;
    LONG high;
    LONG fallback; // when missing or out of range
};

const SettingKey kKeys[] = {
    {"Threshold", &TraceSettings::threshold, 1, 10, 3},
    {"Smoothing", &TraceSettings::smoothing, 0, 9, 0},
    {"Speed", &TraceSettings::speed, 1, 9, 5},
    {"Noise", &TraceSettings::noise, 0, 5, 5},
    {"Automatic", &TraceSettings::automatic, 0, 1, 0},
    {"TraceTool", &TraceSettings::traceTool, 0, 1, 1},
    {"WandRange", &TraceSettings::wandRange, 0, 100000, 10000},
};

// The last byte is set to zero again after the request, so the returned text ends inside the
// buffer. An empty path makes both load and save return false before they touch a setting.
std::string profilePath()
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    request(REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    path[sizeof path - 1] = '\0';
    return path;
}

} // namespace

bool loadTraceSettings()
{
    const std::string path = profilePath();
    if (path.empty())
        return false;
    TraceSettings& s = traceSettings();
    for (const SettingKey& k : kKeys) {
        // Read as text: a negative or overlong number must not wrap into range.
        char text[32] = {};
        GetPrivateProfileString(kSection, k.key, "", text, sizeof text, path.c_str());
        char* end = nullptr;
        const long v = std::strtol(text, &end, 10);
        // A blank value would pass the *end test at once, hence the separate look at text[0]. "7x"
        // stops at the x and fails; Speed "12" parses but exceeds 9, so 5 is stored.
        const bool valid = text[0] != '\0' && end && *end == '\0' && v >= k.low && v <= k.high;
        s.*k.field = valid ? static_cast<LONG>(v) : k.fallback;
    }
    return true;
}

bool saveTraceSettings()
{
    const std::string path = profilePath();
    if (path.empty())
        return false;
    bool ok = true;
    for (const SettingKey& k : kKeys) {
        char text[24];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(traceSettings().*k.field));
        // The write stands left of && so that one failed key does not keep the later ones from
        // being written; ok then stays false.
        ok = WritePrivateProfileString(kSection, k.key, text, path.c_str()) && ok;
    }
    return ok;
}

} // namespace aoi
