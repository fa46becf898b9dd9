// The line profile tool in the program: its menu item, the arrow keys on
// the image, the client procedure's events, the report object through its
// handler and through the report interface's exchange, the clipboard, and
// a session recorded in the program replayed headless to the same values.
#include "prof_test_kit.h"
#include "report_client.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "vtmcall32.h"
#include "vtrpt32.h"
#include "vtutil/settings.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstring>

namespace proftest::program {
namespace {

using Handler = HGLOBAL (*)(const RptObjRequest*, HWND);
using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

constexpr UINT kCreate = 18000, kLineMove = 18020, kSave = 18100, kGet = 18160;

class ProfileInProgram : public ToolInProgram {
protected:
    ProfileInProgram()
        : ToolInProgram("VTPROF32")
    {
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("LineProfile")); }
    void TearDown() override
    {
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeTool();
    }

    // An 8-bit image of the tests' formula in a window of its own.
    HWND openImage(int w = kWidth, int h = kHeight)
    {
        const CORIMG image = CorImgCreateEx(w, h, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; area && y < h; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<uint8_t>((7 * x + 13 * y + (x * y) % 17) % 251);
        }
        if (area)
            CorImgCloseArea(area);
        images.push_back(image);
        return OpenImageWindow(nullptr, image, nullptr, 0);
    }

    int menu(int code) const
    {
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        return entry ? entry(nullptr, frame, 0, 0, 0, code, nullptr) : -100;
    }

    // A command as the stub sends it: 16-bit arguments sign-extended, a
    // text, an output buffer of `outSize` bytes as argument `outAt`.
    LONG command(UINT number, std::initializer_list<LONG_PTR> values, const char* text = nullptr, void* out = nullptr,
        LONG outSize = 0, int outAt = 2) const
    {
        return stubCommand(number, values, text, out, outSize, outAt);
    }

    int16_t current() const
    {
        int16_t slot = 99;
        EXPECT_EQ(command(kGet, {109, 0}, nullptr, &slot, 2), 0);
        return slot;
    }

    std::vector<double> values() const
    {
        int16_t n = 0;
        EXPECT_EQ(command(kGet, {100, 0}, nullptr, &n, 2), 0);
        std::vector<float> v(static_cast<size_t>(std::max<int16_t>(n, 0)));
        if (n > 0) {
            EXPECT_EQ(command(kGet, {104, n}, nullptr, v.data(), n * 4), 0);
        }
        return {v.begin(), v.end()};
    }

    std::vector<int32_t> line() const
    {
        std::vector<int32_t> ends(4, -1);
        EXPECT_EQ(command(kGet, {102, 0}, nullptr, ends.data(), 16), 0);
        return ends;
    }

    std::vector<CORIMG> images;
};

TEST_F(ProfileInProgram, TheMenuItemOpensOneProfilePerImageAndRecordsIt)
{
    EXPECT_EQ(menu(0), 0) << "no image";
    const HWND first = openImage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(menu(-1), 1);
    EXPECT_EQ(current(), -1) << "code -1 only starts the tool";
    ResetStatementBuffer();
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtProfCreate()"), 1u) << RecordedText();
    // The same image again: its profile, none new, nothing recorded.
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtProfCreate()"), 1u) << RecordedText();
    ASSERT_NE(openImage(), nullptr);
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(current(), 1);
    // A macro command opening one records nothing.
    ASSERT_NE(openImage(), nullptr);
    EXPECT_EQ(command(kCreate, {}), 2);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtProfCreate()"), 2u) << RecordedText();
}

TEST_F(ProfileInProgram, ClosingTheImageEndsItsProfileAndTheHelpTopicIsTheTools)
{
    const HWND view = openImage();
    ASSERT_EQ(menu(0), 1);
    ASSERT_EQ(current(), 0);
    const auto proc = tool<ClientProc>("ProfileClientProc");
    ASSERT_NE(proc, nullptr);
    int topic = 0;
    proc(view, 0, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic));
    EXPECT_EQ(topic, 137);
    closeImagesUnsaved();
    EXPECT_EQ(current(), -1);
    EXPECT_EQ(command(kLineMove, {1, 1, 20, 1}), -1000);
}

TEST_F(ProfileInProgram, AProfileWhoseImageWindowWentUnheardAnswersNoWindow)
{
    // The tool is not told when its client slot is gone (the table
    // cleared): the record outlives its window, and a path set on it must
    // not reach the freed image.
    ASSERT_NE(openImage(), nullptr);
    ASSERT_EQ(command(kCreate, {}), 0);
    ClearToolEventTable();
    closeImagesUnsaved();
    EXPECT_EQ(command(kLineMove, {1, 1, 20, 1}), -6);
}

