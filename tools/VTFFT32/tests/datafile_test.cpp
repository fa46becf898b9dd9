// The Fourier data file read and written directly: files assembled byte by
// byte from the layout (little-endian int16 and double fields, then the
// rows), the images and record fields they give, files written from
// spectra compared with those bytes, Fourier data that transforms back to
// its source after a round trip, and every refusal with its code, its
// message and no image made.
#include "fft.h"
#include "fft_fixture.h"
#include "opxfft.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace ffttest {
namespace {

namespace fs = std::filesystem;

// ---- Bytes as the layout gives them ----------------------------------------

struct Bytes {
    // The file so far. Fields are appended without padding, so an index into b is the offset in
    // the file.
    std::vector<uint8_t> b;
    // Stores the low 16 bits, low byte first: 256 becomes 00 01 and -1 becomes FF FF. It returns
    // the object so that a header can be written as one chain.
    Bytes& i16(int v)
    {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        return *this;
    }
    // Takes the bit pattern through memcpy and shifts it out lowest byte first, so the result does
    // not depend on the byte order of the machine.
    Bytes& f64(double v)
    {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i)
            b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    // Same scheme as f64, with four bytes.
    Bytes& f32(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        return *this;
    }
    // Filler for data whose values do not matter, only their length.
    Bytes& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    size_t size() const { return b.size(); }
};

// The header of versions 1-3 field by field; `frames` < -32768 leaves the
// frame count out (versions 1 and 2).
struct Head {
    // The defaults describe a valid file, so a test changes just the field it is about. With half
    // = 1, width 4 and height 2, a row holds 4 / 2 + 1 = 3 complex values of 8 bytes, and one
    // frame needs 2 * 24 = 48 data bytes.
    int version = 3, dataType = 5;
    double magLow = 0.0, magHigh = 1.0, phaseLow = -3.14159, phaseHigh = 3.14159;
    int floatFlag = 0, half = 1, width = 4, height = 2, sourceType = 1;
    // Right and bottom are inclusive: 3 and 1 cover the 4 x 2 image.
    int left = 0, top = 0, right = 3, bottom = 1;
    int frames = 1;
};
// Lies outside the 16-bit range, so that 0, -1 and 32767 can still be written as real frame
// counts.
constexpr int kNoFrameField = -40000;

// The field order is the file layout: four int16 (8 bytes), four doubles (up to 40), five int16
// (up to 50), the area (up to 58), then the optional frame count, which makes 60.
Bytes headerBytes(const Head& h)
{
    Bytes b;
    b.i16(0).i16(0).i16(h.version).i16(h.dataType);
    b.f64(h.magLow).f64(h.magHigh).f64(h.phaseLow).f64(h.phaseHigh);
    b.i16(h.floatFlag).i16(h.half).i16(h.width).i16(h.height).i16(h.sourceType);
    b.i16(h.left).i16(h.top).i16(h.right).i16(h.bottom);
    if (h.frames != kNoFrameField)
        b.i16(h.frames);
    return b;
}

// Component value of frame f, row y, float x of a fixture.
float fixtureValue(int f, int y, int x)
{
    // Frame 1, row 1, float 5 gives 115.5. With fewer than ten rows and ten floats a row each
    // position has its own value, and halves are exact in a float, so tests may compare with ==.
    return static_cast<float>(f * 100 + y * 10 + x) + 0.5f;
}

// Writes in file order: frame, then plane, then row. A second plane gets 1000 added, which keeps
// it distinct from the first.
void appendFrames(Bytes& b, int frames, int planes, int height, int floatsPerRow)
{
    for (int f = 0; f < frames; ++f)
        for (int p = 0; p < planes; ++p)
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < floatsPerRow; ++x)
                    b.f32(fixtureValue(f, y, x) + static_cast<float>(p * 1000));
}

// ---- Images ----------------------------------------------------------------

LONG longOf(CORIMG image, int code)
{
    // A failed query gives -1, which no expected type or count equals, so the comparison in the
    // test fails instead of passing by chance.
    LONG v = -1;
    return CorImgControl(image, code, 0, 0, &v) == 0 ? v : -1;
}

// The width is in pixels of the image itself. For Fourier data these are floats, two for each
// complex value, so three stored values read as 6. A failed query leaves 0 x 0.
std::pair<int, int> sizeOf(CORIMG image)
{
    WORD s[2] = {0, 0};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, s);
    return {s[0], s[1]};
}

// Copies one frame into a packed array row by row, asking for each row pointer, so nothing is
// assumed about the spacing of rows in the image. The result is empty when the frame cannot be
// opened.
std::vector<float> floatsOf(CORIMG image, int frame)
{
    const auto [w, h] = sizeOf(image);
    std::vector<float> out(static_cast<size_t>(w) * h);
    CORAREA a = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!a)
        return {};
    for (int y = 0; y < h; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * w, CorImgGetRowPtr(a, y), sizeof(float) * w);
    CorImgCloseArea(a);
    return out;
}

// The callback gets frame, row and column, in that order. If the image cannot be created the loop
// is skipped and the negative code is returned for the caller to notice.
CORIMG floatImage(int w, int h, int frames, const std::function<float(int, int, int)>& value)
{
    const CORIMG image = CorImgCreateEx(w, h, frames, IMC_FLOAT, 0);
    for (int f = 0; f < frames && image >= 0; ++f) {
        CORAREA a = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<float*>(CorImgGetRowPtr(a, y));
            for (int x = 0; x < w; ++x)
                row[x] = value(f, y, x);
        }
        CorImgCloseArea(a);
    }
    return image;
}

