// The fill tool: its state, the dialog "FILL", its client procedure, the
// executor FillImage with the solid fill, and the macro commands VtWsFill
// and VtWsFillPattern.
//
// One state a main window (a configuration block "FILLENVPTRLO"), made when
// the dialog opens or a command runs; a command frees the state it made.
#include "tool.h"
#include "kspfx/dialogitems.h"
#include "kspfx/host.h"
#include "kspfx/tool.h"
#include "fill.h"

#include "fillhook.h"
#include "flt.h"
#include "macroargs.h"
#include "rangecopy.h"

#include "opxaoi.h"
#include "vtflt32_macro.h"
#include "vtproto/apprequest.h"
#include "vtutil/display.h"
#include "vtutil/errors.h"
#include "vtutil/files.h"
#include "vtutil/imageprops.h"
#include "vtutil/placement.h"

#include <vtsys/commdlg.h>
#include <vtsys/winbase.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Fills the active image, its area of interest or its working frame range with a flat colour, a
// colourizing fill or a pattern, started from a modeless dialog or from macro commands. Both ways
// put their choice into the one FillToolState of the main window and end in FillImage, which
// settles the colour, opens each area and passes it to the fill of the chosen type. The dialog,
// its client procedure and the commands share that state, so a command run while the dialog is
// open also changes what the dialog shows. Closing the dialog frees the state, and pointers to it
// must not be used after that.
VT_EXPORT int WINAPI fillClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam);
VT_EXPORT INT_PTR CALLBACK dlgFill(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

PFX_EXPORT(FltFillTestHook*, FltFillTestHookForTest, (), (), nullptr)
{
    // The hook inside the tool object itself, not a copy: what a test writes here takes effect at
    // the next openFrame.
    return &flt::Tool().fillHook;
}

namespace flt {

namespace {

constexpr const char* kStateName = "FILLENVPTRLO";

constexpr UINT kStrFillCaption = 10421; // registered by fillpattern.cpp
constexpr UINT kStrFillFailed = 10691;

const VtStringEntry kFillStrings[] = {
    {kStrFillFailed, "塗りつぶしできませんでした"},
};

const StringTable g_fillStrings(kFillStrings);

// Answers of the tool itself; FillImage also passes on codes it gets from the range copy and the
// fills. kNoState doubles as the answer to a pattern path that is too long.
constexpr LONG kNoImage = -6;
constexpr LONG kNoState = -7;
constexpr LONG kRejected = -1000;
constexpr int kNoArea = -998;
constexpr int kHelpContextFill = 94;
constexpr size_t kTitleMax = 100;
constexpr int kProgressFrameLimit = 32000;
// Size of the text buffers with their terminator, so a stored pattern path has at most 259 bytes.
constexpr int kTextField = 260;

// Controls of the dialog.
constexpr int kDialogId = 5220;
// A control's id is its base plus the enum value, and WM_COMMAND subtracts the base again.
// Renumbering the fill types or the sources therefore moves the ids, and both sets must stay
// contiguous.
constexpr int kTypeFirst = 700;   // 700-704: the fill types
constexpr int kSwatchFirst = 710; // 710-713: foreground, background, white, black
constexpr int kFileButton = 714;
constexpr int kFileName = 715;
constexpr int kTransparencyField = 716;
constexpr int kSpin = 717;
constexpr int kExecute = 1083;

constexpr LPCSTR kIniSection = "FILL";
constexpr LPCSTR kIniKey = "ATTRIB";
constexpr LPCSTR kPatternSection = "PLUGPREFER";
constexpr LPCSTR kPatternKey = "PAINTTEXTURE";
constexpr LPCSTR kPlacementSection = "Filter";
constexpr LPCSTR kPlacementKey = "FillPos";

constexpr UINT kEdgeRaised = 5;
constexpr UINT kEdgeSunken = 10;
constexpr UINT kEdgeAllSides = 15;

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefault = WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;
constexpr DWORD kLabel = WS_VISIBLE | SS_LEFT;
constexpr DWORD kCentred = WS_VISIBLE | SS_CENTER;
// The swatches are hidden placeholders: the dialog paints them and takes
// their clicks itself.
constexpr DWORD kSwatch = SS_LEFT;
constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT;
// A missing spin class leaves the field without its spin, not the tool
// without its dialog.
constexpr DWORD kModeless = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | DS_NOFAILCREATE;

// The order of the items is the tab order. WS_GROUP on the first radio button opens a group that
// lasts until the file button's WS_GROUP, which is what makes the five types exclude each other.
const VtDlgItem kItems[] = {
    {kTypeFirst + kFillColour, "BUTTON", "色", kRadio | WS_GROUP, 0, 14, 18, 72, 11},
    {kTypeFirst + kFillHue, "BUTTON", "色相", kRadio, 0, 14, 32, 72, 11},
    {kTypeFirst + kFillTint, "BUTTON", "色合い", kRadio, 0, 14, 46, 72, 11},
    {kTypeFirst + kFillPattern, "BUTTON", "ﾊﾟﾀｰﾝ", kRadio, 0, 14, 60, 72, 11},
    {kTypeFirst + kFillTexture, "BUTTON", "ﾃｸｽﾁｬ", kRadio, 0, 14, 74, 72, 11},
    {kSwatchFirst + kSourceWhite, "STATIC", "", kSwatch, 0, 110, 18, 36, 18},
    {-1, "STATIC", "白", kCentred, 0, 110, 39, 36, 9},
    {kSwatchFirst + kSourceBlack, "STATIC", "", kSwatch, 0, 154, 18, 36, 18},
    {-1, "STATIC", "黒", kCentred, 0, 154, 39, 36, 9},
    {kSwatchFirst + kSourceForeground, "STATIC", "", kSwatch, 0, 110, 54, 36, 18},
    {-1, "STATIC", "描画色", kCentred, 0, 110, 75, 36, 9},
    {kSwatchFirst + kSourceBackground, "STATIC", "", kSwatch, 0, 154, 54, 36, 18},
    {-1, "STATIC", "背景色", kCentred, 0, 154, 75, 36, 9},
    {kFileButton, "BUTTON", "ﾌｧｲﾙ...", kButton | WS_GROUP, 0, 8, 98, 50, 14},
    {kFileName, "STATIC", "", kLabel | SS_NOPREFIX, 0, 62, 101, 136, 10},
    {-1, "STATIC", "透明度 (%):", kLabel, 0, 8, 120, 56, 10},
    {kTransparencyField, "EDIT", "", kEdit | WS_GROUP, 0, 66, 118, 30, 13},
    {kSpin, "KsSpinClass32", "", WS_VISIBLE, 0, 97, 118, 10, 13},
    {kExecute, "BUTTON", "実行", kDefault | WS_GROUP, 0, 88, 140, 52, 14},
    {IDCANCEL, "BUTTON", "閉じる", kButton, 0, 146, 140, 52, 14},
    {-1, "STATIC", "色:", kLabel, 0, 106, 4, 60, 10},
    // Last, so that the frame lies under the buttons it holds.  The
    // swatches have none: the dialog paints them, and a frame over them
    // would hide them.
    {-1, "BUTTON", "種類", WS_VISIBLE | BS_GROUPBOX, 0, 6, 4, 90, 88},
};

// OpenFillTool asks for the dialog by the name "FILL"; the two must agree.
const VtDlgTemplate kTemplate = {"FILL", kDialogId, "塗りつぶし", kModeless, 40, 40, 204, 160, kItems,
    static_cast<int>(sizeof kItems / sizeof kItems[0]), "MS Sans Serif", 8};

const DialogTemplates g_template {&kTemplate};

// The six members are equal, so their order does not matter here. White's grey of 255 is also what
// makes SolidFill set the bits of a bilevel image.
constexpr PaintColour kWhite {255, 255, 255, 255, 255, 255};
constexpr PaintColour kBlack {0, 0, 0, 0, 0, 0};

// Bilevel and palette images belong neither here nor to isGreyType; callers that care about them
// test for them by name.
bool isColourType(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

bool isGreyType(int type)
{
    return type == IMC_GRAY || type == IMC_GRAY12 || type == IMC_GRAY16 || type == IMC_FLOAT;
}

// The pattern file lives in the settings, not in the state, so the dialog and VtWsFillPattern
// share it. An empty answer means no settings file or no stored path.
std::string storedPattern(HWND app)
{
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return {};
    char path[kTextField] = {};
    GetPrivateProfileString(kPatternSection, kPatternKey, "", path, sizeof path, ini.c_str());
    path[sizeof path - 1] = '\0';
    return path;
}

// An empty path is written as an empty entry, which storedPattern then reads as no pattern. False
// means that there is no settings file or that it could not be written.
bool storePattern(HWND app, const std::string& path)
{
    const std::string ini = ProfilePath(app);
    return !ini.empty() && WritePrivateProfileString(kPatternSection, kPatternKey, path.c_str(), ini.c_str());
}

// The file's name without its folder; "" when there is none.
std::string fileTitle(const std::string& path)
{
    // The colon counts as a separator too: "C:tile.bmp" gives "tile.bmp". A path that ends in a
    // separator gives an empty name, which showFileTitle relies on.
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "ATTRIB": up to ten integers split at blanks; the first three are the
// source, the fill type and the transparency, and what the text lacks
// keeps its value.
void readAttrib(HWND app, FillToolState& s)
{
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return;
    char text[kTextField] = {};
    GetPrivateProfileString(kIniSection, kIniKey, "", text, sizeof text, ini.c_str());
    text[sizeof text - 1] = '\0';
    // The order here must match writeAttrib: source, type, transparency.
    int* fields[3] = {&s.source, &s.type, &s.transparency};
    const char* p = text;
    // Fields after the third are stepped over. "2 0 50" sets source 2, type 0 and transparency 50;
    // "2" alone sets the source and leaves the other two.
    for (int i = 0; i < 10; ++i) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        // A word that is no number reads as 0. Nothing is checked against its range here;
        // WM_INITDIALOG validates the type and source and clamps the transparency.
        const int value = std::atoi(p);
        if (i < 3)
            *fields[i] = value;
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
}

// Source comes first here, while the recorded VtWsFill statement puts the type first. Three
// integers of up to 11 characters, two blanks and the terminator take 36 bytes at most.
void writeAttrib(HWND app, const FillToolState& s)
{
    const std::string ini = ProfilePath(app);
    if (ini.empty())
        return;
    char text[48];
    std::snprintf(text, sizeof text, "%d %d %d", s.source, s.type, s.transparency);
    WritePrivateProfileString(kIniSection, kIniKey, text, ini.c_str());
}

// These two copies serve the swatches. A fill does not depend on them, as resolveFillColour asks
// for the paint again.
void readPaintColours(FillToolState& s)
{
    pfx::Request(s.app, REQ_GET_FG_PAINT, reinterpret_cast<LPARAM>(&s.foreground));
    pfx::Request(s.app, REQ_GET_BG_PAINT, reinterpret_cast<LPARAM>(&s.background));
}

// Settles the colour when a fill starts, so a brush changed since the dialog was painted is still
// used as it is now. A source that names nothing takes black through the default case.
void resolveFillColour(FillToolState& s)
{
    switch (s.source) {
    case kSourceForeground:
        pfx::Request(s.app, REQ_GET_FG_PAINT, reinterpret_cast<LPARAM>(&s.colour));
        break;
    case kSourceBackground:
        pfx::Request(s.app, REQ_GET_BG_PAINT, reinterpret_cast<LPARAM>(&s.colour));
        break;
    case kSourceWhite:
        s.colour = kWhite;
        break;
    default:
        s.colour = kBlack;
        break;
    }
    // Derived anew with each colour, so the two forms in the state cannot drift apart.
    s.hsv = RgbToHsv(s.colour.red, s.colour.green, s.colour.blue, 255);
}

// The menu item's text that opened the tool: the progress and undo title
// (the tool's caption when no menu item is known, as for a command).
std::string fillTitle(const FillToolState& s)
{
    char text[kTextField] = {};
    // With a command id of 0 the lookup is skipped, the text stays empty and the caption is
    // returned below.
    if (s.commandId != 0)
        if (HMENU menu = GetMenu(s.app))
            GetMenuString(menu, s.commandId, text, sizeof text, MF_BYCOMMAND);
    text[sizeof text - 1] = '\0';
    std::string title = text;
    if (title.size() > kTitleMax) {
        // Cut at a character's first byte, not inside a character.
        size_t cut = kTitleMax;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. If a three-byte character fills
        // bytes 99 to 101, title[100] is such a byte, the cut steps back to 99 and the whole
        // character goes.
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80)
            --cut;
        title.resize(cut);
    }
    return title.empty() ? Text(kStrFillCaption) : title;
}

// Registers once. The slot also tells OpenFillTool that the tool is already open, so it must be
// back at -1 when the dialog goes.
void registerClient(FillToolState& s)
{
    if (s.clientSlot == -1)
        s.clientSlot = RegisterClient(s.app, &fillClientProc);
}

// ---- The solid fill -------------------------------------------------------------------------

// What one row of the solid fill writes: the colour's levels in the
// image's range and the share of the old pixel.
struct SolidRow {
    int type;
    int t;         // transparency, percent of the old pixel kept
    int top;       // the type's largest level
    int levels[3]; // grey level (levels[0]) or red, green, blue, scaled to top
    // Not scaled to top, unlike levels: a floating-point image gets the 0-255 level itself.
    float grey;    // floating point: the grey level as it is
    int bit;       // bilevel: 1 or 0
    int index;     // palette index
};

// Levels of 0-255 brought to the type's full range, rounded: 255 is the
// largest level of every type.
int fullRange(int level, int top)
{
    // Adding 127 before the division rounds to the nearest level. With a top of 4095, level 128
    // gives (524160 + 127) / 255 = 2056, and 255 gives exactly 4095.
    return top == 255 ? level : (level * top + 127) / 255;
}

// Rows of grey (Channels 1) or colour (3) samples of type T: one loop per
// channel over 32-bit sums (65535 x 100 fits), which the compiler turns
// into vector code.  A transparency outside 0-100 (the command does not
// limit it) saturates instead of wrapping: that path clamps.
template<typename T, int Channels>
void blendRow(void* context, const unsigned char* oldBytes, unsigned char* newBytes, int, int, int width)
{
    const SolidRow& r = *static_cast<const SolidRow*>(context);
    const auto* oldRow = reinterpret_cast<const T*>(oldBytes);
    auto* newRow = reinterpret_cast<T*>(newBytes);
    const int32_t keep = r.t;
    const int32_t weight = 100 - r.t;
    // The sum can be negative here, which the unsigned loops below could not hold. At 150 percent
    // the weight is -50, so level 255 over an old 0 gives -127 and is held to 0.
    if (keep < 0 || keep > 100) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < Channels; ++c) {
                const size_t i = size_t(x) * Channels + size_t(c);
                const int64_t v = (int64_t(r.levels[c]) * weight + int64_t(oldRow[i]) * keep) / 100;
                newRow[i] = static_cast<T>(std::clamp<int64_t>(v, 0, r.top));
            }
        return;
    }
    // With keep in 0-100 the result lies between the fill level and the old sample, so no clamp is
    // needed. Level 200 over 100 at 25 percent gives (15000 + 2500) / 100 = 175; a fraction is
    // dropped.
    if constexpr (Channels == 1) {
        const uint32_t fill = uint32_t(r.levels[0] * weight);
        const uint32_t k = uint32_t(keep);
        for (int x = 0; x < width; ++x)
            newRow[x] = static_cast<T>((fill + uint32_t(oldRow[x]) * k) / 100u);
    } else {
        // The colour's share is the same for the whole row and is multiplied out once, before the
        // loop.
        const uint32_t fill[3]
            = {uint32_t(r.levels[0] * weight), uint32_t(r.levels[1] * weight), uint32_t(r.levels[2] * weight)};
        const uint32_t k = uint32_t(keep);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                newRow[3 * x + c] = static_cast<T>((fill[c] + uint32_t(oldRow[3 * x + c]) * k) / 100u);
    }
}

void floatRow(void* context, const unsigned char* oldBytes, unsigned char* newBytes, int, int, int width)
{
    const SolidRow& r = *static_cast<const SolidRow*>(context);
    const auto* in = reinterpret_cast<const float*>(oldBytes);
    auto* out = reinterpret_cast<float*>(newBytes);
    // Floating-point samples have no top to hold them to, so nothing is clamped: a transparency
    // outside 0-100 carries the result beyond both the level and the old value.
    const double weight = 100 - r.t;
    for (int x = 0; x < width; ++x)
        out[x] = static_cast<float>((double(r.grey) * weight + double(in[x]) * r.t) * 0.01);
}

// The row from bit 7 of its first byte (FillRows' layout).
void bilevelRow(void* context, const unsigned char*, unsigned char* newRow, int, int, int width)
{
    const SolidRow& r = *static_cast<const SolidRow*>(context);
    for (int x = 0; x < width; ++x) {
        // Pixel 10 lies in byte 1 under mask 0x80 >> 2 = 0x20. One bit changes at a time, so the
        // bits after the last pixel of the row keep what they had. The transparency has no part in
        // it.
        const auto mask = static_cast<unsigned char>(0x80u >> (x % 8));
        if (r.bit)
            newRow[x / 8] = static_cast<unsigned char>(newRow[x / 8] | mask);
        else
            newRow[x / 8] = static_cast<unsigned char>(newRow[x / 8] & ~mask);
    }
}

void paletteRow(void* context, const unsigned char*, unsigned char* newRow, int, int, int width)
{
    // One byte a pixel, written whole: a palette index is a name for a colour, and a mix of two
    // indices would name an unrelated one. The transparency is therefore ignored.
    std::memset(newRow, static_cast<const SolidRow*>(context)->index & 0xFF, size_t(width));
}

// The row builder of a pixel type, chosen once a fill.
FillRowBuilder solidBuilder(int type)
{
    // The special layouts are tested before the general branch. Without the palette test first,
    // indices could reach blendRow and be mixed as if they were levels.
    return vtimg::visitPixelType(type, [](auto px) -> FillRowBuilder {
        using P = decltype(px);
        if constexpr (P::packedBits)
            return &bilevelRow;
        else if constexpr (P::type == vtimg::pixel::palette)
            return &paletteRow;
        else if constexpr (P::isFloat)
            return &floatRow;
        else
            return &blendRow<typename P::Sample, P::channels>;
    });
}

} // namespace

// Fills the area's rows inside its shape with the resolved colour.
int SolidFill(FillToolState& s, CORAREA area, const RECT& bounds, ProgressCallback progress)
{
    // The type is asked of the area that will be written, not taken from the state, so the row
    // builder matches the bytes it gets.
    LONG type = -1;
    if (!area || CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type) != 0)
        return COR_ERR_BAD_PARAMETER;
    SolidRow r {};
    r.type = int(type);
    r.t = s.transparency;
    r.top = TopOf(r.type);
    // The paint levels are clamped before scaling, because they come from the main program and
    // blendRow expects levels within 0 and top.
    if (isColourType(r.type)) {
        r.levels[0] = fullRange(std::clamp(s.colour.red, 0, 255), r.top);
        r.levels[1] = fullRange(std::clamp(s.colour.green, 0, 255), r.top);
        r.levels[2] = fullRange(std::clamp(s.colour.blue, 0, 255), r.top);
    } else {
        r.levels[0] = fullRange(std::clamp(s.colour.grey, 0, 255), r.top);
    }
    r.grey = float(s.colour.grey);
    // Exactly 255 counts as white; a grey of 254 clears the bits.
    r.bit = s.colour.grey == 255 ? 1 : 0;
    r.index = s.colour.index;
    const FillRowBuilder build = solidBuilder(r.type);
    if (!build)
        return COR_ERR_BAD_PARAMETER;
    // The row record is a local passed by address, so no row may be built after this call returns.
    return FillRowsShared(s.app, area, bounds, progress, build, &r);
}