TEST_F(ProfileInProgram, ArrowKeysMoveTheLineAndRecordWhereItWent)
{
    const HWND view = openImage();
    ASSERT_EQ(menu(0), 1);
    ASSERT_EQ(command(kLineMove, {10, 10, 30, 20}), 0);
    ResetStatementBuffer();
    const auto proc = tool<ClientProc>("ProfileClientProc");
    ASSERT_NE(proc, nullptr);
    // The image window hands key presses to the tools first; a profile
    // takes the arrow keys.
    SendMessage(view, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessage(view, WM_KEYDOWN, VK_DOWN, 0);
    SendMessage(view, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(line(), (std::vector<int32_t> {11, 12, 31, 22}));
    EXPECT_EQ(RecordedText().find("VtProfLineMove"), std::string::npos) << "nothing before the key is let go";
    SendMessage(view, WM_KEYUP, VK_DOWN, 0);
    EXPECT_NE(RecordedText().find("VtProfLineMove(11, 12, 31, 22)"), std::string::npos) << RecordedText();
    // The path stays inside the image.
    for (int i = 0; i < 40; ++i)
        SendMessage(view, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(line(), (std::vector<int32_t> {11, kHeight - 11, 31, kHeight - 1}));
    // Another key is no profile's.
    EXPECT_EQ(proc(view, 0, 0, WM_KEYDOWN, 'A', 0), 0);
    EXPECT_EQ(proc(view, 0, 0, WM_KEYDOWN, VK_LEFT, 0), 1);
}

TEST_F(ProfileInProgram, ASessionRecordedInTheProgramReplaysHeadlessToTheSameValues)
{
    const HWND view = openImage();
    ASSERT_NE(view, nullptr);
    ResetStatementBuffer();
    ASSERT_EQ(menu(0), 1);
    for (int i = 0; i < 3; ++i)
        SendMessage(view, WM_KEYDOWN, VK_RIGHT, 0);
    SendMessage(view, WM_KEYUP, VK_RIGHT, 0);
    SendMessage(view, WM_KEYDOWN, VK_UP, 0);
    SendMessage(view, WM_KEYUP, VK_UP, 0);
    const std::vector<double> made = values();
    const std::string recorded = RecordedText();
    ASSERT_EQ(batch_run::occurrences(recorded, "VtProfCreate()"), 1u) << recorded;
    ASSERT_EQ(batch_run::occurrences(recorded, "VtProfLineMove("), 2u) << recorded;
    ASSERT_FALSE(made.empty());

    const batch_run::Outcome o = batch_run::runMacro("Replay",
        kMacroKit + "Sub Replay()\r\n Dim ret As Long\r\n Make 64, 48\r\n" + batch_run::macroLines(recorded)
            + " Values \"replayed\"\r\nEnd Sub\r\n");
    ASSERT_EQ(o.status, 0) << recorded << o.err;
    std::vector<double> replayed = shownValues(o.out, "replayed");
    ASSERT_GE(replayed.size(), 2u) << o.out << o.err;
    replayed.erase(replayed.begin(), replayed.begin() + 2);
    EXPECT_EQ(replayed, made) << recorded;
}

TEST_F(ProfileInProgram, TheClipboardKeepsItsTextWhenTheProfileHasNoSamples)
{
    auto setText = [&](const char* text) {
        ASSERT_TRUE(OpenClipboard(frame));
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
        std::memcpy(GlobalLock(block), text, std::strlen(text) + 1);
        GlobalUnlock(block);
        SetClipboardData(CF_TEXT, block);
        CloseClipboard();
    };
    auto text = [&] {
        std::string s;
        if (OpenClipboard(frame)) {
            if (HANDLE h = GetClipboardData(CF_TEXT)) {
                s = static_cast<const char*>(GlobalLock(h));
                GlobalUnlock(h);
            }
            CloseClipboard();
        }
        return s;
    };
    // A free-form profile starts without a path: nothing to copy.
    SettingHandle* settings = OpenSetting(frame, 1, 0x20006);
    SetSettingInt("LineProfile", "ProfileType", 1018, settings);
    CloseSetting(settings);
    ASSERT_NE(openImage(), nullptr);
    ASSERT_EQ(command(kCreate, {}), 0);
    setText("kept");
    EXPECT_EQ(command(kSave, {0x10}, ""), -1);
    EXPECT_EQ(text(), "kept");
    // A line's values replace it.
    EXPECT_EQ(command(18120, {127, 1016}), 0);
    ASSERT_EQ(command(kLineMove, {5, 7, 8, 7}), 0);
    EXPECT_EQ(command(kSave, {0x10}, ""), 0);
    EXPECT_EQ(text(), "        127\r\n        141\r\n        155\r\n        152\r\n");
    settings = OpenSetting(frame, 1, 0x20006);
    SetSettingInt("LineProfile", "ProfileType", 1016, settings);
    CloseSetting(settings);
}

TEST_F(ProfileInProgram, AClosingProfileKeepsItsSettingsForTheNextOne)
{
    ASSERT_NE(openImage(), nullptr);
    ASSERT_EQ(command(kCreate, {}), 0);
    constexpr UINT kSetAttr = 18120, kDestroy = 18010;
    ASSERT_EQ(command(kSetAttr, {106, 2}), 0); // LINETYPE, THICKVERT
    ASSERT_EQ(command(kSetAttr, {106, 4}), 0); // LINETYPE, THICKSTDDEV
    ASSERT_EQ(command(kSetAttr, {103, 0}), 0); // SCAL off
    ASSERT_EQ(command(kSetAttr, {100, 2}), 0); // COLORMODEL, CM_HSV
    ASSERT_EQ(command(kSetAttr, {112, 1}), 0); // ORIGIN: full scale
    ASSERT_EQ(command(kDestroy, {}), 0);
    SettingHandle* settings = OpenSetting(frame, 1, 0x20019);
    auto setting = [&](const char* key) { return GetSettingInt("LineProfile", key, -99, settings); };
    EXPECT_EQ(setting("ProfType"), 2);
    EXPECT_EQ(setting("ThickFunc"), 4);
    EXPECT_EQ(setting("SCalib"), 0);
    EXPECT_EQ(setting("ICalib"), 1);
    EXPECT_EQ(setting("ColorMode"), 3);
    EXPECT_EQ(setting("FullScale"), 1);
    EXPECT_EQ(setting("ProfileType"), 1016);
    EXPECT_EQ(setting("Display"), 2);
    CloseSetting(settings);
    // The next profile is a band of columns again: as many samples as the
    // band has rows.
    ASSERT_EQ(command(kCreate, {}), 0);
    ASSERT_EQ(command(kLineMove, {10, 5, 20, 40}), 0);
    EXPECT_EQ(values().size(), 36u);
    EXPECT_EQ(command(kDestroy, {}), 0);
    settings = OpenSetting(frame, 1, 0x20006);
    for (const char* key : {"ProfType", "ThickFunc", "SCalib", "ColorMode", "FullScale"})
        SetSettingInt("LineProfile", key, key[0] == 'S' ? 1 : key[0] == 'T' ? 3 : 0, settings);
    CloseSetting(settings);
}

TEST_F(ProfileInProgram, TheReportObjectIsRegisteredOnceAndAnswersForTheActiveImage)
{
    const auto handler = tool<Handler>("ProfileReportHandler");
    ASSERT_NE(handler, nullptr);
    auto ask = [&](LONG what, DWORD format) {
        const RptObjRequest r {what, format, "Profile Chart", "Profile Chart"};
        return handler(&r, frame);
    };
    EXPECT_EQ(menu(-1), 1);
    EXPECT_EQ(ask(RPTREQ_AVAILABLE, 0), nullptr) << "no profile";
    ASSERT_NE(openImage(), nullptr);
    ASSERT_EQ(menu(0), 1);
    EXPECT_NE(ask(RPTREQ_AVAILABLE, 0), nullptr);
    HGLOBAL block = ask(RPTREQ_PICTURE, CF_TEXT);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "Profile Chart");
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(handler(nullptr, frame), nullptr);

    // The report generator finds the object once, under its item's name,
    // however often the tool starts, and the handler's text through it.
    rpttest::ReportClient generator;
    EXPECT_EQ(generator.listed("Profile Chart"), 1u) << generator.services();
    EXPECT_EQ(menu(-1), 1);
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(generator.listed("Profile Chart"), 1u) << generator.services();
    HCONV conv = generator.object("Profile Chart");
    ASSERT_NE(conv, nullptr);
    EXPECT_EQ(generator.text(conv, "Data Objects"), "Profile Chart,ﾗｲﾝﾌﾟﾛﾌｧｲﾙ(&P),ﾗｲﾝﾌﾟﾛﾌｧｲﾙﾁｬｰﾄ,1;");
    EXPECT_EQ(generator.text(conv, "Profile Chart", CF_TEXT), "Profile Chart");
    DdeDisconnect(conv);
}

} // namespace
} // namespace proftest::program
