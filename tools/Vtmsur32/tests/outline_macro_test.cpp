// VtMeasSaveOutline and VtMeasLoadOutline from BASIC macros run headless:
// features of every kind saved (the file read by the Python reader of the
// layout) and loaded on a new image; the outlines the Count/Size tool saves
// loaded as features whose areas are the tool's areas; and good, too-small
// and wrong arguments (missing, newer, foreign and empty files, no
// features, a folder that is not there).
#include "batch_run.h"
#include "measoracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace outlinemacro {

// Builds BASIC source as C++ strings, runs it through batch_run::runMacro and judges the printed
// text and the files left on disk. The snippets are joined into one Sub, so they share the
// variables declared here and overwrite each other's r, n, i and pts. Printed status lines such as
// "save 0" also serve as markers that divide the output. A Folder holds the scratch files and has
// to outlive both the macro run and the reading of its results. Saved files are also checked by a
// separate reader, because a save and a load with the same mistake would agree with each other.
const std::string kPrelude = " Dim r As Long, n As Integer, i As Integer, j As Integer, doc As Long\r\n"
                             " Dim t As String, s As String, k As Integer, m As Integer\r\n"
                             " Dim pts(0 To 4095) As Long, v(0 To 15) As Single\r\n";

// Writes the coordinates into pts one by one, then passes half their number as the point count.
// For example, add(4, {10, 20, 110, 20}) fills pts(0) to pts(3) and calls VtMeasAdd(4, 2, pts(0)).
// Coordinates must come in x, y pairs and fit the 4096 elements of pts.
std::string add(int kind, std::initializer_list<int> xy)
{
    std::string s;
    int i = 0;
    for (int c : xy)
        s += " pts(" + std::to_string(i++) + ") = " + std::to_string(c) + "\r\n";
    return s + " r = VtMeasAdd(" + std::to_string(kind) + ", " + std::to_string(i / 2) + ", pts(0))\r\n";
}

// Prints "feature I KIND NAME|x0 y0 x1 y1 ..." for every feature.
const std::string kListFeatures = " n = -1: r = VtMeasGet(1, 0, n): Show \"count\", n\r\n"
                                  " For i = 0 To n - 1\r\n"
                                  "  r = VtMeasGet(106, i, k): r = VtMeasGet(100, i, m)\r\n"
                                  "  r = VtMeasGet(102, i, pts(0))\r\n"
                                  "  t = Space$(64): r = VtMeasGet(200, i, t): t = Left$(t, InStr(t, Chr$(0)) - 1)\r\n"
                                  "  s = \"feature \" & CStr(i) & \" \" & CStr(k) & \" \" & t & \"|\"\r\n"
                                  "  For j = 0 To 2 * m - 1\r\n"
                                  "   s = s & \" \" & CStr(pts(j))\r\n"
                                  "  Next j\r\n"
                                  "  Print s\r\n"
                                  " Next i\r\n";

// A scratch directory for one test, removed with its contents when the object goes out of scope,
// also when an ASSERT leaves the test early.
class Folder {
public:
    Folder()
    {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/vtmsur-outline-macro-XXXXXX";
        if (mkdtemp(pattern))
            m_path = pattern;
    }
    ~Folder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// One line printed by kListFeatures, taken apart; xy holds the coordinates flat, as x0 y0 x1 y1.
struct Listed {
    int kind = 0;
    std::string name;
    std::vector<int> xy;
};

// Reads the feature lines of the output from offset `from` on, which lets a caller skip an earlier
// listing. "feature 1 4 ab c| 10 20 110 20" gives kind 4, name "ab c" and xy {10, 20, 110, 20}.
// Lines with another beginning are passed over.
std::vector<Listed> listedFeatures(const std::string& out, size_t from)
{
    std::vector<Listed> all;
    std::istringstream in(out.substr(from));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("feature ", 0) != 0)
            continue;
        // The 8 is the length of "feature "; the text up to the bar holds index, kind and name.
        std::istringstream words(line.substr(8, line.find('|') - 8));
        Listed l;
        int index = 0;
        words >> index >> l.kind;
        // The name is read to the end of the stream and not as a word, since names may contain
        // spaces.
        std::getline(words >> std::ws, l.name);
        std::istringstream numbers(line.substr(line.find('|') + 1));
        for (int v; numbers >> v;)
            l.xy.push_back(v);
        all.push_back(l);
    }
    return all;
}

