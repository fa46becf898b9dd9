// Resizing: the menu codes of the Resize dialog, the macro command
// VtWsScale, the resampling of an area or of a frame range through the
// transform library, and the spatial calibration carried to the new size.
//
// Every image made on the way and every area opened goes through the
// engine's allocators, so that a failure injected at any step can be seen
// to leave nothing behind.
#include "resize.h"

#include "corxfm.h"
#include "opxcal.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/files.h"
#include "vtutil/imageprops.h"
#include "vtutil/sharedmem.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace conv {

namespace {

constexpr LPCSTR kSection = "XFORMLIB";
constexpr UINT kStrNoMemory = 1015;
constexpr UINT kStrResizedTitle = 1514;
constexpr UINT kStrResizing = 2042;
constexpr const char* kCommandName = "VtWsScale";

// The menu item's text without its ellipsis and mnemonic.
std::string menuText(HWND app, UINT command)
{
    // An absent window or menu leaves the text empty; ResizeMenu then hands the library a null
    // operation text instead of an empty string.
    char text[REQ_TEXT_BUFFER_SIZE] = {};
    if (HMENU menu = app ? GetMenu(app) : nullptr)
        GetMenuString(menu, command, text, sizeof text, MF_BYCOMMAND);
    text[sizeof text - 1] = '\0';
    RemoveEllipses(text);
    return text;
}

// ---- Calibration names ------------------------------------------------------------------

// The calibrations this tool made in this session: the name it gave, the
// name of the calibration it started from and the factor since then.  A
// calibration renamed since, or freed, is no longer taken for one of ours.
struct MadeCalibration {
    // Compared with the calibration's present name before the entry is used, since a handle alone
    // may have been renamed or given to another calibration.
    std::string name;
    std::string base;
    // Product of the width factors since `base`: two halvings in a row leave 0.25 here.
    double factor = 1.0;
};

// Keyed by the handle that was attached to the image, which may be one the program supplied. The
// map holds no ownership: entries are not removed when a calibration is freed, so a lookup counts
// only together with the name check in ScaleCalibration.
std::map<OPXCAL, MadeCalibration>& madeCalibrations()
{
    static std::map<OPXCAL, MadeCalibration> made;
    return made;
}

// Reads one text attribute; a refused query gives an empty string, the same as an attribute that
// is empty.
std::string spatialText(OPXCAL c, int code)
{
    char text[OPXCAL_TEXT_SIZE] = {};
    if (OpxCalSpatialAttr(c, code, 0, 0, text) != 0)
        return {};
    text[sizeof text - 1] = '\0';
    return text;
}

// Cuts a UTF-8 text to at most `bytes` bytes, never inside a character.
std::string cutText(const std::string& text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // text[n] is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut would
    // split a character, so it moves back: "a" followed by a two-byte character, cut to 2 bytes,
    // gives just "a".
    size_t n = bytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

// ---- Frames -----------------------------------------------------------------------------

int progressStep(ProgressCallback callback, int done)
{
    // Without a callback the answer is 0, which the frame loop takes as permission to go on.
    return callback ? callback(PROGRESS_STEP, done, 0, 0) : 0;
}

// One frame resized, counted as made.
CORIMG resizeOne(CORAREA area, int width, int height, int smooth, const ProgressRecord* record)
{
    // The cast only fits the library's parameter type. Adopt counts the result in the test hook,
    // so the image has to be given back through FreeImage, as ImageGuard does.
    return Adopt(CorXfmResize(area, width, height, smooth, const_cast<ProgressRecord*>(record)));
}

// Resizes the frames of a range one at a time and gathers them in the first one made. The
// rectangle of the given area is used on each frame; the area's own frame plays no part. The
// caller owns the image returned; a negative value is an error code.
CORIMG resizeFrames(HWND app, CORAREA area, CORIMG source, const COR_FRAME_RANGE& range, int width, int height,
    int smooth, ProgressCallback callback)
{
    RECT rect {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);
    LONG frames = 0;
    CorImgControl(source, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    // Holds the range to the frames that exist: with 10 frames, a range of 5 starting at 8 becomes
    // first 8, count 2. An image reporting 0 frames gives count 0 and is refused below.
    const int first = std::clamp<int>(range.first, 0, std::max<int>(0, frames - 1));
    const int count = std::clamp<int>(range.count, 0, frames - first);
    if (count < 1)
        return kBadArgument;
    // Keeps the progress range below 32000: 31999 frames are counted singly, while 64000 give
    // divisor 3 and a range of 21333.
    const int divisor = count >= 32000 ? count / 32000 + 1 : 1;
    // Held in a local until the function ends, because the callback is given a pointer into it.
    const std::string text = Text(kStrResizing);
    if (callback) {
        callback(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
        callback(PROGRESS_RANGE, 0, count / divisor, 0);
    }
    ImageGuard result;
    int failure = 0;
    for (int i = 0; i < count; ++i) {
        const int frame = first + i;
        const AreaGuard frameArea(OpenFrameArea(source, COR_ACCESS_READ, &rect, frame, true));
        if (!frameArea.get()) {
            failure = kNoArea;
            break;
        }
        // Progress is reported per frame here, so the library gets no record of its own. The guard
        // frees this image on each turn unless it is released into `result`.
        ImageGuard made(resizeOne(frameArea.get(), width, height, smooth, nullptr));
        if (made.get() < 0) {
            failure = made.release();
            break;
        }
        KsCopyFrameProperties(made.get(), 0, source, frame);
        // The first frame becomes the result and is the only one to get the calibration and image
        // properties, which belong to the whole image. Later frames are copied into it and their
        // single-frame images freed.
        if (result.get() < 0) {
            ScaleCalibration(app, made.get(), source);
            result.reset(made.release());
        } else if (CorImgCopyFrames(result.get(), made.get(), 0, 1, -1) != 0) {
            failure = kNoMemory;
            break;
        }
        // An answer of 1 leaves the loop with `failure` still 0, so the frames finished so far are
        // returned as the result.
        if (progressStep(callback, (i + 1) / divisor) == 1)
            break;
    }
    // Sent after a failure or an early stop as well, so that each PROGRESS_BEGIN gets its
    // PROGRESS_END.
    if (callback)
        callback(PROGRESS_END, 0, 0, 0);
    // Returning here lets the guard free the frames already gathered.
    if (failure)
        return failure;
    return result.get() >= 0 ? result.release() : kFailed;
}

// Codes without a wording of their own get the general sentence; the code itself is passed on
// unchanged.
int commandFailure(int code)
{
    const char* why = code == kNoImage ? "no active image"
        : code == kNoArea              ? "the image could not be read"
        : code == kBadArgument         ? "the size is out of range (1 to 65535 pixels a side)"
                                       : "the image could not be resized";
    return SayFailure(kCommandName, why, code);
}

} // namespace

// ---- Sizes, units and percentages -------------------------------------------------------

int DpiOf(long pixelsPerMetre)
{
    // One pixel per metre is 0.0254 dpi. The 500 adds 0.05 dpi before the division truncates,
    // enough to lift 3779 pixels per metre (95.99 dpi) to 96.
    const long dpi = (pixelsPerMetre * 254 + 500) / 10000;
    // A missing resolution (0) gives 72. The result is thus at least 1, which the divisions by
    // r.dpi in the size conversions depend on.
    return dpi >= 1 ? static_cast<int>(dpi) : 72;
}

int SystemUnit()
{
    char text[8] = {};
    // The locale's measure "1" means the U.S. system. It serves only as the default for the "intl"
    // profile entry read next, which wins when present; if neither can be read the unit is
    // centimetres.
    const int localeInches
        = GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, sizeof text) > 0 && std::atoi(text) == 1;
    return GetProfileInt("intl", "iMeasure", localeInches) == 1 ? kInches : kCentimetres;
}

// Gives pixels when the unit is pixels, otherwise thousandths of an inch or centimetre. For 3000
// pixels at 300 dpi, 50 percent is 1500 pixels, 5000 (5.000 in) or 12700 (12.700 cm).
long SizeFromPercent(const ResizeRecord& r, bool height, double percent)
{
    const double side = height ? r.height : r.width;
    double value = 0;
    switch (r.unit) {
    case kCentimetres:
        value = side * 1000.0 / r.dpi * percent / 100.0 * 2.54;
        break;
    case kInches:
        value = side * 1000.0 / r.dpi * percent / 100.0;
        break;
    default:
        value = percent * side / 100.0;
        break;
    }
    // Rounds to nearest and holds the result between 1 and the largest 32-bit value; the test
    // comes before the cast because converting a double that does not fit a long is undefined.
    const long shown = value + 0.5 >= 2147483647.0 ? 2147483647L : static_cast<long>(value + 0.5);
    return shown < 1 ? 1 : shown;
}

// The inverse of SizeFromPercent, left unrounded so that NewPixelSize can work from the exact
// percentage.
double PercentFromSize(const ResizeRecord& r, bool height, long value)
{
    const double side = height ? r.height : r.width;
    const double base = r.unit == kPixels ? side : side * 1000.0 / r.dpi;
    if (base <= 0)
        return 0;
    // The constant is 1/254, so with the factor 100 it divides by 2.54 and turns centimetres into
    // inches. 12700 becomes 5000, and over a base of 10000 that is 50 percent.
    const double ratio
        = r.unit == kCentimetres ? value * 100.0 * 0.003937007874015748 / base : static_cast<double>(value) / base;
    return ratio * 100.0;
}

int RoundPercent(double exact)
{
    return static_cast<int>(std::floor(exact + 0.5));
}

// Lengths are held in thousandths and shown with three decimals and a point, whatever the locale:
// 12700 reads "12.700" and 5 reads "0.005". ReadSize takes the same form back.
std::string ShowSize(int unit, long value)
{
    char text[32];
    if (unit == kPixels)
        std::snprintf(text, sizeof text, "%ld", value);
    else
        std::snprintf(text, sizeof text, "%d.%03d", static_cast<int>(value / 1000), static_cast<int>(value % 1000));
    return text;
}

// Accepts spaces around a number without a sign. A decimal point is taken only for lengths, so
// "12.5" is refused in pixels, as is a comma in either case. On false, `value` is left as it was.
bool ReadSize(int unit, const std::string& text, long& value)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    long whole = 0, fraction = 0;
    int digits = 0, fractionDigits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        whole = whole * 10 + (text[i] - '0');
        // Tested after each digit, so the next multiplication by ten still fits a 32-bit long.
        if (whole > 99999999)
            return false;
    }
    if (unit != kPixels && i < text.size() && text[i] == '.') {
        // Digits beyond the third are read but dropped, not rounded: "1.2349" gives 1234.
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fractionDigits)
            if (fractionDigits < 3)
                fraction = fraction * 10 + (text[i] - '0');
    }
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Refuses anything left over, and also a text without a digit, such as "" or ".". Both ".5"
    // and "5." pass.
    if (i != text.size() || digits + fractionDigits == 0)
        return false;
    if (unit == kPixels) {
        value = whole;
        return true;
    }
    // Fills the fraction up to thousandths: "1.5" has 5 with one digit and becomes 500, "12.05"
    // has 5 with two digits and becomes 50, giving 12050.
    for (int d = std::min(fractionDigits, 3); d < 3; ++d)
        fraction *= 10;
    value = whole * 1000 + fraction;
    return true;
}

