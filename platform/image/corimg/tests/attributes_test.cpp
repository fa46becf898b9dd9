// Attributes of images and areas: every code reads back what was written,
// the alternative codes of one attribute agree, and texts never overflow.
#include "corimg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The same nine types as in kFixed. The round-trip test needs only the type codes, since what it
// writes is independent of the pixel format.
const int kTypes[]
    = {IMC_BILEVEL, IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};

// The answers expected for one type: the bits of a pixel and the bytes of its display table.
struct Fixed {
    int type;
    LONG bits;
    LONG tableBytes;
};
// The table size cannot be worked out from the bits alone. A 1-bit image still has 256 entries and
// a 32-bit float image 65536, while the colour types and the palette type have three planes, as in
// 3 x 256 = 768 for IMC_RGB.
const Fixed kFixed[]
    = {{IMC_BILEVEL, 1, 256}, {IMC_GRAY, 8, 256}, {IMC_PALETTE, 8, 768}, {IMC_RGB, 24, 768}, {IMC_GRAY12, 12, 4096},
        {IMC_FLOAT, 32, 65536}, {IMC_GRAY16, 16, 65536}, {IMC_RGB36, 36, 3 * 4096}, {IMC_RGB48, 48, 3 * 65536}};

} // namespace

TEST(CorImgAttributes, FixedAttributesOfEveryType)
{
    for (const Fixed& f : kFixed) {
        SCOPED_TRACE(f.type);
        const CORIMG img = CorImgCreate(7, 3, f.type, 0);
        ASSERT_GE(img, 0);
        // Starts at -1, which is no type code, so a call that returned 0 without writing an answer
        // would fail the first comparison.
        LONG v = -1;
        EXPECT_EQ(CorImgControl(img, COR_CTL_TYPE, 0, 0, &v), 0);
        EXPECT_EQ(v, f.type);
        EXPECT_EQ(CorImgControl(img, COR_CTL_BITS, 0, 0, &v), 0);
        EXPECT_EQ(v, f.bits);
        EXPECT_EQ(CorImgControl(img, COR_CTL_TABLE_BYTES, 0, 0, &v), 0);
        EXPECT_EQ(v, f.tableBytes);
        // Bytes per row answers under all three codes.
        for (int code : {COR_CTL_ROW_BYTES_46, COR_CTL_ROW_BYTES, COR_CTL_ROW_BYTES_55}) {
            EXPECT_EQ(CorImgControl(img, code, 0, 0, &v), 0);
            EXPECT_EQ(v, CorImgLineBytes(7, f.type)) << code;
        }
        RECT r {};
        EXPECT_EQ(CorImgControl(img, COR_CTL_RECT, 0, 0, &r), 0);
        // The rectangle is inclusive: an image of 7 x 3 pixels ends at column 6 and row 2.
        EXPECT_EQ(r.right, 6);
        EXPECT_EQ(r.bottom, 2);
        // The display table round-trips under 53/54 and 72/73 alike.
        std::vector<BYTE> table(static_cast<size_t>(f.tableBytes)), back(table.size());
        // As 7 is odd, 256 consecutive entries all differ (1, 8, 15, ...), so a copy that is off
        // by one entry cannot compare equal.
        for (size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<BYTE>(i * 7 + 1);
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data()), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_DISPLAY_TABLE_72, 0, 0, back.data()), 0);
        EXPECT_EQ(back, table);
        // Changes one entry (1 becomes 0xfe) before the second pair of codes is tried. Without it,
        // the table left by the first pair, or the bytes still in `back`, would satisfy the last
        // comparison.
        table[0] ^= 0xff;
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_DISPLAY_TABLE_73, 0, 0, table.data()), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_DISPLAY_TABLE, 0, 0, back.data()), 0);
        EXPECT_EQ(back, table);
        CorImgFree(img);
    }
}

