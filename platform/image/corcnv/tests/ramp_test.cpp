// Linear display ramps: recognised tables give exactly the bytes of the
// table look-up; any other table is refused.
#include "corcnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// Builds the table of a display range: 0 up to low, 255 from high, a straight line between. It
// needs high > low, because the span is a divisor. Inversion is applied after the division, so an
// inverted table is the exact mirror of the plain one, not a ramp truncated the other way.
std::vector<BYTE> rangeTable(int entries, int low, int high, bool round, bool inverted)
{
    std::vector<BYTE> t(static_cast<size_t>(entries));
    const int span = high - low;
    for (int v = 0; v < entries; ++v) {
        const int d = v < low ? 0 : v > high ? span : v - low;
        // The rounded form computes floor(255 d / span + 1/2) in integers. With a span of 200 and
        // d = 2 the exact level is 2.55: rounding gives 1220 / 400 = 3, truncation gives 510 / 200
        // = 2.
        const int level = round ? (2 * 255 * d + span) / (2 * span) : d * 255 / span;
        t[static_cast<size_t>(v)] = static_cast<BYTE>(inverted ? 255 - level : level);
    }
    return t;
}

// Truncating division by the top value means that just the last entry reaches 255; with 4096
// entries, entry 4094 still gives 254.
std::vector<BYTE> coreDefault(int entries)
{
    std::vector<BYTE> t(static_cast<size_t>(entries));
    for (int v = 0; v < entries; ++v)
        t[static_cast<size_t>(v)] = static_cast<BYTE>(v * 255 / (entries - 1));
    return t;
}

// Same as dropping low bits: v / 16 for 4096 entries, v / 256 for 65536. The last 16 or 256
// entries all hold 255, so this differs from the default above and needs a ramp that saturates
// before the top.
std::vector<BYTE> shiftDefault(int entries)
{
    std::vector<BYTE> t(static_cast<size_t>(entries));
    for (int v = 0; v < entries; ++v)
        t[static_cast<size_t>(v)] = static_cast<BYTE>(v * 256 / entries);
    return t;
}

struct Named {
    const char* name;
    std::vector<BYTE> table;
};

// Every range here fits inside both table sizes. The tiny one has a span of 3 and jumps by 85
// levels per value; 1000 % top is 1000 for both sizes, so the rounded range ends 1000 below the
// top.
std::vector<Named> rampTables(int entries)
{
    const int top = entries - 1;
    return {{"core default", coreDefault(entries)}, {"shift default", shiftDefault(entries)},
        {"range", rangeTable(entries, top / 7, top - top / 5, false, false)},
        {"narrow range", rangeTable(entries, 100, 300, false, false)},
        {"tiny range", rangeTable(entries, 40, 43, false, false)},
        {"rounded range", rangeTable(entries, 33, top - 1000 % top, true, false)},
        {"inverted range", rangeTable(entries, 5, top / 2, false, true)},
        {"rounded inverted", rangeTable(entries, top / 3, top, true, true)}};
}

TEST(CorCnvRamp, RampTablesAreFoundAndComputedExactly)
{
    // A fixed seed keeps the rows the same from run to run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (const int entries : {4096, 65536}) {
        const bool deep12 = entries == 4096;
        for (const Named& t : rampTables(entries)) {
            CORCNVRAMP ramp {};
            ASSERT_EQ(CorCnvFindRamp(t.table.data(), entries, &ramp), 1) << t.name << " " << entries;
            // Widths 1 to 67 leave every possible remainder for kernels that step by up to 32
            // pixels, including rows shorter than one step.
            for (int width = 1; width <= 67; ++width) {
                std::vector<WORD> row(static_cast<size_t>(width));
                for (WORD& v : row)
                    v = static_cast<WORD>(rng()); // 12-bit rows get values above 4095 too
                // The extra byte of 0xA5 sits just past the row. It is checked and then popped, so
                // the two vectors have equal length when compared.
                std::vector<BYTE> want(row.size()), got(row.size() + 1, 0xA5);
                // The expected bytes come from the plain table look-up. The ramp call never sees
                // the table, so equality proves that the parameters found describe it completely.
                if (deep12)
                    CorCnvRowLutGray12(want.data(), row.data(), t.table.data(), width);
                else
                    CorCnvRowLutGray16(want.data(), row.data(), t.table.data(), width);
                CorCnvRowRampGray(got.data(), row.data(), width, &ramp);
                ASSERT_EQ(got[row.size()], 0xA5) << "wrote past the row";
                got.pop_back();
                ASSERT_EQ(got, want) << t.name << " " << entries << " width " << width;
            }
        }
    }
}

