// Spectra: the forward transform of an image window into spectrum windows,
// showing Fourier data or a loaded pair as spectrum images, loading,
// pairing two floating-point images, and releasing a closing spectrum.
#include "fftimages.h"

#include "opxfft.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtutil/basicstr.h"

#include <vtsys/winbase.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace fft {

namespace {

// The file dialogs' titles (strings 2 and 3) are the tool window's.
const VtStringEntry kStrings[] = {
    {kStrPhase, "位相"},
    {kStrMagnitude, "振幅"},
    {kStrInverseCaption, "逆方向FFT"},
    {kStrForward, "順方向FFT"},
    {kStrShowing, "ｽﾍﾟｸﾄﾗﾑ表示中"},
    {kStrLoading, "FFTﾛｰﾄﾞﾃﾞｰﾀ"},
};

struct StringRegistrar {
    StringRegistrar() { vtsysRegisterStringTable(kStrings, kStrings, std::size(kStrings)); }
} g_strings;

void clearSlots()
{
    Tool().slot[0] = Tool().slot[1] = -1;
    Tool().slotShown[0] = Tool().slotShown[1] = false;
}

// After a failed operation: the slot images that got no window, with their
// records and the partners only they hold.
void discardSlots()
{
    ToolState& t = Tool();
    for (int s = 0; s < 2; ++s) {
        const CORIMG image = t.slot[s];
        if (image < 0 || Tool().slotShown[s])
            continue;
        SpectrumRecord* record = RecordOf(image);
        const CORIMG other = t.slot[1 - s];
        if (record && record->partner >= 0 && record->partner != other)
            CorImgFree(record->partner);
        FreeWithRecord(image);
        t.slot[s] = -1;
        // A shown window of the pair no longer has this image as partner.
        if (other >= 0 && Tool().slotShown[1 - s])
            if (SpectrumRecord* shown = RecordOf(other); shown && shown->partner == image)
                shown->partner = -1;
    }
    clearSlots();
}

// A floating-point magnitude image shows [0, maximum / gain].
void scaleMagnitude(CORIMG image, double gain)
{
    if (ImageType(image) != IMC_FLOAT || gain < 1.0)
        return;
    int w = 0, h = 0;
    if (!ImageSize(image, &w, &h))
        return;
    const CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    if (!area)
        return;
    float top = 0.0f;
    for (int y = 0; y < h; ++y)
        if (const auto* row = static_cast<const float*>(CorImgGetRowPtr(area, y)))
            for (int x = 0; x < w; ++x)
                top = std::max(top, row[x]);
    CorImgCloseArea(area);
    const double range[2] = {0.0, top > 0.0f ? top / gain : 1.0};
    CorImgControl(image, COR_CTL_SET_INTENSITY_RANGE, 0, 0, const_cast<double*>(range));
}

struct Attach {
    CORIMG image;
    int kind;
    int floatData;
    CORIMG partner;
    HWND sourceWindow;
    int sourceType;
    RECT area;
    int frame;
    int slot;
    int displayKind;
};

// Opens the window of a slot image after the operation's last frame.
HWND openSlotWindow(HWND app, int slot, HWND sourceWindow)
{
    const CORIMG image = Tool().slot[slot];
    OpenWindowRequest open {image, nullptr, 0};
    const HWND window
        = reinterpret_cast<HWND>(pfx::Request(app, REQ_OPEN_WINDOW_NAMED, reinterpret_cast<LPARAM>(&open)));
    if (!window)
        return nullptr;
    Tool().slotShown[slot] = true;
    CorImgControl(image, COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    const SpectrumRecord* record = RecordOf(image);
    if (sourceWindow && record) {
        char source[101] = {};
        WindowTextRequest read {sourceWindow, source, 100, 0};
        if (!pfx::Request(app, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&read)))
            source[0] = '\0';
        source[100] = '\0';
        char title[REQ_TEXT_BUFFER_SIZE] = {};
        std::snprintf(title, sizeof title, "FFT%d%s-%s", DocIdOf(app, window) + 1,
            Text(record->kind == kPhase ? kStrPhase : kStrMagnitude).c_str(), source);
        WindowTextRequest write {window, title, static_cast<int32_t>(sizeof title), 1};
        pfx::Request(app, REQ_WINDOW_TEXT, reinterpret_cast<LPARAM>(&write));
    }
    return window;
}

// Attaches one frame of a spectrum: the first frame becomes the slot image
// with its record, later frames are appended to it (and their partner's
// frame to its partner, except for a pair of shown images).  True when the
// image (and partner) are taken over; false leaves both with the caller.
bool attachFrame(const Attach& a)
{
    ToolState& t = Tool();
    if (t.slot[a.slot] < 0) {
        SpectrumRecord* record = NewRecord(t.options);
        if (!record)
            return false;
        record->kind = a.kind;
        record->floatData = a.floatData;
        record->partner = a.partner;
        record->sourceWindow = a.sourceWindow;
        record->outputWindow = a.sourceWindow;
        record->sourceType = a.sourceType;
        record->area = a.area;
        record->mainWindow = t.app;
        if (!AttachRecord(a.image, record)) {
            FreeRecord(record);
            return false;
        }
        t.slot[a.slot] = a.image;
        return true;
    }
    SpectrumRecord* record = RecordOf(t.slot[a.slot]);
    if (!record)
        return false;
    if (a.displayKind != kBoth) {
        if (record->partner < 0 || CorImgCopyFrames(record->partner, a.partner, 0, 1, -1) < 0)
            return false;
    }
    if (CorImgCopyFrames(t.slot[a.slot], a.image, 0, 1, -1) < 0) {
        if (a.displayKind != kBoth) // the partner's frame goes again
            CorImgControl(record->partner, COR_CTL_DELETE_FRAMES, FrameCountOf(record->partner) - 1, 1, nullptr);
        return false;
    }
    if (a.displayKind != kBoth)
        CorImgFree(a.partner);
    CorImgFree(a.image);
    return true;
}

// Attaches and, after the last frame, opens the slot's window: the window,
// 1 for a frame before the last, or 0 (the images stay with the caller
// when they were not taken over; a slot without its window is discarded
// by the caller).
LRESULT attachSpectrum(HWND app, const Attach& a, bool* taken)
{
    *taken = attachFrame(a);
    if (!*taken)
        return 0;
    if (a.frame + 1 < Tool().frameCount)
        return 1;
    const HWND window = openSlotWindow(app, a.slot, a.sourceWindow);
    return reinterpret_cast<LRESULT>(window);
}

struct Show {
    int displayKind;
    int floatData;
    HWND sourceWindow;
    RECT area;
    int sourceType;
    CORIMG data = -1;      // Fourier data, or
    CORIMG magnitude = -1; // a ready-made pair
    CORIMG phase = -1;
    int frame = 0;
};

// Shows one frame of a spectrum: 0 on failure (the images made here are
// freed; Fourier data given stays with the caller unless it became the
// partner), else the window (last frame) or 1.  *dataTaken tells whether
// the Fourier data now belongs to the spectrum.
LRESULT showSpectrum(HWND app, const Show& s, bool* dataTaken)
{
    ToolState& t = Tool();
    const SpectrumRecord& o = t.options;
    *dataTaken = false;
    int displayKind = s.displayKind;
    const std::string showing = Text(kStrShowing);
    ProgressRecord progress {t.progress, showing.c_str()};
    CORIMG primary = -1, other = -1;
    int k = displayKind == kPhase ? kPhase : kMagnitude;
    bool floating = s.floatData != 0;
    if (s.data >= 0) {
        if (!floating && displayKind == kBoth)
            displayKind = kMagnitude;
        int flags = k;
        if (!floating && o.logScale)
            flags |= OPXFFT_LOG;
        if (displayKind == kMagnitude && s.sourceType == IMC_FLOAT && !floating)
            flags |= OPXFFT_FLOATSOURCE;
        primary = OpxFftInverse(
            s.data, floating ? OPXFFT_FLOAT : OPXFFT_DISPLAY, flags, floating ? 1.0 : o.gain, &progress);
        if (primary < 0)
            return 0;
        if (k == kMagnitude)
            scaleMagnitude(primary, o.gain);
        if (!floating) {
            bool taken = false;
            const LRESULT r = attachSpectrum(app,
                {primary, k, 0, s.data, s.sourceWindow, s.sourceType, s.area, s.frame, kMagnitudeSlot, displayKind},
                &taken);
            if (!taken)
                CorImgFree(primary);
            *dataTaken = taken;
            return r;
        }
        other = OpxFftInverse(s.data, OPXFFT_FLOAT, k == kPhase ? OPXFFT_MAGNITUDE : OPXFFT_PHASE, 1.0, &progress);
        if (other < 0) {
            CorImgFree(primary);
            return 0;
        }
        if (k == kPhase)
            scaleMagnitude(other, o.gain);
    } else {
        floating = true;
        primary = displayKind == kPhase ? s.phase : s.magnitude;
        other = displayKind == kPhase ? s.magnitude : s.phase;
        if (displayKind == kPhase)
            scaleMagnitude(s.magnitude, o.gain);
    }
    // A pair: with both shown, the phase window first.
    if (displayKind == kBoth) {
        bool taken = false;
        const LRESULT r = attachSpectrum(app,
            {other, kPhase, 1, primary, s.sourceWindow, s.sourceType, s.area, s.frame, kPhaseSlot, displayKind},
            &taken);
        if (r == 0) {
            if (!taken) {
                CorImgFree(primary);
                CorImgFree(other);
            } else if (t.slot[kPhaseSlot] != other) {
                CorImgFree(primary); // appended phase frame: the magnitude frame is still ours
            }
            return 0;
        }
    }
    bool taken = false;
    const LRESULT r = attachSpectrum(app,
        {primary, k, 1, other, s.sourceWindow, s.sourceType, s.area, s.frame, kMagnitudeSlot, displayKind}, &taken);
    if (!taken) {
        if (displayKind != kBoth) {
            CorImgFree(primary);
            CorImgFree(other);
        } else if (const SpectrumRecord* phase = RecordOf(t.slot[kPhaseSlot]); !phase || phase->partner != primary) {
            // The other image of a pair belongs to the phase slot by now;
            // on the first frame so does this one, as its partner.
            CorImgFree(primary);
        }
    }
    return r;
}

const char* forwardConstant(const SpectrumRecord& o)
{
    if (o.displayKind == kBoth)
        return "5";
    if (o.displayKind == kPhase)
        return o.floatData ? "FFT_PHASE32" : "FFT_PHASE";
    return o.floatData ? "FFT_SPECTRUM32" : "FFT_SPECTRUM";
}

bool pairable(CORIMG image)
{
    int w = 0, h = 0;
    return ImageType(image) == IMC_FLOAT && ImageSize(image, &w, &h) && PowerOfTwo(w) && PowerOfTwo(h);
}

} // namespace

