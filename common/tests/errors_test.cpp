// Error texts of the image core and the file format library, window
// search, and the thin system wrappers that this platform fills in.
#include "fake_main_window.h"

#include "vtsys/harness.h"
#include "vtutil/resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Message boxes are recorded by the harness, and the tests read that record. It belongs to the
// process and not to the fixture, so SetUp clears it; otherwise the counts in a test would include
// boxes from earlier ones. Within a test the record keeps growing, which is why the second box is
// found at index 1.
class ErrorMessageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_owner = vttest::createFakeMainWindow();
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override { DestroyWindow(m_owner); }
    const std::vector<vtsys::harness::ShownMessageBox>& shown() { return vtsys::harness::shownMessageBoxes(); }
    HWND m_owner = nullptr;
};

TEST_F(ErrorMessageTest, CoreErrorsShowTheirTexts)
{
    ShowCorErrorMessage(m_owner, "Vistrel", -999);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "Not enough memory to run.");
    EXPECT_EQ(shown()[0].caption, "Vistrel");
    EXPECT_EQ(shown()[0].owner, m_owner);

    ShowCorErrorMessage(m_owner, "Vistrel", -981);
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].text, "Invalid operation type.");
}

TEST_F(ErrorMessageTest, SilentCodes)
{
    // Zero and positive codes are no errors. -500 is the base of the file format codes: after
    // adding 500 it is code 0, which means success there too.
    for (int code : {0, 5, -500, -1000})
        ShowCorErrorMessage(m_owner, "Vistrel", code);
    EXPECT_TRUE(shown().empty());
    // Each call leaves out one thing: owner, caption, context or error code. Any one of them is
    // enough to keep the box from appearing; an empty context, unlike a null one, still shows a
    // message.
    ShowPxfErrorMessage(nullptr, "Vistrel", "ctx", 13);
    ShowPxfErrorMessage(m_owner, nullptr, "ctx", 13);
    ShowPxfErrorMessage(m_owner, "Vistrel", nullptr, 13);
    ShowPxfErrorMessage(m_owner, "Vistrel", "ctx", 0);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ErrorMessageTest, UnknownCodesShowTheCode)
{
    // -450 + 500 = 50 is handed on as a file format error with an empty context, hence the line
    // break at the start of the text.
    ShowCorErrorMessage(m_owner, "Vistrel", -450); // file format code 50 has no text
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "\nUnknown error code.\nError code: 50");

    // A core code is shown as it was passed, without an offset.
    ShowCorErrorMessage(m_owner, "Vistrel", -700); // core code without a text
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].text, "Unknown error code. -700");
}

TEST_F(ErrorMessageTest, FileFormatErrorsWithContext)
{
    // The context, here a path, forms the first line, followed by the text and the code.
    ShowPxfErrorMessage(m_owner, "Vistrel", "C:\\images\\a.tif", 13);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "C:\\images\\a.tif\nThe file was not found.\nError code: 13");
    // -487 + 500 = 13, so this takes the same route as the call above, but with an empty context
    // in front.
    ShowCorErrorMessage(m_owner, "Vistrel", -487); // 13 after the offset
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].text, "\nThe file was not found.\nError code: 13");
}

TEST(StringTable, PrintingTextsArePresent)
{
    // The address of a function in the library identifies the module whose string table is
    // searched. The test program's own module would be a different one.
    HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(&ShowCorErrorMessage));
    char text[64] = {};
    EXPECT_GT(LoadString(module, IDS_PRINTING, text, sizeof text), 0);
    EXPECT_STREQ(text, "Printing in progress...");
    EXPECT_GT(LoadString(module, IDS_PRINTER_ERROR, text, sizeof text), 0);
    EXPECT_STREQ(text, "A printer error occurred.");
}

// A library's text as a std::string: the whole text, at most 1023 bytes
// of a longer one, nothing for an id the table lacks.
TEST(StringTable, LoadTextGivesTheTextCutToItsBuffer)
{
    // The strings and the table are static because the entries hold plain pointers and the table
    // stays registered after this test returns.
    static const std::string longText(1500, 'w');
    static const VtStringEntry entries[] = {{64001, "Eleven char"}, {64002, longText.c_str()}};
    vtsysRegisterStringTable(entries, entries, 2);
    // The address given at registration doubles as the key: looking it up yields the module that
    // owns these entries.
    HINSTANCE module = vtsysModuleFromAddress(entries);
    EXPECT_EQ(vtutil::LoadText(module, 64001), "Eleven char");
    // 1023 characters and the terminator fill a buffer of 1024 bytes; the remaining 477 characters
    // are cut without an error.
    EXPECT_EQ(vtutil::LoadText(module, 64002), std::string(1023, 'w'));
    EXPECT_EQ(vtutil::LoadText(module, 64003), "");
    HINSTANCE library = vtsysModuleFromAddress(reinterpret_cast<const void*>(&ShowCorErrorMessage));
    EXPECT_EQ(vtutil::LoadText(library, IDS_PRINTING), "Printing in progress...");
}