// ---- The state ----------------------------------------------------------------------------

FillToolState* FindFillState(HWND app)
{
    // Callers take null to mean that the tool holds no state for this window, and they must ask
    // again after anything that may have closed the dialog.
    return FindState<FillToolState>(app, kStateName);
}

FillToolState* GetOrCreateFillState(HWND app)
{
    // Image handles are tested with < 0 and >= 0, so 0 may be a real one and -1 has to stand for
    // none. The client slot uses -1 in the same way.
    return FindOrCreateState<FillToolState>(app, kStateName, [](FillToolState& s) {
        s.clientSlot = -1;
        s.pattern.image = -1;
        s.swatch = -1;
        s.imageType = -1;
    });
}

// Ends every pointer to the state. It can be called when there is none, and then does nothing.
void ReleaseFillState(HWND app)
{
    FillToolState* s = FindFillState(app);
    if (!s)
        return;
    ReleaseFillPattern(*s);
    // The area is closed before the image it was opened on is freed.
    if (s->swatchArea)
        CorImgCloseArea(s->swatchArea);
    if (s->swatch >= 0)
        CorImgFree(s->swatch);
    DestroyStateBlock(app, kStateName);
}

// Brings the type and source to what the image type allows and tells whether anything had to
// change. The dialog accepts the corrected values; VtWsFill refuses the command when the answer is
// true. It also stores the image type, and it leaves the transparency alone.
bool ValidateFillSettings(FillToolState& s, int imageType)
{
    s.imageType = imageType;
    // The values as they came in, compared at the end. A value that ends up the same does not
    // count as a change.
    const int type = s.type;
    const int source = s.source;
    // Values that name no type or source are refused like the ones the
    // image type does not allow.
    if (s.type < kFillColour || s.type > kFillTexture)
        s.type = kFillColour;
    if (s.source < kSourceForeground || s.source > kSourceBlack)
        s.source = imageType == IMC_PALETTE ? kSourceForeground : kSourceWhite;
    // A bilevel image takes a plain fill in white or black: a hue fill from the foreground becomes
    // a colour fill in white, and the answer is true.
    if (imageType == IMC_BILEVEL) {
        s.type = kFillColour;
        if (s.source != kSourceWhite && s.source != kSourceBlack)
            s.source = kSourceWhite;
    } else if (isGreyType(imageType)) {
        if (s.type != kFillColour && s.type != kFillPattern)
            s.type = kFillColour;
    } else if (imageType == IMC_PALETTE) {
        s.type = kFillColour;
        // A palette image is written by index, so the source must be one of the two paints; white
        // becomes the foreground.
        if (s.source != kSourceForeground && s.source != kSourceBackground)
            s.source = kSourceForeground;
    }
    return s.type != type || s.source != source;
}

