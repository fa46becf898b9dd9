// Caliper settings files: the layout a save writes, what a load gives back
// (a normal load the stored edges, a template load none), missing keys,
// damaged and truncated files, and failed writes that keep the old file.
#include "caliper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <tuple>
#include <unistd.h>

namespace {

using namespace clpr;
namespace fs = std::filesystem;

// Writes and reads caliper settings files in a temporary folder that each test gets for itself.
// Tests fill a CaliperSettingsFile, save it with WriteSettingsFile and compare the bytes or lines
// on disk, or put a hand-written text there and check what ReadSettingsFile makes of it. One test
// goes on to move a record into a CaliperTaskData and back. The folder is made before each test
// body and removed after it, so fixed file names such as "a.cps" cannot meet those of another
// test.
class CaliperSettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/cpsfile_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string path(const std::string& name) const { return dir + "/" + name; }

    // Reads in binary mode so that line ends arrive unchanged; the comparisons with an old file
    // depend on every byte. A file that cannot be opened gives an empty string.
    static std::string slurp(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces any earlier content. The stream closes at the end of the function, so the text is
    // on disk before the caller reads the file.
    static void put(const std::string& p, const std::string& text)
    {
        std::ofstream out(p, std::ios::binary);
        out << text;
    }
    // Splits at line feeds and drops one carriage return before each, so "a\r\nb\r\n" gives "a"
    // and "b" with no empty line at the end. Blank lines inside the text are kept, and a
    // comparison made through this helper does not tell the two kinds of line end apart.
    static std::vector<std::string> lines(const std::string& text)
    {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            out.push_back(l);
        }
        return out;
    }

    std::string dir;
};

// The same member styleOrLevel holds the style of a derivative detector and the threshold of a
// pattern detector; kind decides which. Colour, offset and pattern keep the defaults of
// EdgeDetector.
EdgeDetector derivative(std::string name, std::string label, int style, int sensitivity)
{
    EdgeDetector d;
    d.name = std::move(name);
    d.label = std::move(label);
    d.kind = kDerivative;
    d.styleOrLevel = style;
    d.sensitivity = sensitivity;
    return d;
}

// The points are pixel pairs in path order. No edges are set, so a test that needs stored edges
// fills them in itself, one list for each detector.
SamplerRecord sampler(int shape, std::string name, std::vector<PointI> points, double angle = 90.0)
{
    SamplerRecord s;
    s.shape = shape;
    s.name = std::move(name);
    s.vertices = std::move(points);
    s.startAngle = angle;
    return s;
}

// The file of the tool's documentation: one line sampler, one rising-edge
// detector, one distance measurement.
CaliperSettingsFile documentedFile()
{
    // The tests that use this record change single fields of it, so the exact layout expected
    // below depends on each value here.
    CaliperSettingsFile f;
    f.settingFile = "C:\\data\\a.cps";
    f.settings.smoothing = 39;
    f.settings.nextLabel = "B";
    f.withImage = true;
    f.samplers.push_back(sampler(kToolLine, "L1", {{10, 20}, {110, 20}}));
    EdgeDetector d = derivative("Det1", "A", kRising, 30);
    d.color = 255;
    f.detectors.push_back(d);
    // A measurement refers to its detector by the list text, the name followed by the label in
    // parentheses, not by the name alone.
    f.measurements.push_back({kDist, "Det1 (A)", ""});
    return f;
}

TEST_F(CaliperSettingsFileTest, SaveWritesTheDocumentedLayout)
{
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(path("a.cps"), documentedFile(), error)) << error;
    // Coordinates are stored as all x, then all y, with a blank after each number: (10,20) and
    // (110,20) become "X=10 110 " and "Y=20 20 ". The angle is padded on the left and has five
    // decimals. Each listed name has a section of its own, and the edges go to a section named by
    // sampler and detector joined together, here L1 and Det1, which is written even when it holds
    // no edge.
    const std::vector<std::string> expected {"[Caliper Settings]", "SettingFile=C:\\data\\a.cps",
        "ProfileFile=", "MeasFile=", "Smoothing=39", "Thickness=1", "ApplyICal=0", "AutoScale=0", "Precision=2",
        "DetectorLabel=B", "DetectorColor=255", "ShowLabel=1", "ShowNumber=0", "[Samplers]", "L1=", "[L1]", "Name=L1",
        "Shape=32772", "Angle=            90.00000", "NumPoint=2", "X=10 110 ", "Y=20 20 ", "[Detectors]",
        "Det1=", "[Det1]", "Name=Det1", "Label=A", "Color=255", "Offset=0", "Sensitivity=30", "Type=0",
        "DerivativeType=2", "[Measurements]", "Measurement0=", "[Measurement0]", "Type=2", "From=Det1 (A)",
        // The edge section of the one sampler and detector, no edge found.
        "[L1Det1]", "NumberOfPoints=0"};
    EXPECT_EQ(lines(slurp(path("a.cps"))), expected);
}

