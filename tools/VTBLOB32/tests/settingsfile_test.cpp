// The counting settings files (*.env) from BASIC macros run headless:
// VtBlbSaveSetting writes the record's settings, VtBlbLoadSetting reads them
// back.  What a file holds is checked against what the macro set, files of
// earlier versions (measurements keyed by display names) and hand-written
// files with missing keys and absurd values are read, and bad names, bad
// files and a cancelled dialog leave the settings as they were.
#include "batch_run.h"

#include "vtbase/file.h"
#include "square_macro.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string settingsFixture(const std::string& name)
{
    return std::string(VTBLOB32_TEST_DATA) + "/settings/" + name;
}

// A folder of the test's own for the files its macros write.
std::string settingsFolder(const std::string& name)
{
    const std::string folder = batch_run::dataFolder() + "settings-" + name;
    mkdir(folder.c_str(), 0700);
    return folder + "/";
}

// The names in a folder, one a line.
std::string settingsFolderNames(const std::string& folder)
{
    std::string names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            names += std::string(e->d_name) + "\n";
        closedir(d);
    }
    return names;
}

std::string fileText(const std::string& path)
{
    std::string text;
    (void)vtbase::readRegularFile(path, text, 1 << 20);
    return text;
}

// The lines of section `name` of INI text, each ending in CR LF; "" when
// the section is not there.
std::string sectionText(const std::string& text, const std::string& name)
{
    const std::string head = "[" + name + "]\r\n";
    const size_t from = text.find(head);
    if (from == std::string::npos)
        return {};
    const size_t body = from + head.size();
    const size_t next = text.find("\r\n[", body);
    return text.substr(body, next == std::string::npos ? std::string::npos : next + 2 - body);
}

// Runs `body` as Sub Main of a headless macro (with VtTemplateMode
// declared) and expects a normal end.
batch_run::Outcome settingsMacro(const std::string& body, const std::string& subs = "")
{
    const std::string script = "Declare Function VtTemplateMode Lib \"VTMCALL32\" (ByVal mode As Integer) As Long\r\n"
        + subs + "Sub Main()\r\n Dim r As Long, n As Integer\r\n" + body + "End Sub\r\n";
    batch_run::Outcome o = batch_run::runMacro("Main", script);
    EXPECT_EQ(o.status, 0) << o.err;
    return o;
}

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Statements that set every kept setting of the default record to values
// no first start has.
const char* const kDistinctSettings = " r = VtBlbSetAttr(BLOB_LABELMODE, 3)\r\n"
                                      " r = VtBlbSetAttr(BLOB_OUTLINEMODE, 5)\r\n"
                                      " r = VtBlbSetAttr(BLOB_SMOOTHING, 7)\r\n"
                                      " r = VtBlbSetAttr(BLOB_CLEANBORDER, 4)\r\n"
                                      " r = VtBlbSetAttr(BLOB_8CONNECT, 1)\r\n"
                                      " r = VtBlbSetAttr(BLOB_LABELCOLOR, 3)\r\n"
                                      " r = VtBlbSetAttr(BLOB_FILLHOLES, 1)\r\n"
                                      " r = VtBlbSetAttr(BLOB_CONVEX, 1)\r\n"
                                      " r = VtBlbEnableMeas(BLBM_ALL, 0)\r\n"
                                      " r = VtBlbEnableMeas(BLBM_AREA, 1)\r\n"
                                      " r = VtBlbEnableMeas(BLBM_PERIMETER, 1)\r\n"
                                      " r = VtBlbSetFilterRange(BLBM_AREA, 12.5, 3000)\r\n"
                                      " r = VtBlbSetFilterRange(BLBM_PERIMETER, 2, 400)\r\n"
                                      " r = VtBlbSetRangeEx(0, 100, 255)\r\n"
                                      " r = VtBlbSetRangeEx(1, 20.5, 60)\r\n"
                                      " r = VtBlbRange(1)\r\n"
                                      " r = VtBlbSetAttr(BLOB_RANGECOLOR, 6)\r\n"
                                      " r = VtBlbRange(0)\r\n";