// ---- FillImage ----------------------------------------------------------------------------

namespace {

CORAREA openFrame(CORIMG image, bool range, int frame)
{
    // Counted before the simulated failure, so a refused opening counts as well. A fill with the
    // range off passes frame 0 and can be made to fail the same way.
    ++Tool().fillHook.frameOpenings;
    if (Tool().fillHook.failFrame >= 0 && Tool().fillHook.failFrame == frame)
        return nullptr;
    return range ? OpxAoiOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame)
                 : OpxAoiOpenArea(image, COR_ACCESS_READWRITE, nullptr);
}

int fillArea(FillToolState& s, CORAREA area, const RECT& bounds, ProgressCallback progress)
{
    // The state knows the open area just for the time of this call; the pointer is cleared below
    // because the caller closes the area next.
    s.target = area;
    int rc = 0;
    switch (s.type) {
    case kFillColour:
        rc = SolidFill(s, area, bounds, progress);
        break;
    case kFillHue:
    case kFillTint:
        // A type that does not suit the image leaves rc at 0 and the pixels as they were.
        if (isColourType(s.imageType))
            rc = ColourizeFill(s, area, bounds, progress);
        break;
    case kFillPattern:
    case kFillTexture:
        // The pattern is loaded once before the frames: one that could not
        // be loaded is not tried again for each frame.
        if (s.imageType != IMC_PALETTE && s.imageType != IMC_BILEVEL && s.pattern.loaded)
            rc = PatternFill(s, area, bounds, progress);
        break;
    default:
        break;
    }
    s.target = nullptr;
    return rc;
}

} // namespace