// The samplers and their edges belong to an image, while detectors and measurements are stored
// without one. The search for "[L1" without the closing bracket covers both the sampler's own
// section and the edge section "[L1Det1]".
TEST_F(CaliperSettingsFileTest, SaveWithoutAnImageWritesNoSamplerSections)
{
    CaliperSettingsFile f = documentedFile();
    f.withImage = false;
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(path("a.cps"), f, error)) << error;
    const std::string text = slurp(path("a.cps"));
    EXPECT_EQ(text.find("[Samplers]"), std::string::npos);
    EXPECT_EQ(text.find("[L1"), std::string::npos);
    EXPECT_NE(text.find("[Detectors]"), std::string::npos);
    EXPECT_NE(text.find("[Measurement0]"), std::string::npos);
}

// Checks how a long pattern is split over keys of at most five values and that reading joins them
// again in order.
TEST_F(CaliperSettingsFileTest, TwelvePatternValuesAreStoredAsKeysOfFiveFiveAndTwo)
{
    CaliperSettingsFile f;
    EdgeDetector p;
    p.name = "Pat";
    p.label = "P";
    p.kind = kPatternMatch;
    p.styleOrLevel = 70;
    p.offset = -3;
    // Every value has at most two decimals, as many as the file keeps, so the comparison after
    // reading can be exact. The 100 fills all six columns and shows that the blank after each
    // value still separates it from the next.
    p.pattern = std::vector<double> {0, 10, 20.25, 30, 40, 50, 60, 70, 80, 90, 100, 5.5};
    f.detectors.push_back(p);
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(path("p.cps"), f, error)) << error;
    const std::vector<std::string> all = lines(slurp(path("p.cps")));
    // If the section were missing, find would give the end and the list would be empty, so the
    // comparison fails instead of reading past the end.
    std::vector<std::string> section(std::find(all.begin(), all.end(), "[Pat]"), all.end());
    // The section's header, eight keys and three pattern lines make twelve lines; what follows
    // belongs to other sections. The minimum keeps resize from adding empty lines to a shorter
    // section.
    section.resize(std::min<size_t>(section.size(), 12));
    // "%6.2f " per value: six columns, two decimals, one blank after each.
    const std::vector<std::string> expected {"[Pat]", "Name=Pat", "Label=P", "Color=255", "Offset=-3", "Sensitivity=0",
        "Type=1", "Threshold=70", "PatternLength=12", "Pattern0=  0.00  10.00  20.25  30.00  40.00 ",
        "Pattern1= 50.00  60.00  70.00  80.00  90.00 ", "Pattern2=100.00   5.50 "};
    EXPECT_EQ(section, expected);

    CaliperSettingsFile back;
    ASSERT_TRUE(ReadSettingsFile(path("p.cps"), back, error)) << error;
    ASSERT_EQ(back.detectors.size(), 1u);
    // sameAs compares the detector read with the one written, so the pattern values and the
    // threshold 70 must both have come back.
    EXPECT_TRUE(back.detectors[0].sameAs(&p));
}

