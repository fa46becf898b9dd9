// Sign-on window: the checks of bitmap data, where the bitmap comes from,
// and the layout of the modeless window and the About box.
#include "ui/signon.h"
#include "ui/signon_internal.h"

#include "vtsys/harness.h"
#include "vtsys/windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Builds bitmaps byte by byte in memory and feeds them to the sign-on code at three levels: the
// checks on raw bytes, the loader that reads signon.bmp from a folder, and the two windows that
// show the picture. Header fields are written little-endian into a zeroed buffer, and a file is
// the same data behind a 14-byte file header. The window tests share a fixture that points the
// sign-on code at a folder of the test's own and undoes this afterwards. Checks on the About box
// run inside the dialog responder, because the box is gone once ShowSignOn returns.
void put32(std::vector<unsigned char>& v, size_t at, uint32_t x)
{
    for (int b = 0; b < 4; ++b)
        v[at + b] = static_cast<unsigned char>(x >> (8 * b));
}
void put16(std::vector<unsigned char>& v, size_t at, uint16_t x)
{
    v[at] = static_cast<unsigned char>(x);
    v[at + 1] = static_cast<unsigned char>(x >> 8);
}

// A packed DIB with a 40-byte header, `tableEntries` colours and the rows
// its size needs (minus `shortBy` bytes).
std::vector<unsigned char> packedDib(
    int width, int height, int bitCount, uint32_t coloursUsed, int tableEntries, size_t shortBy = 0)
{
    // Rows are padded to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes for 9 bytes of colour.
    const size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    // A negative height marks a top-down bitmap; the number of rows is its absolute value, so -2
    // still needs two rows.
    const size_t rows = static_cast<size_t>(height < 0 ? -height : height);
    // shortBy comes off the end, so the pixel rows are cut while the header and colour table stay
    // whole.
    std::vector<unsigned char> v(40 + 4 * static_cast<size_t>(tableEntries) + stride * rows - shortBy, 0);
    put32(v, 0, 40);
    put32(v, 4, static_cast<uint32_t>(width));
    put32(v, 8, static_cast<uint32_t>(height));
    // Planes at 12 and bit count at 14 are neighbouring 16-bit fields. The compression field at 16
    // is left zero, which means uncompressed.
    put16(v, 12, 1);
    put16(v, 14, static_cast<uint16_t>(bitCount));
    // Written independently of tableEntries: 0 stands for the full table of the bit depth, so an
    // 8-bit bitmap with 0 here needs 256 entries behind its header.
    put32(v, 32, coloursUsed);
    // An entry is blue, green, red, reserved, which puts red at offset 2: entry 15 sets byte 40 +
    // 60 + 2 = 102.
    for (int i = 0; i < tableEntries; ++i)
        v[40 + 4 * i + 2] = static_cast<unsigned char>(i); // red ramp
    return v;
}

std::vector<unsigned char> bmpFile(const std::vector<unsigned char>& dib)
{
    std::vector<unsigned char> v(14 + dib.size(), 0);
    v[0] = 'B';
    v[1] = 'M';
    // The file size is filled in, but the pixel offset at byte 10 stays zero; the files accepted
    // below show that the check does not depend on it.
    put32(v, 2, static_cast<uint32_t>(v.size()));
    std::copy(dib.begin(), dib.end(), v.begin() + 14);
    return v;
}

TEST(SignOnBitmapCheck, AcceptsWellFormedBitmapsAndCountsTheirPalette)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
        // The palette size expected: the colours-used field if it is set, otherwise 2 to the power
        // of the bit count, and 0 for 24 and 32 bits.
        int colours;
    };
    const Case cases[] = {
        {"8-bit with 16 colours used", packedDib(5, 3, 8, 16, 16), 16},
        {"8-bit full table", packedDib(1, 1, 8, 0, 256), 256},
        {"1-bit", packedDib(3, 1, 1, 0, 2), 2},
        {"4-bit top-down", packedDib(7, -2, 4, 0, 16), 16},
        {"24-bit, odd width", packedDib(3, 1, 24, 0, 0), 0},
        {"32-bit", packedDib(2, 2, 32, 0, 0), 0},
    };
    for (const Case& c : cases) {
        vtbase::PackedDib dib;
        // An ASSERT, since the palette count below is read from the dib that only a successful
        // check fills.
        ASSERT_TRUE(vtbase::checkPackedDib(c.data.data(), c.data.size(), kSignOnMaxSide, &dib)) << c.what;
        EXPECT_EQ(DibPaletteColours(dib), c.colours) << c.what;
    }
}

