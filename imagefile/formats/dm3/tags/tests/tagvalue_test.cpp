// Values read converted: the numeric rules between the scalar types, text
// to and from numbers, arrays, and buffer sizes.
#include "tag_test_support.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using namespace tagtest;

// One tag of `type` holding `bytes`.
TagGroup valueGroup(const TagDataType& type, const void* bytes, size_t size)
{
    // The group holds a single tag, which is why the tests can address it as index 0 without
    // looking up its label.
    TagGroup g = NewTagGroup();
    addValue(g, "v", type, bytes, size);
    return g;
}

// Gives the value's bytes in the machine's own order. Where the literal's type differs from the
// wanted one, T must be named: bytesOf<int16_t>(-2) is 2 bytes, while bytesOf(-2) would be as long
// as an int.
template<class T> Bytes bytesOf(T value)
{
    Bytes b(sizeof value);
    std::memcpy(b.data(), &value, sizeof value);
    return b;
}

Bytes wideText(const char* text)
{
    Bytes b;
    for (const char* p = text; *p; ++p) {
        b.push_back(static_cast<uint8_t>(*p));
        // The zero high byte comes second, so this is little-endian 16-bit text, and the table's
        // text rows assume a machine of that order. No terminator is added; the type carries the
        // length.
        b.push_back(0);
    }
    return b;
}

// One conversion. expected also fixes the length of the result, because the output is cut to the
// reported size before it is compared.
struct ConversionCase {
    const char* name;
    TagDataType from;
    Bytes value;
    TagDataType to;
    bool ok;
    Bytes expected; // the destination's bytes when ok
};