// Stops at the end of v, so a short oracle answer yields a shorter list and a failed comparison
// instead of a read past the end.
std::vector<int> ints(const std::vector<double>& v, size_t from, size_t count)
{
    std::vector<int> out;
    for (size_t i = from; i < from + count && i < v.size(); ++i)
        out.push_back(static_cast<int>(v[i]));
    return out;
}

// Consecutive repeats dropped, as a polygon object takes its points.
std::vector<int> withoutRepeats(const std::vector<int>& xy)
{
    std::vector<int> out;
    // Each point is compared with the last one kept, not with all earlier ones. The final point of
    // a closed outline therefore stays, although it equals the first: 1 1, 1 1, 2 2, 1 1 becomes 1
    // 1, 2 2, 1 1.
    for (size_t i = 0; i + 1 < xy.size(); i += 2)
        if (out.size() < 2 || out[out.size() - 2] != xy[i] || out.back() != xy[i + 1])
            out.insert(out.end(), {xy[i], xy[i + 1]});
    return out;
}

TEST(OutlineMacro, FeaturesSavedAsOutlinesAndLoadedOnANewImage)
{
    Folder folder;
    const std::string path = folder.file("features.out");
    // Seven VtMeasAdd calls give nine features, because kind 27 also makes the angle's two lines.
    // The names go to features 1 and 2, one with non-ASCII characters and one too long for the
    // file's name field. The second VtWsCreate makes a new image active, so the last listing shows
    // just what the load made.
    const std::string body = " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n" + add(20, {5, 6})
        + add(4, {10, 20, 110, 20}) + add(21, {30, 40, 80, 90}) + add(22, {100, 100, 140, 140})
        + add(5, {150, 10, 190, 10, 170, 50}) + add(7, {10, 150, 40, 160, 70, 190})
        + add(27, {100, 180, 130, 180, 130, 150})
        + " r = VtMeasAttrStr(MEAS_SETNAME, 1, \"外径\")\r\n"
          " r = VtMeasAttrStr(MEAS_SETNAME, 2, \"a name much longer than twenty-one\")\r\n"
        + kListFeatures + " Show \"save\", VtMeasSaveOutline(\"" + path + "\")\r\n"
        + " doc = VtWsCreate(200, 200, 72, IMC_GRAY)\r\n"
          " Show \"load\", VtMeasLoadOutline(\""
        + path + "\")\r\n" + kListFeatures;
    const batch_run::Outcome o
        = batch_run::runMacro("SaveAndLoad", "Sub SaveAndLoad()\r\n" + kPrelude + body + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // The search includes the result code, so a failed save or load leaves no marker and the
    // ASSERTs below stop the test.
    const size_t saved = o.out.find("save 0\n");
    const size_t loaded = o.out.find("load 0\n");
    ASSERT_NE(saved, std::string::npos) << o.out << o.err;
    ASSERT_NE(loaded, std::string::npos) << o.out << o.err;
    const std::vector<Listed> before = listedFeatures(o.out.substr(0, saved), 0);
    const std::vector<Listed> after = listedFeatures(o.out, loaded);
    // Point, line, rectangle, circle, polygon, trace, the angle's two lines
    // and the angle.
    ASSERT_EQ(before.size(), 9u) << o.out;

    measoracle::Oracle oracle("outlines.py");
    // Ask only queues a question and returns its number; the answers exist once Run has succeeded.
    const size_t file = oracle.Ask("file " + path);
    const size_t circle = oracle.Ask("circle 100 100 140 140");
    std::string why;
    ASSERT_TRUE(oracle.Run(why)) << why;
    // A flat list: the object count, then for each object seven header numbers, n coordinate pairs
    // and 21 name bytes.
    const std::vector<double> v = oracle.Answer(file);
    ASSERT_FALSE(v.empty()) << oracle.Text(file);
    const std::vector<double> c = oracle.Answer(circle);
    const std::vector<int> circlePoints(c.begin(), c.end());

    // What each feature becomes: type and points as the outline form of
    // its kind says; the angle has none.
    struct Want {
        int type;
        std::vector<int> xy;
        int loadedKind; // the macro constant of the feature it loads as
    };
    // In the order of the features, so wants[i] belongs to before[i]; the angle comes last and has
    // no entry. A point is written as a line with equal ends, and a rectangle as five points that
    // return to the start, while the polygon keeps its three points without a closing one.
    const std::vector<Want> wants = {
        {2, {5, 6, 5, 6}, 4},
        {2, {10, 20, 110, 20}, 4},
        {0, {30, 40, 80, 40, 80, 90, 30, 90, 30, 40}, 5},
        {0, circlePoints, 5},
        {0, {150, 10, 190, 10, 170, 50}, 5},
        {3, {10, 150, 40, 160, 70, 190}, 7},
        {2, {100, 180, 130, 180}, 4},
        {2, {130, 180, 130, 150}, 4},
    };
    ASSERT_EQ(v[0], double(wants.size())) << oracle.Text(file);
    // Start of the current object in v. With two points the first object takes 7 + 4 + 21 = 32
    // numbers, so the second starts at 33.
    size_t at = 1;
    for (size_t i = 0; i < wants.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "object " << i);
        ASSERT_LT(at + 7, v.size());
        EXPECT_EQ(v[at], wants[i].type);
        EXPECT_EQ(v[at + 1], double(i)) << "index";
        EXPECT_EQ(v[at + 3], 1) << "name flag";
        EXPECT_EQ(v[at + 5], 0) << "value";
        // The point count must be read first, since the place of the name and of the next object
        // depends on it.
        const size_t n = static_cast<size_t>(v[at + 6]);
        EXPECT_EQ(ints(v, at + 7, 2 * n), wants[i].xy);
        std::string name;
        // Zero bytes are padding and are skipped. The cast through int to char restores bytes
        // above 127, which the non-ASCII name needs.
        for (size_t k = 0; k < 21; ++k)
            if (const char ch = static_cast<char>(static_cast<int>(v[at + 7 + 2 * n + k])))
                name.push_back(ch);
        const std::string feature = before[i].name;
        // The field cuts by bytes: "a name much longer than twenty-one" comes back as "a name much
        // longer th".
        EXPECT_EQ(name, feature.substr(0, 21));
        at += 7 + 2 * n + 21;
    }
    // Checked against the literal, because comparing file and feature alone would not notice a
    // name already damaged when it was set.
    EXPECT_EQ(before[1].name, "外径");

    // Loaded: a feature per object, named by it.
    ASSERT_EQ(after.size(), wants.size()) << o.out << o.err;
    for (size_t i = 0; i < wants.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "feature " << i);
        EXPECT_EQ(after[i].kind, wants[i].loadedKind);
        EXPECT_EQ(after[i].name, before[i].name.substr(0, 21));
        // Lines are compared as they are: the point saved as 5 6 5 6 loads as a line with both
        // ends, which withoutRepeats would reduce to one point.
        EXPECT_EQ(after[i].xy, wants[i].type == 2 ? wants[i].xy : withoutRepeats(wants[i].xy));
    }
}