TEST(CorImgAttributes, SettableAttributesRoundTrip)
{
    for (int type : kTypes) {
        SCOPED_TRACE(type);
        // Three frames, numbered 0 to 2; the frame dates and the frame range below depend on that
        // count.
        const CORIMG img = CorImgCreateEx(5, 4, 3, type, 0);
        ASSERT_GE(img, 0);
        // Texts.
        const std::pair<int, const char*> texts[] = {{4, "A. Author"}, {8, "a comment"}, {12, "TIF,LZW"},
            {14, "/d/img.tif"}, {16, "Title"}, {88, "more"}, {6, "2024/01/02"}};
        // Each pair holds the code that writes a text; the code that reads it is one lower, so 4
        // writes and 3 reads.
        for (const auto& [set, text] : texts) {
            EXPECT_EQ(CorImgControl(img, set, 0, 0, const_cast<char*>(text)), 0);
            char out[COR_MAX_TEXT] = {};
            EXPECT_EQ(CorImgControl(img, set - 1, 0, 0, out), 0);
            EXPECT_STREQ(out, text) << set;
            // With the length flag added to the read code, the length comes back as the result
            // itself and no buffer is needed: 9 for "A. Author", the terminator not counted.
            EXPECT_EQ(CorImgControl(img, (set - 1) | COR_CTL_TEXT_LENGTH, 0, 0, nullptr),
                static_cast<int>(std::strlen(text)));
        }
        // Resolution: 10/51 write, 9/50 read the same value.
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_RESOLUTION, 1, 11811, nullptr), 0);
        // The two axes cross the code pairs: axis 1 is written by the plain code and read by the
        // 32 one, axis 2 the other way round. Both pairs must therefore reach the same stored
        // value.
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_RESOLUTION32, 2, 3937, nullptr), 0);
        LONG v = 0;
        EXPECT_EQ(CorImgControl(img, COR_CTL_RESOLUTION32, 1, 0, &v), 0);
        EXPECT_EQ(v, 11811);
        EXPECT_EQ(CorImgControl(img, COR_CTL_RESOLUTION, 2, 0, &v), 0);
        EXPECT_EQ(v, 3937);
        // Only axes 1 and 2 are written here; 3 is refused with a negative result.
        EXPECT_LT(CorImgControl(img, COR_CTL_RESOLUTION, 3, 0, &v), 0);
        // Dates: absent reads -985.
        FILETIME ft {0x11223344, 0x01d9aabb}, fo {};
        EXPECT_EQ(CorImgControl(img, COR_CTL_DATE, 3, 0, &fo), -985);
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_DATE, 3, 0, &ft), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_DATE, 3, 0, &fo), 0);
        EXPECT_EQ(fo.dwLowDateTime, ft.dwLowDateTime);
        // The image's own date 3 was set just above, yet date 3 of frame 2 still reads as absent:
        // dates of the image and of its frames are stored apart.
        EXPECT_EQ(CorImgControl(img, COR_CTL_FRAME_DATE, 3, 2, &fo), -985);
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_FRAME_DATE, 3, 2, &ft), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_FRAME_DATE, 3, 2, &fo), 0);
        EXPECT_EQ(fo.dwHighDateTime, ft.dwHighDateTime);
        // Frame 3 is one past the last of the three frames, so the result is an error even though
        // the date index is valid.
        EXPECT_LT(CorImgControl(img, COR_CTL_FRAME_DATE, 3, 3, &fo), 0);
        // Flags.
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_MODIFIED, 1, 0, nullptr), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_MODIFIED, 0, 0, &v), 0);
        EXPECT_EQ(v, 1);
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_UNDO_MARK, 1, 0, nullptr), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_UNDO_MARK, 0, 0, &v), 0);
        EXPECT_EQ(v, 1);
        // Colour table.
        std::vector<BYTE> pal(768), pal2(768);
        for (size_t i = 0; i < pal.size(); ++i)
            pal[i] = static_cast<BYTE>(255 - i % 256);
        // The 768-byte colour table is kept for every type in kTypes, not only for IMC_PALETTE.
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_PALETTE, 0, 0, pal.data()), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_PALETTE, 0, 0, pal2.data()), 0);
        EXPECT_EQ(pal, pal2);
        // Intensity range: 41 writes, 42 reads.
        const double range[2] = {-2.5, 7.25};
        double got[2] = {};
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range)), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_INTENSITY_RANGE, 0, 0, got), 0);
        // Exact comparison is sound here, because -2.5 and 7.25 have exact binary representations.
        EXPECT_EQ(got[0], -2.5);
        EXPECT_EQ(got[1], 7.25);
        // Display range record.
        const COR_DISPLAY_RANGE dr {10, 200, 1, 0, 0, 255};
        COR_DISPLAY_RANGE dro {};
        // The record crosses the interface as raw bytes behind an untyped pointer, so a change of
        // its size would break callers. The byte comparison below covers all 12.
        EXPECT_EQ(sizeof dr, 12u);
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_DISPLAY_RANGE, 0, 0, const_cast<COR_DISPLAY_RANGE*>(&dr)), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_DISPLAY_RANGE, 0, 0, &dro), 0);
        EXPECT_EQ(0, std::memcmp(&dr, &dro, sizeof dr));
        // Frame range and current frame.
        COR_FRAME_RANGE fr {1, 2, 1}, fro {};
        EXPECT_EQ(CorImgControl(img, COR_CTL_SET_FRAME_RANGE, 0, 0, &fr), 0);
        EXPECT_EQ(CorImgControl(img, COR_CTL_FRAME_RANGE, 0, 0, &fro), 0);
        EXPECT_EQ(fro.first, 1);
        EXPECT_EQ(fro.count, 2);
        EXPECT_EQ(fro.on, 1);
        // Frames 2 and 3 would be needed, but the last frame is 2. The range accepted above, first
        // 1 and count 2, ends exactly on it.
        COR_FRAME_RANGE bad {2, 2, 1};
        EXPECT_LT(CorImgControl(img, COR_CTL_SET_FRAME_RANGE, 0, 0, &bad), 0);
        // Display record: a stable pointer the caller writes through.
        COR_DISPLAY_RECORD* rec = nullptr;
        // The call stores the address of the image's record in `rec`, hence the pointer to a
        // pointer; nothing is copied out.
        EXPECT_EQ(CorImgControl(img, COR_CTL_DISPLAY_RECORD, 0, 0, &rec), 0);
        ASSERT_NE(rec, nullptr);
        // Defaults of a new image: brightness 50 and the gamma step that stands for 10000, the
        // neutral one.
        EXPECT_EQ(rec->brightness, 50);
        EXPECT_EQ(rec->gamma, CorImgGammaToIndex(10000));
        // No set call follows. Asking for the record again must show 77, which proves that both
        // pointers lead to the same storage.
        rec->contrast = 77;
        COR_DISPLAY_RECORD* again = nullptr;
        CorImgControl(img, COR_CTL_DISPLAY_RECORD, 0, 0, &again);
        EXPECT_EQ(again->contrast, 77);
        // Unknown codes are refused.
        EXPECT_EQ(CorImgControl(img, 999, 0, 0, &v), COR_ERR_UNSUPPORTED);
        // A known code with no place for its answer gives a different error from an unknown code,
        // so callers can tell the two apart.
        EXPECT_EQ(CorImgControl(img, COR_CTL_TYPE, 0, 0, nullptr), COR_ERR_BAD_PARAMETER);
        CorImgFree(img);
    }
}

