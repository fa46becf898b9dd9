// The pseudo-colour model: divisions, spreads, the display table and the
// palettes.
#include "pcmodel.h"

#include "pctable.h"

#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "vtutil/display.h"
#include "vtutil/huecircle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>

namespace vtlut {

namespace {

// The image window's command for a changed display palette.
constexpr WPARAM kPaletteChangedCommand = 123;

// The colours hold red in the low byte, then green, then blue, as channel() takes them apart:
// 0x0000FA is a red of 250.
struct Spread {
    uint32_t start;
    uint32_t end;
    int16_t interpolation;
};

// Spreads 0-7: red to blue, blue to red, then black up to red, green,
// blue, cyan, magenta and yellow.
constexpr Spread kFixedSpreads[kFirstCustomSpread] = {
    {0x0000FA, 0xFA0000, kSpreadHueUp},
    {0xFA0000, 0x0000FA, kSpreadHueDown},
    {0, 0x0000FF, kSpreadRgb},
    {0, 0x00FF00, kSpreadRgb},
    {0, 0xFF0000, kSpreadRgb},
    {0, 0xFFFF00, kSpreadRgb},
    {0, 0xFF00FF, kSpreadRgb},
    {0, 0x00FFFF, kSpreadRgb},
};

bool isCustom(int spread)
{
    return spread >= kFirstCustomSpread && spread < kSpreadCount;
}

// The stored names count from 1, so the first custom spread has the keys Custom1From, Custom1To
// and Custom1Interpolation.
std::string customKey(int spread, const char* what)
{
    return "Custom" + std::to_string(spread - kFirstCustomSpread + 1) + what;
}

BYTE channel(uint32_t colour, int c)
{
    return static_cast<BYTE>((colour >> (8 * c)) & 0xFF);
}

void setColour(PseudoColorState& s, int k, BYTE r, BYTE g, BYTE b)
{
    const auto i = static_cast<size_t>(k);
    s.red[i] = r;
    s.green[i] = g;
    s.blue[i] = b;
}

// The colours of N >= 2 divisions, linear in RGB.
void spreadRgb(PseudoColorState& s, int n)
{
    for (int k = 0; k < n; ++k) {
        BYTE c[3];
        for (int i = 0; i < 3; ++i) {
            const double from = channel(s.startColour, i), to = channel(s.endColour, i);
            // Dividing by n - 1 puts the start colour on the first division and the end colour on
            // the last; this is why N must be at least 2. A channel going from 0 to 255 over 3
            // divisions gives 0, 127, 255, as fractions are cut off.
            c[i] = static_cast<BYTE>(std::trunc(from + k * (to - from) / (n - 1)));
        }
        setColour(s, k, c[0], c[1], c[2]);
    }
}

// The colours of N >= 2 divisions along the hue circle; a grey's hue (255)
// takes part as the number it is.
void spreadHue(PseudoColorState& s, int n)
{
    const BYTE ends[6] = {channel(s.startColour, 0), channel(s.startColour, 1), channel(s.startColour, 2),
        channel(s.endColour, 0), channel(s.endColour, 1), channel(s.endColour, 2)};
    BYTE hsv[6];
    RgbToHsv(hsv, ends, 2);
    const double h0 = hsv[0], s0 = hsv[1], v0 = hsv[2];
    double h1 = hsv[3];
    const double s1 = hsv[4], v1 = hsv[5];
    // The end hue is moved by a whole circle where needed, so that the steps run in the chosen
    // direction. Going up from 200 to 40 aims at 40 + HUE_CIRCLE_STEPS; going down from 40 to 200
    // aims at 200 - HUE_CIRCLE_STEPS.
    if (s.interpolation == kSpreadHueUp && h1 < h0)
        h1 += HUE_CIRCLE_STEPS;
    else if (s.interpolation == kSpreadHueDown && h1 > h0)
        h1 -= HUE_CIRCLE_STEPS;
    for (int k = 0; k < n; ++k) {
        int h = static_cast<int>(std::trunc(h0 + k * (h1 - h0) / (n - 1)));
        // Steps past either end of the circle come back into range before the hue is narrowed to a
        // byte.
        if (h < 0)
            h += HUE_CIRCLE_STEPS;
        if (h > HUE_CIRCLE_STEPS)
            h -= HUE_CIRCLE_STEPS;
        const BYTE step[3] = {static_cast<BYTE>(h), static_cast<BYTE>(std::trunc(s0 + k * (s1 - s0) / (n - 1))),
            static_cast<BYTE>(std::trunc(v0 + k * (v1 - v0) / (n - 1)))};
        BYTE rgb[3];
        HsvToRgb(rgb, step, 1);
        setColour(s, k, rgb[0], rgb[1], rgb[2]);
    }
}

int divisionsOf(const PseudoColorState& s)
{
    return std::clamp<int>(s.divisions, 0, kMaxDivisions);
}

HPALETTE makePalette(const std::vector<PALETTEENTRY>& entries)
{
    // LOGPALETTE already contains one entry, so the block has room for one more than is used. It
    // is needed only during CreatePalette, and the caller owns the handle that comes back.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = static_cast<WORD>(entries.size());
    std::copy(entries.begin(), entries.end(), palette->palPalEntry);
    return CreatePalette(palette);
}

} // namespace

// The state owns its palette, so the GDI object has to go before the memory that holds its handle.
void PseudoColorStateDeleter::operator()(PseudoColorState* state) const
{
    if (!state)
        return;
    if (state->palette)
        DeleteObject(state->palette);
    delete state;
}

PseudoColorStatePtr NewPseudoColorState(HWND mainWindow)
{
    // A failed allocation gives a null pointer instead of an exception, so callers must test the
    // result. The braces zero the fields that have no initial value of their own.
    PseudoColorStatePtr state(new (std::nothrow) PseudoColorState {});
    if (state)
        state->mainWindow = mainWindow;
    return state;
}

// Recomputes the boundaries from the limits and the colours from the start and end colours,
// overwriting any set by hand. SelectColorSpread only chooses the spread; this call carries it
// into the divisions.
void SpreadDivisions(PseudoColorState& s, bool setFirstColour)
{
    const int n = divisionsOf(s);
    // With no divisions the first colour becomes black, and a state that has a palette gets the
    // default one in its place.
    if (n == 0) {
        setColour(s, 0, 0, 0, 0);
        if (s.palette)
            ReplaceStatePalette(s, CreateDefaultPalette());
        return;
    }
    if (n == 1) {
        s.boundaries[0] = s.upper;
        // With setFirstColour false a single division keeps the colour it has.
        if (setFirstColour)
            setColour(s, 0, channel(s.startColour, 0), channel(s.startColour, 1), channel(s.startColour, 2));
        return;
    }
    const int range = s.upper - s.lower;
    // Multiplying before dividing spreads the rounding and lands the last boundary exactly on the
    // upper limit: 0 to 255 in 4 divisions gives 63, 127, 191, 255.
    for (int k = 0; k < n; ++k)
        s.boundaries[static_cast<size_t>(k)] = static_cast<int16_t>(s.lower + ((k + 1) * range) / n);
    if (s.interpolation == kSpreadHueDown || s.interpolation == kSpreadHueUp)
        spreadHue(s, n);
    else
        spreadRgb(s, n);
    ReplaceStatePalette(s, CreateDivisionPalette(s));
}

// Restores the order of limits and boundaries after an edit. The argument says which values win:
// -1 the two limits, otherwise the 1-based division whose ends were changed. The other values are
// pushed out of the way, never the reverse.
void NormalizeDivisions(PseudoColorState& s, int division)
{
    const int n = divisionsOf(s);
    if (n == 0)
        return;
    auto b = [&s](int k) -> int16_t& { return s.boundaries[static_cast<size_t>(k)]; };
    auto atLeast = [](int16_t& v, int16_t floor) { v = std::max(v, floor); };
    auto atMost = [](int16_t& v, int16_t ceiling) { v = std::min(v, ceiling); };
    if (division == -1) {
        atLeast(b(0), s.lower);
        atMost(b(n - 1), s.upper);
        // Boundaries are raised from left to right, each against its already corrected neighbour.
        for (int k = 1; k < n; ++k)
            atLeast(b(k), b(k - 1));
    } else if (division == 1) {
        // The first boundary stands and pushes the later ones up, and the upper limit too if need
        // be: 120, 100, 255 becomes 120, 120, 255.
        for (int k = 1; k < n; ++k) {
            atLeast(b(k), s.lower);
            atLeast(b(k), b(k - 1));
            atLeast(s.upper, b(k));
        }
    } else if (division == n) {
        // The upper limit stands and the boundaries are pulled down from right to left. With an
        // upper limit of 150, boundaries 100, 200, 255 end as 100, 150, 150.
        for (int k = n - 2; k >= 1; --k) {
            atMost(s.lower, b(k));
            atMost(b(k - 1), b(k));
            atMost(b(k), s.upper);
        }
        atMost(b(0), s.upper);
        atMost(s.lower, b(0));
    } else if (division > 1 && division < n) {
        // Division i runs from boundary i - 2 to boundary i - 1 in the zero-based array. The
        // limits widen to hold both, lower boundaries are pulled down and higher ones pushed up.
        // In division 3, a start lowered to 40 also brings a first boundary of 50 down to 40.
        const int i = division;
        atMost(s.lower, b(i - 2));
        atLeast(s.upper, b(i - 1));
        atMost(s.lower, b(0));
        for (int k = i - 3; k >= 0; --k)
            atMost(b(k), b(k + 1));
        for (int k = i; k < n; ++k)
            atLeast(b(k), b(k - 1));
    }
    // The last division closes at the upper limit in every case, so this comes after the branches
    // that may still move that limit.
    b(n - 1) = s.upper;
}

void ReadCustomSpread(HWND mainWindow, int spread, uint32_t& start, uint32_t& end, int16_t& interpolation)
{
    // The outputs are set first, so a spread that is not custom, or a missing window, still yields
    // black to red in RGB.
    start = 0;
    end = 255;
    interpolation = kSpreadRgb;
    if (!isCustom(spread) || !mainWindow)
        return;
    const CkSetting settings(mainWindow, kPseudoColorSection);
    auto colour = [&](const char* what, uint32_t fallback) {
        const std::string text = settings.GetString(customKey(spread, what).c_str(), "");
        char* stop = nullptr;
        // The text is signed decimal, and the cast gives back the 32 bits that WriteCustomSpread
        // stored. Empty text or trailing characters select the fallback.
        const long value = std::strtol(text.c_str(), &stop, 10);
        return text.empty() || (stop && *stop) ? fallback : static_cast<uint32_t>(value);
    };
    start = colour("From", 0);
    end = colour("To", 255);
    interpolation = static_cast<int16_t>(settings.GetInt(customKey(spread, "Interpolation").c_str(), kSpreadRgb));
}

bool WriteCustomSpread(HWND mainWindow, int spread, uint32_t start, uint32_t end, int interpolation)
{
    if (!isCustom(spread) || !mainWindow)
        return false;
    CkSetting settings(mainWindow, kPseudoColorSection);
    // The colours are kept as the signed decimal text of their 32 bits.
    const std::string from = std::to_string(static_cast<int32_t>(start));
    const std::string to = std::to_string(static_cast<int32_t>(end));
    // The three results are kept apart so that a failed write does not skip the next ones; true
    // means that all were stored.
    const bool a = settings.SetString(customKey(spread, "From").c_str(), from.c_str());
    const bool b = settings.SetString(customKey(spread, "To").c_str(), to.c_str());
    const bool c = settings.SetInt(customKey(spread, "Interpolation").c_str(), interpolation);
    return a && b && c;
}

void SelectColorSpread(int spread, PseudoColorState& s)
{
    s.spread = static_cast<int16_t>(spread);
    if (isCustom(spread)) {
        ReadCustomSpread(s.mainWindow, spread, s.startColour, s.endColour, s.interpolation);
        return;
    }
    // A number outside the known spreads takes the colours of spread 0, while s.spread keeps the
    // number as given.
    const Spread& chosen = spread >= 0 && spread < kFirstCustomSpread ? kFixedSpreads[spread] : kFixedSpreads[0];
    s.startColour = chosen.start;
    s.endColour = chosen.end;
    s.interpolation = chosen.interpolation;
}

// Boundaries and colours are not touched here; SpreadDivisions has to follow to fill them for the
// new count and limits.
void InitPseudoColorDefaults(PseudoColorState& s)
{
    s.divisions = kDefaultDivisions;
    s.lower = 0;
    s.upper = 255;
    s.spread = 0;
    s.startColour = kDefaultStartColour;
    s.endColour = kDefaultEndColour;
    s.interpolation = kSpreadHueUp;
    s.currentDivision = 1;
}

int PreferredDivisionCount(HWND mainWindow)
{
    if (!mainWindow)
        return kDefaultDivisions;
    // The stored count is returned unchecked; code that indexes by it must clamp it, as
    // divisionsOf does.
    return CkSetting(mainWindow, kPseudoColorSection).GetInt("NumberOfDivisions", kDefaultDivisions);
}

void StorePreferredDivisionCount(HWND mainWindow, int divisions)
{
    if (mainWindow)
        CkSetting(mainWindow, kPseudoColorSection).SetInt("NumberOfDivisions", divisions);
}

// Answers 0 both when the image was coloured and when there was nothing to do, and -1 only when
// the image could not be given a table.
int ApplyPseudoColor(HWND mainWindow, PseudoColorState& s)
{
    if (s.divisions <= 0)
        return 0;
    CORIMG image = -1;
    uint8_t* table = GetImagePseudoTable(mainWindow, &image);
    if (image < 0)
        return 0;
    // An image that already has a table keeps it and is recoloured in place; a new one is attached
    // only the first time.
    if (!table) {
        table = NewPseudoTable();
        if (!table || !SetImagePseudoTable(mainWindow, table, image, s.divisions))
            return -1;
    }
    // The display reads the table on this thread: it is filled in place and
    // the window told afterwards.
    BuildPseudoColorTable(s, table);
    HWND window = pfx::ActiveWindow(mainWindow);
    const int type = CorImgTypeOf(image);
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    if (window) {
        // A nonzero answer queues the palette command for the window; otherwise a repaint is
        // enough, without erasing the background.
        if (DisplaySetWindowPalette(window, type, FALSE, image) != 0)
            PostMessage(window, WM_COMMAND, kPaletteChangedCommand, 0);
        else
            InvalidateRect(window, nullptr, FALSE);
    }
    return 0;
}

// Entry d holds the colour BuildPseudoColorTable gives level d, with greys outside the limits. The
// caller owns the palette, usually by passing it to ReplaceStatePalette.
HPALETTE CreateDivisionPalette(const PseudoColorState& s)
{
    std::vector<PALETTEENTRY> entries(256);
    for (int d = 0; d < 256; ++d) {
        const int division = DivisionOfLevel(s, d);
        PALETTEENTRY& e = entries[static_cast<size_t>(d)];
        if (division == 0) {
            e = {static_cast<BYTE>(d), static_cast<BYTE>(d), static_cast<BYTE>(d), 0};
        } else {
            const auto k = static_cast<size_t>(division - 1);
            e = {s.red[k], s.green[k], s.blue[k], 0};
        }
    }
    return makePalette(entries);
}

// The list is 27 greys and a grid of 7 x 8 x 4 = 224 colours less the 15 left out, 236 in all,
// which leaves 20 of 256 places free. The order, greys first and then blue changing fastest,
// decides each colour's index.
std::vector<PALETTEENTRY> DefaultPaletteEntries()
{
    static constexpr BYTE kGreys[] = {8, 15, 23, 31, 39, 46, 54, 62, 70, 77, 85, 93, 100, 108, 116, 124, 139, 147, 155,
        170, 178, 185, 209, 216, 224, 232, 240};
    static constexpr BYTE kReds[] = {0, 43, 85, 128, 170, 213, 255};
    static constexpr BYTE kGreens[] = {0, 36, 73, 109, 146, 182, 219, 255};
    static constexpr BYTE kBlues[] = {0, 85, 170, 255};
    // The grid points the palette leaves to the system's colours.
    static constexpr BYTE kLeftOut[][3]
        = {{0, 0, 0}, {0, 0, 170}, {0, 0, 255}, {0, 146, 0}, {0, 146, 170}, {0, 255, 0}, {0, 255, 255}, {128, 0, 0},
            {128, 0, 170}, {128, 146, 0}, {170, 219, 255}, {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    std::vector<PALETTEENTRY> entries;
    entries.reserve(kDefaultPaletteEntries);
    for (BYTE g : kGreys)
        entries.push_back({g, g, g, 0});
    for (BYTE r : kReds)
        for (BYTE g : kGreens)
            for (BYTE b : kBlues) {
                bool out = false;
                for (const auto& p : kLeftOut)
                    out = out || (p[0] == r && p[1] == g && p[2] == b);
                if (!out)
                    entries.push_back({r, g, b, 0});
            }
    return entries;
}

HPALETTE CreateDefaultPalette()
{
    return makePalette(DefaultPaletteEntries());
}

// The state takes over the new handle and deletes the old one. The comparison keeps a handle
// passed in again from being deleted while still in use.
void ReplaceStatePalette(PseudoColorState& state, HPALETTE palette)
{
    if (state.palette && state.palette != palette)
        DeleteObject(state.palette);
    state.palette = palette;
}

} // namespace vtlut
