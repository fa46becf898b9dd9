// pastedragbench: one drag step of a 2048 x 2048 24-bit colour paste over a
// 2048 x 2048 24-bit colour image window at zoom 100, blend preview on at
// 50 %, through the real placement: the source is copied to the clipboard
// from its own window (CopyImageToClipboard), the paste is started as the
// Paste command starts it (PreparePasteImage), the left button goes down
// in the paste rectangle, and a step is one mouse move with the button
// down, posted to the view as the system posts it and handled (the view,
// the frame library, the placement's client procedure) until the preview
// is drawn at the new place and the queue is empty.  The moves go 8 pixels
// right and back in turn.  Beside it, in the same run and the same rounds:
//   DrawBlendedPreview   the merge library's preview of the same part
//                        alone, into the view's context
//   floor, rows          the source rows drawn as they are through the
//                        display line object (the preview's least work)
//   floor, one blit      one BitBlt of a bitmap of the paste rectangle's
//                        size into the view's context
//   outline off and on   the paste rectangle's outline hidden and shown
//                        through the frame library (a drag step draws it
//                        four times: off and on as the frame moves, off and
//                        on around the preview)
// "cold" is the first step after the placement started (and the first
// run of each floor).  Each figure is the median of the warm rounds with
// the fastest and the slowest beside it.
//
//   pastedragbench [rounds]   rounds (default 15)
//
// Runs in the headless backend: the window's surface is the end of the
// drawing path.
#include "bench_setup.h"
#include "bench_stats.h"

#include "model/clipboard_image.h"
#include "model/imagewin.h"
#include "model/paste_merge.h"
#include "ui/paste_place.h"
#include "vtfrmwk.h"
#include "vtimg/threadpool.h"
#include "vtutil/display.h"

#include <vtsys/harness.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace benchkit;

constexpr int kSide = 2048;
constexpr int kPercent = 50;
constexpr int kStep = 8; // window pixels a move goes right and back

