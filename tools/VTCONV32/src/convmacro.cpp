// The type conversion commands of the macro language (VtWsConvertImage,
// VtWsConvertTo..., VtWsDuplicate): the program's argument block read into
// the engine's calls, the new image opened in a window, failures said on
// standard error.  In template mode VtWsConvertImage first shows the
// dialog the menu command would show, filled with the command's values
// (headless it is answered at once as it was filled).
#include "convdialog.h"
#include "engine.h"
#include "tool.h"
#include "vtconv32_macro.h"

#include "corcnv.h"
#include "opxaoi.h"
#include "vtproto/appmsg.h"
#include "vtutil/sharedmem.h"

#include <cstdio>
#include <string>

namespace conv {

namespace {

constexpr int kTemplateCancelled = -12;

const char* reasonOf(int code)
{
    switch (code) {
    case conv::kNoImage:
        return "no active image";
    case conv::kBadArgument:
        return "an argument is out of range or the image type cannot be converted so";
    case conv::kNoArea:
        return "the image could not be read or no window opened for the result";
    case conv::kNoPseudoColour:
        return "the image has no pseudo-colour table";
    case conv::kBadRange:
        return "the range is not valid for the image";
    case conv::kWrongType:
        return "the image type cannot be converted so";
    case conv::kBadArea:
        return "the area is not valid";
    case conv::kNoMemory:
        return "not enough memory for the result";
    case conv::kCancelled:
        return "cancelled";
    case kTemplateCancelled:
        return "the dialog was cancelled";
    default:
        return "the conversion failed";
    }
}

// A range argument: 0-65535, else no range.
bool word(LONG_PTR value, WORD& out)
{
    if (value < 0 || value > 65535)
        return false;
    out = static_cast<WORD>(value);
    return true;
}

bool rangeArgs(const Args& a, int from, conv::ConversionRange& r)
{
    return word(a.at(from), r.inLow) && word(a.at(from + 1), r.inHigh) && word(a.at(from + 2), r.outLow)
        && word(a.at(from + 3), r.outHigh);
}

// The user-range commands: the remembered ranges take the arguments (an
// automatic input range when input high is 0) before the conversion.
CORIMG userCommand(CORAREA area, bool twelve, bool colour, const Args& a)
{
    conv::ConversionRange r {};
    if (a.count() < 4 || !rangeArgs(a, 0, r))
        return conv::kBadArgument;
    if (r.inHigh == 0) {
        const float fraction = static_cast<float>(r.inLow) / 100.0f;
        if (conv::ImageRange(area, fraction, fraction, &r.inLow, &r.inHigh) != 1)
            return conv::kBadArgument;
    }
    conv::RememberedRanges& kept = conv::Remembered();
    (twelve ? kept.low12 : kept.low16) = r.inLow;
    (twelve ? kept.high12 : kept.high16) = r.inHigh;
    kept.outLow = r.outLow;
    kept.outHigh = r.outHigh;
    const WORD in[2] = {r.inLow, r.inHigh}, out[2] = {r.outLow, r.outHigh};
    return conv::ConvertUserRange(colour ? conv::UserTarget::Rgb24 : conv::UserTarget::Gray8, area, in, out, nullptr);
}

// Template mode of VtWsConvertImage: the dialog the menu command shows,
// filled with the command's values; what the user confirms replaces them.
// 0 to go on, -12 when the dialog was cancelled, -7 for a range the
// command could not convert by either.
int templateDialog(HWND app, CORAREA area, CORIMG image, int source, int target, int& method, ConversionRange& r)
{
    // A command the engine refuses is refused before any dialog shows.
    if (method < 0 || method > kPseudoColour)
        return 0;
    const char* dialog = nullptr;
    WORD *inLow = nullptr, *inHigh = nullptr, *outLow = nullptr, *outHigh = nullptr;
    int inBound = 0, outBound = 0;
    RememberedRanges& kept = Remembered();
    if (target == IMC_GRAY && (source == IMC_GRAY12 || source == IMC_GRAY16)) {
        const bool twelve = source == IMC_GRAY12;
        dialog = twelve ? kSelect12BitRange : kSelect16BitRange;
        inLow = twelve ? &kept.low12 : &kept.low16;
        inHigh = twelve ? &kept.high12 : &kept.high16;
        inBound = twelve ? 4095 : 65535;
        outLow = &kept.outLow;
        outHigh = &kept.outHigh;
        outBound = 255;
    } else if (target == IMC_GRAY12 && source == IMC_GRAY16) {
        dialog = kSelect16To12BitRange;
        inLow = &kept.low16;
        inHigh = &kept.high16;
        inBound = 65535;
        outLow = &kept.low12;
        outHigh = &kept.high12;
        outBound = 4095;
    } else if ((target == IMC_GRAY12 && source == IMC_GRAY) || target == IMC_GRAY16) {
        dialog = kPromotionScale;
    } else {
        return 0;
    }
    ConversionDialogState state;
    state.area = area;
    state.image = image;
    state.rangeFromDisplay = false;
    if (app)
        GetWindowText(app, state.title, sizeof state.title);

    if (dialog == kPromotionScale) {
        kept.method = method == kShift ? kMethodShift : method == kDirect ? kMethodCopy : kMethodMultiply;
        if (OpenConversionDialog(app, dialog, state) != 1)
            return kTemplateCancelled;
        method = kept.method == kMethodShift ? kShift : kept.method == kMethodCopy ? kDirect : kScale;
        return 0;
    }
    // The command's range shown (an automatic one found first), its copy
    // method as the check box.
    if (method == kUser) {
        ConversionRange shown = r;
        if (shown.inHigh == 0) {
            const float fraction = static_cast<float>(shown.inLow) / 100.0f;
            if (ImageRange(area, fraction, fraction, &shown.inLow, &shown.inHigh) != 1)
                shown.inHigh = 0;
        }
        if (shown.inHigh == 0 || !IsRangeValid(source, shown.inLow, shown.inHigh)
            || !IsRangeValid(target, shown.outLow, shown.outHigh))
            return kBadArgument;
        if (shown.inLow < shown.inHigh && shown.inHigh <= inBound) {
            *inLow = shown.inLow;
            *inHigh = shown.inHigh;
        }
        if (shown.outLow < shown.outHigh && shown.outHigh <= outBound) {
            *outLow = shown.outLow;
            *outHigh = shown.outHigh;
        }
    }
    kept.method = method == kDirect ? kMethodCopy : kMethodMultiply;
    if (OpenConversionDialog(app, dialog, state) != 1)
        return kTemplateCancelled;
    if (kept.method == kMethodCopy) {
        method = kDirect;
        return 0;
    }
    const bool full = *inLow == 0 && *inHigh == inBound && *outLow == 0 && *outHigh == outBound;
    if (!full || method == kUser) {
        method = kUser;
        r = {*inLow, *inHigh, *outLow, *outHigh};
    } else if (method == kDirect) {
        method = kScale; // the copy box was cleared
    }
    return 0;
}

// What one conversion command works on.
struct Source {
    HWND app;
    CORAREA area;
    CORIMG image;
    LONG type;
    int state; // conv::PseudoColourState of the image
    const Args& a;
    const conv::ProgressRecord* record;
    bool asTemplate;
};

// One conversion command: its name, the operation text the progress
// display shows (null: none) and the conversion (null: a conversion the
// tool does not offer).
struct Conversion {
    const char* name;
    const char* operation;
    CORIMG (*convert)(const Source& s);
};

// The common routine of every conversion command: the active image's area
// converted, the new image opened in a window and its document id
// answered, or the failure said on standard error and answered.
LONG convertActive(const MacroCall& call, const Conversion& c)
{
    const HWND mainWindow = call.mainWindow;
    const Args args {reinterpret_cast<const MacroCommandArgs*>(call.request)};
    const CORIMG image = static_cast<CORIMG>(pfx::Request(mainWindow, REQ_ACTIVE_IMAGE, 0));
    if (image < 0 || !mainWindow) {
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", c.name, reasonOf(conv::kNoImage), conv::kNoImage);
        return conv::kNoImage;
    }
    if (!c.convert) {
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", c.name,
            "a conversion to a bilevel image is not offered (threshold the image instead)", conv::kBadArgument);
        return conv::kBadArgument;
    }
    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return conv::kNoArea;
    pfx::Request(mainWindow, REQ_ACTIVE_IMAGE_RECT, &rect);
    const CORAREA area = conv::OpenFrameArea(image, COR_ACCESS_READWRITE, &rect, GetCurrentFrame(image), true);
    if (!area) {
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", c.name, reasonOf(conv::kNoArea), conv::kNoArea);
        return conv::kNoArea;
    }
    // The operation text: the program's progress argument is the callback
    // alone, with no buffer for it, so the text goes to the progress
    // display through the record given to the conversion library.
    const conv::ProgressRecord record {pfx::ProgressOf(call.progress), c.operation};
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    const Source source {
        mainWindow, area, image, type, conv::PseudoColourState(image), args, &record, Tool().templateMode()};
    CORIMG made = c.convert(source);
    conv::CloseArea(area);
    if (made < 0) {
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", c.name, reasonOf(made), made);
        return made;
    }
    FinishNewImage(mainWindow, made);
    const HWND window = reinterpret_cast<HWND>(pfx::Request(mainWindow, REQ_OPEN_IMAGE_WINDOW, made));
    if (!window) {
        conv::FreeImage(made);
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", c.name, reasonOf(conv::kNoArea), conv::kNoArea);
        return conv::kNoArea;
    }
    return static_cast<LONG>(pfx::Request(mainWindow, REQ_WINDOW_DOC_ID, window));
}

// The frames of the area converted to `type` (the pseudo-colour table
// applied when `applyTable`).
CORIMG toType(const Source& s, int type, bool applyTable)
{
    return conv::ConvertAreaFrames(s.area, s.image, type, applyTable, s.record);
}

} // namespace

} // namespace conv

