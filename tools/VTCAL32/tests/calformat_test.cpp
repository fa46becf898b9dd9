// The text of calibration files: sections read as the program's profile
// functions read them (those functions are the oracle), numbers read and
// written by the C rules, and calibrations through a write and a read with
// every field kept.
#include "calformat.h"

#include "vtsys/winbase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace calformattest {
namespace {

// The process id in the name keeps two runs of the tests at the same time from writing to each
// other's file. The caller deletes the file.
std::string scratchFile(const char* name)
{
    return "/tmp/vtcal32-calformat-" + std::to_string(getpid()) + "-" + name;
}

// Gives the oracle's answer for one key. `size` goes straight to the profile function, so a value
// too long for the buffer is cut there as the program would see it. The string is built from the
// returned count, not up to a terminator, and the 0x7f filling would show up if that count ran
// past what was written. With "" as the default, a missing key and an empty value look the same.
std::string profileValue(const std::string& path, const char* section, const char* key, DWORD size)
{
    std::vector<char> buffer(size, '\x7f');
    const DWORD n = GetPrivateProfileString(section, key, "", buffer.data(), size, path.c_str());
    return std::string(buffer.data(), n);
}

// Files of every rule the reader must share with the profile functions:
// case, blanks, comments, quotes, duplicate sections and keys, CRLF, a
// byte-order mark, keys before the first section, a header without its
// bracket, values longer than the buffer.
TEST(CalibrationFileText, SectionsReadAsTheProfileFunctionsReadThem)
{
    const std::vector<std::string> files = {
        "[SPATIAL]\nCalibName=A\nPixPerUnit=2, 3\n",
        "\xEF\xBB\xBF[spatial]\r\ncalibname = \"  padded \"\r\nPIXPERUNIT\t=\t4 5\r\n",
        "PixPerUnit=9 9\n[Spatial1]\n; CalibName=comment\nCalibName=first\nCalibName=second\n"
        "[SPATIAL1]\nCalibName=later section\n[SPATIAL2\nCalibName='quoted'\nUnitName=\"half\n",
        "[ SPATIAL3 ]\nOrigin\nAngleOffset=\nUnitName==x=y\n  CalibName  =  a b  \n",
        "[SPATIAL]\nPixPerUnit=" + std::string(200, '7') + "\nCalibName=" + std::string(300, 'n') + "\n",
        "[SPATIAL]\r\nUnitName=\xC2\xB5m\r\n[]\r\nx=1\r\n",
    };
    // The names differ in case from some headers on purpose. The empty name asks for the section
    // under "[]", where `x` is the only key, while "Missing" and "none" match nothing and must
    // give the default.
    const char* sections[] = {"SPATIAL", "spatial1", "SPATIAL2", "SPATIAL3", "", "Missing"};
    const char* keys[] = {"CalibName", "UnitName", "PixPerUnit", "Origin", "AngleOffset", "x", "none"};
    const std::string path = scratchFile("oracle.cal");
    for (size_t f = 0; f < files.size(); ++f) {
        {
            // The inner block closes the stream, so the whole text is on disk before the profile
            // functions open the path. Binary mode keeps the line ends exactly as the table spells
            // them.
            std::ofstream out(path, std::ios::binary);
            out << files[f];
        }
        const vtcal::ProfileText text(files[f]);
        // Six files, six sections, seven keys and three sizes make 756 comparisons. The value of
        // 200 digits and the name of 300 letters overflow the buffers of 64 and 128 but fit in
        // 1024, so both the cut and the whole value are compared.
        for (const char* s : sections)
            for (const char* k : keys)
                for (DWORD size : {64u, 128u, 1024u}) {
                    SCOPED_TRACE("file " + std::to_string(f) + " [" + s + "] " + k + " size " + std::to_string(size));
                    EXPECT_EQ(text.value(s, k, size), profileValue(path, s, k, size));
                }
    }
    std::remove(path.c_str());
}

TEST(CalibrationFileText, NumbersAreTakenWholeOrNotAtAll)
{
    // `count` is how many numbers are asked for. `a` and `b` are looked at only when `read` is
    // true, and `b` only when two numbers are asked for.
    struct Case {
        const char* text;
        int count;
        bool read;
        double a, b;
    };
    // Blanks, tabs and commas separate numbers in runs of any mix, and a comma is never a decimal
    // point: "2,5 3" gives 2 and 5, with the 3 left over. Text after the last number asked for is
    // ignored, as in "7 junk", but letters joined to a number spoil it, as in "2.5abc". Hex, nan,
    // inf and values too large for a double, such as 1e999, are refused although strtod knows
    // those forms.
    const Case cases[] = {
        {"2.5 3", 2, true, 2.5, 3},
        {"2.5,3", 2, true, 2.5, 3},
        {"2.5, 3", 2, true, 2.5, 3},
        {" \t,2.5,,\t3, 99", 2, true, 2.5, 3},
        {"+1e3 -0.125", 2, true, 1000, -0.125},
        {"2.5", 2, false, 0, 0},
        {"", 1, false, 0, 0},
        {"2.5abc, 3", 2, false, 0, 0},
        {"2,5 3", 2, true, 2, 5},
        {"0x10, 1", 2, false, 0, 0},
        {"nan 1", 2, false, 0, 0},
        {"inf", 1, false, 0, 0},
        {"1e999", 1, false, 0, 0},
        {"twelve", 1, false, 0, 0},
        {"7 junk", 1, true, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v[2] = {0, 0};
        EXPECT_EQ(vtcal::ParseNumbers(c.text, v, c.count), c.read);
        if (c.read) {
            EXPECT_EQ(v[0], c.a);
            if (c.count > 1) {
                EXPECT_EQ(v[1], c.b);
            }
        }
    }
}

// Six decimals as C's "%f" writes them when they hold the value, else a
// text that strtod reads back as the same double.
TEST(CalibrationFileText, NumbersAreWrittenSoTheyReadBackTheSame)
{
    // The values cover both sides of the rule: 123456.75 survives "%f" as 123456.750000, while 1/3
    // loses digits and 1e-7 becomes 0.000000, so those two need another form.
    const double values[] = {2, 0.5, -0.25, 0, 123456.75, 1.0 / 3, 1e-7, 2.5e-12, 1e300, -4.0 / 7, 63.43494882292201};
    for (double v : values) {
        const std::string text = vtcal::FormatNumber(v);
        SCOPED_TRACE(text);
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), v);
        EXPECT_LT(text.size(), 64u) << "fits the reader's buffer";
        // 1e300 takes 301 digits before the point and seven characters after them, 308 in all, so
        // a buffer of 64 would cut the text that the next check relies on.
        char fixed[512];
        std::snprintf(fixed, sizeof fixed, "%f", v);
        // Both conditions matter: "%f" writes 1e300 so that it reads back the same, but the text
        // is too long for the reader, so the plain form is not demanded there.
        if (std::strtod(fixed, nullptr) == v && std::strlen(fixed) < 64) {
            EXPECT_EQ(text, fixed);
        }
    }
}

