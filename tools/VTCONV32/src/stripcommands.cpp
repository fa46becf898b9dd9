// The test strip macro commands VtWsTestStrips (23320), VtWsTestStrips2
// (23330) and VtWsTestStripsHalftone (23340), and the strip environment of
// the main window (label font, halftone colours) that every strip command
// makes and frees.
//
// Arguments are checked before anything is made: column and row counts
// 1-9, resize 5-100, brightness and contrast 0-100, gamma (x 100) within
// the gamma table, table codes 0-2, halftone types 0-5 and screens 0-3,
// output dpi 25-5000; a bad one answers -7 with the reason on standard
// error, and the image is left as it was.
#include "engine.h"
#include "strip.h"
#include "tool.h"

#include "vtproto/appmsg.h"
#include "vtutil/placement.h"
#include "vtutil/sharedmem.h"

#include <vtsys/winbase.h>
#include <vtsys/wingdi.h>
#include <vtsys/winuser.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace conv {
namespace {

// The texts of the strips' warnings, channel and halftone names; the
// kinds' titles (1830 + kind) and warning 1015 are the dialogs' table's.
const VtStringEntry kStripStrings[] = {
    {1011, "ﾒﾓﾘｰｴﾗｰ: 操作を取り消しました"},
    {1016, "ﾒﾓﾘ不足のため画像を作成できません"},
    {2001, "Red Channel"},
    {2002, "Green Channel"},
    {2003, "Red & Green Channels"},
    {2004, "Blue Channel"},
    {2005, "Red & Blue Channels"},
    {2006, "Green & Blue Channels"},
    {2007, "All Channels"},
    {2010, "カラー"},
    {2011, "Angle Dot Screen"},
    {2012, "Flat Dot Screen"},
    {2013, "Angle Line Screen"},
    {2014, "Horz Line Screen"},
    {2015, "Vert Line Screen"},
    {2016, "誤差拡散"},
    {2018, "4 ｳｪｲﾄ"},
    {2019, "12 ｳｪｲﾄ"},
    {2020, "ﾌｧｼﾞｰ"},
    {2021, "ﾗﾝﾀﾞﾑ"},
};

const vtutil::StringTable g_stripStrings(kStripStrings);

// The environment's address in two properties of the main window: its low
// and high 32 bits.
constexpr const char* kLowProperty = "STRPENVPTRLO";
constexpr const char* kHighProperty = "STRPENVPTRHI";

StripEnvironment* findEnvironment(HWND app)
{
    const auto low = reinterpret_cast<uintptr_t>(GetProp(app, kLowProperty));
    const auto high = reinterpret_cast<uintptr_t>(GetProp(app, kHighProperty));
    const uint64_t address = (static_cast<uint64_t>(high) << 32) | (low & 0xFFFFFFFFu);
    return reinterpret_cast<StripEnvironment*>(static_cast<uintptr_t>(address));
}

HFONT boldLabelFont()
{
    const HGDIOBJ base = GetStockObject(GetGuiStyle() ? DEFAULT_GUI_FONT : ANSI_VAR_FONT);
    LOGFONT font {};
    if (!base || GetObject(base, sizeof font, &font) == 0)
        return nullptr;
    font.lfWeight = 700;
    return CreateFontIndirect(&font);
}

const char* commandName(int command)
{
    return command == 23320 ? "VtWsTestStrips" : command == 23330 ? "VtWsTestStrips2" : "VtWsTestStripsHalftone";
}

bool within(int v, int low, int high)
{
    return v >= low && v <= high;
}

// Gamma arguments are gamma x 100; the gamma table runs from 0.10 to 10.00.
bool gammaWithin(int gamma100)
{
    const LONG low = CorImgIndexToGamma(0), high = CorImgIndexToGamma(CorImgGammaSteps() - 1);
    return gamma100 * 100L >= low && gamma100 * 100L <= high;
}

// The ranges of one table code into the record; false for a bad one.
bool setRange(TestStripRecord& r, int table, int from, int to)
{
    switch (table) {
    case 0:
        r.brightnessFrom = from;
        r.brightnessTo = to;
        return within(from, 0, 100) && within(to, 0, 100);
    case 1:
        r.contrastFrom = from;
        r.contrastTo = to;
        return within(from, 0, 100) && within(to, 0, 100);
    case 2:
        r.gammaFrom = from * 100;
        r.gammaTo = to * 100;
        return gammaWithin(from) && gammaWithin(to);
    default:
        return false;
    }
}

// The kind of VtWsTestStrips2 from its two table codes, and the table the
// second range fills, as the command has always read them.
int combinedKind(int first, int second, int& secondTable)
{
    switch (first) {
    case 0:
        secondTable = second == 1 ? 1 : 2;
        return second == 1 ? kStripBrightnessContrast : kStripGammaBrightness;
    case 1:
        secondTable = second == 2 ? 2 : 0;
        return second == 2 ? kStripGammaContrast : kStripBrightnessContrast;
    default:
        secondTable = second != 0 ? 1 : 0;
        return second != 0 ? kStripGammaContrast : kStripGammaBrightness;
    }
}

// The screen names of a halftone type: "%3d lpi" of the output dpi over the
// screen's cell, or the names of the error diffusions.
std::string screenName(int type, int screen, int dpi)
{
    if (type == 5)
        return Text(static_cast<UINT>(2018 + screen));
    static const int kAngled[4] = {6, 8, 12, 16};
    static const int kSquare[4] = {4, 6, 8, 11};
    const bool angled = type == 0 || type == 2;
    const long long d = angled ? kAngled[screen] / 2 * 362LL : kSquare[screen] * 256LL;
    char text[32];
    std::snprintf(text, sizeof text, "%3d lpi", static_cast<int>(dpi * 256LL / d));
    return text;
}

int refuse(int command, const char* why)
{
    return SayFailure(commandName(command), why, kBadArgument);
}

// Reads the command's arguments into the record; 0, or the refusal.
int readArguments(int command, const Args& args, TestStripRecord& r)
{
    const auto mask = [&](int first) {
        return (args.i16(first) ? 1 : 0) | (args.i16(first + 1) ? 2 : 0) | (args.i16(first + 2) ? 4 : 0);
    };
    if (command == 23340) {
        const bool vary = args.i16(0) != 0;
        r.kind = kStripHalftone;
        r.halftoneOption = vary ? kHalftoneAllTypes : kHalftoneOneType;
        r.halftoneColour
            = args.i16(1) && (r.imageType == IMC_RGB || r.imageType == IMC_RGB36 || r.imageType == IMC_RGB48)
            ? kHalftoneColour
            : kHalftoneBilevel;
        r.outputDpi = args.i16(4);
        r.resize = args.i16(5);
        r.columns = 2;
        r.rows = vary ? 3 : 2;
        // Each array is an In(14) block: seven 16-bit Integers, of which
        // the six types are read.
        const auto* types = reinterpret_cast<const int16_t*>(args.at(2));
        const auto* screens = reinterpret_cast<const int16_t*>(args.at(3));
        if (!types || !screens)
            return refuse(command, "the arrays of types and screens are missing");
        r.halftoneType = types[0];
        r.halftoneScreens.assign(screens, screens + 6);
        if (!vary && !within(r.halftoneType, 0, 5))
            return refuse(command, "the halftone type is not 0-5");
        for (int s : r.halftoneScreens)
            if (!within(s, 0, 3))
                return refuse(command, "a halftone screen is not 0-3");
        if (!within(r.outputDpi, 25, 5000))
            return refuse(command, "the output dpi is not 25-5000");
        if (!within(r.resize, 5, 100))
            return refuse(command, "the resize is not 5-100 %");
        for (int t = 0; t < 6; ++t)
            r.typeNames.push_back(Text(static_cast<UINT>(2011 + t)));
        if (vary)
            for (int t = 0; t < 6; ++t)
                r.screenNames.push_back(screenName(t, r.halftoneScreens[static_cast<size_t>(t)], r.outputDpi));
        else
            for (int s = 0; s < 4; ++s)
                r.screenNames.push_back(screenName(r.halftoneType, s, r.outputDpi));
        r.title = Text(2036);
        return 0;
    }
    r.columns = args.i16(0);
    r.rows = args.i16(1);
    const int first = args.i16(2);
    bool good = true;
    if (command == 23320) {
        if (!within(first, 0, 2))
            return refuse(command, "the table is not LUT_BRIGHTNESS, LUT_CONTRAST or LUT_GAMMA");
        r.kind = first == 0 ? kStripBrightness : first == 1 ? kStripContrast : kStripGamma;
        good = setRange(r, first, args.i16(3), args.i16(4));
        r.resize = args.i16(5);
        r.channels = mask(6);
    } else {
        const int second = args.i16(5);
        if (!within(first, 0, 2) || !within(second, 0, 2))
            return refuse(command, "a table is not LUT_BRIGHTNESS, LUT_CONTRAST or LUT_GAMMA");
        int secondTable = 0;
        r.kind = combinedKind(first, second, secondTable);
        good = setRange(r, first, args.i16(3), args.i16(4)) && setRange(r, secondTable, args.i16(6), args.i16(7));
        r.resize = args.i16(8);
        r.channels = mask(9);
    }
    // 0 or 10 columns would make no strip or one the dialogs never offer.
    if (!within(r.columns, 1, 9) || !within(r.rows, 1, 9))
        return refuse(command, "the number of columns and rows must be 1-9");
    if (!good)
        return refuse(command, "a range is outside 0-100 % (gamma 0.10-10.00)");
    if (!within(r.resize, 5, 100))
        return refuse(command, "the resize is not 5-100 %");
    if ((r.imageType == IMC_PALETTE || r.imageType == IMC_RGB || r.imageType == IMC_RGB36 || r.imageType == IMC_RGB48)
        && r.channels == 0)
        return refuse(command, "no colour channel is chosen");
    r.title = Text(static_cast<UINT>(1830 + r.kind));
    return 0;
}

} // namespace