// For lengths the pixels come from the percentages, not from the size shown, which was already
// rounded to thousandths. Half of 1001 pixels gives 501. The result is not range-checked here;
// CheckNewSize does that.
void NewPixelSize(const ResizeRecord& r, long& width, long& height)
{
    if (r.unit == kPixels) {
        width = r.newWidth;
        height = r.newHeight;
        return;
    }
    width = static_cast<long>(std::floor(static_cast<double>(r.width) * r.widthPercent / 100.0 + 0.5));
    height = static_cast<long>(std::floor(static_cast<double>(r.height) * r.heightPercent / 100.0 + 0.5));
}

// Returns 0 for a usable size, otherwise a number for the first check that fails. Width is judged
// before height, so 70000 by 0 answers 1012, not 1014.
UINT CheckNewSize(long width, long height)
{
    if (width > kLargestSide)
        return 1012;
    if (width < 1)
        return 1014;
    if (height > kLargestSide)
        return 1013;
    if (height < 1)
        return 1014;
    return 0;
}

// ---- Settings ---------------------------------------------------------------------------

void ReadResizeSettings(HWND app, ResizeRecord& r)
{
    const std::string path = ProfilePath(app);
    const int unit = static_cast<int>(GetPrivateProfileInt(kSection, "RulerScale", kPixels, path.c_str()));
    // The unit shown is the system's length unit or pixels, whatever unit
    // was stored.
    r.unit = unit == kPixels ? kPixels : SystemUnit();
    // Any nonzero entry counts as on; a missing one is off.
    r.smooth = GetPrivateProfileInt(kSection, "Smooth", 0, path.c_str()) != 0;
    r.distort = GetPrivateProfileInt(kSection, "Distort", 0, path.c_str()) != 0;
    (void)GetPrivateProfileInt(kSection, "Orient", 100, path.c_str());
}