// Statements that change all of them again.
const char* const kOtherSettings = " r = VtBlbSetAttr(BLOB_LABELMODE, 0)\r\n"
                                   " r = VtBlbSetAttr(BLOB_OUTLINEMODE, 1)\r\n"
                                   " r = VtBlbSetAttr(BLOB_SMOOTHING, 0)\r\n"
                                   " r = VtBlbSetAttr(BLOB_CLEANBORDER, 0)\r\n"
                                   " r = VtBlbSetAttr(BLOB_8CONNECT, 0)\r\n"
                                   " r = VtBlbSetAttr(BLOB_LABELCOLOR, 0)\r\n"
                                   " r = VtBlbSetAttr(BLOB_FILLHOLES, 0)\r\n"
                                   " r = VtBlbSetAttr(BLOB_CONVEX, 0)\r\n"
                                   " r = VtBlbEnableMeas(BLBM_ALL, 1)\r\n"
                                   " r = VtBlbSetFilterRange(BLBM_AREA, 1, 2)\r\n"
                                   " r = VtBlbSetRange(5, 6)\r\n";

TEST(BlobSettingsFile, writtenSettingsReadBackToTheSameRecord)
{
    const std::string dir = settingsFolder("roundtrip");
    const std::string a = dir + "a.env", b = dir + "b.env", c = dir + "c.env";
    const batch_run::Outcome o = settingsMacro(std::string(kDistinctSettings) + " Show \"save\", VtBlbSaveSetting("
        + quoted(a) + ")\r\n" + kOtherSettings + " Show \"changed\", VtBlbSaveSetting(" + quoted(c) + ")\r\n"
        + " Show \"load\", VtBlbLoadSetting(" + quoted(a) + ")\r\n" + " Show \"again\", VtBlbSaveSetting(" + quoted(b)
        + ")\r\n");
    EXPECT_EQ(o.out, "save 0\nchanged 0\nload 0\nagain 0\n") << o.err;
    const std::string written = fileText(a);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(fileText(b), written); // everything came back
    EXPECT_NE(fileText(c), written); // and had been changed meanwhile
    const std::string lib = sectionText(written, "BLOBLIB");
    for (const char* line : {"NumRanges=2\r\n", "Labels=3\r\n", "DisplayMode=5\r\n", "Smoothing=7\r\n",
             "CleanBorder=4\r\n", "Connect8=1\r\n", "LabelColor=3\r\n", "FillHoles=1\r\n", "ConvexHull=1\r\n",
             "AutoClassOpt=7\r\n", "RangeStatOpt=131\r\n"})
        EXPECT_NE(lib.find(line), std::string::npos) << line << "\n" << written;
    EXPECT_EQ(lib.rfind("NumRanges=", 0), 0u) << written; // written first
    // Palette entry 0 is range 1's colour as the first start gives it.
    EXPECT_EQ(sectionText(written, "THRESHOLDS"), "Range1=100,255,0\r\nRange2=20.5,60,6\r\n");
    EXPECT_EQ(sectionText(written, "BLOBENABLE"), "AREA=1\r\nPERIMETER=1\r\n");
    EXPECT_EQ(sectionText(written, "BLOBRANGE"), "AREA=12.5,3000\r\nPERIMETER=2,400\r\n");
    EXPECT_EQ(sectionText(written, "BLOBCLASS"), "");
}