// Saves one record with all four sampler shapes and both kinds of detector, then reads it twice,
// normally and as a template.
TEST_F(CaliperSettingsFileTest, RoundTripKeepsSamplersDetectorsMeasurementsAndEdges)
{
    CaliperSettingsFile f;
    // Each setting differs from the value a missing key would give (39, 1, 0, 0, 2, "A", 255, 1,
    // 0), so a key that is not written or not read shows up as a difference.
    f.settings.smoothing = 7;
    f.settings.thickness = 3;
    f.settings.applyICal = 1;
    f.settings.autoScale = 1;
    f.settings.precision = 4;
    f.settings.nextLabel = "D";
    f.settings.defaultColor = 0xFF00FFu;
    f.settings.showLabel = 0;
    f.settings.showNumber = 1;
    f.profileFile = "/home/u/plot one.png";
    // The blanks around the text are part of the value and must survive reading.
    f.measFile = " padded ";
    f.withImage = true;
    f.samplers.push_back(sampler(kToolLine, "L1", {{0, 0}, {-5, 300}}));
    f.samplers.push_back(sampler(kToolCwCircle, "C1", {{10, 10}, {90, 90}}, 45.5));
    f.samplers.push_back(sampler(kToolCcwCircle, "C2", {{1, 2}, {3, 4}}, -120.25));
    f.samplers.push_back(sampler(kToolPolyline, "P1", {{1, 1}, {50, 7}, {60, 80}, {2, 90}}));
    f.detectors.push_back(derivative("Rise", "A", kRising, 0));
    f.detectors.push_back(derivative("Peak", "B", kPeak, 35));
    // The largest 32-bit colour, which a signed conversion would turn negative or refuse.
    f.detectors.back().color = 0xFFFFFFFFu;
    f.detectors.back().offset = 12;
    EdgeDetector p;
    p.name = "Pat";
    p.label = "C";
    p.kind = kPatternMatch;
    p.styleOrLevel = 50;
    p.pattern = std::vector<double> {25, 75};
    f.detectors.push_back(p);
    f.measurements.push_back({kPosX, "Rise (A)", ""});
    f.measurements.push_back({kDist2, "Rise (A)", "Pat (C)"});
    // Each sampler gets three lists, in the order of the three detectors. The empty one in the
    // middle shows that a detector without edges keeps its place, and adding i makes the lists
    // differ, from 20.25 for the first sampler to 23.25 for the fourth, so mixed-up samplers are
    // noticed.
    for (size_t i = 0; i < f.samplers.size(); ++i)
        f.samplers[i].edges = {{1.5, 20.25 + static_cast<double>(i)}, {}, {7.0}};
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(path("r.cps"), f, error)) << error;

    CaliperSettingsFile back;
    ASSERT_TRUE(ReadSettingsFile(path("r.cps"), back, error)) << error;
    const CaliperSettings& o = back.settings;
    EXPECT_EQ(std::tuple(o.smoothing, o.thickness, o.applyICal, o.autoScale, o.precision, o.nextLabel, o.defaultColor,
                  o.showLabel, o.showNumber),
        std::tuple(7, 3, 1, 1, 4, std::string("D"), 0xFF00FFu, 0, 1));
    EXPECT_EQ(back.profileFile, f.profileFile);
    EXPECT_EQ(back.measFile, f.measFile);
    EXPECT_TRUE(back.withImage);
    ASSERT_EQ(back.samplers.size(), f.samplers.size());
    for (size_t i = 0; i < f.samplers.size(); ++i) {
        SCOPED_TRACE(f.samplers[i].name);
        EXPECT_EQ(back.samplers[i].name, f.samplers[i].name);
        EXPECT_EQ(back.samplers[i].shape, f.samplers[i].shape);
        EXPECT_EQ(back.samplers[i].vertices, f.samplers[i].vertices);
        EXPECT_DOUBLE_EQ(back.samplers[i].startAngle, f.samplers[i].startAngle);
        EXPECT_EQ(back.samplers[i].edges, f.samplers[i].edges);
    }
    ASSERT_EQ(back.detectors.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(back.detectors[i].sameAs(&f.detectors[i])) << f.detectors[i].name;
    ASSERT_EQ(back.measurements.size(), 2u);
    EXPECT_EQ(std::tuple(back.measurements[1].kind, back.measurements[1].detector1, back.measurements[1].detector2),
        std::tuple(int(kDist2), std::string("Rise (A)"), std::string("Pat (C)")));
    EXPECT_EQ(back.measurements[0].detector2, "");
    // A normal load restores the stored edges, those edited by hand too.
    EXPECT_TRUE(back.edgesFromFile);

    // As a template the same file gives no edges: they are found anew.
    CaliperSettingsFile templ;
    // The last argument asks for a template load. Each sampler then has no lists at all, not three
    // empty ones, while detectors and measurements come back as in a normal load.
    ASSERT_TRUE(ReadSettingsFile(path("r.cps"), templ, error, true)) << error;
    EXPECT_FALSE(templ.edgesFromFile);
    ASSERT_EQ(templ.samplers.size(), 4u);
    for (const SamplerRecord& s : templ.samplers)
        EXPECT_TRUE(s.edges.empty());
    EXPECT_EQ(templ.detectors.size(), 3u);
    EXPECT_EQ(templ.measurements.size(), 2u);
}

