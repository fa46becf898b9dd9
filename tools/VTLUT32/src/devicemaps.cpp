// Device lists of the scanner and printer map dialog.
#include "devicemaps.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>

#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace vtlut {
namespace {

// Lists the scanners and printers that maps can be named after and turns a chosen name into its
// map file name. ScannerList and PrinterList read sections of the settings file and keep the
// entries whose files exist; printers of the print service come first, unchecked. The map file
// functions get just the shown name and look it up again, so nothing is kept between calls and the
// settings file is read anew.
bool isFile(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The "key=value" lines of a section of `ini`, in file order.
std::vector<std::pair<std::string, std::string>> section(const std::string& ini, const char* name)
{
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<char> buffer(8192);
    DWORD n = 0;
    // A list cut to the buffer answers size - 2: grow until it fits.
    for (;;) {
        n = GetPrivateProfileSection(name, buffer.data(), static_cast<DWORD>(buffer.size()), ini.c_str());
        // A section still too long at 1 MiB is taken as cut, which bounds the loop.
        if (n + 2 < buffer.size() || buffer.size() >= (1u << 20))
            break;
        buffer.resize(buffer.size() * 2);
    }
    // The lines stand one after another, each ended by a zero byte, with an empty one closing the
    // list.
    for (const char* p = buffer.data(); *p && p < buffer.data() + n; p += std::strlen(p) + 1) {
        const std::string line(p);
        const size_t eq = line.find('=');
        // Only the first "=" splits, so "A=b=c" gives key "A" and value "b=c".
        if (eq == std::string::npos)
            continue;
        lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return lines;
}

std::string value(const std::string& ini, const char* sectionName, const char* key)
{
    char text[512] = {};
    // A missing key and an empty value both come back as "", which the callers treat alike.
    GetPrivateProfileString(sectionName, key, "", text, sizeof text, ini.c_str());
    return text;
}

struct Printer {
    std::string name;
    bool isDefault = false;
};

std::vector<Printer> servicePrinters()
{
    DWORD needed = 0, returned = 0;
    // The call without a buffer only asks for the size in bytes.
    EnumPrinters(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &returned);
    std::vector<Printer> printers;
    if (needed == 0)
        return printers;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrinters(
            PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &needed, &returned))
        return printers;
    // The records point to names inside the buffer, so these are copied into strings before it is
    // freed.
    const auto* records = reinterpret_cast<const PRINTER_INFO_4*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i)
        if (records[i].pPrinterName)
            printers.push_back({records[i].pPrinterName, (records[i].Attributes & PRINTER_ATTRIBUTE_DEFAULT) != 0});
    return printers;
}

// A map file is named without the folder of the value it comes from.
std::string baseName(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fileStem(const std::string& name)
{
    std::string stem;
    // Without the cast to unsigned char, bytes above 127 would count as negative where char is
    // signed and be replaced. "Lab/2" becomes "Lab_2".
    for (char c : name)
        stem += (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>'
                    || c == '|' || static_cast<unsigned char>(c) < 32)
            ? '_'
            : c;
    return stem;
}

} // namespace

DeviceList ScannerList(const std::string& ini)
{
    DeviceList list;
    const std::string chosen = value(ini, "Vistrel Prime", "Scanner");
    for (const auto& [key, module] : section(ini, "SCANNERS")) {
        if (!isFile(module + ".DLL") && !isFile(module + ".dll") && !isFile(module + ".so") && !isFile(module))
            continue;
        // Taken before the push, so the size is the index this entry is about to get in the
        // filtered list.
        if (!chosen.empty() && key == chosen)
            list.selected = static_cast<int>(list.names.size());
        list.names.push_back(key);
    }
    return list;
}

DeviceList PrinterList(const std::string& ini)
{
    DeviceList list;
    int fallback = -1;
    for (const Printer& p : servicePrinters()) {
        if (p.isDefault && fallback < 0)
            fallback = static_cast<int>(list.names.size());
        list.names.push_back(p.name);
    }
    std::string driver = value(ini, "PRINTLIB", "Driver");
    // Compared before the cut at the first ".", so only the exact text "WinDft" counts as no
    // driver.
    const bool useDriver = !driver.empty() && driver != "WinDft";
    if (const size_t dot = driver.find('.'); dot != std::string::npos)
        driver.resize(dot);
    for (const auto& [key, file] : section(ini, "PRINTERS")) {
        if (!isFile(file + ".prt"))
            continue;
        if (useDriver && list.selected < 0 && file == driver)
            list.selected = static_cast<int>(list.names.size());
        list.names.push_back(key + kDirectSuffix);
    }
    // With a driver set but no direct printer matching it, the selection stays -1.
    if (!useDriver)
        list.selected = fallback;
    return list;
}

std::string ScannerMapFile(const std::string& ini, const std::string& name)
{
    const std::string module = value(ini, "SCANNERS", name.substr(0, kDeviceNameLimit).c_str());
    return module.empty() ? std::string() : baseName(module) + kScannerMapExtension;
}

std::string PrinterMapFile(const std::string& ini, const std::string& name)
{
    const std::string shown = name.substr(0, kDeviceNameLimit);
    const std::string suffix = kDirectSuffix;
    // The strict size test leaves at least one character for the key. A name that ends in the
    // suffix but is not found falls through and is treated as an ordinary printer's.
    if (shown.size() > suffix.size() && strcasecmp(shown.c_str() + shown.size() - suffix.size(), suffix.c_str()) == 0) {
        const std::string key = shown.substr(0, shown.size() - suffix.size());
        for (const auto& [k, file] : section(ini, "PRINTERS"))
            if (strcasecmp(k.c_str(), key.c_str()) == 0)
                return baseName(file) + kPrinterMapExtension;
    }
    return shown.empty() ? std::string() : fileStem(shown) + kPrinterMapExtension;
}

} // namespace vtlut