// Files of earlier versions keyed measurements by their display names: they
// are read, and written again under the keywords.  A file keyed by keywords
// loses nothing whatever display names the reading build has (names of
// another language beside the keywords change nothing).
TEST(BlobSettingsFile, displayNameKeysAreReadAndKeywordsAreWritten)
{
    const std::string dir = settingsFolder("names");
    const batch_run::Outcome o
        = settingsMacro(" Show \"old\", VtBlbLoadSetting(" + quoted(settingsFixture("display-names.env"))
            + ")\r\n Show \"save old\", VtBlbSaveSetting(" + quoted(dir + "old.env")
            + ")\r\n Show \"keywords\", VtBlbLoadSetting(" + quoted(settingsFixture("keywords.env"))
            + ")\r\n Show \"save keywords\", VtBlbSaveSetting(" + quoted(dir + "keywords.env") + ")\r\n");
    EXPECT_EQ(o.out, "old 0\nsave old 0\nkeywords 0\nsave keywords 0\n") << o.err;

    const std::string old = fileText(dir + "old.env");
    EXPECT_EQ(sectionText(old, "BLOBENABLE"), "AREA=1\r\nNUMHOLES=1\r\nPERIMETER=1\r\n") << old;
    EXPECT_EQ(sectionText(old, "BLOBCLASS"), "PERIMETER=1\r\n") << old;
    EXPECT_EQ(sectionText(old, "BLOBRANGE"), "AREA=12,5000\r\nNUMHOLES=0,10\r\nPERIMETER=4,400\r\n") << old;
    EXPECT_EQ(sectionText(old, "THRESHOLDS"), "Range1=100,255,0\r\nRange2=20,60,2\r\n") << old;
    const std::string lib = sectionText(old, "BLOBLIB");
    for (const char* line : {"NumRanges=2\r\n", "Labels=3\r\n", "MeasLabel=18\r\n", "DisplayMode=2\r\n",
             "MinArea=1\r\n", "FillHoles=1\r\n", "CleanBorder=1\r\n", "Smoothing=4\r\n", "AutoRange=0\r\n",
             "BrightOnDark=1\r\n", "LabelColor=2\r\n", "Connect8=1\r\n", "FeatureSize=30\r\n", "AddCount=0\r\n",
             "NumClasses=4\r\n", "Iterate=3\r\n", "MaxErosions=12\r\n", "AutoClassOpt=5\r\n", "RangeStatOpt=129\r\n"})
        EXPECT_NE(lib.find(line), std::string::npos) << line << "\n" << old;

    const std::string keywords = fileText(dir + "keywords.env");
    EXPECT_EQ(sectionText(keywords, "BLOBENABLE"), "AREA=1\r\nCENTRX=1\r\n") << keywords;
    EXPECT_EQ(sectionText(keywords, "BLOBCLASS"), "AREA=1\r\n") << keywords;
    EXPECT_EQ(sectionText(keywords, "BLOBRANGE"), "AREA=7,9000\r\nCENTRX=0,64\r\n") << keywords;
    EXPECT_EQ(sectionText(keywords, "THRESHOLDS"), "Range1=50,150,3\r\n") << keywords;
    // Keys missing from that file kept what the first file had set.
    EXPECT_NE(sectionText(keywords, "BLOBLIB").find("Smoothing=4\r\n"), std::string::npos) << keywords;
    EXPECT_NE(sectionText(keywords, "BLOBLIB").find("Labels=1\r\n"), std::string::npos) << keywords;
}

// Every measurement enabled: the file names each by its keyword alone and
// holds no display name, so a build of another interface language reads
// all of them; a second run reads the file back whole.
TEST(BlobSettingsFile, everyMeasurementIsKeptUnderItsKeyword)
{
    const std::string dir = settingsFolder("all");
    batch_run::Outcome o = settingsMacro(
        " r = VtBlbEnableMeas(BLBM_ALL, 1)\r\n Show \"save\", VtBlbSaveSetting(" + quoted(dir + "all.env") + ")\r\n");
    EXPECT_EQ(o.out, "save 0\n") << o.err;
    const std::string all = fileText(dir + "all.env");
    const std::string enabled = sectionText(all, "BLOBENABLE");
    const std::string ranges = sectionText(all, "BLOBRANGE");
    EXPECT_EQ(batch_run::occurrences(enabled, "=1\r\n"), 56u) << all;
    EXPECT_EQ(batch_run::occurrences(ranges, "\r\n"), 56u) << all;
    for (const char* keyword : {"AREA=", "ASPECT=", "PERIMETER=", "CENTRX=", "BRANCHLEN=", "SRANGE="})
        EXPECT_NE(enabled.find(keyword), std::string::npos) << keyword;
    for (const unsigned char ch : all)
        ASSERT_LT(ch, 0x80) << "a display name in the file\n" << all;

    o = settingsMacro(" r = VtBlbEnableMeas(BLBM_ALL, 0)\r\n Show \"load\", VtBlbLoadSetting(" + quoted(dir + "all.env")
        + ")\r\n Show \"save\", VtBlbSaveSetting(" + quoted(dir + "again.env") + ")\r\n");
    EXPECT_EQ(o.out, "load 0\nsave 0\n") << o.err;
    EXPECT_EQ(fileText(dir + "again.env"), all);
}