void WriteResizeSettings(HWND app, const ResizeRecord& r)
{
    const std::string path = ProfilePath(app);
    // ResizeMenu forces smoothing off for palette images. Storing that would overwrite the choice
    // the user made for other images.
    if (r.imageType != IMC_PALETTE)
        pfx::WriteProfileInt(path, kSection, "Smooth", r.smooth ? 1 : 0);
    pfx::WriteProfileInt(path, kSection, "RulerScale", r.unit);
    pfx::WriteProfileInt(path, kSection, "Distort", r.distort ? 1 : 0);
}

// ---- Calibration ------------------------------------------------------------------------

std::string ScaledCalibrationName(const std::string& name, double factor, const std::string* base, double* total)
{
    // A name this tool gave is named again from the calibration it came
    // from, by the factor since then: resizing twice does not pile up
    // percentages.
    const std::string& root = base ? *base : name;
    // With "grid" as base, a first halving gives "grid 50%" and total 0.5; a second gives 0.25 and
    // "grid 25%", not "grid 50% 50%". Without `total` only the present factor counts.
    const double overall = (total ? *total : 1.0) * factor;
    if (total)
        *total = overall;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " %d%%", static_cast<int>(overall * 100.0));
    // The root is shortened, not the suffix, so the percentage survives a long name. The 1 leaves
    // room for the terminating zero in a buffer of OPXCAL_TEXT_SIZE.
    return cutText(root, OPXCAL_TEXT_SIZE - 1 - std::strlen(suffix)) + suffix;
}