// Counterpart of floatImage for 8-bit pixels; the callback's result is cut to its low byte.
CORIMG greyImage(int w, int h, int frames, const std::function<int(int, int, int)>& value)
{
    const CORIMG image = CorImgCreateEx(w, h, frames, IMC_GRAY, 0);
    for (int f = 0; f < frames && image >= 0; ++f) {
        CORAREA a = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(a, y));
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<uint8_t>(value(f, y, x));
        }
        CorImgCloseArea(a);
    }
    return image;
}

// A fatal assertion leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE
// to stop the test as well.
void setRange(CORIMG image, int first, int count)
{
    COR_FRAME_RANGE r {first, count, 1};
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &r), 0);
}

// The handle the next new image gets: handles are handed out in turn, so
// two probes one apart show that no image was made (or freed) between them.
CORIMG nextHandle()
{
    // The probe is freed at once and only its number is used. If the first probe gets 10 and
    // nothing is created before the second, that one gets 11; an image made in between would push
    // it to 12.
    const CORIMG probe = CorImgCreate(1, 1, IMC_GRAY, 0);
    CorImgFree(probe);
    return probe;
}

// ---- Files -----------------------------------------------------------------

class DataFile : public ::testing::Test {
protected:
    // Each test gets its own folder. mkdtemp replaces the X characters in place, which is why the
    // template is a writable string.
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "fftdata-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    // Runs after a fatal assertion in the test too, so the folder goes away either way; the error
    // code keeps the removal from throwing.
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const char* name) const { return dir + "/" + name; }
    // Replaces a file of the same name, so loops may reuse one name. The temporary stream is
    // closed before the path is returned.
    std::string write(const char* name, const Bytes& bytes) const
    {
        const std::string path = file(name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.b.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    // A file that cannot be opened reads as empty, so a comparison with expected bytes fails.
    static std::vector<uint8_t> read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Lists whatever is in the folder, so a temporary file left by a save is seen without knowing
    // its name. The order is unspecified; the tests expect at most one entry.
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        return names;
    }

    std::string dir;
};

// Field offsets of version 3, and the bytes of a two-frame half-plane file
// of Fourier data: width 4 (3 complex values, 6 floats a row), 2 rows.
Bytes halfPlaneFixture()
{
    // The area's right edge is 2 instead of the default 3, so it cannot be mistaken for a value
    // derived from the width.
    Head h;
    h.sourceType = IMC_GRAY16;
    h.right = 2;
    h.bottom = 1;
    h.frames = 2;
    Bytes b = headerBytes(h);
    appendFrames(b, 2, 1, 2, 6);
    return b;
}

// Goes from known bytes to an image and back to bytes, so reader and writer are each held to the
// layout and not merely to each other.
TEST_F(DataFile, HandAssembledFileReadsFieldByFieldAndIsWrittenBackByteForByte)
{
    const Bytes fixture = halfPlaneFixture();
    // The header's fields where the layout puts them.
    ASSERT_EQ(fixture.size(), 60u + 2 * 2 * 24);
    EXPECT_EQ(fixture.b[4], 3);  // version at byte 4
    EXPECT_EQ(fixture.b[6], 5);  // data type at byte 6
    EXPECT_EQ(fixture.b[40], 0); // floating-point flag at byte 40
    EXPECT_EQ(fixture.b[42], 1); // half-plane flag at byte 42
    EXPECT_EQ(fixture.b[44], 4); // width
    EXPECT_EQ(fixture.b[46], 2); // height
    EXPECT_EQ(fixture.b[48], 6); // source type
    EXPECT_EQ(fixture.b[54], 2); // right
    EXPECT_EQ(fixture.b[56], 1); // bottom
    EXPECT_EQ(fixture.b[58], 2); // frame count

    const std::string path = write("fixture.fft", fixture);
    fft::SpectrumRecord record;
    // Preset to values the file does not give, so the checks below show that LoadData overwrites
    // them; 77 must become -1, as Fourier data has no second image.
    record.kind = 0;
    record.partner = 77;
    record.halfPlane = 0;
    const CORIMG data = fft::LoadData(nullptr, record, path);
    ASSERT_GE(data, 0);
    EXPECT_EQ(record.partner, -1);
    EXPECT_EQ(record.kind, fft::kMagnitude);
    EXPECT_EQ(record.floatData, 0);
    EXPECT_EQ(record.halfPlane, 1);
    EXPECT_EQ(record.sourceType, IMC_GRAY16);
    EXPECT_EQ(record.area.left, 0);
    EXPECT_EQ(record.area.top, 0);
    EXPECT_EQ(record.area.right, 2);
    EXPECT_EQ(record.area.bottom, 1);
    EXPECT_EQ(longOf(data, COR_CTL_TYPE), IMC_FLOAT);
    EXPECT_EQ(longOf(data, COR_CTL_FRAME_COUNT), 2);
    // Three complex values of two floats each make the image 6 wide, though the header says width
    // 4.
    EXPECT_EQ(sizeOf(data), std::make_pair(6, 2));
    for (int f = 0; f < 2; ++f) {
        const std::vector<float> px = floatsOf(data, f);
        ASSERT_EQ(px.size(), 12u);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(px[static_cast<size_t>(y * 6 + x)], fixtureValue(f, y, x)) << f << " " << y << " " << x;
    }
    // The library reads the loaded image as the half plane of a 4 x 2 spectrum.
    int w = 0, h = 0, stored = 0;
    ASSERT_EQ(OpxFftGetSize(data, &w, &h, &stored), 0);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(stored, 3);

    // Saved from a two-frame spectrum window over both frames: the same bytes.
    const CORIMG shown = greyImage(4, 2, 2, [](int, int, int) { return 0; });
    ASSERT_NO_FATAL_FAILURE(setRange(shown, 0, 2));
    // SaveData takes the samples from the partner and the frame selection from the shown image, so
    // the loaded data is attached here as the partner.
    record.partner = data;
    const std::string again = file("again.fft");
    EXPECT_EQ(fft::SaveData(shown, record, again), 0);
    // The comparison covers the header as well, so for Fourier data the writer puts in the same
    // four range values as the defaults of Head.
    EXPECT_EQ(read(again), fixture.b);
    // Without a range only the current frame is written, and the count says 1.
    COR_FRAME_RANGE off {0, 0, 0};
    // A range with count 0 switches the range off, which makes the current frame count.
    CorImgControl(shown, COR_CTL_SET_FRAME_RANGE, 0, 0, &off);
    CorImgControl(shown, COR_CTL_SET_CURRENT_FRAME, 1, 0, nullptr);
    EXPECT_EQ(fft::SaveData(shown, record, again), 0);
    const std::vector<uint8_t> one = read(again);
    // One frame is 2 rows of 24 bytes, 48 in all.
    ASSERT_EQ(one.size(), 60u + 48);
    EXPECT_EQ(one[58], 1);
    // Frame 1 was current, so the data must match the second frame of the fixture, which starts 48
    // bytes after its header.
    EXPECT_TRUE(std::equal(one.begin() + 60, one.end(), fixture.b.begin() + 60 + 48));
    CorImgFree(shown);
    CorImgFree(data);
}

