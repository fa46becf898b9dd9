// The intensity sections of calibration files: calibrations of every type
// through a write and a read with every field kept (Python's configparser
// reading the text on its own), and damaged sections read with what could
// not be used named.
#include "icalformat.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace icalformattest {
namespace {

// The process id in the path keeps two runs of the tests at the same time from writing over each
// other's files. Within one run the same name gives the same path, so the code that writes a file
// also removes it.
std::string scratchFile(const char* name)
{
    return "/tmp/vtcal32-icalformat-" + std::to_string(getpid()) + "-" + name;
}

// Writes the script to a scratch file, runs it through the shell and returns all it printed.
// Standard error is merged in by 2>&1, so a Python traceback lands in the returned text and shows
// up in the comparison that fails. The exit status is not looked at; if popen fails the result is
// an empty string.
std::string python(const std::string& script)
{
    const std::string file = scratchFile("oracle.py");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before popen starts the interpreter. A named stream could still hold the script in its
    // buffer by then.
    std::ofstream(file) << script;
    std::string out;
    if (FILE* p = popen(("/usr/bin/python3 " + file + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        // fread gives 0 at the end of the output, which ends the loop. The count n is needed
        // because the buffer has no terminating zero.
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    std::remove(file.c_str());
    return out;
}

// The calibration of number i of three types in turn, with values that
// are not short decimals (thirds, logarithms), so that a save that rounds
// them is seen.
vtcal::IntensityRecord sample(int i)
{
    vtcal::IntensityRecord v;
    v.type = i % 3;
    // Numbers divisible by 7, 0 among them, get a name with two-byte UTF-8 characters, so both
    // plain and non-ASCII names pass through the file.
    v.name = "Calibration " + std::to_string(i) + (i % 7 == 0 ? " \xC3\xA9t\xC3\xA9" : "");
    v.unit = i % 2 ? "OD" : "\xC2\xB5g/cm\xC2\xB2";
    // The minus applies to the int, so number 0 gives 0.0 and not a negative zero. Number 1 gives
    // -0.333..., which only comes back equal if enough digits are written.
    v.low = -i / 3.0;
    v.high = 255 + i / 7.0;
    v.black = i / 9.0;
    v.incident = 200 + std::sqrt(i + 2.0);
    // Type 0, the type whose FitMode is checked, has i divisible by 3 and so gets 1 or 4 here.
    // Neither is the 2 that a missing key reads as, so a lost FitMode cannot pass unnoticed.
    v.fitMode = 1 + i % 6;
    v.flags = i % 4;
    static const int kClasses[] = {1, 4, 5, 6, 8, 9};
    v.imageClass = kClasses[i % 6];
    // Two to six points, their inputs 85 apart and shifted by i: number 3 has five points, at 3,
    // 88, 173, 258 and 343.
    for (int p = 0; p < 2 + i % 5; ++p)
        v.points.emplace_back(p * 255.0 / 3 + i, std::log10(1 + p + i / 11.0));
    // A response table holds its number of samples.
    if (v.type == 2)
        for (int s = 0; s < 16 + i; ++s)
            v.table.push_back(std::log(1 + s / 3.0) * (i + 1) - 1e-3 * s);
    // This must follow the filling of the table, whose size it takes: number 2 has 18 samples. The
    // other types get a count that depends on i alone, such as 19 for number 3.
    v.sampleCount = v.type == 2 ? static_cast<int>(v.table.size()) : 4 + i * 5;
    return v;
}

// Builds a library calibration from a record, one attribute call per field. The caller owns the
// handle and releases it with OpxCalFreeIntensity. Points are set for each type, also for those
// that do not write them, so the test can see that such fields stay out of the file.
OPXCAL make(const vtcal::IntensityRecord& v)
{
    OPXCAL cal = OpxCalCreateIntensity();
    double d = 0;
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_NAME, 0, 0, const_cast<char*>(v.name.c_str()));
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_UNIT, 0, 0, const_cast<char*>(v.unit.c_str()));
    // The attribute call takes a pointer that is not const, while v is const. The assignment
    // yields d itself, so its address can be passed on; the next call overwrites d with its own
    // value.
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_LOW, 0, 0, &(d = v.low));
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_HIGH, 0, 0, &(d = v.high));
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_BLACK, 0, 0, &(d = v.black));
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_INCIDENT, 0, 0, &(d = v.incident));
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_FIT, v.fitMode, 0, nullptr);
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_FLAGS, v.flags, 0, nullptr);
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_CLASS, v.imageClass, 0, nullptr);
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_SAMPLE_COUNT, v.sampleCount, 0, nullptr);
    // Points are passed as one run of doubles, input then output: (0,1) and (85,2) become 0, 1,
    // 85, 2.
    std::vector<double> flat;
    for (const auto& [in, out] : v.points) {
        flat.push_back(in);
        flat.push_back(out);
    }
    // The count is the number of pairs, not of doubles: two points mean a count of 2 with four
    // doubles behind the pointer.
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_POINTS, static_cast<LONG>(v.points.size()), 0, flat.data());
    if (!v.table.empty())
        OpxCalIntensityAttr(
            cal, OPXCAL_IN_SET_TABLE, static_cast<LONG>(v.table.size()), 0, const_cast<double*>(v.table.data()));
    // The type is the last thing set, so no other attribute call comes after it.
    OpxCalIntensityAttr(cal, OPXCAL_IN_SET_TYPE, v.type, 0, nullptr);
    return cal;
}

