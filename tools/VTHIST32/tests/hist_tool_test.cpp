// The histogram tool in the program: its menu item, the client procedure's
// events, twenty histograms, an area that cannot be counted, the clipboard
// as VtHstSave gives it, and the report object through its handler and
// the report interface's exchange.
#include "hist_test_kit.h"
#include "report_client.h"
#include "tool_in_program.h"

#include "corimg.h"
#include "opxaoi.h"
#include "vtmcall32.h"
#include "vtrpt32.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>

namespace histtest::program {
namespace {

using Handler = HGLOBAL (*)(const RptObjRequest*, HWND);
using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

constexpr UINT kCreate = 12010, kSave = 12080, kUpdate = 12150, kGet = 12160;

class HistogramInProgram : public ToolInProgram {
protected:
    HistogramInProgram()
        : ToolInProgram("VTHIST32")
    {
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("Histogram")); }
    void TearDown() override
    {
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeTool();
    }

    // A 4 x 2 8-bit image of the values 0, 1, 1, 2, 2, 2, 9, 9 in a window
    // of its own.
    HWND openImage()
    {
        const CORIMG image = CorImgCreateEx(4, 2, 1, IMC_GRAY, 0);
        EXPECT_GE(image, 0);
        const uint8_t values[2][4] = {{0, 1, 1, 2}, {2, 2, 9, 9}};
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; area && y < 2; ++y)
            std::memcpy(CorImgGetRowPtr(area, y), values[y], 4);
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

    std::vector<CORIMG> images;
};

TEST_F(HistogramInProgram, TheMenuItemOpensOneHistogramPerImageAndRecordsIt)
{
    EXPECT_EQ(menu(0), 0) << "no image";
    const HWND first = openImage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(menu(-1), 1);
    EXPECT_EQ(current(), -1) << "code -1 only starts the tool";
    ResetStatementBuffer();
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtHstCreate()"), 1u) << RecordedText();
    // The same image again: its histogram, none new, nothing recorded.
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtHstCreate()"), 1u) << RecordedText();
    // A macro command opening one records nothing.
    ASSERT_NE(openImage(), nullptr);
    EXPECT_EQ(command(kCreate, {}), 1);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtHstCreate()"), 1u) << RecordedText();

    const auto proc = tool<ClientProc>("HistoClientProc");
    ASSERT_NE(proc, nullptr);
    int topic = 0;
    proc(first, 0, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic));
    EXPECT_EQ(topic, 107);
}

TEST_F(HistogramInProgram, WithTwentyOpenTheMenuItemStillAnswersAnImageThatHasOne)
{
    const HWND first = openImage();
    ASSERT_EQ(menu(0), 1);
    for (int i = 1; i < 20; ++i) {
        ASSERT_NE(openImage(), nullptr);
        ASSERT_EQ(menu(0), 1) << i;
    }
    EXPECT_EQ(current(), 19);
    ASSERT_NE(openImage(), nullptr);
    EXPECT_EQ(menu(0), 0) << "a 21st";
    SetActiveImageWindow(first);
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(current(), 0);
}

TEST_F(HistogramInProgram, AnAreaThatCannotBeOpenedAnswersMinus6AndNoCounts)
{
    ASSERT_NE(openImage(), nullptr);
    ASSERT_EQ(command(kCreate, {}), 0);
    float counts[16] = {};
    ASSERT_EQ(command(kGet, {104, 16}, nullptr, counts, sizeof counts), 0);
    EXPECT_EQ(counts[2], 3.0f);
    const RECT outside {500, 500, 600, 600};
    AOISHAPE shape = OpxAoiCreate(&outside, 0, AOI_KIND_RECT);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(OpxAoiSetImageAoi(images[0], shape), 0);
    OpxAoiFree(shape);
    EXPECT_EQ(command(kUpdate, {}), -6);
    std::fill(std::begin(counts), std::end(counts), 7.0f);
    ASSERT_EQ(command(kGet, {104, 16}, nullptr, counts, sizeof counts), 0);
    for (float k : counts)
        EXPECT_EQ(k, 0.0f);
}

TEST_F(HistogramInProgram, TheClipboardGetsTheCountsAsVtHstSaveGivesThem)
{
    ASSERT_NE(openImage(), nullptr);
    ASSERT_EQ(command(kCreate, {}), 0);
    ASSERT_EQ(command(kSave, {0x10}, ""), 0);
    std::string text;
    if (OpenClipboard(frame)) {
        if (HANDLE h = GetClipboardData(CF_TEXT)) {
            text = static_cast<const char*>(GlobalLock(h));
            GlobalUnlock(h);
        }
        CloseClipboard();
    }
    // 256 rows of 11 places: 1 zero, 2 ones, 3 twos, 2 nines, else 0.
    std::string expected;
    for (int i = 0; i < 256; ++i) {
        char row[32];
        std::snprintf(row, sizeof row, "%11d\r\n", i == 0 ? 1 : i == 1 ? 2 : i == 2 ? 3 : i == 9 ? 2 : 0);
        expected += row;
    }
    EXPECT_EQ(text, expected);
}

TEST_F(HistogramInProgram, TheReportObjectIsRegisteredOnceAndAnswersForTheActiveImage)
{
    const auto handler = tool<Handler>("HistoObjHandler");
    ASSERT_NE(handler, nullptr);
    auto ask = [&](LONG what, DWORD format) {
        const RptObjRequest r {what, format, "Histo Chart", "Histo Chart"};
        return handler(&r, frame);
    };
    EXPECT_EQ(menu(-1), 1);
    EXPECT_EQ(ask(RPTREQ_AVAILABLE, 0), nullptr) << "no histogram";
    ASSERT_NE(openImage(), nullptr);
    ASSERT_EQ(menu(0), 1);
    EXPECT_NE(ask(RPTREQ_AVAILABLE, 0), nullptr);
    HGLOBAL block = ask(RPTREQ_PICTURE, CF_TEXT);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "Histo Chart");
    GlobalUnlock(block);
    GlobalFree(block);

    rpttest::ReportClient generator;
    EXPECT_EQ(generator.listed("Histo Chart"), 1u) << generator.services();
    EXPECT_EQ(menu(-1), 1);
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(generator.listed("Histo Chart"), 1u) << generator.services();
}

} // namespace
} // namespace histtest::program
