// The exported type list of the image-file dialogs (GetFileFilterString),
// checked against the registry rows by the rules the list follows: open
// lists every readable row by its pattern alone and ends with an entry of
// every row's pattern; save lists the rows that can write the class.
#include "stdformat.h"
#include "vtfile32.h"
#include "vtfile32_save.h"

#include "corimg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr size_t kBufferBytes = 2048;

// The texts of a filter: shown, pattern, shown, pattern ...; fails when the
// buffer does not end in the empty text.
std::vector<std::string> texts(const std::vector<char>& buffer)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < buffer.size() && buffer[pos]) {
        const std::string t(&buffer[pos]);
        out.push_back(t);
        pos += t.size() + 1;
    }
    EXPECT_LT(pos, buffer.size()) << "the list ends in an empty text";
    EXPECT_EQ(out.size() % 2, 0u) << "texts come in pairs";
    return out;
}

std::vector<char> filterOf(const void* request, LONG mode, LONG* answer)
{
    std::vector<char> buffer(kBufferBytes + 16, '\x7f');
    *answer = GetFileFilterString(buffer.data(), request, mode);
    for (size_t i = kBufferBytes; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], '\x7f') << "nothing written past 2,048 bytes";
    buffer.resize(kBufferBytes);
    return buffer;
}

TEST(FileFilters, OpenListHasEveryReadableRowThenEveryPattern)
{
    LONG answer = 0;
    const std::vector<std::string> t = texts(filterOf(nullptr, 1, &answer));
    EXPECT_EQ(answer, StdFileFormatCount() + 1);
    std::vector<std::string> expected;
    std::string all;
    for (LONG i = 0; i < StdFileFormatCount(); ++i) {
        const FileFormatEntry* row = StdFileFormatEntry(i);
        all += std::string(row->Pattern) + ";";
        if (row->Options[6] & 0x2)
            continue;
        expected.push_back(row->DisplayName);
        expected.push_back(row->Pattern);
    }
    ASSERT_EQ(t.size(), expected.size() + 2);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(t[i], expected[i]) << i;
    EXPECT_EQ(t[1], "*.tif") << "no extra patterns in the exported form";
    EXPECT_EQ(t.back(), all) << "the last entry: every row's pattern, readable or not";
    EXPECT_NE(all.find("*.eps;"), std::string::npos);
}

TEST(FileFilters, SaveListHasTheRowsThatWriteTheClass)
{
    // The rows whose option words say they write the class (the registry's
    // table: words 0-3 for the 8-bit classes, word 7 bits 0x200, 0x800 and
    // 0x400 for 12-bit, float and 16-bit grey, word 3 bits 0x1000 and
    // 0x2000 for 36- and 48-bit colour), in registry order.
    struct Case {
        DWORD imageClass;
        std::vector<std::string> patterns;
    };
    const Case cases[] = {
        {IMC_BILEVEL, {"*.tif", "*.vtw", "*.seq", "*.jp2", "*.bmp", "*.pct", "*.pcx", "*.gif", "*.eps"}},
        {IMC_GRAY12, {"*.tif", "*.vtw", "*.seq", "*.jp2", "*.flf", "*.fit"}},
        {IMC_GRAY16, {"*.tif", "*.vtw", "*.seq", "*.jp2", "*.flf", "*.fit"}},
        {IMC_FLOAT, {"*.tif", "*.vtw", "*.seq", "*.flf", "*.fit"}},
        {8, {"*.tif", "*.vtw", "*.seq", "*.jp2"}},
        {9, {"*.tif", "*.vtw", "*.seq", "*.jp2", "*.flf"}},
        {7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.imageClass);
        SaveRequest request {};
        InitSaveRequest(nullptr, &request);
        request.ImageClass = c.imageClass;
        request.FormatIndex = StdFileFormatIndexFromExt("seq");
        LONG position = 0;
        const std::vector<std::string> t = texts(filterOf(&request, 2, &position));
        std::vector<std::string> patterns;
        for (size_t i = 1; i < t.size(); i += 2)
            patterns.push_back(t[i]);
        EXPECT_EQ(patterns, c.patterns);
        EXPECT_EQ(position, c.patterns.empty() ? 0 : 2) << "the position of SEQ";
    }

    // A format that cannot write the class is not listed: the answer is the
    // number of entries.
    SaveRequest request {};
    InitSaveRequest(nullptr, &request);
    request.ImageClass = IMC_GRAY16;
    request.FormatIndex = StdFileFormatIndexFromExt("jpg");
    LONG position = 0;
    const std::vector<std::string> t = texts(filterOf(&request, 2, &position));
    EXPECT_EQ(position, static_cast<LONG>(t.size() / 2));
}

TEST(FileFilters, NoBufferNoList)
{
    EXPECT_EQ(GetFileFilterString(nullptr, nullptr, 1), 0);
}

} // namespace
