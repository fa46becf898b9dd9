// The records kept inside image files, byte for byte against Python's
// struct module (the layouts written out as struct formats), and the
// records a reader must drop.
#include "calrecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace calrecordtest {
namespace {

// The hex digits Python prints for `expression` (bytes).
std::string pythonHex(const std::string& expression)
{
    // The shell sees the expression inside single quotes, so it must hold none itself; the callers
    // use double quotes for Python's strings. If Python cannot run, the result is not the expected
    // hex, which is why the callers check its length first.
    const std::string command = "/usr/bin/python3 -c 'import struct; print((" + expression + ").hex())'";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    // Python's print ends the line, and that line end would spoil the comparison.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// High half first, in lower case, to match Python's hex(): the byte 0xC2 gives "c2".
template<size_t N> std::string hexOf(const std::array<uint8_t, N>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

TEST(CalibrationRecords, SpatialRecordHasTheLayoutOfTheStream)
{
    vtcal::SpatialRecord r;
    r.name = "Obj10 \xC2\xB5";
    r.unit = "\xC2\xB5m";
    r.pixelsPerUnit[0] = 2;
    r.pixelsPerUnit[1] = 1;
    r.origin[0] = 100;
    r.origin[1] = -50.5;
    r.angle = 30;
    const std::string want = pythonHex("struct.pack(\"<128s128s5d\", \"Obj10 \\u00b5\".encode(), "
                                       "\"\\u00b5m\".encode(), 2.0, 1.0, 100.0, -50.5, 30.0)");
    // Two hex digits for each byte. Stopping here tells a failed Python run apart from a wrong
    // layout.
    ASSERT_EQ(want.size(), 2 * vtcal::kSpatialRecordSize) << "python3 answered";
    const auto bytes = vtcal::EncodeSpatialRecord(r);
    EXPECT_EQ(hexOf(bytes), want);
    vtcal::SpatialRecord back;
    std::string why;
    ASSERT_TRUE(vtcal::DecodeSpatialRecord(bytes.data(), bytes.size(), back, why)) << why;
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(back.unit, r.unit);
    EXPECT_EQ(back.origin[1], -50.5);
    EXPECT_EQ(back.angle, 30);
}

TEST(CalibrationRecords, MarkerRecordHasTheLayoutOfTheTag)
{
    vtcal::MarkerRecord r;
    r.lines = 2;
    const int32_t lines[2][4] = {{10, 20, 110, 20}, {10, 30, 10, 130}};
    // Copies 32 bytes at once, which needs `line` to be laid out as two rows of four 32-bit
    // integers.
    std::memcpy(r.line, lines, sizeof lines);
    r.labelX = 12;
    r.labelY = -4;
    r.text = "100 \xC2\xB5m";
    r.colour = 0x0000FF00;
    r.font.height = -20;
    r.font.weight = 700;
    r.font.italic = 1;
    r.font.charSet = 128;
    r.font.pitchAndFamily = 34;
    r.font.face = "Arial";
    // The parts add up to 376 bytes: three words (12), two lines (32), the label position (8),
    // eight zero bytes, the text (252), the colour (4), five font integers (20), eight font bytes
    // and the face (32). The version is not set above, yet the second word must be 2. Among the
    // eight font bytes italic is first, the character set fourth and the pitch and family last.
    const std::string want = pythonHex("struct.pack(\"<III4i4iii8s252sI5i8B32s\", 0x10204080, 2, 2, 10, 20, 110, 20, "
                                       "10, 30, 10, 130, 12, -4, bytes(8), \"100 \\u00b5m\".encode(), 0xFF00, -20, 0, "
                                       "0, 0, 700, 1, 0, 0, 128, 0, 0, 0, 34, b\"Arial\")");
    ASSERT_EQ(want.size(), 2 * vtcal::kMarkerRecordSize) << "python3 answered";
    const auto bytes = vtcal::EncodeMarkerRecord(r);
    EXPECT_EQ(hexOf(bytes), want);
    vtcal::MarkerRecord back;
    std::string why;
    ASSERT_TRUE(vtcal::DecodeMarkerRecord(bytes.data(), bytes.size(), back, why)) << why;
    EXPECT_EQ(back.lines, 2);
    EXPECT_EQ(back.line[1][3], 130);
    EXPECT_EQ(back.text, r.text);
    EXPECT_EQ(back.font.face, "Arial");
    EXPECT_EQ(back.font.weight, 700);
}

// Records of another size, magic, version or line count are dropped, each
// with its reason; a text without its terminator is cut inside its field.
TEST(CalibrationRecords, RecordsThatAreNotOursAreDroppedWithTheReason)
{
    vtcal::SpatialRecord s;
    // A default record encodes to one the reader accepts, so each damaged copy fails only for the
    // change made to it.
    const auto good = vtcal::EncodeSpatialRecord(s);
    struct SpatialCase {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;
    };
    // Overwrites one double in a copy of the good record. After the two texts of 128 bytes the
    // doubles start at 256, so 256 and 264 are the pixels per unit and 272 is the first origin.
    // The bytes are copied in the host's order, which has to be little-endian to match the record.
    auto patched = [&](size_t at, double v) {
        std::vector<uint8_t> b(good.begin(), good.end());
        std::memcpy(&b[at], &v, 8);
        return b;
    };
    // The empty case may pass a null pointer with length 0, so the reader must check the length
    // before it touches a byte.
    const std::vector<SpatialCase> spatial = {
        {"Empty", {}, "0 bytes, not 296"},
        {"Short", std::vector<uint8_t>(good.begin(), good.end() - 1), "295 bytes"},
        {"Long", std::vector<uint8_t>(297, 0), "297 bytes"},
        {"ZeroPixelsPerUnit", patched(256, 0.0), "not above 0"},
        {"NegativeY", patched(264, -1.0), "not above 0"},
        {"NanOrigin", patched(272, std::nan("")), "not a number"},
    };
    for (const SpatialCase& c : spatial) {
        SCOPED_TRACE(c.name);
        vtcal::SpatialRecord out;
        std::string why;
        EXPECT_FALSE(vtcal::DecodeSpatialRecord(c.bytes.data(), c.bytes.size(), out, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    std::vector<uint8_t> unterminated(good.begin(), good.end());
    // Fills both text fields completely, leaving no terminator in either, and keeps the doubles
    // behind them valid.
    std::fill(unterminated.begin(), unterminated.begin() + 256, 'x');
    vtcal::SpatialRecord cut;
    std::string why;
    ASSERT_TRUE(vtcal::DecodeSpatialRecord(unterminated.data(), unterminated.size(), cut, why));
    // The field has 128 bytes and the last is kept for the terminator, so 127 letters remain; the
    // name must not run on into the unit.
    EXPECT_EQ(cut.name, std::string(127, 'x'));
    EXPECT_EQ(cut.unit, std::string(127, 'x'));

    const auto marker = vtcal::EncodeMarkerRecord(vtcal::MarkerRecord {});
    // Overwrites one 32-bit word in a copy of the marker record, low byte first whatever the
    // host's order. Offset 0 is the magic, 4 the version and 8 the number of lines.
    auto word = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b(marker.begin(), marker.end());
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
        b[at + 2] = uint8_t(v >> 16);
        b[at + 3] = uint8_t(v >> 24);
        return b;
    };
    // The wrong magic is the right one, 0x10204080, with its bytes reversed. Versions 0 and 3 lie
    // just outside the accepted 1 and 2, and so do the line counts 0 and 3.
    const std::vector<SpatialCase> markers = {
        {"Short", std::vector<uint8_t>(marker.begin(), marker.end() - 4), "372 bytes, not 376"},
        {"OtherMagic", word(0, 0x80402010), "mark"},
        {"VersionThree", word(4, 3), "version 3"},
        {"VersionZero", word(4, 0), "version 0"},
        {"NoLines", word(8, 0), "0 lines"},
        {"ThreeLines", word(8, 3), "3 lines"},
    };
    for (const SpatialCase& c : markers) {
        SCOPED_TRACE(c.name);
        vtcal::MarkerRecord out;
        EXPECT_FALSE(vtcal::DecodeMarkerRecord(c.bytes.data(), c.bytes.size(), out, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    vtcal::MarkerRecord v1;
    // The temporary vector lives until the whole call is finished, so its pointer stays valid. Its
    // length equals that of `marker`, because `word` changes bytes without adding any.
    EXPECT_TRUE(vtcal::DecodeMarkerRecord(word(4, 1).data(), marker.size(), v1, why)) << "version 1 is read";
    EXPECT_EQ(v1.version, 1u);
}

} // namespace
} // namespace calrecordtest
