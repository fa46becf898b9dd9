// Export of the program's settings as a REGEDIT4 text file.
#include "model/settings_export.h"

#include "vtbase/safefile.h"

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

constexpr char kEol[] = "\r\n";
// A binary line that has reached this many characters is continued on the
// next when bytes follow.
constexpr size_t kBinaryLineWidth = 76;

// What the key holds, for sizing the buffers of its enumeration.
struct KeySizes {
    // Both lengths leave out the terminating zero, so buffers sized from them need one character
    // more.
    DWORD longestSubKey = 0;    // characters
    DWORD longestValueName = 0; // characters
    DWORD largestValue = 0;     // bytes
};

bool querySizes(HKEY key, KeySizes* sizes)
{
    return RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, &sizes->longestSubKey, nullptr, nullptr,
               &sizes->longestValueName, &sizes->largestValue, nullptr, nullptr)
        == ERROR_SUCCESS;
}

void appendDword(std::string& out, const BYTE* data, DWORD size)
{
    // Assembles the little-endian bytes by value, so ff 00 00 00 becomes dword:000000ff. A value
    // stored with fewer than four bytes keeps zeros in its upper digits.
    DWORD value = 0;
    for (DWORD i = 0; i < 4 && i < size; ++i)
        value |= static_cast<DWORD>(data[i]) << (8 * i);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(value));
    out += text;
}

// The bytes after "hex:", where the line so far is `lineLength` long.
void appendBinary(std::string& out, size_t lineLength, const BYTE* data, DWORD size)
{
    static const char kDigits[] = "0123456789abcdef";
    for (DWORD i = 0; i < size; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
        lineLength += 2;
        // The last byte gets neither a comma nor a continuation mark, which would announce bytes
        // that do not follow.
        if (i + 1 == size)
            break;
        // For a value named A the line opens with 8 characters, and each byte adds two digits and
        // a comma. The 23rd byte brings it to 76, so the line breaks there; a continuation line
        // starts at 2 and reaches 76 with its 25th byte.
        if (lineLength >= kBinaryLineWidth) {
            out += ",\\\r\n  ";
            lineLength = 2;
        } else {
            out += ',';
            ++lineLength;
        }
    }
}

// One value entry; false for a type the export leaves out.
bool appendValue(std::string& out, const std::string& name, DWORD type, const BYTE* data, DWORD size)
{
    // Tested before anything is appended, so a skipped type leaves no half-written entry behind.
    if (type != REG_SZ && type != REG_DWORD && type != REG_BINARY)
        return false;
    // The width counts from the opening quote and is measured on the escaped name, which can be
    // longer than the stored one.
    const size_t lineStart = out.size();
    out += '"';
    EscapeRegistryString(out, reinterpret_cast<const BYTE*>(name.data()), name.size());
    out += "\"=";
    switch (type) {
    case REG_SZ:
        out += '"';
        EscapeRegistryString(out, data, size);
        out += '"';
        break;
    case REG_DWORD:
        appendDword(out, data, size);
        break;
    default:
        out += "hex:";
        appendBinary(out, out.size() - lineStart, data, size);
        break;
    }
    out += kEol;
    return true;
}

} // namespace

void EscapeRegistryString(std::string& out, const BYTE* stored, size_t length)
{
    // Only one final zero is dropped; zeros further inside the data are copied as they are.
    if (length > 0 && stored[length - 1] == '\0')
        --length;
    for (size_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(stored[i]);
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
}

bool WriteRegistryKeyValues(std::string& out, HKEY key, const std::string& keyPath)
{
    out += kEol;
    out += "[HKEY_CURRENT_USER\\" + keyPath + "]";
    out += kEol;
    KeySizes sizes;
    if (!querySizes(key, &sizes))
        return false;
    // One extra element holds the terminator of the longest name. It also keeps both buffers
    // non-empty for a key without values.
    std::vector<char> name(sizes.longestValueName + 1);
    std::vector<BYTE> data(sizes.largestValue + 1);
    for (DWORD index = 0;; ++index) {
        // Both sizes are capacities going in and actual lengths coming out, so they are set again
        // for each value. Otherwise a short value would shrink the room for the next one.
        DWORD nameLength = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        const LSTATUS rc = RegEnumValue(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS)
            return true;
        if (rc != ERROR_SUCCESS)
            return false;
        // The result is ignored on purpose of the loop: a type left out skips that value only, and
        // the enumeration goes on.
        appendValue(out, std::string(name.data(), nameLength), type, data.data(), dataSize);
    }
}

void WriteRegistrySubKeys(std::string& out, HKEY key, const std::string& keyPath)
{
    KeySizes sizes;
    if (!querySizes(key, &sizes))
        return;
    std::vector<char> name(sizes.longestSubKey + 1);
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyEx(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return;
        const std::string child(name.data(), nameLength);
        HKEY sub = nullptr;
        if (RegOpenKeyEx(key, child.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS)
            continue;
        const std::string path = keyPath + "\\" + child;
        // Values go out before the recursion descends, which puts a parent's block ahead of its
        // children's. The handle stays open until the whole branch below it is written.
        WriteRegistryKeyValues(out, sub, path);
        WriteRegistrySubKeys(out, sub, path);
        RegCloseKey(sub);
    }
}

std::string RegistryExportText(HKEY root, const std::string& rootPath)
{
    std::string out = "REGEDIT4\r\n\r\n";
    WriteRegistryKeyValues(out, root, rootPath);
    WriteRegistrySubKeys(out, root, rootPath);
    return out;
}

int ExportRegistrySettings(HKEY root, const std::string& rootPath, const std::string& fileName)
{
    if (!root || fileName.empty())
        return EINVAL;
    vtbase::SafeFile file;
    if (const int err = file.open(fileName))
        return err;
    file.write(RegistryExportText(root, rootPath));
    return file.commit();
}