// Runs one whole fill: bounds, a way back, the colour and pattern, the area or each frame of the
// range, then the undo state and the redraw. The answer is 0 or the first error. The caller sets
// type, source and transparency beforehand; the image type is read here.
int FillImage(HWND app, CORIMG image, ProgressCallback progress, FillToolState& s)
{
    if (!app || image < 0)
        return kNoImage;
    s.imageType = ImageType(image);
    // Held for the whole call, because the undo request, the progress callback and the range's
    // undo state are given pointers into it.
    const std::string title = fillTitle(s);
    pfx::Request(app, REQ_GET_AOI, 0);
    RECT bounds {};
    // Without a shape, or when its bounds cannot be read, the whole image rectangle is used.
    const AOISHAPE shape = OpxAoiGetImageAoi(image);
    if (!shape || OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &bounds) != AOI_OK)
        CorImgControl(image, COR_CTL_RECT, 0, 0, &bounds);

    // Stays 1 if the image does not answer the question.
    LONG frames = 1;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    COR_FRAME_RANGE range {};
    // The test for frames > 0 also protects the clamps below: with no frames the upper limit
    // frames - 1 would fall under the lower limit 0, which std::clamp does not allow.
    const bool sequence
        = CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on && range.count > 0 && frames > 0;
    int first = 0;
    int count = 1;
    int divisor = 1;
    RangeCopy copy;
    CORAREA single = nullptr;
    if (sequence) {
        // The range may reach past the image. With 10 frames, a range of 5 frames from frame 8
        // becomes first 8 and count 2.
        first = static_cast<int>(std::clamp<LONG>(range.first, 0, frames - 1));
        count = static_cast<int>(std::clamp<LONG>(range.count, 1, frames - first));
        // Keeps the progress range below the limit: 64000 frames give a divisor of 3 and a range
        // of 21333, and each step reports index / 3.
        divisor = count >= kProgressFrameLimit ? count / kProgressFrameLimit + 1 : 1;
        // The frames as they were: written back when a frame fails, else
        // the range's undo state.
        if (const int error = copy.take(image, first, count); error != 0)
            return error;
    } else {
        // The area first, so that a fill that cannot start leaves no
        // undo state of its own.
        single = openFrame(image, false, 0);
        if (!single)
            return kNoArea;
        SaveUndoRequest undo {title.c_str(), bounds, nullptr};
        // Asked for before the first pixel is written, while the area still holds the old picture.
        pfx::Request(app, REQ_SAVE_UNDO, reinterpret_cast<LPARAM>(&undo));
    }
    if (progress) {
        // The returns above come before this call; from here on each way out has to go through
        // endProgress. A range counts frames, a single fill counts the rows of the bounds.
        progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(title.c_str()));
        if (sequence)
            progress(PROGRESS_RANGE, 0, count / divisor, 0);
        else
            progress(PROGRESS_RANGE, bounds.top, bounds.bottom, 0);
    }
    auto endProgress = [&] {
        if (progress)
            progress(PROGRESS_END, 0, 0, 0);
    };

    // Settled once before the loop, so all frames of a range get the same colour even if the brush
    // changes meanwhile.
    resolveFillColour(s);
    const bool patterned = s.type == kFillPattern || s.type == kFillTexture;
    // A pattern that fails to load does not end the fill here; fillArea looks at the loaded flag.
    if (patterned && !s.pattern.loaded)
        LoadFillPattern(s);

    int rc = 0;
    if (sequence) {
        for (int index = 0; index < count; ++index) {
            // A cancel leaves rc at 0, so it takes the way of a success: the filled frames stay
            // and the copy of the range becomes their undo state.
            if (progress && progress(PROGRESS_STEP, index / divisor, 0, 0) != 0)
                break; // a cancel keeps the frames done
            ScopedArea area(openFrame(image, true, first + index));
            // The frames are filled without a progress callback, as row counts would disturb the
            // bar that counts frames.
            rc = area.get() ? fillArea(s, area.get(), bounds, nullptr) : kNoArea;
            if (rc != 0)
                break;
        }
    } else {
        rc = fillArea(s, single, bounds, progress);
        OpxAoiCloseArea(single);
    }
    // Nothing is kept from one fill to the next, so the next one loads whatever file is stored by
    // then.
    if (patterned)
        ReleaseFillPattern(s);

    // Rolling back is for ranges. A single fill that fails goes on below: the image is marked
    // modified and redrawn, and the code is returned at the end.
    if (rc != 0 && sequence) {
        // Nothing of this fill stays.
        copy.restore();
        // After the restore, as this gives up the copy the restore reads from.
        copy.release();
        endProgress();
        return rc;
    }
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    endProgress();
    if (sequence)
        copy.handOver(app, nullptr, title.c_str());
    else
        pfx::Request(app, REQ_DISCARD_UNDO, 0);
    pfx::Request(app, REQ_REDRAW_WINDOW, 0);
    return rc;
}

