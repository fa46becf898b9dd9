// The tool's measurements against scikit-image and SciPy.  Images of a few
// hundred figures of known shapes (oracle_fixture.h), 8-bit and 16-bit, are
// counted through the macro commands in a BASIC macro run headless
// (VtBlbSetRange or VtBlbSetRangeEx, VtBlbSetAttr, VtBlbEnableMeas,
// VtBlbCount, VtBlbData for every measurement), and the same image, range
// and connectivity are measured by tests/oracle/regions.py with
// skimage.measure.label and regionprops (and scipy.ndimage.label).  Objects
// are matched by centroid and area, not by their order.
//
// Each measurement id is in checks() with its counterpart, tolerance and the
// reason for the tolerance, or in kNoCounterpart.  Values come back as the
// macro language prints a Single (seven significant digits), so "exact"
// means within 2e-6 relative and 1e-3 absolute.
//
// The tests skip when no Python 3 with scikit-image and SciPy is installed
// (Debian: python3-skimage, python3-scipy).
#include "batch_run.h"
#include "oracle_fixture.h"

#include "opxblb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace blob_oracle_test {

using oracle::Row;
using Ours = std::array<double, OPXBLB_MEAS_COUNT>;

constexpr int kWidth = 800, kHeight = 600;

// The measurements' names in failure messages, in id order.
const char* const kKeyword[OPXBLB_MEAS_COUNT]
    = {"AREA", "ASPECT", "BOX_AREA", "BOX_XY", "CENTRX", "CENTRY", "DENSITY", "DIRECTION", "HOLEAREA", "HOLEAREARATIO",
        "MAJORAX", "MINORAX", "MAXFERRET", "MINFERRET", "MEANFERRET", "MAXRADIUS", "MINRADIUS", "NUMHOLES", "PERIMETER",
        "RADIUSRATIO", "ROUNDNESS", "CLUSTER", "RED", "GREEN", "BLUE", "PERAREA", "CLASS", "LENGTH", "WIDTH",
        "PERIMETER2", "IOD", "PCONVEX", "PELLIPSE", "PRATIO", "AREAPOLY", "FRACTDIM", "CMASSX", "CMASSY", "SIZECOUNT",
        "BOXX", "BOXY", "MINCALIP", "MAXCALIP", "MEANCALIP", "DENSMIN", "DENSMAX", "DENSDEV", "BRANCHLEN", "DENDRITES",
        "ENDPOINTS", "MARGINATION", "HETEROGENEITY", "CLUMPINESS", "DENSSUM", "SRANGE", "PERIMETER3"};

struct Bounds {
    double lo, hi;
};

// One measurement against its counterpart: what the oracle's row makes of
// it (nothing where the check does not apply to the object), and how far
// ours may lie outside [lo, hi].
struct Check {
    int id;
    const char* counterpart;
    std::function<std::optional<Bounds>(const Row&)> expected;
    double absTol, relTol;
    const char* why;
    // Ours as compared (the measurement itself unless given).
    std::function<double(const Ours&)> actual = {};
};

std::optional<Bounds> value(double v)
{
    return Bounds {v, v};
}

double boxX(const Row& r)
{
    return r.at("maxx") - r.at("minx") + 1;
}

double boxY(const Row& r)
{
    return r.at("maxy") - r.at("miny") + 1;
}

// skimage's axes are those of the pixel centres' second moments; ours are
// of the pixel squares, whose variance along any line is 1/12 more.
double squaresAxis(double centresAxis)
{
    return 4 * std::sqrt(centresAxis * centresAxis / 16 + 1.0 / 12);
}

bool elongated(const Row& r)
{
    return squaresAxis(r.at("major")) > 1.2 * squaresAxis(r.at("minor"));
}

// The estimators of a continuous perimeter are compared on objects large
// enough for both to estimate one.
bool perimeterSized(const Row& r)
{
    return r.at("area") >= 50;
}

// Ramanujan's second approximation of the perimeter of the ellipse with
// these semi-axes.
double ramanujan(double a, double b)
{
    const double h = (a - b) * (a - b) / ((a + b) * (a + b));
    return M_PI * (a + b) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
}

constexpr double kExactAbs = 1e-3, kExactRel = 2e-6;
constexpr const char* kExact = "the same definition; the Single's seven printed digits";