TEST(CorCnvRamp, ColourTablesComputeBlueGreenRedExactly)
{
    std::mt19937 rng(12);
    for (const int entries : {4096, 65536}) {
        const std::vector<Named> planes = rampTables(entries);
        // Takes three neighbouring tables as the planes of one colour table, six sets in all. The
        // planes of a set differ, so parameters assigned to the wrong channel give wrong bytes.
        for (size_t k = 0; k + 2 < planes.size(); ++k) {
            std::vector<BYTE> tables;
            for (size_t c = 0; c < 3; ++c)
                tables.insert(tables.end(), planes[k + c].table.begin(), planes[k + c].table.end());
            CORCNVRAMP ramps[3] {};
            ASSERT_EQ(CorCnvFindRampRgb(tables.data(), entries, ramps), 1) << planes[k].name;
            for (int width = 1; width <= 67; ++width) {
                std::vector<WORD> row(static_cast<size_t>(3 * width));
                for (WORD& v : row)
                    v = static_cast<WORD>(rng());
                std::vector<BYTE> rgb(row.size()), got(row.size() + 1, 0xA5);
                if (entries == 4096)
                    CorCnvRowLutRgb36(rgb.data(), row.data(), tables.data(), width);
                else
                    CorCnvRowLutRgb48(rgb.data(), row.data(), tables.data(), width);
                CorCnvRowRampRgbToBgr(got.data(), row.data(), width, ramps);
                ASSERT_EQ(got[row.size()], 0xA5) << "wrote past the row";
                // The look-up writes red, green, blue and the ramp kernel blue, green, red, so
                // channel c of the reference is found at 3x + 2 - c: red at byte 2, blue at byte
                // 0.
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(got[3 * x + 2 - c], rgb[3 * x + c]) << planes[k].name << " width " << width;
            }
        }
    }
}

// The level by definition: min(255, (255 d + bias) / span), d the value's
// distance above low clamped to span, all bits flipped for inverted ramps.
BYTE referenceLevel(const CORCNVRAMP& r, int v)
{
    const long long d = v < r.low ? 0 : std::min<long long>(v - r.low, r.span);
    // With d held to span, a bias smaller than span cannot push the quotient past 255; the cap
    // matters for larger biases alone.
    const long long q = std::min<long long>(255, (255 * d + r.bias) / r.span);
    return static_cast<BYTE>(r.invert ? 255 - q : q);
}

// Ramps given directly (not found from tables), over spans from 1 to
// 65,535 and rounding biases: every row kernel, at every short width and
// at odd source and destination offsets, gives the defined levels.
TEST(CorCnvRamp, GivenRampsGiveTheDefinedLevelsAtAnyWidthAndOffset)
{
    std::mt19937 rng(13);
    const int spans[] = {1, 2, 3, 100, 255, 256, 257, 1000, 4095, 4096, 40000, 59000, 65534, 65535};
    for (const int span : spans) {
        for (const bool round : {false, true}) {
            CORCNVRAMP ramps[3];
            for (int c = 0; c < 3; ++c) {
                // Just the first channel takes the listed span; the others draw theirs at random.
                // The lower limit of 1 matters because the span is a divisor and the draw can be
                // 0.
                const int s = c == 0 ? span : std::max(1, static_cast<int>(rng() % 65536));
                ramps[c].span = s;
                // Keeps low + span at 65535 or less, so both ends of the ramp fit in a WORD. A
                // span of 65535 leaves a modulus of 1 and forces low to 0.
                ramps[c].low = static_cast<LONG>(rng() % static_cast<unsigned>(65536 - s));
                ramps[c].bias = round ? s / 2 : 0;
                // Inverting the middle channel alone checks that the flag is applied per channel.
                ramps[c].invert = c == 1 ? 1 : 0;
            }
            for (int width = 1; width <= 67; ++width) {
                // One element of offset moves the source by two bytes and the destination by one,
                // so kernels meet unaligned starts on both sides.
                for (const int offset : {0, 1}) {
                    std::vector<WORD> src(static_cast<size_t>(3 * width + offset));
                    for (WORD& v : src)
                        v = static_cast<WORD>(rng());
                    // Random words seldom hit the ends of a ramp, so the first samples are set to
                    // them: low for the first three, low + span for the next five. The 2 * width
                    // limit keeps a row of one pixel, three samples long, within bounds.
                    for (int k = 0; k < 2 * width && k < 8; ++k)
                        src[static_cast<size_t>(offset + k)]
                            = static_cast<WORD>(ramps[k % 3].low + (k < 3 ? 0 : ramps[k % 3].span));
                    std::vector<BYTE> got(static_cast<size_t>(3 * width + offset + 1), 0xA5);
                    CorCnvRowRampRgbToBgr(got.data() + offset, src.data() + offset, width, ramps);
                    ASSERT_EQ(got.back(), 0xA5) << "wrote past the row";
                    for (int x = 0; x < width; ++x)
                        for (int c = 0; c < 3; ++c)
                            ASSERT_EQ(got[static_cast<size_t>(offset + 3 * x + 2 - c)],
                                referenceLevel(ramps[c], src[static_cast<size_t>(offset + 3 * x + c)]))
                                << "span " << ramps[c].span << " width " << width << " offset " << offset;
                    std::vector<BYTE> gray(static_cast<size_t>(width + offset + 1), 0xA5);
                    // Reads the start of the same source as a grey row, so the planted ends are
                    // tested here as well.
                    CorCnvRowRampGray(gray.data() + offset, src.data() + offset, width, &ramps[0]);
                    ASSERT_EQ(gray.back(), 0xA5) << "wrote past the row";
                    for (int x = 0; x < width; ++x)
                        ASSERT_EQ(gray[static_cast<size_t>(offset + x)],
                            referenceLevel(ramps[0], src[static_cast<size_t>(offset + x)]))
                            << "span " << span << " width " << width;
                }
            }
            // Long rows through every 16-bit value, for each plane in turn.
            std::vector<WORD> all(3 * 65536);
            // All three samples of pixel v hold v, so one pass shows every 16-bit value to each of
            // the three ramps.
            for (int v = 0; v < 65536; ++v)
                for (int c = 0; c < 3; ++c)
                    all[static_cast<size_t>(3 * v + c)] = static_cast<WORD>(v);
            std::vector<BYTE> out(all.size());
            CorCnvRowRampRgbToBgr(out.data(), all.data(), 65536, ramps);
            for (int v = 0; v < 65536; ++v)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(out[static_cast<size_t>(3 * v + 2 - c)], referenceLevel(ramps[c], v))
                        << "span " << ramps[c].span << " value " << v;
        }
    }
}

