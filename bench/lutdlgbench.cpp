// lutdlgbench: a drag of the contrast dialog's contrast control over a
// 2048 x 2048 image window, in the headless backend, one thread.  Each
// step is what one move of the control's thumb does: the control's
// "value moving" notification to the dialog (the display record written,
// the image core's display rebuilt, the window asked to redraw, the
// value texts and the response graph), then the image window repainted
// whole (at 50 %, so that every pixel of the image is drawn through the
// new display table) and the dialog.  For an 8-bit and a 16-bit grey
// image: the first step on its own (cold), the median, min and max of the
// next 49, beside the floor of the window's repaint alone (nothing
// changed).  The target: every step under 30 ms.
//
// Then the same for the pseudo-colour dialog's division editor: the end of
// division 4 of 8 dragged along the range control, each step what one move
// of its handle does (the boundary stored and the others repaired, the
// pseudo-colour table rebuilt, the division bar of the pseudo-colour
// dialog repainted), then the image window repainted whole through the new
// table.
//
//   lutdlgbench [steps]   (default 50)
#include "bench_setup.h"
#include "bench_stats.h"
#include "vtimg/threadpool.h"
#include "vtmcall32_commands.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winuser.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using benchstats::Clock;

constexpr int kSide = 2048;
constexpr int kEditor = 1003, kApply = 1023, kContrast = 1014;
constexpr int kThumbMoved = 2; // the slider's notification while its thumb is dragged
constexpr UINT kSetValue = 1030;

std::string shown(const std::vector<double>& t)
{
    return benchstats::show(benchstats::figureOf(t), 3);
}