// Moves a file record into a task and back. In the file a measurement names its detectors by text,
// in the task it points at them, so the texts have to be looked up in the task's new detector
// list.
TEST_F(CaliperSettingsFileTest, TaskTakesTheFileAndMatchesMeasurementsByListText)
{
    CaliperSettingsFile f;
    f.settings.smoothing = 5;
    f.settings.applySCal = 1;      // not stored: the task keeps its own
    f.settings.loadAsTemplate = 1; // likewise
    // Both detectors are named "Edge" and differ by label, so just the full text "Edge (B)" finds
    // the second one.
    f.detectors.push_back(derivative("Edge", "A", kRising, 0));
    f.detectors.push_back(derivative("Edge", "B", kFalling, 0));
    f.measurements.push_back({kDist2, "Edge (B)", "Gone (Z)"});
    f.measurements.push_back({kDist, "", ""});

    CaliperTaskData task;
    task.applySCal = 0;
    task.loadAsTemplate = 0;
    // A detector from before the load; the count of two below shows that the file's list replaces
    // the old one and is not added to it.
    task.detectors.push_back(std::make_unique<EdgeDetector>(derivative("old", "Q", kPeak, 1)));
    TakeTaskFromFile(f, task);
    EXPECT_EQ(task.smoothing, 5);
    EXPECT_EQ(task.applySCal, 0);
    EXPECT_EQ(task.loadAsTemplate, 0);
    ASSERT_EQ(task.detectors.size(), 2u);
    ASSERT_EQ(task.measurements.size(), 2u);
    // Compares addresses: the measurement must point at the object the task itself owns.
    EXPECT_EQ(task.measurements[0].detector1, task.detectors[1].get());
    EXPECT_EQ(task.measurements[0].detector2, nullptr); // no such detector: left unset
    EXPECT_EQ(task.measurements[1].detector1, nullptr);

    CaliperSettingsFile again;
    // Storing builds the texts from the pointers. The unset second detector therefore becomes an
    // empty text, and the "Gone (Z)" that matched nothing is not carried over.
    StoreTaskInFile(task, again);
    EXPECT_EQ(again.settings.smoothing, 5);
    ASSERT_EQ(again.measurements.size(), 2u);
    EXPECT_EQ(again.measurements[0].detector1, "Edge (B)");
    EXPECT_EQ(again.measurements[0].detector2, "");
}