using conv::Conversion;
using conv::convertActive;
using conv::Source;

namespace vtconv32 {

LONG serveVtWsConvertImage(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertImage", nullptr, [](const Source& s) -> CORIMG {
                                                 conv::ConversionRange r {};
                                                 if (s.a.count() < 6 || !conv::rangeArgs(s.a, 2, r))
                                                     return conv::kBadArgument;
                                                 int method = s.a.i16(1);
                                                 if (s.asTemplate) {
                                                     const int answer = conv::templateDialog(s.app, s.area, s.image,
                                                         static_cast<int>(s.type), s.a.i16(0), method, r);
                                                     if (answer < 0)
                                                         return answer;
                                                 }
                                                 return conv::ConvertImageType(s.area, s.a.i16(0), method, r, s.record);
                                             }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToBilevel(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToBilevel", nullptr, nullptr};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToGray(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToGray", "変換後：グレースケール",
        [](const Source& s) { return conv::toType(s, IMC_GRAY, false); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToPaletteMedian(const MacroCall& call)
{
    static constexpr Conversion kConversion {
        "VtWsConvertToPaletteMedian", "変換後：パレット", [](const Source& s) -> CORIMG {
            if (s.a.count() < 2)
                return conv::kBadArgument;
            const int start = s.a.i16(0), count = s.a.i16(1);
            if (start == -1 && count == -1)
                return s.state ? conv::toType(s, IMC_PALETTE, true) : conv::kNoPseudoColour;
            return conv::Adopt(
                CorCnvToPaletteMedian(s.area, start, count, const_cast<conv::ProgressRecord*>(s.record)));
        }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToPaletteMColor(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToPaletteMColor", "変換後：パレット",
        [](const Source& s) { return conv::toType(s, IMC_PALETTE, false); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToRGB(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToRGB", "変換後：フルカラー",
        [](const Source& s) { return conv::toType(s, IMC_RGB, s.state != 0); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToGray12(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToGray12", "変換後：12ビットグレースケール",
        [](const Source& s) { return conv::toType(s, IMC_GRAY12, false); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToFloat(const MacroCall& call)
{
    static constexpr Conversion kConversion {
        "VtWsConvertToFloat", "変換後：浮動小数点", [](const Source& s) { return conv::toType(s, IMC_FLOAT, false); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToGray16(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToGray16", "変換後：16ビットグレースケール",
        [](const Source& s) { return conv::toType(s, IMC_GRAY16, false); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToGrayEx(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToGrayEx", "変換後：グレースケール",
        [](const Source& s) { return conv::userCommand(s.area, false, false, s.a); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToRGBEx(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToRGBEx", "変換後：フルカラー",
        [](const Source& s) { return conv::userCommand(s.area, false, true, s.a); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsGray12To8(const MacroCall& call)
{
    static constexpr Conversion kConversion {
        "VtWsGray12To8", nullptr, [](const Source& s) { return conv::userCommand(s.area, true, false, s.a); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsGray16To8(const MacroCall& call)
{
    static constexpr Conversion kConversion {
        "VtWsGray16To8", nullptr, [](const Source& s) { return conv::userCommand(s.area, false, false, s.a); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToRGB36(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToRGB36", "変換後：36-bit True Color",
        [](const Source& s) { return conv::toType(s, IMC_RGB36, s.state != 0); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsConvertToRGB48(const MacroCall& call)
{
    static constexpr Conversion kConversion {"VtWsConvertToRGB48", "変換後：48-bit True Color",
        [](const Source& s) { return conv::toType(s, IMC_RGB48, s.state != 0); }};
    return convertActive(call, kConversion);
}

LONG serveVtWsDuplicate(const MacroCall& call)
{
    static constexpr Conversion kConversion {
        "VtWsDuplicate", "複製", [](const Source& s) { return conv::toType(s, static_cast<int>(s.type), false); }};
    return convertActive(call, kConversion);
}

} // namespace vtconv32
