// Rotating images: fixed orientations through the transform library, free
// rotation through the warp of the image operations library (growing to
// hold the turned image, or cut back to the source size and centred), the
// frames of an image window's frame range, the statement and the title of
// the result.
#include "rotate.h"

#include "corcnv.h"
#include "corxfm.h"
#include "opxaoi.h"
#include "opxop.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <algorithm>

namespace conv {

namespace {

// Number given to Text(); the string serves both the record handed to the libraries and the
// window's PROGRESS_BEGIN, so a single image and a sequence show the same wording.
constexpr UINT kTextRotating = 2037;
// Both free rotations warp with this mode. keepSizeRotation depends on the growing: it cuts its
// result from the middle of a turn that has lost no corners.
constexpr int kWarpMode = OPX_WARP_SMOOTH | OPX_WARP_GROW; // 48
// Bound for the progress range of a sequence. ApplyRotation divides by count / 32000 + 1, so 31999
// frames report one by one, while 32000 frames use divisor 2 and a range of 16000.
constexpr int kProgressFrameLimit = 32000;

// The libraries take the record as a plain void pointer. It passes the caller's own record on, so
// that record has to live until the library call returns.
void* recordArg(const ProgressRecord* record)
{
    return const_cast<ProgressRecord*>(record);
}

// Rectangles here include their last pixel, hence the + 1: right 639 and left 0 make 640. False
// means that the query failed or the image has no extent, and then width and height must not be
// used.
bool sizeOf(CORIMG image, int& width, int& height)
{
    RECT r {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &r) != 0)
        return false;
    width = r.right - r.left + 1;
    height = r.bottom - r.top + 1;
    return width > 0 && height > 0;
}

// Source width and height: the bounds of the area's shape when it has one,
// else the area's size.
void sourceSize(CORAREA area, int& w, int& h)
{
    RECT r {};
    CorImgAreaInfo(area, COR_CTL_AREA_RECT, 0, 0, &r);
    w = r.right - r.left + 1;
    h = r.bottom - r.top + 1;
    if (const AOISHAPE shape = OpxAoiGetAreaShape(area)) {
        RECT b {};
        // Bounds count when the query succeeds and they are not inverted; otherwise the area's own
        // size, set above, stays in force.
        if (OpxAoiGetInfo(shape, AOI_INFO_BOUNDS, 0, 0, &b) == 0 && b.right >= b.left && b.bottom >= b.top) {
            w = b.right - b.left + 1;
            h = b.bottom - b.top + 1;
        }
    }
}

// Free rotation by c / 100 degrees; the image grows to hold the turn.
CORIMG freeRotation(CORAREA area, int c, const ProgressRecord* record)
{
    // c / 100 gives degrees and the factor is pi / 180: 4500 becomes 45 degrees or about 0.7854.
    const double r = c / 100.0 * 0.017453292;
    const double s = std::sin(r), k = std::cos(r);
    const POINT from[4] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    POINT to[4];
    // The warp is described by where the corners of a 1000 unit square go. At 45 degrees (1000, 0)
    // goes to (707, -707) and (1000, 1000) to (1414, 0). Since y runs downwards, a positive angle
    // turns counterclockwise.
    for (int i = 0; i < 4; ++i) {
        const double x = from[i].x, y = from[i].y;
        to[i].x = static_cast<LONG>(std::trunc(y * s) + std::trunc(x * k));
        to[i].y = static_cast<LONG>(std::trunc(y * k) - std::trunc(x * s));
    }
    return Adopt(OpxOpWarp(area, from, to, 4, kWarpMode, recordArg(record)));
}

// Free rotation keeping the source size: the turned image cut back to it,
// centred, or centred on a black image where it is smaller.
CORIMG keepSizeRotation(CORAREA area, int c, const ProgressRecord* record)
{
    const double r = c / 100.0 * 0.017453292520882225;
    const double s = std::sin(r), k = std::cos(r);
    // The square has sides of 10000 here, so cutting to whole units costs less of the angle: at 45
    // degrees (10000, 0) goes to (7071, -7071). Each sum is truncated once, not term by term as in
    // freeRotation.
    const POINT from[4] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    POINT to[4];
    for (int i = 0; i < 4; ++i) {
        const double x = from[i].x, y = from[i].y;
        to[i].x = static_cast<LONG>(std::trunc(x * k + y * s));
        to[i].y = static_cast<LONG>(std::trunc(y * k - x * s));
    }
    int w = 0, h = 0;
    sourceSize(area, w, h);
    // The guard frees the turned image on each early return below; only release() lets it out of
    // this method.
    ImageGuard turned(Adopt(OpxOpWarp(area, from, to, 4, kWarpMode, recordArg(record))));
    if (turned.get() < 0)
        return kFailed;
    const LONG type = CorImgTypeOf(turned.get());
    int W = 0, H = 0;
    if (!sizeOf(turned.get(), W, H))
        return kFailed;
    // The crop has the source size and lies about the middle of the turned image, last pixel
    // included. With W = 142 and w = 100 it starts at 71 - 50 = 21 and ends at 120.
    RECT crop {W / 2 - w / 2, H / 2 - h / 2, 0, 0};
    crop.right = crop.left + w - 1;
    crop.bottom = crop.top + h - 1;
    // The margin is rounded up so that it is nonzero as soon as the turn is smaller by a single
    // pixel; the tests below take zero to mean "large enough". With w = 100 and W = 71 it is 15,
    // and the cut fills columns 15 to 85.
    const int ox = w > W ? (w - W + 1) / 2 : 0;
    const int oy = h > H ? (h - H + 1) / 2 : 0;
    // In a direction where the turn is too small the centred crop would start below zero (35 - 50
    // = -15 for the widths above), so the whole extent is taken instead.
    if (ox != 0)
        crop.left = 0, crop.right = W - 1;
    if (oy != 0)
        crop.top = 0, crop.bottom = H - 1;

    if (ox == 0 && oy == 0) {
        // The turned image covers the source size: the centre cut out.
        CORIMG copy = -1;
        {
            // The block closes this area before the image it belongs to is released or freed.
            AreaGuard cut(OpenFrameArea(turned.get(), COR_ACCESS_READ, &crop, 0, false));
            if (!cut.get())
                return kFailed;
            copy = Adopt(CorCnvToType(cut.get(), static_cast<int>(type), nullptr));
        }
        if (copy < 0)
            return turned.release(); // the whole turn is still a result
        CorImgControl(copy, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        return copy;
    }
    // Smaller in a direction: centred on a black image of the source size.
    ImageGuard result(CreateImage(w, h, 1, static_cast<int>(type)));
    if (result.get() < 0)
        return kFailed;
    {
        // The target rectangle is as large as the crop by construction, as the copy below needs. A
        // direction with no margin starts at 0 and spans the full source size.
        const RECT place {ox, oy, ox + crop.right - crop.left, oy + crop.bottom - crop.top};
        AreaGuard all(OpenFrameArea(result.get(), COR_ACCESS_READWRITE, nullptr, 0, false));
        AreaGuard into(OpenFrameArea(result.get(), COR_ACCESS_READWRITE, &place, 0, false));
        AreaGuard cut(OpenFrameArea(turned.get(), COR_ACCESS_READ, &crop, 0, false));
        if (!all.get() || !into.get() || !cut.get())
            return kFailed;
        const WORD zero[3] = {0, 0, 0};
        // AND with zero clears every sample, whatever the new image held. This has to come before
        // the copy, which ORs into the same pixels.
        if (OpxOpFill(all.get(), zero, OPL_AND, nullptr) != 0)
            return kFailed;
        // OR onto zeros leaves the cut's own bits. Floating-point samples are set instead of being
        // combined bit by bit.
        if (OpxOpImage(into.get(), cut.get(), type == IMC_FLOAT ? OPL_SET : OPL_OR, nullptr) != 0)
            return kFailed;
    }
    CorImgControl(result.get(), COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    return result.release();
}

// The transform library's code of a fixed orientation.
int flipCode(int orientation)
{
    switch (orientation) {
    case kFlipUpDown:
        return CORXFM_FLIP_UP_DOWN;
    case kFlipLeftRight:
        return CORXFM_FLIP_LEFT_RIGHT;
    case kTurn180:
        return CORXFM_ROTATE_180;
    case kTurnClockwise:
        return CORXFM_ROTATE_RIGHT;
    case kTurnCounterclockwise:
        return CORXFM_ROTATE_LEFT;
    case kTranspose:
        return CORXFM_TRANSPOSE;
    default:
        return 0;
    }
}

} // namespace

// Radians to hundredths of a degree: the factor is 18000 / pi, so a quarter turn gives exactly
// 9000 after rounding. Halves go away from zero on both sides. Infinite, undefined or huge values
// give 0, because converting them to int would be undefined.
int Hundredths(double radians)
{
    const double v = radians * 5729.577951;
    if (!std::isfinite(v) || std::fabs(v) > 2e9)
        return 0;
    return static_cast<int>(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// Matches exact values alone: 8999 stays a free angle, and so do -18000 and 27000. Positive
// hundredths turn counterclockwise, as in the corner mapping of the free rotations.
int OrientationOfHundredths(int c)
{
    switch (c) {
    case 9000:
        return kTurnCounterclockwise;
    case 18000:
        return kTurn180;
    case -9000:
        return kTurnClockwise;
    default:
        return kFreeAngle;
    }
}

// Answers a new image that the caller owns, or a negative code; the area stays the caller's. The
// angle and keepSize matter for a free angle alone, since a fixed orientation goes to the
// transform library without a warp.
CORIMG RotateArea(CORAREA area, int orientation, int c, bool keepSize, const ProgressRecord* record)
{
    if (!area)
        return kBadArgument;
    if (orientation == kFreeAngle)
        return keepSize ? keepSizeRotation(area, c, record) : freeRotation(area, c, record);
    const int code = flipCode(orientation);
    if (code == 0)
        return kBadArgument;
    return Adopt(CorXfmRotateFlip(area, code, recordArg(record)));
}

std::string RotationStatement(int orientation, int c, bool keepSize)
{
    switch (orientation) {
    case kFlipUpDown:
        return "VtWsOrient(OR_UPDOWN)";
    case kFlipLeftRight:
        return "VtWsOrient(OR_LEFTRIGHT)";
    case kTurn180:
        return "VtWsOrient(OR_ROTATE180)";
    // The macro constants count counterclockwise, so the clockwise quarter is written as 270.
    case kTurnClockwise:
        return "VtWsOrient(OR_ROTATE270)";
    case kTurnCounterclockwise:
        return "VtWsOrient(OR_ROTATE90)";
    case kTranspose:
        return "VtWsOrient(OR_TRANSPOSE)";
    default: {
        // The sign is written apart: -50 hundredths are -0.50.
        char text[64];
        // The digits come from the absolute value: -4505 gives 45 and 05 with the minus in front,
        // "-45.05".
        const long whole = std::labs(static_cast<long>(c));
        std::snprintf(text, sizeof text, "VtWsRotate(%s%ld.%02ld, %d)", c < 0 ? "-" : "", whole / 100, whole % 100,
            keepSize ? 1 : 0);
        return text;
    }
    }
}

std::string RotationTitle(HWND app, const std::string& source, int orientation, int c, bool keepSize)
{
    UINT id = 0;
    switch (orientation) {
    case kFlipUpDown:
        id = 1508;
        break;
    case kFlipLeftRight:
        id = 1509;
        break;
    case kTurn180:
        id = 1510;
        break;
    case kTurnClockwise:
        id = 1511;
        break;
    case kTurnCounterclockwise:
        id = 1512;
        break;
    case kTranspose:
        id = 1513;
        break;
    default:
        id = keepSize ? 1507 : 1515;
        break;
    }
    std::string format = Text(id);
    // The free angle texts hold two layers of placeholders. The angle is filled in here, and the
    // escaped name becomes a plain "%s" for the title request: "%%s %d.%02d" with -4505 becomes
    // "%s -45.05".
    if (orientation == kFreeAngle) {
        // "%%s ... %d.%02d": the angle first, which leaves "%s".
        const long whole = std::labs(static_cast<long>(c));
        const std::string number = (c < 0 ? "-" : "") + std::to_string(whole / 100) + "."
            + (whole % 100 < 10 ? "0" : "") + std::to_string(whole % 100);
        std::string out;
        for (size_t i = 0; i < format.size(); ++i) {
            if (format.compare(i, 3, "%%s") == 0) {
                out += "%s";
                i += 2;
            } else if (format.compare(i, 8, "%d.%02d") == 0) {
                out += number;
                i += 7;
            } else {
                out += format[i];
            }
        }
        format = out;
    }
    char output[REQ_TEXT_BUFFER_SIZE] = {};
    // A format too long for the request, or a request that answers 0, falls through to the plain
    // substitution at the end.
    if (format.size() <= TITLE_MAX_FORMAT) {
        TitleRequest request {source.c_str(), format.c_str(), output};
        if (pfx::Request(app, REQ_FORMAT_TITLE, reinterpret_cast<LPARAM>(&request)) != 0) {
            output[sizeof output - 1] = '\0';
            return output;
        }
    }
    // The name is inserted as text and not formatted again, so percent signs in it do no harm. A
    // format without "%s" is the title as it stands.
    const size_t at = format.find("%s");
    return at == std::string::npos ? format : format.substr(0, at) + source + format.substr(at + 2);
}

// Takes over the image: it passes to the new window, or is freed here when no window opens.
// Answers the window's document id, or -1.
int OpenRotatedWindow(HWND app, HWND source, CORIMG image, int orientation, int c, bool keepSize)
{
    char name[260] = {};
    WindowTextRequest text {source, name, static_cast<int32_t>(sizeof name), 0};
    pfx::Request(app, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&text));
    name[sizeof name - 1] = '\0';
    const std::string title = RotationTitle(app, name, orientation, c, keepSize);
    // Recording is switched off while the window opens and then put back to its former state, so
    // this step adds nothing to the macro; ApplyRotation has already recorded the statement.
    const LRESULT recording = pfx::Request(app, REQ_SET_RECORDING, 0);
    OpenWindowRequest open {image, title.c_str(), 0};
    const HWND window
        = reinterpret_cast<HWND>(pfx::Request(app, REQ_OPEN_WINDOW_NAMED, reinterpret_cast<LPARAM>(&open)));
    pfx::Request(app, REQ_SET_RECORDING, recording);
    if (!window) {
        FreeImage(image);
        return -1;
    }
    return static_cast<int>(pfx::Request(app, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
}

// Turns one frame, or the window's frame range, into a new image that the caller owns. c is also
// an output: for the three fixed turns it comes back as the matching angle, for flips it is left
// alone.
CORIMG ApplyRotation(HWND app, HWND window, int orientation, int& c, bool keepSize, ProgressCallback callback)
{
    const CORIMG image = static_cast<CORIMG>(pfx::Request(app, REQ_WINDOW_IMAGE, reinterpret_cast<LPARAM>(window)));
    if (image < 0)
        return kFailed;
    if (!callback)
        callback = reinterpret_cast<ProgressCallback>(pfx::Request(app, REQ_GET_PROGRESS_CALLBACK, 0));
    const std::string text = Text(kTextRotating);
    // The record points into the local text, which therefore has to outlive the loop below.
    const ProgressRecord record {callback, text.c_str()};

    if (orientation == kFreeAngle) {
        // An exact quarter or half turn typed as a free angle leaves the warp path here;
        // RotateArea then no longer looks at keepSize, and the statement becomes a VtWsOrient one.
        if (const int fixed = OrientationOfHundredths(c))
            orientation = fixed;
    }
    if (orientation == kTurn180)
        c = 18000;
    else if (orientation == kTurnClockwise)
        c = -9000;
    else if (orientation == kTurnCounterclockwise)
        c = 9000;

    LONG frames = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    COR_FRAME_RANGE range {};
    const bool sequence = CorImgControl(image, COR_CTL_FRAME_RANGE, 0, 0, &range) == 0 && range.on && frames > 0;
    int first = 0, count = 1, divisor = 1;
    if (sequence) {
        // The range is fitted to the frames that exist: first 8 and count 5 in a 10 frame image
        // give first 8 and count 2.
        first = static_cast<int>(std::clamp<LONG>(range.first, 0, frames - 1));
        count = static_cast<int>(std::clamp<LONG>(range.count, 1, frames - first));
        divisor = count >= kProgressFrameLimit ? count / kProgressFrameLimit + 1 : 1;
    } else {
        LONG current = 0;
        CorImgControl(image, COR_CTL_CURRENT_FRAME, 0, 0, &current);
        first = static_cast<int>(current);
    }
    pfx::Request(app, REQ_GET_AOI, reinterpret_cast<LPARAM>(window));

    RECT rect {};
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &rect) != 0)
        return kFailed;
    // A sequence reports one step a frame from here, and RotateArea then gets no record. A single
    // frame does the reverse and leaves the reporting to the library.
    const bool progress = sequence && callback;
    if (progress) {
        callback(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(text.c_str()));
        callback(PROGRESS_RANGE, 0, count / divisor, 0);
    }
    ImageGuard result(-1);
    bool failed = false, noMemory = false;
    for (int i = 0; i < count; ++i) {
        if (progress && callback(PROGRESS_STEP, i / divisor, 0, 0) != 0)
            break; // cancelled: the frames done are kept
        CORIMG turned = -1;
        {
            AreaGuard area(OpenFrameArea(image, COR_ACCESS_READ, &rect, first + i, true));
            turned
                = area.get() ? RotateArea(area.get(), orientation, c, keepSize, sequence ? nullptr : &record) : kNoArea;
        }
        if (turned < 0) {
            failed = true;
            noMemory = turned == kNoMemory;
            break;
        }
        // The first turned frame becomes the result itself; later ones are copied into it and
        // freed at once, before the copy's answer is looked at, so a failing copy leaks nothing.
        if (result.get() < 0) {
            result.reset(turned);
            continue;
        }
        const int rc = CorImgCopyFrames(result.get(), turned, 0, -1, -1);
        FreeImage(turned);
        if (rc != 0) {
            failed = true;
            noMemory = rc == kNoMemory;
            break;
        }
    }
    if (progress)
        callback(PROGRESS_END, 0, 0, 0);
    // On failure the guard frees the frames collected so far. A cancel before the first frame also
    // ends here, because there is nothing to keep.
    if (failed || result.get() < 0)
        return noMemory ? kNoMemory : kFailed;
    FinishNewImage(app, result.get());
    // Recorded after success, with the orientation and angle as they were adjusted above.
    pfx::Record(app, RotationStatement(orientation, c, keepSize));
    return result.release();
}

} // namespace conv