StripEnvironment* GetStripEnvironment(HWND app)
{
    if (StripEnvironment* found = findEnvironment(app))
        return found;
    auto* environment = new (std::nothrow) StripEnvironment;
    if (!environment)
        return nullptr;
    environment->app = app;
    environment->font = boldLabelFont();
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(environment));
    SetProp(app, kLowProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(address & 0xFFFFFFFFu)));
    SetProp(app, kHighProperty, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(address >> 32)));
    return environment;
}

void ReleaseStripEnvironment(HWND app)
{
    StripEnvironment* environment = findEnvironment(app);
    RemoveProp(app, kLowProperty);
    RemoveProp(app, kHighProperty);
    if (!environment)
        return;
    if (environment->font)
        DeleteObject(environment->font);
    delete environment;
}

int TestStripCommand(HWND app, int command, const Args& args, ProgressCallback* progress)
{
    if (command != 23320 && command != 23330 && command != 23340)
        return -5;
    const CORIMG image = static_cast<CORIMG>(pfx::Request(app, REQ_ACTIVE_IMAGE, 0));
    if (image < 0 || !app)
        return SayFailure(commandName(command), "there is no active image", kNoImage);
    TestStripRecord record;
    record.imageType = static_cast<int>([&] {
        LONG type = -1;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        return type;
    }());
    if (record.imageType == IMC_BILEVEL)
        return SayFailure(commandName(command), "a bilevel image has no display settings to vary", kBadArgument);
    try {
        if (const int refused = readArguments(command, args, record); refused != 0)
            return refused;
    } catch (const std::bad_alloc&) {
        return SayFailure(commandName(command), "not enough memory", kCancelled);
    }
    char caption[REQ_TEXT_BUFFER_SIZE] = "Vistrel Prime";
    pfx::Request(app, REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
    caption[sizeof caption - 1] = '\0';
    record.caption = caption;

    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return SayFailure(commandName(command), "the image has no area", kNoArea);
    pfx::Request(app, REQ_ACTIVE_IMAGE_RECT, reinterpret_cast<LPARAM>(&rect));
    const CORAREA area = OpenFrameArea(image, COR_ACCESS_READWRITE, &rect, GetCurrentFrame(image), false);
    if (!area)
        return SayFailure(commandName(command), "the image has no area", kNoArea);
    StripEnvironment* environment = GetStripEnvironment(app);
    const CORIMG strip = BuildTestStrip(app, area, rect.left, rect.top, rect.right, rect.bottom, record.kind, record,
        progress ? *progress : nullptr, environment);
    CloseArea(area);
    ReleaseStripEnvironment(app);
    if (strip < 0)
        return SayFailure(commandName(command), "the strip could not be made", kCancelled);
    CorImgControl(strip, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    if (!pfx::Request(app, REQ_OPEN_IMAGE_WINDOW, strip)) {
        FreeImage(strip);
        return SayFailure(commandName(command), "the strip could not be shown", kCancelled);
    }
    return 0;
}

} // namespace conv