TEST_F(DataFile, VersionsOneAndTwoReadAsOneFrame)
{
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        Head h;
        h.version = version;
        // Without the frame count the header ends at 58 bytes and the samples follow directly; a
        // reader expecting 60 would start half a float too late.
        h.frames = kNoFrameField;
        Bytes b = headerBytes(h);
        ASSERT_EQ(b.size(), 58u);
        appendFrames(b, 1, 1, 2, 6);
        fft::SpectrumRecord record;
        const CORIMG data = fft::LoadData(nullptr, record, write("old.fft", b));
        ASSERT_GE(data, 0);
        EXPECT_EQ(longOf(data, COR_CTL_FRAME_COUNT), 1);
        EXPECT_EQ(sizeOf(data), std::make_pair(6, 2));
        const std::vector<float> px = floatsOf(data, 0);
        ASSERT_EQ(px.size(), 12u);
        EXPECT_EQ(px[0], fixtureValue(0, 0, 0));
        // The last float, row 1 and column 5, is 15.5; checking both ends catches a start or a
        // length that is off.
        EXPECT_EQ(px[11], fixtureValue(0, 1, 5));
        CorImgFree(data);
    }
}

// Fourier data of real images, half and full plane, one and three frames:
// saved, read back unchanged, and transformed back to the images.
TEST_F(DataFile, FourierDataRoundTripsAndTransformsBack)
{
    struct Case {
        int half, frames;
    };
    // One frame is saved as the current frame and three through a frame range, so both ways of
    // selecting frames are covered for each plane layout.
    for (const Case c : {Case {1, 1}, Case {1, 3}, Case {0, 1}, Case {0, 3}}) {
        SCOPED_TRACE("half " + std::to_string(c.half) + ", frames " + std::to_string(c.frames));
        // Stays below 251, so it fits a byte, and depends on the frame, so frames stored in the
        // wrong order are noticed.
        const auto pixel = [](int f, int y, int x) { return (x * 37 + y * 11 + f * 53) % 251; };
        const CORIMG source = greyImage(8, 4, c.frames, pixel);
        CORIMG data = -1;
        for (int f = 0; f < c.frames; ++f) {
            CORAREA a = CorImgOpenFrameArea(source, COR_ACCESS_READ, nullptr, f);
            // The forward transform takes one area, so each frame gives an image of its own, and
            // these are collected into one below.
            const CORIMG one = OpxFftForward(a, c.half, nullptr);
            CorImgCloseArea(a);
            ASSERT_GE(one, 0);
            // The first result becomes the collecting image and is kept; later ones are copied
            // into it as further frames and then freed.
            if (data < 0) {
                data = one;
            } else {
                ASSERT_EQ(CorImgCopyFrames(data, one, 0, 1, -1), 0);
                CorImgFree(one);
            }
        }
        const CORIMG shown = greyImage(8, 4, c.frames, pixel);
        // Without a range only the current frame would be saved.
        if (c.frames > 1) {
            ASSERT_NO_FATAL_FAILURE(setRange(shown, 0, c.frames));
        }
        fft::SpectrumRecord record;
        record.kind = fft::kMagnitude;
        record.partner = data;
        record.halfPlane = c.half;
        record.sourceType = IMC_GRAY;
        record.area = {0, 0, 7, 3};
        const std::string path = file("data.fft");
        ASSERT_EQ(fft::SaveData(shown, record, path), 0);
        // Bytes in a row: a half plane of width 8 keeps 8 / 2 + 1 = 5 complex values (40 bytes), a
        // full plane all 8 (64 bytes). Three half-plane frames give 60 + 40 * 4 * 3 = 540 bytes.
        const size_t row = c.half ? 5 * 8 : 8 * 8;
        EXPECT_EQ(fs::file_size(path), 60 + row * 4 * c.frames);

        fft::SpectrumRecord back;
        const CORIMG loaded = fft::LoadData(nullptr, back, path);
        ASSERT_GE(loaded, 0);
        EXPECT_EQ(back.halfPlane, c.half);
        EXPECT_EQ(back.sourceType, IMC_GRAY);
        EXPECT_EQ(back.area.right, 7);
        EXPECT_EQ(back.area.bottom, 3);
        EXPECT_EQ(longOf(loaded, COR_CTL_FRAME_COUNT), c.frames);
        int w = 0, h = 0, stored = 0;
        ASSERT_EQ(OpxFftGetSize(loaded, &w, &h, &stored), 0);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 4);
        EXPECT_EQ(stored, c.half ? 5 : 8);
        // Exact equality is right here, because the floats are stored and read without any
        // calculation.
        for (int f = 0; f < c.frames; ++f)
            EXPECT_EQ(floatsOf(loaded, f), floatsOf(data, f)) << "frame " << f;
        for (int f = 0; f < c.frames; ++f) {
            SCOPED_TRACE(f);
            // Frame f alone, transformed back into a new 8 x 4 image.
            const int dw = sizeOf(loaded).first, dh = sizeOf(loaded).second;
            const std::vector<float> px = floatsOf(loaded, f);
            // Puts the one frame into an image of its own, so the transform below cannot take
            // another frame of the file.
            const CORIMG frame = floatImage(dw, dh, 1, [&](int, int y, int x) { return px[size_t(y * dw + x)]; });
            const CORIMG out = greyImage(8, 4, 1, [](int, int, int) { return 0; });
            CORAREA a = CorImgOpenArea(out, COR_ACCESS_READWRITE, nullptr);
            // The target is the 8 x 4 grey image, so the result is turned back into bytes; each
            // pixel must match exactly, despite the floating-point arithmetic between.
            EXPECT_EQ(OpxFftToArea(a, frame, nullptr), 0);
            for (int y = 0; y < 4; ++y) {
                const auto* r = static_cast<const uint8_t*>(CorImgGetRowPtr(a, y));
                for (int x = 0; x < 8; ++x)
                    EXPECT_EQ(r[x], pixel(f, y, x)) << y << " " << x;
            }
            CorImgCloseArea(a);
            CorImgFree(out);
            CorImgFree(frame);
        }
        CorImgFree(loaded);
        CorImgFree(shown);
        CorImgFree(data);
        CorImgFree(source);
    }
}

