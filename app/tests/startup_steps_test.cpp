// Steps of the program's start and end: the display resources, the spin
// control class, the low-colour warning, and the whole start of the
// application object in this process (report objects, area library, port
// driver) with its release.
#include "app.h"
#include "ui/spinclass.h"
#include "vtproto/appmsg.h"
#include "ui/mainframe.h"
#include "model/menu.h"
#include "requests/state.h"
#include "model/settings.h"
#include "model/strings_app.h"
#include "own_process.h"
#include "test_paths.h"
#include "model/toolevent.h"
#include "model/toolmod.h"

#include "report_client.h"
#include "vtrpt32.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StartUpSteps, DisplayResourcesAreKeptUntilFreed)
{
    ASSERT_EQ(InitDisplayResources(), 1);
    const DisplayResources& d = GetDisplayResources();
    EXPECT_GT(d.charWidth, 0);
    EXPECT_GT(d.lineHeight, 0);
    EXPECT_GT(d.workWidth, 0);
    EXPECT_GT(d.workHeight, 0);
    EXPECT_NE(d.palette332, nullptr);
    EXPECT_NE(d.greyPalette, nullptr);
    EXPECT_NE(d.guiFont, nullptr);
    FreeDisplayResources();
    EXPECT_EQ(GetDisplayResources().palette332, nullptr);
    EXPECT_EQ(GetDisplayResources().guiFont, nullptr);
}

TEST(StartUpSteps, TheSpinClassCountsTheFieldBeforeIt)
{
    LoadNIMBRASpin();
    WNDCLASS wc {};
    ASSERT_TRUE(GetClassInfo(nullptr, "KsSpinClass32", &wc));
    HWND parent = CreateWindow("STATIC", "", WS_OVERLAPPED, 0, 0, 200, 100, nullptr, nullptr, AppInstance(), nullptr);
    ASSERT_NE(parent, nullptr);
    HWND edit = CreateWindow("EDIT", "5", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, parent, nullptr, AppInstance(), nullptr);
    HWND spin = CreateWindow(
        "KsSpinClass32", "", WS_CHILD | WS_VISIBLE, 60, 0, 16, 20, parent, nullptr, AppInstance(), nullptr);
    ASSERT_NE(spin, nullptr);
    char text[32] = {};
    SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 2));
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "6");
    SendMessage(spin, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(8, 18));
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "4");
    DestroyWindow(parent);
}

struct ColourCase {
    int bits;
    int countBefore;
    bool warns;
};

class LowColours : public ::testing::TestWithParam<ColourCase> {
protected:
    void TearDown() override
    {
        vtsys::harness::setScreenBitDepth(32);
        programSettings().messageCount = 0;
    }
};

TEST_P(LowColours, WarnsAtMostFiveTimesOnAScreenOfFewerThanEightBits)
{
    const ColourCase c = GetParam();
    vtsys::harness::setScreenBitDepth(c.bits);
    programSettings().messageCount = c.countBefore;
    vtsys::harness::clearShownMessageBoxes();
    EXPECT_EQ(CheckDisplayColours(nullptr), c.warns ? 1 : 0);
    EXPECT_EQ(programSettings().messageCount, c.countBefore + (c.warns ? 1 : 0));
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), c.warns ? 1u : 0u);
    if (c.warns) {
        const std::string text = vtsys::harness::shownMessageBoxes()[0].text;
        EXPECT_EQ(text.find(LoadText(IDS_LOW_COLOURS_1)), 0u);
        EXPECT_NE(text.find(LoadText(IDS_LOW_COLOURS_4)), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, LowColours,
    ::testing::Values(ColourCase {4, 0, true}, ColourCase {4, 4, true}, ColourCase {4, 5, false},
        ColourCase {8, 0, false}, ColourCase {32, 0, false}));

TEST(StartUpSteps, TheApplicationRegistersTheImageReportObjectAndReleasesIt)
{
    // The application's end closes what its start opened for the whole
    // process (the display library among them), as the program ends then:
    // the start and end run in a process of their own.
    inOwnProcess([&] {
        rpttest::ReportClient generator;
        EXPECT_EQ(generator.listed("Image"), 0u);
        {
            AppOptions options;
            options.programFolder = testBinaryFolder();
            options.instanceWaitMs = 2000;
            CVtwinApp application(options);
            ASSERT_TRUE(application.initApplication());
            ASSERT_TRUE(GetDisplayResources().palette332 != nullptr);
            WNDCLASS wc {};
            EXPECT_TRUE(GetClassInfo(nullptr, "KsSpinClass32", &wc));
            ASSERT_TRUE(application.initInstance());
            // The tools started with the program may offer report objects
            // of their own, which stay while their library is loaded: the
            // end tells the tools that the program exits and unloads them.
            EXPECT_EQ(generator.listed("Image"), 1u);
            HCONV image = generator.object("Image");
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(generator.text(image, "Image", RPT_FORMAT_AVAILABILITY), "False"); // no image window
            EXPECT_EQ(generator.request(generator.object("Image"), "Macro Ack Window").size(), 9u);
            // The port driver is not present on this platform: its handle is 0.
            HANDLE driver = reinterpret_cast<HANDLE>(1);
            SendMessage(GetMainWindow(), MSG_APP_REQUEST, REQ_GET_PORT_DRIVER, reinterpret_cast<LPARAM>(&driver));
            EXPECT_EQ(driver, nullptr);
            application.exitInstance();
        }
        // The main window was the last application window: the servers end.
        EXPECT_EQ(generator.services(), "<no server>");
        EXPECT_EQ(generator.object("Image"), nullptr);
        EXPECT_EQ(GetDisplayResources().palette332, nullptr);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
        menuItemTable().reset();
        ClearToolEventTable();
        UnloadAllTools();
    });
}

} // namespace
