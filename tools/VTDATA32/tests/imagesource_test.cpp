// The collector's own source "Image": the eleven variables of the active
// image collected into the table, and the time stamp read as numbers.  The
// day counts come from Python's date arithmetic.
#include "collector_fixture.h"
#include "datetime.h"

namespace collectortest {
namespace {

// (date(2003, 12, 24) - date(1601, 1, 1)).days
constexpr double kDays20031224 = 147184;

TEST(ParseDateTime, ReadsTheDateAsDaysAndTheTimeAsSeconds)
{
    struct Case {
        const char* text;
        // True asks for the seconds since midnight, false for the days since 01/01/1601.
        bool wantTime;
        double expected;
    };
    // 08:15:30.250 is 28800 + 900 + 30.25 = 29730.25 seconds, and PM adds 43200 to give 72930.25.
    // Zero is both the answer for text that does not fit and the day number of 01/01/1601, so
    // 02/01/1601 is there to tell them apart: it gives 1, where reading the month first would give
    // 31.
    const Case cases[] = {
        {"24/12/2003 08:15:30.250 PM", true, 72930.25}, {"24/12/2003 08:15:30.250 PM", false, kDays20031224},
        {"24/12/2003 08:15:30.250 pm", true, 72930.25}, {"24/12/2003 08:15:30.250 AM", true, 29730.25},
        {"24/12/2003 08:15:30.250", true, 29730},                // milliseconds only before a blank
        {"24/12/2003 08:15:30", true, 0},                        // no milliseconds
        {"24/12/2003 08:15", true, 0}, {"24/12/2003", false, 0}, // no blank
        {"24-12-2003 08:15:30.250", false, 0}, {"01/01/1601 00:00:00.000", false, 0},
        {"02/01/1601 00:00:00.000", false, 1}, {"24/12/2003 12:00:00.000 PM", true, 43200}, // noon stays noon
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(vtdata::parseDateTime(c.text, c.wantTime), c.expected) << c.text << " " << c.wantTime;
    // A tick is 100 ns, so a day has 864000000000 of them. The 729302500000 added are 72930.25
    // seconds, or 20:15:30.250, shown as 08 with PM.
    EXPECT_EQ(vtdata::formatFileTime(static_cast<uint64_t>(kDays20031224) * 864000000000ULL + 729302500000ULL),
        "24/12/2003 08:15:30.250 PM");
    EXPECT_EQ(vtdata::formatFileTime(static_cast<uint64_t>(kDays20031224) * 864000000000ULL + 432000000000ULL),
        "24/12/2003 12:00:00.000 PM");
    // 900 seconds after midnight: the hour is written 00 with AM, not 12.
    EXPECT_EQ(vtdata::formatFileTime(static_cast<uint64_t>(kDays20031224) * 864000000000ULL + 9000000000ULL),
        "24/12/2003 00:15:00.000 AM");
}

class ImageSource : public CollectorInProgram { };

TEST_F(ImageSource, TheVariablesOfTheActiveImage)
{
    const char* names[]
        = {"Name", "Title", "Author", "Time", "Date", "Info", "TimeVal", "DateVal", "SCalVal", "ICalVal", "FrameVal"};
    // The order of selection fixes the column numbers used below, from 0 for Name to 10 for
    // FrameVal.
    for (const char* n : names)
        ASSERT_EQ(VtDcSelect("Image", n, 0), 0) << n;
    // Without an image window the source has nothing: the columns are laid
    // out empty.
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(get(100, -1), 0);
    ASSERT_EQ(VtDcUpdate(1), 0);

    const CORIMG image = openImage(8, 6, 0);
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("Plate 7")), 0);
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_AUTHOR, 0, 0, const_cast<char*>("Ann")), 0);
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_DATE, 0, 0, const_cast<char*>("24/12/2003 08:15:30")), 0);
    const uint64_t ticks = static_cast<uint64_t>(kDays20031224) * 864000000000ULL + 729302500000ULL;
    // The low 32 bits come first. The stamp's quarter second and PM are not in the date text set
    // above, so the Time cell below can only match if the stamp is used.
    FILETIME stamp {static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    ASSERT_EQ(CorImgControl(image, 67, 3, 0, &stamp), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(get(101), 11);
    EXPECT_EQ(get(100, -1), 5) << "Info: name, title, author, date and time";
    const std::string name = cellText(0, 0);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(cellText(1, 0), "Plate 7");
    EXPECT_EQ(cellText(2, 0), "Ann");
    EXPECT_EQ(cellText(3, 0), "08:15:30.250 PM");
    EXPECT_EQ(cellText(4, 0), "24/12/2003");
    // Info puts the date before the time, and its time has neither fraction nor PM, unlike the
    // Time column.
    const std::vector<std::string> info {name, "Plate 7", "Ann", "24/12/2003", "08:15:30"};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(cellText(5, r), info[static_cast<size_t>(r)]) << r;
    // Exact comparison works because both values fit a float's 24-bit significand: 72930.25 is
    // 291721 quarters.
    EXPECT_EQ(numbers(6, 0, 1), (std::vector<float> {72930.25f}));
    EXPECT_EQ(numbers(7, 0, 1), (std::vector<float> {147184.0f}));
    EXPECT_EQ(cellText(8, 0), "<なし>");
    EXPECT_EQ(cellText(9, 0), "<なし>");
    EXPECT_EQ(numbers(10, 0, 1), (std::vector<float> {0.0f})) << "a single image is at frame 0";
    EXPECT_EQ(cellText(1, 1), "") << "one row of the title only";

    // Without title and author, Info has three rows.
    ASSERT_EQ(VtDcUpdate(1), 0);
    // The table was emptied just before, so the row count below covers the new collection alone.
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("")), 0);
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_AUTHOR, 0, 0, const_cast<char*>("")), 0);
    ASSERT_EQ(VtDcUpdate(0), 0);
    EXPECT_EQ(get(100, -1), 3);
}

} // namespace
} // namespace collectortest