int Forward(HWND app)
{
    ToolState& t = Tool();
    const HWND window = ActiveWindow(app);
    const CORIMG image = WindowImage(app, window);
    if (!window || image < 0)
        return -6;
    const RECT rect = AoiRect(app, window);
    const Frames frames = FramesOf(image);
    clearSlots();
    t.frameCount = frames.count;
    const SpectrumRecord o = t.options;
    RECT area {0, 0, 0, 0};
    int sourceType = ImageType(image);
    LRESULT last = 0;
    const std::string forward = Text(kStrForward);
    for (int i = 0; i < frames.count; ++i) {
        CORAREA source = CorImgOpenFrameArea(image, COR_ACCESS_READ, &rect, frames.first + i);
        if (!source) {
            discardSlots();
            return -7;
        }
        WORD size[2] = {};
        CorImgAreaInfo(source, COR_CTL_AREA_SIZE, 0, 0, size);
        if (i == 0)
            area = RECT {0, 0, size[0] - 1, size[1] - 1};
        CORIMG padded = -1;
        if (!PowerOfTwo(size[0]) || !PowerOfTwo(size[1])) {
            padded = OpxFftPad(source, 1);
            if (padded >= 0) {
                CorImgCloseArea(source);
                source = CorImgOpenArea(padded, COR_ACCESS_READ, nullptr);
                if (!source) {
                    CorImgFree(padded);
                    discardSlots();
                    return -8;
                }
            }
        }
        ProgressRecord progress {t.progress, forward.c_str()};
        const CORIMG data = OpxFftForward(source, o.halfPlane, &progress);
        CorImgCloseArea(source);
        if (padded >= 0)
            CorImgFree(padded);
        if (data < 0) {
            discardSlots();
            return -8;
        }
        bool taken = false;
        Show show {o.displayKind, o.floatData, window, area, sourceType};
        show.data = data;
        show.frame = i;
        last = showSpectrum(app, show, &taken);
        if (!taken)
            CorImgFree(data);
        if (last == 0) {
            discardSlots();
            return -8;
        }
    }
    clearSlots();
    char statement[64];
    std::snprintf(statement, sizeof statement, "VtFftForward(%s, %d)", forwardConstant(o), o.halfPlane ? 0 : 1);
    pfx::Record(app, statement);
    return DocIdOf(app, reinterpret_cast<HWND>(last));
}