// The type read in one call: every type an image is made of, -1 for a
// handle that names no image (never made, negative, freed).
TEST(CorImgTypeOf, TheTypeOfEveryImageAndNoneOfABadHandle)
{
    for (const Fixed& f : kFixed) {
        const CORIMG img = CorImgCreate(7, 3, f.type, 0);
        ASSERT_GE(img, 0);
        EXPECT_EQ(CorImgTypeOf(img), f.type);
        CorImgFree(img);
        // Asked before the next image is made, so the answer cannot come from a newer image that
        // was given the same handle.
        EXPECT_EQ(CorImgTypeOf(img), -1) << "freed image of type " << f.type;
    }
    EXPECT_EQ(CorImgTypeOf(-1), -1);
    EXPECT_EQ(CorImgTypeOf(-5), -1);
    EXPECT_EQ(CorImgTypeOf(1 << 30), -1);
}

TEST(CorImgAttributes, TextsAreCutToTheCallersBuffer)
{
    const CORIMG img = CorImgCreate(1, 1, IMC_GRAY, 0);
    // Longer than the longest path the library hands back; the setter accepts it all the same, and
    // the cut shows when it is read.
    const std::string longName(5000, 'n');
    ASSERT_EQ(CorImgControl(img, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(longName.c_str())), 0);
    char small[8];
    // Filled with a visible byte so that the terminator must come from the call, and so that a
    // write past the given size would show.
    std::memset(small, 'x', sizeof small);
    // The size counts the terminator: 5 bytes give four characters and a zero in small[4], and
    // small[5] keeps its 'x'.
    EXPECT_EQ(CorImgControl(img, COR_CTL_FILE_NAME, 0, 5, small), 0);
    EXPECT_STREQ(small, "nnnn");
    EXPECT_EQ(small[5], 'x');
    std::vector<char> path(COR_MAX_PATH + 16, 'x');
    // A size of 0 stands for the full COR_MAX_PATH bytes, terminator included, so a caller passing
    // 0 must own a buffer that large. The 16 extra bytes are there to show an overrun.
    EXPECT_EQ(CorImgControl(img, COR_CTL_FILE_NAME, 0, 0, path.data()), 0);
    EXPECT_EQ(std::strlen(path.data()), static_cast<size_t>(COR_MAX_PATH - 1));
    EXPECT_EQ(path[COR_MAX_PATH], 'x');
    CorImgFree(img);
}