CORIMG colourImage(int seed)
{
    const CORIMG image = CorImgCreate(kSide, kSide, IMC_RGB, 0);
    if (image < 0)
        return image;
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    const LONG rowBytes = CorImgLineBytes(kSide, IMC_RGB);
    for (int y = 0; y < kSide; ++y) {
        auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
        for (LONG i = 0; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>((i * 7 + y * 13 + seed * 101) & 0xFF);
    }
    CorImgCloseArea(area);
    return image;
}

void line(const char* name, const benchstats::Figure& f, const benchstats::Figure* floor)
{
    std::printf("  %-38s %s ms  cold %.2f ms", name, benchstats::show(f).c_str(), f.cold);
    if (floor)
        std::printf("  %s the floor", benchstats::ratio(f, *floor).c_str());
    std::printf("\n");
}

class Bench {
public:
    explicit Bench(int rounds)
        : m_rounds(rounds)
    {
    }

    bool setUp(const PrivateRoot& root)
    {
        vtsys::harness::setScreenSize(kSide + 600, kSide + 600);
        m_frame = openBenchProgram("pastedragbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, root);
        if (!m_frame)
            return false;
        programSettings().pasteOptions = PasteOptions {};
        PasteOptions& o = programSettings().pasteOptions;
        o.blendPreview = 1;
        o.sourcePercent = kPercent;
        o.applyType = PST_APPLY_ALL;
        if (OpenClipboard(m_frame)) {
            EmptyClipboard();
            CloseClipboard();
        }
        m_sourceView = OpenImageWindow(nullptr, colourImage(2), "source", 0);
        if (!m_sourceView || CopyImageToClipboard(GetImageWindowRecord(m_sourceView), false, false) != 1) {
            std::fprintf(stderr, "pastedragbench: the source cannot be copied\n");
            return false;
        }
        m_view = OpenImageWindow(nullptr, colourImage(1), "target", 0);
        m_record = m_view ? GetImageWindowRecord(m_view) : nullptr;
        if (!m_record || GetActiveImageWindow() != m_view)
            return false;
        sizeViewTo(m_view, *m_record, 1, kSide, kSide);
        ScrollImageWindow(m_view, 0, 0, 1);
        InvalidateRect(m_view, nullptr, FALSE);
        UpdateWindow(m_view);
        pump();
        return true;
    }

    void tearDown()
    {
        CancelPaste();
        if (m_view)
            VtDocClose(m_view);
        if (m_sourceView)
            VtDocClose(m_sourceView);
        if (IsWindow(m_frame))
            delete appfw::Window::fromHandle(m_frame);
        SetMainWindow(nullptr);
        pump();
    }

    int run()
    {
        const RECT& d = m_record->displayRect;
        std::printf("pastedragbench: %d x %d 24-bit colour paste onto a %d x %d 24-bit colour window, zoom 100, "
                    "blend preview at %d %% (all pixels), view %d x %d, %d rounds\n",
            kSide, kSide, kSide, kSide, kPercent, int(d.right - d.left), int(d.bottom - d.top), m_rounds);
        std::printf("  threads: %d in the image pool, %ld cpus online; the preview is drawn on the calling thread\n",
            vtimg::poolThreads(), sysconf(_SC_NPROCESSORS_ONLN));

        const int slot = PreparePasteImage(m_record, false, "Paste");
        if (slot < 0) {
            std::fprintf(stderr, "pastedragbench: the paste cannot be started\n");
            return 1;
        }
        pump();
        RECT start {};
        VtFrmGetRect(m_view, &start);
        // The button goes down inside the paste rectangle.
        const int x0 = 100, y0 = 100;
        vtsys::harness::mouseDown(m_view, x0, y0);
        vtsys::harness::pumpPending();

        int moves = 0, misplaced = 0;
        auto step = [&] {
            const int dx = (moves++ % 2 == 0) ? kStep : 0;
            vtsys::harness::mouseMove(m_view, x0 + dx, y0, MK_LBUTTON);
            vtsys::harness::pumpPending();
            misplaced += Placement().lastPreviewRect.left != start.left + dx;
        };

        // The library's preview alone, of the same part, into a context of
        // the view of its own.
        HDC dc = GetDC(m_view);
        const CORIMG source = Placement().source;
        PasteRendering rendering;
        if (source < 0 || PreparePasteRendering(rendering, m_record, dc, source, programSettings().pasteOptions) != 0) {
            std::fprintf(stderr, "pastedragbench: the preview cannot be prepared\n");
            return 1;
        }
        const RECT part {0, 0, kSide - 1, kSide - 1};
        const RECT window {0, 0, kSide, kSide};
        int failures = 0;
        auto library = [&] {
            failures += DrawBlendedPreview(
                            rendering, m_record, source, programSettings().pasteOptions, part, window, part, true)
                != 0;
        };
        DisplayLineHandle plain = DisplayLineFactorOpen(dc, IMC_RGB, kSide, 0, 0, kSide, kSide, nullptr, nullptr, 1);
        auto rows = [&] {
            CORAREA s = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
            for (int y = 0; y < kSide; ++y)
                DisplayLineFactor(plain, CorImgGetRowPtr(s, y), y);
            CorImgCloseArea(s);
        };
        HBITMAP bitmap = CreateCompatibleBitmap(dc, kSide, kSide);
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, bitmap);
        auto blit = [&] { BitBlt(dc, 0, 0, kSide, kSide, memory, 0, 0, SRCCOPY); };
        // The paste rectangle's dotted outline taken off and drawn again, as
        // the frame library draws it (inverted, through the view's context).
        auto outline = [&] {
            VtFrmHide(m_view);
            VtFrmShow(m_view);
        };

        const auto f = benchstats::timeInTurn(m_rounds, {step, library, rows, blit, outline});
        line("drag step (mouse move handled)", f[0], &f[2]);
        line("DrawBlendedPreview alone", f[1], &f[2]);
        line("floor, rows drawn as is", f[2], nullptr);
        line("floor, one blit", f[3], nullptr);
        line("outline off and on (VtFrmHide+Show)", f[4], &f[3]);
        std::printf("  drag step / DrawBlendedPreview alone: %s; drag step / one blit: %s\n",
            benchstats::ratio(f[0], f[1]).c_str(), benchstats::ratio(f[0], f[3]).c_str());
        if (misplaced)
            std::printf("  %d of %d steps left the preview elsewhere than the move asked\n", misplaced, moves);

        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(bitmap);
        DisplayLineClose(plain);
        ReleasePasteRendering(rendering);
        ReleaseDC(m_view, dc);
        vtsys::harness::mouseUp(m_view, x0, y0);
        vtsys::harness::pumpPending();
        CancelPaste();
        const bool restored = dragRestores();
        return failures || misplaced || !restored ? 1 : 0;
    }

private:
    // The floors drew over the window: it is painted again, then a
    // placement dragged a few steps and ended must leave it as it was (the
    // saved background follows the preview).
    bool dragRestores()
    {
        InvalidateRect(m_view, nullptr, FALSE);
        UpdateWindow(m_view);
        pump();
        std::vector<uint32_t> before, after;
        int bw = 0, bh = 0, aw = 0, ah = 0;
        vtsys::harness::windowImageBGRA(m_view, before, bw, bh);
        if (PreparePasteImage(m_record, false, "Paste") < 0)
            return false;
        pump();
        vtsys::harness::mouseDown(m_view, 100, 100);
        vtsys::harness::pumpPending();
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            vtsys::harness::mouseMove(m_view, 100 + 5 * i, 100 + 3 * i, MK_LBUTTON);
            vtsys::harness::pumpPending();
        }
        vtsys::harness::mouseUp(m_view, 100 + 5 * steps, 100 + 3 * steps);
        vtsys::harness::pumpPending();
        CancelPaste();
        pump();
        vtsys::harness::windowImageBGRA(m_view, after, aw, ah);
        const bool restored = bw == aw && bh == ah && before == after;
        std::printf("  a placement dragged %d steps and cancelled leaves %s\n", steps,
            restored ? "the window's pixels as they were" : "other pixels in the window");
        return restored;
    }

    int m_rounds;
    HWND m_frame = nullptr;
    HWND m_sourceView = nullptr;
    HWND m_view = nullptr;
    ImageWindowRecord* m_record = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VISTREL_BACKEND", "headless", 0);
    PrivateRoot root;
    Bench bench(rounds);
    int rc = 1;
    if (bench.setUp(root))
        rc = bench.run();
    else
        std::fprintf(stderr, "pastedragbench: the windows cannot be opened\n");
    bench.tearDown();
    return rc;
}