// ---- The dialog's parts ---------------------------------------------------------------------

namespace {

// Setting the text makes the edit control notify the dialog at once, and transparencyCommand would
// take that for typing; settingText makes it look away. The shown value is clamped, but the state
// is not changed here: 150 shows 100 and stays 150.
void showTransparency(HWND dialog, FillToolState& s, int value)
{
    s.settingText = 1;
    SetDlgItemInt(dialog, kTransparencyField, static_cast<UINT>(std::clamp(value, 0, 100)), FALSE);
    s.settingText = 0;
}

void showFileTitle(HWND dialog, HWND app)
{
    const std::string path = storedPattern(app);
    const std::string title = fileTitle(path);
    // A stored path without a file name, such as a bare folder, is wiped. The execute button then
    // sees an empty path and beeps instead of starting a fill.
    if (title.empty() && !path.empty())
        storePattern(app, "");
    SetDlgItemText(dialog, kFileName, title.c_str());
}

COLORREF packed(int red, int green, int blue)
{
    // Each part is clamped first, as a level above 255 would spill into the next byte. Red 255,
    // green 128 and blue 0 give 0x0080FF.
    return COLORREF(std::clamp(red, 0, 255)) | COLORREF(std::clamp(green, 0, 255)) << 8
        | COLORREF(std::clamp(blue, 0, 255)) << 16;
}

// The colour a swatch shows, packed as red + green x 256 + blue x 65536.
COLORREF swatchColour(const FillToolState& s, int source, CORIMG image)
{
    if (source == kSourceWhite)
        return 0xFFFFFF;
    if (source == kSourceBlack)
        return 0;
    const PaintColour& c = source == kSourceForeground ? s.foreground : s.background;
    if (isColourType(s.imageType))
        return packed(c.red, c.green, c.blue);
    // A palette image shows the colour its index stands for: index 5 reads bytes 15, 16 and 17 of
    // the 768. When the palette cannot be read, the grey level below is shown.
    if (s.imageType == IMC_PALETTE && image >= 0) {
        unsigned char palette[768] = {};
        if (CorImgControl(image, COR_CTL_PALETTE, 0, 0, palette) == 0) {
            const int i = std::clamp(c.index, 0, 255) * 3;
            return packed(palette[i], palette[i + 1], palette[i + 2]);
        }
    }
    return packed(c.grey, c.grey, c.grey);
}

// The swatch under a point of the dialog's client area, -1 when none.
int swatchAt(HWND dialog, POINT p)
{
    // The swatch controls are hidden and receive no clicks of their own; their rectangles serve as
    // the layout. The loop needs the sources to run without gaps from foreground to black.
    for (int source = kSourceForeground; source <= kSourceBlack; ++source) {
        const RECT r = pfx::ItemClientRect(dialog, kSwatchFirst + source);
        if (PtInRect(&r, p))
            return source;
    }
    return -1;
}

// The swatch image: 24-bit colour for palette and colour images, 8-bit
// grey otherwise, of the swatch's size less 2 pixels a side; kept from one
// paint to the next.
CORAREA swatchArea(FillToolState& s, int width, int height)
{
    const int type = isColourType(s.imageType) || s.imageType == IMC_PALETTE ? IMC_RGB : IMC_GRAY;
    if (s.swatch >= 0) {
        SHORT size[2] = {};
        CorImgControl(s.swatch, COR_CTL_SIZE, 0, 0, size);
        // Reused when type and size agree and the area is open. The swatches have the same size in
        // the template, so one image can serve them in turn, and an image whose area failed to
        // open is made anew.
        if (ImageType(s.swatch) == type && size[0] == width && size[1] == height && s.swatchArea)
            return s.swatchArea;
        if (s.swatchArea)
            CorImgCloseArea(s.swatchArea);
        CorImgFree(s.swatch);
        s.swatchArea = nullptr;
        s.swatch = -1;
    }
    // Checked after the old image is gone, so a swatch with no room leaves nothing behind and is
    // drawn as a bare edge.
    if (width <= 0 || height <= 0)
        return nullptr;
    s.swatch = CorImgCreate(width, height, type, 0);
    if (s.swatch < 0)
        return nullptr;
    s.swatchArea = CorImgOpenArea(s.swatch, COR_ACCESS_READWRITE, nullptr);
    return s.swatchArea;
}

void paintSwatches(HWND dialog, HDC dc, FillToolState& s)
{
    const CORIMG image = ActiveImage(s.app);
    for (int source = kSourceForeground; source <= kSourceBlack; ++source) {
        RECT r = pfx::ItemClientRect(dialog, kSwatchFirst + source);
        // The sunken edge marks the chosen source.
        KsDrawEdge(dc, &r, source == s.source ? kEdgeSunken : kEdgeRaised, kEdgeAllSides);
        // Two pixels of edge on each side, hence 4 less here and the offset of 2 when drawing.
        const int width = int(r.right - r.left) - 4;
        const int height = int(r.bottom - r.top) - 4;
        CORAREA area = swatchArea(s, width, height);
        if (!area)
            continue;
        // The area is shared by the swatches, so each must be drawn before the next colour
        // overwrites it.
        FillInst(area, swatchColour(s, source, image));
        DisplayInst(dc, int(r.left) + 2, int(r.top) + 2, int(r.left) + 2 + width, int(r.top) + 2 + height, area);
    }
}

void redrawSwatches(HWND dialog)
{
    InvalidateRect(dialog, nullptr, FALSE);
}

// The paint colour of the main program through the colour pick tool's
// picker, opened on that brush; the main program tells its tools of each
// brush the picker sets (0x1400 with 28 or 29), and the swatches follow.
// Without the colour pick tool installed the swatch beeps.
void pickPaintColour(HWND /*dialog*/, FillToolState& s, int source)
{
    using PickColorsProc = int(WINAPI*)(HWND, int, int);
    // A module already loaded is used as it is. One loaded here is not freed again, so a picker
    // window that outlives the call keeps its code.
    HMODULE module = GetModuleHandle("VTPICK32");
    if (!module)
        module = LoadLibrary("VTPICK32");
    const auto pickColors = module ? reinterpret_cast<PickColorsProc>(GetProcAddress(module, "PickColors")) : nullptr;
    if (!pickColors) {
        MessageBeep(0);
        return;
    }
    // The picker counts 0 as the foreground brush and 1 as the background; white and black have no
    // brush, and the dialog does not call this for them.
    pickColors(s.app, 1, source == kSourceForeground ? 0 : 1);
}

} // namespace