// A calibration's fields as plain values, so that what went into a handle can be compared with
// what comes out. Index 0 and 1 of the arrays are the axis numbers passed to the library.
struct Cal {
    std::string name, unit;
    double ppu[2], origin[2], angle;
};

// Builds a library calibration from plain values. The caller owns the handle and must release it
// with OpxCalFreeSpatial.
OPXCAL make(const Cal& c)
{
    OPXCAL h = OpxCalCreateSpatial();
    // Setters and getters share one pointer parameter that is not const, so the text needs a cast
    // here and the numbers below are copied into locals first.
    OpxCalSpatialAttr(h, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(c.name.c_str()));
    OpxCalSpatialAttr(h, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(c.unit.c_str()));
    for (int axis = 0; axis < 2; ++axis) {
        double p = c.ppu[axis], o = c.origin[axis];
        OpxCalSpatialAttr(h, OPXCAL_SP_SET_PIXELS_PER_UNIT, axis, 0, &p);
        OpxCalSpatialAttr(h, OPXCAL_SP_SET_ORIGIN, axis, 0, &o);
    }
    double a = c.angle;
    OpxCalSpatialAttr(h, OPXCAL_SP_SET_ANGLE, 0, 0, &a);
    return h;
}

// The reverse of `make`: it asks the library for each field and leaves the handle open. One text
// buffer serves twice, so the name has to be copied into its string before the unit is fetched.
Cal read(OPXCAL h)
{
    Cal c {};
    char text[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(h, OPXCAL_SP_NAME, 0, 0, text);
    c.name = text;
    OpxCalSpatialAttr(h, OPXCAL_SP_UNIT, 0, 0, text);
    c.unit = text;
    for (int axis = 0; axis < 2; ++axis) {
        OpxCalSpatialAttr(h, OPXCAL_SP_PIXELS_PER_UNIT, axis, 0, &c.ppu[axis]);
        OpxCalSpatialAttr(h, OPXCAL_SP_ORIGIN, axis, 0, &c.origin[axis]);
    }
    OpxCalSpatialAttr(h, OPXCAL_SP_ANGLE, 0, 0, &c.angle);
    return c;
}

// Fifty calibrations of awkward names and units, angles and origins,
// written and read: every field as it was, flags as written.
TEST(CalibrationFileText, FiftyCalibrationsKeepEveryField)
{
    const char* names[] = {"Obj10", "  blanks at the ends ", "\"quoted\"", "a=b; [c]", "\xE7\xA9\xBA\xE9\x96\x93 10",
        "'single'", "tab\tinside"};
    const char* units[] = {"\xC2\xB5m", "um", "mm", "in", "\xC3\x85ngstr\xC3\xB6m", "px"};
    std::vector<Cal> cals;
    std::vector<vtcal::SpatialOut> out;
    for (int i = 0; i < 50; ++i) {
        // The number added to each name makes it unique. Pixels per unit stay above 0 over the
        // whole range: for i = 0 they are 0.5 and 1, for i = 49 about 16.83 and 0.02. The angle
        // runs from -180 to 177.7, and the thirds and ninths have no short decimal form, which
        // tests the digits written.
        Cal c {std::string(names[i % 7]) + " " + std::to_string(i), units[i % 6], {0.5 + i / 3.0, 1.0 / (i + 1)},
            {i * 7.25 - 100, -i / 9.0}, i * 7.3 - 180};
        cals.push_back(c);
        // Only index 17 is the system calibration, and every third one from 0 is a reference. The
        // handles stay open in `out` because two more texts are written from them below.
        out.push_back({make(c), i == 17, i % 3 == 0});
    }
    const std::string text = vtcal::SpatialSectionsText(out, false, 0);
    const vtcal::SpatialFile file = vtcal::ReadSpatialSections(text);
    EXPECT_FALSE(file.single);
    ASSERT_EQ(file.sections.size(), 50u);
    EXPECT_TRUE(file.problems.empty());
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        const vtcal::SpatialSection& s = file.sections[size_t(i)];
        // Sections are numbered from 1, so index 17 is read from [SPATIAL18].
        EXPECT_EQ(s.section, "SPATIAL" + std::to_string(i + 1));
        EXPECT_EQ(s.system, i == 17 ? 1 : 0);
        EXPECT_EQ(s.reference, i % 3 == 0 ? 1 : 0);
        OPXCAL h = OpxCalCreateSpatial();
        // A new calibration for each section, so no field can be left over from the one before.
        // The null means that no list of problems is wanted.
        vtcal::ApplySection(h, s, nullptr);
        const Cal got = read(h), want = cals[size_t(i)];
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.unit, want.unit);
        for (int axis = 0; axis < 2; ++axis) {
            // The doubles are compared exactly, so a single digit too few in the file would fail
            // here.
            EXPECT_EQ(got.ppu[axis], want.ppu[axis]);
            EXPECT_EQ(got.origin[axis], want.origin[axis]);
        }
        EXPECT_EQ(got.angle, want.angle);
        OpxCalFreeSpatial(h);
    }
    // The writer's flags: no names, no system mark; the single section.
    const vtcal::SpatialFile flagged
        = vtcal::ReadSpatialSections(vtcal::SpatialSectionsText(out, false, vtcal::kNoNames | vtcal::kNoSystem));
    ASSERT_EQ(flagged.sections.size(), 50u);
    EXPECT_FALSE(flagged.sections[0].hasName);
    EXPECT_EQ(flagged.sections[17].system, 0);
    const vtcal::SpatialFile single = vtcal::ReadSpatialSections(vtcal::SpatialSectionsText(out, true, 0));
    EXPECT_TRUE(single.single);
    // All fifty calibrations are handed over, yet the single form writes one section, named
    // without a number.
    ASSERT_EQ(single.sections.size(), 1u);
    EXPECT_EQ(single.sections[0].section, "SPATIAL");
    for (const vtcal::SpatialOut& o : out)
        OpxCalFreeSpatial(o.calibration);
    EXPECT_EQ(vtcal::SpatialSectionsText({}, false, 0), "") << "nothing to write";
}