// Checks the value each missing key takes on reading, for whole sections that are absent as well
// as for empty ones.
TEST_F(CaliperSettingsFileTest, MissingKeysTakeTheDefaults)
{
    // Sections present, every key missing; names listed only.
    put(path("m.cps"),
        "[Caliper Settings]\n[Samplers]\n[Detectors]\nD1=\nD2=\n[D2]\nType=1\n"
        "[Measurements]\nMeasurement0=\n");
    CaliperSettingsFile f;
    std::string error;
    ASSERT_TRUE(ReadSettingsFile(path("m.cps"), f, error)) << error;
    const CaliperSettings& o = f.settings;
    // "Smoothing" takes the tool's default of 39 taps.
    EXPECT_EQ(std::tuple(o.smoothing, o.thickness, o.applyICal, o.autoScale, o.precision, o.nextLabel, o.defaultColor,
                  o.showLabel, o.showNumber),
        std::tuple(39, 1, 0, 0, 2, std::string("A"), 255u, 1, 0));
    EXPECT_EQ(f.settingFile, "");
    // The header "[Samplers]" alone marks the file as holding an image's data, even with no
    // sampler listed. The empty file further down has no such header and gives false.
    EXPECT_TRUE(f.withImage);
    EXPECT_TRUE(f.samplers.empty());
    ASSERT_EQ(f.detectors.size(), 2u);
    // D1 is listed but has no section, so even its name is the default "Untitled". Its default
    // colour 16711680 is not the 255 that the settings take for a missing DetectorColor.
    const EdgeDetector& d = f.detectors[0];
    EXPECT_EQ(std::tuple(d.name, d.label, d.color, d.offset, d.sensitivity, d.kind, d.styleOrLevel),
        std::tuple(std::string("Untitled"), std::string("A"), 16711680u, 0, 0, int(kDerivative), int(kPeak)));
    EXPECT_EQ(f.detectors[1].kind, kPatternMatch);
    EXPECT_EQ(f.detectors[1].styleOrLevel, 50);
    // A pattern detector without stored values has a pattern of length zero, which is not the same
    // as having no pattern at all.
    ASSERT_TRUE(f.detectors[1].pattern.has_value());
    EXPECT_TRUE(f.detectors[1].pattern->empty());
    ASSERT_EQ(f.measurements.size(), 1u);
    EXPECT_EQ(std::tuple(f.measurements[0].kind, f.measurements[0].detector1), std::tuple(2, std::string()));
    EXPECT_FALSE(f.edgesFromFile);

    // An empty file is a file of defaults; a missing file is an error.
    put(path("empty.cps"), "");
    CaliperSettingsFile e;
    ASSERT_TRUE(ReadSettingsFile(path("empty.cps"), e, error)) << error;
    EXPECT_EQ(e.settings.smoothing, 39);
    EXPECT_FALSE(e.withImage);
    // The file read just before was empty and accepted; this name does not exist, and the error
    // has to name it.
    EXPECT_FALSE(ReadSettingsFile(path("none.cps"), e, error));
    EXPECT_NE(error.find("none.cps"), std::string::npos) << error;
}

// The count in NumberOfPoints decides the length of an edge list, not the keys that are present:
// with a count of 3 and no Point1, the list is 2.5, 0, 4.25. The text uses plain line feeds, so
// those are accepted on reading as well.
TEST_F(CaliperSettingsFileTest, StoredEdgesMissingPointsReadZero)
{
    put(path("e.cps"),
        "[Samplers]\nL1=\n[L1]\nName=L1\nNumPoint=2\nX=0 9\nY=0 0\n[Detectors]\nA=\nB=\n"
        "[A]\nName=A\n[B]\nName=B\n[L1A]\nNumberOfPoints=3\nPoint0=2.5\nPoint2=4.25\n");
    CaliperSettingsFile f;
    std::string error;
    ASSERT_TRUE(ReadSettingsFile(path("e.cps"), f, error)) << error;
    ASSERT_EQ(f.samplers.size(), 1u);
    EXPECT_TRUE(f.edgesFromFile);
    // Detector B has no section of edges on L1: an empty list.
    EXPECT_EQ(f.samplers[0].edges, (std::vector<EdgeList> {{2.5, 0.0, 4.25}, {}}));
}

