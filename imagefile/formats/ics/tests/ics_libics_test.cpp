// ICS/IDS pairs written by libics, the reference library of the format,
// read by ours: the header libics writes (its own order words, byte order,
// sensor and history lines) and its data file, with pixels known by
// construction.
#include "format_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#if __has_include(<libics.h>)
#include <libics.h>
#define VT_HAVE_LIBICS 1
#endif

namespace ics_libics_test {

#ifdef VT_HAVE_LIBICS

// A set libics writes: its data type, the order words after x and y with
// their sizes, and the sample at each position in file order.
struct WrittenSet {
    const char* name;
    Ics_DataType type;
    std::vector<std::string> order; // x, y, then the others
    std::vector<size_t> sizes;
    // What our reader must show for the sample written at file position i.
    double (*shown)(size_t i);
    LONG imageType;
    // The frame (channel first) and pixel of file position i.
    size_t (*frameOf)(size_t i, const std::vector<size_t>& sizes);
};

size_t planeOfXyz(size_t i, const std::vector<size_t>& s)
{
    return i / (s[0] * s[1]);
}

// x y z ch: the frame of channel c, plane z is c * Z + z.
size_t planeOfXyzCh(size_t i, const std::vector<size_t>& s)
{
    const size_t plane = i / (s[0] * s[1]);
    const size_t z = plane % s[2], c = plane / s[2];
    return c * s[2] + z;
}

template<typename T> std::vector<T> samplesOf(size_t count, T (*value)(size_t))
{
    std::vector<T> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = value(i);
    return out;
}

uint16_t u16(size_t i)
{
    return static_cast<uint16_t>(1000 * (i % 7) + 3 * i);
}
int16_t s16(size_t i)
{
    return static_cast<int16_t>(i % 2 ? -static_cast<int>((i + 1) / 2) : static_cast<int>(100 * i));
}
uint8_t u8(size_t i)
{
    return static_cast<uint8_t>(7 * i + 1);
}
float f32(size_t i)
{
    return static_cast<float>(i) * 0.25f - 3.0f;
}

class LibicsSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        format_test::mainWindow();
        dir = format_test::freshDir("ics_libics");
    }

    // Writes `set` with libics as dir/name.ics + .ids, `bytes` holding the data.
    void write(const WrittenSet& set, const void* data, size_t bytes)
    {
        const std::string path = dir + "/" + set.name + ".ics";
        ICS* ics = nullptr;
        ASSERT_EQ(IcsOpen(&ics, path.c_str(), "w1"), IcsErr_Ok);
        ASSERT_EQ(IcsSetLayout(ics, set.type, static_cast<int>(set.sizes.size()), set.sizes.data()), IcsErr_Ok);
        for (size_t d = 0; d < set.order.size(); ++d)
            ASSERT_EQ(IcsSetOrder(ics, static_cast<int>(d), set.order[d].c_str(), nullptr), IcsErr_Ok);
        ASSERT_EQ(IcsSetCompression(ics, IcsCompr_uncompressed, 0), IcsErr_Ok);
        ASSERT_EQ(IcsSetData(ics, data, bytes), IcsErr_Ok);
        ASSERT_EQ(IcsClose(ics), IcsErr_Ok);
    }

    void expectRead(const WrittenSet& set, size_t count)
    {
        const CORIMG image = format_test::load(dir + "/" + set.name + ".ics");
        ASSERT_GE(image, 0);
        EXPECT_EQ(format_test::imageType(image), set.imageType);
        EXPECT_EQ(format_test::imageSize(image),
            std::make_pair(static_cast<int>(set.sizes[0]), static_cast<int>(set.sizes[1])));
        const size_t plane = set.sizes[0] * set.sizes[1];
        ASSERT_EQ(static_cast<size_t>(format_test::frameCount(image)), count / plane);
        std::vector<std::vector<double>> frames(count / plane);
        for (size_t f = 0; f < frames.size(); ++f)
            frames[f] = format_test::pixelsOf(image, static_cast<int>(f));
        for (size_t i = 0; i < count; ++i) {
            const size_t f = set.frameOf(i, set.sizes);
            ASSERT_LT(f, frames.size());
            ASSERT_EQ(frames[f].size(), plane);
            EXPECT_EQ(frames[f][i % plane], set.shown(i)) << "file position " << i;
        }
        CorImgFree(image);
    }

    std::string dir;
};

TEST_F(LibicsSets, UnsignedSixteenBitPlanes)
{
    const WrittenSet set {"planes", Ics_uint16, {"x", "y", "z"}, {5, 4, 3},
        [](size_t i) { return static_cast<double>(u16(i)); }, IMC_GRAY16, planeOfXyz};
    const std::vector<uint16_t> data = samplesOf<uint16_t>(60, u16);
    write(set, data.data(), data.size() * 2);
    expectRead(set, data.size());
}

// Signed samples are shifted into the unsigned range: -1 (file position 1)
// shows as 32767.
TEST_F(LibicsSets, SignedSixteenBitSamplesAreShiftedByHalfTheRange)
{
    const WrittenSet set {"signed", Ics_sint16, {"x", "y", "z"}, {3, 2, 2},
        [](size_t i) { return static_cast<double>(s16(i)) + 32768.0; }, IMC_GRAY16, planeOfXyz};
    const std::vector<int16_t> data = samplesOf<int16_t>(12, s16);
    write(set, data.data(), data.size() * 2);
    expectRead(set, data.size());
}

TEST_F(LibicsSets, ChannelsComeFirstInEightBitStacks)
{
    const WrittenSet set {"stack", Ics_uint8, {"x", "y", "z", "ch"}, {4, 3, 2, 3},
        [](size_t i) { return static_cast<double>(u8(i)); }, IMC_GRAY, planeOfXyzCh};
    const std::vector<uint8_t> data = samplesOf<uint8_t>(72, u8);
    write(set, data.data(), data.size());
    expectRead(set, data.size());
}

TEST_F(LibicsSets, RealSamplesStayReal)
{
    const WrittenSet set {"real", Ics_real32, {"x", "y"}, {4, 2}, [](size_t i) { return static_cast<double>(f32(i)); },
        IMC_FLOAT, planeOfXyz};
    const std::vector<float> data = samplesOf<float>(8, f32);
    write(set, data.data(), data.size() * 4);
    expectRead(set, data.size());
}

#else

TEST(LibicsSets, NeedLibics)
{
    GTEST_SKIP() << "libics is not installed (libics-dev): no reference ICS files";
}

#endif

} // namespace ics_libics_test
