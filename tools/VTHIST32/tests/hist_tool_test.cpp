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
#include "vtproto/datacollector.h"
#include "vtrpt32.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <cstdio>
#include <cstring>

namespace histtest::program {
namespace {

using Handler = HGLOBAL (*)(const RptObjRequest*, HWND);
using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

// Numbers of the macro commands as command() takes them. Selecting a slot (12100) and setting an
// attribute (12110) are written as plain numbers in the tests below.
constexpr UINT kCreate = 12010, kSave = 12080, kUpdate = 12150, kGet = 12160;

// Fixture that opens the tool afresh for each test. The helpers make images, call the tool's
// exported functions and send macro commands. Slots are handed out from 0 in the order histograms
// are opened, so the tests can name them by number.
class HistogramInProgram : public ToolInProgram {
protected:
    HistogramInProgram()
        : ToolInProgram("VTHIST32")
    {
    }
    // A fatal failure inside openTool only returns from that function. The wrapper ends SetUp too,
    // and the test body then does not run.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(openTool("Histogram")); }
    void TearDown() override
    {
        // The tests write pixels, so the modified mark is cleared before the images close.
        // Placements are cleared only after that, because histogram windows that close with their
        // images write their settings, and the next test must not start from them. The tool closes
        // last.
        for (CORIMG image : images)
            CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        closeImagesUnsaved();
        histtest::clearHistoPlacements(frame);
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
        // A null area skips the fill without a failure here. The wrong pixels then show up in the
        // counts a test compares.
        for (int y = 0; area && y < 2; ++y)
            std::memcpy(CorImgGetRowPtr(area, y), values[y], 4);
        if (area)
            CorImgCloseArea(area);
        images.push_back(image);
        return OpenImageWindow(nullptr, image, nullptr, 0);
    }

    // Answers what the tool's entry point returns: 1 when a histogram was opened or found, or the
    // tool merely started with code -1, and 0 when none could be given. The value -100 means the
    // export was not found, so it cannot be mistaken for either.
    int menu(int code) const
    {
        const auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        return entry ? entry(nullptr, frame, 0, 0, 0, code, nullptr) : -100;
    }

    // Answers the macro function's own result: the new slot for kCreate, 0 for a get or set that
    // worked, a negative number for a failure such as -6.
    LONG command(UINT number, std::initializer_list<LONG_PTR> values, const char* text = nullptr, void* out = nullptr,
        LONG outSize = 0, int outAt = 2) const
    {
        return stubCommand(number, values, text, out, outSize, outAt);
    }

    int16_t current() const
    {
        // 99 is neither a slot (0 to 19) nor the -1 for no histogram, so an output the tool never
        // wrote is noticed.
        int16_t slot = 99;
        EXPECT_EQ(command(kGet, {109, 0}, nullptr, &slot, 2), 0);
        return slot;
    }

    // An image of `type` with every sample `value`, in a window of its own.
    HWND openFilled(int w, int h, LONG type, uint16_t value)
    {
        const CORIMG image = CorImgCreateEx(w, h, 1, type, 0);
        EXPECT_GE(image, 0);
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        // Colour rows hold three samples a pixel side by side: a width of 4 gives 12 samples, and
        // x % 3 is then the channel.
        const int samples = type == IMC_RGB || type == IMC_RGB48 ? 3 * w : w;
        for (int y = 0; area && y < h; ++y) {
            void* row = CorImgGetRowPtr(area, y);
            for (int x = 0; x < samples; ++x) {
                // The 8-bit types get a step of x % 3 on top of `value`. An RGB image of 20 has
                // channels of 20, 21 and 22, and a grey row of 10 four wide reads 10, 11, 12, 10,
                // with 10 still its minimum. The 16-bit types get `value` unchanged.
                if (type == IMC_RGB || type == IMC_GRAY)
                    static_cast<uint8_t*>(row)[x] = static_cast<uint8_t>(value + x % 3);
                else
                    static_cast<uint16_t*>(row)[x] = value;
            }
        }
        if (area)
            CorImgCloseArea(area);
        images.push_back(image);
        return OpenImageWindow(nullptr, image, nullptr, 0);
    }

