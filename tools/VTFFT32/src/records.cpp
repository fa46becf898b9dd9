// Spectrum records: the tool's table of the records its spectrum images
// carry (the image's tag holds the record's id, never its address), the
// settings of section "FFTLIB".
#include "fft.h"

#include "opxfft.h"
#include "vtproto/appmsg.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>

namespace fft {

namespace {

constexpr const char* kSection = "FFTLIB";

RecordTable& table()
{
    return Tool().records;
}

DWORD idOf(const SpectrumRecord* record)
{
    for (const auto& [id, held] : table().byId)
        if (held.get() == record)
            return id;
    return 0;
}

std::string profilePath(HWND app)
{
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    pfx::Request(app, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    path[sizeof path - 1] = '\0';
    return path;
}

// The file-name part of a stored name (a folder in it is ignored).
std::string fileNamePart(const char* stored)
{
    const char* name = stored;
    for (const char* p = stored; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

void copyText(char* out, size_t size, const std::string& text)
{
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

SpectrumRecord* RecordOf(CORIMG image)
{
    if (image < 0)
        return nullptr;
    LONG size = 0;
    if (CorImgGetDataSize(image, kSpectrumTag, &size) < 0 || size != static_cast<LONG>(sizeof(DWORD)))
        return nullptr;
    DWORD id = 0;
    if (CorImgGetData(image, kSpectrumTag, &id) < 0)
        return nullptr;
    const auto it = table().byId.find(id);
    return it == table().byId.end() ? nullptr : it->second.get();
}

SpectrumRecord* NewRecord(const SpectrumRecord& from)
{
    std::unique_ptr<SpectrumRecord> record(new (std::nothrow) SpectrumRecord(from));
    if (!record)
        return nullptr;
    RecordTable& records = table();
    // Ids are never reused while the library is loaded, so a stale tag
    // (an image copied with its tags) names no record.
    const DWORD id = records.next++;
    SpectrumRecord* held = record.get();
    records.byId.emplace(id, std::move(record));
    return held;
}

bool AttachRecord(CORIMG image, SpectrumRecord* record)
{
    const DWORD id = idOf(record);
    if (id == 0 || image < 0)
        return false;
    return CorImgSetData(image, &id, sizeof id, kSpectrumTag) >= 0;
}

void DetachRecord(CORIMG image)
{
    if (image >= 0)
        CorImgDeleteData(image, kSpectrumTag);
}

void FreeRecord(SpectrumRecord* record)
{
    if (const DWORD id = idOf(record); id != 0)
        table().byId.erase(id);
}

int RecordCount()
{
    return static_cast<int>(table().byId.size());
}

void ResetTool()
{
    // Ids go on from where they were: a tag left on an image names no
    // record of the fresh state.
    const DWORD next = table().next;
    Tool() = ToolState {};
    table().next = next;
}

void ReadSettings(HWND app)
{
    const std::string ini = profilePath(app);
    SpectrumRecord& options = Tool().options;
    const char* file = ini.c_str();
    options.displayKind = static_cast<int>(GetPrivateProfileInt(kSection, "Display", 2, file));
    options.floatData = static_cast<int>(GetPrivateProfileInt(kSection, "RealData", 0, file));
    options.halfPlane = static_cast<int>(GetPrivateProfileInt(kSection, "Half", 1, file));
    options.gain = static_cast<int>(GetPrivateProfileInt(kSection, "Gain", 700, file)) / 10.0;
    options.logScale = static_cast<int>(GetPrivateProfileInt(kSection, "LogScale", 1, file));
    // Only the kinds a spectrum can have; anything else shows magnitudes.
    if (options.displayKind != kPhase && options.displayKind != kMagnitude && options.displayKind != kBoth)
        options.displayKind = kMagnitude;
    if (options.gain < 1.0 || options.gain > 200.0)
        options.gain = 70.0;
    char text[260] = {};
    GetPrivateProfileString(kSection, "Path", "", text, sizeof text, file);
    copyText(Tool().folder, sizeof Tool().folder, text);
    GetPrivateProfileString(kSection, "Name", "data", text, sizeof text, file);
    copyText(Tool().name, sizeof Tool().name, fileNamePart(text));
    if (!OpxFftInit()) {
        options.floatData = 0;
        if (options.displayKind == kBoth)
            options.displayKind = kMagnitude;
    }
}

void WriteSettings(HWND app)
{
    const std::string ini = profilePath(app);
    if (ini.empty())
        return;
    const SpectrumRecord& options = Tool().options;
    const char* file = ini.c_str();
    char number[32];
    const auto writeInt = [&](const char* key, long value) {
        std::snprintf(number, sizeof number, "%ld", value);
        WritePrivateProfileString(kSection, key, number, file);
    };
    writeInt("Display", options.displayKind);
    writeInt("RealData", options.floatData);
    writeInt("Half", options.halfPlane);
    WritePrivateProfileString(kSection, "Path", Tool().folder, file);
    WritePrivateProfileString(kSection, "Name", Tool().name, file);
    writeInt("Gain", static_cast<long>(options.gain * 10.0));
    writeInt("LogScale", options.logScale);
}

} // namespace fft