// What a new calibration of the library holds.
vtcal::IntensityRecord fresh()
{
    OPXCAL cal = OpxCalCreateIntensity();
    vtcal::IntensityRecord v;
    // EXPECT and not ASSERT, because ASSERT returns without a value and so only compiles in
    // functions that return void.
    EXPECT_TRUE(vtcal::ReadIntensityValues(cal, v));
    OpxCalFreeIntensity(cal);
    return v;
}

// The sections of `text` read into new calibrations of the library.
std::vector<vtcal::IntensityRecord> readBack(const std::string& text, std::vector<std::string>* problems = nullptr)
{
    vtcal::IntensityFile file = vtcal::ReadIntensitySections(text);
    std::vector<vtcal::IntensityRecord> out;
    for (const vtcal::IntensitySection& s : file.sections) {
        // Each section gets a calibration of its own, so a field it lacks shows the library's
        // default and not what the section before it left behind.
        OPXCAL cal = OpxCalCreateIntensity();
        // Applying a section adds to the same list that the parser filled. The list is therefore
        // complete only after the loop, which is where it is handed to the caller.
        vtcal::ApplyIntensitySection(cal, s, &file.problems);
        vtcal::IntensityRecord v;
        EXPECT_TRUE(vtcal::ReadIntensityValues(cal, v));
        out.push_back(v);
        OpxCalFreeIntensity(cal);
    }
    if (problems)
        *problems = file.problems;
    return out;
}