// Sub Shapes: a 64 x 64 grey image holding a 10 x 10 square at (20, 20), a
// disc of radius 8 about (45, 45) and a right triangle with its corner at
// (5, 40), all 200 on 0, counted by the Count/Size tool in 100..255.
const std::string kShapes = "Sub Shapes()\r\n"
                            " Dim h As Long, y As Integer, x As Integer, r As Long, whole(0 To 3) As Long\r\n"
                            " Dim row(0 To 63) As Integer, doc As Long\r\n"
                            " doc = VtWsCreate(64, 64, 72, IMC_GRAY)\r\n"
                            " whole(2) = 64: whole(3) = 64\r\n"
                            " h = VtDocOpenVri(-3, 2, whole(0))\r\n"
                            " For y = 0 To 63\r\n"
                            "  For x = 0 To 63\r\n"
                            "   row(x) = 0\r\n"
                            "   If x >= 20 And x <= 29 And y >= 20 And y <= 29 Then row(x) = 200\r\n"
                            "   If (x - 45) * (x - 45) + (y - 45) * (y - 45) <= 64 Then row(x) = 200\r\n"
                            "   If y >= 40 And y <= 60 And x >= 5 And x <= 5 + (y - 40) Then row(x) = 200\r\n"
                            "  Next x\r\n"
                            "  r = VtDocPutLine(h, y, row(0), 0)\r\n"
                            " Next y\r\n"
                            " r = VtDocCloseVri(h)\r\n"
                            " r = VtBlbSetAttr(BLOB_MEASUREOBJECTS, 1)\r\n"
                            " r = VtBlbSetAttr(BLOB_FILTEROBJECTS, 0)\r\n"
                            " r = VtBlbEnableMeas(BLBM_ALL, 1)\r\n"
                            " r = VtBlbSetRange(100, 255)\r\n"
                            " Show \"count\", VtBlbCount()\r\n"
                            "End Sub\r\n";