const std::vector<Check>& checks()
{
    static const std::vector<Check> table = {
        {OPXBLB_M_AREA, "area", [](const Row& r) { return value(r.at("area")); }, 0, 0, "a pixel count"},
        {OPXBLB_M_AREA, "equivalent_diameter (from AREA)", [](const Row& r) { return value(r.at("eqdiam")); },
            kExactAbs, kExactRel, kExact, [](const Ours& o) { return std::sqrt(4 * o[OPXBLB_M_AREA] / M_PI); }},
        {OPXBLB_M_BOXX, "bbox columns", [](const Row& r) { return value(boxX(r)); }, 0, 0, "a pixel count"},
        {OPXBLB_M_BOXY, "bbox rows", [](const Row& r) { return value(boxY(r)); }, 0, 0, "a pixel count"},
        {OPXBLB_M_BOX_XY, "bbox columns / rows", [](const Row& r) { return value(boxX(r) / boxY(r)); }, kExactAbs,
            kExactRel, kExact},
        {OPXBLB_M_BOX_AREA, "extent", [](const Row& r) { return value(r.at("extent")); }, kExactAbs, kExactRel, kExact},
        {OPXBLB_M_CENTRX, "centroid column", [](const Row& r) { return value(r.at("cx")); }, kExactAbs, kExactRel,
            kExact},
        {OPXBLB_M_CENTRY, "centroid row", [](const Row& r) { return value(r.at("cy")); }, kExactAbs, kExactRel, kExact},
        {OPXBLB_M_CMASSX, "weighted_centroid column", [](const Row& r) { return value(r.at("wcx")); }, kExactAbs,
            kExactRel, kExact},
        {OPXBLB_M_CMASSY, "weighted_centroid row", [](const Row& r) { return value(r.at("wcy")); }, kExactAbs,
            kExactRel, kExact},
        {OPXBLB_M_DENSITY, "mean_intensity", [](const Row& r) { return value(r.at("mean")); }, kExactAbs, kExactRel,
            kExact},
        {OPXBLB_M_DENSMIN, "min_intensity", [](const Row& r) { return value(r.at("min")); }, 0, 0, "a sample"},
        {OPXBLB_M_DENSMAX, "max_intensity", [](const Row& r) { return value(r.at("max")); }, 0, 0, "a sample"},
        {OPXBLB_M_DENSDEV, "numpy std of the samples (population)", [](const Row& r) { return value(r.at("std")); },
            kExactAbs, kExactRel, kExact},
        {OPXBLB_M_IOD, "sum of the samples", [](const Row& r) { return value(r.at("sum")); }, kExactAbs, kExactRel,
            kExact},
        {OPXBLB_M_DENSSUM, "sum of the samples", [](const Row& r) { return value(r.at("sum")); }, kExactAbs, kExactRel,
            kExact},
        {OPXBLB_M_MAJORAX, "major_axis_length, of the pixel squares",
            [](const Row& r) { return value(squaresAxis(r.at("major"))); }, kExactAbs, kExactRel,
            "skimage's moments are of the pixel centres: 4 sqrt(l + 1/12)"},
        {OPXBLB_M_MINORAX, "minor_axis_length, of the pixel squares",
            [](const Row& r) { return value(squaresAxis(r.at("minor"))); }, kExactAbs, kExactRel,
            "skimage's moments are of the pixel centres: 4 sqrt(l + 1/12)"},
        {OPXBLB_M_ASPECT, "major / minor, of the pixel squares",
            [](const Row& r) { return value(squaresAxis(r.at("major")) / squaresAxis(r.at("minor"))); }, kExactAbs,
            kExactRel, kExact},
        {OPXBLB_M_PELLIPSE, "Ramanujan II of those axes",
            [](const Row& r) {
                return value(ramanujan(squaresAxis(r.at("major")) / 2, squaresAxis(r.at("minor")) / 2));
            },
            kExactAbs, kExactRel, kExact},
        // The direction: skimage's angle from the row axis (downward),
        // counter-clockwise on screen, is ours (from the upward y axis toward
        // +x) negated, modulo 180; compared modulo 180 below.
        {OPXBLB_M_DIRECTION, "orientation, -degrees mod 180",
            [](const Row& r) -> std::optional<Bounds> {
                if (!elongated(r))
                    return std::nullopt;
                return value(std::fmod(-r.at("orientation") * 180 / M_PI + 360, 180));
            },
            0.01, 0, "the axis of a nearly round object (axes within 20 %) is decided by rounding: not compared"},
        {OPXBLB_M_LENGTH, "extent of the pixel squares along the major axis",
            [](const Row& r) { return elongated(r) ? value(r.at("length")) : std::nullopt; }, kExactAbs, kExactRel,
            "as DIRECTION: on elongated objects"},
        {OPXBLB_M_WIDTH, "extent of the pixel squares across the major axis",
            [](const Row& r) { return elongated(r) ? value(r.at("width")) : std::nullopt; }, kExactAbs, kExactRel,
            "as DIRECTION: on elongated objects"},
        {OPXBLB_M_NUMHOLES, "1 - euler_number", [](const Row& r) { return value(1 - r.at("euler")); }, 0, 0,
            "a count (euler_number with the objects' connectivity)"},
        {OPXBLB_M_NUMHOLES, "scipy.ndimage.label of the filled-in background",
            [](const Row& r) { return value(r.at("holes")); }, 0, 0, "a count"},
        {OPXBLB_M_HOLEAREA, "binary_fill_holes area - area", [](const Row& r) { return value(r.at("holearea")); }, 0, 0,
            "a pixel count"},
        {OPXBLB_M_HOLEAREARATIO, "area / filled area",
            [](const Row& r) { return value(r.at("area") / (r.at("area") + r.at("holearea"))); }, kExactAbs, kExactRel,
            kExact},
        {OPXBLB_M_PCONVEX, "convex hull perimeter of the find_contours isoline",
            [](const Row& r) { return value(r.at("hullperim")); }, kExactAbs, kExactRel, kExact},
        {OPXBLB_M_MAXCALIP, "diameter of the hull of the pixel squares",
            [](const Row& r) { return value(r.at("calipmax")); }, kExactAbs, kExactRel, kExact},
        {OPXBLB_M_MINCALIP, "least width of that hull (rotating calipers)",
            [](const Row& r) { return value(r.at("calipmin")); }, kExactAbs, kExactRel, kExact},
        {OPXBLB_M_MEANCALIP, "that hull's perimeter / pi", [](const Row& r) { return value(r.at("calipmean")); },
            kExactAbs, kExactRel, kExact},
        {OPXBLB_M_MAXFERRET, "longest chord of the isoline through the centroid, 2-degree steps",
            [](const Row& r) { return value(r.at("feretmax")); }, kExactAbs, kExactRel, kExact},
        {OPXBLB_M_MINFERRET, "shortest such chord", [](const Row& r) { return value(r.at("feretmin")); }, kExactAbs,
            kExactRel, kExact},
        {OPXBLB_M_MEANFERRET, "mean of those chords", [](const Row& r) { return value(r.at("feretmean")); }, 0.1,
            kExactRel,
            "where two squares touch only at a corner, the isoline's path through that saddle is a convention "
            "(find_contours joins them); up to 0.08 on such a pair"},
        {OPXBLB_M_MAXRADIUS, "farthest point of the isoline from the centroid",
            [](const Row& r) { return value(r.at("radmax")); }, kExactAbs, kExactRel, kExact},
        {OPXBLB_M_MINRADIUS, "nearest point of the isoline to the centroid",
            [](const Row& r) { return value(r.at("radmin")); }, kExactAbs, kExactRel, kExact},
        {OPXBLB_M_RADIUSRATIO, "those two divided",
            [](const Row& r) { return r.at("radmin") > 0 ? value(r.at("radmax") / r.at("radmin")) : std::nullopt; },
            kExactAbs, kExactRel, kExact},
        // The perimeters: ours is Vossepoel and Smeulders' estimate on the
        // chain of the outer boundary pixels' centres plus pi; Crofton's
        // formula (4 directions) estimates the same continuous outline of the
        // pixel squares.  Both are estimators with their own bias: on these
        // shapes they differ by up to 4 % (axis-aligned squares, where the
        // corner-count weights are least fit, and Crofton's four directions
        // too coarse), 1.3 % in the median.  skimage's own `perimeter`
        // (centre line, no pi) differs by up to 30 % on small rectangles.
        {OPXBLB_M_PERIMETER, "perimeter_crofton of the filled region",
            [](const Row& r) { return perimeterSized(r) ? value(r.at("crofton")) : std::nullopt; }, 0, 0.05,
            "two estimators of one outline: within 5 % from 50 pixels up"},
        {OPXBLB_M_ROUNDNESS, "crofton^2 / (4 pi area)",
            [](const Row& r) {
                return perimeterSized(r) ? value(r.at("crofton") * r.at("crofton") / (4 * M_PI * r.at("area")))
                                         : std::nullopt;
            },
            0, 0.1, "the perimeter squared: twice its 5 %"},
        {OPXBLB_M_PRATIO, "hull perimeter / crofton",
            [](const Row& r) { return perimeterSized(r) ? value(r.at("hullperim") / r.at("crofton")) : std::nullopt; },
            0, 0.05, "as PERIMETER"},
        {OPXBLB_M_PERAREA, "area / image pixels",
            [](const Row& r) { return value(r.at("area") / (double(kWidth) * kHeight)); }, 0, kExactRel, kExact},
        {OPXBLB_M_SIZECOUNT, "W H / ((W - box columns)(H - box rows))",
            [](const Row& r) { return value(double(kWidth) * kHeight / ((kWidth - boxX(r)) * (kHeight - boxY(r)))); },
            kExactAbs, kExactRel, kExact},
        // Samples exactly on the bound 0.1 mean: in or out by the rounding of
        // the mean; the oracle decides them exactly (10 |n I - sum| >= sum)
        // and either answer is taken for them.
        {OPXBLB_M_HETEROGENEITY, "fraction with |I - mean| >= 0.1 mean",
            [](const Row& r) {
                return Bounds {r.at("het") - r.at("hetbound") / r.at("area"), r.at("het")};
            },
            1e-6, 0, "a fraction of the pixels"},
        {OPXBLB_M_CLUMPINESS, "of those, kept by a 3 x 3 binary_erosion",
            [](const Row& r) { return r.at("hetbound") == 0 ? value(r.at("clump")) : std::nullopt; }, 1e-6, 0,
            "a fraction; not where a sample lies on the bound"},
        // Values the definitions fix on a grey image counted in one range.
        {OPXBLB_M_RED, "0 on grey images", [](const Row&) { return value(0); }, 0, 0, "definition"},
        {OPXBLB_M_GREEN, "0 on grey images", [](const Row&) { return value(0); }, 0, 0, "definition"},
        {OPXBLB_M_BLUE, "0 on grey images", [](const Row&) { return value(0); }, 0, 0, "definition"},
        {OPXBLB_M_CLASS, "0 without classes", [](const Row&) { return value(0); }, 0, 0, "definition"},
        {OPXBLB_M_CLUSTER, "1 without a cluster estimate", [](const Row&) { return value(1); }, 0, 0, "definition"},
        {OPXBLB_M_SRANGE, "the range's number, 1", [](const Row&) { return value(1); }, 0, 0, "definition"},
    };
    return table;
}

