// Linearising an image through its intensity calibration.
//
// Every refusal comes before a pixel is touched.  Integer pixels go through
// one table of every level, made by one conversion call over all levels
// (the calibration library converts integer pixels value by value, so the
// table gives the same values as converting row by row); float pixels are
// converted row by row.  In place, the run keeps an undo state for the
// user, and a run that fails or is cancelled leaves the pixels as they
// were (convertRows).
#include "linearize.h"

#include "icaldlg.h"
#include "itask.h"
#include "tool.h"

#include "corcnv.h"
#include "corimg.h"
#include "kspfx/host.h"
#include "kspfx/tool.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"

#include <vtsys/winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
ICalLinearizeTestHook g_hook {0, -1};
} // namespace

PFX_EXPORT(ICalLinearizeTestHook*, ICalLinearizeTestHookForTest, (), (), nullptr)
{
    return &g_hook;
}

namespace vtcal {
namespace linearize_detail {
namespace {

constexpr LONG kNoImage = -6;
constexpr LONG kRefused = -7;
constexpr LONG kNoMemory = -8;
constexpr LONG kCancelled = -12;

constexpr const char* kCommand = "VtICalLinearize";
constexpr const char* kNotNonLinear = "画像には非線形の輝度較正がなされていなければなりません";
constexpr const char* kUnsupported = "この画像ﾃﾞｰﾀ形式はｻﾎﾟｰﾄしていません";
constexpr const char* kApplying = "較正を適用中";
constexpr const char* kUndoText = "輝度較正の適用";
constexpr int kCancelEvery = 20;

int attr(CalHandle cal, int code, LONG p1, LONG p2, void* data)
{
    return OpxCalIntensityAttr(toOpx(cal), code, p1, p2, data);
}

double get(CalHandle cal, int code)
{
    double v = 0.0;
    attr(cal, code, 0, 0, &v);
    return v;
}

// A refusal: a warning box under the program's caption (unless quiet),
// and the words on the error output.
LONG refuse(IntensityCalTask& task, const LinearizeOptions& o, LONG code, const char* text, const std::string& why)
{
    if (!o.quiet) {
        char caption[REQ_TEXT_BUFFER_SIZE] = "Vistrel Prime";
        pfx::Request(task.MainWindow(), REQ_GET_CAPTION, reinterpret_cast<LPARAM>(caption));
        caption[sizeof caption - 1] = '\0';
        pfx::Message(task.MainWindow(), task.MainWindow(), caption, text, MB_OK | MB_ICONWARNING);
    }
    return pfx::SayRefusal(kCommand, code, why);
}

bool intensityRange(CORIMG image, double range[2])
{
    return CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) == 0;
}

int channels(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48 ? 3 : 1;
}

// The calibrated values turned into pixel values: onto the image's range
// (`rescale`), then turned over within the range they span (`invert`).
struct Mapping {
    bool rescale = false;
    double outLow = 0.0, outHigh = 0.0;
    double imageLow = 0.0, imageHigh = 0.0;
    bool invert = false;
    double spanLow = 0.0, spanHigh = 0.0;