// Marks the new image modified, copies the image properties and, if the source has a spatial
// calibration, attaches one with adjusted pixels per unit. Without one, or when none can be
// created, the image simply stays without this step; the resize itself does not fail.
void ScaleCalibration(HWND app, CORIMG made, CORIMG source)
{
    CorImgControl(made, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    KsCopyImageProperties(made, source, TRUE);
    const OPXCAL old = OpxCalGetSpatial(source);
    if (!old)
        return;
    const OPXCAL scaled = OpxCalCreateSpatial();
    if (!scaled)
        return;
    SHORT sourceSize[2] = {}, madeSize[2] = {};
    CorImgControl(source, COR_CTL_SIZE, 0, 0, sourceSize);
    CorImgControl(made, COR_CTL_SIZE, 0, 0, madeSize);
    // The sizes arrive as signed 16-bit values but sides go up to 65535, so they are read as WORD:
    // 40000 would otherwise appear as -25536. A source side of 0 gives factor 1 instead of a
    // division by zero.
    const double fx
        = sourceSize[0] ? static_cast<double>(static_cast<WORD>(madeSize[0])) / static_cast<WORD>(sourceSize[0]) : 1.0;
    const double fy
        = sourceSize[1] ? static_cast<double>(static_cast<WORD>(madeSize[1])) / static_cast<WORD>(sourceSize[1]) : 1.0;

    const std::string oldName = spatialText(old, OPXCAL_SP_NAME);
    auto& kept = madeCalibrations();
    const auto known = kept.find(old);
    const bool ours = known != kept.end() && known->second.name == oldName;
    double total = ours ? known->second.factor : 1.0;
    // The name carries the width factor alone; a differing height factor shows only in the second
    // axis's pixels per unit.
    const std::string name = ScaledCalibrationName(oldName, fx, ours ? &known->second.base : nullptr, &total);
    // Copied before the map is written below, as that may overwrite the very entry `known` points
    // to.
    const std::string base = ours ? known->second.base : oldName;

    OpxCalSpatialAttr(scaled, OPXCAL_SP_SET_NAME, 0, 0, const_cast<char*>(name.c_str()));
    const std::string unit = spatialText(old, OPXCAL_SP_UNIT);
    OpxCalSpatialAttr(scaled, OPXCAL_SP_SET_UNIT, 0, 0, const_cast<char*>(unit.c_str()));
    const double factors[2] = {fx, fy};
    for (int axis = 0; axis < 2; ++axis) {
        double perUnit = 1.0;
        // An axis whose value cannot be read is not set on the new calibration. Otherwise 10
        // pixels per unit at factor 0.5 become 5, so a measured length keeps its value.
        if (OpxCalSpatialAttr(old, OPXCAL_SP_PIXELS_PER_UNIT, axis, 0, &perUnit) == 0) {
            perUnit *= factors[axis];
            OpxCalSpatialAttr(scaled, OPXCAL_SP_SET_PIXELS_PER_UNIT, axis, 0, &perUnit);
        }
    }
    // The program answers the calibration to attach: this one or an equal
    // one it keeps already.  Without an answer this one is attached, and
    // lives on with the image.
    const LRESULT answer = pfx::Request(app, REQ_SPATIAL_CAL, reinterpret_cast<LPARAM>(scaled));
    const OPXCAL use = answer ? reinterpret_cast<OPXCAL>(answer) : scaled;
    OpxCalSetSpatial(made, use);
    // Our own calibration is freed only when another was attached in its place; the one in use
    // must outlive this function.
    if (use != scaled)
        OpxCalFreeSpatial(scaled);
    // An equal calibration the program kept carries the same name.
    if (spatialText(use, OPXCAL_SP_NAME) == name)
        kept[use] = MadeCalibration {name, base, total};
}

// ---- Resizing ---------------------------------------------------------------------------

CORIMG ResizeArea(HWND app, CORAREA area, int width, int height, int smooth, const ProgressRecord* record)
{
    if (!area)
        return kNoArea;
    if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
        return kBadArgument;
    const CORIMG source = CorImgAreaImage(area);
    if (source < 0)
        return kBadArea;
    // If the range cannot be read it counts as switched off, and just the area's own frame is
    // resized.
    COR_FRAME_RANGE range {};
    if (CorImgControl(source, COR_CTL_FRAME_RANGE, 0, 0, &range) != 0)
        range = {};
    // A range holding nothing but the first frame also takes the short way, where the library
    // reports progress through the caller's record. A single frame elsewhere, say first 3 and
    // count 1, goes through resizeFrames.
    if (!range.on || (range.count == 1 && range.first == 0)) {
        ImageGuard made(resizeOne(area, width, height, smooth, record));
        if (made.get() < 0)
            return made.release();
        ScaleCalibration(app, made.get(), source);
        LONG frame = 0;
        CorImgAreaInfo(area, COR_CTL_AREA_FRAME, 0, 0, &frame);
        KsCopyFrameProperties(made.get(), 0, source, static_cast<int>(frame));
        return made.release();
    }
    // Only the callback is passed on, since resizeFrames announces its own text.
    return resizeFrames(app, area, source, range, width, height, smooth, record ? record->callback : nullptr);
}

// ---- Menu codes -------------------------------------------------------------------------

int ResizeMenu(HINSTANCE, HWND app, UINT menuCommand, CORAREA area, int code, ProgressCallback progress)
{
    // Codes below 109 end here without a dialog or an image.
    if (code < 109) {
        ResizeRecord settings;
        ReadResizeSettings(app, settings);
        return -1;
    }
    if (!area)
        return -1;
    auto* created = new (std::nothrow) ResizeRecord;
    const std::string caption = CaptionOf(app);
    if (!created) {
        MessageBeep(MB_OK);
        Message(app, app, Text(kStrNoMemory), MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    std::unique_ptr<ResizeRecord> record(created);
    ResizeRecord& r = *record;
    r.code = code;
    r.caption = caption;
    r.menuText = menuText(app, menuCommand);
    RECT rect {};
    LONG type = 0, ppm = 0;
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &rect);
    CorImgAreaInfo(area, COR_CTL_TYPE, 0, 0, &type);
    CorImgAreaInfo(area, COR_CTL_RESOLUTION, 1, 0, &ppm);
    // The rectangle's right and bottom edges belong to the area, hence the 1: left 0 and right 99
    // make 100 pixels.
    r.width = rect.right - rect.left + 1;
    r.height = rect.bottom - rect.top + 1;
    r.imageType = static_cast<int>(type);
    r.pixelsPerMetre = ppm;
    r.dpi = DpiOf(ppm);
    ReadResizeSettings(app, r);
    // Must follow the reading of the settings, which may have switched smoothing on. Palette
    // values are indices, and an average of two indices can stand for an unrelated colour.
    if (r.imageType == IMC_PALETTE)
        r.smooth = 0;

    INT_PTR answer = 0;
    {
        // The dialog finds the record through the main window's extra
        // word at offset 4; the word it held comes back afterwards.
        const LONG_PTR previous = app ? SetWindowLongPtr(app, 4, reinterpret_cast<LONG_PTR>(&r)) : 0;
        answer = DialogBoxParam(Module(), "RESIZEBOX", app, SelectSize, reinterpret_cast<LPARAM>(&r));
        // The main window may have been destroyed while the dialog ran, so it is checked again
        // before its word is restored.
        if (app && IsWindow(app))
            SetWindowLongPtr(app, 4, previous);
    }
    // Any answer but 1 leaves the stored settings as they were.
    if (answer != 1)
        return -1;
    WriteResizeSettings(app, r);
    long width = 0, height = 0;
    NewPixelSize(r, width, height);
    // Checked on the final pixels, because a percentage of a length can still round to 0 or exceed
    // the largest side.
    if (CheckNewSize(width, height) != 0)
        return kBadArgument;
    // Points into r.menuText, which the record keeps alive until this function returns.
    const ProgressRecord pass {progress, r.menuText.empty() ? nullptr : r.menuText.c_str()};
    const CORIMG made = ResizeArea(app, area, static_cast<int>(width), static_cast<int>(height), r.smooth, &pass);
    if (made < 0)
        return made;
    // Written only after success, and in pixels whatever unit the dialog used, in the argument
    // order ScaleCommand reads: width, height, smoothing.
    char statement[64];
    std::snprintf(statement, sizeof statement, "VtWsScale(%ld, %ld, %d)", width, height, r.smooth);
    pfx::Record(app, statement);
    return made;
}

// ---- VtWsScale --------------------------------------------------------------------------

int ScaleCommand(HWND app, const Args& args, ProgressCallback* progress)
{
    const CORIMG image = static_cast<CORIMG>(pfx::Request(app, REQ_ACTIVE_IMAGE, 0));
    if (!app || image < 0)
        return commandFailure(kNoImage);
    const HWND window = reinterpret_cast<HWND>(pfx::Request(app, REQ_ACTIVE_WINDOW, 0));
    // Sizes outside 1 to 65535 are refused before anything is made (the
    // full argument is read, so 65536 does not wrap to 0).
    const LONG_PTR width = args.at(0), height = args.at(1);
    if (args.count() < 3 || width < 1 || height < 1 || width > kLargestSide || height > kLargestSide)
        return commandFailure(kBadArgument);
    const int smooth = args.at(2) != 0;

    // Starts as the whole image, so that this rectangle stands if the program does not replace it
    // with one of its own.
    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return commandFailure(kNoArea);
    pfx::Request(app, REQ_ACTIVE_IMAGE_RECT, reinterpret_cast<LPARAM>(&rect));
    const AreaGuard area(OpenFrameArea(image, COR_ACCESS_READ, &rect, GetCurrentFrame(image), true));
    if (!area.get())
        return commandFailure(kNoArea);

    // Both the pointer to the callback and the callback itself may be null; the resize then runs
    // without progress.
    const ProgressRecord record {progress ? *progress : nullptr, nullptr};
    ImageGuard made(ResizeArea(app, area.get(), static_cast<int>(width), static_cast<int>(height), smooth, &record));
    if (made.get() < 0) {
        // Every failed resize answers -7; one for want of memory says so.
        if (made.release() == kNoMemory) {
            const std::string why = "an image of " + std::to_string(width) + " x " + std::to_string(height)
                + " pixels does not fit in the memory; no image was made";
            return SayFailure(kCommandName, why.c_str(), kBadArgument);
        }
        return commandFailure(kBadArgument);
    }

    char name[REQ_TEXT_BUFFER_SIZE] = {};
    WindowTextRequest read {window, name, static_cast<int32_t>(sizeof name), 0};
    // Without a source window or an answer the name is empty, and the title is built from that.
    if (!window || !pfx::Request(app, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&read)))
        name[0] = '\0';
    name[sizeof name - 1] = '\0';
    const std::string format = Text(kStrResizedTitle);
    char title[REQ_TEXT_BUFFER_SIZE] = {};
    TitleRequest named {name, format.c_str(), title};
    // If the program does not format the title, it is made here from the same text and name.
    if (!pfx::Request(app, REQ_FORMAT_TITLE, reinterpret_cast<LPARAM>(&named)))
        std::snprintf(title, sizeof title, format.c_str(), name);
    title[sizeof title - 1] = '\0';
    OpenWindowRequest open {made.get(), title, 0};
    const HWND opened
        = reinterpret_cast<HWND>(pfx::Request(app, REQ_OPEN_WINDOW_NAMED, reinterpret_cast<LPARAM>(&open)));
    // The guard still owns the image at this point, so a window that fails to open does not leave
    // it behind.
    if (!opened)
        return commandFailure(kBadArgument);
    static_cast<void>(made.release()); // the window shows it now
    return static_cast<int>(pfx::Request(app, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(opened)));
}

} // namespace conv

PFX_EXPORT(const conv::ResizeTestEntries*, ConvResizeTestEntries, (), (), nullptr)
{
    // The entries are filled by position and must keep the order of the members of
    // ResizeTestEntries. The table is static, so callers may keep the pointer while the library is
    // loaded and must not free it.
    static const conv::ResizeTestEntries entries {&conv::Hook, &conv::SystemUnit, &conv::SizeFromPercent,
        &conv::PercentFromSize, &conv::ShowSize, &conv::ReadSize, &conv::CheckNewSize, &conv::ResizeArea};
    return &entries;
}