// Compares two independent areas for each object: the one the counting tool reports and the one
// measured on the polygon loaded from its outline file. Shapes and Counted are compiled as one
// macro source, and Shapes must run first because it makes the image and does the count.
TEST(OutlineMacro, CountSizeOutlinesLoadWithTheToolsAreas)
{
    Folder folder;
    const std::string path = folder.file("counted.out");
    const std::string body = " Shapes\r\n"
                             " Dim a(0 To 15) As Single\r\n"
                             " r = VtBlbGet(1, 0, 0, n)\r\n"
                             " For i = 0 To n - 1\r\n"
                             "  r = VtBlbData(BLBM_AREA, i, i, a(0)): Print \"counted \" & CStr(a(0))\r\n"
                             " Next i\r\n"
                             " Show \"blob save\", VtBlbSaveOutline(\""
        + path
        + "\")\r\n"
          " Show \"load\", VtMeasLoadOutline(\""
        + path
        + "\")\r\n"
          " n = -1: r = VtMeasGet(1, 0, n): Show \"features\", n\r\n"
          " For i = 0 To n - 1\r\n"
          "  r = VtMeasGet(106, i, k): r = VtMeasGet(104, i, v(0))\r\n"
          "  Print \"feature \" & CStr(k) & \" \" & CStr(v(1))\r\n"
          " Next i\r\n";
    const batch_run::Outcome o
        = batch_run::runMacro("Counted", kShapes + "Sub Counted()\r\n" + kPrelude + body + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    ASSERT_NE(o.out.find("count 3\n"), std::string::npos) << o.out << o.err;
    // The three lines are sought as one string, so they must follow each other directly and all
    // succeed.
    ASSERT_NE(o.out.find("blob save 0\nload 0\nfeatures 3\n"), std::string::npos) << o.out << o.err;
    std::vector<std::string> counted, features;
    std::istringstream in(o.out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("counted ", 0) == 0)
            counted.push_back(line.substr(8));
        if (line.rfind("feature ", 0) == 0)
            features.push_back(line.substr(8));
    }
    // The square's 100 pixels among them; each object a closed polygon
    // (macro constant 5) of the tool's area, in the tool's order.
    ASSERT_EQ(counted.size(), 3u);
    // 10 x 10 pixels; the areas stay text, as the macro printed them.
    EXPECT_NE(std::find(counted.begin(), counted.end(), "100"), counted.end()) << o.out;
    ASSERT_EQ(features.size(), counted.size());
    // Compared as text and by position: a "counted 100" needs "feature 5 100" at the same index,
    // so a changed order fails as well as a changed area.
    for (size_t i = 0; i < counted.size(); ++i)
        EXPECT_EQ(features[i], "5 " + counted[i]) << "object " << i;
}

