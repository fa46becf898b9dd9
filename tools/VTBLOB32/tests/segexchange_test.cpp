// The counting ranges and the segmentation record's classes exchanged both
// ways: the count bounded to 1..16, the bounds of each channel, the names
// cut to the record's 15 characters and a NUL with the rest cleared, the
// defined flags, and the colours (the ranges keep blue, green, red).
#include "blob.h"

#include <vtsys/winbase.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const blob::EngineEntries* engine()
{
    HMODULE module = LoadLibrary("VTBLOB32");
    auto entries = module
        ? reinterpret_cast<const blob::EngineEntries* (*)()>(GetProcAddress(module, "BlobEngineEntries"))
        : nullptr;
    return entries ? entries() : nullptr;
}

// A record of `count` classes; class k has bounds 10 k + channel and
// 100 + 10 k + channel, is named "class k", is defined when k is even and
// has the colour (blue, green, red) = (k, 2 k, 3 k).
CSegProp recordOf(int count)
{
    CSegProp p {};
    p.classCount = count;
    for (int k = 0; k < SEG_MAX_CLASSES; ++k) {
        CSegClass& c = p.classes[k];
        for (int ch = 0; ch < 3; ++ch) {
            c.low[ch] = float(10 * k + ch);
            c.high[ch] = float(100 + 10 * k + ch);
        }
        std::snprintf(c.name, sizeof c.name, "class %d", k);
        c.defined = k % 2 == 0;
        c.blue = uint8_t(k);
        c.green = uint8_t(2 * k);
        c.red = uint8_t(3 * k);
    }
    return p;
}

TEST(SegmentationExchange, TheRecordsClassesBecomeTheCountingRanges)
{
    const blob::EngineEntries* e = engine();
    ASSERT_NE(e, nullptr);
    struct Case {
        int classes, ranges;
    };
    for (const Case c : {Case {3, 3}, Case {16, 16}, Case {0, 1}, Case {40, 16}, Case {-2, 1}}) {
        SCOPED_TRACE(c.classes);
        const CSegProp prop = recordOf(c.classes);
        blob::CountState record {};
        for (blob::RangeRecord& r : record.ranges)
            std::memset(r.name, 'x', sizeof r.name); // an older name, longer than any class name
        e->rangesFromSegmentation(prop, record);
        EXPECT_EQ(record.rangeCount, c.ranges);
        for (int k = 0; k < blob::kRanges; ++k) {
            SCOPED_TRACE(k);
            const blob::RangeRecord& r = record.ranges[k];
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_EQ(r.low[ch], float(10 * k + ch));
                EXPECT_EQ(r.high[ch], float(100 + 10 * k + ch));
            }
            EXPECT_EQ(std::string(r.name), "class " + std::to_string(k));
            for (size_t i = std::strlen(r.name); i < sizeof r.name; ++i)
                EXPECT_EQ(r.name[i], 0) << "byte " << i << " of the name";
            EXPECT_EQ(r.flag, k % 2 == 0 ? 1 : 0);
            EXPECT_EQ(r.colour[0], k);
            EXPECT_EQ(r.colour[1], 2 * k);
            EXPECT_EQ(r.colour[2], 3 * k);
        }
    }
}

TEST(SegmentationExchange, TheCountingRangesBecomeTheRecordsClasses)
{
    const blob::EngineEntries* e = engine();
    ASSERT_NE(e, nullptr);
    blob::CountState record {};
    for (int k = 0; k < blob::kRanges; ++k) {
        blob::RangeRecord& r = record.ranges[k];
        for (int ch = 0; ch < 3; ++ch) {
            r.low[ch] = float(5 * k + ch);
            r.high[ch] = float(200 + k + ch);
        }
        // Ranges hold 27 characters: a class only 15 of them.
        const std::string name = k == 0 ? "a range name longer than 15" : "range " + std::to_string(k);
        std::strncpy(r.name, name.c_str(), sizeof r.name - 1);
        r.flag = k % 3 == 0;
        r.colour[0] = uint8_t(10 + k); // blue
        r.colour[1] = uint8_t(20 + k); // green
        r.colour[2] = uint8_t(30 + k); // red
    }
    struct Case {
        int ranges, classes;
    };
    for (const Case c : {Case {5, 5}, Case {16, 16}, Case {0, 1}, Case {99, 16}}) {
        SCOPED_TRACE(c.ranges);
        record.rangeCount = c.ranges;
        CSegProp prop = recordOf(16); // another record's classes before
        e->rangesToSegmentation(record, prop);
        EXPECT_EQ(prop.classCount, c.classes);
        for (int k = 0; k < blob::kRanges; ++k) {
            SCOPED_TRACE(k);
            const CSegClass& cl = prop.classes[k];
            for (int ch = 0; ch < 3; ++ch) {
                EXPECT_EQ(cl.low[ch], float(5 * k + ch));
                EXPECT_EQ(cl.high[ch], float(200 + k + ch));
            }
            EXPECT_EQ(std::string(cl.name), k == 0 ? "a range name lo" : "range " + std::to_string(k));
            for (size_t i = std::strlen(cl.name); i < sizeof cl.name; ++i)
                EXPECT_EQ(cl.name[i], 0) << "byte " << i << " of the name";
            EXPECT_EQ(cl.defined, k % 3 == 0 ? 1 : 0);
            EXPECT_EQ(cl.blue, 10 + k);
            EXPECT_EQ(cl.green, 20 + k);
            EXPECT_EQ(cl.red, 30 + k);
        }
    }
}

// A range never named (the manual range a count starts with) reaches the
// sheet's class list as the tool names its ranges, "クラス n", not empty.
TEST(SegmentationExchange, AnUnnamedRangeTakesTheToolsRangeName)
{
    const blob::EngineEntries* e = engine();
    ASSERT_NE(e, nullptr);
    blob::CountState record {};
    record.rangeCount = 3;
    std::strncpy(record.ranges[1].name, "kept", sizeof record.ranges[1].name - 1);
    CSegProp prop = recordOf(16);
    e->rangesToSegmentation(record, prop);
    EXPECT_EQ(std::string(prop.classes[0].name), "クラス 1");
    EXPECT_EQ(std::string(prop.classes[1].name), "kept");
    EXPECT_EQ(std::string(prop.classes[2].name), "クラス 3");
    EXPECT_EQ(record.ranges[0].name[0], '\0') << "the counting range itself keeps its empty name";
}

} // namespace