// First moves the type to one the image allows, then sets the controls to match. The first half
// works without a dialog, which the client procedure relies on when it passes null.
void UpdateFillTypeButtons(HWND dialog, FillToolState& s)
{
    const int t = s.imageType;
    const bool colour = isColourType(t);
    // Milder than ValidateFillSettings: on a grey image a texture becomes a pattern here, where
    // the other falls back to a colour.
    if (t == IMC_PALETTE)
        s.type = kFillColour;
    else if (!colour && (s.type == kFillHue || s.type == kFillTint))
        s.type = kFillColour;
    else if (!colour && s.type == kFillTexture)
        s.type = kFillPattern;
    if (s.type < kFillColour || s.type > kFillTexture)
        s.type = kFillColour;
    if (!dialog)
        return;
    EnableWindow(GetDlgItem(dialog, kTypeFirst + kFillColour), TRUE);
    EnableWindow(GetDlgItem(dialog, kTypeFirst + kFillHue), colour);
    EnableWindow(GetDlgItem(dialog, kTypeFirst + kFillTint), colour);
    EnableWindow(GetDlgItem(dialog, kTypeFirst + kFillTexture), colour);
    EnableWindow(GetDlgItem(dialog, kTypeFirst + kFillPattern), t != IMC_PALETTE);
    CheckRadioButton(dialog, kTypeFirst, kTypeFirst + kFillTexture, kTypeFirst + s.type);
    // The transparency field is off for exactly the types whose solid rows ignore it.
    const bool plain = t == IMC_BILEVEL || t == IMC_PALETTE;
    const bool file = !plain && (s.type == kFillPattern || s.type == kFillTexture);
    EnableWindow(GetDlgItem(dialog, kFileButton), file);
    EnableWindow(GetDlgItem(dialog, kFileName), file);
    EnableWindow(GetDlgItem(dialog, kTransparencyField), !plain);
    EnableWindow(GetDlgItem(dialog, kSpin), !plain);
}

// Answers -1 on each path, opened or not, so the result says nothing about success.
int OpenFillTool(HWND app, UINT commandId, ProgressCallback callback)
{
    FillToolState* s = GetOrCreateFillState(app);
    if (!s)
        return -1;
    // A registered client means that the dialog is already up; its settings must not be read over.
    if (s->clientSlot != -1)
        return -1;
    // Before the dialog is created, because WM_INITDIALOG validates and shows these values during
    // the creation.
    readAttrib(app, *s);
    s->commandId = commandId;
    s->progress = callback;
    s->imageType = ImageType(ActiveImage(app));
    const HWND dialog = CreateDialogParam(Module(), "FILL", app, &dlgFill, reinterpret_cast<LPARAM>(s));
    if (!dialog) {
        ReleaseFillState(app);
        return -1;
    }
    ShowWindow(dialog, SW_SHOW);
    // Registered once the dialog exists, so a failed creation leaves no client behind.
    registerClient(*s);
    return -1;
}

namespace {

void execute(HWND dialog, FillToolState& s)
{
    const CORIMG image = ActiveImage(s.app);
    if (image < 0)
        return;
    // The stored path is checked here, so a pattern fill without a file ends with a beep and not
    // with an undo state.
    if ((s.type == kFillPattern || s.type == kFillTexture) && storedPattern(s.app).empty()) {
        MessageBeep(MB_OK);
        return;
    }
    BOOL ok = FALSE;
    const UINT value = GetDlgItemInt(dialog, kTransparencyField, &ok, FALSE);
    // An empty field reads as not ok and keeps the last transparency.
    if (ok)
        s.transparency = static_cast<int>(std::min<UINT>(value, 100));
    const int rc = FillImage(s.app, image, s.progress, s);
    // FillImage may have run a message loop: the dialog may be gone.
    FillToolState* now = FindFillState(s.app);
    if (now != &s)
        return;
    if (rc != 0) {
        Message(s.app, dialog, Text(kStrFillFailed) + " (" + std::to_string(rc) + ")", MB_OK | MB_ICONEXCLAMATION,
            kStrFillCaption);
        return;
    }
    char statement[64];
    // The order must match the arguments serveVtWsFill reads: type, source, transparency. The
    // pattern file is not part of it; chooseFile records that in a statement of its own.
    std::snprintf(statement, sizeof statement, "VtWsFill(%d, %d, %d)", s.type, s.source, s.transparency);
    pfx::Record(s.app, statement, MACRO_KIND_RESULT);
    // Written after a fill that succeeded, so a failing choice is not offered at the next opening.
    writeAttrib(s.app, s);
}

void chooseFile(HWND dialog, FillToolState& s)
{
    SetFocus(s.app);
    const LRESULT imported = pfx::Request(s.app, REQ_IMPORT_FILE, 0);
    // The answer must be a handle and must name a real image before it is used as one.
    if (imported >= 0 && ImageType(static_cast<CORIMG>(imported)) >= 0) {
        const auto image = static_cast<CORIMG>(imported);
        char path[kTextField] = {};
        // The import serves to learn the file's name; the image itself is freed below and the
        // pattern is loaded from the file when a fill needs it.
        CorImgControl(image, COR_CTL_FILE_NAME, sizeof path, 0, path);
        path[sizeof path - 1] = '\0';
        char statement[kTextField + 32];
        std::snprintf(statement, sizeof statement, "VtWsFillPattern(\"%s\")", path);
        pfx::Record(s.app, statement, MACRO_KIND_RESULT);
        // A pattern still held would belong to the file chosen before.
        ReleaseFillPattern(s);
        CorImgFree(image);
        if (path[0])
            storePattern(s.app, path);
        if (IsWindow(dialog))
            showFileTitle(dialog, s.app);
    }
    if (IsWindow(dialog))
        SetFocus(dialog);
}

void transparencyCommand(HWND dialog, FillToolState& s, int code)
{
    // Leaves out the notifications caused by showTransparency, which would otherwise call back
    // into it.
    if (s.settingText || (code != EN_CHANGE && code != EN_UPDATE))
        return;
    char text[16] = {};
    GetDlgItemText(dialog, kTransparencyField, text, sizeof text);
    // An empty field is a step on the way to a new number, so it is neither refused nor stored.
    if (!text[0])
        return;
    // A minus with digits is told apart so that it shows 0 instead of beeping.
    const bool negative = text[0] == '-' && text[1] && isstrint(text + 1);
    if (!negative && (!isstrint(text) || text[0] == '+')) {
        // Only digits: the last good value comes back.
        MessageBeep(MB_OK);
        showTransparency(dialog, s, s.transparency);
        return;
    }
    // A spin below 0 or a number above 100 shows the limit.
    const long value = negative ? -1 : std::strtol(text, nullptr, 10);
    // The text is rewritten just when it is out of range, so normal typing does not move the
    // caret. "250" shows 100 and stores 100.
    if (value < 0 || value > 100)
        showTransparency(dialog, s, value < 0 ? 0 : 100);
    s.transparency = static_cast<int>(std::clamp<long>(value, 0, 100));
}

} // namespace

} // namespace flt

