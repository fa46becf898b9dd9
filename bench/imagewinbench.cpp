// imagewinbench: times what a user waits for in an image window, on a
// 4096 x 4096 16-bit grey image kept as TIFF: opening the file, a full
// repaint of a 1280 x 800 view at zoom 1 and -4, and scrolling (line and
// page steps, a hand-pan step, and a whole pass from top to bottom in page
// steps).  Each row is set beside two floors, plain memory copies of the
// bytes the operation must at least move:
//   open    floor: reading the file's bytes into memory plus a copy of the
//           pixels, into buffers kept between runs; alt: the same read, and
//           the copy into newly allocated pixels, first-touch page faults
//           included, as any load into a new image must
//   draw    floor: a copy of the view's output bytes (4 a pixel); alt: that
//           copy plus reading the bytes of every source row the zoom
//           samples (copied into one row buffer that stays in the cache):
//           a reduction reads whole source rows, more than it writes
//   scroll  floor: a copy of the bytes the step exposes; alt: the move of
//           the rest of the view within the window's surface plus that
//           copy, the floor of any scroll by copying
// The target of a row is judged against the floor marked '*': alt for
// opening, reduced drawing and scrolling, the output copy at zoom 1.
//
//   imagewinbench [runs [groups]]   median of `runs` timings per row (default
//                                   9); groups: any of save,open,draw,scroll
//                                   (default all), e.g. to profile one
//
// Runs in the headless backend: the window's surface is the end of the
// drawing path (the screen backend's extra cost is screenbench's subject).
#include "bench_setup.h"
#include "vtfile32.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>

namespace {

using namespace benchkit;

constexpr size_t kPixelBytes = size_t(kW) * kH * 2;

double medianMs(int runs, const std::function<void()>& body)
{
    body(); // warm the caches and page in the buffers
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        const auto a = Clock::now();
        body();
        t.push_back(msSince(a));
    }
    return median(t);
}