// Each case damages one thing, and the refusal must name both the key, section or number at fault
// and the file.
TEST_F(CaliperSettingsFileTest, DamagedFilesAreRefusedAndNamed)
{
    // A valid sampler put in front of the cases that do not begin with their own "[Samplers]", so
    // that the section under test is the one thing wrong. The edge cases need it too, because
    // "[L1D]" is looked up from sampler L1 and detector D.
    const std::string good = "[Samplers]\nL1=\n[L1]\nName=L1\nShape=32772\nNumPoint=2\nX=0 9\nY=0 0\n";
    struct Case {
        const char* text;
        const char* named; // what the error must name
    };
    // Several values sit just past a limit: 4294967296 is one more than 32 bits hold, and one
    // point is too few for a sampler. The huge counts come with a single value, so the count must
    // be checked against what is there and not simply used to size a list. A listed sampler
    // without its section is refused, whereas a detector in the same state takes defaults.
    const Case cases[] = {
        {"[Caliper Settings]\nSmoothing=abc\n", "Smoothing"},
        {"[Caliper Settings]\nThickness=3x\n", "Thickness"},
        {"[Caliper Settings]\nPrecision=99999999999\n", "Precision"},
        {"[Caliper Settings]\nDetectorColor=4294967296\n", "DetectorColor"},
        {"[Samplers]\nL1=\n[L1]\nShape=32773\nNumPoint=2\nX=0 1\nY=0 1\n", "Shape"},
        {"[Samplers]\nL1=\n[L1]\nAngle=north\nNumPoint=2\nX=0 1\nY=0 1\n", "Angle"},
        {"[Samplers]\nL1=\n[L1]\nAngle=nan\nNumPoint=2\nX=0 1\nY=0 1\n", "Angle"},
        {"[Samplers]\nL1=\n[L1]\nNumPoint=2\nX=0 1\nY=0\n", "\"Y\""},
        {"[Samplers]\nL1=\n[L1]\nNumPoint=2\nX=0 a\nY=0 1\n", "\"X\""},
        {"[Samplers]\nL1=\n[L1]\nNumPoint=-2\nX=0 1\nY=0 1\n", "NumPoint"},
        {"[Samplers]\nL1=\n[L1]\nNumPoint=1\nX=0\nY=0\n", "L1"},
        {"[Samplers]\nL1=\n[L1]\nNumPoint=3\nX=0 1 2\nY=0 1 2\n", "L1"},
        {"[Samplers]\nL1=\n", "L1"},
        {"[Detectors]\nD=\n[D]\nType=2\n", "Type"},
        {"[Detectors]\nD=\n[D]\nOffset=1.5\n", "Offset"},
        {"[Detectors]\nD=\n[D]\nType=1\nPatternLength=2\nPattern0=1 x\n", "Pattern0"},
        {"[Detectors]\nD=\n[D]\nType=1\nPatternLength=1000000000\nPattern0=1\n", "1000000000"},
        {"[Measurements]\nM=\n[M]\nType=5\n", "Type"},
        {"[Detectors]\nD=\n[D]\nName=D\n[L1D]\nNumberOfPoints=x\n", "NumberOfPoints"},
        {"[Detectors]\nD=\n[D]\nName=D\n[L1D]\nNumberOfPoints=2000000000\nPoint0=1\n", "2000000000"},
        {"[Detectors]\nD=\n[D]\nName=D\n[L1D]\nNumberOfPoints=1\nPoint0=inf\n", "Point0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // rfind with position 0 can match at the very start and nowhere else, so this asks whether
        // the text begins with "[Samplers]".
        const bool samplerCase = std::string(c.text).rfind("[Samplers]", 0) == 0;
        put(path("bad.cps"), samplerCase ? c.text : good + c.text);
        CaliperSettingsFile f;
        f.settings.smoothing = 3; // a refused file leaves the record as it was
        std::string error;
        EXPECT_FALSE(ReadSettingsFile(path("bad.cps"), f, error));
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        EXPECT_NE(error.find("bad.cps"), std::string::npos) << error;
        // The 3 set above is neither the default 39 nor a value from the file, so it shows that a
        // refused read neither resets the record nor fills part of it.
        EXPECT_EQ(f.settings.smoothing, 3);
        EXPECT_TRUE(f.samplers.empty());
    }
}

// Cuts a full file at every length and reads each piece: a piece is either refused with a reason
// or read as a usable record.
TEST_F(CaliperSettingsFileTest, TruncatedFilesAreReadOrRefusedWhole)
{
    CaliperSettingsFile full = documentedFile();
    full.samplers.push_back(sampler(kToolPolyline, "P1", {{1, 1}, {50, 7}, {60, 80}}));
    EdgeDetector p;
    p.name = "Pat";
    p.label = "C";
    p.kind = kPatternMatch;
    p.pattern = std::vector<double> {1, 2, 3, 4, 5, 6, 7};
    full.detectors.push_back(p);
    full.samplers[0].edges = {{3.0, 4.5}, {8.0}};
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(path("full.cps"), full, error)) << error;
    const std::string text = slurp(path("full.cps"));
    int refused = 0;
    // Starts with the empty text and stops one byte short of the whole file, so a cut inside a
    // number, a key or a section header occurs too.
    for (size_t n = 0; n < text.size(); ++n) {
        put(path("cut.cps"), text.substr(0, n));
        CaliperSettingsFile f;
        std::string why;
        if (!ReadSettingsFile(path("cut.cps"), f, why)) {
            ++refused;
            EXPECT_FALSE(why.empty()) << n;
            continue;
        }
        // What is read never holds more than the whole file.
        EXPECT_LE(f.samplers.size(), 2u) << n;
        EXPECT_LE(f.detectors.size(), 2u) << n;
        // A sampler needs at least two points, so one whose coordinates were cut off must lead to
        // a refusal and not to a shorter path.
        for (const SamplerRecord& s : f.samplers)
            EXPECT_GE(s.vertices.size(), 2u) << n;
    }
    // Cut inside a sampler's section, the file is refused.
    EXPECT_GT(refused, 0);
    // Keeps the text up to "Y=2", which is one y value where NumPoint announces two, so the error
    // must name "Y".
    const size_t inY = text.find("Y=20 20") + 3;
    put(path("cut.cps"), text.substr(0, inY));
    CaliperSettingsFile f;
    EXPECT_FALSE(ReadSettingsFile(path("cut.cps"), f, error));
    EXPECT_NE(error.find("\"Y\""), std::string::npos) << error;
}