TEST(Dm3TagValue, ScalarConversionTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Going to integers of up to 32 bits, fractions round to nearest with ties to even (2.5 gives
    // 2, 3.5 gives 4) and values out of range stop at the nearest limit. NaN follows its sign bit,
    // to the largest or the smallest value. Bools come out as 0 or 1, so a stored 5 reads as 1.
    // Numeric text may pass through a double, so '3.75' gives 4. The byte 0xE9 widens to 0x00E9
    // without sign extension. Text too long for the destination fails and is not cut.
    const ConversionCase cases[] = {
        {"double 2.5 -> int32 (ties to even)", TagTypeDouble(), bytesOf(2.5), TagTypeInt32(), true,
            bytesOf<int32_t>(2)},
        {"double 3.5 -> int32", TagTypeDouble(), bytesOf(3.5), TagTypeInt32(), true, bytesOf<int32_t>(4)},
        {"double -2.5 -> int32", TagTypeDouble(), bytesOf(-2.5), TagTypeInt32(), true, bytesOf<int32_t>(-2)},
        {"double -1e12 -> int32", TagTypeDouble(), bytesOf(-1e12), TagTypeInt32(), true, bytesOf<int32_t>(INT32_MIN)},
        {"double 1e12 -> int32", TagTypeDouble(), bytesOf(1e12), TagTypeInt32(), true, bytesOf<int32_t>(INT32_MAX)},
        {"double NaN -> int32 (sign bit clear)", TagTypeDouble(), bytesOf(nan), TagTypeInt32(), true,
            bytesOf<int32_t>(INT32_MAX)},
        {"double -NaN -> int16", TagTypeDouble(), bytesOf(-nan), TagTypeInt16(), true, bytesOf<int16_t>(INT16_MIN)},
        {"double 40000.4 -> int16", TagTypeDouble(), bytesOf(40000.4), TagTypeInt16(), true, bytesOf<int16_t>(32767)},
        {"double -3 -> uint16", TagTypeDouble(), bytesOf(-3.0), TagTypeUInt16(), true, bytesOf<uint16_t>(0)},
        {"double 255.5 -> uint8", TagTypeDouble(), bytesOf(255.5), TagTypeUInt8(), true, bytesOf<uint8_t>(255)},
        {"float 1e10 -> uint32", TagTypeFloat(), bytesOf(1e10f), TagTypeUInt32(), true, bytesOf<uint32_t>(UINT32_MAX)},
        {"float -3 -> uint32", TagTypeFloat(), bytesOf(-3.0f), TagTypeUInt32(), true, bytesOf<uint32_t>(0)},
        {"double 3e9 -> uint32", TagTypeDouble(), bytesOf(3e9), TagTypeUInt32(), true, bytesOf<uint32_t>(3000000000u)},
        {"double 2147483648.5 -> uint32", TagTypeDouble(), bytesOf(2147483648.5), TagTypeUInt32(), true,
            bytesOf<uint32_t>(2147483648u)},
        {"double 4294967295.4 -> uint32", TagTypeDouble(), bytesOf(4294967295.4), TagTypeUInt32(), true,
            bytesOf<uint32_t>(UINT32_MAX)},
        {"int16 -2 -> uint32", TagTypeInt16(), bytesOf<int16_t>(-2), TagTypeUInt32(), true, bytesOf<uint32_t>(0)},
        {"int16 -2 -> double", TagTypeInt16(), bytesOf<int16_t>(-2), TagTypeDouble(), true, bytesOf(-2.0)},
        {"uint32 40000 -> int16", TagTypeUInt32(), bytesOf<uint32_t>(40000), TagTypeInt16(), true,
            bytesOf<int16_t>(32767)},
        {"uint32 4294967295 -> int32", TagTypeUInt32(), bytesOf<uint32_t>(UINT32_MAX), TagTypeInt32(), true,
            bytesOf<int32_t>(INT32_MAX)},
        {"int32 -5 -> uint8", TagTypeInt32(), bytesOf<int32_t>(-5), TagTypeUInt8(), true, bytesOf<uint8_t>(0)},
        {"int32 300 -> uint8", TagTypeInt32(), bytesOf<int32_t>(300), TagTypeUInt8(), true, bytesOf<uint8_t>(255)},
        {"int32 -200 -> int8 text", TagTypeInt32(), bytesOf<int32_t>(-200), TagTypeText(), true, bytesOf<int8_t>(-128)},
        {"uint16 65535 -> int16", TagTypeUInt16(), bytesOf<uint16_t>(65535), TagTypeInt16(), true,
            bytesOf<int16_t>(32767)},
        {"int32 7 -> bool", TagTypeInt32(), bytesOf<int32_t>(7), TagTypeBool(), true, bytesOf<uint8_t>(1)},
        {"double 0 -> bool", TagTypeDouble(), bytesOf(0.0), TagTypeBool(), true, bytesOf<uint8_t>(0)},
        {"bool 5 -> int16", TagTypeBool(), bytesOf<uint8_t>(5), TagTypeInt16(), true, bytesOf<int16_t>(1)},
        {"bool 0 -> double", TagTypeBool(), bytesOf<uint8_t>(0), TagTypeDouble(), true, bytesOf(0.0)},
        {"double 1e300 -> float", TagTypeDouble(), bytesOf(1e300), TagTypeFloat(), true,
            bytesOf(std::numeric_limits<float>::infinity())},
        {"float 0.1 -> double", TagTypeFloat(), bytesOf(0.1f), TagTypeDouble(), true,
            bytesOf(static_cast<double>(0.1f))},
        {"uint32 4000000000 -> float", TagTypeUInt32(), bytesOf<uint32_t>(4000000000u), TagTypeFloat(), true,
            bytesOf(4e9f)},
        {"wide '123' -> uint32", WideTextType(3), wideText("123"), TagTypeUInt32(), true, bytesOf<uint32_t>(123)},
        {"wide '3.75' -> int32 (through a double)", WideTextType(4), wideText("3.75"), TagTypeInt32(), true,
            bytesOf<int32_t>(4)},
        {"wide '-12 \\t' -> int16 (trailing blanks)", WideTextType(5), wideText("-12 \t"), TagTypeInt16(), true,
            bytesOf<int16_t>(-12)},
        {"wide '99999' -> int16 (saturates through a double)", WideTextType(5), wideText("99999"), TagTypeInt16(), true,
            bytesOf<int16_t>(32767)},
        {"wide '2.5e1' -> double", WideTextType(5), wideText("2.5e1"), TagTypeDouble(), true, bytesOf(25.0)},
        {"wide 'x' -> bool", WideTextType(1), wideText("x"), TagTypeBool(), false, {}},
        {"wide '' -> uint32", WideTextType(0), {}, TagTypeUInt32(), false, {}},
        {"8-bit text '42' -> uint32 (widened)", MakeArrayType(TagTypeText(), 2), Bytes {'4', '2'}, TagTypeUInt32(),
            true, bytesOf<uint32_t>(42)},
        {"int32 -17 -> wide text", TagTypeInt32(), bytesOf<int32_t>(-17), WideTextType(16), true, wideText("-17")},
        {"double 2.5 -> wide text", TagTypeDouble(), bytesOf(2.5), WideTextType(32), true, wideText("2.5")},
        {"8-bit 'ab\\xe9' -> wide text", MakeArrayType(TagTypeText(), 3), Bytes {'a', 'b', 0xE9}, WideTextType(4), true,
            Bytes {'a', 0, 'b', 0, 0xE9, 0}},
        {"wide 'ab' -> wide of 1", WideTextType(2), wideText("ab"), WideTextType(1), false, {}},
        {"rect16 -> int32", TagTypeRect16(), Bytes(8, 0), TagTypeInt32(), false, {}},
        {"int32 -> complex float", TagTypeInt32(), bytesOf<int32_t>(1), TagTypeComplexFloat(), false, {}},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TagGroup g = valueGroup(c.from, c.value.data(), c.value.size());
        // The 0xCC filling makes bytes that were reported but not written stand out, where zeros
        // could pass for a result. 64 bytes hold the largest destination in the table, 32 wide
        // characters.
        Bytes out(64, 0xCC);
        move_converter copy;
        uint64_t written = 0;
        const bool ok = g->GetTagValue(0, c.to, out.data(), out.size(), copy, &written);
        ASSERT_EQ(ok, c.ok);
        if (!ok)
            continue;
        // Cutting to the reported size checks length and content together. -17 as text into 16
        // units must report 6 bytes, not the 32 of the full destination.
        out.resize(static_cast<size_t>(written));
        EXPECT_EQ(out, c.expected);
    }
}

TEST(Dm3TagValue, ScalarToSixtyFourBitSaturates)
{
    // The scalar types without a tag type, through the numeric rules.
    struct Case {
        double in;
        int64_t asSigned;
        uint64_t asUnsigned;
    };
    // These rules differ from those for the smaller integers: fractions are cut off, so 2.9 gives
    // 2, and NaN gives 0. The unsigned result has the bits of the signed one, so -2.9 wraps
    // instead of stopping at 0, and 1e30 gives INT64_MAX in both.
    const Case cases[] = {{2.9, 2, 2}, {-2.9, -2, static_cast<uint64_t>(int64_t(-2))}, {1e30, INT64_MAX, INT64_MAX},
        {-1e30, INT64_MIN, static_cast<uint64_t>(INT64_MIN)}, {std::nan(""), 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Both start at 1, which is no expected result, so the 0 for NaN proves that the
        // conversion really wrote something.
        int64_t s = 1;
        uint64_t u = 1;
        ASSERT_TRUE(ConvertScalar(0x13040, &c.in, 0x11040, &s));
        ASSERT_TRUE(ConvertScalar(0x13040, &c.in, 0x12040, &u));
        EXPECT_EQ(s, c.asSigned);
        EXPECT_EQ(u, c.asUnsigned);
    }
    // 2^63 + 2048 lies above the signed range and is exactly representable as a double. Going
    // through a signed integer on the way would give a negative number.
    const uint64_t top = (uint64_t(1) << 63) + 2048;
    double d = 0;
    ASSERT_TRUE(ConvertScalar(0x12040, &top, 0x13040, &d));
    EXPECT_EQ(d, 9223372036854777856.0);
    const int64_t big = INT64_MIN;
    int32_t i = 0;
    // The low 32 bits of INT64_MIN are zero, so a plain cast would give 0; the expected result is
    // the int32 minimum.
    ASSERT_TRUE(ConvertScalar(0x11040, &big, 0x11020, &i));
    EXPECT_EQ(i, INT32_MIN);
    // 0x23020 is the complex float identifier, which is not a scalar, so the call refuses it.
    EXPECT_FALSE(ConvertScalar(0x23020, &big, 0x11020, &i));
}

TEST(Dm3TagValue, Arrays)
{
    std::vector<int16_t> values(100);
    for (int k = 0; k < 100; ++k)
        values[k] = static_cast<int16_t>(k * 300 - 15000);
    // The type passed is the plain int16, but 200 bytes make the tag an array of 100. The values
    // run from -15000 to 14700, so they fit an int16 and are exact as floats.
    TagGroup g = valueGroup(TagTypeInt16(), values.data(), 200);
    const TagDataType floats = MakeArrayType(TagTypeFloat(), 100);
    std::vector<float> out(100);
    move_converter copy;
    uint64_t written = 0;
    ASSERT_TRUE(g->GetTagValue(0, floats, out.data(), 400, copy, &written));
    EXPECT_EQ(written, 400u);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(out[k], static_cast<float>(values[k]));
    EXPECT_EQ(g->GetConvertedLength(0, floats), 400u);
    EXPECT_TRUE(g->CanConvertTag(0, floats));
    EXPECT_EQ(
        tagErrorOf([&] { g->GetTagValue(0, floats, out.data(), 399, copy, &written); }).code(), kTagBufferTooSmall);
    // The counts must fit: an array of 100 is not cut down to 99. GetTagValue and CanConvertTag
    // answer false, while GetConvertedLength has no length to give and raises.
    const TagDataType fewer = MakeArrayType(TagTypeFloat(), 99);
    EXPECT_FALSE(g->GetTagValue(0, fewer, out.data(), 400, copy, &written));
    EXPECT_FALSE(g->CanConvertTag(0, fewer));
    EXPECT_EQ(tagErrorOf([&] { g->GetConvertedLength(0, fewer); }).code(), kTagNoConversion);

    // Same type: copied through the caller's converter; too small a
    // buffer is false.
    const TagDataType shorts = MakeArrayType(TagTypeInt16(), 100);
    std::vector<int16_t> same(100);
    ASSERT_TRUE(g->GetTagValue(0, shorts, same.data(), 200, copy, &written));
    EXPECT_EQ(same, values);
    // One byte too few is false here, yet the converting read above raises kTagBufferTooSmall for
    // the same mistake. Callers have to handle both.
    EXPECT_FALSE(g->GetTagValue(0, shorts, same.data(), 199, copy, &written));

    // Unsigned 16-bit arrays are wide text: copied into one at least as
    // long, never into floats.
    std::vector<uint16_t> wide(100, 'a');
    TagGroup w = valueGroup(TagTypeUInt16(), wide.data(), 200);
    std::vector<uint16_t> wideOut(120);
    EXPECT_TRUE(w->GetTagValue(0, WideTextType(120), wideOut.data(), 240, copy, &written));
    // The size reported is that of the 100 stored units, not the 240 bytes the destination could
    // take.
    EXPECT_EQ(written, 200u);
    EXPECT_FALSE(w->GetTagValue(0, floats, out.data(), 400, copy, &written));
    // The buffer is large enough this time; it is the 99 in the requested type that makes the read
    // fail.
    EXPECT_FALSE(w->GetTagValue(0, WideTextType(99), wideOut.data(), 240, copy, &written));
    // Complex arrays element by element (float pairs to double pairs).
    const float c[4] = {1.5f, -2.0f, 3.0f, 0.25f};
    TagGroup cg = valueGroup(MakeArrayType(TagTypeComplexFloat(), 2), c, sizeof c);
    double d[4] = {};
    // Two complex values are four floats, and each part is converted on its own. The numbers are
    // exact in both types, so d[1] and d[3], the second parts of the pairs, can be compared
    // directly.
    ASSERT_TRUE(cg->GetTagValue(0, MakeArrayType(TagTypeComplexDouble(), 2), d, sizeof d, copy, &written));
    EXPECT_EQ(d[1], -2.0);
    EXPECT_EQ(d[3], 0.25);
}

TEST(Dm3TagValue, ConvertTagAndGroups)
{
    const int32_t v = -1234;
    TagGroup g = valueGroup(TagTypeInt32(), &v, 4);
    // Unlike GetTagValue, this changes the stored tag: its type and its bytes are replaced, and
    // the next conversion starts from the double.
    ASSERT_TRUE(g->ConvertTag(0, TagTypeDouble()));
    EXPECT_TRUE(SameTagType(g->GetTagDataType(0), TagTypeDouble()));
    EXPECT_EQ(valueAs<double>(g, 0, TagTypeDouble()), -1234.0);
    ASSERT_TRUE(g->ConvertTag(0, WideTextType(32)));
    // The tag takes the length of the text made, 5 units, and not the 32 that were allowed.
    EXPECT_EQ(g->GetTagDataType(0).ArrayCount(), 5u); // "-1234"
    EXPECT_FALSE(g->ConvertTag(0, TagTypeRect16()));
    // A group tag converts to nothing and reads as no value.
    addGroup(g, "w", true);
    // The index is looked up because the add places the tag by its label.
    const long k = g->FindTagIndex("w");
    EXPECT_FALSE(g->CanConvertTag(k, TagTypeInt32()));
    int32_t out = 0;
    move_converter copy;
    uint64_t written = 0;
    EXPECT_FALSE(g->GetTagValue(k, TagTypeInt32(), &out, 4, copy, &written));
    // An index out of range gives false here and does not raise, so the result alone cannot tell a
    // missing tag from one that has no conversion.
    EXPECT_FALSE(g->GetTagValue(99, TagTypeInt32(), &out, 4, copy, &written));
}

} // namespace