// Measurements without a counterpart in scikit-image or SciPy, nor a formula
// short enough to write beside it independently.
const std::vector<int> kNoCounterpart = {
    OPXBLB_M_PERIMETER2, // Freeman chain of the outline plus the holes' contours
    OPXBLB_M_PERIMETER3, // Freeman chain of the outline
    OPXBLB_M_AREAPOLY,   // shoelace area of the traced outline of pixel centres
    OPXBLB_M_FRACTDIM,   // Richardson's divider dimension
    OPXBLB_M_BRANCHLEN,  // skeleton measurements of one-pixel-wide lines
    OPXBLB_M_DENDRITES, OPXBLB_M_ENDPOINTS,
    OPXBLB_M_MARGINATION, // chamfer (3-4) distance weighting
};

TEST(MeasurementOracle, EveryMeasurementIsCheckedOrListedWithoutCounterpart)
{
    std::set<int> seen(kNoCounterpart.begin(), kNoCounterpart.end());
    for (const Check& c : checks())
        seen.insert(c.id);
    for (int id = 0; id < OPXBLB_MEAS_COUNT; ++id)
        EXPECT_TRUE(seen.count(id)) << "measurement " << id;
}

struct Case {
    const char* name;
    int bits;
    int connectivity; // asked of the tool
    bool cleanBorder;
    bool skeleton; // the skeleton measurements stay enabled
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}

