// Filters of a whole image under an undo state: the state takes the image's
// pixels as they were and the filter writes its result into the frame's new
// block.  The results are those of a plain loop over the windows (the edge
// rule repeats the nearest row and column), the undo gives the image back
// and redoes, and a cancelled filter leaves the image and the state as they
// were.
#include "fltfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using flttest::Area;
using flttest::make;
using flttest::read;

// The k-th smallest value of every size x size window.
std::vector<double> windowRank(const std::vector<double>& in, int w, int h, int size, int k)
{
    std::vector<double> out(in.size()), win;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            win.clear();
            for (int j = 0; j < size; ++j)
                for (int i = 0; i < size; ++i)
                    win.push_back(in[size_t(
                        std::clamp(y + j - size / 2, 0, h - 1) * w + std::clamp(x + i - size / 2, 0, w - 1))]);
            std::sort(win.begin(), win.end());
            out[size_t(y * w + x)] = win[size_t(k)];
        }
    return out;
}

const void* framePixels(CORIMG img)
{
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READ, nullptr);
    const void* p = CorImgGetDataPtr(a);
    CorImgCloseArea(a);
    return p;
}

} // namespace

TEST(OpxFltUndo, AWholeFrameFilteredUnderAnUndoStateIsThePlainLoopsResultAndUndoes)
{
    const int w = 301, h = 203;
    const int square[2] = {OPXFLT_ELEM_3x1ROW, OPXFLT_ELEM_1x3COLUMN};
    struct Filter {
        const char* name;
        std::function<int(CORAREA, void*)> run;
        int size, rank; // of the plain loop's windows
    };
    const Filter filters[] = {
        {"median 3", [](CORAREA a, void* p) { return OpxFltMedian(a, 3, 0.0, p); }, 3, 4},
        {"median 5", [](CORAREA a, void* p) { return OpxFltMedian(a, 5, 0.0, p); }, 5, 12},
        {"median 7", [](CORAREA a, void* p) { return OpxFltMedian(a, 7, 0.0, p); }, 7, 24},
        {"rank 3, 0 %", [](CORAREA a, void* p) { return OpxFltRank(a, 3, 0.0, 0.0, p); }, 3, 0},
        {"erode 3 x 3", [&](CORAREA a, void* p) { return OpxFltErode(a, square, 2, p); }, 3, 0},
        {"dilate 3 x 3", [&](CORAREA a, void* p) { return OpxFltDilate(a, square, 2, p); }, 3, 8},
    };
    static int steps = 0;
    OPXPROGRESS going {[](int, LPARAM, LPARAM, LPARAM) -> int { return 0; }, "going"};
    OPXPROGRESS cancelling {[](int, LPARAM, LPARAM, LPARAM) -> int { return ++steps > 2 ? 1 : 0; }, "cancel"};
    struct Progress {
        const char* name;
        OPXPROGRESS* record;
    };
    const Progress progresses[] = {{"no progress", nullptr}, {"progress", &going}, {"cancelled", &cancelling}};
    for (int type : {IMC_GRAY, IMC_GRAY16})
        for (const Filter& f : filters)
            for (const Progress& p : progresses) {
                SCOPED_TRACE(std::string(f.name) + ", " + p.name + (type == IMC_GRAY ? ", 8-bit" : ", 16-bit"));
                const double top = type == IMC_GRAY ? 255 : 65535;
                std::vector<double> in(size_t(w) * h);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        in[size_t(y * w + x)] = double((x * 7919 + y * 104729 + x * y * 31) % int(top + 1));
                const std::vector<double> expected = windowRank(in, w, h, f.size, f.rank);
                const CORIMG img = make(type, w, h, in);
                const LONG state = CorImgUndoSave(img, nullptr, 0);
                ASSERT_GT(state, 0);
                const void* before = framePixels(img);
                steps = 0;
                int rc = 0;
                {
                    Area a(img);
                    rc = f.run(a, p.record);
                }
                if (p.record == &cancelling) {
                    EXPECT_EQ(rc, COR_ERR_CANCELLED);
                    EXPECT_EQ(read(img), in) << "as it was";
                } else {
                    ASSERT_EQ(rc, 0);
                    EXPECT_EQ(read(img), expected);
                    EXPECT_NE(framePixels(img), before) << "the frame renewed";
                }
                ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
                EXPECT_EQ(read(img), in) << "undone";
                ASSERT_EQ(CorImgUndoRestore(state, nullptr), 0);
                EXPECT_EQ(read(img), p.record == &cancelling ? in : expected) << "redone";
                CorImgUndoFree(img, state);
                CorImgFree(img);
            }
}
