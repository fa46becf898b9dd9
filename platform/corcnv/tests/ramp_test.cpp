// Linear display ramps: recognised tables give exactly the bytes of the
// table look-up; any other table is refused.
#include "corcnv.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Needs high above low, since the span is the divisor. Clamping d to 0..span gives level 0 up to
// low and 255 from high on. The rounding form counts in halves, so an odd span needs no fraction.
// For low 40 and high 43 the entries 40 to 43 get 0, 85, 170 and 255, and inversion turns these
// into 255, 170, 85 and 0.
std::vector<BYTE> rangeTable(int entries, int low, int high, bool round, bool inverted) {
    std::vector<BYTE> t(static_cast<size_t>(entries));
    const int span = high - low;
    for (int v = 0; v < entries; ++v) {
        const int d = v < low ? 0 : v > high ? span : v - low;
        const int level = round ? (2 * 255 * d + span) / (2 * span) : d * 255 / span;
        t[static_cast<size_t>(v)] = static_cast<BYTE>(inverted ? 255 - level : level);
    }
    return t;
}

// The division truncates, so only the last entry reaches 255: of 4096 entries, 4094 still gives
// 254.
std::vector<BYTE> coreDefault(int entries) {
    std::vector<BYTE> t(static_cast<size_t>(entries));
    for (int v = 0; v < entries; ++v) t[static_cast<size_t>(v)] = static_cast<BYTE>(v * 255 / (entries - 1));
    return t;
}

// Equals v >> 4 for 4096 entries and v >> 8 for 65536. It still has the ramp form of the header:
// with low 0, span 4080 and bias 0, 255 d / 4080 is d / 16, and clamping d holds the entries 4080
// to 4095 at 255.
std::vector<BYTE> shiftDefault(int entries) {
    std::vector<BYTE> t(static_cast<size_t>(entries));
    for (int v = 0; v < entries; ++v) t[static_cast<size_t>(v)] = static_cast<BYTE>(v * 256 / entries);
    return t;
}

struct Named {
    const char* name;
    std::vector<BYTE> table;
};

// Every table reaches its end level by its last entry. The order matters as well, because the
// colour test takes three neighbouring tables as its red, green and blue planes.
std::vector<Named> rampTables(int entries) {
    const int top = entries - 1;
    return {{"core default", coreDefault(entries)},
            {"shift default", shiftDefault(entries)},
            {"range", rangeTable(entries, top / 7, top - top / 5, false, false)},
            {"narrow range", rangeTable(entries, 100, 300, false, false)},
            {"tiny range", rangeTable(entries, 40, 43, false, false)},
            {"rounded range", rangeTable(entries, 33, top - 1000 % top, true, false)},
            {"inverted range", rangeTable(entries, 5, top / 2, false, true)},
            {"rounded inverted", rangeTable(entries, top / 3, top, true, true)}};
}

TEST(CorCnvRamp, RampTablesAreFoundAndComputedExactly) {
    // The fixed seed repeats the same pixel values on each run, so a failing width can be
    // reproduced.
    std::mt19937 rng(11);
    for (const int entries : {4096, 65536}) {
        const bool deep12 = entries == 4096;
        for (const Named& t : rampTables(entries)) {
            CORCNVRAMP ramp{};
            ASSERT_EQ(CorCnvFindRamp(t.table.data(), entries, &ramp), 1) << t.name << " " << entries;
            // For a converter that works in blocks of up to 32 pixels, these widths give both
            // whole blocks and each possible remainder.
            for (int width = 1; width <= 67; ++width) {
                std::vector<WORD> row(static_cast<size_t>(width));
                // The table converter uses entry 4095 for such values, so the ramp must already
                // stand at its end level there.
                for (WORD& v : row) v = static_cast<WORD>(rng());  // 12-bit rows get values above 4095 too
                // The extra byte of got is a guard: it must still hold 0xA5 after the conversion,
                // and is then dropped so that the two rows compare at equal length.
                std::vector<BYTE> want(row.size()), got(row.size() + 1, 0xA5);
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

TEST(CorCnvRamp, ColourTablesComputeBlueGreenRedExactly) {
    std::mt19937 rng(12);
    for (const int entries : {4096, 65536}) {
        const std::vector<Named> planes = rampTables(entries);
        // With eight tables k runs from 0 to 5. The three planes of a group differ, so a ramp
        // applied to the wrong channel can show up as a wrong level.
        for (size_t k = 0; k + 2 < planes.size(); ++k) {
            std::vector<BYTE> tables;
            for (size_t c = 0; c < 3; ++c) tables.insert(tables.end(), planes[k + c].table.begin(), planes[k + c].table.end());
            CORCNVRAMP ramps[3]{};
            ASSERT_EQ(CorCnvFindRampRgb(tables.data(), entries, ramps), 1) << planes[k].name;
            for (int width = 1; width <= 67; ++width) {
                std::vector<WORD> row(static_cast<size_t>(3 * width));
                for (WORD& v : row) v = static_cast<WORD>(rng());
                std::vector<BYTE> rgb(row.size()), got(row.size() + 1, 0xA5);
                if (entries == 4096)
                    CorCnvRowLutRgb36(rgb.data(), row.data(), tables.data(), width);
                else
                    CorCnvRowLutRgb48(rgb.data(), row.data(), tables.data(), width);
                CorCnvRowRampRgbToBgr(got.data(), row.data(), width, ramps);
                ASSERT_EQ(got[row.size()], 0xA5) << "wrote past the row";
                // The table converter writes red, green, blue and the ramp converter blue, green,
                // red, so channel c is found at 2 - c within its pixel. For pixel 1, red is rgb[3]
                // and got[5].
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(got[3 * x + 2 - c], rgb[3 * x + c]) << planes[k].name << " width " << width;
            }
        }
    }
}

TEST(CorCnvRamp, OtherTablesAreRefused) {
    for (const int entries : {4096, 65536}) {
        for (const Named& t : rampTables(entries)) {
            for (const size_t at : {size_t(0), size_t(entries / 3), size_t(entries - 1)}) {
                std::vector<BYTE> altered = t.table;
                // Moves a single entry by one level, for example 255 to 254, while the rest of the
                // table still follows its ramp. A finder that compared only some entries or
                // allowed a tolerance could miss it.
                altered[at] = static_cast<BYTE>(altered[at] == 128 ? 127 : altered[at] ^ 1);
                CORCNVRAMP ramp{};
                EXPECT_EQ(CorCnvFindRamp(altered.data(), entries, &ramp), 0) << t.name << " entry " << at;
                // The altered table becomes the green plane between two good ones, so a single bad
                // plane must refuse the whole colour table.
                std::vector<BYTE> tables = coreDefault(entries);
                tables.insert(tables.end(), altered.begin(), altered.end());
                const std::vector<BYTE> blue = coreDefault(entries);
                tables.insert(tables.end(), blue.begin(), blue.end());
                CORCNVRAMP ramps[3]{};
                EXPECT_EQ(CorCnvFindRampRgb(tables.data(), entries, ramps), 0) << t.name << " entry " << at;
            }
        }
        // Entry 0 of a ramp has d = 0, which gives level 0, or 255 when inverted. A table that
        // starts with 200 therefore fits no ramp.
        const std::vector<BYTE> flat(static_cast<size_t>(entries), 200);
        CORCNVRAMP ramp{};
        EXPECT_EQ(CorCnvFindRamp(flat.data(), entries, &ramp), 0);
    }
}

}  // namespace
