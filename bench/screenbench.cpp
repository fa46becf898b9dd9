// screenbench: scrolling a 4096 x 4096 16-bit grey image at zoom 1 in an
// image window whose view is 1280 x 800, with the screen backend on Qt's
// offscreen platform.  A step is timed from the scroll message to the end
// of the screen's repaint: the program scrolls the view's surface and draws
// the uncovered strip, then Qt's event loop runs until the top-level
// widget has painted the surface again.  The figure to meet is 16 ms a
// step (one frame at 60 Hz).
//
//   screenbench [steps]   steps per kind (default 50); median and worst
//
// The columns split a step into the program's part (the scroll call, which
// ends with the view's surface up to date) and the screen's part (Qt's
// paint of the widget from the surfaces).
#include "bench_setup.h"

#include "vtdisplay/display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace {

using namespace benchkit;

constexpr double kTargetMs = 16.0;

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
    std::vector<double> total, program, screen;
    int missedPaints = 0;
};

double worst(const std::vector<double>& t)
{
    return t.empty() ? 0.0 : *std::max_element(t.begin(), t.end());
}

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

    // One kind of step, `count` times from `start`.
    Figures run(const std::function<void()>& step, POINT start, int count)
    {
        ScrollImageWindow(m_view, start.x, start.y, 1);
        InvalidateRect(m_view, nullptr, FALSE);
        UpdateWindow(m_view);
        flush();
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
    std::printf("target: a step redrawn on the screen in under %.0f ms\n", kTargetMs);

    HWND view = bench.view();
    auto vert = [view](int code) { return [view, code] { OnVertScroll(view, code, 0, nullptr); }; };
    auto horz = [view](int code) { return [view, code] { OnHorzScroll(view, code, 0, nullptr); }; };
    struct Kind {
        const char* name;
        std::function<void()> step;
        POINT start;
    };
    const Kind kinds[] = {
        {"line down (1 px)", vert(SB_LINEDOWN), {1000, 1000}},
        {"page down (16 px)", vert(SB_PAGEDOWN), {1000, 1000}},
        {"line up (1 px)", vert(SB_LINEUP), {1000, 2000}},
        {"line right (1 px)", horz(SB_LINERIGHT), {1000, 1000}},
        {"page right (16 px)", horz(SB_PAGERIGHT), {1000, 1000}},
        {"pan 64 px down (hand tool)", [view] { ScrollImageWindow(view, 0, -64, 0); }, {1000, 0}},
        {"full repaint (for comparison)",
            [view] {
                InvalidateRect(view, nullptr, FALSE);
                UpdateWindow(view);
            },
            {1000, 1000}},
    };
    std::printf("%-32s %9s %9s %9s %9s %9s\n", "step", "median", "worst", "program", "screen", "target");
    int missed = 0;
    for (const Kind& k : kinds) {
        const Figures f = bench.run(k.step, k.start, count);
        const double m = median(f.total);
        const bool over = m > kTargetMs;
        missed += over;
        std::printf("%-32s %9.2f %9.2f %9.2f %9.2f %9s%s", k.name, m, worst(f.total), median(f.program),
            median(f.screen), over ? "over" : "PASS", worst(f.total) > kTargetMs ? " (worst over)" : "");
        if (f.missedPaints)
            std::printf("  [%d steps without a screen paint]", f.missedPaints);
        std::printf("\n");
    }
    std::printf("times in ms; program: the scroll call; screen: Qt's repaint after it\n");
    if (missed)
        std::printf("%d kind(s) over target\n", missed);
    bench.tearDown();
    return 0;
}
