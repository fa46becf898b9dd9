// screenbench: scrolling a 4096 x 4096 16-bit grey image at zoom 1 in an
// image window whose view is 1280 x 800, with the screen backend on Qt's
// offscreen platform.  A step is timed from the scroll message to the end
// of the screen's repaint: the program scrolls the view's surface and draws
// the uncovered strip, then Qt's event loop runs until the top-level
// widget has painted the surface again.
//
//   screenbench [steps]   steps per kind (default 50); median, min and max
//
// The columns split a step into the program's part (the scroll call, which
// ends with the view's surface up to date) and the screen's part (Qt's
// paint of the widget from the surfaces).  Each step is set beside its
// floor, timed right after it: the move of the rest of the view within a
// surface of the view's size plus a copy of the bytes the step uncovers
// (the whole view for a repaint), and one copy of the view's bytes for the
// screen's paint.
#include "bench_setup.h"
#include "bench_stats.h"

#include "vtdisplay/display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

using namespace benchkit;

// Counts the paints of the top-level widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

struct Figures {
    std::vector<double> total, program, screen, floor;
    int missedPaints = 0;
};

class Bench {
public:
    bool setUp()
    {
        m_frame = createMainFrame("screenbench", WS_OVERLAPPEDWINDOW);
        if (!m_frame)
            return false;
        ShowWindow(m_frame, SW_SHOW);
        resetProgramState();

        const CORIMG image = makeImage();
        if (image < 0)
            return false;
        m_view = OpenImageWindow(nullptr, image, "bench", 0);
        m_record = m_view ? GetImageWindowRecord(m_view) : nullptr;
        if (!m_record)
            return false;
        m_widget = vtdisplay::widgetOf(m_frame);
        if (!m_widget)
            return false;
        m_widget->installEventFilter(&m_counter);
        sizeView(m_view, *m_record, 1);
        flush();
        return true;
    }

    void tearDown()
    {
        if (m_widget)
            m_widget->removeEventFilter(&m_counter);
        if (m_view)
            VtDocClose(m_view);
        if (IsWindow(m_frame))
            delete appfw::Window::fromHandle(m_frame);
        SetMainWindow(nullptr);
        pump();
    }

    int viewWidth() const { return m_record->displayRect.right - m_record->displayRect.left; }
    int viewHeight() const { return m_record->displayRect.bottom - m_record->displayRect.top; }

    // Runs the program's messages and Qt's events until the widget has
    // painted once more (bounded: a step that paints nothing is counted).
    bool flush()
    {
        const int before = m_counter.paints;
        for (int i = 0; i < 50 && m_counter.paints == before; ++i)
            pump();
        return m_counter.paints != before;
    }

    // The least memory work of a step of (dx, dy) view pixels on a surface
    // of the view's size, 4 bytes a pixel (dx and dy both 0: a repaint, the
    // whole view copied in), and the screen's copy of the view.
    void floorStep(int dx, int dy)
    {
        const int w = viewWidth(), h = viewHeight();
        const size_t rowBytes = size_t(w) * 4, viewBytes = rowBytes * size_t(h);
        if (m_surface.size() < viewBytes) {
            m_surface.assign(viewBytes, 0);
            m_exposed.assign(viewBytes, 1);
            m_screen.assign(viewBytes, 0);
        }
        if (dx == 0 && dy == 0) {
            std::memcpy(m_surface.data(), m_exposed.data(), viewBytes);
        } else {
            const size_t keep = size_t(w - dx) * 4, strip = size_t(dx) * 4;
            for (int y = 0; y < h - dy; ++y) {
                std::memmove(m_surface.data() + size_t(y) * rowBytes,
                    m_surface.data() + size_t(y + dy) * rowBytes + strip, keep);
                if (dx)
                    std::memcpy(
                        m_surface.data() + size_t(y) * rowBytes + keep, m_exposed.data() + size_t(y) * strip, strip);
            }
            if (dy)
                std::memcpy(m_surface.data() + size_t(h - dy) * rowBytes, m_exposed.data(), size_t(dy) * rowBytes);
        }
        std::memcpy(m_screen.data(), m_surface.data(), viewBytes);
    }

    // One kind of step of (dx, dy) view pixels, `count` times from `start`.
    Figures run(const std::function<void()>& step, POINT start, int count, int dx, int dy)
    {
        ScrollImageWindow(m_view, start.x, start.y, 1);
        InvalidateRect(m_view, nullptr, FALSE);
        UpdateWindow(m_view);
        flush();
        floorStep(dx, dy);
        Figures f;
        for (int i = 0; i < count; ++i) {
            const auto a = Clock::now();
            step();
            const double program = msSince(a);
            if (!flush())
                ++f.missedPaints;
            const double total = msSince(a);
            f.total.push_back(total);
            f.program.push_back(program);
            f.screen.push_back(total - program);
            f.floor.push_back(benchstats::msOf([&] { floorStep(dx, dy); }));
        }
        return f;
    }