TEST(CorImgAttributes, BestFitRangeAndRedraw)
{
    // Static because the callback is a lambda without captures, which can reach static variables
    // but not ordinary locals.
    static int redraws = 0;
    static CORIMG seen = -1;
    CorImgSetRedrawCallback([](CORIMG image) {
        ++redraws;
        seen = image;
    });
    const CORIMG img = CorImgCreate(3, 2, IMC_GRAY12, 0);
    CORAREA a = CorImgOpenArea(img, COR_ACCESS_READWRITE, nullptr);
    // The extremes lie in different rows: 3000 in row 0 and 40 in row 1. A fit that looked at one
    // row only would give 100..3000 or 40..42 instead of 40..3000.
    const WORD row0[3] = {100, 3000, 500}, row1[3] = {40, 41, 42};
    CorImgWriteRow(a, 0, row0, 0);
    CorImgWriteRow(a, 1, row1, 0);
    CorImgCloseArea(a);
    EXPECT_EQ(CorImgControl(img, COR_CTL_FIT_DISPLAY_RANGE, 1, 0, nullptr), 0);
    COR_DISPLAY_RANGE dr {};
    CorImgControl(img, COR_CTL_DISPLAY_RANGE, 0, 0, &dr);
    EXPECT_EQ(dr.low, 40);
    EXPECT_EQ(dr.high, 3000);
    EXPECT_EQ(dr.noRange, 0);
    EXPECT_EQ(CorImgControl(img, COR_CTL_REDRAW, 0, 0, nullptr), 0);
    EXPECT_EQ(CorImgControl(img, COR_CTL_REDRAW, 0, 0, nullptr), 0);
    LONG count = 0;
    CorImgControl(img, COR_CTL_REDRAW_COUNT, 0, 0, &count);
    // Exactly two: neither the row writes nor the fit of the display range counts as a redraw.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(seen, img);
    // The callback is global to the library, so it is taken out again; otherwise later tests would
    // still run it.
    CorImgSetRedrawCallback(nullptr);
    CorImgFree(img);
}