// Keys a file does not have leave their fields as they were, but for the
// measurement and classifier flags, which are off unless the file sets them;
// without "NumRanges" the file's "Start" and "End" make the one range.
// Absurd values are limited to what the fields hold; values that are no
// numbers change nothing.
TEST(BlobSettingsFile, missingKeysAndAbsurdValues)
{
    const std::string dir = settingsFolder("missing");
    const batch_run::Outcome o = settingsMacro(std::string(kDistinctSettings) + " Show \"before\", VtBlbSaveSetting("
        + quoted(dir + "before.env") + ")\r\n Show \"start end\", VtBlbLoadSetting("
        + quoted(settingsFixture("start-end.env")) + ")\r\n Show \"save\", VtBlbSaveSetting("
        + quoted(dir + "start-end.env") + ")\r\n" + kDistinctSettings + " Show \"absurd\", VtBlbLoadSetting("
        + quoted(settingsFixture("absurd.env")) + ")\r\n Show \"save\", VtBlbSaveSetting(" + quoted(dir + "absurd.env")
        + ")\r\n");
    EXPECT_EQ(o.out, "before 0\nstart end 0\nsave 0\nabsurd 0\nsave 0\n") << o.err;

    const std::string before = fileText(dir + "before.env");
    const std::string startEnd = fileText(dir + "start-end.env");
    // One range 10..200 in palette colour 4 ("DispColor").
    EXPECT_EQ(sectionText(startEnd, "THRESHOLDS"), "Range1=10,200,4\r\n") << startEnd;
    EXPECT_EQ(sectionText(startEnd, "BLOBENABLE"), "");
    EXPECT_EQ(sectionText(startEnd, "BLOBRANGE"), "");
    std::string expected = sectionText(before, "BLOBLIB");
    expected.replace(expected.find("NumRanges=2"), 11, "NumRanges=1");
    expected.replace(expected.find("Labels=3"), 8, "Labels=2");
    EXPECT_EQ(sectionText(startEnd, "BLOBLIB"), expected);

    const std::string absurd = fileText(dir + "absurd.env");
    const std::string lib = sectionText(absurd, "BLOBLIB");
    for (const char* line : {"NumRanges=16\r\n", "Labels=3\r\n", "MeasLabel=0\r\n", "DisplayMode=0\r\n",
             "Smoothing=7\r\n", "LabelColor=3\r\n", "CleanBorder=127\r\n", "MaxErosions=126\r\n", "AutoClassOpt=0\r\n",
             "RangeStatOpt=65535\r\n"})
        EXPECT_NE(lib.find(line), std::string::npos) << line << "\n" << absurd;
    const std::string thresholds = sectionText(absurd, "THRESHOLDS");
    // Ranges 1-3 are not readable and keep theirs (range 1 the colour
    // "DispColor" gave it above); range 4 keeps its colour for an index
    // outside the palette; range 5 is limited to what a single holds.
    EXPECT_EQ(thresholds.rfind("Range1=100,255,4\r\nRange2=20.5,60,6\r\nRange3=0,0,2\r\nRange4=1,2,3\r\n", 0), 0u)
        << absurd;
    const size_t five = thresholds.find("Range5=");
    ASSERT_NE(five, std::string::npos) << absurd;
    char* end = nullptr;
    const double low = std::strtod(thresholds.c_str() + five + 7, &end);
    ASSERT_EQ(*end, ',') << absurd;
    const double high = std::strtod(end + 1, &end);
    EXPECT_NEAR(low, -3e38, 3e38 * 1e-5);
    EXPECT_NEAR(high, std::numeric_limits<float>::max(), 3.4e38 * 1e-5);
    EXPECT_EQ(std::string(end, 4), ",1\r\n") << absurd;
    EXPECT_NE(thresholds.find("Range16="), std::string::npos) << absurd;
    // AREA=7 counts as on; "x" is no number: off.  The filter range "inf,5"
    // and "3" (no comma) keep AREA's range as the macro set it.
    EXPECT_EQ(sectionText(absurd, "BLOBENABLE"), "AREA=1\r\n") << absurd;
    EXPECT_EQ(sectionText(absurd, "BLOBRANGE"), "AREA=12.5,3000\r\n") << absurd;
}