TEST(WindowSearch, ExactAndCaseInsensitiveSearch)
{
    HWND top = vttest::createFakeMainWindow();
    SetWindowText(top, "Search Parent");
    HWND child
        = CreateWindowEx(0, "VtFakeMainWindow", "Inner Child", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    HWND grandchild
        = CreateWindowEx(0, "VtFakeMainWindow", "Deep One", WS_CHILD, 0, 0, 5, 5, child, nullptr, nullptr, nullptr);
    ASSERT_NE(grandchild, nullptr);

    // With a null parent the search covers top-level windows, otherwise the direct children of the
    // parent. FindAllWindows below takes no parent, descends to deeper levels and ignores case.
    EXPECT_EQ(KsFindWindow(nullptr, "Search Parent"), top);
    EXPECT_EQ(KsFindWindow(nullptr, "search parent"), nullptr) << "KsFindWindow compares case-sensitively";
    EXPECT_EQ(KsFindWindow(top, "Inner Child"), child);
    EXPECT_EQ(KsFindWindow(top, "Deep One"), nullptr) << "only direct children of the parent";

    EXPECT_EQ(FindAllWindows("deep one"), grandchild);
    EXPECT_EQ(FindAllWindows("SEARCH PARENT"), top);
    EXPECT_EQ(FindAllWindows("no such window"), nullptr);
    // Destroying the top window destroys its child and grandchild with it.
    DestroyWindow(top);
}

TEST(Wrappers, CaseMapping)
{
    // The text is changed in place and the same pointer is returned, so it must be a writable
    // array. The two bytes of the accented letter lie outside ASCII and have to pass through
    // unchanged in both directions.
    char text[] = "Abc-Z\xc3\xa9";
    EXPECT_EQ(KsCharUpper(text), text);
    EXPECT_STREQ(text, "ABC-Z\xc3\xa9");
    KsCharLower(text);
    EXPECT_STREQ(text, "abc-z\xc3\xa9");
}

// A 10 x 10 white bitmap selected into a memory context, for drawing tests.
class Canvas {
public:
    Canvas()
    {
        // The bitmap is made compatible with the screen and not with the memory context: a new
        // memory context holds a 1 x 1 monochrome bitmap, and a bitmap matched to it would lose
        // all colours.
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        m_bitmap = CreateCompatibleBitmap(screen, 10, 10);
        ReleaseDC(nullptr, screen);
        m_old = SelectObject(m_dc, m_bitmap);
        // A new bitmap has undefined contents, so it is painted white before a test relies on
        // untouched pixels.
        const RECT all {0, 0, 10, 10};
        FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas()
    {
        // A bitmap cannot be deleted properly while it is selected, so the original one goes back
        // in first, then the bitmap is deleted and the context last.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// The metafile wrappers are the system's: bits of a recorded metafile come
// out, go back in and play the same drawing; bytes that are no metafile are
// refused.
TEST(Wrappers, MetafileBitsAreTheSystemsMetafiles)
{
    HDC recorder = CreateMetaFile(nullptr);
    ASSERT_NE(recorder, nullptr);
    // The right and bottom edges are exclusive: the square covers pixels 2 to 5, so (3, 3) is red
    // and (7, 7) stays white.
    const RECT square {2, 2, 6, 6};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(recorder, &square, red);
    DeleteObject(red);
    HMETAFILE recorded = CloseMetaFile(recorder);
    ASSERT_NE(recorded, nullptr);

    // A null buffer asks for the size in bytes; the second call then fills a buffer of exactly
    // that size.
    const UINT size = KsGetMetaFileBitsEx(recorded, 0, nullptr);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> bits(size);
    EXPECT_EQ(KsGetMetaFileBitsEx(recorded, size, bits.data()), size);
    // The copy is a metafile of its own, so it and the recorded one each have to be deleted.
    HMETAFILE copy = KsSetMetaFileBitsEx(size, bits.data());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(GetMetaFileBitsEx(copy, 0, nullptr), size);

    Canvas canvas;
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), copy));
    EXPECT_EQ(canvas.at(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(canvas.at(7, 7), RGB(255, 255, 255));

    EXPECT_NE(KsDeleteMetaFile(copy), 0);
    // After deletion the handle is no longer valid, and asking for its size gives 0.
    EXPECT_EQ(KsGetMetaFileBitsEx(copy, 0, nullptr), 0u);
    DeleteMetaFile(recorded);

    const BYTE junk[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(KsSetMetaFileBitsEx(sizeof junk, junk), nullptr);
    EXPECT_EQ(KsSetMetaFileBitsEx(0, nullptr), nullptr);
}

TEST(Wrappers, DrawEdgeDrawsTheTwoBordersInTheSystemColours)
{
    {
        Canvas canvas;
        RECT r {0, 0, 10, 10};
        // A sunken edge has two rings, each one pixel wide. The outer one is shadow at the top and
        // left and highlight at the bottom and right; the inner one uses the dark shadow and the
        // light colour.
        EXPECT_TRUE(KsDrawEdge(canvas.dc(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
        EXPECT_EQ(canvas.at(0, 0), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(canvas.at(5, 0), GetSysColor(COLOR_BTNSHADOW));
        EXPECT_EQ(canvas.at(9, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(canvas.at(1, 1), GetSysColor(COLOR_3DDKSHADOW));
        EXPECT_EQ(canvas.at(8, 8), GetSysColor(COLOR_3DLIGHT));
        // Without BF_MIDDLE the interior keeps its white.
        EXPECT_EQ(canvas.at(5, 5), RGB(255, 255, 255));
        // BF_ADJUST shrinks the rectangle by both rings on each side, from 0..10 to 2..8, leaving
        // the area that is free for contents.
        EXPECT_EQ(r.left, 2);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.right, 8);
        EXPECT_EQ(r.bottom, 8);
    }
    {
        Canvas canvas;
        RECT r {0, 0, 10, 10};
        // BF_MIDDLE fills the inside with the face colour, and the border colours come in the
        // raised order: light outside, highlight inside.
        EXPECT_TRUE(KsDrawEdge(canvas.dc(), &r, EDGE_RAISED, BF_TOP | BF_MIDDLE));
        EXPECT_EQ(canvas.at(5, 0), GetSysColor(COLOR_3DLIGHT));
        EXPECT_EQ(canvas.at(5, 1), GetSysColor(COLOR_BTNHIGHLIGHT));
        EXPECT_EQ(canvas.at(5, 5), GetSysColor(COLOR_BTNFACE));
        // Only the top side was asked for.
        EXPECT_EQ(canvas.at(9, 9), GetSysColor(COLOR_BTNFACE));
        EXPECT_EQ(r.top, 0); // no BF_ADJUST
    }
    Canvas canvas;
    RECT r {0, 0, 10, 10};
    // Diagonal edges and a null rectangle are refused with a false result.
    EXPECT_FALSE(KsDrawEdge(canvas.dc(), &r, EDGE_RAISED, BF_DIAGONAL | BF_TOP));
    EXPECT_FALSE(KsDrawEdge(canvas.dc(), nullptr, EDGE_RAISED, BF_RECT));
}

// A 3 x 2 bitmap file of 24 bits: bottom row first, rows padded to 4 bytes.
std::vector<BYTE> bitmapFile()
{
    const int width = 3;
    const int height = 2;
    // Three pixels of 3 bytes make 9, rounded up to the next multiple of 4. The file is therefore
    // 14 + 40 + 2 * 12 = 78 bytes long.
    const int stride = 12;
    std::vector<BYTE> file(14 + 40 + stride * height, 0);
    // Stores a value low byte first, as the bitmap format requires, whatever the byte order of the
    // machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    // The pixels begin at 54, right behind the 14-byte file header and the 40-byte info header.
    // Fields that are not set stay 0, which for the compression field means plain, uncompressed
    // rows.
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    // A positive height means that the bottom row is stored first.
    put32(22, height);
    file[26] = 1;
    file[28] = 24;
    // Top row: red, green, blue; bottom row: white, black, grey (BGR bytes).
    const BYTE bottom[] = {255, 255, 255, 0, 0, 0, 128, 128, 128};
    const BYTE top[] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    std::memcpy(&file[54], bottom, sizeof bottom);
    std::memcpy(&file[54 + stride], top, sizeof top);
    return file;
}

// The process number in the name keeps parallel runs apart. The path is returned even if the file
// could not be opened, in which case the reader finds no file. Removing the file is up to the
// caller.
std::string writeTemp(const std::string& name, const std::vector<BYTE>& bytes)
{
    const char* base = std::getenv("XDG_DATA_HOME");
    const std::string path
        = std::string(base && *base ? base : "/tmp") + "/" + name + "-" + std::to_string(getpid()) + ".bmp";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}

TEST(Wrappers, LoadImageReadsBitmapFiles)
{
    const std::string path = writeTemp("loadimage", bitmapFile());
    // Both ways of loading must give the same pixels. A width and height of 0 ask for the bitmap's
    // own size.
    for (const UINT flags : {UINT(LR_LOADFROMFILE), UINT(LR_LOADFROMFILE | LR_CREATEDIBSECTION)}) {
        SCOPED_TRACE(flags);
        auto bitmap = static_cast<HBITMAP>(KsLoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, flags));
        ASSERT_NE(bitmap, nullptr);
        BITMAP info {};
        ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
        EXPECT_EQ(info.bmWidth, 3);
        EXPECT_EQ(info.bmHeight, 2);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // Red at the top left proves two conversions at once: the rows are turned the right way up
        // and the BGR bytes are read in their proper order.
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
        EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 0, 1), RGB(255, 255, 255));
        EXPECT_EQ(GetPixel(dc, 2, 1), RGB(128, 128, 128));
        // The bitmap has to leave the context before it can be deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Asked for another size, the bitmap is stretched to it.
    auto big = static_cast<HBITMAP>(KsLoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 6, 4, LR_LOADFROMFILE));
    ASSERT_NE(big, nullptr);
    BITMAP info {};
    GetObject(big, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 6);
    EXPECT_EQ(info.bmHeight, 4);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, big);
    // Doubled in both directions, each source pixel covers a 2 x 2 block: (1, 1) still belongs to
    // source pixel (0, 0), and (5, 3) to (2, 1).
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 3), RGB(128, 128, 128));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(big);
    // An icon from a readable file is a handle.
    EXPECT_NE(KsLoadImage(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    unlink(path.c_str());
}

TEST(Wrappers, LoadImageRefusesBrokenAndMissingFiles)
{
    std::vector<BYTE> truncated = bitmapFile();
    // The last row ends in 3 bytes of padding, so cutting 5 bytes also removes 2 bytes of its last
    // pixel. Cutting 3 or fewer would leave all pixels present.
    truncated.resize(truncated.size() - 5);
    std::vector<BYTE> huge = bitmapFile();
    // The height field now reads 0x7FFFFFFF. At 12 bytes a row that is about 25.8 billion bytes,
    // which does not fit in 32 bits, so a size check done in that width could wrap round and
    // accept the file.
    huge[22] = 0xFF;
    huge[23] = 0xFF;
    huge[24] = 0xFF;
    huge[25] = 0x7F; // height far beyond the data
    std::vector<BYTE> notBmp = bitmapFile();
    // Just the signature is damaged; headers and pixels are still complete.
    notBmp[0] = 'X';
    for (const auto& bytes : {truncated, huge, notBmp}) {
        const std::string path = writeTemp("broken", bytes);
        EXPECT_EQ(KsLoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
        unlink(path.c_str());
    }
    EXPECT_EQ(KsLoadImage(nullptr, "/nonexistent/x.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(KsLoadImage(nullptr, "/nonexistent/x.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(KsLoadImage(nullptr, nullptr, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(Wrappers, WinExecStartsWithoutShell)
{
    // As with the system's WinExec, results above 31 mean that the program was started, and values
    // up to 31 are errors.
    EXPECT_GT(KsWinExec("true", SW_SHOWNORMAL), 31u);
    // A shell would run the second command; here it is an argument of the first.
    const std::string marker = vttest::testRoot() + "/should-not-exist";
    const std::string line = "echo hi ; touch " + marker;
    EXPECT_GT(KsWinExec(line.c_str(), SW_SHOWNORMAL), 31u);
    // A missing program has to be reported by the call itself, and an empty command line counts as
    // a failure as well.
    EXPECT_LE(KsWinExec("/no/such/program --flag", SW_SHOWNORMAL), 31u);
    EXPECT_LE(KsWinExec("", SW_SHOWNORMAL), 31u);
}

TEST(Wrappers, VolumeInformation)
{
    char name[32] = "x";
    char fs[32] = {};
    DWORD serial = 0, maxComponent = 0, flags = 0;
    // A non-zero result means success. The folder is an ordinary directory, not the root of a
    // volume, and still has to lead to the volume's details.
    ASSERT_NE(KsGetVolumeInformation(
                  vttest::testRoot().c_str(), name, sizeof name, &serial, &maxComponent, &flags, fs, sizeof fs),
        0);
    EXPECT_GT(maxComponent, 0u);
    EXPECT_STRNE(fs, "");
    // The outputs are optional: null pointers with size 0 are passed here, and the unknown folder
    // alone has to give the result 0.
    EXPECT_EQ(KsGetVolumeInformation("/no/such/folder/at/all", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
}

} // namespace