// The macro: a range, the options, every measurement, one count, then one
// line "meas ID RESULT VALUES..." per measurement id.
std::string macroFor(const Case& c, const std::string& tiff, const oracle::Image& im)
{
    std::ostringstream m;
    m << "Sub Main()\r\n"
         " Dim doc As Long, n As Long, r As Long, id As Integer, i As Long, s As String, total As Long\r\n"
         " Dim k As Integer\r\n"
         " Dim v(0 To 4999) As Single\r\n"
         " doc = VtWsLoad(\""
      << tiff << "\", \"tif\")\r\n";
    m << " Show \"loaded\", Abs(doc >= 0)\r\n";
    if (c.bits == 8)
        m << " Show \"range\", VtBlbSetRange(" << im.low << ", " << im.high << ")\r\n";
    else
        m << " Show \"range\", VtBlbSetRangeEx(0, " << im.low << ", " << im.high << ")\r\n";
    m << " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
         " r = r + VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
         " r = r + VtBlbSetAttr(BLOB_ADDCOUNT, 1)\r\n"
         " r = r + VtBlbSetAttr(BLOB_MINAREA, 0)\r\n"
         " r = r + VtBlbSetAttr(BLOB_FILLHOLES, 0)\r\n"
         " r = r + VtBlbSetAttr(BLOB_SMOOTHING, 0)\r\n"
         " r = r + VtBlbSetAttr(BLOB_CONVEX, 0)\r\n"
         " r = r + VtBlbSetAttr(BLOB_CLEANBORDER, "
      << (c.cleanBorder ? 1 : 0) << ")\r\n r = r + VtBlbSetAttr(BLOB_8CONNECT, " << (c.connectivity == 8 ? 1 : 0)
      << ")\r\n r = r + VtBlbEnableMeas(BLBM_ALL, 1)\r\n";
    if (!c.skeleton)
        m << " r = r + VtBlbEnableMeas(BLBM_BRANCHLEN, 0) + VtBlbEnableMeas(BLBM_DENDRITES, 0)"
             " + VtBlbEnableMeas(BLBM_ENDPOINTS, 0)\r\n";
    m << " Show \"options\", r\r\n"
         " n = VtBlbCount()\r\n"
         " Show \"count\", n\r\n"
         " r = VtBlbGet(7, 0, 0, total)\r\n"
         " Print \"total \" & CStr(r) & \" \" & CStr(total)\r\n"
         " r = VtBlbGet(1000 + BLOB_8CONNECT, 0, 0, k)\r\n"
         " Print \"connect8 \" & CStr(r) & \" \" & CStr(k)\r\n"
         " If n < 1 Or n > 5000 Then Exit Sub\r\n"
         " For id = 0 To 55\r\n"
         "  r = VtBlbData(id, 0, n - 1, v(0))\r\n"
         "  s = \"meas \" & CStr(id) & \" \" & CStr(r)\r\n"
         "  For i = 0 To n - 1\r\n"
         "   s = s & \" \" & CStr(v(i))\r\n"
         "  Next\r\n"
         "  Print s\r\n"
         " Next\r\n"
         "End Sub\r\n";
    return m.str();
}