// VtBlbSaveSetting and VtBlbLoadSetting with good, empty and bad names and
// bad files: -7 without a name and for a file that cannot be written or
// read or holds no settings (saying so on the error output), the settings
// and an existing file left as they were; in template mode the file
// dialog, cancelled headless: -12.
TEST(BlobSettingsFile, macroCommandsWithGoodEmptyAndBadNames)
{
    const std::string dir = settingsFolder("macro");
    const std::string kept = dir + "kept.env", locked = dir + "locked.env", junk = dir + "junk.env";
    batch_run::writeText(locked, "[BLOBLIB]\r\nLabels=1\r\n");
    chmod(locked.c_str(), 0444);
    batch_run::writeText(junk, "not a settings file\r\nLabels=2\r\n");
    batch_run::writeText(dir + "empty.env", "");
    const batch_run::Outcome o
        = settingsMacro(std::string(kDistinctSettings) + " Show \"save\", VtBlbSaveSetting(" + quoted(kept)
            + ")\r\n Show \"save empty\", VtBlbSaveSetting(\"\")\r\n" + " Show \"save no folder\", VtBlbSaveSetting("
            + quoted(dir + "none/x.env") + ")\r\n" + " Show \"save folder\", VtBlbSaveSetting(" + quoted(dir) + ")\r\n"
            + " Show \"save read-only\", VtBlbSaveSetting(" + quoted(locked) + ")\r\n" + kOtherSettings
            + " Show \"load empty\", VtBlbLoadSetting(\"\")\r\n" + " Show \"load missing\", VtBlbLoadSetting("
            + quoted(dir + "missing.env") + ")\r\n" + " Show \"load folder\", VtBlbLoadSetting(" + quoted(dir) + ")\r\n"
            + " Show \"load junk\", VtBlbLoadSetting(" + quoted(junk) + ")\r\n"
            + " Show \"load empty file\", VtBlbLoadSetting(" + quoted(dir + "empty.env") + ")\r\n"
            + " Show \"unchanged\", VtBlbSaveSetting(" + quoted(dir + "other.env") + ")\r\n"
            + " r = VtTemplateMode(1)\r\n" + " Show \"template save\", VtBlbSaveSetting(" + quoted(dir + "template.env")
            + ")\r\n" + " Show \"template load\", VtBlbLoadSetting(" + quoted(kept) + ")\r\n"
            + " r = VtTemplateMode(0)\r\n" + " Show \"load\", VtBlbLoadSetting(" + quoted(kept) + ")\r\n"
            + " Show \"after\", VtBlbSaveSetting(" + quoted(dir + "after.env") + ")\r\n");
    EXPECT_EQ(o.out,
        "save 0\nsave empty -7\nsave no folder -7\nsave folder -7\nsave read-only -7\nload empty -7\n"
        "load missing -7\nload folder -7\nload junk -7\nload empty file -7\nunchanged 0\n"
        "template save -12\ntemplate load -12\nload 0\nafter 0\n")
        << o.err;
    EXPECT_EQ(fileText(locked), "[BLOBLIB]\r\nLabels=1\r\n");
    EXPECT_FALSE(vtbase::pathExists(dir + "template.env"));
    EXPECT_NE(o.err.find(dir + "missing.env"), std::string::npos) << o.err;
    // The failed loads changed nothing: the settings are those set last.
    const std::string other = fileText(dir + "other.env");
    EXPECT_NE(sectionText(other, "BLOBLIB").find("Labels=0\r\n"), std::string::npos) << other;
    EXPECT_EQ(batch_run::occurrences(sectionText(other, "BLOBENABLE"), "=1\r\n"), 56u) << other;
    EXPECT_EQ(fileText(dir + "after.env"), fileText(kept));
    // No temporary file is left beside the targets.
    const std::string names = settingsFolderNames(dir);
    EXPECT_EQ(batch_run::occurrences(names, ".part\n"), 0u) << names;
}

// With an image counted, the settings go to and come from the image's own
// record: what a file sets is what the commands then answer.
TEST(BlobSettingsFile, theActiveImagesRecordTakesTheFile)
{
    const std::string dir = settingsFolder("image");
    const batch_run::Outcome o
        = settingsMacro(" Dim v(0 To 1) As Single, e(0 To 55) As Integer, k As Integer, total As Integer\r\n"
                        " Square\r\n"
                        " r = VtBlbSetAttr(BLOB_LABELMODE, 3)\r\n"
                        " r = VtBlbSetRange(100, 255)\r\n"
                        " Show \"count\", VtBlbCount()\r\n"
                        " Show \"load\", VtBlbLoadSetting("
                + quoted(settingsFixture("keywords.env"))
                + ")\r\n"
                  " r = VtBlbGet(1002, 0, 0, n): Show \"labels\", n\r\n"
                  " r = VtBlbGet(105, 0, 0, v(0)): Show \"low\", v(0): Show \"high\", v(1)\r\n"
                  " r = VtBlbGet(8, 0, 56, e(0))\r\n"
                  " For k = 0 To 55: total = total + e(k): Next k\r\n"
                  " Show \"enabled\", total: Show \"area\", e(BLBM_AREA): Show \"centrx\", e(BLBM_CENTRX)\r\n"
                  " Show \"save\", VtBlbSaveSetting("
                + quoted(dir + "image.env") + ")\r\n",
            kSquareSub);
    EXPECT_EQ(o.out, "count 1\nload 0\nlabels 1\nlow 50\nhigh 150\nenabled 2\narea 1\ncentrx 1\nsave 0\n") << o.err;
    const std::string written = fileText(dir + "image.env");
    EXPECT_EQ(sectionText(written, "THRESHOLDS"), "Range1=50,150,3\r\n") << written;
    EXPECT_EQ(sectionText(written, "BLOBENABLE"), "AREA=1\r\nCENTRX=1\r\n") << written;
}

} // namespace