// Grey rows long enough for the widest kernels' unrolled steps, through
// every 16-bit value at both word alignments: each gives the defined level
// and nothing is written past the row.
TEST(CorCnvRamp, LongGreyRowsGiveTheDefinedLevelForEveryValue)
{
    // The values are low, span, bias and invert. Biases are zero or half the span, as in 58889 / 2
    // = 29444. A span of 65280 makes 255 d / span exactly d / 256.
    const CORCNVRAMP ramps[] = {{0, 65280, 0, 0}, {1000, 49000, 0, 0}, {2345, 58889, 29444, 1}, {30000, 100, 50, 0},
        {12, 255, 127, 1}, {0, 65535, 32767, 0}};
    for (const CORCNVRAMP& r : ramps) {
        for (const int offset : {0, 1}) {
            std::vector<WORD> src(65536 + offset + 7);
            // Multiplying by an odd number permutes the 16-bit values, so the first 65536 words
            // hold each value once in scattered order, and the last 7 repeat the first 7 and leave
            // a tail. The unsigned type matters: the largest product exceeds the range of int.
            for (int v = 0; v < 65536 + 7; ++v)
                src[static_cast<size_t>(offset + v)] = static_cast<WORD>(static_cast<uint32_t>(v) * 40503u);
            const int count = 65536 + 7;
            std::vector<BYTE> out(static_cast<size_t>(count + offset + 1), 0xA5);
            CorCnvRowRampGray(out.data() + offset, src.data() + offset, count, &r);
            ASSERT_EQ(out.back(), 0xA5) << "wrote past the row";
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(out[static_cast<size_t>(offset + i)], referenceLevel(r, src[static_cast<size_t>(offset + i)]))
                    << "span " << r.span << " index " << i << " offset " << offset;
        }
    }
}

TEST(CorCnvRamp, OtherTablesAreRefused)
{
    for (const int entries : {4096, 65536}) {
        for (const Named& t : rampTables(entries)) {
            for (const size_t at : {size_t(0), size_t(entries / 3), size_t(entries - 1)}) {
                std::vector<BYTE> altered = t.table;
                // Moves one entry by a single level: 200 becomes 201, 1 becomes 0, and 128 goes to
                // 127. The smallest possible error in one entry must be enough to refuse the
                // table.
                altered[at] = static_cast<BYTE>(altered[at] == 128 ? 127 : altered[at] ^ 1);
                CORCNVRAMP ramp {};
                EXPECT_EQ(CorCnvFindRamp(altered.data(), entries, &ramp), 0) << t.name << " entry " << at;
                // The altered plane goes in the middle between two good ramps, so one bad plane
                // has to refuse the whole colour table.
                std::vector<BYTE> tables = coreDefault(entries);
                tables.insert(tables.end(), altered.begin(), altered.end());
                const std::vector<BYTE> blue = coreDefault(entries);
                tables.insert(tables.end(), blue.begin(), blue.end());
                CORCNVRAMP ramps[3] {};
                EXPECT_EQ(CorCnvFindRampRgb(tables.data(), entries, ramps), 0) << t.name << " entry " << at;
            }
        }
        // A constant table has no slope from which to take a span, so it is not accepted as a
        // ramp.
        const std::vector<BYTE> flat(static_cast<size_t>(entries), 200);
        CORCNVRAMP ramp {};
        EXPECT_EQ(CorCnvFindRamp(flat.data(), entries, &ramp), 0);
    }
}

} // namespace
