// Printer device contexts: the headless print dialog, print jobs written to
// PDF files, fonts and text measurement.
#include "vtsys/windows.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class GdiPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        // The directory is a "gdi" subdirectory of the root, so that remove_all() in TearDown
        // deletes this and not the root itself.
        m_dir = fs::path(root ? root : fs::temp_directory_path().string()) / "gdi";
        fs::create_directories(m_dir);
        // Both variables are set before the context is created and stay set afterwards; tests that
        // depend on the default printer set VISTREL_PRINTER themselves.
        setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
        setenv("VISTREL_PRINT_DIR", m_dir.c_str(), 1);
        m_dc = CreateDC(nullptr, VTSYS_PDF_PRINTER_NAME, nullptr, nullptr);
        ASSERT_NE(m_dc, nullptr);
    }
    void TearDown() override
    {
        // Runs even when the assertion in SetUp failed, in which case m_dc is null. The context
        // goes before the directory its jobs write to.
        DeleteDC(m_dc);
        fs::remove_all(m_dir);
    }
    // Counts whatever lies directly in the output directory, so that leftover temporary files show
    // up as well as finished documents.
    size_t fileCount() const
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(m_dir))
            ++n;
        return n;
    }

    fs::path m_dir;
    HDC m_dc = nullptr;
};

TEST(PrintDlgHeadless, AnswersWithTheDefaultPrinter)
{
    setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
    PRINTDLG pd {};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDC | PD_RETURNDEFAULT | PD_NOPAGENUMS;
    ASSERT_TRUE(PrintDlg(&pd));
    EXPECT_NE(pd.hDC, nullptr);
    EXPECT_EQ(pd.nCopies, 1);
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(GetObjectType(pd.hDC), static_cast<DWORD>(OBJ_DC));
    EXPECT_TRUE(DeleteDC(pd.hDC));
    // The first call ended the context, so the same handle must now be refused.
    EXPECT_FALSE(DeleteDC(pd.hDC));

    // A structure size that does not match is refused before anything else is answered, and the
    // reason is read from CommDlgExtendedError().
    pd.lStructSize = 12;
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));

    pd.lStructSize = sizeof pd;
    // PD_RETURNDEFAULT requires both device handles to be null on entry. The value 1 is no real
    // handle; it is there just to be non-null.
    pd.hDevNames = reinterpret_cast<HGLOBAL>(1);
    EXPECT_FALSE(PrintDlg(&pd));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));
}

TEST(PrinterContexts, UnknownDevicesGiveNoContext)
{
    EXPECT_EQ(CreateDC(nullptr, "No Such Printer 42", nullptr, nullptr), nullptr);
    // The display is a context too, but no printer: it takes no print job.
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(GetDeviceCaps(display, TECHNOLOGY), DT_RASDISPLAY);
    EXPECT_EQ(StartDoc(display, nullptr), SP_ERROR);
    EXPECT_TRUE(DeleteDC(display));
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);
    EXPECT_EQ(StartDoc(nullptr, nullptr), SP_ERROR);
}

