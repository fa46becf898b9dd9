// Median and rank filters: the sizes with their own kernels (3 x 3 and
// 5 x 5 networks, column histograms of 8 and 16 bits) against values from
// independent implementations, at the edges, in the interior, at the tails
// of the registers and across the histograms' strips.
//
// The edge rule is that of every neighbourhood filter here: rows and
// columns outside the image repeat the nearest edge pixel (scipy's
// mode='nearest', OpenCV's BORDER_REPLICATE).
#include "fltfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace flttest;

// The test pattern of rank_oracle.py: a hash of the position.
double patternValue(int x, int y, int seed, int bits)
{
    uint32_t v = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ (uint32_t(seed) * 83492791u);
    v ^= v >> 13;
    v *= 0x5BD1E995u;
    v ^= v >> 15;
    return double(v & ((1u << bits) - 1));
}

struct OracleCase {
    int size, bits, w, h;
    double rank;
    int seed;
    std::vector<int> xs, ys;
    std::vector<int> expected; // row by row over ys, xs
};

// Printed by rank_oracle.py (scipy.ndimage.rank_filter, mode='nearest',
// checked against cv2.medianBlur where OpenCV takes the case).
const OracleCase kOracleCases[] = {
    {3, 8, 37, 29, 50, 1, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {128, 128, 138, 95, 96, 96, 132, 138, 138, 150, 69, 96, 96, 132, 115, 115, 114, 141, 137, 112, 112, 188, 171,
            163, 152, 132, 136, 136, 188, 163, 44, 152, 157, 136, 136}},
    {3, 8, 70, 5, 50, 2, {0, 1, 2, 35, 67, 68, 69}, {0, 1, 2, 3, 4},
        {9, 9, 167, 207, 42, 75, 113, 84, 84, 134, 188, 42, 94, 151, 54, 54, 90, 116, 71, 151, 175, 84, 60, 60, 116,
            151, 168, 169, 60, 60, 60, 116, 194, 168, 168}},
    {3, 8, 3, 2, 50, 3, {0, 1, 2}, {0, 1}, {83, 83, 19, 83, 19, 17}},
    {3, 16, 37, 29, 50, 4, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {1586, 1586, 34655, 39780, 33763, 25871, 25871, 1586, 17443, 46395, 39780, 24401, 25871, 35613, 10586, 32449,
            31675, 40398, 40139, 28529, 14261, 57230, 51557, 23085, 40657, 49519, 42448, 31173, 51557, 51557, 51557,
            31878, 57064, 61899, 61899}},
    {3, 16, 70, 5, 50, 5, {0, 1, 2, 35, 64, 65, 66, 67, 68, 69}, {0, 1, 2, 3, 4},
        {27151, 37889, 37889, 34674, 27260, 27260, 30737, 37746, 28882, 12430, 52853, 45999, 45999, 24970, 29187, 29187,
            37377, 37746, 30737, 12430, 52853, 52853, 52050, 28204, 31614, 31831, 37377, 44683, 44683, 54702, 30969,
            49110, 50917, 49145, 30346, 31614, 36418, 38892, 41792, 52618, 9120, 30969, 49110, 51184, 31405, 31614,
            33409, 38892, 41792, 41792}},
    {3, 16, 3, 2, 50, 6, {0, 1, 2}, {0, 1}, {41375, 48154, 48154, 16521, 41375, 48154}},
    {5, 8, 37, 29, 50, 7, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {57, 114, 133, 141, 167, 167, 167, 57, 141, 133, 140, 141, 141, 159, 104, 136, 139, 114, 108, 101, 92, 158, 158,
            129, 143, 85, 96, 122, 158, 158, 121, 154, 122, 122, 122}},
    {5, 8, 70, 5, 50, 8, {0, 1, 2, 35, 67, 68, 69}, {0, 1, 2, 3, 4},
        {54, 54, 117, 139, 120, 151, 208, 78, 78, 117, 139, 120, 151, 169, 119, 119, 119, 111, 119, 119, 119, 185, 162,
            119, 90, 114, 119, 119, 153, 153, 119, 90, 119, 119, 119}},
    {5, 8, 3, 2, 50, 9, {0, 1, 2}, {0, 1}, {144, 158, 158, 158, 158, 158}},
    {5, 16, 37, 29, 50, 10, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {34715, 31236, 31236, 28599, 39550, 39550, 39550, 34715, 32981, 32981, 30285, 37599, 37091, 28217, 14714, 14714,
            20619, 27374, 25910, 25051, 25051, 19789, 29464, 29464, 43252, 42876, 47267, 47267, 37467, 37467, 37467,
            43498, 42876, 47267, 47267}},
    {5, 16, 70, 5, 50, 11, {0, 1, 2, 35, 64, 65, 66, 67, 68, 69}, {0, 1, 2, 3, 4},
        {38932, 38932, 30987, 33787, 30147, 43065, 33505, 28687, 19032, 19032, 53659, 38932, 30987, 33594, 30147, 27451,
            31693, 28687, 19562, 28687, 47172, 38932, 35252, 26160, 32562, 27451, 31693, 28687, 28687, 28687, 47172,
            39082, 39082, 22982, 32735, 27451, 31693, 28687, 31693, 37558, 39082, 39082, 39082, 26160, 32562, 27451,
            31693, 31693, 43249, 43249}},
    {5, 16, 3, 2, 50, 12, {0, 1, 2}, {0, 1}, {37332, 35191, 30331, 37332, 33358, 30331}},
    {7, 8, 37, 29, 50, 13, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {123, 123, 136, 93, 134, 134, 134, 118, 118, 123, 93, 132, 134, 134, 122, 127, 145, 136, 138, 135, 143, 90, 90,
            90, 136, 136, 142, 149, 123, 90, 90, 118, 138, 149, 220}},
    {7, 8, 70, 5, 50, 14, {0, 1, 2, 35, 67, 68, 69}, {0, 1, 2, 3, 4},
        {101, 109, 94, 82, 177, 170, 170, 94, 109, 98, 97, 170, 166, 170, 93, 101, 98, 110, 166, 166, 166, 92, 98, 98,
            136, 166, 166, 166, 92, 98, 98, 146, 150, 166, 166}},
    {7, 8, 3, 2, 50, 15, {0, 1, 2}, {0, 1}, {164, 164, 187, 164, 164, 187}},
    {7, 16, 37, 29, 50, 16, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {25243, 25243, 25243, 25200, 27632, 24629, 23227, 25243, 25243, 30443, 28552, 27632, 25305, 24629, 36206, 36206,
            34634, 32830, 41030, 43126, 47249, 56521, 40599, 29249, 43679, 30964, 32616, 32616, 56521, 40599, 29249,
            43919, 29064, 32616, 32616}},
    {7, 16, 70, 5, 50, 17, {0, 1, 2, 35, 64, 65, 66, 67, 68, 69}, {0, 1, 2, 3, 4},
        {14232, 27493, 37768, 31754, 44547, 44547, 34664, 34664, 34944, 33539, 23189, 33256, 37768, 31637, 43405, 44547,
            34944, 34664, 34664, 32975, 35053, 35053, 37768, 23742, 34944, 44547, 44547, 34664, 34664, 32975, 54604,
            37768, 35053, 23577, 34664, 44547, 45746, 34664, 32975, 32975, 58157, 50557, 33256, 23577, 34406, 45746,
            46492, 33539, 32975, 32975}},
    {7, 16, 3, 2, 50, 18, {0, 1, 2}, {0, 1}, {36913, 36913, 8299, 36913, 20788, 8299}},
    {31, 8, 37, 29, 50, 19, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {124, 124, 124, 118, 61, 59, 49, 124, 124, 124, 118, 61, 59, 49, 133, 132, 133, 124, 99, 94, 94, 159, 156, 156,
            111, 84, 84, 84, 159, 157, 157, 111, 84, 84, 84}},
    {31, 8, 70, 5, 50, 20, {0, 1, 2, 35, 67, 68, 69}, {0, 1, 2, 3, 4},
        {62, 62, 62, 113, 124, 138, 138, 62, 62, 62, 113, 123, 124, 124, 62, 62, 62, 113, 120, 123, 123, 62, 62, 62,
            113, 120, 122, 122, 62, 62, 62, 113, 119, 119, 119}},
    {31, 8, 3, 2, 50, 21, {0, 1, 2}, {0, 1}, {75, 75, 75, 82, 82, 82}},
    {31, 16, 37, 29, 50, 22, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {40457, 40457, 40457, 29796, 33901, 33901, 34081, 40457, 40457, 40457, 29796, 33724, 32408, 33724, 35154, 35154,
            35154, 31368, 27399, 26159, 25978, 25302, 27556, 27364, 32577, 20252, 19227, 18686, 23772, 25083, 27106,
            32529, 19227, 18686, 14900}},
    {31, 16, 70, 5, 50, 23, {0, 1, 2, 35, 64, 65, 66, 67, 68, 69}, {0, 1, 2, 3, 4},
        {24554, 24554, 24554, 35624, 44950, 44950, 49661, 51131, 51131, 56941, 24554, 24554, 24554, 34215, 44950, 44950,
            49661, 51131, 51131, 56941, 24554, 24554, 24554, 34215, 42665, 44950, 49661, 51131, 51400, 56941, 24554,
            24554, 24554, 33903, 42665, 44950, 49661, 51131, 53802, 57935, 24554, 24554, 24554, 33903, 42665, 44950,
            49661, 51131, 53802, 57935}},
    {31, 16, 3, 2, 50, 24, {0, 1, 2}, {0, 1}, {35702, 23480, 23480, 35702, 23480, 23480}},
    {7, 8, 500, 9, 50, 25, {0, 1, 2, 250, 474, 475, 480, 481, 497, 498, 499}, {0, 1, 4, 7, 8},
        {147, 167, 176, 119, 99, 99, 142, 142, 157, 157, 121, 138, 147, 161, 120, 99, 99, 146, 143, 157, 157, 157, 147,
            147, 144, 134, 132, 110, 139, 139, 142, 137, 157, 168, 159, 149, 117, 147, 150, 180, 176, 120, 119, 119,
            169, 168, 159, 79, 170, 175, 176, 159, 119, 119, 119}},
    {31, 8, 500, 6, 50, 26, {0, 1, 2, 250, 474, 475, 480, 481, 497, 498, 499}, {0, 1, 3, 4, 5},
        {191, 191, 191, 113, 130, 127, 116, 115, 136, 145, 136, 191, 191, 191, 113, 127, 127, 116, 115, 119, 136, 119,
            191, 191, 191, 113, 127, 127, 116, 115, 111, 111, 111, 191, 191, 191, 113, 127, 123, 116, 116, 111, 111,
            111, 191, 191, 191, 113, 120, 117, 116, 116, 111, 111, 111}},
    {7, 16, 131, 9, 50, 27, {0, 1, 2, 64, 65, 66, 67, 89, 90, 128, 129, 130}, {0, 1, 4, 7, 8},
        {31764, 29608, 23435, 46889, 43400, 42314, 43400, 36480, 33545, 33176, 33176, 33176, 29608, 29608, 25483, 37499,
            37662, 38106, 42314, 36196, 33545, 33176, 33176, 33176, 32174, 32174, 32174, 33510, 37198, 33709, 33510,
            36196, 36196, 37283, 36963, 36963, 40468, 40468, 39320, 34606, 28597, 27395, 23745, 38754, 42822, 33072,
            30002, 30002, 43151, 40468, 39320, 32415, 27088, 22515, 17017, 38754, 42822, 33072, 30002, 30002}},
    {31, 16, 131, 40, 50, 28, {0, 1, 2, 64, 65, 66, 67, 89, 90, 128, 129, 130}, {0, 1, 20, 38, 39},
        {44517, 42221, 42221, 35375, 35375, 35223, 35213, 34986, 34625, 24309, 23712, 22816, 43744, 42221, 42221, 35375,
            35375, 35223, 35213, 34342, 33769, 24829, 24309, 23712, 29488, 30397, 31275, 34068, 34068, 34249, 34267,
            32342, 32314, 35426, 35876, 35876, 20441, 20441, 20441, 37119, 35365, 35669, 35300, 27005, 26371, 31870,
            31870, 31870, 20441, 20441, 20441, 37446, 35365, 36100, 35365, 27005, 26050, 31870, 31870, 31870}},
    {7, 8, 37, 29, 10, 29, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {90, 29, 19, 25, 58, 58, 58, 80, 32, 29, 24, 63, 63, 63, 39, 41, 41, 30, 35, 35, 35, 42, 42, 27, 39, 80, 80, 80,
            27, 27, 27, 58, 80, 80, 80}},
    {31, 8, 70, 5, 90, 30, {0, 1, 2, 35, 67, 68, 69}, {0, 1, 2, 3, 4},
        {225, 225, 225, 234, 228, 228, 221, 225, 225, 225, 234, 221, 221, 206, 225, 225, 225, 234, 221, 221, 188, 225,
            225, 225, 234, 221, 221, 188, 225, 225, 225, 234, 218, 206, 188}},
    {7, 16, 37, 29, 10, 31, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {2564, 1643, 1643, 7435, 9809, 9809, 9102, 2564, 1643, 1643, 7435, 8882, 5551, 5551, 4344, 4023, 4010, 5780,
            13157, 14096, 14096, 3420, 9824, 10215, 6269, 4730, 4730, 4730, 10215, 10215, 12761, 6269, 4730, 4730,
            4730}},
    {31, 16, 70, 40, 90, 32, {0, 1, 2, 35, 64, 65, 66, 67, 68, 69}, {0, 1, 20, 38, 39},
        {51222, 51222, 51222, 56831, 59203, 59203, 59203, 57877, 58559, 59043, 51222, 51222, 51222, 56831, 59203, 59203,
            59203, 57877, 58559, 59043, 59287, 59342, 59287, 58977, 59203, 59203, 59203, 59203, 59203, 59203, 58354,
            58354, 58354, 61541, 58309, 58309, 58274, 57104, 56128, 54698, 58354, 58354, 58354, 61823, 58309, 58309,
            58309, 57140, 56128, 54698}},
    {5, 8, 37, 29, 0, 33, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {4, 4, 4, 11, 10, 10, 10, 4, 4, 4, 11, 10, 10, 10, 41, 10, 0, 5, 8, 8, 8, 2, 2, 2, 10, 30, 30, 30, 2, 2, 2, 10,
            30, 30, 30}},
    {5, 16, 37, 29, 100, 34, {0, 1, 2, 18, 34, 35, 36}, {0, 1, 14, 27, 28},
        {64177, 64177, 64177, 64830, 63247, 63247, 54696, 64177, 64177, 64177, 64830, 63247, 63247, 54696, 64748, 64748,
            64748, 63117, 64510, 64510, 64510, 59724, 64508, 64508, 56819, 60025, 60025, 60025, 59658, 59658, 59658,
            56819, 60025, 60025, 60025}},
};