    double operator()(double v) const
    {
        if (rescale)
            v = (v - outLow) * (imageHigh - imageLow) / (outHigh - outLow) + imageLow;
        if (invert)
            v = spanHigh + spanLow - v;
        return v;
    }
};

Mapping mappingFor(CalHandle cal, const double imageRange[2], bool rescale, bool invert)
{
    Mapping m;
    m.outLow = get(cal, OPXCAL_IN_OUT_LOW);
    m.outHigh = get(cal, OPXCAL_IN_OUT_HIGH);
    m.imageLow = imageRange[0];
    m.imageHigh = imageRange[1];
    m.rescale = rescale && m.outHigh > m.outLow;
    m.spanLow = m.rescale ? m.imageLow : m.outLow;
    m.spanHigh = m.rescale ? m.imageHigh : m.outHigh;
    m.invert = invert && m.spanHigh > m.spanLow;
    return m;
}

// A calibrated value stored into a pixel of `type`: truncated toward zero,
// kept within the type's levels.
template<typename T> T store(double v, double top)
{
    if (!(v > 0.0))
        return 0;
    if (v >= top)
        return static_cast<T>(top);
    return static_cast<T>(v);
}

// The table of every level of an integer type: level -> stored value.
struct LevelTable {
    std::vector<uint8_t> bytes;  // 8-bit samples
    std::vector<uint16_t> words; // 12- and 16-bit samples
};

LONG makeLevelTable(CalHandle cal, int type, const Mapping& map, LevelTable& table)
{
    const bool bytes = type == IMC_GRAY || type == IMC_RGB;
    const size_t levels = bytes ? 256 : (type == IMC_GRAY12 || type == IMC_RGB36) ? 4096 : 65536;
    const double top = bytes ? 255.0 : levels == 4096 ? 4095.0 : 65535.0;
    try {
        if (g_hook.failTable)
            throw std::bad_alloc();
        std::vector<float> calibrated(levels);
        if (bytes) {
            std::vector<uint8_t> ramp(levels);
            for (size_t i = 0; i < levels; ++i)
                ramp[i] = static_cast<uint8_t>(i);
            if (OpxCalConvert(toOpx(cal), OPXCAL_CONVERT_ROW + IMC_GRAY, ramp.data(), static_cast<LONG>(levels),
                    calibrated.data())
                != 0)
                return kNoMemory;
            table.bytes.resize(levels);
            for (size_t i = 0; i < levels; ++i)
                table.bytes[i] = store<uint8_t>(map(calibrated[i]), top);
        } else {
            std::vector<uint16_t> ramp(levels);
            for (size_t i = 0; i < levels; ++i)
                ramp[i] = static_cast<uint16_t>(i);
            const int grey = levels == 4096 ? IMC_GRAY12 : IMC_GRAY16;
            if (OpxCalConvert(
                    toOpx(cal), OPXCAL_CONVERT_ROW + grey, ramp.data(), static_cast<LONG>(levels), calibrated.data())
                != 0)
                return kNoMemory;
            table.words.resize(levels);
            for (size_t i = 0; i < levels; ++i)
                table.words[i] = store<uint16_t>(map(calibrated[i]), top);
        }
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    return 0;
}

// The row kernels, one chosen per run by the pixel type: `samples` samples
// of `from` converted into `to` (the same row or another).
void mapBytes(const void* from, void* to, size_t samples, const LevelTable& t, CalHandle, const Mapping&, bool&)
{
    const auto* in = static_cast<const uint8_t*>(from);
    auto* out = static_cast<uint8_t*>(to);
    const uint8_t* lut = t.bytes.data();
    for (size_t i = 0; i < samples; ++i)
        out[i] = lut[in[i]];
}

void mapWords(const void* from, void* to, size_t samples, const LevelTable& t, CalHandle, const Mapping&, bool&)
{
    const auto* in = static_cast<const uint16_t*>(from);
    auto* out = static_cast<uint16_t*>(to);
    const uint16_t* lut = t.words.data();
    const uint16_t last = static_cast<uint16_t>(t.words.size() - 1);
    for (size_t i = 0; i < samples; ++i)
        out[i] = lut[std::min(in[i], last)];
}

void mapFloats(
    const void* from, void* to, size_t samples, const LevelTable&, CalHandle cal, const Mapping& map, bool& failed)
{
    auto* out = static_cast<float*>(to);
    if (OpxCalConvert(toOpx(cal), OPXCAL_CONVERT_ROW + IMC_FLOAT, from, static_cast<LONG>(samples), out) != 0) {
        failed = true;
        return;
    }
    if (map.rescale || map.invert)
        for (size_t i = 0; i < samples; ++i)
            out[i] = static_cast<float>(map(out[i]));
}

using RowKernel = void (*)(const void*, void*, size_t, const LevelTable&, CalHandle, const Mapping&, bool&);

RowKernel kernelFor(int type)
{
    switch (type) {
    case IMC_GRAY:
    case IMC_RGB:
        return &mapBytes;
    case IMC_FLOAT:
        return &mapFloats;
    default:
        return &mapWords;
    }
}

// The area of a whole image, closed when it goes.
class Area {
public:
    explicit Area(CORIMG image, int access = COR_ACCESS_READWRITE)
        : m_area(image >= 0 ? CorImgOpenArea(image, access, nullptr) : nullptr)
    {
    }
    ~Area() { close(); }
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;
    CORAREA get() const { return m_area; }
    void close()
    {
        if (m_area)
            CorImgCloseArea(m_area);
        m_area = nullptr;
    }

private:
    CORAREA m_area;
};

struct Run {
    CORAREA area = nullptr;
    int type = 0;
    int width = 0;
    int height = 0;
    CalHandle cal = 0;
    Mapping map;
    LevelTable table;
    ProgressCallback progress = nullptr;
    bool inPlace = false;
};

// Converts every row; 0, kCancelled, or kNoMemory when a row failed or the
// rows as they were cannot be kept.  In place, the frame is renewed where
// the undo state allows it (the pixels as they were read from the block the
// state takes, no row copied; a run that does not end well gives the block
// back); elsewhere the rows are kept here before they are written and put
// back when the run does not end well.
LONG convertRows(Run& r)
{
    const size_t samples = static_cast<size_t>(r.width) * static_cast<size_t>(channels(r.type));
    const size_t rowBytes = static_cast<size_t>(CorImgLineBytes(r.width, r.type));
    const RowKernel kernel = kernelFor(r.type);
    const uint8_t* before = nullptr;
    bool renewed = false;
    std::unique_ptr<uint8_t[]> keep;
    if (r.inPlace) {
        CorImgAreaAnnounceWrites(r.area, 1);
        before = static_cast<const uint8_t*>(CorImgGetDataPtr(r.area));
        renewed = before && CorImgAreaRenew(r.area) == 1;
        if (!renewed) {
            keep.reset(
                g_hook.failTable ? nullptr : new (std::nothrow) uint8_t[rowBytes * static_cast<size_t>(r.height)]);
            if (!keep) {
                CorImgAreaAnnounceWrites(r.area, 0);
                return kNoMemory;
            }
        }
    }
    if (r.progress) {
        r.progress(PROGRESS_BEGIN, 0, 0, reinterpret_cast<LPARAM>(kApplying));
        r.progress(PROGRESS_RANGE, 0, r.height, 0);
    }
    LONG result = 0;
    int done = 0;
    for (int y = 0; y < r.height; ++y) {
        if (y % kCancelEvery == 0 && r.progress && r.progress(PROGRESS_STEP, y, 0, 0) != 0) {
            result = kCancelled;
            break;
        }
        void* row = CorImgGetRowPtr(r.area, y);
        bool failed = !row || g_hook.failRow == y;
        if (!failed) {
            const void* from = row;
            if (renewed) {
                from = before + rowBytes * static_cast<size_t>(y);
            } else if (keep) {
                CorImgAreaWillWrite(r.area, y, y);
                std::memcpy(keep.get() + rowBytes * static_cast<size_t>(y), row, rowBytes);
                ++done;
            }
            kernel(from, row, samples, r.table, r.cal, r.map, failed);
        }
        if (failed) {
            result = kNoMemory;
            break;
        }
    }
    if (r.progress)
        r.progress(PROGRESS_END, 0, 0, 0);
    if (renewed)
        CorImgAreaRenewEnd(r.area, result != 0 ? 1 : 0);
    if (result != 0 && keep)
        for (int y = 0; y < done; ++y)
            if (void* row = CorImgGetRowPtr(r.area, y))
                std::memcpy(row, keep.get() + rowBytes * static_cast<size_t>(y), rowBytes);
    if (r.inPlace)
        CorImgAreaAnnounceWrites(r.area, 0);
    return result;
}

// The linear calibration the image carries afterwards: from (image low,
// output low) to (image high, output high), the outputs exchanged when
// inverted; an equivalent listed one is used instead of a new one.
CalHandle linearResult(IntensityCalTask& task, CalHandle from, CORIMG image, bool invert)
{
    const int samples = IntensityCalTask::shortValue(from, OPXCAL_IN_SAMPLE_COUNT);
    const double outLow = get(from, OPXCAL_IN_OUT_LOW);
    const double outHigh = get(from, OPXCAL_IN_OUT_HIGH);
    const std::string unit = IntensityCalTask::unit(from);
    CalHandle made = task.create();
    if (made == 0)
        return 0;
    double range[2] = {0.0, 0.0};
    intensityRange(image, range);
    attr(made, OPXCAL_IN_SET_LOW, 0, 1, &range[0]);
    attr(made, OPXCAL_IN_SET_HIGH, 0, 1, &range[1]);
    attr(made, OPXCAL_IN_SET_SAMPLE_COUNT, static_cast<uint16_t>(samples), 1, nullptr);
    attr(made, OPXCAL_IN_SET_UNIT, 0, 0, const_cast<char*>(unit.c_str()));
    double points[4] = {range[0], invert ? outHigh : outLow, range[1], invert ? outLow : outHigh};
    attr(made, OPXCAL_IN_SET_POINTS, 2, 0, points);
    if (const CalHandle same = task.findEquivalent(made); same != 0) {
        task.destroy(made, false);
        made = same;
    }
    task.setCurrent(made);
    return made;
}

} // namespace
} // namespace linearize_detail

LONG Linearize(IntensityCalTask& task, const LinearizeOptions& o)
{
    using namespace linearize_detail;
    const HWND main = task.MainWindow();
    const HWND window = pfx::ActiveWindow(main);
    const CORIMG source = window ? pfx::WindowImage(main, window) : -1;
    if (source < 0)
        return pfx::SayRefusal(kCommand, kNoImage, "there is no active image");
    const CalHandle cal = task.current();
    if (!IntensityCalTask::live(cal))
        return refuse(task, o, kRefused, kNotNonLinear, "there is no current intensity calibration to apply");
    if (IntensityCalTask::type(cal) == kFreeCurve && IntensityCalTask::pointCount(cal) == 2)
        return refuse(task, o, kRefused, kNotNonLinear, "the current calibration is a straight line already");
    const int sourceType = static_cast<int>(CorImgTypeOf(source));
    if (sourceType < IMC_GRAY || sourceType == IMC_PALETTE || sourceType > IMC_RGB48)
        return refuse(task, o, kRefused, kUnsupported,
            "an image of type " + std::to_string(sourceType)
                + " cannot be linearised (bilevel and palette images are not)");

    Area sourceArea(source, o.newImage ? COR_ACCESS_READ : COR_ACCESS_READWRITE);
    if (!sourceArea.get())
        return pfx::SayRefusal(kCommand, kNoMemory, "the image's pixels cannot be opened");

    // Into a new image: a copy of the pixels, of the same type for colour and
    // float for grey, shown only once it is done.
    CORIMG target = source;
    int type = sourceType;
    CORIMG made = -1;
    if (o.newImage) {
        type = channels(sourceType) == 3 ? sourceType : IMC_FLOAT;
        made = CorCnvToType(sourceArea.get(), type, nullptr);
        if (made < 0)
            return pfx::SayRefusal(kCommand, kNoMemory, "no new image can be made");
        target = made;
    }
    auto dropMade = [&] {
        if (made >= 0)
            CorImgFree(made);
    };
    Area madeArea(made);
    if (made >= 0 && !madeArea.get()) {
        dropMade();
        return pfx::SayRefusal(kCommand, kNoMemory, "the new image's pixels cannot be opened");
    }
    CORAREA area = made >= 0 ? madeArea.get() : sourceArea.get();

    double imageRange[2] = {0.0, 255.0};
    intensityRange(target, imageRange);
    const bool keepFloat = type == IMC_FLOAT && !o.rescaleFloat;
    Run r;
    r.area = area;
    r.type = type;
    r.cal = cal;
    r.map = mappingFor(cal, imageRange, !keepFloat, o.invert);
    r.progress = tool().progress();
    WORD size[2] = {0, 0};
    CorImgControl(target, COR_CTL_SIZE, 0, 0, size);
    r.width = size[0];
    r.height = size[1];
    if (type != IMC_FLOAT) {
        if (makeLevelTable(cal, type, r.map, r.table) != 0) {
            dropMade();
            return pfx::SayRefusal(
                kCommand, kNoMemory, "out of memory for the conversion table: the image is unchanged");
        }
    }
    r.inPlace = made < 0;

    if (made < 0) {
        SaveUndoRequest undo {kUndoText, {0, 0, r.width - 1, r.height - 1}, window};
        pfx::Request(main, REQ_SAVE_UNDO, &undo);
    }
    const LONG converted = convertRows(r);
    if (made < 0)
        pfx::Request(main, REQ_DISCARD_UNDO, reinterpret_cast<LPARAM>(window));
    if (converted != 0) {
        dropMade();
        if (made < 0)
            CorImgControl(source, COR_CTL_REDRAW, 0, 0, nullptr);
        return pfx::SayRefusal(kCommand, converted,
            converted == kCancelled ? "cancelled: the image is unchanged"
                                    : "out of memory, or a row could not be converted: the image is unchanged");
    }
    madeArea.close();
    sourceArea.close();

    HWND shown = window;
    if (made >= 0) {
        OpxCalSetIntensity(made, toOpx(cal));
        CorImgControl(made, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
        OpenWindowRequest open {made, nullptr, 0};
        if (pfx::Request(main, REQ_OPEN_WINDOW_NAMED, &open) == 0) {
            CorImgFree(made);
            return pfx::SayRefusal(kCommand, kNoMemory, "no window can be opened for the new image");
        }
        shown = pfx::ActiveWindow(main);
    } else {
        CorImgControl(source, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    }

    // A float image kept in calibrated values carries them as they are.
    if (keepFloat) {
        double range[2] = {get(cal, OPXCAL_IN_OUT_LOW), get(cal, OPXCAL_IN_OUT_HIGH)};
        CorImgControl(target, COR_CTL_SET_INTENSITY_RANGE, 0, 0, range);
        OpxCalSetIntensity(target, nullptr);
        task.announce(kAnnounceImageCalibration, reinterpret_cast<LPARAM>(shown));
    }
    if (!keepFloat || o.invert) {
        const CalHandle linear = linearResult(task, cal, target, o.invert);
        if (linear != 0) {
            OpxCalSetIntensity(target, toOpx(linear));
            task.announce(kAnnounceImageCalibration, reinterpret_cast<LPARAM>(shown));
        }
    } else {
        task.setCurrent(0);
    }
    pfx::Request(main, REQ_REDRAW_WINDOW, reinterpret_cast<LPARAM>(shown));
    ICalDialogRefresh(task);
    return 0;
}

} // namespace vtcal
