// The type conversion commands of the macro language (VtWsConvertImage,
// VtWsConvertTo..., VtWsDuplicate): the program's argument block read into
// the engine's calls, the new image opened in a window, failures said on
// standard error.  In template mode VtWsConvertImage first shows the
// dialog the menu command would show, filled with the command's values
// (headless it is answered at once as it was filled).
#include "convdialog.h"
#include "engine.h"
#include "tool.h"

#include "corcnv.h"
#include "opxaoi.h"
#include "vtproto/appmsg.h"
#include "vtutil/sharedmem.h"

#include <cstdio>
#include <string>

namespace conv {

namespace {

constexpr int kTemplateCancelled = -12;

const char* commandName(int command)
{
    switch (command) {
    case 23025:
        return "VtWsConvertImage";
    case 23030:
        return "VtWsConvertToBilevel";
    case 23040:
        return "VtWsConvertToGray";
    case 23050:
        return "VtWsConvertToPaletteMedian";
    case 23060:
        return "VtWsConvertToPaletteMColor";
    case 23070:
        return "VtWsConvertToRGB";
    case 23080:
        return "VtWsConvertToGray12";
    case 23090:
        return "VtWsConvertToFloat";
    case 23091:
        return "VtWsConvertToGray16";
    case 23092:
        return "VtWsConvertToGrayEx";
    case 23093:
        return "VtWsConvertToRGBEx";
    case 23095:
        return "VtWsGray12To8";
    case 23096:
        return "VtWsGray16To8";
    case 23097:
        return "VtWsConvertToRGB36";
    case 23098:
        return "VtWsConvertToRGB48";
    case 23130:
        return "VtWsDuplicate";
    default:
        return nullptr;
    }
}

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

// Type names of the operation texts.
const char* typeName(int command)
{
    switch (command) {
    case 23040:
    case 23092:
        return "グレースケール";
    case 23050:
    case 23060:
        return "パレット";
    case 23070:
    case 23093:
        return "フルカラー";
    case 23080:
        return "12ビットグレースケール";
    case 23090:
        return "浮動小数点";
    case 23091:
        return "16ビットグレースケール";
    case 23097:
        return "36-bit True Color";
    case 23098:
        return "48-bit True Color";
    default:
        return nullptr;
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

CORIMG runCommand(HWND app, int command, CORAREA area, CORIMG image, const Args& a, const conv::ProgressRecord* record,
    bool asTemplate)
{
    const LONG type = [&] {
        LONG t = -1;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &t);
        return t;
    }();
    const int state = conv::PseudoColourState(image);
    switch (command) {
    case 23025: {
        conv::ConversionRange r {};
        if (a.count() < 6 || !rangeArgs(a, 2, r))
            return conv::kBadArgument;
        int method = a.i16(1);
        if (asTemplate) {
            const int answer = templateDialog(app, area, image, static_cast<int>(type), a.i16(0), method, r);
            if (answer < 0)
                return answer;
        }
        return conv::ConvertImageType(area, a.i16(0), method, r, record);
    }
    case 23040:
        return conv::ConvertAreaFrames(area, image, IMC_GRAY, false, record);
    case 23050: {
        if (a.count() < 2)
            return conv::kBadArgument;
        const int start = a.i16(0), count = a.i16(1);
        if (start == -1 && count == -1)
            return state ? conv::ConvertAreaFrames(area, image, IMC_PALETTE, true, record) : conv::kNoPseudoColour;
        return conv::Adopt(CorCnvToPaletteMedian(area, start, count, const_cast<conv::ProgressRecord*>(record)));
    }
    case 23060:
        return conv::ConvertAreaFrames(area, image, IMC_PALETTE, false, record);
    case 23070:
        return conv::ConvertAreaFrames(area, image, IMC_RGB, state != 0, record);
    case 23080:
        return conv::ConvertAreaFrames(area, image, IMC_GRAY12, false, record);
    case 23090:
        return conv::ConvertAreaFrames(area, image, IMC_FLOAT, false, record);
    case 23091:
        return conv::ConvertAreaFrames(area, image, IMC_GRAY16, false, record);
    case 23092:
    case 23096:
        return userCommand(area, false, false, a);
    case 23093:
        return userCommand(area, false, true, a);
    case 23095:
        return userCommand(area, true, false, a);
    case 23097:
        return conv::ConvertAreaFrames(area, image, IMC_RGB36, state != 0, record);
    case 23098:
        return conv::ConvertAreaFrames(area, image, IMC_RGB48, state != 0, record);
    case 23130:
        return conv::ConvertAreaFrames(area, image, static_cast<int>(type), false, record);
    default:
        return conv::kFailed;
    }
}

} // namespace

int ConversionCommand(HWND mainWindow, int number, const Args& args, ProgressCallback* progress)
{
    const CORIMG image = static_cast<CORIMG>(pfx::Request(mainWindow, REQ_ACTIVE_IMAGE, 0));
    if (image < 0 || !mainWindow) {
        if (const char* name = commandName(number))
            std::fprintf(stderr, "Conversion: %s: %s (%d)\n", name, reasonOf(conv::kNoImage), conv::kNoImage);
        return conv::kNoImage;
    }
    const char* name = commandName(number);
    if (!name)
        return conv::kFailed;
    if (number == 23030) {
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", name,
            "a conversion to a bilevel image is not offered (threshold the image instead)", conv::kBadArgument);
        return conv::kBadArgument;
    }
    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return conv::kNoArea;
    pfx::Request(mainWindow, REQ_ACTIVE_IMAGE_RECT, reinterpret_cast<LPARAM>(&rect));
    const CORAREA area = conv::OpenFrameArea(image, COR_ACCESS_READWRITE, &rect, GetCurrentFrame(image), true);
    if (!area) {
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", name, reasonOf(conv::kNoArea), conv::kNoArea);
        return conv::kNoArea;
    }
    const bool asTemplate = Tool().templateMode();

    // The operation text: the program's progress argument is the callback
    // alone, with no buffer for it, so the text goes to the progress
    // display through the record given to the conversion library.
    std::string text;
    if (const char* typeText = typeName(number))
        text = std::string("変換後：") + typeText;
    else if (number == 23130)
        text = "複製";
    const conv::ProgressRecord record {progress ? *progress : nullptr, text.empty() ? nullptr : text.c_str()};

    CORIMG made = runCommand(mainWindow, number, area, image, args, &record, asTemplate);
    conv::CloseArea(area);
    if (made < 0) {
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", name, reasonOf(made), made);
        return made;
    }
    FinishNewImage(mainWindow, made);
    const HWND window = reinterpret_cast<HWND>(pfx::Request(mainWindow, REQ_OPEN_IMAGE_WINDOW, made));
    if (!window) {
        conv::FreeImage(made);
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", name, reasonOf(conv::kNoArea), conv::kNoArea);
        return conv::kNoArea;
    }
    return static_cast<int>(pfx::Request(mainWindow, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
}

} // namespace conv