// The printer list: the print service's printers as Qt's print support
// lists them, and the PDF printer, which is there without any printer
// installed; each name gives a printer context.
TEST(PrinterList, NamesThePrintServicesPrintersAndThePdfPrinter)
{
    setenv("VISTREL_PRINTER", VTSYS_PDF_PRINTER_NAME, 1);
    DWORD needed = 0, returned = 0;
    // The usual first call: no buffer, so it fails but reports the bytes needed. That count must
    // exceed one record, because the name strings are stored in the buffer too.
    EXPECT_FALSE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_GT(needed, sizeof(PRINTER_INFO_4));
    EXPECT_EQ(returned, 0u);
    std::vector<BYTE> buffer(needed);
    // One byte short is still too small; the call must fail rather than return part of the list.
    EXPECT_FALSE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed - 1, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    ASSERT_TRUE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned));

    std::set<std::string> want;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        want.insert(name.toStdString());
    // The set drops a duplicate should the print service already list the PDF printer, so the
    // count compared below has one entry per distinct name.
    want.insert(VTSYS_PDF_PRINTER_NAME);
    // Must hold before the loop, which trusts the returned count to index the records. Together
    // with the comparison of the sets it also rules out a name listed twice.
    ASSERT_EQ(returned, want.size());
    const auto* records = reinterpret_cast<const PRINTER_INFO_4*>(buffer.data());
    std::set<std::string> got;
    int defaults = 0;
    for (DWORD i = 0; i < returned; ++i) {
        ASSERT_NE(records[i].pPrinterName, nullptr);
        // The names lie inside the caller's buffer.
        EXPECT_GE(reinterpret_cast<const BYTE*>(records[i].pPrinterName), buffer.data());
        EXPECT_LT(reinterpret_cast<const BYTE*>(records[i].pPrinterName), buffer.data() + needed);
        got.insert(records[i].pPrinterName);
        if (records[i].Attributes & PRINTER_ATTRIBUTE_DEFAULT) {
            ++defaults;
            EXPECT_STREQ(records[i].pPrinterName, VTSYS_PDF_PRINTER_NAME);
        }
        HDC dc = CreateDC(nullptr, records[i].pPrinterName, nullptr, nullptr);
        EXPECT_NE(dc, nullptr) << records[i].pPrinterName;
        DeleteDC(dc);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(defaults, 1);

    // The buffer is large enough here, so the refusal comes from the level alone.
    EXPECT_FALSE(EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(GdiPrintTest, PageGeometryIsConsistent)
{
    const int dpi = GetDeviceCaps(m_dc, LOGPIXELSY);
    EXPECT_EQ(GetDeviceCaps(m_dc, LOGPIXELSX), dpi);
    EXPECT_GT(dpi, 0);
    // The left offset taken twice plus the printable width gives the paper width, which means that
    // the left and right margins are equal.
    EXPECT_EQ(
        GetDeviceCaps(m_dc, HORZRES) + 2 * GetDeviceCaps(m_dc, PHYSICALOFFSETX), GetDeviceCaps(m_dc, PHYSICALWIDTH));
    EXPECT_GT(GetDeviceCaps(m_dc, VERTRES), GetDeviceCaps(m_dc, HORZRES)); // portrait
    EXPECT_EQ(GetDeviceCaps(m_dc, TECHNOLOGY), DT_RASPRINTER);
}

TEST_F(GdiPrintTest, JobWritesThePdfOnlyWhenItEnds)
{
    const fs::path target = m_dir / "job.pdf";
    DOCINFO info {};
    info.cbSize = sizeof info;
    info.lpszDocName = "Job";
    info.lpszOutput = target.c_str();
    ASSERT_GT(StartDoc(m_dc, &info), 0);
    EXPECT_EQ(StartDoc(m_dc, &info), SP_ERROR); // one job at a time
    ASSERT_GT(StartPage(m_dc), 0);
    EXPECT_TRUE(TextOut(m_dc, 0, 0, "Hello", -1));
    EXPECT_GT(EndPage(m_dc), 0);
    ASSERT_GT(StartPage(m_dc), 0);
    EXPECT_TRUE(TextOut(m_dc, 100, 100, "Page two", 8));
    EXPECT_GT(EndPage(m_dc), 0);
    // Both pages are finished, yet the target appears only with EndDoc(), so a reader does not
    // meet a half-written document.
    EXPECT_FALSE(fs::exists(target));
    ASSERT_GT(EndDoc(m_dc), 0);
    ASSERT_TRUE(fs::exists(target));
    std::ifstream in(target, std::ios::binary);
    // Five zeroed bytes for four read: the fifth ends the string that EXPECT_STREQ compares.
    char head[5] = {};
    in.read(head, 4);
    EXPECT_STREQ(head, "%PDF");
    EXPECT_EQ(fileCount(), 1u); // no temporary file left
    EXPECT_FALSE(TextOut(m_dc, 0, 0, "after the job", -1));
}

TEST_F(GdiPrintTest, AbortedJobLeavesNoFile)
{
    // No output file is named, so the check counts the whole output directory instead of looking
    // for one path.
    DOCINFO info {};
    info.cbSize = sizeof info;
    info.lpszDocName = "Aborted";
    ASSERT_GT(StartDoc(m_dc, &info), 0);
    StartPage(m_dc);
    TextOut(m_dc, 0, 0, "x", 1);
    EXPECT_GT(AbortDoc(m_dc), 0);
    EXPECT_EQ(fileCount(), 0u);
}

// Returning FALSE from an abort procedure asks for the job to be cancelled.
BOOL CALLBACK refuseToContinue(HDC, int)
{
    return FALSE;
}

TEST_F(GdiPrintTest, AbortProcCanStopAJobAtThePageEnd)
{
    DOCINFO info {};
    info.cbSize = sizeof info;
    info.lpszDocName = "Stopped";
    EXPECT_GT(SetAbortProc(m_dc, refuseToContinue), 0);
    ASSERT_GT(StartDoc(m_dc, &info), 0);
    StartPage(m_dc);
    // The procedure's refusal surfaces here and ends the job, so the EndDoc() that follows finds
    // none to finish and reports an error.
    EXPECT_EQ(EndPage(m_dc), SP_APPABORT);
    EXPECT_EQ(EndDoc(m_dc), SP_ERROR);
    EXPECT_EQ(fileCount(), 0u);
}

TEST_F(GdiPrintTest, FontsAndTextMeasurement)
{
    const int dpi = GetDeviceCaps(m_dc, LOGPIXELSY);
    // Ten points in device units: at 600 dpi, -10 * 600 / 72 is -83. The negative sign asks for
    // the height of the characters without internal leading, so the cell height checked below may
    // be larger.
    HFONT font = CreateFont(
        -10 * dpi / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, FIXED_PITCH | FF_MODERN, "Courier");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    HGDIOBJ previous = SelectObject(m_dc, font);
    ASSERT_NE(previous, nullptr);
    // SelectObject() returns what was selected before, so getting the font back proves that the
    // first call put it in place.
    EXPECT_EQ(SelectObject(m_dc, font), font);

    TEXTMETRIC tm {};
    ASSERT_TRUE(GetTextMetrics(m_dc, &tm));
    EXPECT_GE(tm.tmHeight, 10 * dpi / 72);
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_GT(tm.tmAveCharWidth, 0);

    SIZE one {}, two {};
    ASSERT_TRUE(GetTextExtentPoint32(m_dc, "C", 1, &one));
    ASSERT_TRUE(GetTextExtentPoint32(m_dc, "CC", 2, &two));
    // In a fixed pitch font two characters are twice as wide as one; the tolerance of 1 is for
    // rounding to whole units.
    EXPECT_NEAR(two.cx, 2 * one.cx, 1);
    EXPECT_EQ(two.cy, tm.tmHeight);

    // Fixed pitch: a tab moves to the next multiple of eight characters.
    const LONG plain = TabbedTextOut(m_dc, 0, 0, "ab", 2, 0, nullptr, 0);
    // "ab" ends at column 2, the tab moves to column 8 and "c" fills the ninth, hence nine widths.
    // The low word of the result is the width, the high word the height.
    const LONG tabbed = TabbedTextOut(m_dc, 0, 0, "ab\tc", 4, 0, nullptr, 0);
    EXPECT_NEAR(LOWORD(plain), 2 * one.cx, 2);
    EXPECT_NEAR(LOWORD(tabbed), 9 * one.cx, 3);
    EXPECT_EQ(HIWORD(tabbed), static_cast<WORD>(tm.tmHeight));
    // With explicit stops "b" begins at 1000 and "c" at 3000, so the text ends one character width
    // after 3000.
    const INT stops[] = {1000, 3000};
    EXPECT_NEAR(LOWORD(TabbedTextOut(m_dc, 0, 0, "a\tb\tc", 5, 2, stops, 0)), 3000 + one.cx, 2);

    // The font is taken out of the context before it is deleted.
    SelectObject(m_dc, previous);
    EXPECT_TRUE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(font));
}

} // namespace