// The file's bytes into `bytes`, which keeps its pages between runs: the
// floor counts moving the bytes, not the kernel's page faults.
size_t readFile(const std::string& path, std::vector<char>& bytes)
{
    const size_t size = size_t(std::filesystem::file_size(path));
    if (bytes.size() < size)
        bytes.resize(size);
    const int fd = open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (fd >= 0 && done < size) {
        const ssize_t n = read(fd, bytes.data() + done, size - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    if (fd >= 0)
        close(fd);
    return done;
}

struct Row {
    std::string name;
    double ours = 0, floor = 0, shift = 0; // ms; shift: the second floor (0: none)
    double target = 0;                     // allowed ratio to the judged floor (0: none)
    bool judgeAlt = false;                 // the target is judged against `shift`
};

class Bench {
public:
    explicit Bench(int runs)
        : m_runs(runs)
    {
    }

    bool setUp(const std::string& folder)
    {
        m_frame = createMainFrame("imagewinbench", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        if (!m_frame)
            return false;
        resetProgramState();
        if (InitializeStdFile(m_frame) != 1)
            return false;
        m_plain = folder + "/plain.tif";
        m_lzw = folder + "/lzw.tif";
        m_src.resize(size_t(kViewW) * kViewH * 4 * 2);
        m_dst.resize(m_src.size());
        m_pixels.resize(kPixelBytes);
        m_pixelCopy.resize(kPixelBytes);
        std::memset(m_src.data(), 1, m_src.size());
        std::memset(m_dst.data(), 0, m_dst.size());
        std::memset(m_pixels.data(), 1, m_pixels.size());
        std::memset(m_pixelCopy.data(), 0, m_pixelCopy.size());
        return true;
    }

    void tearDown()
    {
        if (m_view)
            VtDocClose(m_view);
        if (IsWindow(m_frame))
            delete appfw::Window::fromHandle(m_frame);
        SetMainWindow(nullptr);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) { }
    }

    // Saving goes through the program's own save (the image's name and
    // format, as File Save does).
    bool saveFiles(bool timed)
    {
        const CORIMG image = makeImage();
        if (image < 0)
            return false;
        struct File {
            const std::string& path;
            const char* format;
            const char* name;
        };
        for (const File& f :
            {File {m_plain, "tif,0", "save TIFF, uncompressed"}, File {m_lzw, "tif,6", "save TIFF, LZW"}}) {
            CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(f.path.c_str()));
            CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(f.format));
            bool ok = true;
            auto save = [&] { ok = ok && StdFilePut(m_frame, 0, image, nullptr, nullptr) == 0; };
            if (!timed) {
                save();
                if (ok)
                    continue;
            }
            const double ms = timed ? medianMs(std::max(1, m_runs / 3), save) : 0.0;
            if (!ok) {
                std::fprintf(stderr, "imagewinbench: could not save %s\n", f.path.c_str());
                CorImgFree(image);
                return false;
            }
            const double floor = floorMs([&] { std::memcpy(m_pixelCopy.data(), m_pixels.data(), kPixelBytes); });
            m_rows.push_back({f.name, ms, floor, 0, 0, false});
        }
        CorImgFree(image);
        return true;
    }

    void openRows()
    {
        struct File {
            const std::string& path;
            const char* name;
            double target;
        };
        for (const File& f : {File {m_plain, "open TIFF, uncompressed (StdFileLoad)", 2.0},
                 File {m_lzw, "open TIFF, LZW (StdFileLoad)", 0.0}}) {
            const double ms = medianMs(m_runs, [&] {
                const CORIMG image = StdFileLoad(m_frame, f.path.c_str(), nullptr, nullptr);
                if (image >= 0)
                    CorImgFree(image);
                else
                    std::fprintf(stderr, "imagewinbench: StdFileLoad failed (%d)\n", image);
            });
            const double floor = floorMs([&] {
                const size_t got = readFile(f.path, m_fileBytes);
                std::memcpy(m_pixelCopy.data(), m_pixels.data(), kPixelBytes);
                m_sink = m_sink + m_fileBytes[got / 2];
            });
            // A loader's image is new memory: the same read, and the copy
            // into pixels allocated for the run, with the kernel's
            // first-touch faults (the file's bytes may land in a kept
            // buffer: a loader need not allocate for them).
            const double fresh = floorMs([&] {
                const size_t got = readFile(f.path, m_fileBytes);
                std::unique_ptr<uint8_t[]> pixels(new uint8_t[kPixelBytes]);
                std::memcpy(pixels.get(), m_pixels.data(), kPixelBytes);
                m_sink = m_sink + m_fileBytes[got / 2] + pixels[kPixelBytes / 2];
            });
            char name[96];
            std::snprintf(name, sizeof name, "%s, %.1f MB", f.name, double(std::filesystem::file_size(f.path)) / 1e6);
            m_rows.push_back({name, ms, floor, fresh, f.target, true});
        }
    }

    bool openWindow()
    {
        const CORIMG image = StdFileLoad(m_frame, m_plain.c_str(), nullptr, nullptr);
        if (image < 0)
            return false;
        m_view = OpenImageWindow(nullptr, image, "bench", 0);
        if (!m_view)
            return false;
        m_record = GetImageWindowRecord(m_view);
        return m_record != nullptr;
    }

    // The view at `zoom` and its full size, scrolled to the top left and
    // painted.
    void setView(int zoom)
    {
        sizeView(m_view, *m_record, zoom);
        ScrollImageWindow(m_view, 0, 0, 1);
        repaint();
    }

    int viewPixels() const
    {
        const RECT& d = m_record->displayRect;
        return (d.right - d.left) * (d.bottom - d.top);
    }
    int viewWidth() const { return m_record->displayRect.right - m_record->displayRect.left; }
    int viewHeight() const { return m_record->displayRect.bottom - m_record->displayRect.top; }

    void repaint()
    {
        InvalidateRect(m_view, nullptr, FALSE);
        UpdateWindow(m_view);
    }

    // The output copy plus a read of the source rows a view at `zoom`
    // samples: each whole row segment it covers (all `zoom`-fold columns of
    // a reduction), copied into one row buffer that stays in the cache.
    double sourceFloorMs(int zoom)
    {
        const size_t outRow = size_t(viewWidth()) * 4;
        const int step = zoom < 0 ? -zoom : 1;
        const size_t srcRow = std::min(size_t(viewWidth()) * step, size_t(kW)) * 2;
        std::vector<uint8_t> row(srcRow);
        return floorMs([&] {
            for (int y = 0; y < viewHeight(); ++y) {
                std::memcpy(row.data(), m_pixels.data() + size_t(y) * step * kW * 2, srcRow);
                std::memcpy(m_dst.data() + size_t(y) * outRow, m_src.data() + size_t(y) * outRow, outRow);
            }
            m_sink = m_sink + row[srcRow / 2];
        });
    }

    void drawRows()
    {
        for (int zoom : {1, -4}) {
            setView(zoom);
            const size_t bytes = size_t(viewPixels()) * 4;
            const double ms = medianMs(m_runs, [&] { repaint(); });
            const double floor = floorMs([&] { std::memcpy(m_dst.data(), m_src.data(), bytes); });
            const double source = sourceFloorMs(zoom);
            char name[96];
            std::snprintf(name, sizeof name, "repaint %d x %d view, zoom %d", viewWidth(), viewHeight(), zoom);
            m_rows.push_back({name, ms, floor, source, 3.0, zoom < 0});
        }
        // The image part alone, drawn into the view's own DC.
        setView(1);
        HDC dc = GetDC(m_view);
        const RECT d = m_record->displayRect;
        const double ms = medianMs(m_runs, [&] { DrawImageArea(m_record, dc, d.left, d.top, d.right, d.bottom); });
        ReleaseDC(m_view, dc);
        const size_t bytes = size_t(viewPixels()) * 4;
        const double floor = floorMs([&] { std::memcpy(m_dst.data(), m_src.data(), bytes); });
        m_rows.push_back({"DrawImageArea into the view DC, zoom 1", ms, floor, sourceFloorMs(1), 3.0, false});
    }

    // A kind of scroll step and its way back; `pixels` is its size in view
    // pixels (negative: a diagonal step of that size).
    struct Step {
        const char* name;
        std::function<void()> forward, back;
        bool horizontal;
        int pixels;
    };

    void scrollRows()
    {
        setView(1);
        auto vert = [this](int code) { return [this, code] { OnVertScroll(m_view, code, 0, nullptr); }; };
        auto horz = [this](int code) { return [this, code] { OnHorzScroll(m_view, code, 0, nullptr); }; };
        const Step kinds[] = {
            {"scroll line down (OnVertScroll, 1 px)", vert(SB_LINEDOWN), vert(SB_LINEUP), false, 1},
            {"scroll page down (OnVertScroll, 16 px)", vert(SB_PAGEDOWN), vert(SB_PAGEUP), false, 16},
            {"scroll line right (OnHorzScroll, 1 px)", horz(SB_LINERIGHT), horz(SB_LINELEFT), true, 1},
            {"scroll page right (OnHorzScroll, 16 px)", horz(SB_PAGERIGHT), horz(SB_PAGELEFT), true, 16},
            {"pan 64 px down (ScrollImageWindow)", [this] { ScrollImageWindow(m_view, 0, -64, 0); },
                [this] { ScrollImageWindow(m_view, 0, 64, 0); }, false, 64},
            {"pan 64 px right and down (ScrollImageWindow)", [this] { ScrollImageWindow(m_view, -64, -64, 0); },
                [this] { ScrollImageWindow(m_view, 64, 64, 0); }, false, -64},
        };
        const size_t viewBytes = size_t(viewPixels()) * 4;
        for (const Step& s : kinds) {
            ScrollImageWindow(m_view, 1000, 1000, 1);
            repaint();
            // Forward and back in turn, so that the view stays in the
            // middle; both directions are timed.
            std::vector<double> t;
            for (int r = 0; r < 2 * m_runs + 2; ++r) {
                const auto a = Clock::now();
                (r % 2 ? s.back : s.forward)();
                if (r >= 2)
                    t.push_back(msSince(a));
            }
            size_t exposed;
            if (s.pixels < 0) // diagonal: an L of width and height |pixels|
                exposed = size_t(viewWidth() + viewHeight() - -s.pixels) * size_t(-s.pixels) * 4;
            else
                exposed = size_t(s.pixels) * size_t(s.horizontal ? viewHeight() : viewWidth()) * 4;
            const double floor = floorMs([&] { std::memcpy(m_dst.data(), m_src.data(), exposed); });
            const double shift = floorMs([&] {
                std::memmove(m_dst.data(), m_dst.data() + (viewBytes - exposed), viewBytes - exposed);
                std::memcpy(m_dst.data() + (viewBytes - exposed), m_src.data(), exposed);
            });
            m_rows.push_back({s.name, median(t), floor, shift, 3.0, true});
        }

        // Top to bottom in page steps; the first pass warms up.
        int steps = 0;
        std::vector<double> passes;
        for (int r = 0; r <= std::max(1, m_runs / 3); ++r) {
            ScrollImageWindow(m_view, 0, 0, 1);
            repaint();
            steps = 0;
            const auto a = Clock::now();
            while (m_record->originY < m_record->maxOriginY) {
                OnVertScroll(m_view, SB_PAGEDOWN, 0, nullptr);
                ++steps;
            }
            OnVertScroll(m_view, SB_ENDSCROLL, 0, nullptr);
            if (r > 0)
                passes.push_back(msSince(a));
        }
        const size_t exposedAll = size_t(m_record->maxOriginY) * size_t(viewWidth()) * 4;
        const double floor = floorMs([&] {
            for (size_t done = 0; done < exposedAll; done += viewBytes)
                std::memcpy(m_dst.data(), m_src.data(), std::min(viewBytes, exposedAll - done));
        });
        const double shift = floorMs([&] {
            const size_t stepBytes = size_t(16) * size_t(viewWidth()) * 4;
            for (int i = 0; i < steps; ++i) {
                std::memmove(m_dst.data(), m_dst.data() + stepBytes, viewBytes - stepBytes);
                std::memcpy(m_dst.data() + (viewBytes - stepBytes), m_src.data(), stepBytes);
            }
        });
        char name[96];
        std::snprintf(name, sizeof name, "top to bottom in %d page steps", steps);
        m_rows.push_back({name, median(passes), floor, shift, 3.0, true});
    }

    int print() const
    {
        std::printf("%-50s %9s %9s %9s %9s %9s %7s\n", "operation", "ours", "floor", "ratio", "alt", "ratio", "target");
        int missed = 0;
        for (const Row& r : m_rows) {
            const bool alt = r.judgeAlt && r.shift > 0;
            const double ratio = r.ours / (alt ? r.shift : r.floor);
            char target[16] = "-";
            if (r.target > 0)
                std::snprintf(target, sizeof target, "%.1fx", r.target);
            char floorRatio[16], shift[16] = "-", shiftRatio[16] = "-";
            std::snprintf(floorRatio, sizeof floorRatio, "%.1fx%c", r.ours / r.floor, !alt && r.target > 0 ? '*' : ' ');
            if (r.shift > 0) {
                std::snprintf(shift, sizeof shift, "%.3f", r.shift);
                std::snprintf(
                    shiftRatio, sizeof shiftRatio, "%.2fx%c", r.ours / r.shift, alt && r.target > 0 ? '*' : ' ');
            }
            const bool miss = r.target > 0 && ratio > r.target;
            missed += miss;
            std::printf("%-50s %9.3f %9.4f %9s %9s %9s %7s%s\n", r.name.c_str(), r.ours, r.floor, floorRatio, shift,
                shiftRatio, target, r.target > 0 ? (miss ? "  (over target)" : "  PASS") : "");
        }
        if (missed)
            std::printf("%d row(s) over target\n", missed);
        return missed;
    }

private:
    double floorMs(const std::function<void()>& body) { return medianMs(m_runs, body); }

    int m_runs;
    HWND m_frame = nullptr;
    HWND m_view = nullptr;
    ImageWindowRecord* m_record = nullptr;
    std::string m_plain, m_lzw;
    std::vector<uint8_t> m_src, m_dst, m_pixels, m_pixelCopy;
    std::vector<char> m_fileBytes;
    std::vector<Row> m_rows;
    volatile int m_sink = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string groups = argc > 2 ? argv[2] : "save,open,draw,scroll";
    auto wanted = [&](const char* group) { return groups.find(group) != std::string::npos; };
    PrivateRoot root;
    if (root.root.empty()) {
        std::fprintf(stderr, "imagewinbench: no temporary folder\n");
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("VISTREL_BACKEND", "headless", 0);
    std::printf("imagewinbench: %d x %d 16-bit grey, view %d x %d, median of %d runs, times in ms, %ld cpus\n", kW, kH,
        kViewW, kViewH, runs, sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("targets (against the floor marked *): open within 2x of read+copy into new memory, repaint "
                "within 3x (zoom 1: of the output copy; reduced: of the copy with its source rows read), scroll "
                "step within 3x of the move of the view plus the exposed copy\n");
    Bench bench(runs);
    if (!bench.setUp(root.folder("files"))) {
        std::fprintf(stderr, "imagewinbench: could not open the main frame\n");
        return 1;
    }
    int rc = 0;
    if (!bench.saveFiles(wanted("save")) || !bench.openWindow()) {
        std::fprintf(stderr, "imagewinbench: could not make the image files or the window\n");
        rc = 1;
    } else {
        if (wanted("open"))
            bench.openRows();
        if (wanted("draw"))
            bench.drawRows();
        if (wanted("scroll"))
            bench.scrollRows();
        bench.print();
    }
    bench.tearDown();
    return rc;
}