    // Handles in the order of opening, so images[0] is a test's first image. TearDown goes through
    // them to clear their modified marks.
    std::vector<CORIMG> images;
};

using CollectorHandler = LONG (*)(LONG, DataCollectorRequest*);

// The handler asked for the sizes, the title when it gives one, and the
// values of measurement `code`.
struct Collected {
    // The handler's answers to the sizes and the values request. A `sized` of 0 means the
    // measurement was refused, and everything else is then left empty.
    LONG sized = 0, fetched = 0;
    DataCollectorRequest shape {};
    std::string title;
    std::vector<float> values;
};

// Plays the collector's side of the exchange: sizes first, then buffers made to fit them, then the
// values. Each later request is a copy of the answered shape, so c.shape keeps what the handler
// described.
Collected collect(CollectorHandler handler, int32_t code)
{
    Collected c;
    c.shape.code = code;
    // -1 is replaced by the handler with the image its histogram belongs to, which lets a test
    // tell which histogram was read.
    c.shape.image = -1;
    c.sized = handler(DataCollectorSizes, &c.shape);
    if (!c.sized)
        return c;
    if (c.shape.valueType & DATA_COLLECTOR_HAS_LABELS) {
        char title[DATA_COLLECTOR_TEXT_SLOT] = {};
        DataCollectorRequest q = c.shape;
        q.data = title;
        handler(DataCollectorLabels, &q);
        c.title = title;
    }
    // Widened before the multiplication, so the product is computed as size_t.
    const size_t n = size_t(c.shape.rows) * c.shape.columns;
    // No count or pixel value is negative, so a -1 left over shows an element the handler did not
    // fill.
    c.values.assign(n, -1.0f);
    std::vector<int16_t> status(n, 9);
    DataCollectorRequest q = c.shape;
    // The values request carries only the low byte of the described type, without the flags above
    // it.
    q.valueType = static_cast<uint16_t>(c.shape.valueType & 0xFF);
    q.data = c.values.data();
    q.status = status.data();
    c.fetched = handler(DataCollectorValues, &q);
    return c;
}

TEST_F(HistogramInProgram, TheMenuItemOpensOneHistogramPerImageAndRecordsIt)
{
    EXPECT_EQ(menu(0), 0) << "no image";
    const HWND first = openImage();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(menu(-1), 1);
    EXPECT_EQ(current(), -1) << "code -1 only starts the tool";
    // From here on the buffer is not reset again in this test, so the later checks for exactly one
    // VtHstCreate() also prove that the steps between them added none.
    ResetStatementBuffer();
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(current(), 0);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtHstCreate()"), 1u) << RecordedText();
    // The same image again: its histogram, none new, nothing recorded.
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(batch_run::occurrences(RecordedText(), "VtHstCreate()"), 1u) << RecordedText();
    // A macro command opening one records nothing.
    ASSERT_NE(openImage(), nullptr);
    // The answer is the new slot: 0 belongs to the first image, so this one is 1.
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
    // Starts at 1 because the first image already holds slot 0. The loop fills slots 1 to 19.
    for (int i = 1; i < 20; ++i) {
        ASSERT_NE(openImage(), nullptr);
        ASSERT_EQ(menu(0), 1) << i;
    }
    EXPECT_EQ(current(), 19);
    ASSERT_NE(openImage(), nullptr);
    EXPECT_EQ(menu(0), 0) << "a 21st";
    // The 21st image, which has no histogram, was active. With the first one active again the menu
    // item needs no free slot, and slot 0 becomes current in place of 19.
    SetActiveImageWindow(first);
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(current(), 0);
}

TEST_F(HistogramInProgram, AFrameChangeRecountsAlwaysAndAPixelChangeOnlyWithAutoUpdate)
{
    const HWND view = openImage();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(command(kCreate, {}), 0);
    const auto proc = tool<ClientProc>("HistoClientProc");
    ASSERT_NE(proc, nullptr);
    // Reads only the first 16 bins, so `level` must be below 16.
    auto countOf = [&](int level) {
        float counts[16] = {};
        EXPECT_EQ(command(kGet, {104, 16}, nullptr, counts, sizeof counts), 0);
        return counts[level];
    };
    // Every pixel 5 now; the histogram still counts the old values.
    CORAREA area = CorImgOpenArea(images[0], COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    for (int y = 0; y < 2; ++y)
        std::memset(CorImgGetRowPtr(area, y), 5, 4);
    CorImgCloseArea(area);
    constexpr UINT kImageRedrawn = 0x403;
    // The notice is delivered by hand, straight to the tool's client procedure, after the pixels
    // were written through the area.
    proc(view, 0, 1, kImageRedrawn, 0, 0);
    EXPECT_EQ(countOf(5), 0.0f) << "auto update is off";
    HWND changed = view;
    proc(view, 0, 1, TE_FRAME_CHANGED, 0, reinterpret_cast<LPARAM>(&changed));
    EXPECT_EQ(countOf(5), 8.0f);
    // With auto update on, a pixel change recounts.
    ASSERT_EQ(command(12110, {102, 1}), 0);
    area = CorImgOpenArea(images[0], COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    // Only the upper row changes: four pixels of 7, and the four of 5 in the lower row remain.
    std::memset(CorImgGetRowPtr(area, 0), 7, 4);
    CorImgCloseArea(area);
    proc(view, 0, 1, kImageRedrawn, 0, 0);
    EXPECT_EQ(countOf(7), 4.0f);
    EXPECT_EQ(countOf(5), 4.0f);
}

TEST_F(HistogramInProgram, AnAreaThatCannotBeOpenedAnswersMinus6AndNoCounts)
{
    ASSERT_NE(openImage(), nullptr);
    ASSERT_EQ(command(kCreate, {}), 0);
    float counts[16] = {};
    ASSERT_EQ(command(kGet, {104, 16}, nullptr, counts, sizeof counts), 0);
    // Shows that real counts were there first, so the zeros at the end come from the failed
    // update.
    EXPECT_EQ(counts[2], 3.0f);
    // Lies wholly outside the 4 x 2 image, so the update finds no area to open.
    const RECT outside {500, 500, 600, 600};
    AOISHAPE shape = OpxAoiCreate(&outside, 0, AOI_KIND_RECT);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(OpxAoiSetImageAoi(images[0], shape), 0);
    OpxAoiFree(shape);
    EXPECT_EQ(command(kUpdate, {}), -6);
    // Filled with 7 so that the zeros must have been written by the tool and are not left from the
    // buffer's start.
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
    // If the clipboard cannot be opened, `text` stays empty and the comparison at the end fails.
    if (OpenClipboard(frame)) {
        // The handle stays the clipboard's own: it is unlocked here but not freed.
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
    EXPECT_EQ(ask(RPTREQ_PICTURE, CF_METAFILEPICT), nullptr) << "no histogram, no picture";
    ASSERT_NE(openImage(), nullptr);
    ASSERT_EQ(menu(0), 1);
    EXPECT_NE(ask(RPTREQ_AVAILABLE, 0), nullptr);
    // For CF_TEXT the block holds the object's name. It belongs to the caller, who frees it.
    HGLOBAL block = ask(RPTREQ_PICTURE, CF_TEXT);
    ASSERT_NE(block, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(block)), "Histo Chart");
    GlobalUnlock(block);
    GlobalFree(block);
    // Any other format: the graph as a metafile picture.
    HGLOBAL picture = ask(RPTREQ_PICTURE, CF_METAFILEPICT);
    ASSERT_NE(picture, nullptr);
    const auto* metafile = static_cast<const METAFILEPICT*>(GlobalLock(picture));
    ASSERT_NE(metafile, nullptr);
    EXPECT_NE(metafile->hMF, nullptr);
    GlobalUnlock(picture);
    GlobalFree(picture);

    rpttest::ReportClient generator;
    EXPECT_EQ(generator.listed("Histo Chart"), 1u) << generator.services();
    // Starting the tool again and asking for the same histogram again must not add a second entry.
    EXPECT_EQ(menu(-1), 1);
    EXPECT_EQ(menu(0), 1);
    EXPECT_EQ(generator.listed("Histo Chart"), 1u) << generator.services();
}

TEST_F(HistogramInProgram, TheDataCollectorReadsTheCurrentHistogram)
{
    const auto handler = tool<CollectorHandler>("DataCollectorHandler");
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(collect(handler, 0).sized, 0) << "no histogram";
    // Two histograms: the one selected is read, not the active image's.
    ASSERT_NE(openFilled(4, 4, IMC_GRAY, 10), nullptr);
    ASSERT_EQ(command(kCreate, {}), 0);
    ASSERT_NE(openFilled(4, 4, IMC_RGB, 20), nullptr);
    ASSERT_EQ(command(kCreate, {}), 1);
    // Selects slot 0 while the RGB image, opened last, is still the active one.
    ASSERT_EQ(command(12100, {0}), 0);
    Collected minimum = collect(handler, 0);
    EXPECT_EQ(minimum.shape.image, images[0]);
    EXPECT_EQ(minimum.values, std::vector<float> {10.0f});
    EXPECT_EQ(minimum.fetched, 1);
    // "Y1" of the RGB histogram three values, "X1" one; channels of 20, 21
    // and 22.
    ASSERT_EQ(command(12100, {1}), 0);
    EXPECT_EQ(collect(handler, 6).values.size(), 3u);
    EXPECT_EQ(collect(handler, 4).values.size(), 1u);
    EXPECT_EQ(collect(handler, 1).values, (std::vector<float> {20.0f, 21.0f, 22.0f}));
    // Codes run from 0 to 12, so 13 is the first one refused.
    EXPECT_EQ(collect(handler, 13).sized, 0) << "no 14th measurement";
    // A request for more values than described is refused untouched.
    DataCollectorRequest wrong {};
    wrong.code = 0;
    wrong.columns = 1;
    // Measurement 0 describes a single value for this histogram. Five are asked for, and the 7s in
    // `room` show whether anything was written.
    wrong.rows = 5;
    wrong.valueType = DataCollectorSingle;
    float room[5] = {7, 7, 7, 7, 7};
    wrong.data = room;
    EXPECT_EQ(handler(DataCollectorValues, &wrong), 0);
    EXPECT_EQ(room[0], 7.0f);
}

TEST_F(HistogramInProgram, TheDataCollectorGetsAllBinsOrSaysTheyAreCut)
{
    const auto handler = tool<CollectorHandler>("DataCollectorHandler");
    ASSERT_NE(handler, nullptr);
    // 4096 bins of a 12-bit image: all of them, as VtHstGet gives them.
    ASSERT_NE(openFilled(8, 4, IMC_GRAY12, 4000), nullptr);
    ASSERT_EQ(command(kCreate, {}), 0);
    const Collected bins = collect(handler, 11);
    ASSERT_EQ(bins.values.size(), 4096u);
    EXPECT_TRUE(bins.title.empty()) << bins.title;
    std::vector<float> counts(4096, -1.0f);
    // A count of -1 asks for all bins, and the size is in bytes: 4096 Singles of 4.
    ASSERT_EQ(command(kGet, {104, -1}, nullptr, counts.data(), 4096 * 4), 0);
    EXPECT_EQ(bins.values, counts);
    // All 8 x 4 = 32 pixels have the value 4000, so they fall into one bin.
    EXPECT_EQ(bins.values[4000], 32.0f);
    // 65536 bins do not fit one column: the first 65535, and the title
    // says so.
    ASSERT_NE(openFilled(8, 4, IMC_GRAY16, 3), nullptr);
    ASSERT_EQ(command(kCreate, {}), 1);
    const Collected cut = collect(handler, 11);
    EXPECT_EQ(cut.values.size(), 65535u);
    // The cut drops only the last bin, so bin 3 still holds all 32 pixels.
    EXPECT_EQ(cut.values[3], 32.0f);
    EXPECT_NE(cut.title.find("65535 / 65536"), std::string::npos) << cut.title;
}

} // namespace
} // namespace histtest::program