// Fifty calibrations, the three types in turn: every field that the type
// writes comes back exactly; the fields a type does not write are those of
// a new calibration.
TEST(IntensityFileText, FiftyCalibrationsOfTheThreeTypesKeepEveryField)
{
    std::vector<vtcal::IntensityOut> out;
    std::vector<OPXCAL> made;
    for (int i = 0; i < 50; ++i) {
        made.push_back(make(sample(i)));
        vtcal::IntensityOut o;
        // The values to write are taken from the library's calibration and not from sample(i), so
        // the setters, the reading of values, the writer and the reader all lie on the path that
        // is compared.
        ASSERT_TRUE(vtcal::ReadIntensityValues(made.back(), o.values));
        // Number 3 is the only system calibration, and the reference ones are 0, 5, 10 and so on.
        // No calibration has both marks, so a mix-up of the two would be seen.
        o.system = i == 3;
        o.reference = i % 5 == 0;
        out.push_back(o);
    }
    const std::string text = vtcal::IntensitySectionsText(out, false, 0);
    std::vector<std::string> problems;
    const std::vector<vtcal::IntensityRecord> back = readBack(text, &problems);
    // The part after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(back.size(), 50u);
    const vtcal::IntensityRecord def = fresh();
    // The text is parsed a second time because readBack returns only the records, while the system
    // and reference marks belong to the sections.
    const vtcal::IntensityFile file = vtcal::ReadIntensitySections(text);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE("calibration " + std::to_string(i));
        // sample() depends on nothing but i, so calling it again gives the values that were
        // written. The doubles below are compared with EXPECT_EQ, without tolerance: a value
        // rounded on its way through the text fails.
        const vtcal::IntensityRecord want = sample(i);
        const vtcal::IntensityRecord& got = back[i];
        EXPECT_EQ(got.type, want.type);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.unit, want.unit);
        EXPECT_EQ(got.low, want.low);
        EXPECT_EQ(got.high, want.high);
        EXPECT_EQ(got.imageClass, want.imageClass);
        EXPECT_EQ(got.sampleCount, want.sampleCount);
        EXPECT_EQ(got.black, want.type == 1 ? want.black : def.black);
        EXPECT_EQ(got.incident, want.type == 1 ? want.incident : def.incident);
        EXPECT_EQ(got.fitMode, want.type == 0 ? want.fitMode : 2) << "a missing FitMode reads as 2";
        EXPECT_EQ(got.flags, want.type == 0 ? want.flags : 0);
        EXPECT_EQ(got.points, want.type == 0 ? want.points : def.points);
        // For types 0 and 1 the wanted table is empty, so this also checks that they do not gain
        // one.
        EXPECT_EQ(got.table, want.table) << "the table of a response table, exactly";
        EXPECT_EQ(file.sections[i].system, i == 3 ? 1 : 0);
        EXPECT_EQ(file.sections[i].reference, i % 5 == 0 ? 1 : 0);
    }
    for (OPXCAL cal : made)
        OpxCalFreeIntensity(cal);
}

// A table of 256 samples of about ten characters each: Response lines of
// under 100 characters and a value, each value after one blank; read back the same 256 values and
// type 2; Python's configparser finds the same values in the text as
// Python computes them.
TEST(IntensityFileText, AResponseTableOf256SamplesComesBackExactly)
{
    vtcal::IntensityOut o;
    o.values.type = 2;
    o.values.name = "table";
    o.values.sampleCount = 256;
    char digits[64];
    for (int s = 0; s < 256; ++s) {
        // Each sample is rounded to nine decimals and parsed back, so the table holds the double
        // nearest to a short decimal. The Python script below rounds in the same way, which lets
        // it compare for equality.
        std::snprintf(digits, sizeof digits, "%.9f", std::log10(1.0 + s) * 0.9);
        o.values.table.push_back(std::strtod(digits, nullptr));
    }
    const std::string text = vtcal::IntensitySectionsText({o}, true, 0);
    int lines = 0;
    // The line break in the search text limits the matches to keys at the start of a line. Going
    // on from at + 1 leaves the current match behind.
    for (size_t at = text.find("\r\nResponse"); at != std::string::npos; at = text.find("\r\nResponse", at + 1)) {
        ++lines;
        const size_t eq = text.find('=', at);
        EXPECT_EQ(text[eq + 1], ' ') << "each value after one blank";
        // A line of 99 characters may still take one more sample. With its blank and eleven
        // characters, such as 0.270926996, that makes 111, just under the limit of 112.
        EXPECT_LT(text.find("\r\n", eq) - eq - 1, 100u + 12) << "lines end once they reach 100 characters";
    }
    // At 12 characters a sample, nine samples pass 100 characters (9 x 12 = 108), so 256 samples
    // need about 29 lines. The bounds leave room for shorter numbers but rule out one endless line
    // or a line for each sample.
    EXPECT_GE(lines, 9);
    EXPECT_LE(lines, 32);
    std::vector<std::string> problems;
    const auto back = readBack(text, &problems);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].type, 2);
    EXPECT_EQ(back[0].table, o.values.table);
    EXPECT_TRUE(problems.empty());

    const std::string file = scratchFile("table.cal");
    std::ofstream(file, std::ios::binary) << text;
    // configparser turns keys into lower case but leaves section names alone, hence 'response1'
    // beside 'INTENSITY'. The script counts from Response1 up to the first number that is missing.
    const std::string said = python("import configparser, math\n"
                                    "c = configparser.ConfigParser(interpolation=None)\n"
                                    "c.read('"
        + file
        + "', encoding='utf-8')\n"
          "s = c['INTENSITY']\n"
          "v = []\n"
          "i = 1\n"
          "while 'response%d' % i in s:\n"
          "    v += [float(t) for t in s['response%d' % i].split()]\n"
          "    i += 1\n"
          "want = [float('%.9f' % (math.log10(1.0 + k) * 0.9)) for k in range(256)]\n"
          "print(s['type'], s['numsamples'], len(v), v == want)\n");
    // In order: the Type and NumSamples texts, the number of samples found on the Response lines,
    // and whether they all equal Python's own. A Python error message would also end up here and
    // fail the comparison.
    EXPECT_EQ(said, "2 256 256 True\n");
    std::remove(file.c_str());
}

