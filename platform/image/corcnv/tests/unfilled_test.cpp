// Conversions make their new images without zero-filling them first: every
// byte of the result must come from the conversion.  The image core's test
// hook fills such images with a byte of our choice beforehand, as stale
// memory would; a result that differs between fill bytes (0 is what a
// zero-filled image held) has a byte the conversion did not write.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "corcnv.h"
#include "corimg_unfilled.h"
#include "vtimg/progress.h"
#include "vtimg/threadpool.h"

namespace {

constexpr int kTypes[]
    = {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};
constexpr int kFills[] = {0x00, 0xA5, 0xFF, 0x5A};

struct PatternScope {
    explicit PatternScope(int byte) { CorImgSetUnfilledPattern(byte); }
    ~PatternScope() { CorImgSetUnfilledPattern(-1); }
};

int channels(int type)
{
    return (type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48) ? 3 : 1;
}

// An image of every sample varying, within the type's values.
CORIMG makeSource(int type, int w, int h, int frames)
{
    const CORIMG id = CorImgCreateEx(w, h, frames, type, 0);
    if (id < 0)
        return id;
    if (type == IMC_PALETTE) {
        BYTE pal[768];
        for (int i = 0; i < 768; ++i)
            pal[i] = BYTE(i * 7 + 3);
        CorImgControl(id, COR_CTL_SET_PALETTE, 0, 0, pal);
    }
    if (type == IMC_FLOAT) {
        const double range[2] = {-10.0, 90.0};
        CorImgControl(id, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
    }
    const LONG levels = CorImgTypeLevels(type);
    for (int f = 0; f < frames; ++f) {
        CORAREA a = CorImgOpenFrameArea(id, COR_ACCESS_READWRITE, nullptr, f);
        for (int y = 0; y < h; ++y) {
            void* row = CorImgGetRowPtr(a, y);
            const int n = w * channels(type);
            for (int i = 0; i < n; ++i) {
                const uint32_t v = uint32_t(i * 2654435761u + uint32_t(y) * 40503u + uint32_t(f) * 977u) >> 7;
                switch (type) {
                case IMC_BILEVEL:
                    if (i < CorImgLineBytes(w, type))
                        static_cast<BYTE*>(row)[i] = BYTE(v);
                    break;
                case IMC_GRAY:
                case IMC_PALETTE:
                case IMC_RGB:
                    static_cast<BYTE*>(row)[i] = BYTE(v);
                    break;
                case IMC_FLOAT:
                    static_cast<float*>(row)[i] = float(v % 1000) / 10.f - 10.f;
                    break;
                default:
                    static_cast<WORD*>(row)[i] = WORD(v % uint32_t(levels));
                }
            }
        }
        CorImgCloseArea(a);
    }
    return id;
}

// The result's type, frame count and every byte of every frame, or its error.
std::string snapshot(CORIMG id)
{
    if (id < 0)
        return "error " + std::to_string(id);
    LONG type = -1, frames = 0;
    WORD size[2] = {};
    CorImgControl(id, COR_CTL_TYPE, 0, 0, &type);
    CorImgControl(id, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    CorImgControl(id, COR_CTL_SIZE, 0, 0, size);
    std::string s = std::to_string(type) + " " + std::to_string(frames) + ":";
    const LONG line = CorImgLineBytes(size[0], int(type));
    for (int f = 0; f < frames; ++f) {
        CORAREA a = CorImgOpenFrameArea(id, COR_ACCESS_READ, nullptr, f);
        for (int y = 0; y < size[1]; ++y)
            s.append(static_cast<const char*>(CorImgGetRowPtr(a, y)), size_t(line));
        CorImgCloseArea(a);
    }
    if (type == IMC_PALETTE) {
        char pal[768];
        CorImgControl(id, COR_CTL_PALETTE, 0, 0, pal);
        s.append(pal, sizeof pal);
    }
    CorImgFree(id);
    return s;
}

// Every conversion of every type onto every type, by each method, of a
// rectangle with an odd left edge (bits start inside a byte) and of a run of
// frames, and the palette reductions, under each fill byte.
TEST(ToType, EveryByteOfANewImageIsWrittenByTheConversion)
{
    const RECT rect {3, 1, 19, 5};
    for (int from : kTypes) {
        const CORIMG src = makeSource(from, 21, 6, 3);
        ASSERT_GE(src, 0);
        CORAREA area = CorImgOpenArea(src, COR_ACCESS_READ, &rect);
        CORAREA whole = CorImgOpenArea(src, COR_ACCESS_READ, nullptr);
        ASSERT_NE(area, nullptr);
        std::vector<std::pair<std::string, std::function<CORIMG()>>> cases;
        for (int to : kTypes) {
            for (int method : {0, CORCNV_DIRECT, CORCNV_SCALE})
                cases.emplace_back(std::to_string(from) + " to " + std::to_string(to | method),
                    [=] { return CorCnvToType(area, to | method, nullptr); });
            cases.emplace_back(std::to_string(from) + " to " + std::to_string(to) + " frames 1..2",
                [=] { return CorCnvToTypeEx(whole, to, 1, 2, nullptr); });
            static const double range[2] = {2.0, 40.0};
            cases.emplace_back(std::to_string(from) + " to " + std::to_string(to) + " range",
                [=] { return CorCnvToTypeEx(area, to, 0, 1, range); });
        }
        cases.emplace_back(
            std::to_string(from) + " median cut", [=] { return CorCnvToPaletteMedian(area, 10, 20, nullptr); });
        cases.emplace_back(
            std::to_string(from) + " fixed palette", [=] { return CorCnvToPaletteMColor(area, nullptr); });
        for (const auto& [name, run] : cases) {
            std::string first;
            for (int fill : kFills) {
                PatternScope scope(fill);
                const std::string got = snapshot(run());
                if (fill == kFills[0])
                    first = got;
                else
                    EXPECT_TRUE(got == first) << name << ": a byte depends on the memory before, fill " << fill;
            }
        }
        CorImgCloseArea(area);
        CorImgCloseArea(whole);
        CorImgFree(src);
    }
}

struct CancelAfter {
    static inline int steps = 0;
    static int callback(int code, intptr_t, intptr_t, intptr_t)
    {
        if (code == 4)
            return ++steps > 2 ? 1 : 0;
        return 0;
    }
};

// A conversion cancelled midway leaves its half-written image to no one: it
// answers the cancel code, and the image is gone (the next image made gets
// the handle the cancelled one had, as nothing holds it).
TEST(ToType, ACancelledConversionHandsOutNoHalfWrittenImage)
{
    vtimg::setPoolThreads(1);
    const CORIMG src = makeSource(IMC_GRAY16, 2048, 2048, 1);
    ASSERT_GE(src, 0);
    CORAREA a = CorImgOpenArea(src, COR_ACCESS_READ, nullptr);
    const vtimg::ProgressRecord rec {&CancelAfter::callback, "converting"};
    {
        PatternScope scope(0xA5);
        CancelAfter::steps = 0;
        const CORIMG before = CorImgCreate(1, 1, IMC_GRAY, 0);
        CorImgFree(before);
        EXPECT_EQ(CorCnvToType(a, IMC_GRAY, const_cast<vtimg::ProgressRecord*>(&rec)), COR_ERR_CANCELLED);
        EXPECT_GT(CancelAfter::steps, 2);
        // The handles the cancelled conversion took, and no other, are free.
        const CORIMG probe = CorImgCreate(1, 1, IMC_GRAY, 0);
        EXPECT_EQ(probe, before + 2);
        LONG type = 0;
        EXPECT_NE(CorImgControl(before + 1, COR_CTL_TYPE, 0, 0, &type), 0) << "the cancelled image still lives";
        CorImgFree(probe);
        CancelAfter::steps = 0;
        EXPECT_EQ(CorCnvToPaletteMColor(a, const_cast<vtimg::ProgressRecord*>(&rec)), COR_ERR_CANCELLED);
    }
    vtimg::setPoolThreads(0);
    CorImgCloseArea(a);
    CorImgFree(src);
}

} // namespace