int Load(HWND app, const std::string& path)
{
    ToolState& t = Tool();
    SpectrumRecord read = t.options;
    read.partner = -1;
    const CORIMG image = LoadData(app, read, path);
    clearSlots();
    t.frameCount = 1;
    LRESULT last = 0;
    bool failed = image < 0;
    if (image >= 0) {
        const int frames = std::max(FrameCountOf(image), 1);
        t.frameCount = frames;
        for (int i = 0; i < frames && !failed; ++i) {
            const CORIMG data = CopyFrame(image, i);
            const CORIMG partner = read.partner >= 0 ? CopyFrame(read.partner, i) : -1;
            if (data < 0 || (read.partner >= 0 && partner < 0)) {
                CorImgFree(data);
                CorImgFree(partner);
                failed = true;
                break;
            }
            Show show {
                t.options.displayKind, partner >= 0 ? 1 : t.options.floatData, nullptr, read.area, read.sourceType};
            show.frame = i;
            bool taken = false;
            if (partner >= 0) {
                show.magnitude = data;
                show.phase = partner;
                last = showSpectrum(app, show, &taken); // frees the pair on failure
            } else {
                show.data = data;
                last = showSpectrum(app, show, &taken);
                if (!taken)
                    CorImgFree(data);
            }
            failed = last == 0;
        }
        if (failed)
            discardSlots();
        clearSlots();
        CorImgFree(image);
        if (read.partner >= 0)
            CorImgFree(read.partner);
    }
    pfx::Record(app, "VtFftLoad(" + KsBasicQuote(path) + ")");
    if (t.dialog)
        UpdateControls();
    if (failed)
        return -1;
    return DocIdOf(app, reinterpret_cast<HWND>(last));
}