// Magnitude and phase images, with the spectrum window showing either:
// the magnitude comes back first, the phase as its partner, both with their
// intensity ranges from the header.
TEST_F(DataFile, MagnitudeAndPhaseRoundTripWithTheirRanges)
{
    // The same pair of images is saved twice, once with each of them as the shown one; the file
    // must come out the same.
    for (int kind : {fft::kMagnitude, fft::kPhase}) {
        SCOPED_TRACE(kind);
        const CORIMG magnitude = floatImage(8, 4, 2, [](int f, int y, int x) { return fixtureValue(f, y, x); });
        // Negative and a thousandth of the magnitude, so planes that changed places cannot compare
        // equal.
        const CORIMG phase = floatImage(8, 4, 2, [](int f, int y, int x) { return -fixtureValue(f, y, x) / 1000; });
        const double magRange[2] = {0.0, 123.5}, phaseRange[2] = {-3.0, 2.75};
        CorImgControl(magnitude, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(magRange));
        CorImgControl(phase, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(phaseRange));
        const CORIMG shown = kind == fft::kMagnitude ? magnitude : phase;
        // The range is set on the shown image only; the partner's frames must follow it.
        ASSERT_NO_FATAL_FAILURE(setRange(shown, 0, 2));
        fft::SpectrumRecord record;
        record.kind = kind;
        record.floatData = 1;
        record.halfPlane = 1; // written as 0 for floating-point data
        // The partner is whichever of the two images is not shown.
        record.partner = kind == fft::kMagnitude ? phase : magnitude;
        record.sourceType = IMC_GRAY16;
        record.area = {0, 0, 5, 2};
        const std::string path = file("float.fft");
        ASSERT_EQ(fft::SaveData(shown, record, path), 0);
        const std::vector<uint8_t> bytes = read(path);
        // Two frames of two planes, each with 4 rows of 8 floats (32 bytes): 60 + 512 = 572 bytes.
        ASSERT_EQ(bytes.size(), 60u + 2 * 2 * 4 * 32);
        Head expected;
        expected.magLow = 0.0;
        expected.magHigh = 123.5;
        expected.phaseLow = -3.0;
        expected.phaseHigh = 2.75;
        expected.floatFlag = 1;
        expected.half = 0;
        expected.width = 8;
        expected.height = 4;
        expected.sourceType = IMC_GRAY16;
        expected.right = 5;
        expected.bottom = 2;
        expected.frames = 2;
        // The expected header does not depend on which image was shown, so the magnitude range has
        // to come first in both passes.
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60), headerBytes(expected).b);

        fft::SpectrumRecord back;
        const CORIMG loaded = fft::LoadData(nullptr, back, path);
        ASSERT_GE(loaded, 0);
        ASSERT_GE(back.partner, 0);
        EXPECT_EQ(back.floatData, 1);
        EXPECT_EQ(back.kind, fft::kMagnitude);
        EXPECT_EQ(back.sourceType, IMC_GRAY16);
        EXPECT_EQ(back.area.right, 5);
        // Both images must have the full 8 x 4 size and both frames; floating-point data has one
        // float per pixel, so the width is not doubled.
        for (CORIMG image : {loaded, back.partner}) {
            EXPECT_EQ(longOf(image, COR_CTL_TYPE), IMC_FLOAT);
            EXPECT_EQ(longOf(image, COR_CTL_FRAME_COUNT), 2);
            EXPECT_EQ(sizeOf(image), std::make_pair(8, 4));
        }
        for (int f = 0; f < 2; ++f) {
            EXPECT_EQ(floatsOf(loaded, f), floatsOf(magnitude, f));
            EXPECT_EQ(floatsOf(back.partner, f), floatsOf(phase, f));
        }
        // The ranges have to be set on the images themselves, as the record is not asked for them
        // here.
        double range[2] = {};
        CorImgControl(loaded, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        EXPECT_EQ(range[0], 0.0);
        EXPECT_EQ(range[1], 123.5);
        CorImgControl(back.partner, COR_CTL_INTENSITY_RANGE, 0, 0, range);
        EXPECT_EQ(range[0], -3.0);
        EXPECT_EQ(range[1], 2.75);
        // The loaded image and its partner are two separate images, and the caller frees both.
        CorImgFree(back.partner);
        CorImgFree(loaded);
        CorImgFree(magnitude);
        CorImgFree(phase);
    }
}