// The display table of a deep image spreads its display range over the 256
// screen levels: (v - low) x 255 / (high - low) truncated, clamped at both
// ends, turned over when inverted; without a range, the whole value range.
TEST(CorImgAttributes, DisplayTableOfEveryRangeIsThePlainSpreadOfItsValues)
{
    // One image type and the display range set on it. The range's first four values are low, high,
    // inverted and noRange.
    struct Case {
        int type;
        COR_DISPLAY_RANGE range;
    };
    const Case cases[] = {
        {IMC_GRAY16, {0, 65535, 0, 0, 0, 255}},
        {IMC_GRAY16, {900, 3899, 0, 0, 0, 255}},
        {IMC_GRAY16, {900, 3899, 1, 0, 0, 255}},
        {IMC_GRAY16, {1000, 1001, 0, 0, 0, 255}}, // narrower than the screen levels
        {IMC_GRAY16, {1000, 1000, 0, 0, 0, 255}}, // a flat range
        {IMC_GRAY16, {5000, 100, 0, 0, 0, 255}},  // high below low
        {IMC_GRAY16, {0, 254, 0, 0, 0, 255}},
        {IMC_GRAY16, {65534, 65535, 1, 0, 0, 255}},
        {IMC_GRAY16, {17, 300, 0, 1, 0, 255}}, // no range in force
        {IMC_GRAY12, {0, 4095, 0, 0, 0, 255}},
        {IMC_GRAY12, {100, 60000, 0, 0, 0, 255}}, // high past the last level
        {IMC_GRAY12, {9000, 9100, 1, 0, 0, 255}}, // low past the last level
        {IMC_FLOAT, {123, 45678, 0, 0, 0, 255}},
        {IMC_RGB36, {10, 4000, 1, 0, 0, 255}},
        {IMC_RGB48, {256, 513, 0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.range.low << ".." << c.range.high << " inverted "
                                        << c.range.inverted << " none " << c.range.noRange);
        const CORIMG img = CorImgCreate(4, 2, c.type, 0);
        ASSERT_GE(img, 0);
        ASSERT_EQ(CorImgControl(img, COR_CTL_SET_DISPLAY_RANGE, 0, 0, const_cast<COR_DISPLAY_RANGE*>(&c.range)), 0);
        LONG bytes = 0;
        ASSERT_EQ(CorImgControl(img, COR_CTL_TABLE_BYTES, 0, 0, &bytes), 0);
        std::vector<BYTE> table(static_cast<size_t>(bytes));
        ASSERT_EQ(CorImgControl(img, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()), 0);
        // The 12-bit types have 4096 levels a plane; the 16-bit types, and float as well, have
        // 65536.
        const long levels = c.type == IMC_GRAY12 || c.type == IMC_RGB36 ? 4096 : 65536;
        // What holds when no range is in force: the whole value range, not inverted, whatever low
        // and high say.
        long low = 0, span = levels - 1;
        bool inverted = false;
        if (!c.range.noRange) {
            // Low is limited to the last level but high is not. For 9000..9100 on 12 bits, low
            // becomes 4095, every value lies at or below it, and the inverted table is 255
            // throughout.
            low = std::min<long>(c.range.low, levels - 1);
            // At least 1, which avoids a division by zero for a flat range and a negative span
            // when high is below low. 1000..1000 then becomes a step: 0 up to 1000 and 255 from
            // 1001. For 100..60000 the span stays 59900, so the last 12-bit level, 4095, reaches
            // only 17.
            span = std::max<long>(1, long(c.range.high) - low);
            inverted = c.range.inverted != 0;
        }
        std::vector<BYTE> want(table.size());
        for (size_t i = 0; i < want.size(); ++i) {
            // The colour types repeat the same ramp for each plane: entry 65536 of an IMC_RGB48
            // table starts again at value 0.
            const long v = long(i % size_t(levels));
            const long d = std::min(std::max(v - low, 0L), span);
            // For 900..3899 the span is 2999; value 2400 gives 255 x 1500 / 2999 = 127, or 128
            // when inverted. The product is at most 255 x 65535, which fits a 32-bit long.
            const long level = std::min(255L, 255 * d / span);
            want[i] = static_cast<BYTE>(inverted ? 255 - level : level);
        }
        EXPECT_EQ(table, want);
        CorImgFree(img);
    }
}

TEST(CorImgAttributes, AreaCodesDescribeTheAreaAndFallBackToTheImage)
{
    const CORIMG img = CorImgCreateEx(20, 10, 2, IMC_RGB, 0);
    // Inclusive bounds: columns 3 to 9 and rows 2 to 4 make 7 x 3 pixels, and 7 RGB pixels take
    // the 21 bytes expected below.
    RECT r {3, 2, 9, 4};
    CORAREA a = CorImgOpenFrameArea(img, COR_ACCESS_READ, &r, 1);
    ASSERT_NE(a, nullptr);
    LONG v = 0;
    EXPECT_EQ(CorImgAreaInfo(a, COR_CTL_AREA_ROW_LENGTH, 0, 0, &v), 0);
    EXPECT_EQ(v, 21);
    // The code that gives the image's row length when asked of an image answers for the area's own
    // row here: 21 bytes, not the length of a 20-pixel row.
    EXPECT_EQ(CorImgAreaInfo(a, COR_CTL_ROW_BYTES, 0, 0, &v), 0);
    EXPECT_EQ(v, 21);
    EXPECT_EQ(CorImgAreaInfo(a, COR_CTL_AREA_FRAME, 0, 0, &v), 0);
    EXPECT_EQ(v, 1);
    // The changed mark can be set even though the area was opened for reading only.
    EXPECT_EQ(CorImgAreaInfo(a, COR_CTL_AREA_SET_CHANGED, 1, 0, nullptr), 0);
    EXPECT_EQ(CorImgAreaInfo(a, COR_CTL_AREA_CHANGED, 0, 0, &v), 0);
    EXPECT_EQ(v, 1);
    double range[2] = {};
    EXPECT_EQ(CorImgAreaInfo(a, COR_CTL_INTENSITY_RANGE, 0, 0, range), 0);
    EXPECT_EQ(range[1], 255.0);
    BYTE map[768] = {};
    EXPECT_EQ(CorImgAreaInfo(a, COR_CTL_DISPLAY_MAP, 0, 0, map), 0);
    // Entry 200 of the second plane. A new image maps each level to itself, so the value is 200
    // too.
    EXPECT_EQ(map[256 + 200], 200);
    WORD size[2] = {};
    EXPECT_EQ(CorImgAreaInfo(a, COR_CTL_SIZE, 0, 0, size), 0);
    EXPECT_EQ(size[0], 7);
    EXPECT_EQ(size[1], 3);
    CorImgCloseArea(a);
    // The image still exists, but a closed area gets an error and does not fall back to it.
    EXPECT_LT(CorImgAreaInfo(a, COR_CTL_TYPE, 0, 0, &v), 0);
    CorImgFree(img);
}

// The tools change a display record between code 31 and the redraw of 32,
// and read the 768-byte display table with code 43 as with 33.
TEST(CorImgAttributes, DisplayRecordChangeAndTheDisplayTableByItsOtherCode)
{
    const CORIMG img = CorImgCreate(8, 8, IMC_GRAY, 0);
    LONG before = 0, after = 0;
    // The count is read first and compared as a difference, so the test does not rely on a new
    // image starting at zero.
    ASSERT_EQ(CorImgControl(img, COR_CTL_REDRAW_COUNT, 0, 0, &before), 0);
    COR_DISPLAY_RECORD* record = nullptr;
    EXPECT_EQ(CorImgControl(img, COR_CTL_DISPLAY_CHANGING, 0, 0, nullptr), 0);
    ASSERT_EQ(CorImgControl(img, COR_CTL_DISPLAY_RECORD, 0, 0, &record), 0);
    ASSERT_NE(record, nullptr);
    record->brightness = 70;
    EXPECT_EQ(CorImgControl(img, COR_CTL_REDRAW, 0, 0, nullptr), 0);
    ASSERT_EQ(CorImgControl(img, COR_CTL_REDRAW_COUNT, 0, 0, &after), 0);
    // One more, not two or three: announcing the change and writing through the record do not
    // count, only the redraw call does.
    EXPECT_EQ(after, before + 1);

    // An inverting table: every plane of the 768 bytes runs 255 down to 0.
    LONG bytes = 0;
    ASSERT_EQ(CorImgControl(img, COR_CTL_TABLE_BYTES, 0, 0, &bytes), 0);
    std::vector<BYTE> table(static_cast<size_t>(bytes));
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = static_cast<BYTE>(255 - i % 256);
    ASSERT_EQ(CorImgControl(img, COR_CTL_SET_DISPLAY_TABLE, 0, 0, table.data()), 0);
    BYTE map[768] = {};
    ASSERT_EQ(CorImgControl(img, COR_CTL_DISPLAY_MAP_43, 0, 0, map), 0);
    // The grey image has a single table of 256 bytes, and the map repeats it in all three planes;
    // entry 512 + 10, for instance, must be 245.
    for (int ch = 0; ch < 3; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(map[ch * 256 + i], 255 - i) << ch << " " << i;
    EXPECT_EQ(CorImgControl(img, COR_CTL_DISPLAY_MAP_43, 0, 0, nullptr), COR_ERR_BAD_PARAMETER);
    CorImgFree(img);
}

TEST(CorImgGamma, TableIsMonotonicWithNeutralInTheMiddle)
{
    const int steps = CorImgGammaSteps();
    EXPECT_EQ(CorImgGammaToIndex(10000), steps / 2);
    EXPECT_EQ(CorImgIndexToGamma(steps / 2), 10000);
    // Strictly rising values make the steps distinct, which is what lets each gamma lead back to
    // exactly its own index.
    for (int i = 1; i < steps; ++i) {
        EXPECT_GT(CorImgIndexToGamma(i), CorImgIndexToGamma(i - 1));
        EXPECT_EQ(CorImgGammaToIndex(CorImgIndexToGamma(i)), i);
    }
    // Gammas outside the table are not refused but taken to the nearest end: 0 to the first step
    // and 1 << 30 to the last.
    EXPECT_EQ(CorImgGammaToIndex(0), 0);
    EXPECT_EQ(CorImgGammaToIndex(1 << 30), steps - 1);
}
