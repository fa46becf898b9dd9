// Object outline files read and written without the tool: the bytes the
// writer makes against a Python reader written from the file layout, the
// reader on hand-assembled files (versions, line ends, files without a
// header, cut and oversized outlines, the text form, the Count/Size
// tool's files of several ranges), the circle polygon against the oracle's
// one, and whole-file writing through a temporary file.
#include "measoracle.h"
#include "outlinexchange.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using vtmsur::OutlineObject;
using vtmsur::OutlineStatus;
using vtmsur::Point;

// The low byte comes first and higher bits are dropped, so -2 becomes FE FF and 70000 becomes
// 0x1170, which reads back as 4464.
std::string le16(int value)
{
    return std::string {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string le64(double value)
{
    // The double's bits are copied into an integer and then shifted out from the low end, so the
    // bytes come out in the same order whatever the byte order of the machine.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string out;
    for (int i = 0; i < 8; ++i, bits >>= 8)
        out.push_back(static_cast<char>(bits & 0xFF));
    return out;
}

std::string header(const std::string& version = "v30", const std::string& lineEnd = "\r\n")
{
    // Two zero bytes, a title of 19 characters with its closing space, and the version make 28
    // bytes with two-byte line ends. Without the leading zeros, the first two bytes would be the
    // place of an object count, as in the files without a header.
    return le16(0) + "VtWin Blob Outline " + lineEnd + version + lineEnd;
}

std::string block(const std::vector<Point>& points)
{
    // A block is the number of points followed by four bytes for each. The count is stored in 16
    // bits, so 40000 goes in as 0x9C40, which a signed reading would take for a negative number.
    std::string out = le16(static_cast<int>(points.size()));
    for (const Point& p : points)
        out += le16(p.x) + le16(p.y);
    return out;
}

// A trailer of 47 bytes (26 without a name when the flag is 0 or less).
std::string trailer(int type, int index, int flag, const std::string& name, double value = 0, int r1 = 0, int r2 = 0)
{
    // Five 16-bit fields, the value and eight zero bytes make 10 + 8 + 8 = 26 bytes. In the file
    // r1 stands before the flag and r2 after it, unlike the order of the parameters.
    std::string out = le16(type) + le16(index) + le16(r1) + le16(flag) + le16(r2) + le64(value) + std::string(8, '\0');
    if (flag > 0) {
        std::string n = name;
        // The name field is always 21 bytes: a shorter name is filled with zeros and a longer one
        // cut, so a name of exactly 21 characters has no terminator.
        n.resize(21, '\0');
        out += n;
    }
    return out;
}

// Owns a new folder for one test and removes it with everything in it when the test ends, also
// when an ASSERT returns early.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp writes the name it chose over the X's, so the pattern has to be an array that
        // can be written to.
        char pattern[] = "/tmp/vtmsur-outline-XXXXXX";
        if (mkdtemp(pattern))
            m_path = pattern;
    }
    ~TempFolder()
    {
        // The form taking an error code is used so that a failed removal does not throw out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

std::string readBytes(const std::string& path)
{
    // Binary mode keeps the line ends as they are stored. A file that cannot be opened gives an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The three shapes stand for the types the reader works out when there is no trailer: closed, with
// the last point equal to the first, gives 0; two points give 2; an open run of more points gives
// 3.
const std::vector<Point> kSquare = {{2, 2}, {7, 2}, {7, 7}, {2, 7}, {2, 2}};
const std::vector<Point> kOpen = {{0, 0}, {5, 1}, {9, 4}};
const std::vector<Point> kLine = {{3, 4}, {30, 40}};

TEST(OutlineFileWriter, BytesAgreeWithAReaderOfTheLayout)
{
    std::vector<OutlineObject> objects(5);
    objects[0].type = 0;
    objects[0].points = kSquare;
    objects[0].name = "Rect1";
    // Coordinates beyond 16 bits keep their low 16 bits.
    objects[1].type = 2;
    objects[1].index = 1;
    // 70000 does not fit in 16 bits and is stored as 70000 - 65536 = 4464, while 32767 and -32768
    // are the outermost values that survive unchanged.
    objects[1].points = {{-5, 70000}, {32767, -32768}};
    objects[1].name = "exactly21characters!!";
    objects[1].value = 2.5;
    objects[1].reserved1 = 7;
    objects[1].reserved2 = -3;
    objects[2].type = 3;
    objects[2].index = 2;
    objects[2].points = kOpen;
    objects[2].name = "a name longer than twenty-one bytes";
    // Three-byte characters after one byte: the seventh would end beyond
    // byte 21.
    objects[3].type = 0;
    objects[3].index = 3;
    objects[3].points = {};
    objects[3].name = "a長方形長方形長方形";
    // This object gets no name, yet its trailer is still expected to be the long one, with 21 zero
    // bytes for the name.
    objects[4].type = 4;
    objects[4].index = 9;
    objects[4].points = kLine;

    TempFolder folder;
    const std::string path = folder.file("objects.out");
    ASSERT_EQ(vtmsur::WriteOutlineFile(path, objects), 0);

    measoracle::Oracle oracle("outlines.py");
    // Questions are only collected here. The oracle answers them together in Run, and the index
    // returned by Ask finds the answer afterwards.
    const size_t q = oracle.Ask("file " + path);
    std::string why;
    ASSERT_TRUE(oracle.Run(why)) << why;
    // The oracle reports a file it cannot read as text beginning with "error", which is checked
    // first so that its message is shown instead of a mismatch of numbers.
    ASSERT_EQ(oracle.Text(q).rfind("error", 0), std::string::npos) << oracle.Text(q);

    // What the layout says each object becomes.
    const std::string names[] = {"Rect1", "exactly21characters!!", "a name longer than tw", "a長方形長方形", ""};
    // The oracle's answer is one flat list: the number of objects, then for each object seven
    // numbers, its coordinates and the 21 bytes of its name.
    std::vector<double> expected = {5};
    for (size_t i = 0; i < objects.size(); ++i) {
        const OutlineObject& o = objects[i];
        // The fixed 1.0 is the name flag, which the writer is expected to set for every object,
        // named or not.
        expected.insert(expected.end(),
            {double(o.type), double(o.index), double(o.reserved1), 1.0, double(o.reserved2), o.value,
                double(o.points.size())});
        for (const Point& p : o.points) {
            expected.push_back(static_cast<int16_t>(p.x & 0xFFFF));
            expected.push_back(static_cast<int16_t>(p.y & 0xFFFF));
        }
        std::string name = names[i];
        name.resize(21, '\0');
        // Taken as unsigned, so that bytes above 127 in the multi-byte names compare as positive
        // numbers.
        for (unsigned char c : name)
            expected.push_back(c);
    }
    EXPECT_EQ(oracle.Answer(q), expected) << oracle.Text(q);

    // The reader takes back what the writer wrote.
    std::vector<OutlineObject> back;
    // A round trip alone would not notice a mistake that writer and reader share; the comparison
    // with the Python reader above covers that.
    ASSERT_EQ(vtmsur::DecodeOutlineFile(readBytes(path), back).status, OutlineStatus::ok);
    ASSERT_EQ(back.size(), objects.size());
    EXPECT_EQ(back[0].points, kSquare);
    EXPECT_EQ(back[1].points, (std::vector<Point> {{-5, 4464}, {32767, -32768}}));
    EXPECT_EQ(back[1].name, "exactly21characters!!");
    EXPECT_EQ(back[1].value, 2.5);
    EXPECT_EQ(back[2].name, "a name longer than tw");
    EXPECT_EQ(back[3].name, "a長方形長方形");
    EXPECT_EQ(back[4].index, 9);
    EXPECT_EQ(back[4].type, 4);
}

TEST(OutlineFileReader, HandAssembledFiles)
{
    const std::string two = block(kSquare) + block(kOpen);
    // The trailers give types 5 and 2 and indexes 10 and 11, while the points alone would give
    // types 0 and 3 and indexes 0 and 1. The result therefore shows which of the two the reader
    // used.
    const std::string trailers = trailer(5, 10, 1, "first", 1.5, 4, 6) + trailer(2, 11, 1, "second");
    std::vector<Point> long40000;
    for (int i = 0; i < 40000; ++i)
        long40000.push_back({i % 1000, i / 1000});
    struct Case {
        const char* name;
        std::string bytes;
        OutlineStatus status;
        std::vector<int> types;   // of the objects read
        std::vector<int> indexes; // of the objects read
        std::vector<std::string> names;
    };
    // A trailer is optional for each object: in the cut file the second has only 30 of its 47
    // bytes, so the first object keeps type 5 and the second falls back to type 3 and index 1.
    // Points are not optional: a short block makes the file damaged, and even the complete first
    // object is not handed back. The text form is recognised with its "# Objects:" at byte 28, 26
    // or 22 and in either case.
    const std::vector<Case> cases = {
        {"version 30 with trailers", header() + le16(2) + two + trailers, OutlineStatus::ok, {5, 2}, {10, 11},
            {"first", "second"}},
        {"version 31 refused", header("v31") + le16(2) + two + trailers, OutlineStatus::newer, {}, {}, {}},
        {"version 29 read", header("v29") + le16(2) + two + trailers, OutlineStatus::ok, {5, 2}, {10, 11},
            {"first", "second"}},
        {"version 10 read", header("v10") + le16(2) + two, OutlineStatus::ok, {0, 3}, {0, 1}, {"", ""}},
        {"one-byte line ends (LF)", header("v30", "\n") + le16(2) + two + trailers, OutlineStatus::ok, {5, 2}, {10, 11},
            {"first", "second"}},
        {"one-byte line ends (CR)", header("v30", "\r") + le16(2) + two, OutlineStatus::ok, {0, 3}, {0, 1}, {"", ""}},
        {"header in capitals", le16(0) + "VTWIN BLOB OUTLINE \r\nV30\r\n" + le16(1) + block(kLine), OutlineStatus::ok,
            {2}, {0}, {""}},
        {"no header: the count first", le16(3) + block(kLine) + two, OutlineStatus::ok, {2, 0, 3}, {0, 1, 2},
            {"", "", ""}},
        {"no trailers: types from the points", header() + le16(3) + two + block(kLine), OutlineStatus::ok, {0, 3, 2},
            {0, 1, 2}, {"", "", ""}},
        {"second trailer cut short", header() + le16(2) + two + trailers.substr(0, 47 + 30), OutlineStatus::ok, {5, 3},
            {10, 1}, {"first", ""}},
        {"name flag 0: a trailer without name", header() + le16(2) + two + trailer(1, 4, 0, "") + trailer(3, 5, 1, "n"),
            OutlineStatus::ok, {1, 3}, {4, 5}, {"", "n"}},
        {"a 21-character name without terminator",
            header() + le16(1) + block(kLine) + trailer(2, 0, 1, "abcdefghijklmnopqrstu"), OutlineStatus::ok, {2}, {0},
            {"abcdefghijklmnopqrstu"}},
        {"an object without points", header() + le16(2) + le16(0) + block(kLine), OutlineStatus::ok, {3, 2}, {0, 1},
            {"", ""}},
        {"40000 points keep 32000, the next object follows", header() + le16(2) + block(long40000) + block(kLine),
            OutlineStatus::ok, {3, 2}, {0, 1}, {"", ""}},
        {"no objects", header() + le16(0), OutlineStatus::ok, {}, {}, {}},
        {"a point block cut short", header() + le16(2) + block(kSquare) + block(kOpen).substr(0, 7),
            OutlineStatus::damaged, {}, {}, {}},
        {"more objects than the file holds", header() + le16(300) + two, OutlineStatus::damaged, {}, {}, {}},
        {"a negative count", header() + le16(-2) + two, OutlineStatus::notOutline, {}, {}, {}},
        {"the header alone", header(), OutlineStatus::notOutline, {}, {}, {}},
        {"the header cut in the version line", header().substr(0, 24), OutlineStatus::notOutline, {}, {}, {}},
        {"an empty file", "", OutlineStatus::notOutline, {}, {}, {}},
        {"the text form behind the header", header() + "# Objects:     1\r\n# Points: 2\r\n", OutlineStatus::textForm,
            {}, {}, {}},
        {"the text form as Count/Size writes it", "VtWin Blob Outline \r\nv30\r\n# Objects:     1\r\n",
            OutlineStatus::textForm, {}, {}, {}},
        {"the text form without header", std::string(22, 'x') + "# OBJECTS: 1\r\n", OutlineStatus::textForm, {}, {},
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<OutlineObject> objects;
        const vtmsur::OutlineRead r = vtmsur::DecodeOutlineFile(c.bytes, objects);
        EXPECT_EQ(r.status, c.status) << r.why();
        std::vector<int> types, indexes;
        std::vector<std::string> names;
        for (const OutlineObject& o : objects) {
            types.push_back(o.type);
            indexes.push_back(o.index);
            names.push_back(o.name);
        }
        // Whole lists are compared, so an object too many or too few fails as well, and a refused
        // file must leave the list empty.
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(indexes, c.indexes);
        EXPECT_EQ(names, c.names);
    }
}

TEST(OutlineFileReader, PointsValuesAndLimits)
{
    std::vector<Point> long40000;
    for (int i = 0; i < 40000; ++i)
        long40000.push_back({i % 1000, i / 1000});
    std::vector<OutlineObject> objects;
    // The second object's block starts only after all 40000 stored points. Reading it correctly
    // shows that the 8000 points beyond the limit are stepped over and not taken for the next
    // object.
    const std::string bytes = header() + le16(2) + block(long40000) + block(kLine) + trailer(3, 0, 1, "long", 0, 0, 0)
        + trailer(2, 1, 1, "line", -1.25, 300, -300);
    ASSERT_EQ(vtmsur::DecodeOutlineFile(bytes, objects).status, OutlineStatus::ok);
    ASSERT_EQ(objects.size(), 2u);
    ASSERT_EQ(objects[0].points.size(), 32000u);
    // The last point kept is number 31999 counted from 0, which is (999, 31): the first 32000
    // points stay and the end is dropped.
    EXPECT_EQ(objects[0].points.back(), (Point {31999 % 1000, 31999 / 1000}));
    EXPECT_EQ(objects[1].points, kLine);
    EXPECT_EQ(objects[1].value, -1.25);
    EXPECT_EQ(objects[1].reserved1, 300);
    EXPECT_EQ(objects[1].reserved2, -300);
    // Negative coordinates come back as the signed 16-bit values stored.
    ASSERT_EQ(vtmsur::DecodeOutlineFile(header() + le16(1) + block({{-1, -2}, {-30000, 5}}), objects).status,
        OutlineStatus::ok);
    // The list still held the two objects of the previous call, so finding these points first
    // shows that decoding replaces the contents and does not append.
    EXPECT_EQ(objects[0].points, (std::vector<Point> {{-1, -2}, {-30000, 5}}));
}

std::string countSizeFixture(const char* name)
{
    // The files belong to the tests of another module and are found relative to the oracle folder,
    // which the build supplies as a macro. Moving either folder breaks this path.
    return std::string(VTMSUR32_ORACLE_DIR) + "/../../../VTBLOB32/tests/data/outline/" + name;
}

TEST(OutlineFileReader, CountSizeFilesOfSeveralRangesReadTheirFirstRange)
{
    // Two ranges: the squares (2, 2)-(7, 7) and (20, 4)-(26, 10), then
    // (40, 40)-(43, 43).  The second block is no trailer of the first.
    std::vector<OutlineObject> objects;
    // What follows the first range stands where trailers would be. The reader must not take the
    // count and points of the second range for a type, index and name, so the types come from the
    // points and the names stay empty.
    const vtmsur::OutlineRead r = vtmsur::ReadOutlineFile(countSizeFixture("two-ranges.out"), objects);
    ASSERT_EQ(r.status, OutlineStatus::ok) << r.why();
    ASSERT_EQ(objects.size(), 2u);
    for (const OutlineObject& o : objects) {
        EXPECT_EQ(o.type, vtmsur::kOutlinePolygon);
        EXPECT_TRUE(o.name.empty());
    }
    EXPECT_EQ(objects[0].points.front(), (Point {2, 2}));
    EXPECT_EQ(objects[1].points.front(), (Point {20, 4}));
    EXPECT_FALSE(r.trailers);

    ASSERT_EQ(vtmsur::ReadOutlineFile(countSizeFixture("headerless.out"), objects).status, OutlineStatus::ok);
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(vtmsur::ReadOutlineFile(countSizeFixture("newer.out"), objects).status, OutlineStatus::newer);
    EXPECT_EQ(vtmsur::ReadOutlineFile(countSizeFixture("text.txt"), objects).status, OutlineStatus::textForm);
}

TEST(OutlineCircle, PolygonAgreesWithTheOracle)
{
    struct Box {
        int l, t, r, b;
    };
    // The boxes include one a single unit wide, one with negative coordinates, and one large
    // enough to put the limit on the number of points to the test.
    const Box boxes[]
        = {{0, 0, 10, 10}, {5, 7, 25, 27}, {100, 100, 101, 101}, {-40, -40, 40, 40}, {0, 0, 20000, 20000}};
    measoracle::Oracle oracle("outlines.py");
    std::vector<size_t> q;
    // All the circles are asked about before the one Run below, and q keeps their indexes in the
    // order of the boxes.
    for (const Box& b : boxes)
        q.push_back(oracle.Ask("circle " + std::to_string(b.l) + " " + std::to_string(b.t) + " " + std::to_string(b.r)
            + " " + std::to_string(b.b)));
    std::string why;
    ASSERT_TRUE(oracle.Run(why)) << why;
    for (size_t i = 0; i < std::size(boxes); ++i) {
        const Box& b = boxes[i];
        SCOPED_TRACE(testing::Message() << b.l << " " << b.t << " " << b.r << " " << b.b);
        const std::vector<Point> p = vtmsur::CircleOutline({b.l, b.t, b.r, b.b});
        std::vector<double> got;
        for (const Point& pt : p)
            got.insert(got.end(), {double(pt.x), double(pt.y)});
        EXPECT_EQ(got, oracle.Answer(q[i]));
        ASSERT_FALSE(p.empty());
        // The outline is closed by repeating its first point, which is also what makes the reader
        // take it for a closed shape when there is no trailer.
        EXPECT_EQ(p.front(), p.back());
        // 32000 is the number of points the reader keeps for an object, so a circle within it is
        // read back whole.
        EXPECT_LE(p.size(), 32000u);
    }
    EXPECT_TRUE(vtmsur::CircleOutline({5, 5, 5, 5}).empty()) << "a circle of no size has no outline";
}

TEST(OutlineFileWriter, WholeFilesOrNone)
{
    TempFolder folder;
    std::vector<OutlineObject> one(1);
    one[0].type = 2;
    one[0].points = kLine;
    // No objects: nothing is written.
    const std::string none = folder.file("none.out");
    // An empty list is answered with EINVAL before the file is created, which the next line
    // confirms.
    EXPECT_EQ(vtmsur::WriteOutlineFile(none, {}), EINVAL);
    EXPECT_FALSE(std::filesystem::exists(none));
    // A folder that is not there.
    EXPECT_NE(vtmsur::WriteOutlineFile(folder.file("missing/a.out"), one), 0);
    // A file replaced whole; no temporary file is left beside it.
    const std::string path = folder.file("a.out");
    // The stream is a temporary, so it is closed, and its text is on disk, by the end of this
    // statement and before the writer replaces the file.
    std::ofstream(path) << "old";
    ASSERT_EQ(vtmsur::WriteOutlineFile(path, one), 0);
    // 28 bytes of header and 2 for the number of objects make the 30; then come 2 for the number
    // of points, 8 for the two points and 47 for the trailer, 87 in all. Nothing of the old text
    // may remain.
    EXPECT_EQ(readBytes(path).size(), 30u + 2 + 8 + 47);
    // Counting has to happen before dir.out is created below. The single entry is a.out, so
    // neither a temporary file nor anything from the failed writes above was left behind.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
    // A folder of that name is not replaced.
    std::filesystem::create_directory(folder.file("dir.out"));
    // The write must fail and the folder must still be a folder afterwards.
    EXPECT_NE(vtmsur::WriteOutlineFile(folder.file("dir.out"), one), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.file("dir.out")));

    // Reading: a missing file and a folder are no outline files, said why.
    std::vector<OutlineObject> objects;
    // The status is the same for a file that cannot be read and for one that is no outline file,
    // so the reason reaches the caller only through this text.
    std::string problem;
    EXPECT_EQ(vtmsur::ReadOutlineFile(folder.file("missing.out"), objects, &problem).status, OutlineStatus::notOutline);
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(vtmsur::ReadOutlineFile(folder.file("dir.out"), objects, &problem).status, OutlineStatus::notOutline);
    EXPECT_FALSE(problem.empty());
}

} // namespace