TEST(OpxFltRank, MatchesScipyAndOpenCVAtEdgesInsideAndTails)
{
    for (const OracleCase& c : kOracleCases) {
        SCOPED_TRACE(testing::Message() << c.size << "x" << c.size << " " << c.bits << "-bit " << c.w << "x" << c.h
                                        << " rank " << c.rank);
        std::vector<double> in(size_t(c.w) * size_t(c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                in[size_t(y) * size_t(c.w) + size_t(x)] = patternValue(x, y, c.seed, c.bits);
        const int type = c.bits == 8 ? IMC_GRAY : IMC_GRAY16;
        // With and without a progress callback (the 3 x 3 median works the
        // image's rows in place only without one).
        OPXPROGRESS rec {[](int, LPARAM, LPARAM, LPARAM) -> int { return 0; }, "rank"};
        for (OPXPROGRESS* progress : {static_cast<OPXPROGRESS*>(nullptr), &rec}) {
            const auto out = filtered(c.w, c.h, type, in, [&](CORAREA a) {
                return c.rank == 50.0 ? OpxFltMedian(a, c.size, 0.0, progress)
                                      : OpxFltRank(a, c.size, 0.0, c.rank, progress);
            });
            size_t i = 0;
            for (int y : c.ys)
                for (int x : c.xs) {
                    EXPECT_EQ(out[size_t(y) * size_t(c.w) + size_t(x)], c.expected[i]) << "at " << x << "," << y;
                    ++i;
                }
        }
    }
}

// The k-th value of each window by sorting it.  Its gathering loop goes
// without the sanitizers' checks: under them it was nearly all of the rank
// tests' time, and what they are there to check is the filter.
__attribute__((no_sanitize("address", "undefined"))) std::vector<double> sortedRank(
    const std::vector<double>& in, int w, int h, int size, int k)
{
    std::vector<double> out(in.size()), window(size_t(size) * size_t(size));
    // The image's column and row of each window offset, clamped at the edges.
    std::vector<int> columns(size_t(w) + size_t(size)), rows(size_t(h) + size_t(size));
    for (int i = 0; i < w + size; ++i)
        columns[size_t(i)] = std::clamp(i - size / 2, 0, w - 1);
    for (int j = 0; j < h + size; ++j)
        rows[size_t(j)] = std::clamp(j - size / 2, 0, h - 1);
    const double* samples = in.data();
    double* win = window.data();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double* p = win;
            for (int j = 0; j < size; ++j) {
                const double* row = samples + size_t(rows[size_t(y + j)]) * size_t(w);
                const int* column = columns.data() + x;
                for (int i = 0; i < size; ++i)
                    *p++ = row[column[i]];
            }
            std::nth_element(win, win + k, p);
            out[size_t(y) * size_t(w) + size_t(x)] = win[k];
        }
    return out;
}

TEST(OpxFltRank, NetworksMatchSortingAtEveryWidth)
{
    // Every width from 1 to 67 and 127 to 140 puts the row's tail at each
    // place of a register of 8- and 16-bit lanes; 1100 crosses the kernels'
    // chunks of 512 columns.  Every rank of the 3 x 3 window, the median of
    // the 5 x 5 one.
    std::vector<int> widths;
    for (int w = 1; w <= 67; ++w)
        widths.push_back(w);
    for (int w = 127; w <= 140; ++w)
        widths.push_back(w);
    widths.push_back(1100);
    for (int type : {IMC_GRAY, IMC_GRAY12, IMC_GRAY16})
        for (auto [size, k] :
            {std::pair {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}, {3, 6}, {3, 7}, {3, 8}, {5, 12}})
            for (int w : widths)
                for (int h : {1, 4}) {
                    SCOPED_TRACE(
                        testing::Message() << type << " size " << size << " rank " << k << " " << w << "x" << h);
                    std::mt19937 rng(unsigned(w * 7 + h));
                    const unsigned top = type == IMC_GRAY ? 255 : type == IMC_GRAY12 ? 4095 : 65535;
                    std::vector<double> in(size_t(w) * size_t(h));
                    for (auto& v : in)
                        v = double(rng() % (top + 1));
                    const auto out = filtered(w, h, type, in, [size = size, k = k](CORAREA a) {
                        return OpxFltRank(a, size, 0.0, 100.0 * k / (size * size - 1), nullptr);
                    });
                    EXPECT_EQ(out, sortedRank(in, w, h, size, k));
                }
}

TEST(OpxFltRank, InPlaceNetworksMatchSortingOverBands)
{
    // Images taller than a band of rows: the in-place pass keeps copies of
    // the rows around each band and writes each row when the rows below it
    // no longer need the original.
    for (int type : {IMC_GRAY, IMC_GRAY16})
        for (auto [size, k] : {std::pair {3, 4}, {3, 7}, {5, 12}})
            for (auto [w, h] : {std::pair {33, 9}, {70, 37}, {5, 100}, {19, 130}}) {
                SCOPED_TRACE(testing::Message() << type << " size " << size << " rank " << k << " " << w << "x" << h);
                std::mt19937 rng(unsigned(w + h));
                std::vector<double> in(size_t(w) * size_t(h));
                for (auto& v : in)
                    v = double(rng() % (type == IMC_GRAY ? 256 : 65536));
                const auto out = filtered(w, h, type, in, [size = size, k = k](CORAREA a) {
                    return OpxFltRank(a, size, 0.0, 100.0 * k / (size * size - 1), nullptr);
                });
                EXPECT_EQ(out, sortedRank(in, w, h, size, k));
            }
}

TEST(OpxFltRank, ByteHistogramsMatchSortingOverBands)
{
    // Taller than a band of rows (bands fill their histograms afresh) and
    // wider than a strip of columns; even sizes have one more column and
    // row after the centre than before it.
    struct Case {
        int w, h, size;
        double rank;
    } cases[] = {{40, 150, 9, 50.0}, {490, 7, 4, 30.0}, {13, 70, 6, 75.0}, {1, 1, 31, 50.0}, {5, 3, 255, 50.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " size " << c.size << " rank " << c.rank);
        std::mt19937 rng(unsigned(c.size));
        std::vector<double> in(size_t(c.w) * size_t(c.h));
        // Few distinct values: many equal samples around the rank.
        for (auto& v : in)
            v = double(rng() % 5 * 60);
        const int n = c.size * c.size;
        const int k = std::clamp(int(std::floor(c.rank / 100 * (n - 1) + 0.5)), 0, n - 1);
        const auto out
            = filtered(c.w, c.h, IMC_GRAY, in, [&](CORAREA a) { return OpxFltRank(a, c.size, 0.0, c.rank, nullptr); });
        EXPECT_EQ(out, sortedRank(in, c.w, c.h, c.size, k));
    }
}

TEST(OpxFltMedian, WordHistogramsMatchSortingOverBandsAndStrips)
{
    // Every level of kernels (the suite runs again at AVX2 and SSE2).
    // 16-bit windows of 5 to 127 keep histograms of every column of a strip
    // of columns at four levels (bins of 4096, 256, 16 and 1 values), filled
    // afresh for each band of rows; large windows, and windows from 31 on
    // over noise, take the high byte from histograms of high bytes and then
    // the low byte from histograms of the low bytes under the outputs' high
    // bytes, in narrower strips (strips whose outputs have too many high
    // bytes take the four levels); windows over 127 slide one histogram
    // along the row.  Images wider than several strips and taller than
    // several bands, one pixel wide or high, smaller than the window, and
    // samples that put the rank at every level: uniform noise (the rank
    // moves from bin to bin at every pixel), few distinct values (many
    // equal samples around it), a noisy ramp (the rank walks through the
    // bins), values at both ends of the range (bins 0 and 65535 side by
    // side), a steep sawtooth and a steep ramp (outputs of a strip under many
    // high bytes), and noise crossed by a stripe of rows of nearly one level
    // (the samples of one high byte crowd the windows there, and thin out
    // again below it, within the band below), and noise with a few samples
    // at 0 and 65535 (the lowest and highest ranks land on them).  Windows
    // over noise at the image's edges repeat its edge rows and columns (the
    // keys of the narrow strips keep each such sample once): images just
    // taller than the window, as tall, shorter, narrower than a strip, and
    // with a last strip so narrow that the one before it reaches the margin.
    enum Samples { Noise, Few, Ramp, Ends, Saw, Steep, Stripe, Saturated };
    struct Case {
        int type, w, h, size;
        double rank;
        Samples samples;
    } cases[] = {{IMC_GRAY16, 200, 150, 31, 50.0, Noise}, {IMC_GRAY16, 200, 150, 31, 50.0, Ramp},
        {IMC_GRAY16, 131, 70, 31, 50.0, Few}, {IMC_GRAY16, 97, 41, 31, 90.0, Ends},
        {IMC_GRAY16, 300, 67, 5, 20.0, Noise}, {IMC_GRAY16, 161, 130, 9, 50.0, Ramp},
        {IMC_GRAY16, 1, 90, 31, 50.0, Noise}, {IMC_GRAY16, 90, 1, 31, 50.0, Ends},
        {IMC_GRAY16, 75, 33, 64, 50.0, Noise}, {IMC_GRAY16, 140, 20, 127, 50.0, Ramp},
        {IMC_GRAY16, 30, 20, 129, 50.0, Noise}, {IMC_GRAY12, 150, 80, 31, 50.0, Noise},
        {IMC_GRAY12, 150, 80, 15, 70.0, Ramp}, {IMC_GRAY16, 1000, 70, 31, 50.0, Noise},
        {IMC_GRAY16, 600, 90, 48, 30.0, Ramp}, {IMC_GRAY16, 300, 40, 64, 50.0, Saw},
        {IMC_GRAY16, 200, 150, 49, 75.0, Few}, {IMC_GRAY16, 7, 5, 49, 50.0, Ends},
        {IMC_GRAY16, 530, 30, 31, 10.0, Ends}, {IMC_GRAY12, 520, 70, 31, 50.0, Noise},
        {IMC_GRAY12, 140, 70, 101, 50.0, Saw}, {IMC_GRAY16, 150, 66, 127, 50.0, Steep},
        {IMC_GRAY16, 200, 66, 64, 40.0, Steep}, {IMC_GRAY16, 300, 128, 31, 50.0, Stripe},
        {IMC_GRAY16, 170, 300, 45, 50.0, Stripe}, {IMC_GRAY16, 150, 120, 47, 50.0, Noise},
        {IMC_GRAY16, 140, 32, 31, 50.0, Noise}, {IMC_GRAY16, 130, 48, 47, 30.0, Noise},
        {IMC_GRAY16, 120, 31, 31, 50.0, Noise}, {IMC_GRAY16, 100, 20, 47, 50.0, Noise},
        {IMC_GRAY16, 40, 100, 31, 50.0, Noise}, {IMC_GRAY16, 518, 80, 31, 50.0, Noise},
        {IMC_GRAY16, 200, 110, 31, 0.2, Saturated}, {IMC_GRAY16, 200, 110, 31, 99.8, Saturated},
        {IMC_GRAY16, 160, 130, 47, 0.1, Saturated}, {IMC_GRAY16, 160, 130, 47, 99.9, Saturated}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.w << "x" << c.h << " size " << c.size << " rank "
                                        << c.rank << " samples " << int(c.samples));
        const int top = c.type == IMC_GRAY12 ? 4095 : 65535;
        std::mt19937 rng(unsigned(c.w * 31 + c.h + c.size));
        std::vector<double> in(size_t(c.w) * size_t(c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int noise = int(rng() % 65536u);
                int v = noise;
                if (c.samples == Few)
                    v = noise % 4 * 4369;
                else if (c.samples == Ramp)
                    v = (x * 190 + y * 70) + noise % 300;
                else if (c.samples == Ends)
                    v = noise % 2 ? noise % 20 : 65535 - noise % 20;
                else if (c.samples == Saw)
                    v = (x * 1500 + y * 7) % 65536 + noise % 50;
                else if (c.samples == Steep)
                    v = x * 500 + noise % 300;
                else if (c.samples == Stripe && y >= 40 && y < 61)
                    v = 30000 + noise % 100;
                else if (c.samples == Saturated && noise % 512 < 2)
                    v = noise % 512 == 0 ? 0 : 65535;
                in[size_t(y * c.w + x)] = double(std::clamp(int(int64_t(v) * (top + 1) / 65536), 0, top));
            }
        const int n = c.size * c.size;
        const int k = std::clamp(int(std::floor(c.rank / 100 * (n - 1) + 0.5)), 0, n - 1);
        const auto out
            = filtered(c.w, c.h, c.type, in, [&](CORAREA a) { return OpxFltRank(a, c.size, 0.0, c.rank, nullptr); });
        EXPECT_EQ(out, sortedRank(in, c.w, c.h, c.size, k));
    }
}

TEST(OpxFltMedian, ThresholdKeepsPixelsWithinTheLimitOfTheirMedian)
{
    // A 3 x 3 image of 100s with a centre c: the median is 100, and the
    // centre stays where |c - 100| is within the threshold's share of the
    // sample range (1% of 255 is 2.55 levels, of 65535 655.35).
    struct Case {
        int type;
        double centre, threshold, expected;
    } cases[] = {{IMC_GRAY, 102, 1.0, 102}, {IMC_GRAY, 103, 1.0, 100}, {IMC_GRAY, 98, 1.0, 98},
        {IMC_GRAY, 97, 1.0, 100}, {IMC_GRAY16, 755, 1.0, 755}, {IMC_GRAY16, 756, 1.0, 100}, {IMC_GRAY16, 0, 0.16, 0},
        {IMC_GRAY16, 0, 0.153, 0}, {IMC_GRAY16, 0, 0.152, 100}, {IMC_GRAY16, 1, 0.152, 1}, {IMC_GRAY, 255, 100.0, 255}};
    for (const Case& c : cases)
        for (int size : {3, 5}) {
            SCOPED_TRACE(testing::Message() << c.type << " centre " << c.centre << " threshold " << c.threshold);
            std::vector<double> in(size_t(size * size), 100.0);
            in[size_t(size * size / 2)] = c.centre;
            const auto out = filtered(
                size, size, c.type, in, [&](CORAREA a) { return OpxFltMedian(a, size, c.threshold, nullptr); });
            EXPECT_EQ(out[size_t(size * size / 2)], c.expected);
        }
}

// Smooth 16-bit images as photographs and microscope frames give them: slow
// waves, a little noise, and a bright frame along the image's border (the
// windows at the edges repeat it).
std::vector<double> smoothWords(int w, int h, unsigned seed, bool frame)
{
    std::mt19937 rng(seed);
    std::vector<double> v(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double s = 30000 + 12000 * std::sin(x * 0.04) * std::cos(y * 0.03) + 8000 * std::sin((x + y) * 0.11)
                + double(rng() % 600);
            if (frame && (x < 3 || y < 2 || x >= w - 2 || y >= h - 3))
                s = 65535 - double(rng() % 40);
            v[size_t(y) * size_t(w) + size_t(x)] = std::clamp(std::floor(s), 0.0, 65535.0);
        }
    return v;
}

TEST(OpxFltMedian, WordMediansOfSmoothImagesMatchSorting)
{
    // The large 16-bit medians over smooth images (the outputs of a strip
    // walk through many high bytes, each window's samples crowd a few of
    // them) and over noise, at sizes around 31, wider and taller than a strip
    // and a band, with and without a bright frame at the border.
    struct Case {
        int w, h, size;
        bool smooth, frame;
    } cases[] = {{700, 140, 31, true, false}, {300, 530, 31, true, true}, {161, 90, 33, true, true},
        {250, 75, 45, true, false}, {120, 100, 63, false, true}, {90, 120, 31, false, true}, {40, 25, 31, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " size " << c.size << (c.smooth ? " smooth" : " noise")
                                        << (c.frame ? " framed" : ""));
        std::vector<double> in = smoothWords(c.w, c.h, unsigned(c.w + c.size), c.frame);
        if (!c.smooth) {
            std::mt19937 rng(unsigned(c.h));
            for (size_t i = 0; i < in.size(); ++i)
                if (in[i] < 65000)
                    in[i] = double(rng() % 65536);
        }
        const int k = c.size * c.size / 2;
        const auto out
            = filtered(c.w, c.h, IMC_GRAY16, in, [&](CORAREA a) { return OpxFltMedian(a, c.size, 0.0, nullptr); });
        EXPECT_EQ(out, sortedRank(in, c.w, c.h, c.size, k));
    }
}

TEST(OpxFltMedian, WordRanksOfGentleSlopesMatchSorting)
{
    // 16-bit windows of 31 and 32 over gentle slopes (samples a window apart
    // differ by a couple of thousand levels at most, besides the noise):
    // each column of outputs keeps a histogram of every value moved down the
    // column, and each output walks from the one above it to its rank.
    // Widths that leave one to three columns after the last four, bands
    // and strips of several sizes, images shorter and narrower than the
    // window, a step of half the range across the rows (the walk down a
    // column jumps far), plateaus at 0 and 65535 above and below a slope,
    // rows alternating between 0 and 65535 (the rank jumps across the whole
    // range at every row: the band is made another way), and ranks near 0
    // and 100 %.
    enum Samples { Slope, Step, Plateaus, Alternating };
    struct Case {
        int w, h, size;
        double rank;
        Samples samples;
    } cases[] = {{150, 90, 31, 50.0, Slope}, {133, 70, 32, 50.0, Slope}, {141, 610, 31, 50.0, Slope},
        {130, 20, 31, 50.0, Slope}, {22, 50, 31, 50.0, Slope}, {3, 40, 31, 50.0, Slope}, {142, 80, 31, 50.0, Step},
        {139, 120, 32, 30.0, Step}, {128, 100, 31, 50.0, Plateaus}, {128, 100, 31, 0.3, Plateaus},
        {131, 100, 31, 99.7, Plateaus}, {150, 60, 31, 0.0, Slope}, {150, 60, 31, 100.0, Slope},
        {120, 70, 31, 50.0, Alternating}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " size " << c.size << " rank " << c.rank << " samples "
                                        << int(c.samples));
        std::mt19937 rng(unsigned(c.w * 7 + c.h + c.size));
        std::vector<double> in(size_t(c.w) * size_t(c.h));
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int noise = int(rng() % 600u);
                int v = 20000 + 40 * x + 15 * y + noise;
                if (c.samples == Step && y >= c.h / 2)
                    v += 32000;
                else if (c.samples == Plateaus)
                    v = y < c.h / 3 ? noise % 3 : y >= 2 * c.h / 3 ? 65535 - noise % 3 : v;
                else if (c.samples == Alternating)
                    v = y % 2 ? 65535 - noise % 5 : noise % 5;
                in[size_t(y * c.w + x)] = double(std::clamp(v, 0, 65535));
            }
        const int n = c.size * c.size;
        const int k = std::clamp(int(std::floor(c.rank / 100 * (n - 1) + 0.5)), 0, n - 1);
        const auto out = filtered(
            c.w, c.h, IMC_GRAY16, in, [&](CORAREA a) { return OpxFltRank(a, c.size, 0.0, c.rank, nullptr); });
        EXPECT_EQ(out, sortedRank(in, c.w, c.h, c.size, k));
    }
}

