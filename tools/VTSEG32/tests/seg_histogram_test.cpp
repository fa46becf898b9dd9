// The level histogram a record holds after the image's samples change
// between commands, by each way they change in the program (rows written
// through a writable area as a macro's row writer does, a filter command, a
// mask written in place, its undo, another frame of a sequence made current,
// a switch of colour model): it is the histogram counted afresh from the
// samples, and the record's automatic range is that of a fresh record.
#include "seg_test_support.h"

#include "corimg.h"
#include "model/toolevent.h"
#include "opxhst.h"
#include "vtmcall32_commands.h"
#include "vtproto/segprop.h"
#include "vtproto/toolproto.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

// The row access of macros (VtDocOpenVri with access 2 and 0x2000: rows as
// stored).
extern "C" LONG VtDocOpenVri(LONG doc, LONG mode, const void* rect);
extern "C" LONG VtDocPutLine(LONG handle, LONG row, const void* buffer, LONG masked);
extern "C" LONG VtDocCloseVri(LONG handle);

namespace seghisttest {
namespace {

constexpr int kWidth = 61, kHeight = 37;

class SegHistogram : public segsupport::SegToolTest { };

// Random RGB samples into frame `frame` of the image, skewed by `seed` so
// that two fillings give different histograms.
void fill(CORIMG image, int frame, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> value(0, 255 - int(seed % 64));
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
    ASSERT_NE(area, nullptr);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (int i = 0; i < kWidth * 3; ++i)
            row[i] = uint8_t(value(random));
    }
    CorImgCloseArea(area);
}

// The samples of the image's current frame, rows one after another.
std::vector<uint8_t> samplesOf(CORIMG image)
{
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    EXPECT_NE(area, nullptr);
    if (!area)
        return out;
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(&out[size_t(y) * kWidth * 3], CorImgGetRowPtr(area, y), size_t(kWidth) * 3);
    CorImgCloseArea(area);
    return out;
}

// The level histogram of the image's current frame counted afresh.
std::vector<double> freshHistogram(CORIMG image, int levels, int channels, int model)
{
    std::vector<double> counts(size_t(levels) * size_t(channels), 0.0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    EXPECT_NE(area, nullptr);
    if (!area)
        return counts;
    EXPECT_EQ(OpxHstLevels(area, counts.data(), levels, model == SEG_MODEL_HSI ? 2 : 0), 0);
    CorImgCloseArea(area);
    return counts;
}

std::vector<double> held(const CSegProp& p)
{
    if (!p.histogram)
        return {};
    return std::vector<double>(p.histogram, p.histogram + size_t(p.levels) * size_t(p.channels));
}

// Rows `first`..`last` of the active image put with VtDocPutLine through
// the open access `handle`, each of one value.
void putRows(LONG handle, int first, int last, uint8_t value)
{
    const std::vector<uint8_t> row(size_t(kWidth) * 3, value);
    for (int y = first; y <= last; ++y)
        ASSERT_EQ(VtDocPutLine(handle, y, row.data(), 0), 0) << y;
}

struct Route {
    const char* name;
    int frames;                         // of the image
    std::function<void(CORIMG)> change; // between two commands
    int model;                          // the colour model the record ends on
    bool samplesDiffer;                 // from those before (an undo gives them back)
};

TEST_F(SegHistogram, TheHistogramFollowsEveryChangeOfTheSamples)
{
    const Route routes[] = {
        {"rows put by a macro with VtDocPutLine", 1,
            [](CORIMG) {
                const LONG h = VtDocOpenVri(-3, 0x2002, nullptr);
                ASSERT_GT(h, 0);
                ASSERT_NO_FATAL_FAILURE(putRows(h, 0, 9, 3));
                ASSERT_EQ(VtDocCloseVri(h), 0);
            },
            SEG_MODEL_RGB, true},
        {"a command between rows a macro puts", 1,
            [](CORIMG) {
                const LONG h = VtDocOpenVri(-3, 0x2002, nullptr);
                ASSERT_GT(h, 0);
                ASSERT_NO_FATAL_FAILURE(putRows(h, 0, 4, 250));
                ASSERT_EQ(VtSegSetAttr(132, 3), 0); // counts the rows so far
                ASSERT_NO_FATAL_FAILURE(putRows(h, 5, kHeight - 1, 250));
                ASSERT_EQ(VtDocCloseVri(h), 0);
            },
            SEG_MODEL_RGB, true},
        {"rows written through a writable area", 1, [](CORIMG image) { fill(image, 0, 7); }, SEG_MODEL_RGB, true},
        {"a filter command", 1, [](CORIMG) { ASSERT_EQ(VtFltMedian(3, 1), 0); }, SEG_MODEL_RGB, true},
        {"a mask in place", 1, [](CORIMG) { ASSERT_GE(VtSegCreateMask(SEG_MASK_IN_PLACE, 0, 0), 0); }, SEG_MODEL_RGB,
            true},
        {"the undo of a mask in place", 1,
            [](CORIMG) {
                ASSERT_GE(VtSegCreateMask(SEG_MASK_IN_PLACE, 0, 0), 0);
                ASSERT_EQ(VtSegSetAttr(132, 3), 0); // the mask's histogram
                ASSERT_EQ(VtWsUndo(0), 0);
            },
            SEG_MODEL_RGB, false},
        {"another frame made current", 2,
            [](CORIMG image) { ASSERT_EQ(CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 1, 0, nullptr), 0); },
            SEG_MODEL_RGB, true},
        {"the HSI colour model", 1, [](CORIMG) { ASSERT_EQ(VtSegSetAttr(100, SEG_MODEL_HSI), 0); }, SEG_MODEL_HSI,
            false},
        {"HSI and back to RGB", 1,
            [](CORIMG) {
                ASSERT_EQ(VtSegSetAttr(100, SEG_MODEL_HSI), 0);
                ASSERT_EQ(VtSegSetAttr(132, 3), 0);
                ASSERT_EQ(VtSegSetAttr(100, SEG_MODEL_RGB), 0);
            },
            SEG_MODEL_RGB, false},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.name);
        const CORIMG image = CorImgCreate(kWidth, kHeight, IMC_RGB, 0);
        ASSERT_GE(image, 0);
        if (route.frames > 1) {
            ASSERT_EQ(CorImgInsertFrames(image, 1, route.frames - 1, 0), 0);
        }
        for (int f = 0; f < route.frames; ++f)
            ASSERT_NO_FATAL_FAILURE(fill(image, f, 100 + unsigned(f) * 13));
        ASSERT_NE(OpenImageWindow(nullptr, image, nullptr, 0), nullptr);
        ASSERT_EQ(VtSegSetAttr(125, 0), 0); // the histogram page: the record and its histogram
        CSegProp* p = prop(image);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(VtSegSetAttr(132, 3), 0); // a command that finds the samples unchanged
        EXPECT_EQ(held(*p), freshHistogram(image, p->levels, p->channels, SEG_MODEL_RGB));
        const std::vector<uint8_t> before = samplesOf(image);

        ASSERT_NO_FATAL_FAILURE(route.change(image));
        ASSERT_EQ(activeImage(), image);
        ASSERT_EQ(VtSegSetAttr(132, 3), 0);
        if (route.samplesDiffer) {
            EXPECT_NE(samplesOf(image), before) << "the route changes no sample";
        }
        EXPECT_EQ(p->colorModel, route.model);
        EXPECT_EQ(held(*p), freshHistogram(image, p->levels, p->channels, route.model));
        ASSERT_EQ(VtSegSetRange(-1, 0.0f, 0.0f), 0);
        const CSegClass kept = p->classes[0];
        const std::vector<double> keptCounts = held(*p);

        // A fresh record on a copy of the samples as they are now.
        const std::vector<uint8_t> now = samplesOf(image);
        const CORIMG copy = CorImgCreate(kWidth, kHeight, IMC_RGB, 0);
        ASSERT_GE(copy, 0);
        CORAREA area = CorImgOpenArea(copy, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(CorImgGetRowPtr(area, y), &now[size_t(y) * kWidth * 3], size_t(kWidth) * 3);
        CorImgCloseArea(area);
        ASSERT_NE(OpenImageWindow(nullptr, copy, nullptr, 0), nullptr);
        ASSERT_EQ(VtSegSetAttr(125, 0), 0);
        if (route.model != SEG_MODEL_RGB) {
            ASSERT_EQ(VtSegSetAttr(100, route.model), 0);
        }
        ASSERT_EQ(VtSegSetRange(-1, 0.0f, 0.0f), 0);
        const CSegProp* q = prop(copy);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(held(*q), keptCounts);
        for (int ch = 0; ch < 3; ++ch) {
            EXPECT_EQ(q->classes[0].low[ch], kept.low[ch]) << ch;
            EXPECT_EQ(q->classes[0].high[ch], kept.high[ch]) << ch;
        }
        closeImagesUnsaved();
    }
}

} // namespace
} // namespace seghisttest