int Tag(HWND app, int partnerDoc, int kind, int sourceType)
{
    const HWND window = ActiveWindow(app);
    const CORIMG image = WindowImage(app, window);
    if (!window || image < 0)
        return -2;
    if (RecordOf(image))
        return -9;
    if (!pairable(image))
        return -7;
    const HWND other = reinterpret_cast<HWND>(pfx::Request(app, REQ_WINDOW_BY_DOC_ID, static_cast<LPARAM>(partnerDoc)));
    const CORIMG partner = WindowImage(app, other);
    if (!other || partner < 0)
        return -2;
    if (!pairable(partner))
        return -7;
    if (RecordOf(partner))
        return -9;
    // A pair is two images of one size, one of each kind, of a type an
    // image can have.
    int w = 0, h = 0, pw = 0, ph = 0;
    ImageSize(image, &w, &h);
    ImageSize(partner, &pw, &ph);
    if (partner == image || w != pw || h != ph || (kind != kPhase && kind != kMagnitude) || sourceType < 0
        || sourceType > IMC_RGB48 || sourceType == 7)
        return -7;
    SpectrumRecord* first = NewRecord(Tool().options);
    if (!first)
        return -8;
    first->kind = kind;
    first->floatData = 1;
    first->partner = partner;
    first->sourceWindow = nullptr;
    first->outputWindow = nullptr;
    first->sourceType = sourceType;
    CorImgControl(image, COR_CTL_RECT, 0, 0, &first->area);
    first->mainWindow = app;
    first->gain = 1.0;
    first->floatOutput = 0;
    SpectrumRecord* second = NewRecord(*first);
    if (!second || !AttachRecord(image, first)) {
        FreeRecord(first);
        FreeRecord(second);
        return -8;
    }
    second->kind = kind == kMagnitude ? kPhase : kMagnitude;
    second->partner = image;
    if (!AttachRecord(partner, second)) {
        DetachRecord(image);
        FreeRecord(first);
        FreeRecord(second);
        return -8;
    }
    Tool().options.mainWindow = app;
    if (Tool().dialog)
        UpdateControls();
    return 0;
}

SpectrumRecord* ActiveSpectrum(HWND app, CORIMG* image)
{
    const CORIMG shown = WindowImage(app, ActiveWindow(app));
    if (image)
        *image = shown;
    SpectrumRecord* record = RecordOf(shown);
    return record && (record->kind == kPhase || record->kind == kMagnitude) ? record : nullptr;
}

bool SpectrumSize(const SpectrumRecord& record, int* width, int* height)
{
    if (record.partner < 0)
        return false;
    if (record.floatData)
        return ImageSize(record.partner, width, height);
    int stored = 0;
    return OpxFftGetSize(record.partner, width, height, &stored) == 0 && *width > 0 && *height > 0;
}

void ReleaseSpectrum(HWND app, CORIMG image)
{
    SpectrumRecord* record = RecordOf(image);
    if (!record)
        return;
    ResetPattern(record);
    const CORIMG partner = record->partner;
    if (partner >= 0) {
        // A partner shown in a window of its own stays there: when it names
        // the closing image, it gets a copy of it, so that it keeps its data.
        if (Shown(app, partner)) {
            SpectrumRecord* other = RecordOf(partner);
            if (other && other->partner == image) {
                const CORIMG copy = CopyImage(image);
                other->partner = copy >= 0 ? copy : -1;
            }
        } else {
            CorImgFree(partner);
        }
    }
    DetachRecord(image);
    FreeRecord(record);
}

void OpenToolWindow(HWND app)
{
    ToolState& t = Tool();
    t.app = app;
    t.options.mainWindow = app;
    if (t.dialog && IsWindow(t.dialog)) {
        SetActiveWindow(t.dialog);
        return;
    }
    t.dialog = nullptr;
    EnableWindow(app, FALSE);
    const HWND dialog = CreateToolWindow(app);
    if (dialog && !t.dialog)
        t.dialog = dialog;
    if (t.dialog) {
        UpdateFrame();
        pfx::Record(app, "VtFftShow(1)", MACRO_KIND_CONFIRM);
    }
    EnableWindow(app, TRUE);
}

} // namespace fft