    HWND view() const { return m_view; }

private:
    static void pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    HWND m_frame = nullptr;
    HWND m_view = nullptr;
    ImageWindowRecord* m_record = nullptr;
    QWidget* m_widget = nullptr;
    PaintCounter m_counter;
    std::vector<uint8_t> m_surface, m_exposed, m_screen;
};

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    PrivateRoot root;
    if (root.root.empty()) {
        std::fprintf(stderr, "screenbench: no temporary folder\n");
        return 1;
    }
    // Qt's own runtime folder, private like the others.
    const std::string xdgRuntime = root.folder("xdg-runtime");
    std::filesystem::permissions(xdgRuntime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", xdgRuntime.c_str(), 1);
    // Before anything reaches the system layer: it picks its backend once.
    setenv("VISTREL_BACKEND", "screen", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!vtdisplay::installScreenBackend()) {
        std::fprintf(stderr, "screenbench: Qt could not open the offscreen screen\n");
        return 1;
    }
    Bench bench;
    if (!bench.setUp()) {
        std::fprintf(stderr, "screenbench: could not open the window\n");
        bench.tearDown();
        return 1;
    }
    std::printf("screenbench: %d x %d 16-bit grey, zoom 1, view %d x %d, screen backend (%s), %d steps a kind, "
                "%ld cpus\n",
        kW, kH, bench.viewWidth(), bench.viewHeight(), qgetenv("QT_QPA_PLATFORM").constData(), count,
        sysconf(_SC_NPROCESSORS_ONLN));

    HWND view = bench.view();
    auto vert = [view](int code) { return [view, code] { OnVertScroll(view, code, 0, nullptr); }; };
    auto horz = [view](int code) { return [view, code] { OnHorzScroll(view, code, 0, nullptr); }; };
    struct Kind {
        const char* name;
        std::function<void()> step;
        POINT start;
        int dx, dy; // view pixels the step moves the picture (0, 0: a repaint)
    };
    const Kind kinds[] = {
        {"line down (1 px)", vert(SB_LINEDOWN), {1000, 1000}, 0, 1},
        {"page down (16 px)", vert(SB_PAGEDOWN), {1000, 1000}, 0, 16},
        {"line up (1 px)", vert(SB_LINEUP), {1000, 2000}, 0, 1},
        {"line right (1 px)", horz(SB_LINERIGHT), {1000, 1000}, 1, 0},
        {"page right (16 px)", horz(SB_PAGERIGHT), {1000, 1000}, 16, 0},
        {"pan 64 px down (hand tool)", [view] { ScrollImageWindow(view, 0, -64, 0); }, {1000, 0}, 0, 64},
        // Forward and back in turn, so that the steps stay inside the image.
        {"pan 64 px right and down (hand tool)",
            [view, back = false]() mutable {
                ScrollImageWindow(view, back ? 64 : -64, back ? 64 : -64, 0);
                back = !back;
            },
            {1000, 1000}, 64, 64},
        {"full repaint (for comparison)",
            [view] {
                InvalidateRect(view, nullptr, FALSE);
                UpdateWindow(view);
            },
            {1000, 1000}, 0, 0},
    };
    std::printf("%-38s %28s %9s %9s %28s %8s\n", "step", "total", "program", "screen", "floor", "ratio");
    for (const Kind& k : kinds) {
        const Figures f = bench.run(k.step, k.start, count, k.dx, k.dy);
        const auto total = benchstats::figureOf(f.total), floor = benchstats::figureOf(f.floor);
        std::printf("%-38s %28s %9.3f %9.3f %28s %8s", k.name, benchstats::show(total, 3).c_str(),
            benchstats::figureOf(f.program).median, benchstats::figureOf(f.screen).median,
            benchstats::show(floor, 4).c_str(), benchstats::ratio(total, floor).c_str());
        if (f.missedPaints)
            std::printf("  [%d steps without a screen paint]", f.missedPaints);
        std::printf("\n");
    }
    std::printf("times in ms: total median (min-max) of the steps, program and screen medians; ratio of the "
                "medians of total and floor; one frame at 60 Hz lasts 16.7 ms\n");
    bench.tearDown();
    return 0;
}