using namespace flt;

// ---- The client procedure -----------------------------------------------------------------

// Declared through the tool kit: nothing leaves it by exception.
PFX_CLIENT_PROC_BODY(fillClientProc)
{
    // A call that comes after the dialog has closed finds no state and answers 0.
    const HWND app = ClientMainWindow(window);
    FillToolState* s = FindFillState(app);
    if (!s)
        return 0;
    const HWND dialog = s->dialog && IsWindow(s->dialog) ? s->dialog : nullptr;
    switch (event) {
    case WM_SYSCOLORCHANGE:
        if (dialog)
            SendMessage(dialog, WM_SYSCOLORCHANGE, wParam, lParam);
        break;
    // The image in front may be of another type now, so the allowed fill types, the paints and the
    // swatches are all brought up to date.
    case 546:
        s->imageType = ImageType(ActiveImage(s->app));
        UpdateFillTypeButtons(dialog, *s);
        readPaintColours(*s);
        if (dialog)
            redrawSwatches(dialog);
        break;
    case TE_IMAGE_CLOSED:
        // Posted, not sent: closing frees the state, and this procedure should have returned by
        // then. With two or more image windows counted the dialog stays.
        if (dialog && pfx::ImageWindowCount(s->app) <= 1)
            PostMessage(dialog, WM_CLOSE, 0, 0);
        break;
    case TE_APP_EXIT:
        // Sent, so the dialog and its state are gone when this call returns.
        if (dialog)
            SendMessage(dialog, WM_CLOSE, 0, 0);
        break;
    case TE_CLOSE_TOOLS:
        if (dialog)
            PostMessage(dialog, WM_CLOSE, 0, 0);
        break;
    case TE_HELP_CONTEXT:
        pfx::AnswerHelpContext(lParam, kHelpContextFill);
        break;
    case pfx::kRelayedRequest:
        // Takes the new paint from the relayed request itself, which must point to a whole
        // PaintColour. It updates the swatches; a fill reads the paint for itself.
        if (flag == 1 && (wParam == REQ_SET_FG_PAINT || wParam == REQ_SET_BG_PAINT) && lParam) {
            PaintColour& paint = wParam == REQ_SET_FG_PAINT ? s->foreground : s->background;
            std::memcpy(&paint, reinterpret_cast<const void*>(lParam), sizeof paint);
            if (dialog)
                redrawSwatches(dialog);
        }
        break;
    default:
        break;
    }
    return 0;
}

// ---- The dialog ---------------------------------------------------------------------------