// Tries a write that fails because of its names, one that fails partway through the bytes, and one
// whose folder is missing. In the first two, the file already on disk must stay unchanged.
TEST_F(CaliperSettingsFileTest, AFailedWriteKeepsTheOldFileByteForByte)
{
    const std::string target = path("keep.cps");
    // The comment line and the carriage returns would be lost if the file were read and written
    // anew, so equality shows that it was left alone.
    const std::string old = "[Caliper Settings]\r\nSmoothing=11\r\n; kept as it is\r\n";
    put(target, old);

    // Names that would not read back, or that collide with another section.
    struct Case {
        const char* detector;
        const char* sampler;
    };
    // The first five detector names would break the line format: an equals sign, brackets, a
    // leading blank, nothing, a line feed. The next three pairs would give two sections the same
    // header, with a fixed section, with the sampler, or with the first measurement.
    const Case cases[] = {{"a=b", "L1"}, {"[x]", "L1"}, {" lead", "L1"}, {"", "L1"}, {"two\nlines", "L1"},
        {"Measurements", "L1"}, {"L1", "L1"}, {"Det", "Measurement0"}, {"1", "L"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.detector) + " / " + c.sampler);
        CaliperSettingsFile f = documentedFile();
        f.detectors[0].name = c.detector;
        f.samplers[0].name = c.sampler;
        // The edges of detector "1" on sampler "L" would share section "L1".
        if (std::string(c.sampler) == "L")
            f.samplers.push_back(sampler(kToolLine, "L1", {{0, 0}, {1, 1}}));
        std::string error;
        EXPECT_FALSE(WriteSettingsFile(target, f, error));
        EXPECT_NE(error.find("not written"), std::string::npos) << error;
        EXPECT_EQ(slurp(target), old);
    }

    // The disk refuses the bytes part of the way (a file size limit).
    CaliperSettingsFile big = documentedFile();
    // Five thousand edges at one key each take far more than the 4096 bytes allowed below, so the
    // write starts and then runs into the limit.
    big.samplers[0].edges = {EdgeList(5000, 1.0)};
    struct sigaction ignore {
    }, before {};
    // Going over the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write call returns an error instead, and that is the path under test.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &before);
    rlimit limit {}, saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    // Lowers the soft limit and leaves the hard one, so the process may raise it again afterwards
    // without special rights.
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::string error;
    const bool written = WriteSettingsFile(target, big, error);
    // The limit and the signal handling are put back before the first check, since they apply to
    // the whole process and would also affect the test's own output and later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &before, nullptr);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
    EXPECT_EQ(slurp(target), old);
    // No temporary file is left beside it.
    int files = 0;
    // Counts every name that contains "keep", so a temporary file named after the target would
    // raise the count above the one file that belongs there.
    for (const auto& entry : fs::directory_iterator(dir))
        files += entry.path().filename().string().find("keep") != std::string::npos;
    EXPECT_EQ(files, 1);

    // A folder that does not exist: refused, nothing made.
    EXPECT_FALSE(WriteSettingsFile(path("no/such/a.cps"), documentedFile(), error));
    // Looks for the first missing folder, so that no part of the path may have been created on the
    // way to the failure.
    EXPECT_FALSE(fs::exists(path("no")));
}

} // namespace