struct Measured {
    int loaded = -1, range = -1, options = -1, count = -1, totalResult = -1, total = -1;
    int connectResult = -1, connect8 = -1;
    std::array<int, OPXBLB_MEAS_COUNT> result {};
    std::vector<Ours> objects;
};

double number(std::string word)
{
    std::replace(word.begin(), word.end(), ',', '.');
    return std::strtod(word.c_str(), nullptr);
}

Measured parse(const std::string& out)
{
    Measured m;
    m.result.fill(-12345);
    std::istringstream in(out);
    std::string line, word;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        l >> word;
        if (word == "loaded")
            l >> m.loaded;
        else if (word == "range")
            l >> m.range;
        else if (word == "options")
            l >> m.options;
        else if (word == "count")
            l >> m.count;
        else if (word == "total")
            l >> m.totalResult >> m.total;
        else if (word == "connect8")
            l >> m.connectResult >> m.connect8;
        else if (word == "meas") {
            int id = -1, rc = 0;
            l >> id >> rc;
            if (id < 0 || id >= OPXBLB_MEAS_COUNT || m.count < 1)
                continue;
            m.result[size_t(id)] = rc;
            m.objects.resize(size_t(m.count));
            for (int i = 0; i < m.count && l >> word; ++i)
                m.objects[size_t(i)][size_t(id)] = number(word);
        }
    }
    return m;
}

