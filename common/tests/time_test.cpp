// Time intervals as text and in INI files, time stamps, automation dates
// and the time-interval dialog.
#include "vtutil/timeprint.h"

#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each of these goes to a field of the dialog with lParam pointing at a double: the three get
// messages have the field fill it in, kSetValue has the field take its value from it.
constexpr UINT kGetMin = 1025;
constexpr UINT kGetMax = 1027;
constexpr UINT kGetValue = 1029;
constexpr UINT kSetValue = 1030;

// Independent oracle: the file time of a UTC calendar time through timegm.
FILETIME fileTimeOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0)
{
    tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm reads the fields as UTC, so the result does not shift with the machine's time zone as
    // mktime's would. Times before 1970 come out negative.
    const int64_t unixSeconds = timegm(&t);
    // A file time counts 100 ns ticks from 1601, and 11644473600 s lie between 1601 and 1970.
    // 1601-01-01 12:00 is -11644430400 s for timegm, which leaves 43200 s or 432000000000 ticks.
    // The sum is made signed and cast last, so it must not fall before 1601.
    const uint64_t ticks = static_cast<uint64_t>((unixSeconds + 11644473600LL) * 10000000LL + ms * 10000LL);
    return FILETIME {static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

uint64_t ticksOf(const FILETIME& ft)
{
    // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
    return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

std::string iniPath()
{
    // The tests that call this share one file and do not delete it, so each keeps to a section of
    // its own ("Timing", "Cap"). A new test that reused a section could find keys it expects to be
    // missing.
    const char* root = std::getenv("VT_TEST_ROOT");
    return (fs::path(root ? root : fs::temp_directory_path().string()) / "time.ini").string();
}

TEST(PrintTime, HoursMinutesSecondsMilliseconds)
{
    char buf[64];
    // 3723004 = 1 * 3600000 + 2 * 60000 + 3 * 1000 + 4. The result is the length of the text
    // without its terminating zero.
    EXPECT_EQ(PrintTime(buf, 3723004), 18);
    EXPECT_STREQ(buf, "01 : 02 : 03 . 004");
    PrintTime(buf, 90061001);
    EXPECT_STREQ(buf, "25 : 01 : 01 . 001"); // hours do not wrap at a day
    PrintTime(buf, 0);
    EXPECT_STREQ(buf, "00 : 00 : 00 . 000");
    // The largest DWORD: 1193 h take 4294800000 ms and leave 167295, which is 2 min 47 s 295 ms.
    // The hours grow past two digits and must be treated as unsigned.
    PrintTime(buf, 0xFFFFFFFFu);
    EXPECT_STREQ(buf, "1193 : 02 : 47 . 295");
}

TEST(TimeInIni, SavedAsFourKeysAndReadBack)
{
    const std::string ini = iniPath();
    EXPECT_TRUE(SaveTime("Timing", ini.c_str(), "Exp", 90061001));
    // The default of -1 comes back as 4294967295 when a key is missing, so a key that was not
    // written cannot pass for a stored part.
    EXPECT_EQ(GetPrivateProfileInt("Timing", "ExpHours", -1, ini.c_str()), 25u);
    EXPECT_EQ(GetPrivateProfileInt("Timing", "ExpMinutes", -1, ini.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileInt("Timing", "ExpSeconds", -1, ini.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileInt("Timing", "ExpMilliseconds", -1, ini.c_str()), 1u);

    DWORD value = 0;
    // With 0 as the default, the parts can come only from the file: 25 h + 1 min + 1 s + 1 ms =
    // 90061001. The same number is both returned and stored through the pointer.
    EXPECT_EQ(ReadTime("Timing", ini.c_str(), "Exp", &value, 0), 90061001u);
    EXPECT_EQ(value, 90061001u);
}

TEST(TimeInIni, MissingKeysTakeTheDefaultsParts)
{
    const std::string ini = iniPath();
    ASSERT_TRUE(WritePrivateProfileString("Cap", "CapMinutes", "5", ini.c_str()));
    DWORD value = 0;
    // Default 1 h 2 min 3 s 4 ms; only the minutes are stored.
    EXPECT_EQ(ReadTime("Cap", ini.c_str(), "Cap", &value, 3723004), 3903004u);
    EXPECT_EQ(value, 3903004u);
    // No key in the section starts with "Other", so the default's 1 s 234 ms returns whole. The
    // output pointer may be null when only the result is wanted.
    EXPECT_EQ(ReadTime("Cap", ini.c_str(), "Other", nullptr, 1234), 1234u);
}

TEST(KsGetTime, FormsOfTheLocalTime)
{
    char buf[64];
    // The clock moves between calls, so only the shape is checked. regex_match must cover the
    // whole text, so anything extra at the end fails too.
    EXPECT_TRUE(
        std::regex_match(KsGetTime(buf, sizeof buf, 0), std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3})")));
    EXPECT_TRUE(std::regex_match(KsGetTime(buf, sizeof buf, 1), std::regex(R"(\d{2}:\d{2}:\d{2}\.\d{3})")));
    EXPECT_TRUE(std::regex_match(KsGetTime(buf, sizeof buf, 2), std::regex(R"(\d{4}/\d{2}/\d{2})")));
    EXPECT_TRUE(std::regex_match(KsGetTime(buf, sizeof buf, 2 | 0x8000), std::regex(R"(\d{4}/\d{2}/\d{2}\r\n)")));
    // An unknown form gives an empty string, not a null pointer, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(KsGetTime(buf, sizeof buf, 7), "");
    // The size counts the terminating zero: 5 bytes hold four characters of the cut text.
    KsGetTime(buf, 5, 0);
    EXPECT_EQ(std::string(buf).size(), 4u);
}

TEST(AutomationDates, FromFileTimes)
{
    // An automation date counts days from 1899-12-30, with the time of day as its fraction. Below
    // zero the fraction still runs forward from midnight: -1.25 is day -1 (1899-12-29) at 06:00,
    // not six hours before that day.
    struct Case {
        FILETIME ft;
        double date;
    } cases[] = {
        {fileTimeOf(1900, 1, 1, 12), 2.5},
        {fileTimeOf(1899, 12, 30), 0.0},
        {fileTimeOf(1899, 12, 29, 6), -1.25},
        {fileTimeOf(2000, 2, 29, 18), 36585.75},
        {fileTimeOf(9999, 12, 31), 2958465.0},
        {fileTimeOf(1602, 1, 1), -108840.0},
        // Every day of 1601 is day 0: pure times of day survive.
        {fileTimeOf(1601, 1, 1, 12), 0.5},
        {fileTimeOf(1601, 3, 1, 6), 0.25},
    };
    for (const Case& c : cases) {
        // Starts at a value no case expects, so a call that leaves the output untouched fails.
        double date = 99.0;
        EXPECT_TRUE(KsFileTimeToDate(c.ft, &date)) << c.date;
        EXPECT_NEAR(date, c.date, 1e-9) << c.date;
    }
    // Ticks below a millisecond are kept in the fraction.
    FILETIME ft = fileTimeOf(1900, 1, 1, 12);
    // 5000 ticks are half a millisecond; a day has 864000000000 ticks, so the date grows by about
    // 5.8e-9.
    const uint64_t t = ticksOf(ft) + 5000;
    ft = FILETIME {static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
    double date = 0;
    ASSERT_TRUE(KsFileTimeToDate(ft, &date));
    EXPECT_NEAR(date, 2.5 + 5000.0 / 864000000000.0, 1e-12);

    EXPECT_FALSE(KsFileTimeToDate(fileTimeOf(10000, 1, 1), &date));
    EXPECT_FALSE(KsFileTimeToDate(FILETIME {0xFFFFFFFFu, 0xFFFFFFFFu}, &date));
}

TEST(AutomationDates, ToFileTimes)
{
    FILETIME ft {};
    // Day 0 turns into 1601-01-01 and not 1899-12-30, so a pure time of day comes back as the
    // small file time it began as.
    ASSERT_TRUE(KsDateToFileTime(0.5, &ft));
    EXPECT_EQ(ticksOf(ft), ticksOf(fileTimeOf(1601, 1, 1, 12)));
    ASSERT_TRUE(KsDateToFileTime(2.5, &ft));
    EXPECT_EQ(ticksOf(ft), ticksOf(fileTimeOf(1900, 1, 1, 12)));
    ASSERT_TRUE(KsDateToFileTime(-1.25, &ft));
    EXPECT_EQ(ticksOf(ft), ticksOf(fileTimeOf(1899, 12, 29, 6)));
    ASSERT_TRUE(KsDateToFileTime(36585.0, &ft));
    EXPECT_EQ(ticksOf(ft), ticksOf(fileTimeOf(2000, 2, 29)));
    ASSERT_TRUE(KsDateToFileTime(2958465.5, &ft));
    EXPECT_EQ(ticksOf(ft), ticksOf(fileTimeOf(9999, 12, 31, 12)));

    ft = FILETIME {123, 456};
    // 2958465 is 9999-12-31, and any time on that day is still accepted, as 2958465.5 above shows;
    // the next whole day is refused.
    EXPECT_FALSE(KsDateToFileTime(2958466.0, &ft));
    EXPECT_FALSE(KsDateToFileTime(-657435.0, &ft));
    // NaN compares false with every bound, so a range check written as "below the minimum or above
    // the maximum" would let it through.
    EXPECT_FALSE(KsDateToFileTime(NAN, &ft));
    // Dates before 1601 have no file time.
    EXPECT_FALSE(KsDateToFileTime(-657434.0, &ft));
    EXPECT_FALSE(KsDateToFileTime(-200000.0, &ft));
}

TEST(AutomationDates, RoundTripsKeepTheMillisecond)
{
    // 1899-12-30 is left out because it shares day 0 with 1601 and cannot come back as itself. For
    // the same reason the 1601 entry is on January 1.
    const FILETIME times[] = {
        fileTimeOf(1900, 1, 1, 12),
        fileTimeOf(1970, 1, 1),
        fileTimeOf(2024, 2, 29, 23, 59, 59, 999),
        fileTimeOf(1602, 1, 1, 0, 0, 0, 1),
        fileTimeOf(1899, 12, 1, 7, 30, 15, 250),
        fileTimeOf(9999, 12, 31, 23, 59, 59, 999),
        fileTimeOf(1601, 1, 1, 13, 14, 15, 16),
    };
    for (const FILETIME& ft : times) {
        double date = 0;
        ASSERT_TRUE(KsFileTimeToDate(ft, &date));
        FILETIME back {};
        ASSERT_TRUE(KsDateToFileTime(date, &back)) << date;
        // Exact equality needs the way back to land on whole milliseconds: near day 2958465
        // neighbouring doubles are about 400 ticks (40 us) apart, so single ticks are lost.
        EXPECT_EQ(ticksOf(back), ticksOf(ft)) << date;
    }
}

// ---- The dialog, driven as a user would through the harness responder.

class TimeDialogTest : public ::testing::Test {
protected:
    // The responders capture locals of the test by reference, so none may stay installed once the
    // test is over.
    void TearDown() override { vtsys::harness::setDialogResponder(nullptr); }

    static double get(HWND dialog, int id, UINT msg)
    {
        // Stays -1 when the control does not answer, a value none of the tests expects.
        double v = -1;
        SendDlgItemMessage(dialog, id, msg, 0, reinterpret_cast<LPARAM>(&v));
        return v;
    }
    // A user's finished edit: the value goes in and the control reports
    // the end of the edit.
    static void enter(HWND dialog, int id, double value)
    {
        // The value must be in place before the notification, because the dialog works out the
        // limits of the smaller parts from it.
        SendDlgItemMessage(dialog, id, kSetValue, 0, reinterpret_cast<LPARAM>(&value));
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, 6), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
};

TEST_F(TimeDialogTest, OpensWithTheRecordsParts)
{
    KSTIMEINTERVAL rec {3723004, 0, 36000000};
    double h = -1, m = -1, s = -1, ms = -1;
    // The responder runs inside SelectTime and has to end the dialog itself with OK or Cancel. The
    // checks wait until SelectTime has returned; the -1 starting values show up if the responder
    // never ran.
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        h = get(dialog, IDC_TIME_HOURS, kGetValue);
        m = get(dialog, IDC_TIME_MINUTES, kGetValue);
        s = get(dialog, IDC_TIME_SECONDS, kGetValue);
        ms = get(dialog, IDC_TIME_MILLISECONDS, kGetValue);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_FALSE(SelectTime(nullptr, &rec));
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(ms, 4);
    EXPECT_EQ(rec.dwTime, 3723004u); // cancel leaves the record alone
}

TEST_F(TimeDialogTest, LimitsFollowTheLargerParts)
{
    // The record holds the time, its minimum and its maximum in milliseconds; 90000 is 1 min 30 s.
    KSTIMEINTERVAL rec {0, 0, 90000};
    double secondsMin = -1, secondsMax = -1, minutesMax = -1, msMaxAtTop = -1, secondsMaxAfter = -1;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        minutesMax = get(dialog, IDC_TIME_MINUTES, kGetMax);
        enter(dialog, IDC_TIME_MINUTES, 1);
        secondsMin = get(dialog, IDC_TIME_SECONDS, kGetMin);
        secondsMax = get(dialog, IDC_TIME_SECONDS, kGetMax);
        enter(dialog, IDC_TIME_SECONDS, 45); // clamped to 30
        // At 1 min 30 s the maximum is used up, so no milliseconds are left to choose.
        msMaxAtTop = get(dialog, IDC_TIME_MILLISECONDS, kGetMax);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_TRUE(SelectTime(nullptr, &rec));
    EXPECT_EQ(minutesMax, 1);
    EXPECT_EQ(secondsMin, 0);
    EXPECT_EQ(secondsMax, 30);
    EXPECT_EQ(msMaxAtTop, 0);
    EXPECT_EQ(rec.dwTime, 90000u);

    // Back at 0 minutes the seconds range over the whole minute again.
    rec = KSTIMEINTERVAL {60000, 0, 90000};
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        enter(dialog, IDC_TIME_MINUTES, 0);
        secondsMaxAfter = get(dialog, IDC_TIME_SECONDS, kGetMax);
        enter(dialog, IDC_TIME_SECONDS, 12);
        // The fraction is cut off, not rounded: 12 s + 345 ms = 12345.
        enter(dialog, IDC_TIME_MILLISECONDS, 345.9);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_TRUE(SelectTime(nullptr, &rec));
    EXPECT_EQ(secondsMaxAfter, 59);
    EXPECT_EQ(rec.dwTime, 12345u);
}

// A click on a field's up button steps it, and the fields after it follow.
TEST_F(TimeDialogTest, SpinButtonStepMovesTheLimits)
{
    KSTIMEINTERVAL rec {0, 0, 90000};
    double secondsMaxBefore = -1, secondsMaxAfter = -1, minutes = -1;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        secondsMaxBefore = get(dialog, IDC_TIME_SECONDS, kGetMax);
        HWND field = GetDlgItem(dialog, IDC_TIME_MINUTES);
        RECT rc {};
        GetClientRect(field, &rc);
        // The test sends no WM_COMMAND of its own here, so the limits move only if the field
        // itself reports the step to the dialog.
        SendMessage(field, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.right - 2, 1)); // the up half
        SendMessage(field, WM_LBUTTONUP, 0, MAKELPARAM(rc.right - 2, 1));
        minutes = get(dialog, IDC_TIME_MINUTES, kGetValue);
        secondsMaxAfter = get(dialog, IDC_TIME_SECONDS, kGetMax);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_FALSE(SelectTime(nullptr, &rec));
    EXPECT_EQ(secondsMaxBefore, 59);
    EXPECT_EQ(minutes, 1);
    EXPECT_EQ(secondsMaxAfter, 30);
}

TEST_F(TimeDialogTest, MinimumRaisesTheSmallerParts)
{
    // Minimum 1 h 30 min: at one hour the minutes start at 30.
    KSTIMEINTERVAL rec {0, 5400000, 7200000};
    double minutesMin = -1, minutes = -1;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        minutesMin = get(dialog, IDC_TIME_MINUTES, kGetMin);
        // The record's 0 lies below the minimum, so the dialog must already open at 1 h 30 min; OK
        // with nothing edited then stores 5400000.
        minutes = get(dialog, IDC_TIME_MINUTES, kGetValue);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    EXPECT_TRUE(SelectTime(nullptr, &rec));
    EXPECT_EQ(minutesMin, 30);
    EXPECT_EQ(minutes, 30);
    EXPECT_EQ(rec.dwTime, 5400000u);
}

} // namespace