// Damaged and odd sections: what is kept, and what is named as not used.
TEST(IntensityFileText, DamagedSectionsKeepDefaultsAndSayWhatWasNotUsed)
{
    const vtcal::IntensityRecord def = fresh();
    std::string longTable = "[INTENSITY]\r\nImageClass=1\r\nType=0\r\n";
    for (int line = 0; line < 50; ++line) {
        longTable += "Response" + std::to_string(line + 1) + "=";
        // Each value is its own index in the table: the second line starts at 100 and the last
        // value is 4999. That lets the TableCut case tell which samples were kept.
        for (int k = 0; k < 100; ++k)
            longTable += " " + std::to_string(line * 100 + k);
        longTable += "\r\n";
    }
    struct Case {
        const char* name;
        std::string text;
        size_t sections;
        // Gets the first calibration only; a case with two sections is checked by their number
        // alone.
        std::function<void(const vtcal::IntensityRecord&)> check;
        const char* said; // a part of the problems, "" for none
    };
    const std::vector<Case> cases = {
        {"OneResponseValue", "[INTENSITY]\r\nImageClass=1\r\nType=1\r\nResponse1= 0.5\r\n", 1,
            [&](const vtcal::IntensityRecord& v) {
                // The type stays 1 as written: a single value does not make a response table,
                // while the cases with a usable table below end as type 2.
                EXPECT_EQ(v.type, 1);
                EXPECT_EQ(v.table, def.table);
            },
            "a response table of one value is not used"},
        {"PointMissing",
            "[INTENSITY]\r\nImageClass=1\r\nType=0\r\nNumPoints=3\r\nPoint0=0,0\r\nPoint1=10,1\r\nPoint3=30,3\r\n", 1,
            [&](const vtcal::IntensityRecord& v) { EXPECT_EQ(v.points, def.points); }, "Point2 is missing"},
        {"LettersInNumbers", "[INTENSITY]\r\nImageClass=1\r\nType=1\r\nInputRange=0,25x5\r\nBlackIncident=1,2\r\n", 1,
            [&](const vtcal::IntensityRecord& v) {
                // One unreadable number leaves both ends of the range at their defaults. The
                // BlackIncident line after it is still read.
                EXPECT_EQ(v.low, def.low);
                EXPECT_EQ(v.high, def.high);
                EXPECT_EQ(v.black, 1);
                EXPECT_EQ(v.incident, 2);
            },
            "InputRange \"0,25x5\" is not two numbers"},
        {"LettersInTheSamples", "[INTENSITY]\r\nImageClass=1\r\nNumSamples=2O\r\n", 1,
            [&](const vtcal::IntensityRecord& v) { EXPECT_EQ(v.sampleCount, def.sampleCount); },
            "NumSamples \"2O\" is not a whole number"},
        {"LongName", "[INTENSITY]\r\nImageClass=1\r\nName=" + std::string(300, 'N') + "\r\n", 1,
            [&](const vtcal::IntensityRecord& v) { EXPECT_EQ(v.name, std::string(127, 'N')); },
            "Name of 300 bytes is cut to its first 127"},
        {"NonAsciiUnit", "[INTENSITY]\r\nImageClass=1\r\nUnitName=\xC2\xB5g/cm\xC2\xB2 \xE2\x80\x94 OD\r\n", 1,
            [&](const vtcal::IntensityRecord& v) { EXPECT_EQ(v.unit, "\xC2\xB5g/cm\xC2\xB2 \xE2\x80\x94 OD"); }, ""},
        {"TableCut", longTable, 1,
            [&](const vtcal::IntensityRecord& v) {
                EXPECT_EQ(v.type, 2);
                // ASSERT leaves the lambda when the size is wrong, so the index 4095 below cannot
                // run past the end.
                ASSERT_EQ(v.table.size(), 4096u);
                EXPECT_EQ(v.table[4095], 4095);
            },
            "the response table of 5000 values is cut to its first 4096"},
        {"BrokenResponseLine",
            "[INTENSITY]\r\nImageClass=1\r\nResponse1= 1 2 3\r\nResponse2= 4 five 6\r\nResponse3= 7\r\n", 1,
            [&](const vtcal::IntensityRecord& v) {
                // The table ends at the broken line. The 7 of Response3 is dropped as well, not
                // moved up to follow the 3.
                EXPECT_EQ(v.type, 2);
                EXPECT_EQ(v.table, (std::vector<double> {1, 2, 3}));
            },
            "Response2 \"4 five 6\" is not a line of numbers"},
        {"SamplesAreTheTable", "[INTENSITY]\r\nImageClass=1\r\nNumSamples=5\r\nResponse1= 1 2 3\r\n", 1,
            [&](const vtcal::IntensityRecord& v) {
                EXPECT_EQ(v.sampleCount, 3);
                EXPECT_EQ(v.table, (std::vector<double> {1, 2, 3}));
            },
            "NumSamples 5 is not the 3 values of the response table; 3 is used"},
        {"ClassOutOfRange", "[INTENSITY]\r\nImageClass=70000\r\n", 1,
            [&](const vtcal::IntensityRecord& v) { EXPECT_EQ(v.imageClass, def.imageClass); },
            "ImageClass \"70000\" is not an image type"},
        {"FlagsOutOfRange", "[INTENSITY]\r\nImageClass=1\r\nFlags=-5\r\n", 1,
            [&](const vtcal::IntensityRecord& v) { EXPECT_EQ(v.flags, 0); }, "Flags \"-5\" is not a set of 16 flags"},
        {"RefusedType", "[INTENSITY]\r\nImageClass=1\r\nType=7\r\n", 1,
            [&](const vtcal::IntensityRecord& v) { EXPECT_EQ(v.type, 0); }, "Type 7 is refused"},
        {"MissingKeysAreSilent", "[INTENSITY]\r\nImageClass=4\r\n", 1,
            [&](const vtcal::IntensityRecord& v) {
                EXPECT_EQ(v.imageClass, 4);
                EXPECT_EQ(v.name, def.name);
                EXPECT_EQ(v.fitMode, 2) << "FitMode is 2 when missing";
            },
            ""},
        {"NumberedUpToAGap",
            "[INTENSITY1]\r\nImageClass=1\r\n[INTENSITY2]\r\nImageClass=5\r\n[INTENSITY4]\r\nImageClass=6\r\n", 2,
            [&](const vtcal::IntensityRecord&) {}, ""},
        {"ClassMinusOneEndsTheList", "[INTENSITY1]\r\nImageClass=1\r\n[INTENSITY2]\r\nImageClass=-1\r\n", 1,
            [&](const vtcal::IntensityRecord&) {}, ""},
        {"NoImageClassNoSection", "[INTENSITY]\r\nName=x\r\n[INTENSITY1]\r\nType=1\r\n[SPATIAL]\r\nPixPerUnit=1 1\r\n",
            0, [&](const vtcal::IntensityRecord&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        const auto back = readBack(c.text, &problems);
        ASSERT_EQ(back.size(), c.sections);
        if (!back.empty())
            c.check(back[0]);
        // A case that names a message expects exactly one problem containing it, so a second,
        // unexpected complaint fails too. An empty text means that nothing at all may be reported.
        if (*c.said) {
            ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "nothing said" : problems[0]);
            EXPECT_NE(problems[0].find(c.said), std::string::npos) << problems[0];
        } else {
            EXPECT_TRUE(problems.empty()) << problems[0];
        }
    }
}

// Ten thousand sections are read in one pass.
TEST(IntensityFileText, TenThousandCalibrationsAreReadInOnePass)
{
    std::string text;
    // The numbers run from 1 without a gap, because the list of sections ends at the first number
    // that is missing.
    for (int i = 1; i <= 10000; ++i)
        text += "[INTENSITY" + std::to_string(i) + "]\r\nImageClass=1\r\nName=c" + std::to_string(i)
            + "\r\nType=1\r\nInputRange=0,255\r\nBlackIncident=0,200\r\nNumSamples=256\r\n";
    const auto start = std::chrono::steady_clock::now();
    const vtcal::IntensityFile file = vtcal::ReadIntensitySections(text);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(file.sections.size(), 10000u);
    EXPECT_EQ(file.sections.back().name, "c10000");
    EXPECT_TRUE(file.problems.empty());
    // The text is a little over a megabyte. A reader that searched it from the start for each
    // section would go through some five thousand million characters, so this generous limit still
    // tells one pass from many.
    EXPECT_LT(ms, 2000);
}

// Intensity sections written into a file that has others: every other
// line stays byte for byte, the old intensity sections go.
TEST(IntensityFileText, OtherSectionsOfAFileStayByteForByte)
{
    // Holds what a parse and rewrite would tend to lose: a comment line and the blank after a
    // comma.
    const std::string spatial = "[SPATIAL1]\r\nCalibName=kept\r\nPixPerUnit=7, 7\r\n; the user's own lines\r\n";
    // Names that only begin like an intensity section, with bare \n line ends. They must survive
    // both the removal and any urge to make line ends uniform.
    const std::string foreign = "[Intensity Notes]\nwho=me\n[INTENSITYX]\nImageClass=1\n";
    const std::string sections = "[INTENSITY1]\r\nImageClass=1\r\n";
    struct Case {
        const char* name;
        std::string file, want;
    };
    // The new sections go to the end after one blank line, and a last line without a line end gets
    // one first. Old headers are recognised in lower case, with blanks around the name, with a
    // stray carriage return or without the closing bracket. A byte order mark stays even when the
    // section right behind it goes.
    const std::vector<Case> cases = {
        {"Empty", "", sections},
        {"SpatialOnly", spatial, spatial + "\r\n" + sections},
        {"OldIntensityBetween",
            spatial + "[INTENSITY1]\r\nImageClass=4\r\nName=old\r\n [ intensity2 ]\r\nType=1\r\n" + foreign,
            spatial + foreign + "\r\n" + sections},
        {"NoLineEndAtTheEnd", "[SPATIAL]\nPixPerUnit=1 1", "[SPATIAL]\nPixPerUnit=1 1\r\n\r\n" + sections},
        {"ByteOrderMarkAndOpenHeader",
            "\xEF\xBB\xBF[INTENSITY]\r\nImageClass=1\r\n[INTENSITY2 \r\nName=x\r\n" + spatial,
            "\xEF\xBB\xBF" + spatial + "\r\n" + sections},
        {"CarriageReturnInTheHeader", "[INTENSITY1\r]\nImageClass=5\n" + spatial, spatial + "\r\n" + sections},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vtcal::ReplaceIntensitySections(c.file, sections), c.want);
    }
    // With no sections to add, the separating blank line is not added either.
    EXPECT_EQ(vtcal::ReplaceIntensitySections(spatial, ""), spatial) << "nothing to write changes nothing";
}

} // namespace
} // namespace icalformattest