CORIMG makeImage(int type)
{
    const CORIMG image = CorImgCreate(kSide, kSide, type, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    for (int y = 0; y < kSide; ++y) {
        void* row = CorImgGetRowPtr(area, y);
        for (int x = 0; x < kSide; ++x) {
            const int v = (x + y) % kSide;
            if (type == IMC_GRAY)
                static_cast<BYTE*>(row)[x] = static_cast<BYTE>(v / 8);
            else
                static_cast<WORD*>(row)[x] = static_cast<WORD>(v * 32);
        }
    }
    CorImgCloseArea(area);
    return image;
}

HWND findDialog()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            if (GetDlgItem(window, kEditor) && GetDlgItem(window, kApply)) {
                *reinterpret_cast<HWND*>(data) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The pseudo-colour dialogs (their captions, controls and notifications).
constexpr const char* kPcCaption = "擬似ｶﾗｰ";
constexpr const char* kPcEditorCaption = "区分の編集";
constexpr int kPcCount = 124, kPcEditDivision = 129, kPeRange = 444;
constexpr int kPseudoColourCommand = 201;
constexpr UINT kFieldSetValue = 1030, kRangeSetEnd = 1038;
constexpr int kFieldEditEnd = 6, kRangeEndMoved = 8;

struct Result {
    double cold = 0;
    std::vector<double> warm, floor;
    bool ok = false;
    long shownW = 0, shownH = 0;

    // The time of step i: the first cold, the others warm.
    void take(int i, double ms)
    {
        if (i == 0)
            cold = ms;
        else
            warm.push_back(ms);
    }
};

// The image in a window of its own whose view shows it at 50 % in a
// display area of half its side; the area's size in `r`.  Null, said on
// standard error, without a window.
HWND openMeasuredView(CORIMG image, Result& r)
{
    HWND view = image >= 0 ? OpenImageWindow(nullptr, image, nullptr, 0) : nullptr;
    const ImageWindowRecord* record = view ? GetImageWindowRecord(view) : nullptr;
    if (!record) {
        std::fprintf(stderr, "lutdlgbench: no image window\n");
        return nullptr;
    }
    benchkit::sizeViewTo(view, *record, -2, kSide / 2, kSide / 2);
    benchkit::pump();
    r.shownW = record->displayRect.right - record->displayRect.left;
    r.shownH = record->displayRect.bottom - record->displayRect.top;
    UpdateWindow(view);
    return view;
}

// What the steps of a drag leave on the window: how many left it
// unpainted, and how many showed the watched pixel as the step before.
struct PaintWatch {
    PaintWatch(HWND window, int px, int py)
        : view(window)
        , x(px)
        , y(py)
        , last(pixel())
    {
    }
    COLORREF pixel() const
    {
        HDC dc = GetDC(view);
        const COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(view, dc);
        return c;
    }
    // After a step: the window painted, and its pixel.
    void step()
    {
        RECT left {};
        unpainted += GetUpdateRect(view, &left, FALSE) ? 1 : 0;
        const COLORREF now = pixel();
        samePixels += now == last ? 1 : 0;
        last = now;
    }

    HWND view;
    int x, y;
    COLORREF last;
    int unpainted = 0, samePixels = 0;
};

// The floor: the window repainted whole with nothing changed, `steps` times.
void timeFloor(HWND view, int steps, Result& r)
{
    for (int i = 0; i < steps; ++i) {
        const auto a = Clock::now();
        InvalidateRect(view, nullptr, FALSE);
        UpdateWindow(view);
        r.floor.push_back(benchkit::msSince(a));
    }
}

Result measure(HWND frame, InterfaceFunctionProc entry, HMODULE tool, int type, int steps)
{
    Result r;
    const CORIMG image = makeImage(type);
    HWND view = openMeasuredView(image, r);
    if (!view)
        return r;
    entry(tool, frame, 0, 0, 0, 0, nullptr);
    benchkit::pump();
    HWND dialog = findDialog();
    HWND slider = dialog ? GetDlgItem(dialog, kContrast) : nullptr;
    if (!slider) {
        std::fprintf(stderr, "lutdlgbench: no contrast dialog\n");
        return r;
    }
    UpdateWindow(dialog);
    COR_DISPLAY_RECORD* display = nullptr;
    CorImgControl(image, COR_CTL_DISPLAY_RECORD, 0, 0, &display);
    int wrong = 0;
    // A pixel of the window's middle: its colour follows the contrast.
    PaintWatch watch(view, static_cast<int>(r.shownW / 2 + 37), static_cast<int>(r.shownH / 3));
    for (int i = 0; i < steps; ++i) {
        // The thumb goes up and down the control (its minimum is at the
        // top: slider value s is contrast 90 - s).
        const int contrast = 10 + (i * 7) % 80;
        double s = 90 - contrast;
        const auto a = Clock::now();
        SendMessage(slider, kSetValue, 0, reinterpret_cast<LPARAM>(&s));
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kContrast, kThumbMoved), reinterpret_cast<LPARAM>(slider));
        benchkit::pump();
        UpdateWindow(view);
        UpdateWindow(dialog);
        r.take(i, benchkit::msSince(a));
        wrong += !display || display->contrast != contrast ? 1 : 0;
        watch.step();
    }
    const int unpainted = watch.unpainted, samePixels = watch.samePixels;
    timeFloor(view, steps, r);
    if (wrong || unpainted || samePixels == steps)
        std::fprintf(stderr,
            "lutdlgbench: %d steps left another contrast, %d the window unpainted, %d of %d showed the same pixel\n",
            wrong, unpainted, samePixels, steps);
    r.ok = wrong == 0 && unpainted == 0 && samePixels < steps;
    DestroyWindow(dialog);
    benchkit::pump();
    VtDocClose(view);
    benchkit::pump();
    return r;
}

std::string captionOf(HWND window)
{
    char text[64] = {};
    GetWindowText(window, text, sizeof text);
    return text;
}