class MeasurementOracleRun : public ::testing::TestWithParam<Case> { };

TEST_P(MeasurementOracleRun, CountAndMeasurementsMatchScikitImage)
{
    const Case& c = GetParam();
    const std::string py = oracle::python();
    if (py.empty())
        GTEST_SKIP() << "no python3 with scikit-image and SciPy (Debian: python3-skimage python3-scipy)";
    // Beside the data folder, which need not exist.
    const std::string data = VTBLOB32_TEST_DATA;
    const std::string script = data.substr(0, data.find_last_of('/')) + "/oracle/regions.py";

    const oracle::Image im = oracle::makeShapes(kWidth, kHeight, c.bits, 32);
    const std::string folder = batch_run::dataFolder();
    const std::string tiff = folder + "oracle-" + std::to_string(c.bits) + ".tif";
    const std::string raw = folder + "oracle-" + std::to_string(c.bits) + ".raw";
    ASSERT_TRUE(oracle::writeTiff(im, tiff));
    ASSERT_TRUE(oracle::writeRaw(im, raw));
    struct Remove {
        std::string a, b;
        ~Remove()
        {
            std::remove(a.c_str());
            std::remove(b.c_str());
        }
    } remove {tiff, raw};

    // A skeleton measurement makes the count 8-connected whatever was asked.
    const int counted = c.skeleton ? 8 : c.connectivity;
    const oracle::Answer sk = oracle::ask(py, script, im, raw, counted, c.cleanBorder);
    ASSERT_GT(sk.count, 100) << sk.text;
    ASSERT_EQ(size_t(sk.count), sk.objects.size());
    // The fixture has border objects and objects whose count depends on the
    // connectivity, so that the cases differ.
    EXPECT_GT(sk.scipy4, sk.scipy8);
    if (c.cleanBorder)
        EXPECT_LT(sk.count, sk.scipyCount);
    else
        EXPECT_EQ(sk.count, sk.scipyCount);

    const batch_run::Outcome o = batch_run::runMacro("Main", macroFor(c, tiff, im));
    ASSERT_EQ(o.status, 0) << o.err;
    const Measured ours = parse(o.out);
    ASSERT_EQ(ours.loaded, 1) << o.out << o.err;
    EXPECT_EQ(ours.range, 0);
    EXPECT_EQ(ours.options, 0) << o.err;
    ASSERT_EQ(ours.count, sk.count) << o.err;
    EXPECT_EQ(ours.totalResult, 0);
    EXPECT_EQ(ours.total, sk.count);
    // The connectivity the count used stays the record's.
    EXPECT_EQ(ours.connectResult, 0);
    EXPECT_EQ(ours.connect8, counted == 8 ? 1 : 0);
    for (int id = 0; id < OPXBLB_MEAS_COUNT; ++id)
        EXPECT_GE(ours.result[size_t(id)], 0) << "VtBlbData(" << id << ") " << o.err;
    ASSERT_EQ(ours.objects.size(), size_t(sk.count));

    // Objects by centroid and area: each of the oracle's has exactly one.
    std::vector<size_t> match(sk.objects.size());
    std::set<size_t> taken;
    for (size_t k = 0; k < sk.objects.size(); ++k) {
        const Row& r = sk.objects[k];
        size_t best = 0;
        double bestDistance = 1e300;
        for (size_t i = 0; i < ours.objects.size(); ++i) {
            const double dx = ours.objects[i][OPXBLB_M_CENTRX] - r.at("cx");
            const double dy = ours.objects[i][OPXBLB_M_CENTRY] - r.at("cy");
            if (dx * dx + dy * dy < bestDistance) {
                bestDistance = dx * dx + dy * dy;
                best = i;
            }
        }
        ASSERT_LT(bestDistance, 1e-4) << "no object at (" << r.at("cx") << ", " << r.at("cy") << ")";
        ASSERT_EQ(ours.objects[best][OPXBLB_M_AREA], r.at("area"));
        ASSERT_TRUE(taken.insert(best).second);
        match[k] = best;
    }

    for (const Check& check : checks()) {
        SCOPED_TRACE(std::string(kKeyword[check.id]) + " against " + check.counterpart + ": " + check.why);
        int compared = 0, failed = 0;
        for (size_t k = 0; k < sk.objects.size() && failed < 5; ++k) {
            const Row& r = sk.objects[k];
            const std::optional<Bounds> e = check.expected(r);
            if (!e)
                continue;
            ++compared;
            const Ours& v = ours.objects[match[k]];
            const double a = check.actual ? check.actual(v) : v[size_t(check.id)];
            const double slack = check.absTol + check.relTol * std::max(std::fabs(e->lo), std::fabs(e->hi));
            double off = a < e->lo ? e->lo - a : a > e->hi ? a - e->hi : 0;
            if (check.id == OPXBLB_M_DIRECTION)
                off = std::min(off, 180 - off);
            if (off > slack) {
                ++failed;
                ADD_FAILURE() << "object at (" << r.at("cx") << ", " << r.at("cy") << "), area " << r.at("area")
                              << ": ours " << a << ", expected " << e->lo
                              << (e->hi != e->lo ? " to " + std::to_string(e->hi) : std::string()) << " within "
                              << slack;
            }
        }
        EXPECT_GT(compared, 20);
    }
}