PFX_DIALOG_PROC(dlgFill)
{
    // Null before WM_INITDIALOG and again once WM_DESTROY has cleared the pointer, which is why
    // the cases below test it.
    FillToolState* s = DialogState<FillToolState>(dialog, message, lParam);
    switch (message) {
    case WM_INITDIALOG: {
        if (!s)
            return TRUE;
        // The swatch image belongs to one dialog and is made at the first paint.
        s->swatch = -1;
        s->swatchArea = nullptr;
        s->dialog = dialog;
        RestoreWindowPlacement(dialog, s->app, kPlacementSection, kPlacementKey);
        // The answer is not needed: stored settings that do not fit this image are simply
        // replaced.
        ValidateFillSettings(*s, s->imageType);
        // Three characters are enough for 100, and they keep the typed number small.
        SendDlgItemMessage(dialog, kTransparencyField, EM_LIMITTEXT, 3, 0);
        UpdateFillTypeButtons(dialog, *s);
        showTransparency(dialog, *s, s->transparency);
        s->transparency = std::clamp(s->transparency, 0, 100);
        showFileTitle(dialog, s->app);
        readPaintColours(*s);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Done even without a state: BeginPaint validates the region, and otherwise WM_PAINT would
        // come again and again.
        HDC dc = BeginPaint(dialog, &ps);
        if (s)
            paintSwatches(dialog, dc, *s);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONUP: {
        if (!s)
            return FALSE;
        // LOWORD and HIWORD are unsigned; the casts to short keep a negative coordinate negative.
        const POINT p {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int source = swatchAt(dialog, p);
        if (source < 0)
            return FALSE;
        // A left click chooses the source. A double click or the right button opens the picker,
        // for the two paints alone; the first click of a double click has already chosen the
        // source.
        if (message == WM_LBUTTONDOWN)
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kSwatchFirst + source, 0), 0);
        else if (source == kSourceForeground || source == kSourceBackground)
            pickPaintColour(dialog, *s, source);
        return TRUE;
    }
    case WM_PALETTECHANGED:
        InvalidateRect(dialog, nullptr, FALSE);
        return TRUE;
    case WM_ACTIVATE:
        if (s && LOWORD(wParam) != WA_INACTIVE)
            FrontToolDialog(dialog, s->app, s->clientSlot);
        return FALSE;
    case WM_COMMAND: {
        if (!s)
            return FALSE;
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        if (id >= kTypeFirst && id <= kTypeFirst + kFillTexture) {
            s->type = id - kTypeFirst;
            UpdateFillTypeButtons(dialog, *s);
            return TRUE;
        }
        if (id >= kSwatchFirst && id <= kSwatchFirst + kSourceBlack) {
            s->source = id - kSwatchFirst;
            redrawSwatches(dialog);
            return TRUE;
        }
        switch (id) {
        case kFileButton:
            chooseFile(dialog, *s);
            return TRUE;
        case kTransparencyField:
            transparencyCommand(dialog, *s, code);
            return TRUE;
        case kSpin:
            SetFocus(GetDlgItem(dialog, kSpin));
            // Code 0 steps up, any other code steps down, held to 0-100.
            s->transparency = std::clamp(s->transparency + (code == 0 ? 1 : -1), 0, 100);
            showTransparency(dialog, *s, s->transparency);
            return TRUE;
        case kExecute:
            execute(dialog, *s);
            return TRUE;
        case IDCANCEL:
            // The placement is saved on this way of closing and needs the window to exist still;
            // the other ways go straight to WM_CLOSE and leave the stored one.
            SaveWindowPlacement(dialog, s->app, kPlacementSection, kPlacementKey);
            PostMessage(dialog, WM_CLOSE, 0, 0);
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_CLOSE:
        DestroyWindow(dialog);
        return TRUE;
    case WM_DESTROY:
        if (s) {
            // Copied out, because the state is freed below and the requests after it still need
            // the window.
            const HWND app = s->app;
            // Messages that follow during the destruction must not reach the freed state.
            SetWindowLongPtr(dialog, DWLP_USER, 0);
            if (s->clientSlot != -1)
                pfx::Request(app, REQ_UNREGISTER_CLIENT, s->clientSlot);
            s->clientSlot = -1;
            // ReleaseFillState destroys the block, so this and the slot are reset before it.
            s->dialog = nullptr;
            ReleaseFillState(app);
            pfx::Request(app, REQ_SET_FRONT_WINDOW, 0);
            pfx::Request(app, REQ_SET_ACTIVE_SLOT, -1);
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// ---- Macro commands -------------------------------------------------------------------------

namespace {

// The fill state of a command: the dialog's when it is open, else one the
// command makes and frees.
class CommandState {
public:
    explicit CommandState(HWND app)
        : m_app(app)
        , m_made(FindFillState(app) == nullptr)
        , m_state(GetOrCreateFillState(app))
    {
    }
    ~CommandState()
    {
        // Three things must hold: the command made the state, it is still the current one, and no
        // dialog has taken it over while the command ran.
        if (m_made && m_state && FindFillState(m_app) == m_state && !m_state->dialog)
            ReleaseFillState(m_app);
    }
    CommandState(const CommandState&) = delete;
    CommandState& operator=(const CommandState&) = delete;
    FillToolState* get() const { return m_state; }

private:
    HWND m_app;
    // Must stay declared before m_state. Members are initialised in this order, and once
    // GetOrCreateFillState has run the search would find a state every time.
    bool m_made;
    FillToolState* m_state;
};

int argI16(const MacroCall& c, int i)
{
    // The argument is read as 16 bits without a sign: 0xFFFF becomes -1, which
    // ValidateFillSettings then refuses as a type or source.
    return static_cast<int16_t>(argU16(c, i));
}

// Runs a fill command's `body` with the command's call and its fill state;
// without a state the command is refused.
template<typename Body> LONG withFillState(const MacroCall& call, Body body)
{
    // The converted call may point into this record, so it has to live until the body has
    // returned.
    MacroRequest block;
    const MacroCall c = AsRequest(call, block);
    CommandState state(c.mainWindow);
    FillToolState* s = state.get();
    return s ? body(c, c.mainWindow, s) : kNoState;
}

} // namespace

// Works on the dialog's state when the dialog is open. A combination the image does not allow is
// refused, not corrected in silence.
LONG vtflt32::serveVtWsFill(const MacroCall& call)
{
    return withFillState(call, [](const MacroCall& c, HWND app, FillToolState* s) -> LONG {
        const CORIMG image = ActiveImage(app);
        if (image < 0)
            return kNoImage;
        s->type = argI16(c, 0);
        s->source = argI16(c, 1);
        // Not limited here, so 150 or -20 reaches the fill as it is; blendRow has its clamping
        // path for that.
        s->transparency = argI16(c, 2);
        const bool changed = ValidateFillSettings(*s, ImageType(image));
        // Before the refusal below, so the dialog shows the values the state now holds in either
        // case.
        if (s->dialog && IsWindow(s->dialog)) {
            UpdateFillTypeButtons(s->dialog, *s);
            showTransparency(s->dialog, *s, s->transparency);
            redrawSwatches(s->dialog);
        }
        if (changed) {
            std::fprintf(stderr,
                "Filters: VtWsFill: fill type %d with colour source %d is not allowed for this image\n", argI16(c, 0),
                argI16(c, 1));
            return kRejected;
        }
        return FillImage(app, image, c.progress ? *c.progress : nullptr, *s);
    });
}

// Stores the path for later pattern fills and fills nothing itself. An empty path or a missing
// settings file answers 0 and changes nothing.
LONG vtflt32::serveVtWsFillPattern(const MacroCall& call)
{
    return withFillState(call, [](const MacroCall& c, HWND app, FillToolState* s) -> LONG {
        const std::string path = argText(c, 0);
        if (path.empty())
            return 0;
        // The readers take 260 bytes with the terminator, so a longer path would come back cut and
        // name another file.
        if (path.size() >= size_t(kTextField)) {
            std::fprintf(stderr, "Filters: VtWsFillPattern: the path is longer than %d characters\n", kTextField - 1);
            return kNoState;
        }
        const std::string ini = ProfilePath(app);
        if (ini.empty())
            return 0;
        // Written here and not through storePattern, whose single false could not tell a missing
        // settings file, answered with 0, from a failed write, answered with -1.
        if (!WritePrivateProfileString(kPatternSection, kPatternKey, path.c_str(), ini.c_str())) {
            std::fprintf(stderr, "Filters: VtWsFillPattern: the settings file %s could not be written\n", ini.c_str());
            return -1;
        }
        // Drops a pattern loaded from the earlier file, so the next fill reads the new one.
        ReleaseFillPattern(*s);
        if (s->dialog && IsWindow(s->dialog))
            showFileTitle(s->dialog, app);
        return 0;
    });
}

namespace {

// The entries are matched by position, so their order must follow the declaration of
// FillTestEntries.
const flt::FillTestEntries kFillEntries = {
    &flt::FindFillState,
    &flt::GetOrCreateFillState,
    &flt::ReleaseFillState,
    &flt::ValidateFillSettings,
    &flt::FillImage,
    &flt::SolidFill,
    &flt::UpdateFillTypeButtons,
    &flt::OpenFillTool,
};

} // namespace

PFX_TABLE_EXPORT(flt::FillTestEntries, FltFillTestEntries, kFillEntries)
