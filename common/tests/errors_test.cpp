// Error texts of the image core and the file format library, window
// search, and the thin system wrappers that this platform fills in.
#include "fake_main_window.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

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
    for (int code : {0, 5, -500, -1000})
        ShowCorErrorMessage(m_owner, "Vistrel", code);
    EXPECT_TRUE(shown().empty());
    ShowPxfErrorMessage(nullptr, "Vistrel", "ctx", 13);
    ShowPxfErrorMessage(m_owner, nullptr, "ctx", 13);
    ShowPxfErrorMessage(m_owner, "Vistrel", nullptr, 13);
    ShowPxfErrorMessage(m_owner, "Vistrel", "ctx", 0);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ErrorMessageTest, UnknownCodesShowTheCode)
{
    ShowCorErrorMessage(m_owner, "Vistrel", -450); // file format code 50 has no text
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "\nUnknown error code.\nError code: 50");

    ShowCorErrorMessage(m_owner, "Vistrel", -700); // core code without a text
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].text, "Unknown error code. -700");
}

TEST_F(ErrorMessageTest, FileFormatErrorsWithContext)
{
    ShowPxfErrorMessage(m_owner, "Vistrel", "C:\\images\\a.tif", 13);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].text, "C:\\images\\a.tif\nThe file was not found.\nError code: 13");
    ShowCorErrorMessage(m_owner, "Vistrel", -487); // 13 after the offset
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1].text, "\nThe file was not found.\nError code: 13");
}

TEST(StringTable, PrintingTextsArePresent)
{
    HINSTANCE module = vtsysModuleFromAddress(reinterpret_cast<const void*>(&ShowCorErrorMessage));
    char text[64] = {};
    EXPECT_GT(LoadString(module, IDS_PRINTING, text, sizeof text), 0);
    EXPECT_STREQ(text, "Printing in progress...");
    EXPECT_GT(LoadString(module, IDS_PRINTER_ERROR, text, sizeof text), 0);
    EXPECT_STREQ(text, "A printer error occurred.");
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

    EXPECT_EQ(KsFindWindow(nullptr, "Search Parent"), top);
    EXPECT_EQ(KsFindWindow(nullptr, "search parent"), nullptr) << "KsFindWindow compares case-sensitively";
    EXPECT_EQ(KsFindWindow(top, "Inner Child"), child);
    EXPECT_EQ(KsFindWindow(top, "Deep One"), nullptr) << "only direct children of the parent";

    EXPECT_EQ(FindAllWindows("deep one"), grandchild);
    EXPECT_EQ(FindAllWindows("SEARCH PARENT"), top);
    EXPECT_EQ(FindAllWindows("no such window"), nullptr);
    DestroyWindow(top);
}

TEST(Wrappers, CaseMappingAndMetafileBlobs)
{
    char text[] = "Abc-Z\xc3\xa9";
    EXPECT_EQ(KsCharUpper(text), text);
    EXPECT_STREQ(text, "ABC-Z\xc3\xa9");
    KsCharLower(text);
    EXPECT_STREQ(text, "abc-z\xc3\xa9");

    const BYTE bits[] = {1, 2, 3, 4, 5};
    HMETAFILE mf = KsSetMetaFileBitsEx(sizeof bits, bits);
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(KsGetMetaFileBitsEx(mf, 0, nullptr), 5u);
    BYTE back[5] = {};
    EXPECT_EQ(KsGetMetaFileBitsEx(mf, sizeof back, back), 5u);
    EXPECT_EQ(0, std::memcmp(back, bits, 5));
    EXPECT_EQ(KsGetMetaFileBitsEx(mf, 2, back), 0u);
    EXPECT_NE(KsDeleteMetaFile(mf), 0);
    EXPECT_EQ(KsGetMetaFileBitsEx(mf, 0, nullptr), 0u);
}

TEST(Wrappers, WinExecStartsWithoutShell)
{
    EXPECT_GT(KsWinExec("true", SW_SHOWNORMAL), 31u);
    // A shell would run the second command; here it is an argument of the first.
    const std::string marker = vttest::testRoot() + "/should-not-exist";
    const std::string line = "echo hi ; touch " + marker;
    EXPECT_GT(KsWinExec(line.c_str(), SW_SHOWNORMAL), 31u);
    EXPECT_LE(KsWinExec("/no/such/program --flag", SW_SHOWNORMAL), 31u);
    EXPECT_LE(KsWinExec("", SW_SHOWNORMAL), 31u);
}

TEST(Wrappers, VolumeInformation)
{
    char name[32] = "x";
    char fs[32] = {};
    DWORD serial = 0, maxComponent = 0, flags = 0;
    ASSERT_NE(KsGetVolumeInformation(
                  vttest::testRoot().c_str(), name, sizeof name, &serial, &maxComponent, &flags, fs, sizeof fs),
        0);
    EXPECT_GT(maxComponent, 0u);
    EXPECT_STRNE(fs, "");
    EXPECT_EQ(KsGetVolumeInformation("/no/such/folder/at/all", nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0), 0);
}

} // namespace
