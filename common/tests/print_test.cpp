// Printing text files: without a printer the print goes to a PDF file in
// the print folder; failures and cancels show one printer error box.
#include "vtutil/timeprint.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Messages from WM_USER up are free for a window class's own use, so this one cannot be mistaken
// for a system message.
constexpr UINT kCancelPrint = WM_USER + 77;

// Stands for the user: when its message arrives (the print pumps messages
// between lines), it presses Cancel in the cancel window.
LRESULT CALLBACK pressCancelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kCancelPrint) {
        // The cancel window is found by its title alone and exists only during a print.
        HWND cancel = FindWindow(nullptr, "Print");
        if (cancel)
            SendMessage(cancel, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return cancel ? 1 : 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Gives each test its own empty output folder, so the number of files found there is the number of
// prints that succeeded.
class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("VT_TEST_ROOT");
        m_dir = fs::path(root ? root : fs::temp_directory_path().string()) / "print";
        m_out = m_dir / "out";
        // Also creates m_dir, the parent, where writeText puts its input files.
        fs::create_directories(m_out);
        // Never reach a real printer from a test.
        setenv("VISTREL_PRINTER", "Vistrel PDF", 1);
        setenv("VISTREL_PRINT_DIR", m_out.c_str(), 1);
        // The list of boxes is shared by the whole process and may hold those of earlier tests.
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string writeText(const char* name, const std::string& text)
    {
        const fs::path p = m_dir / name;
        // Binary mode keeps "\r\n" and "\n" exactly as the test wrote them.
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    // The directory is listed in no particular order, so files[0] is meaningful only after the
    // count was found to be 1.
    std::vector<fs::path> outputs() const
    {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(m_out))
            files.push_back(e.path());
        return files;
    }
    static std::string head(const fs::path& p, size_t n)
    {
        std::ifstream in(p, std::ios::binary);
        std::string s(n, '\0');
        in.read(s.data(), static_cast<std::streamsize>(n));
        // Cut to what was really read, so a short file gives a short string and not one padded
        // with zeros.
        s.resize(static_cast<size_t>(in.gcount()));
        return s;
    }

    fs::path m_dir, m_out;
};

TEST_F(PrintTest, TextFileBecomesAPdfWhenThereIsNoPrinter)
{
    std::string text;
    for (int i = 0; i < 200; ++i) // several pages
        text += "Line " + std::to_string(i) + "\tafter a tab\r\n";
    text += std::string(400, 'w') + '\n'; // cut at 253 characters
    const std::string path = writeText("report.txt", text);

    PrintTextFile(nullptr, path.c_str(), "Report: 1/2", nullptr);

    const auto files = outputs();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].extension(), ".pdf");
    // Characters that do not suit a file name, here ':' and '/', become '_'. Only the beginning is
    // compared, because more text follows the title.
    EXPECT_EQ(files[0].filename().string().rfind("Report_ 1_2_", 0), 0u) << files[0];
    EXPECT_GT(fs::file_size(files[0]), 0u);
    EXPECT_EQ(head(files[0], 4), "%PDF");
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

TEST_F(PrintTest, MissingOrEmptyFileShowsThePrinterError)
{
    PrintTextFile(nullptr, (m_dir / "missing.txt").c_str(), "Missing", nullptr);
    PrintTextFile(nullptr, writeText("empty.txt", "").c_str(), "Empty", nullptr);
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    // Two failed prints, two boxes: each failure is reported once. ASSERT protects the access to
    // boxes[0].
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "A printer error occurred.");
    EXPECT_TRUE(outputs().empty()); // no partial file is left behind
}

TEST_F(PrintTest, CancelStopsThisPrintOnlyAndLeavesNoFile)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = pressCancelProc;
    wc.lpszClassName = "PrintTestUser";
    RegisterClass(&wc);
    HWND user = CreateWindowEx(0, "PrintTestUser", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(user, nullptr);

    const std::string path = writeText("long.txt", std::string(50, 'x') + '\n' + std::string(50, 'y') + '\n');
    // Posted, not sent: the message waits in the queue until the print pumps it, when the cancel
    // window is open. Sent directly, it would be handled before there was a window to find.
    PostMessage(user, kCancelPrint, 0, 0);
    PrintTextFile(nullptr, path.c_str(), "Cancelled", nullptr);
    EXPECT_TRUE(outputs().empty());
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "A printer error occurred.");
    EXPECT_EQ(FindWindow(nullptr, "Print"), nullptr); // the cancel window is gone

    vtsys::harness::clearShownMessageBoxes();
    // Prints the same file again. A cancel state kept from the first print would stop this one
    // too.
    PrintTextFile(nullptr, path.c_str(), "Next", nullptr);
    EXPECT_EQ(outputs().size(), 1u);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    DestroyWindow(user);
}

TEST_F(PrintTest, OwnerIsDisabledOnlyWhilePrinting)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "PrintTestOwner";
    RegisterClass(&wc);
    HWND owner = CreateWindowEx(
        0, "PrintTestOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    PrintTextFile(owner, writeText("a.txt", "one line\n").c_str(), "Owned", nullptr);
    // PrintTextFile must enable its owner again before it returns, or the user could not go on
    // working in it.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(outputs().size(), 1u);
    DestroyWindow(owner);
}

// Runs without the fixture and therefore chooses the printer itself.
TEST(PrinterContext, DefaultPrinterWithoutAsking)
{
    setenv("VISTREL_PRINTER", "Vistrel PDF", 1);
    HDC dc = GetPrinterDC(nullptr, FALSE);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_GT(GetDeviceCaps(dc, LOGPIXELSY), 0);
    EXPECT_GT(GetDeviceCaps(dc, VERTRES), 0);
    // The caller owns the device context and has to delete it.
    EXPECT_TRUE(DeleteDC(dc));
}

} // namespace