// Damaged and odd files: what is read, what is left to the calibration
// library, and the words for what could not be used.
TEST(CalibrationFileText, BadSectionsKeepWhatCanBeReadAndSayTheRest)
{
    struct Case {
        const char* name;
        std::string text;
        size_t sections;
        bool single;
        double ppuX;       // after ApplySection on a new calibration
        std::string name0; // the first calibration's name after ApplySection
        size_t problems;   // lines said
        const char* words; // in the first line, "" for none
    };
    const std::string longName(300, 'N');
    // Numbering stops at the first gap, so [SPATIAL3] is not reached without [SPATIAL2]. A plain
    // [SPATIAL] takes the first place and [SPATIAL2] follows it. An empty PixPerUnit makes the
    // section count as absent, even with a name in it. Numbers that cannot be used leave the new
    // calibration's 1 in place, and a name of 300 letters is cut to 127.
    const Case cases[] = {
        {"NoSpatialSection", "[INTENSITY1]\nCalibName=x\n", 0, false, 1, "", 0, ""},
        {"NumberedOneAndThree", "[SPATIAL1]\nPixPerUnit=2 2\n[SPATIAL3]\nPixPerUnit=3 3\n", 1, false, 2, "", 0, ""},
        {"SingleThenTwo", "[SPATIAL]\nPixPerUnit=2 2\nCalibName=A\n[SPATIAL2]\nPixPerUnit=3 3\n", 2, true, 2, "A", 0,
            ""},
        {"EmptyPixPerUnitIsNoSection", "[SPATIAL1]\nPixPerUnit=\nCalibName=A\n", 0, false, 1, "", 0, ""},
        {"MissingKeys", "[SPATIAL1]\nPixPerUnit=4, 4\n", 1, false, 4, "", 0, ""},
        {"OneNumber", "[SPATIAL1]\nPixPerUnit=2.5\n", 1, false, 1, "", 1, "PixPerUnit \"2.5\" is not two numbers"},
        {"LettersInNumbers", "[SPATIAL1]\nPixPerUnit=2.5q, 3\nOrigin=1, x\nAngleOffset=north\n", 1, false, 1, "", 3,
            "[SPATIAL1] PixPerUnit \"2.5q, 3\""},
        {"ZeroPixelsPerUnit", "[SPATIAL1]\nPixPerUnit=0, 0\n", 1, false, 1, "", 2, "is not above 0"},
        {"EmptyName", "[SPATIAL1]\nPixPerUnit=1 1\nCalibName=\n", 1, false, 1, "", 0, ""},
        {"LongName", "[SPATIAL1]\nPixPerUnit=1 1\nCalibName=" + longName + "\n", 1, false, 1, std::string(127, 'N'), 0,
            ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not const, because ApplySection adds its own lines to the reader's list; the count
        // checked at the end covers both.
        vtcal::SpatialFile file = vtcal::ReadSpatialSections(c.text);
        EXPECT_EQ(file.sections.size(), c.sections);
        EXPECT_EQ(file.single, c.single);
        // Without a section there is nothing to apply, so `ppuX` and `name0` go unused in those
        // rows.
        if (!file.sections.empty()) {
            OPXCAL h = OpxCalCreateSpatial();
            vtcal::ApplySection(h, file.sections[0], &file.problems);
            const Cal got = read(h);
            EXPECT_EQ(got.ppu[0], c.ppuX);
            EXPECT_EQ(got.name, c.name0);
            OpxCalFreeSpatial(h);
        }
        EXPECT_EQ(file.problems.size(), c.problems);
        if (*c.words && !file.problems.empty()) {
            EXPECT_NE(file.problems[0].find(c.words), std::string::npos) << file.problems[0];
        }
    }
}

// 10,000 calibrations in one file are read in one pass.
TEST(CalibrationFileText, TenThousandCalibrationsAreReadInOnePass)
{
    std::string text;
    for (int i = 1; i <= 10000; ++i)
        text += "[SPATIAL" + std::to_string(i) + "]\r\nCalibName=c" + std::to_string(i)
            + "\r\nUnitName=um\r\nPixPerUnit=" + std::to_string(i)
            + ", 2\r\nOrigin=0, 0\r\nAngleOffset=0\r\nSystemCal=0\r\nReferenceCal=1\r\n";
    // The clock starts after the text is built, so only the reading is timed.
    const auto start = std::chrono::steady_clock::now();
    const vtcal::SpatialFile file = vtcal::ReadSpatialSections(text);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // This has to stop the test on failure, since back() on an empty list is undefined.
    ASSERT_EQ(file.sections.size(), 10000u);
    EXPECT_EQ(file.sections.back().name, "c10000");
    EXPECT_EQ(file.sections.back().pixelsPerUnit[0], 10000);
    EXPECT_LT(ms, 2000) << "linear in the file, not quadratic";
}

} // namespace
} // namespace calformattest
