// Operations with numbers on a whole image under an undo state: the state
// takes the image's pixels as they were and each band is worked from them
// into the frame's new block.  The results are those of the operation's
// formula in a plain loop, the undo gives the image back and redoes, and a
// cancel leaves each band either worked or as it was.
#include "fixtures.h"
#include "opxop.h"
#include "vtimg/progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using fixture::make;
using fixture::read;

const void* framePixels(CORIMG img)
{
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const void* p = CorImgGetDataPtr(a);
    CorImgCloseArea(a);
    return p;
}

} // namespace

TEST(OpxOpUndo, NumbersOnAWholeFrameUnderAnUndoStateGiveTheFormulaAndUndo)
{
    const int w = 517, h = 4099;
    struct Op {
        const char* name;
        int type;
        std::function<int(CORAREA, void*)> run;
        std::function<double(double)> formula; // of one sample
        bool renews = true; // the logic with numbers takes its rows' addresses unannounced: the state copies them
    };
    const double three[3] = {3, 3, 3}, half[3] = {1.5, 1.5, 1.5};
    const WORD mask[3] = {0x55, 0x55, 0x55};
    auto apply
        = [](const double* v, int op) { return [v, op](CORAREA a, void* p) { return OpxOpApply(a, v, op, p); }; };
    const Op ops[] = {
        {"add, 8-bit", IMC_GRAY, apply(three, OPA_ADD), [](double a) { return std::min(a + 3, 255.0); }},
        {"add, 16-bit", IMC_GRAY16, apply(three, OPA_ADD), [](double a) { return std::min(a + 3, 65535.0); }},
        {"subtract, 16-bit", IMC_GRAY16, apply(three, OPA_SUB), [](double a) { return std::max(a - 3, 0.0); }},
        // Half up, saturated.
        {"multiply, 16-bit", IMC_GRAY16, apply(half, OPA_MULT),
            [](double a) { return std::min(std::floor(a * 1.5 + 0.5), 65535.0); }},
        {"multiply, RGB", IMC_RGB, apply(half, OPA_MULT),
            [](double a) { return std::min(std::floor(a * 1.5 + 0.5), 255.0); }},
        {"add, float", IMC_FLOAT, apply(three, OPA_ADD), [](double a) { return double(float(a + 3.0)); }},
        {"xor, 16-bit", IMC_GRAY16, [&](CORAREA a, void* p) { return OpxOpFill(a, mask, OPL_XOR, p); },
            [](double a) { return double(int(a) ^ 0x55); }, false},
    };
    static int steps = 0;
    int cancelledRows = 0; // rows a cancel left as they were
    size_t seed = 0;       // each image another (a block reused holds none of its pixels)
    vtimg::ProgressRecord going {[](int, intptr_t, intptr_t, intptr_t) -> int { return 0; }, "going"};
    vtimg::ProgressRecord cancelling {
        [](int code, intptr_t, intptr_t, intptr_t) -> int { return code == 4 && ++steps > 1 ? 1 : 0; }, "cancel"};
    for (const Op& op : ops)
        for (vtimg::ProgressRecord* progress : {static_cast<vtimg::ProgressRecord*>(nullptr), &going, &cancelling}) {
            SCOPED_TRACE(std::string(op.name)
                + (progress == &cancelling ? ", cancelled"
                        : progress         ? ", progress"
                                           : ""));
            const int c = fixture::channelsOf(op.type);
            std::vector<double> in(size_t(w) * h * c);
            const double top = op.type == IMC_GRAY || op.type == IMC_RGB ? 255 : op.type == IMC_FLOAT ? 1000 : 65535;
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = double((i * 7919 + (i / size_t(w)) * 31 + size_t(++seed)) % size_t(top + 1));
            std::vector<double> expected(in.size());
            std::transform(in.begin(), in.end(), expected.begin(), op.formula);
            const CORIMG img = make(op.type, w, h, in);
            const LONG state = CorImgUndoSave(img, nullptr, 0);
            ASSERT_GT(state, 0);
            const void* before = framePixels(img);
            steps = 0;
            CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
            const int rc = op.run(a, progress);
            CorImgCloseArea(a);
            const std::vector<double> out = read(img);
            const size_t row = size_t(w) * size_t(c);
            if (progress == &cancelling && rc == COR_ERR_CANCELLED) {
                // Each row as the formula makes it or as it was (the bands
                // done before the cancel are worked, the others not).
                int worked = 0;
                for (int y = 0; y < h; ++y) {
                    const auto at = std::ptrdiff_t(size_t(y) * row);
                    const bool done
                        = std::equal(out.begin() + at, out.begin() + at + std::ptrdiff_t(row), expected.begin() + at);
                    const bool kept
                        = std::equal(out.begin() + at, out.begin() + at + std::ptrdiff_t(row), in.begin() + at);
                    EXPECT_TRUE(done || kept) << "row " << y;
                    worked += done && !kept ? 1 : 0;
                }
                cancelledRows += h - worked;
            } else {
                ASSERT_EQ(rc, 0);
                EXPECT_EQ(out, expected);
            }
            EXPECT_EQ(framePixels(img) != before, op.renews) << "the frame renewed";
            ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
            EXPECT_EQ(read(img), in) << "undone";
            ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
            EXPECT_EQ(read(img), out) << "redone";
            CorImgUndoFree(img, state);
            CorImgFree(img);
        }
    EXPECT_GT(cancelledRows, 0) << "a cancel left rows as they were";
}