// The older format: width and height, then rows whose layout the length
// tells, tried in the order half 16-bit, half float, full 16-bit, full float.
TEST_F(DataFile, OlderFormatLayoutFollowsFromTheLength)
{
    // For a refused file only code and message matter; for a loaded one message is null and the
    // other fields are checked.
    struct Case {
        const char* name;
        int width, height;
        size_t rowBytes;
        int code;      // 0: an image
        int dataWidth; // of the image
        int half;
        const char* message;
    };
    // For width 256 a half plane has 129 complex values: 129 * 4 = 516 bytes a row in 16-bit and
    // 129 * 8 = 1032 in float; a full plane takes 1024 or 2048. Width 5 keeps 5 / 2 + 1 = 3
    // values, 24 bytes. A row of 1000 bytes fits none of these.
    const Case cases[] = {
        {"half plane, float", 256, 256, 1032, 0, 258, 1, nullptr},
        {"full plane, float", 256, 256, 2048, 0, 512, 0, nullptr},
        {"half plane, 16-bit", 256, 256, 516, -4, 0, 0, "do not match the FFT precision"},
        {"full plane, 16-bit", 256, 256, 1024, -4, 0, 0, "do not match the FFT precision"},
        {"odd width, half plane, float", 5, 3, 3 * 8, 0, 6, 1, nullptr},
        {"no layout", 256, 256, 1000, -1, 0, 0, "no layout"},
        {"height 0", 256, 0, 0, -1, 0, 0, "damaged"},
        {"negative width", -4, 2, 40, -1, 0, 0, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        // The maximum keeps a negative height from turning into a huge unsigned size.
        b.i16(c.width).i16(c.height).zeros(c.rowBytes * static_cast<size_t>(std::max(c.height, 0)));
        const std::string path = write("old.fft", b);
        fft::SpectrumRecord record;
        // Preset to values that differ from the expected ones, since this format has no such
        // fields and the reader must fill in its own.
        record.floatData = 1;
        record.sourceType = IMC_RGB;
        // Taken right before the load, so that the two probes enclose nothing but the call under
        // test.
        const CORIMG before = nextHandle();
        testing::internal::CaptureStderr();
        const CORIMG data = fft::LoadData(nullptr, record, path);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.code < 0) {
            EXPECT_EQ(data, c.code);
            EXPECT_NE(said.find(c.message), std::string::npos) << said;
            // One apart means the two probes were the only images created, even if a half-made one
            // had been freed again.
            EXPECT_EQ(nextHandle(), before + 1) << "an image was made";
            continue;
        }
        ASSERT_GE(data, 0) << said;
        // A good file must load without any message.
        EXPECT_EQ(said, "");
        EXPECT_EQ(sizeOf(data), std::make_pair(c.dataWidth, c.height));
        EXPECT_EQ(longOf(data, COR_CTL_TYPE), IMC_FLOAT);
        EXPECT_EQ(longOf(data, COR_CTL_FRAME_COUNT), 1);
        EXPECT_EQ(record.halfPlane, c.half);
        EXPECT_EQ(record.floatData, 0);
        EXPECT_EQ(record.sourceType, IMC_GRAY);
        EXPECT_EQ(record.area.left, 0);
        EXPECT_EQ(record.area.top, 0);
        // With no area in the file the whole image is taken: width 256 gives a right edge of 255.
        EXPECT_EQ(record.area.right, c.width - 1);
        EXPECT_EQ(record.area.bottom, c.height - 1);
        EXPECT_EQ(record.partner, -1);
        CorImgFree(data);
    }
}