TEST(OpxFltMedian, WordMedianOfARectangleIsThatOfItsPixelsAlone)
{
    // A rectangle of a 16-bit image is filtered as an image of its own (its
    // windows repeat the rectangle's edge pixels, never the pixels beside
    // it); the pixels outside it keep their values.
    const int w = 260, h = 180;
    const auto in = smoothWords(w, h, 5, true);
    struct Case {
        RECT r;
        int size;
    } cases[] = {{{17, 9, 230, 170}, 31}, {{0, 40, 120, 179}, 35}, {{100, 0, 259, 60}, 31}, {{50, 50, 60, 52}, 31}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r.left << "," << c.r.top << "-" << c.r.right << "," << c.r.bottom
                                        << " size " << c.size);
        const int rw = c.r.right - c.r.left + 1, rh = c.r.bottom - c.r.top + 1;
        std::vector<double> part(size_t(rw) * size_t(rh));
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                part[size_t(y * rw + x)] = in[size_t((c.r.top + y) * w + c.r.left + x)];
        const auto want = sortedRank(part, rw, rh, c.size, c.size * c.size / 2);
        std::vector<double> expected = in;
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                expected[size_t((c.r.top + y) * w + c.r.left + x)] = want[size_t(y * rw + x)];
        const CORIMG img = make(IMC_GRAY16, w, h, in);
        {
            Area a(img, COR_ACCESS_READWRITE, &c.r);
            ASSERT_EQ(OpxFltMedian(a, c.size, 0.0, nullptr), 0);
        }
        EXPECT_EQ(read(img), expected);
        CorImgFree(img);
    }
}

} // namespace
