// The tool's entries: the menu commands (whose dialogs are not here yet),
// the print tool's converters and the conversion commands of the macro
// entry, which take the main program's argument block.
#include "vtconv32.h"

#include "engine.h"

#include "corcnv.h"
#include "opxaoi.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"
#include "vtutil/imageprops.h"
#include "vtutil/sharedmem.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

LRESULT appRequest(HWND app, UINT code, LPARAM argument)
{
    if (!app || !IsWindow(app))
        return 0;
    return SendMessage(app, MSG_APP_REQUEST, code, argument);
}

// The argument block; a missing argument reads as 0.
struct Args {
    const MacroCommandArgs* block;
    int count() const { return block ? std::clamp<int>(block->argCount, 0, MACRO_MAX_ARGS) : 0; }
    LONG_PTR at(int i) const { return i < count() ? block->values[i] : 0; }
    int i16(int i) const { return static_cast<SHORT>(at(i) & 0xFFFF); }
};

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

// Marks the new image changed and gives it the zoom and the properties of
// the active window's image.
void finishNewImage(HWND app, CORIMG image)
{
    CorImgControl(image, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    const HWND window = reinterpret_cast<HWND>(appRequest(app, REQ_ACTIVE_WINDOW, 0));
    if (window) {
        const LONG zoom = static_cast<LONG>(appRequest(app, REQ_WINDOW_ZOOM, reinterpret_cast<LPARAM>(window)));
        CorImgSetData(image, &zoom, sizeof zoom, -907);
    }
    const CORIMG shown = static_cast<CORIMG>(appRequest(app, REQ_WINDOW_IMAGE, 0));
    if (shown >= 0 && shown != image)
        KsCopyImageProperties(image, shown, TRUE);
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

CORIMG runCommand(int command, CORAREA area, CORIMG image, const Args& a, const conv::ProgressRecord* record)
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
        return conv::ConvertImageType(area, a.i16(0), a.i16(1), r, record);
    }
    case 23030:
        return conv::kBadArgument;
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

extern "C" {

VT_EXPORT CORIMG WINAPI ConvertToGrayEx(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress)
{
    return conv::ConvertUserRange(conv::UserTarget::Gray8, area, input, output, progress);
}

VT_EXPORT CORIMG WINAPI ConvertToRGBEx(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress)
{
    return conv::ConvertUserRange(conv::UserTarget::Rgb24, area, input, output, progress);
}

VT_EXPORT CORIMG WINAPI Convert12to8(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress)
{
    return ConvertToGrayEx(area, input, output, progress);
}

VT_EXPORT CORIMG WINAPI Convert16to8(CORAREA area, const WORD* input, const WORD* output, ProgressCallback progress)
{
    return ConvertToGrayEx(area, input, output, progress);
}

VT_EXPORT int WINAPI GetImageRange(CORAREA area, float lowFraction, float highFraction, WORD* low, WORD* high)
{
    return conv::ImageRange(area, lowFraction, highFraction, low, high);
}

// The conversion dialogs are not part of the library yet: every menu
// command is refused.
VT_EXPORT int WINAPI InterfaceFunction(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback)
{
    return -1;
}

VT_EXPORT int WINAPI MacroExecFunction(HWND mainWindow, int command, void* request, ProgressCallback* progress)
{
    const int number = command & 0xFFFF;
    const CORIMG image = static_cast<CORIMG>(appRequest(mainWindow, REQ_ACTIVE_IMAGE, 0));
    if (image < 0 || !mainWindow) {
        if (const char* name = commandName(number))
            std::fprintf(stderr, "Conversion: %s: %s (%d)\n", name, reasonOf(conv::kNoImage), conv::kNoImage);
        return conv::kNoImage;
    }
    const char* name = commandName(number);
    if (!name)
        return conv::kFailed; // orientation, rotation, scaling and test strips are not served yet
    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return conv::kNoArea;
    appRequest(mainWindow, REQ_ACTIVE_IMAGE_RECT, reinterpret_cast<LPARAM>(&rect));
    const CORAREA area = conv::OpenFrameArea(image, COR_ACCESS_READWRITE, &rect, GetCurrentFrame(image), true);
    if (!area) {
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", name, reasonOf(conv::kNoArea), conv::kNoArea);
        return conv::kNoArea;
    }
    appRequest(mainWindow, REQ_TEMPLATE_RUNNING, 0);

    // The operation text: the program's progress argument is the callback
    // alone, with no buffer for it, so the text goes to the progress
    // display through the record given to the conversion library.
    std::string text;
    if (const char* typeText = typeName(number))
        text = std::string("変換後：") + typeText;
    else if (number == 23130)
        text = "複製";
    const conv::ProgressRecord record {progress ? *progress : nullptr, text.empty() ? nullptr : text.c_str()};

    const Args args {static_cast<const MacroCommandArgs*>(request)};
    CORIMG made = runCommand(number, area, image, args, &record);
    conv::CloseArea(area);
    if (made < 0) {
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", name, reasonOf(made), made);
        return made;
    }
    finishNewImage(mainWindow, made);
    const HWND window = reinterpret_cast<HWND>(appRequest(mainWindow, REQ_OPEN_IMAGE_WINDOW, made));
    if (!window) {
        conv::FreeImage(made);
        std::fprintf(stderr, "Conversion: %s: %s (%d)\n", name, reasonOf(conv::kNoArea), conv::kNoArea);
        return conv::kNoArea;
    }
    return static_cast<int>(appRequest(mainWindow, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
}

} // extern "C"