// Digitised discs against the continuous disc they digitise, from the
// formulas alone (no Python needed): the perimeter within 3 % of 2 pi r from
// radius 10 up (the accuracy the estimator is made for), the major and minor
// axes of the equal-moment ellipse within 2.5 % of 2 r and the centroid
// within 0.25 pixel of the centre (digitising moves them by up to 1.9 % and
// 0.15 pixel at radius 10, over random centres).
TEST(MeasurementFormulas, DigitisedDiscsMeasureAsTheirContinuousDiscs)
{
    std::vector<oracle::Disc> discs;
    const oracle::Image im = oracle::makeDiscs(discs, 11);
    const std::string tiff = batch_run::dataFolder() + "discs.tif";
    ASSERT_TRUE(oracle::writeTiff(im, tiff));
    const Case c {"Discs", 8, 8, false, false};
    const batch_run::Outcome o = batch_run::runMacro("Main", macroFor(c, tiff, im));
    std::remove(tiff.c_str());
    ASSERT_EQ(o.status, 0) << o.err;
    const Measured ours = parse(o.out);
    ASSERT_EQ(ours.count, int(discs.size())) << o.out << o.err;
    ASSERT_EQ(ours.objects.size(), discs.size());
    for (const oracle::Disc& d : discs) {
        SCOPED_TRACE("disc of radius " + std::to_string(d.r));
        const Ours* found = &ours.objects.front();
        auto distance = [&](const Ours& v) { return std::hypot(v[OPXBLB_M_CENTRX] - d.x, v[OPXBLB_M_CENTRY] - d.y); };
        for (const Ours& v : ours.objects)
            if (distance(v) < distance(*found))
                found = &v;
        const Ours& v = *found;
        ASSERT_LT(distance(v), 0.25) << v[OPXBLB_M_CENTRX] << ", " << v[OPXBLB_M_CENTRY];
        EXPECT_NEAR(v[OPXBLB_M_PERIMETER], 2 * M_PI * d.r, 0.03 * 2 * M_PI * d.r);
        EXPECT_NEAR(v[OPXBLB_M_MAJORAX], 2 * d.r, 0.025 * 2 * d.r);
        EXPECT_NEAR(v[OPXBLB_M_MINORAX], 2 * d.r, 0.025 * 2 * d.r);
    }
}

INSTANTIATE_TEST_SUITE_P(Images, MeasurementOracleRun,
    ::testing::Values(Case {"Grey8Connect8", 8, 8, false, false}, Case {"Grey8Connect4", 8, 4, false, false},
        Case {"Grey16Connect8CleanBorder", 16, 8, true, false}, Case {"Grey8Connect4CleanBorder", 8, 4, true, false},
        Case {"Grey16SkeletonMeasurementCountsConnect8", 16, 4, false, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace blob_oracle_test