// Files the reader must refuse, each before any image is made, with its
// code and (but for a missing file) its message.
TEST_F(DataFile, RefusedFilesMakeNoImage)
{
    // Builds a version 3 file from the default header with one change and a chosen amount of data;
    // 48 bytes suit the unchanged header exactly.
    const auto v3 = [](const std::function<void(Head&)>& change, size_t dataBytes) {
        Head h;
        change(h);
        Bytes b = headerBytes(h);
        b.zeros(dataBytes);
        return b;
    };
    const auto same = [](Head&) {};
    Bytes cutHeader = headerBytes(Head {});
    // 30 bytes end inside the third double, so the header stops in the middle of a field.
    cutHeader.b.resize(30);
    struct Case {
        const char* name;
        Bytes bytes;
        int code;
        const char* message; // null: nothing said
    };
    const char* tooNew = "This FFT file was written by a newer version of the program and cannot be read.";
    const char* otherPrecision = "The FFT data in this file do not match the FFT precision of this program.";
    // Each case differs from a good file in one respect where possible. The 6-byte version 4 file
    // must give -3 and not "damaged", so the version is judged before the length. The 16-bit case
    // has 24 bytes, the right length for half-size samples, which leaves the data type as the
    // reason.
    const std::vector<Case> cases = {
        {"version 4", v3([](Head& h) { h.version = 4; }, 48), -3, tooNew},
        {"version 4, nothing after the version", Bytes().i16(0).i16(0).i16(4), -3, tooNew},
        {"16-bit data", v3([](Head& h) { h.dataType = 4; }, 24), -4, otherPrecision},
        {"8-bit data", v3([](Head& h) { h.dataType = 1; }, 48), -4, otherPrecision},
        {"one byte short", v3(same, 47), -1, "damaged"},
        {"header cut short", cutHeader, -1, "damaged"},
        {"empty", Bytes(), -1, "damaged"},
        {"two bytes", Bytes().i16(0), -1, "damaged"},
        {"32767 x 32767 in 100 bytes",
            v3(
                [](Head& h) {
                    // A half-plane row would be 16384 * 8 = 131072 bytes, and 32767 rows need
                    // 4294836224 bytes, more than a signed 32-bit number holds; a size that
                    // wrapped could pass for a small one.
                    h.width = 32767;
                    h.height = 32767;
                },
                40),
            -1, "damaged"},
        {"32767 x 32767 floating point in 100 bytes",
            v3(
                [](Head& h) {
                    // Two planes of 32767 x 32767 floats need 8589410312 bytes, which does not fit
                    // in 32 bits even unsigned.
                    h.floatFlag = 1;
                    h.width = 32767;
                    h.height = 32767;
                },
                40),
            -1, "damaged"},
        {"frame count 0", v3([](Head& h) { h.frames = 0; }, 48), -1, "damaged"},
        {"frame count -1", v3([](Head& h) { h.frames = -1; }, 48), -1, "damaged"},
        {"frame count 32767", v3([](Head& h) { h.frames = 32767; }, 96), -1, "damaged"},
        {"width 0", v3([](Head& h) { h.width = 0; }, 48), -1, "damaged"},
        {"negative height", v3([](Head& h) { h.height = -2; }, 48), -1, "damaged"},
        {"area right of its left", v3([](Head& h) { h.right = -1; }, 48), -1, "damaged"},
        {"range not a number",
            v3(
                [](Head& h) {
                    // With floating-point data the 64 bytes are exactly right (2 planes * 2 rows *
                    // 16), so the range that is not a number is the only thing left to refuse.
                    h.floatFlag = 1;
                    h.magHigh = std::nan("");
                },
                64),
            -1, "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write("bad.fft", c.bytes);
        fft::SpectrumRecord record;
        const CORIMG before = nextHandle();
        testing::internal::CaptureStderr();
        EXPECT_EQ(fft::LoadData(nullptr, record, path), c.code);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(nextHandle(), before + 1) << "an image was made";
        // A refusal must not leave a handle in the record that a caller might use or free.
        EXPECT_EQ(record.partner, -1);
        // Searching backwards from position 0 can match only there, so this checks that the output
        // starts with the prefix.
        EXPECT_EQ(said.rfind("FFT: ", 0), 0u) << said;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
    }
    // A file that is not there, and a folder, are refused without a word.
    for (const std::string& path : {file("missing.fft"), dir}) {
        fft::SpectrumRecord record;
        testing::internal::CaptureStderr();
        EXPECT_EQ(fft::LoadData(nullptr, record, path), -1);
        // Only the return code reports these two cases; the user sees no message.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// A file of the right length whose float rows are stored for a full plane
// of 4 values loads; the same header one frame longer than its data does not.
TEST_F(DataFile, LengthCheckCountsEveryFrameAndPlane)
{
    Head h;
    h.floatFlag = 1;
    h.frames = 3;
    Bytes exact = headerBytes(h);
    exact.zeros(3 * 2 * 2 * 16); // frames x planes x rows x (4 pixels of 4 bytes)
    fft::SpectrumRecord record;
    const CORIMG image = fft::LoadData(nullptr, record, write("exact.fft", exact));
    ASSERT_GE(image, 0);
    EXPECT_EQ(longOf(image, COR_CTL_FRAME_COUNT), 3);
    // Each of the three frames has both planes, so the count holds for the phase image too and is
    // not split between the two.
    EXPECT_EQ(longOf(record.partner, COR_CTL_FRAME_COUNT), 3);
    CorImgFree(record.partner);
    CorImgFree(image);

    // One byte short of the 252 the header calls for, the smallest shortage a length check can
    // miss.
    Bytes shortOne = exact;
    shortOne.b.pop_back();
    // A fresh record, as the first one still holds the number of a phase image that has been
    // freed.
    fft::SpectrumRecord refused;
    testing::internal::CaptureStderr();
    EXPECT_EQ(fft::LoadData(nullptr, refused, write("short.fft", shortOne)), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(refused.partner, -1);
}

// Saving that cannot finish writes nothing: no file, no temporary file
// beside it, an older file at the path as it was.
TEST_F(DataFile, FailedSavesLeaveNoFileAndKeepTheOldOne)
{
    // Loading the fixture gives both a two-frame data image and a record with consistent fields,
    // which the cases below copy and spoil in one place.
    fft::SpectrumRecord loadedRecord;
    const CORIMG data = fft::LoadData(nullptr, loadedRecord, write("fixture.fft", halfPlaneFixture()));
    ASSERT_GE(data, 0);
    // Removed so that the folder is empty and each listing below shows only what a save left.
    fs::remove(file("fixture.fft"));
    // Fourier data wider than the header's 16 bits hold: a half plane of
    // 32768 values a row.
    const CORIMG wide = floatImage(32770, 1, 1, [](int, int, int) { return 1.0f; });
    // A valid image with the fixture's two frames, but 8-bit, so it cannot be Fourier data.
    const CORIMG grey = greyImage(4, 2, 2, [](int, int, int) { return 1; });
    // Freed right away to get a handle that once was valid; since handles are handed out in turn,
    // the images made later do not take its number.
    const CORIMG gone = greyImage(4, 2, 1, [](int, int, int) { return 1; });
    CorImgFree(gone);

    struct Case {
        const char* name;
        CORIMG partner;
        // With a count above 0, first starts a frame range; with count 0 it is the current frame.
        int shownFrames, first, count; // count 0: no range
        bool existing;
    };
    // The data has frames 0 and 1. A range of two starting at 1 asks for frames 1 and 2, so its
    // first frame exists and the second does not: the failure must leave nothing even when part of
    // the data was available.
    const Case cases[] = {
        {"no partner", -1, 2, 0, 0, false},
        {"no partner, an older file", -1, 2, 0, 0, true},
        {"a frame past the data's last", data, 3, 1, 2, false},
        {"a frame past the data's last, an older file", data, 3, 1, 2, true},
        {"current frame past the data's last", data, 3, 2, 0, true},
        {"partner freed", gone, 2, 0, 0, true},
        {"partner not Fourier data", grey, 2, 0, 0, true},
        {"wider than 16 bits", wide, 1, 0, 0, true},
    };
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("out.fft");
        // Clears what the previous case left, so cases without an older file start from an empty
        // folder.
        fs::remove(path);
        if (c.existing) {
            Bytes b;
            b.b = old;
            write("out.fft", b);
        }
        const CORIMG shown = greyImage(4, 2, c.shownFrames, [](int, int, int) { return 0; });
        if (c.count > 0) {
            ASSERT_NO_FATAL_FAILURE(setRange(shown, c.first, c.count));
        } else {
            CorImgControl(shown, COR_CTL_SET_CURRENT_FRAME, c.first, 0, nullptr);
        }
        // A fresh copy for each case, so that only the partner differs from a record that saves
        // well.
        fft::SpectrumRecord record = loadedRecord;
        record.partner = c.partner;
        EXPECT_LT(fft::SaveData(shown, record, path), 0);
        if (c.existing) {
            EXPECT_EQ(read(path), old);
            // Exactly one entry: the old file is still there and no temporary file stands beside
            // it.
            EXPECT_EQ(folderEntries(), std::vector<std::string> {"out.fft"});
        } else {
            // The streamed text is evaluated only when the check fails, that is when there is an
            // entry for front() to return.
            EXPECT_TRUE(folderEntries().empty()) << folderEntries().front();
        }
        CorImgFree(shown);
    }
    // Floating-point images that the reader could not make again: a phase
    // image of another size, or not of floating point.
    for (const auto& [name, other] : {std::pair<const char*, CORIMG> {"phase of another size",
                                          floatImage(8, 2, 1, [](int, int, int) { return 0.0f; })},
             std::pair<const char*, CORIMG> {
                 "phase not floating point", greyImage(8, 4, 1, [](int, int, int) { return 0; })}}) {
        SCOPED_TRACE(name);
        // The shown magnitude is valid by itself, so the refusal has to come from looking at the
        // partner.
        const CORIMG magnitude = floatImage(8, 4, 1, [](int, int, int) { return 1.0f; });
        fft::SpectrumRecord floatRecord;
        floatRecord.kind = fft::kMagnitude;
        floatRecord.floatData = 1;
        floatRecord.partner = other;
        EXPECT_LT(fft::SaveData(magnitude, floatRecord, file("float.fft")), 0);
        EXPECT_FALSE(fs::exists(file("float.fft")));
        CorImgFree(magnitude);
        // Both partner images are made before the loop starts, and each is freed in its own pass.
        CorImgFree(other);
    }
    // A folder that is not there.
    const CORIMG shown = greyImage(4, 2, 2, [](int, int, int) { return 0; });
    fft::SpectrumRecord record = loadedRecord;
    // The same record and data that save well below, so here only the path can be the reason.
    record.partner = data;
    EXPECT_LT(fft::SaveData(shown, record, file("no/such/folder.fft")), 0);
    // A good save replaces an older file whole.
    Bytes b;
    // 1000 bytes are far more than the 108 to be written, so an old tail that survived would show
    // in the file size.
    b.b.assign(1000, 'x');
    const std::string path = write("out.fft", b);
    EXPECT_EQ(fft::SaveData(shown, record, path), 0);
    // No range is set on the shown image, so only one of the two frames is written: 48 bytes after
    // the header.
    EXPECT_EQ(fs::file_size(path), 60u + 48);
    EXPECT_EQ(folderEntries(), std::vector<std::string> {"out.fft"});
    CorImgFree(shown);
    CorImgFree(grey);
    CorImgFree(wide);
    CorImgFree(data);
}

// The test files the fuzzer starts from, each read as its name says.
TEST_F(DataFile, SeedFilesReadAsTheirNamesSay)
{
    // dataWidth counts floats in a row of the loaded image; code is 0 for a file that loads.
    struct Case {
        const char* name;
        int code;
        int dataWidth, frames, floatData, half;
    };
    // The widths follow from a spectrum 4 wide: 6 floats for a half plane, 8 for a full plane, 4
    // for magnitude and phase, which have one float per pixel.
    const Case cases[] = {
        {"v3-half-2frames.fft", 0, 6, 2, 0, 1},
        {"v3-full.fft", 0, 8, 1, 0, 0},
        {"v3-float-2frames.fft", 0, 4, 2, 1, 0},
        {"v2-half.fft", 0, 6, 1, 0, 1},
        {"v1-float.fft", 0, 4, 1, 1, 0},
        {"old-half-float.fft", 0, 6, 1, 0, 1},
        {"old-full-float.fft", 0, 8, 1, 0, 0},
        {"old-half-int16.fft", -4, 0, 0, 0, 0},
        {"v4.fft", -3, 0, 0, 0, 0},
        {"v3-int16.fft", -4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fft::SpectrumRecord record;
        testing::internal::CaptureStderr();
        // VTFFT32_TEST_DATA is a folder path supplied by the build, so the files are read in place
        // and not from the temporary folder.
        const CORIMG image = fft::LoadData(nullptr, record, std::string(VTFFT32_TEST_DATA) + "/" + c.name);
        testing::internal::GetCapturedStderr();
        if (c.code < 0) {
            EXPECT_EQ(image, c.code);
            continue;
        }
        ASSERT_GE(image, 0);
        EXPECT_EQ(sizeOf(image), std::make_pair(c.dataWidth, 2));
        EXPECT_EQ(longOf(image, COR_CTL_FRAME_COUNT), c.frames);
        EXPECT_EQ(record.floatData, c.floatData);
        EXPECT_EQ(record.halfPlane, c.half);
        // Only floating-point data comes with a second image, which has to be checked and freed
        // separately.
        if (c.floatData) {
            EXPECT_EQ(longOf(record.partner, COR_CTL_FRAME_COUNT), c.frames);
            CorImgFree(record.partner);
        }
        CorImgFree(image);
    }
}

// In the program, with someone to answer: the refusals are message boxes
// without an owner, captioned "FFT", with the error icon.
class DataFileInProgram : public FftToolInProgram { };

TEST_F(DataFileInProgram, RefusalsAreErrorMessageBoxesCaptionedFft)
{
    // The program window must exist before the loads, because here the refusals are shown as
    // message boxes and not written to the error stream.
    ASSERT_NO_FATAL_FAILURE(openTool(nullptr, false));
    // This fixture does not derive from DataFile, so the test makes and removes its own folder.
    std::string tmpl = (fs::temp_directory_path() / "fftdata-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    struct Case {
        int version, dataType, code;
        const char* text;
    };
    const Case cases[] = {
        {4, 5, -3, "This FFT file was written by a newer version of the program and cannot be read."},
        {3, 4, -4, "The FFT data in this file do not match the FFT precision of this program."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Head h;
        h.version = c.version;
        h.dataType = c.dataType;
        Bytes b = headerBytes(h);
        // 48 bytes would satisfy the default header, so the changed version or data type is what
        // the reader objects to.
        b.zeros(48);
        const std::string path = tmpl + "/refused.fft";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.b.data()), static_cast<std::streamsize>(b.size()));
        // Forgets boxes from the previous case, so the count of one below belongs to this load
        // alone.
        vtsys::harness::clearShownMessageBoxes();
        fft::SpectrumRecord record;
        EXPECT_EQ(fft::LoadData(frame, record, path), c.code);
        const auto& shown = vtsys::harness::shownMessageBoxes();
        // Fatal, because the checks below index the first box.
        ASSERT_EQ(shown.size(), 1u);
        // The box has no owner even though the program window was passed to LoadData.
        EXPECT_EQ(shown[0].owner, nullptr);
        EXPECT_EQ(shown[0].caption, "FFT");
        EXPECT_EQ(shown[0].text, c.text);
        // The type also holds button and other flags; the mask leaves only the icon bits to
        // compare.
        EXPECT_EQ(shown[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
    }
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    closeTool();
}

} // namespace
} // namespace ffttest