// The end of division 4 of 8 dragged in the division editor over the image
// window of a 2048 x 2048 image at 50 %.
Result measurePseudo(HWND frame, InterfaceFunctionProc entry, HMODULE tool, int type, int steps)
{
    Result r;
    const CORIMG image = makeImage(type);
    HWND view = openMeasuredView(image, r);
    if (!view)
        return r;
    int edited = 0;
    // Level 120 of the 8-bit image ((x + y) / 8 = 120), 7680 of the
    // 16-bit one: inside division 4's reach as its end moves.
    PaintWatch watch(view, 480, 0);
    HWND pseudoDialog = nullptr;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        const std::string caption = captionOf(dialog);
        if (caption == kPcCaption) {
            pseudoDialog = dialog;
            double eight = 8;
            SendDlgItemMessage(dialog, kPcCount, kFieldSetValue, 0, reinterpret_cast<LPARAM>(&eight));
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPcCount, kFieldEditEnd),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, kPcCount)));
            // Division 4 of the editor: its number set before it opens.
            benchkit::pump();
            UpdateWindow(view);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPcEditDivision, BN_CLICKED), 0);
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        } else if (caption == kPcEditorCaption) {
            ++edited;
            HWND number = GetDlgItem(dialog, 440);
            double four = 4;
            SendMessage(number, kFieldSetValue, 0, reinterpret_cast<LPARAM>(&four));
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(440, kFieldEditEnd), reinterpret_cast<LPARAM>(number));
            HWND slider = GetDlgItem(dialog, kPeRange);
            watch.last = watch.pixel();
            for (int i = 0; i < steps; ++i) {
                // The end goes up and down between levels 100 and 250.
                double end = 100 + (i * 37) % 150;
                const auto a = Clock::now();
                SendMessage(slider, kRangeSetEnd, 0, reinterpret_cast<LPARAM>(&end));
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kPeRange, kRangeEndMoved), reinterpret_cast<LPARAM>(slider));
                benchkit::pump();
                UpdateWindow(view);
                UpdateWindow(dialog);
                if (pseudoDialog)
                    UpdateWindow(pseudoDialog);
                r.take(i, benchkit::msSince(a));
                watch.step();
            }
            SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
    entry(tool, frame, 0, 0, 0, kPseudoColourCommand, nullptr);
    vtsys::harness::setDialogResponder(nullptr);
    benchkit::pump();
    timeFloor(view, steps, r);
    const int unpainted = watch.unpainted, samePixels = watch.samePixels;
    if (edited != 1 || unpainted || samePixels == steps)
        std::fprintf(stderr,
            "lutdlgbench: the division editor ran %d times, %d steps left the window unpainted, %d "
            "the pixel unchanged\n",
            edited, unpainted, samePixels);
    r.ok = edited == 1 && unpainted == 0 && samePixels < steps;
    VtDocClose(view);
    benchkit::pump();
    return r;
}

// A line of the figures of an image of `type`; `ok` and `fast` kept true
// while every run checked out and every step took under 30 ms.
void printRow(const Result& r, int type, bool& ok, bool& fast)
{
    ok = ok && r.ok;
    const double worst = std::max(r.cold, r.warm.empty() ? 0.0 : benchstats::figureOf(r.warm).max);
    fast = fast && worst < 30.0;
    char what[64];
    std::snprintf(
        what, sizeof what, "%s, view %ld x %ld", type == IMC_GRAY ? "8-bit grey" : "16-bit grey", r.shownW, r.shownH);
    std::printf("  %-34s %10.3f  %-28s %s\n", what, r.cold, shown(r.warm).c_str(), shown(r.floor).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    const int steps = argc > 1 ? std::max(2, std::atoi(argv[1])) : 50;
    vtimg::setPoolThreads(1);
    benchkit::PrivateRoot root;
    HWND frame = benchkit::openBenchProgram("lutdlgbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
    if (!frame)
        return 1;
    const benchkit::RecordingMacros macros(frame);
    const benchkit::ToolEntry lut = benchkit::loadToolEntry("lutdlgbench", "VTLUT32", "the contrast tool");
    HMODULE tool = lut.module;
    auto entry = lut.entry;
    if (!entry)
        return 1;
    const double load = benchstats::loadAverage();
    std::printf("lutdlgbench: contrast dragged over a %d x %d image window at 50 %%, %d steps, threads %d, load %.2f\n",
        kSide, kSide, steps, vtimg::poolThreads(), load);
    std::printf("  %-34s %10s  %-28s %s\n", "", "cold", "next steps: median (min-max)", "floor: repaint alone");
    bool ok = true, fast = true;
    for (int type : {IMC_GRAY, IMC_GRAY16}) {
        printRow(measure(frame, entry, tool, type, steps), type, ok, fast);
    }
    std::printf("lutdlgbench: pseudo-colour division 4 of 8 dragged in the division editor over the same windows\n");
    for (int type : {IMC_GRAY, IMC_GRAY16}) {
        printRow(measurePseudo(frame, entry, tool, type, steps), type, ok, fast);
    }
    std::printf("  every step under 30 ms: %s\n", fast ? "yes" : "no");
    if (IsWindow(frame))
        delete appfw::Window::fromHandle(frame);
    SetMainWindow(nullptr);
    return !ok ? 1 : fast ? 0 : 2;
}