TEST(SignOnBitmapCheck, RejectsDataThatDoesNotFit)
{
    // Takes the vector by value, so `good` stays intact for the next case. Planes and bit count
    // need wide = false: a 32-bit write at 12 would also overwrite the bit count, and the case
    // would no longer test a single wrong field.
    auto withField = [](std::vector<unsigned char> v, size_t at, uint32_t value, bool wide = true) {
        if (wide)
            put32(v, at, value);
        else
            put16(v, at, static_cast<uint16_t>(value));
        return v;
    };
    // 40 bytes of header, 1024 of colour table and 16 of pixels: 1080 bytes that pass until a case
    // changes one thing.
    const auto good = packedDib(4, 4, 8, 0, 256);
    struct Case {
        const char* what;
        std::vector<unsigned char> data;
    };
    // The extreme sizes aim at the arithmetic. A width of 0x40000000 at 8 bits is 2^33 bits, which
    // wraps to 0 in 32 bits and would make the row look empty; 0x80000000 is a height whose
    // absolute value does not fit an int. The last case claims 200 colours, 800 bytes, in 44 bytes
    // of data.
    const Case cases[] = {
        {"pixel array one byte short", packedDib(4, 4, 8, 0, 256, 1)},
        {"colour table cut", std::vector<unsigned char>(good.begin(), good.begin() + 40 + 100)},
        {"header only", std::vector<unsigned char>(good.begin(), good.begin() + 40)},
        {"less than a header", std::vector<unsigned char>(good.begin(), good.begin() + 39)},
        {"unknown header size", withField(good, 0, 64)},
        {"header size beyond the data", withField(packedDib(1, 1, 24, 0, 0), 0, 124)},
        {"zero width", withField(good, 4, 0)},
        {"negative width", withField(good, 4, static_cast<uint32_t>(-4))},
        {"zero height", withField(good, 8, 0)},
        {"huge height", withField(good, 8, 0x7FFFFFFF)},
        {"most negative height", withField(good, 8, 0x80000000u)},
        {"huge width overflowing the row size", withField(good, 4, 0x40000000)},
        {"bit count 7", withField(good, 14, 7, false)},
        {"two planes", withField(good, 12, 2, false)},
        {"more colours used than bits allow", withField(good, 32, 300)},
        {"run-length compression", withField(good, 16, 1)},
        {"24-bit with a table larger than the data", withField(packedDib(1, 1, 24, 0, 0), 32, 200)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(vtbase::checkPackedDib(c.data.data(), c.data.size(), kSignOnMaxSide, nullptr)) << c.what;
    EXPECT_FALSE(vtbase::checkPackedDib(nullptr, 100, kSignOnMaxSide, nullptr));
}

TEST(SignOnBitmapCheck, FileNeedsItsSignatureAndAWholeBitmap)
{
    const auto file = bmpFile(packedDib(2, 2, 24, 0, 0));
    size_t offset = 0;
    vtbase::PackedDib dib;
    ASSERT_TRUE(ValidateBmpFile(file.data(), file.size(), &dib, &offset));
    EXPECT_EQ(offset, 14u);
    EXPECT_EQ(dib.width, 2);

    auto wrongSignature = file;
    wrongSignature[0] = 'X';
    EXPECT_FALSE(ValidateBmpFile(wrongSignature.data(), wrongSignature.size(), nullptr, nullptr));
    // 14 bytes are the file header alone, with no bitmap behind it.
    EXPECT_FALSE(ValidateBmpFile(file.data(), 14, nullptr, nullptr));
    // A row here is 6 bytes of colour and 2 of padding, so the missing byte is only padding; the
    // file is refused all the same.
    EXPECT_FALSE(ValidateBmpFile(file.data(), file.size() - 1, nullptr, nullptr));
}

class SignOnWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        m_folder = std::filesystem::path(root ? root : "/tmp")
            / ("signon_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an earlier run left, or a test that expects no picture could find an old
        // one.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        SetSignOnFolder(m_folder.string());
    }
    void TearDown() override
    {
        // Also runs after a test that has already closed the window, so a second close must do no
        // harm.
        CloseSignOn();
        SetSignOnFolder("");
        // The responders capture locals of the test body by reference, which no longer exist here,
        // so none may stay installed for a later dialog.
        vtsys::harness::setDialogResponder(nullptr);
    }
    void writeFile(const std::vector<unsigned char>& bytes)
    {
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the loader runs. An earlier file is truncated, and an empty vector leaves a
        // file of zero length.
        std::ofstream(m_folder / "signon.bmp", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path m_folder;
};

TEST_F(SignOnWindowTest, SignOnFileGivesTheBitmapAndItsPalette)
{
    writeFile(bmpFile(packedDib(30, 20, 8, 16, 16)));
    HPALETTE palette = nullptr;
    HBITMAP bitmap = LoadSignOnBitmap(&palette);
    ASSERT_NE(bitmap, nullptr);
    BITMAP info {};
    ASSERT_NE(GetObject(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 30);
    EXPECT_EQ(info.bmHeight, 20);
    ASSERT_NE(palette, nullptr);
    // With no buffer, GetPaletteEntries returns the number of entries: the 16 colours used, not
    // the 256 that 8 bits allow.
    EXPECT_EQ(GetPaletteEntries(palette, 0, 0, nullptr), 16u);
    // The caller owns both handles.
    DeleteObject(bitmap);
    DeleteObject(palette);

    writeFile(bmpFile(packedDib(4, 4, 24, 0, 0)));
    // palette still holds the old handle, so the null check below shows that the loader clears it
    // itself.
    bitmap = LoadSignOnBitmap(&palette);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(palette, nullptr) << "a 24-bit bitmap has no palette";
    DeleteObject(bitmap);
}

TEST_F(SignOnWindowTest, BrokenOrMissingBitmapGivesNone)
{
    // Starts with a non-null value to prove that a failed load writes null rather than leaving the
    // variable alone.
    HPALETTE palette = reinterpret_cast<HPALETTE>(1);
    EXPECT_EQ(LoadSignOnBitmap(&palette), nullptr) << "no file and no bitmap module";
    EXPECT_EQ(palette, nullptr);
    writeFile({});
    EXPECT_EQ(LoadSignOnBitmap(&palette), nullptr);
    auto truncated = bmpFile(packedDib(64, 64, 24, 0, 0));
    // The header survives the cut, but 6171 of 12342 bytes cannot hold the rows it announces.
    truncated.resize(truncated.size() / 2);
    writeFile(truncated);
    EXPECT_EQ(LoadSignOnBitmap(&palette), nullptr);
}

TEST_F(SignOnWindowTest, ModelessSignOnHidesTheButtonsAndIsLaidOutWithoutBitmap)
{
    // With 0 as second argument the call returns while the window is open, so the checks can
    // follow it directly.
    ShowSignOn(1500, 0);
    HWND window = GetSignOnWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(vtsignon::currentBitmap(), nullptr);
    for (int id : {IDOK, IDC_SIGNON_SYSINFO, IDC_SIGNON_SAVESETTINGS})
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, id))) << id;
    char text[128] = {};
    GetDlgItemText(window, IDC_SIGNON_VERSION, text, sizeof text);
    EXPECT_STREQ(text, "Version 6.1.0.372 for Windows 2000/XP Professional");
    RECT r {};
    GetWindowRect(window, &r);
    RECT version {};
    GetWindowRect(GetDlgItem(window, IDC_SIGNON_VERSION), &version);
    EXPECT_EQ(version.right - version.left, 400) << "the version line is as wide as the missing picture";
    EXPECT_GT(r.right - r.left, 400);

    CloseSignOn();
    EXPECT_EQ(GetSignOnWindow(), nullptr);
    // The handle itself is dead: the window was destroyed, not just hidden.
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(SignOnWindowTest, AboutBoxShowsTheButtonsAndRunsSystemInformation)
{
    // A picture wider than the version line's text: the line is as wide
    // as the picture.
    writeFile(bmpFile(packedDib(480, 80, 24, 0, 0)));
    // Filled in by the responder while the box is open and checked after it has closed.
    bool buttonsShown = false;
    int bitmapWidth = 0;
    int systemInfoRuns = 0;
    signOnServices().showSystemInfo = [&](HWND) { ++systemInfoRuns; };
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        buttonsShown = IsWindowVisible(GetDlgItem(dialog, IDOK))
            && IsWindowVisible(GetDlgItem(dialog, IDC_SIGNON_SYSINFO))
            && IsWindowVisible(GetDlgItem(dialog, IDC_SIGNON_SAVESETTINGS));
        RECT version {};
        GetWindowRect(GetDlgItem(dialog, IDC_SIGNON_VERSION), &version);
        bitmapWidth = version.right - version.left;
        // The system information command leaves the box open; IDOK then ends it and lets
        // ShowSignOn return.
        SendMessage(dialog, WM_COMMAND, IDC_SIGNON_SYSINFO, 0);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ShowSignOn(0, 1);
    // The service outlives this test and its lambda refers to a local counter, so it is taken out
    // again.
    signOnServices().showSystemInfo = nullptr;
    EXPECT_TRUE(buttonsShown);
    EXPECT_EQ(bitmapWidth, 480);
    EXPECT_EQ(systemInfoRuns, 1);
    EXPECT_EQ(vtsignon::currentBitmap(), nullptr) << "the About box frees its bitmap";
    EXPECT_EQ(GetSignOnWindow(), nullptr);
}

// The About box with no picture and with one narrower than the version
// line: every control lies inside the box's client area, the version line
// and each button are wide enough for their text in their font, and the
// buttons do not overlap.
TEST_F(SignOnWindowTest, AboutBoxHoldsEveryTextWhole)
{
    const struct {
        const char* what;
        int width, height; // of the picture, 0 for none
    } cases[] = {{"no picture", 0, 0}, {"a narrow picture", 120, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_folder / "signon.bmp");
        if (c.width > 0)
            writeFile(bmpFile(packedDib(c.width, c.height, 24, 0, 0)));
        // Collected as text inside the responder and reported as failures once the box has closed.
        std::vector<std::string> problems;
        bool shown = false;
        vtsys::harness::setDialogResponder([&](HWND dialog) {
            shown = true;
            RECT client {};
            GetClientRect(dialog, &client);
            std::vector<RECT> buttons;
            for (int id : {IDC_SIGNON_VERSION, IDC_SIGNON_SYSINFO, IDC_SIGNON_SAVESETTINGS, IDOK}) {
                HWND control = GetDlgItem(dialog, id);
                if (!control) {
                    problems.push_back("no control " + std::to_string(id));
                    continue;
                }
                RECT r {};
                GetWindowRect(control, &r);
                // Window rectangles are in screen coordinates; both corners are converted to the
                // dialog's own, where the client area starts at 0,0.
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                char text[256] = {};
                GetWindowText(control, text, sizeof text);
                std::string shownText;
                // The & marks a mnemonic and is not drawn, so it must not count towards the width.
                for (const char* p = text; *p; ++p)
                    if (*p != '&')
                        shownText += *p;
                if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
                    problems.push_back(shownText + " lies outside the box");
                HDC dc = GetDC(control);
                HGDIOBJ old = nullptr;
                // WM_GETFONT gives 0 for a control without a font of its own; the text is then
                // measured in the font the device context starts with.
                if (auto font = reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0)))
                    old = SelectObject(dc, font);
                SIZE size {};
                GetTextExtentPoint32(dc, shownText.c_str(), static_cast<int>(shownText.size()), &size);
                if (old)
                    SelectObject(dc, old);
                ReleaseDC(control, dc);
                // A button needs 8 pixels beyond its text, so one 60 wide holds at most 52; the
                // version line may be exactly as wide as its text.
                if (size.cx > r.right - r.left - (id == IDC_SIGNON_VERSION ? 0 : 8))
                    problems.push_back(shownText + " is wider than its control");
                if (id != IDC_SIGNON_VERSION) {
                    // Only the horizontal extents are compared, as for buttons in one row.
                    // Touching is allowed: 10 to 50 and 50 to 90 do not overlap, because 50 < 50
                    // is false.
                    for (const RECT& b : buttons)
                        if (r.left < b.right && b.left < r.right)
                            problems.push_back(shownText + " overlaps another button");
                    buttons.push_back(r);
                }
            }
            SendMessage(dialog, WM_COMMAND, IDOK, 0);
        });
        ShowSignOn(0, 1);
        // Without this, a box that never opened would pass with an empty list of problems.
        EXPECT_TRUE(shown);
        for (const std::string& p : problems)
            ADD_FAILURE() << p;
    }
}

} // namespace