// Low byte first, so le16(50) is the bytes 32 00 in hex. The braces build the string from two
// characters, which keeps zero bytes that a C string would end at.
std::string le16(int value)
{
    return std::string {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// Runs every case in one macro and compares the complete output, so the order of the calls is part
// of the test.
TEST(OutlineMacro, GoodTooSmallAndWrongArguments)
{
    Folder folder;
    const std::string header = le16(0) + "VtWin Blob Outline \r\n";
    // Shared by the v31 and v29 files, so that these differ in nothing but the version text and
    // the version alone decides between refusal and loading.
    const std::string line = le16(1) + le16(2) + le16(10) + le16(10) + le16(50) + le16(10);
    // Each stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the macro starts.
    std::ofstream(folder.file("v31.out"), std::ios::binary) << header + "v31\r\n" + line;
    std::ofstream(folder.file("v29.out"), std::ios::binary) << header + "v29\r\n" + line;
    std::ofstream(folder.file("empty.out"), std::ios::binary) << header + "v30\r\n" + le16(0);
    // Lacks the two zero bytes that begin the binary header.
    std::ofstream(folder.file("text.out"), std::ios::binary) << "VtWin Blob Outline \r\nv30\r\n# Objects: 1\r\n";
    std::ofstream(folder.file("notes.txt"), std::ios::binary) << "hello, these are notes and no outlines\n";
    std::ofstream(folder.file("keep.out"), std::ios::binary) << "old";
    std::filesystem::create_directory(folder.file("dir.out"));
    // An empty name is passed on as an empty path, not as the folder. n is set to -1 before the
    // query, so a count of -1 in the output means that VtMeasGet did not fill it in.
    const auto load = [&](const std::string& name) {
        return " Show \"load " + name + "\", VtMeasLoadOutline(\"" + (name.empty() ? "" : folder.file(name))
            + "\")\r\n n = -1: r = VtMeasGet(1, 0, n): Show \"count\", n\r\n";
    };
    // Takes a label apart from the path, since the folder's random name could not appear in the
    // expected output.
    const auto save = [&](const std::string& label, const std::string& file) {
        return " Show \"save " + label + "\", VtMeasSaveOutline(\"" + file + "\")\r\n";
    };
    // The first save runs before the image has any measurements and gives -6. The bad paths are
    // tried after v29.out has made a line, so those saves fail for the path and not for want of
    // features. Deleting everything then gives -7 rather than -6, and the last save needs the
    // newly added line.
    const std::string body = " doc = VtWsCreate(100, 100, 72, IMC_GRAY)\r\n" + save("no features", folder.file("a.out"))
        + load("missing.out") + load("v31.out") + load("text.out") + load("notes.txt") + load("") + load("empty.out")
        + load("v29.out") + save("empty name", "") + save("no folder", folder.file("none/a.out"))
        + save("folder", folder.file("dir.out")) + " r = VtMeasDelete(-1)\r\n"
        + save("all deleted", folder.file("keep.out")) + add(4, {1, 2, 3, 4}) + save("good", folder.file("keep.out"));
    const batch_run::Outcome o
        = batch_run::runMacro("Arguments", "Sub Arguments()\r\n" + kPrelude + body + "End Sub\r\n");
    ASSERT_EQ(o.status, 0) << o.err;
    // Refusals change nothing: the image gets no measurements (VtMeasGet
    // answers -6, the count stays -1) until the file of version 29 makes
    // its line; a file without outlines is no failure but makes nothing.
    EXPECT_EQ(o.out,
        "save no features -6\n"
        "load missing.out -7\ncount -1\n"
        "load v31.out -7\ncount -1\n"
        "load text.out -7\ncount -1\n"
        "load notes.txt -7\ncount -1\n"
        "load  -7\ncount -1\n"
        "load empty.out 0\ncount -1\n"
        "load v29.out 0\ncount 1\n"
        "save empty name -7\nsave no folder -7\nsave folder -7\n"
        "save all deleted -7\n"
        "save good 0\n")
        << o.err;
    // Most refusals share the code -7, so the messages on the error output are what tells the
    // reasons apart.
    for (const char* words : {"missing.out cannot be loaded", "newer than 30", "text form", "no outline file is named",
             "holds no outlines", "cannot be written", "no feature of the active image has an outline form"})
        EXPECT_NE(o.err.find(words), std::string::npos) << words << "\n" << o.err;
    // A refused save leaves no file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(folder.file("a.out")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("dir.out")));
    std::ifstream kept(folder.file("keep.out"), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    // 87 bytes in all, against the three of "old"; the first 30 are the 28 of the header with its
    // version line and two for the object count.
    EXPECT_EQ(bytes.size(), 30u + 2 + 8 + 47) << "the good save replaced the old file whole";
}

} // namespace outlinemacro
