// The pseudo-colour model without the program: divisions and their
// boundaries, the colour spreads, the repair after one division's edit,
// the default palette and the pseudo-colour file's bytes.  Expected values
// are the worked examples and byte layout of the pseudo-colour format and
// the hand-worked formulas (integer divisions cut toward zero).
#include "pcmodel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtlut::PseudoColorState;

using Colour = std::array<int, 3>;

// Builds a state as the commands would leave it. The spread is selected first because
// SpreadDivisions works from the start colour, end colour and interpolation found in the state.
// Called with true on a zeroed state, it fills both the boundaries and the colours.
PseudoColorState model(int divisions, int lower, int upper, int spread)
{
    PseudoColorState s {};
    s.divisions = static_cast<int16_t>(divisions);
    s.lower = static_cast<int16_t>(lower);
    s.upper = static_cast<int16_t>(upper);
    vtlut::SelectColorSpread(spread, s);
    vtlut::SpreadDivisions(s, true);
    return s;
}

// Copies only the first N entries, since the arrays have room for 256 and whatever lies past N
// does not belong to the result. The count must lie in 0..256.
std::vector<int> boundaries(const PseudoColorState& s)
{
    return std::vector<int>(s.boundaries.begin(), s.boundaries.begin() + s.divisions);
}

// Joins the three parallel channel arrays into one triple per division, again only up to N. The
// bytes are widened to int, so a failed comparison prints numbers instead of characters.
std::vector<Colour> colours(const PseudoColorState& s)
{
    std::vector<Colour> c;
    for (int k = 0; k < s.divisions; ++k) {
        const auto i = static_cast<size_t>(k);
        c.push_back({s.red[i], s.green[i], s.blue[i]});
    }
    return c;
}

