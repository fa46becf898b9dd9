// What the tests of the DM3 model and handle interface share: files made by
// dm3gen.py (the independent generator beside this header), opened files
// and images that close themselves, the generator's own pixel values, and
// texts and records read back through the handle interface.
#pragma once

#include "format_support.h"

#include "dm3/dm3model.h"
#include "vtfile32_dm3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace dm3model_test {

inline std::string generatorPath()
{
    const std::string here = __FILE__;
    return here.substr(0, here.rfind('/') + 1) + "dm3gen.py";
}

inline std::string shellQuoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Writes dir/name.dm3 from the generator's JSON description; "" when the
// generator failed (its output then goes to the failure message).
inline std::string generate(const std::string& dir, const std::string& name, const std::string& json)
{
    const std::string desc = dir + "/" + name + ".json";
    const std::string out = dir + "/" + name + ".dm3";
    format_test::writeFile(desc, json);
    const std::string said = format_test::commandOutput("/usr/bin/python3 " + shellQuoted(generatorPath()) + " "
        + shellQuoted(desc) + " " + shellQuoted(out) + " 2>&1 && echo generated");
    if (said.find("generated") == std::string::npos) {
        ADD_FAILURE() << "dm3gen.py failed on " << json << ":\n" << said;
        return "";
    }
    return out;
}

inline std::u16string wide(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

inline std::string narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

inline LONG openDm3(const std::string& path, DWORD* file)
{
    const std::u16string name = wide(path);
    return Dm3OpenFile(reinterpret_cast<const uint16_t*>(name.c_str()), file);
}

// A file handle closed at the end of the scope.
struct Dm3File {
    DWORD handle = 0;
    LONG status = -1;
    explicit Dm3File(const std::string& path)
        : status(openDm3(path, &handle))
    {
    }
    ~Dm3File()
    {
        if (status == DM3_OK)
            Dm3CloseFile(handle);
    }
    Dm3File(const Dm3File&) = delete;
    Dm3File& operator=(const Dm3File&) = delete;
    DWORD images() const
    {
        DWORD counts[2] = {0xDEAD, 0xDEAD};
        return Dm3GetImageCount(handle, counts) == DM3_OK ? counts[0] : 0xFFFFFFFF;
    }
    DWORD thumbnails() const
    {
        DWORD counts[2] = {0xDEAD, 0xDEAD};
        return Dm3GetImageCount(handle, counts) == DM3_OK ? counts[1] : 0xFFFFFFFF;
    }
};

// An image handle released at the end of the scope, with its record.
struct Dm3Image {
    DWORD handle = 0;
    LONG status = -1;
    Dm3ImageRecord record {};
    Dm3Image(DWORD file, DWORD number)
        : status(Dm3GetImage(file, number, &handle))
    {
        if (status == DM3_OK) {
            EXPECT_EQ(Dm3GetImageInfo(handle, &record), DM3_OK);
        }
    }
    ~Dm3Image()
    {
        if (status == DM3_OK)
            Dm3ReleaseImage(handle);
    }
    Dm3Image(const Dm3Image&) = delete;
    Dm3Image& operator=(const Dm3Image&) = delete;

    // The text of a kind ("<status N>" when it cannot be had).
    std::u16string text(LONG kind, DWORD axis = 0) const
    {
        std::vector<uint16_t> buffer(4096);
        DWORD length = 0;
        const LONG s = Dm3GetImageText(handle, kind, buffer.data(), DWORD(buffer.size()), &length, axis);
        if (s != DM3_OK)
            return wide("<status " + std::to_string(s) + ">");
        return std::u16string(buffer.begin(), buffer.begin() + length);
    }
    std::string narrowText(LONG kind, DWORD axis = 0) const { return narrow(text(kind, axis)); }
    std::u16string wideField(const uint16_t* p) const
    {
        return p ? std::u16string(reinterpret_cast<const char16_t*>(p)) : u"<null>";
    }
};

// The generator's values of the images (file order, float64).
inline std::vector<double> expectedValues(const std::string& path)
{
    const std::string bytes = format_test::readFile(path);
    std::vector<double> values(bytes.size() / sizeof(double));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(double));
    return values;
}

} // namespace dm3model_test