// Both ends are included, so range(0, 255) holds 256 values; a first above last gives an empty
// vector.
std::vector<int> range(int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

// Boundary k = L + (k + 1)(U - L) / N; the last equals U.
TEST(PseudoColourModel, BoundariesCutTheRangeEvenly)
{
    // The division is cut after the multiplication. For 10 over 0..4 the products 4, 8, 12, 16
    // divided by 10 give 0, 0, 1, 1, which is why boundaries repeat when there are more divisions
    // than levels. For 8 over 50..200 the first is 50 + 150 / 8 = 50 + 18 = 68.
    struct Case {
        const char* what;
        int n, lower, upper;
        std::vector<int> expected;
    } cases[] = {
        {"3 over 0..255", 3, 0, 255, {85, 170, 255}},
        {"256 over 0..255: every level its own division", 256, 0, 255, range(0, 255)},
        {"10 over 0..4 repeat boundaries", 10, 0, 4, {0, 0, 1, 1, 2, 2, 2, 3, 3, 4}},
        {"8 over 50..200", 8, 50, 200, {68, 87, 106, 125, 143, 162, 181, 200}},
        {"one division ends at U", 1, 20, 90, {90}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(boundaries(model(c.n, c.lower, c.upper, 0)), c.expected) << c.what;
}

TEST(PseudoColourModel, SpreadsGiveTheirColours)
{
    // Colours step by N - 1 where boundaries step by N, so the first division has exactly the
    // start colour and the last exactly the end colour. Cyan in 3 has its middle at 255 / 2 = 127.
    // With one division N - 1 is 0, so that case cannot go through the same formula.
    struct Case {
        const char* what;
        int n, spread;
        std::vector<Colour> expected;
    } cases[] = {
        // Red 250 up the hue circle to blue 250: hues 0, 84, 168.
        {"spread 0 in 3", 3, 0, {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}}},
        // Blue down to red: hues 168, 126, 84, 42, 0.
        {"spread 1 in 5", 5, 1, {{0, 0, 250}, {0, 250, 250}, {0, 250, 0}, {250, 250, 0}, {250, 0, 0}}},
        // Black up to red 255 in RGB: trunc(k x 255 / 3).
        {"spread 2 in 4", 4, 2, {{0, 0, 0}, {85, 0, 0}, {170, 0, 0}, {255, 0, 0}}},
        {"spread 3 in 2", 2, 3, {{0, 0, 0}, {0, 255, 0}}},
        {"spread 5 (cyan) in 3", 3, 5, {{0, 0, 0}, {0, 127, 127}, {0, 255, 255}}},
        {"spread 7 (yellow) in 2", 2, 7, {{0, 0, 0}, {255, 255, 0}}},
        // An unknown spread number takes spread 0's colours.
        {"spread 40 in 3", 3, 40, {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}}},
        // One division takes the start colour.
        {"spread 1 in 1", 1, 1, {{0, 0, 250}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colours(model(c.n, 0, 255, c.spread)), c.expected) << c.what;
}

// A grey start (hue 255) on the way up to blue 250: the end hue 168 lies
// below 255 and becomes 420; the first division is grey 128 (saturation
// 0), the last is the end colour.
TEST(PseudoColourModel, AGreyStartStillEndsAtTheEndColour)
{
    // The fields are set by hand because selecting a spread would replace the start and end
    // colours. Colours are packed with red in the low byte and blue in the high one, so 0xFA0000
    // is blue 250.
    PseudoColorState s {};
    s.divisions = 5;
    s.lower = 0;
    s.upper = 255;
    s.startColour = 0x808080;
    s.endColour = 0xFA0000;
    // Going up, the hue runs from 255 to 420, which is one turn of 252 above 168; going down, it
    // runs from 255 straight to 168. Both ways must meet the same two end colours.
    for (const int16_t interpolation : {vtlut::kSpreadHueUp, vtlut::kSpreadHueDown}) {
        s.interpolation = interpolation;
        vtlut::SpreadDivisions(s, true);
        const std::vector<Colour> c = colours(s);
        EXPECT_EQ(c.front(), (Colour {128, 128, 128})) << interpolation;
        EXPECT_EQ(c.back(), (Colour {0, 0, 250})) << interpolation;
    }
}

TEST(PseudoColourModel, NoDivisionsBlackensTheFirstColourOnly)
{
    // The three-division state leaves known values in the arrays: green 250 in the second division
    // and 85 as the first boundary. Setting the count to 0 afterwards shows which of them a
    // recalculation touches.
    PseudoColorState s = model(3, 0, 255, 0);
    s.divisions = 0;
    vtlut::SpreadDivisions(s, true);
    // The channels are unsigned bytes, so their sum is 0 only if each of them is 0.
    EXPECT_EQ(s.red[0] + s.green[0] + s.blue[0], 0);
    EXPECT_EQ(s.green[1], 250) << "the other colours stay";
    EXPECT_EQ(s.boundaries[0], 85);
}

// After one division's limits were written: the edited division keeps
// them, the neighbours give way.  Eight divisions over 0..255 start at 31,
// 63, 95, 127, 159, 191, 223, 255.
TEST(PseudoColourModel, NormalizingPushesTheOtherBoundaries)
{
    // Earlier boundaries are capped at the new lower limit and later ones raised to the new upper
    // limit, while those already in order stay. For division 4 from 20, boundaries 31 and 63 both
    // drop to 20 and 159 stays. For division 3 to 100..200, the values 127, 159 and 191 rise to
    // 200 and 223 stays.
    struct Case {
        const char* what;
        int division, lower, upper;
        std::vector<int> expected;
        int expectedLower, expectedUpper;
    } cases[] = {
        // Boundary 0 is lowered to at most 100, the later ones raised to at
        // least 120.
        {"division 3 to 100..120", 3, 100, 120, {31, 100, 120, 127, 159, 191, 223, 255}, 0, 255},
        {"division 3 to 100..200", 3, 100, 200, {31, 100, 200, 200, 200, 200, 223, 255}, 0, 255},
        {"division 3 to 10..20", 3, 10, 20, {10, 10, 20, 127, 159, 191, 223, 255}, 0, 255},
        {"division 4 from 20", 4, 20, 127, {20, 20, 20, 127, 159, 191, 223, 255}, 0, 255},
        {"division 1 to 10..200", 1, 10, 200, {200, 200, 200, 200, 200, 200, 223, 255}, 10, 255},
        {"division 8 to 20..100", 8, 20, 100, {20, 20, 20, 20, 20, 20, 20, 100}, 0, 100},
    };
    for (const Case& c : cases) {
        PseudoColorState s = model(8, 0, 255, 2);
        // Divisions are numbered from 1. Division i ends at boundary i - 1 and begins after
        // boundary i - 2, so division 3 is edited through boundaries 1 and 2.
        const auto i = static_cast<size_t>(c.division);
        // The first division has no boundary before it; its lower limit is L itself, and index i -
        // 2 would fall outside the array.
        if (c.division == 1)
            s.lower = static_cast<int16_t>(c.lower);
        else
            s.boundaries[i - 2] = static_cast<int16_t>(c.lower);
        // The last division's upper limit is held twice, as U and as the last boundary, so both
        // are written to keep them equal.
        if (c.division == 8)
            s.upper = static_cast<int16_t>(c.upper);
        s.boundaries[i - 1] = static_cast<int16_t>(c.upper);
        vtlut::NormalizeDivisions(s, c.division);
        EXPECT_EQ(boundaries(s), c.expected) << c.what;
        EXPECT_EQ(s.lower, c.expectedLower) << c.what;
        EXPECT_EQ(s.upper, c.expectedUpper) << c.what;
    }
}

TEST(PseudoColourModel, OneDivisionMovesOnlyUIntoItsBoundary)
{
    // The state starts with boundary 255 and the start colour red 250. After U becomes 90 the
    // boundary must follow, while the new L of 40 has no effect on it and the colour remains.
    PseudoColorState s = model(1, 0, 255, 0);
    s.lower = 40;
    s.upper = 90;
    vtlut::SpreadDivisions(s, false);
    EXPECT_EQ(boundaries(s), std::vector<int>({90}));
    EXPECT_EQ(colours(s), std::vector<Colour>({{250, 0, 0}}));
}

// 27 greys, then the 7 x 8 x 4 grid of reds, greens and blues less the 15
// points the system keeps, in ascending red, green, blue.
TEST(PseudoColourModel, TheDefaultPaletteHoldsItsGreysAndGrid)
{
    const std::vector<PALETTEENTRY> p = vtlut::DefaultPaletteEntries();
    // 27 greys and 224 - 15 = 209 grid colours make 236, which with the 20 colours Windows
    // reserves fills a palette of 256. The assertion also keeps the fixed indexes below in range.
    ASSERT_EQ(p.size(), 236u);
    auto rgb = [&](size_t i) { return Colour {p[i].peRed, p[i].peGreen, p[i].peBlue}; };
    EXPECT_EQ(rgb(0), (Colour {8, 8, 8}));
    EXPECT_EQ(rgb(15), (Colour {124, 124, 124}));
    EXPECT_EQ(rgb(16), (Colour {139, 139, 139}));
    EXPECT_EQ(rgb(26), (Colour {240, 240, 240}));
    EXPECT_EQ(rgb(27), (Colour {0, 0, 85})) << "(0, 0, 0) is left out";
    // Blue has the levels 0, 85, 170 and 255. After (0, 0, 85) the next two blues are left out, so
    // the entry that follows already moves on to the second green level.
    EXPECT_EQ(rgb(28), (Colour {0, 36, 0}));
    EXPECT_EQ(rgb(235), (Colour {255, 255, 170})) << "(255, 255, 255) is left out";
    for (const PALETTEENTRY& e : p)
        EXPECT_EQ(e.peFlags, 0);
    const Colour leftOut[]
        = {{0, 0, 0}, {0, 0, 170}, {0, 0, 255}, {0, 146, 0}, {0, 146, 170}, {0, 255, 0}, {0, 255, 255}, {128, 0, 0},
            {128, 0, 170}, {128, 146, 0}, {170, 219, 255}, {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    // The search begins behind the greys, at the first grid entry.
    for (size_t i = 27; i < p.size(); ++i)
        for (const Colour& c : leftOut)
            EXPECT_NE(rgb(i), c) << "entry " << i;
}

// ---- The file's bytes ----

void put16(std::vector<uint8_t>& b, int v)
{
    // Low byte first. A negative value comes out in two's complement: -40 is written as D8 FF.
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Low byte first as well, so 0x00112233 becomes 33 22 11 00.
void put32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A file laid out field by field: signature, N, L, U, N boundaries, N
// reds, greens, blues, then (with `spread`) start, end, spread number and
// interpolation.
std::vector<uint8_t> fileBytes(
    const char* signature, int n, int lower, int upper, const std::vector<int>& bounds, bool spread = true)
{
    // Exactly 26 characters are taken, without the terminating zero; a shorter signature would be
    // read past its end.
    std::vector<uint8_t> b(signature, signature + 26);
    put16(b, n);
    put16(b, lower);
    put16(b, upper);
    // Every given boundary is written, whatever n says, so a caller must pass n of them to keep
    // the colours at their place.
    for (int v : bounds)
        put16(b, v);
    // For three divisions the reds are 0, 1, 2, the greens 10, 11, 12 and the blues 20, 21, 22, so
    // a swapped channel or division shows up in a comparison.
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < n; ++k)
            b.push_back(static_cast<uint8_t>(10 * c + k));
    // These last 12 bytes are what separates the two layouts: three divisions take 47 bytes
    // without them and 59 with them.
    if (spread) {
        put32(b, 0x00112233);
        put32(b, 0x00445566);
        put16(b, 9);
        put16(b, 1);
    }
    return b;
}

constexpr const char* kSignature = "VTWIN 3.0 PSEUDOCOLOR FILE";

TEST(PseudoColourFile, WritesTheFieldsInOrder)
{
    PseudoColorState s {};
    s.divisions = 3;
    s.lower = 7;
    s.upper = 250;
    // The values differ from field to field and follow no even split, so a field written out of
    // order or recalculated on the way out would be noticed.
    const int bounds[] = {40, 41, 250};
    for (int k = 0; k < 3; ++k) {
        s.boundaries[static_cast<size_t>(k)] = static_cast<int16_t>(bounds[k]);
        s.red[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
        s.green[static_cast<size_t>(k)] = static_cast<uint8_t>(10 + k);
        s.blue[static_cast<size_t>(k)] = static_cast<uint8_t>(20 + k);
    }
    s.boundaries[3] = 99; // past N: not written
    s.startColour = 0x00112233;
    s.endColour = 0x00445566;
    s.spread = 9;
    s.interpolation = 1;
    const std::vector<uint8_t> written = vtlut::EncodePscFile(s);
    // 26 for the signature, 6 for N, L and U, 6 for the boundaries, 9 for the colours and 12 for
    // the spread.
    EXPECT_EQ(written.size(), 59u);
    EXPECT_EQ(written, fileBytes(kSignature, 3, 7, 250, {40, 41, 250}));
}

TEST(PseudoColourFile, SizesAre44AndFiveBytesADivision)
{
    // The fixed 44 bytes are 26 + 6 + 12; each division adds a two-byte boundary and three colour
    // bytes, so 256 divisions take 44 + 1280 = 1324.
    for (const auto& [n, size] : {std::pair {3, 59}, std::pair {256, 1324}, std::pair {1, 49}}) {
        const PseudoColorState s = model(n, 0, 255, 0);
        EXPECT_EQ(vtlut::EncodePscFile(s).size(), static_cast<size_t>(size)) << n << " divisions";
    }
}

TEST(PseudoColourFile, RoundTripKeepsDivisionsLimitsColoursAndSpread)
{
    for (const int n : {1, 3, 8, 256}) {
        PseudoColorState s = model(n, 12, 240, 1);
        // Spread 1 starts with red 0, so 77 survives only if the colours are read from the file
        // and not worked out again. The spread fields set next likewise do not match the stored
        // colours.
        s.red[0] = 77;
        s.spread = 10;
        s.startColour = 0x123456;
        s.endColour = 0x654321;
        s.interpolation = 2;
        PseudoColorState back {};
        const std::vector<uint8_t> bytes = vtlut::EncodePscFile(s);
        ASSERT_EQ(vtlut::DecodePscFile(bytes.data(), bytes.size(), back), vtlut::PscReadError::None) << n;
        EXPECT_EQ(back.divisions, n);
        EXPECT_EQ(back.lower, 12);
        EXPECT_EQ(back.upper, 240);
        EXPECT_EQ(boundaries(back), boundaries(s)) << n;
        EXPECT_EQ(colours(back), colours(s)) << n;
        EXPECT_EQ(back.spread, 10);
        EXPECT_EQ(back.startColour, 0x123456u);
        EXPECT_EQ(back.endColour, 0x654321u);
        EXPECT_EQ(back.interpolation, 2);
    }
}

TEST(PseudoColourFile, AnOlderFileEndsAfterItsColoursAndTakesSpreadZero)
{
    const std::vector<uint8_t> older = fileBytes("VTWIN 2.0 PSEUDOCOLOR FILE", 3, 5, 90, {30, 60, 90}, false);
    ASSERT_EQ(older.size(), 47u);
    PseudoColorState s {};
    // A value other than 0 beforehand proves that the decoder sets the spread when the file has
    // none.
    s.spread = 6;
    ASSERT_EQ(vtlut::DecodePscFile(older.data(), older.size(), s), vtlut::PscReadError::None);
    EXPECT_EQ(boundaries(s), std::vector<int>({30, 60, 90}));
    // The colours are those of the file, although the spread fields take the values of spread 0.
    EXPECT_EQ(colours(s), std::vector<Colour>({{0, 10, 20}, {1, 11, 21}, {2, 12, 22}}));
    EXPECT_EQ(s.spread, 0);
    EXPECT_EQ(s.startColour, 0x0000FAu);
    EXPECT_EQ(s.endColour, 0xFA0000u);
    EXPECT_EQ(s.interpolation, 2);
}

TEST(PseudoColourFile, RefusesBadFilesAndChangesNothing)
{
    std::vector<uint8_t> tooMany = fileBytes(kSignature, 3, 0, 255, {85, 170, 255});
    // Bytes 26 and 27 hold N, right after the signature, low byte first: 01 01 is 257.
    tooMany[26] = 1; // 257
    tooMany[27] = 1;
    std::vector<uint8_t> negative = fileBytes(kSignature, 3, 0, 255, {85, 170, 255});
    // FF FF is -1 as a signed 16-bit number. It is reported as too many divisions, not as none.
    negative[26] = 0xFF;
    negative[27] = 0xFF;
    // The whole file has 59 bytes. Its first 35 end halfway through the second boundary, 58 lack
    // the last byte of the interpolation, and 27 hold only half of N.
    const std::vector<uint8_t> three = fileBytes(kSignature, 3, 0, 255, {85, 170, 255});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        vtlut::PscReadError error;
    } cases[] = {
        {"0 divisions, refused after L and U", fileBytes(kSignature, 0, 4, 9, {}), vtlut::PscReadError::NoDivisions},
        {"257 divisions", tooMany, vtlut::PscReadError::TooManyDivisions},
        {"-1 divisions", negative, vtlut::PscReadError::TooManyDivisions},
        {"cut in the boundaries", std::vector<uint8_t>(three.begin(), three.begin() + 35),
            vtlut::PscReadError::Truncated},
        {"cut in the spread", std::vector<uint8_t>(three.begin(), three.begin() + 58), vtlut::PscReadError::Truncated},
        {"no count", std::vector<uint8_t>(three.begin(), three.begin() + 27), vtlut::PscReadError::Truncated},
        {"empty", {}, vtlut::PscReadError::Truncated},
    };
    for (const Case& c : cases) {
        PseudoColorState s = model(4, 1, 200, 2);
        // The encoded bytes stand for the state, so one comparison covers N, the limits, the
        // colours and the spread fields.
        const std::vector<uint8_t> before = vtlut::EncodePscFile(s);
        EXPECT_EQ(vtlut::DecodePscFile(c.bytes.data(), c.bytes.size(), s), c.error) << c.what;
        EXPECT_EQ(vtlut::EncodePscFile(s), before) << c.what << ": the state changed";
    }
}

// Limits a file may hold outside 0..255 colour only display levels.
TEST(PseudoColourFile, LimitsOutsideTheLevelsColourOnlyTheLevels)
{
    const std::vector<uint8_t> wide = fileBytes(kSignature, 2, -40, 400, {100, 400});
    PseudoColorState s {};
    ASSERT_EQ(vtlut::DecodePscFile(wide.data(), wide.size(), s), vtlut::PscReadError::None);
    // Three blocks of 256 bytes, red, green and blue, each indexed by level: blue of level 0 is at
    // 512. Levels up to 100 take the first division's 0, 10, 20 and level 101 begins the second
    // with 1, 11, 21.
    uint8_t table[768];
    vtlut::BuildPseudoColorTable(s, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[512], 20);
    EXPECT_EQ(table[100], 0);
    EXPECT_EQ(table[101], 1);
    EXPECT_EQ(table[255 + 512], 21);
    // Level 300 lies below the boundary 400, yet the answer is 0 because it is no display level.
    EXPECT_EQ(vtlut::DivisionOfLevel(s, 300), 0);
}

} // namespace
