// imagewinbench: times what a user waits for in an image window, on a
// 4096 x 4096 16-bit grey image kept as TIFF: saving and opening the file,
// a full repaint of a 1280 x 800 view at zoom 1 and -4, and scrolling (line
// and page steps, hand-pan steps, and a whole pass from top to bottom in
// page steps).  Each row is set beside two floors, the plain work its
// operation must at least do, timed in the same rounds (bench_stats.h):
//   save    floor: writing the saved file's number of bytes to a new file
//           (open, write, close); alt: the same through the program's safe
//           file writer (a temporary file beside it, synced and renamed over
//           the target), as a save does so that a failed save leaves the old
//           file whole
//   open    floor: reading the file's bytes once, into the pixels (the one
//           copy a loader of an uncompressed file needs; a smaller,
//           compressed file is read and the rest of the pixels written),
//           into a buffer kept between rounds; alt: the same into the
//           pixels of a new image made and freed through the image core (so
//           allocated as a load's image is: large frames are fresh mappings
//           on large pages), first-touch page faults included, as any load
//           into a new image must
//   draw    floor: a copy of the view's output bytes (4 a pixel); alt: that
//           copy plus reading the bytes of every source row the zoom
//           samples (copied into one row buffer that stays in the cache):
//           a reduction reads whole source rows, more than it writes
//   scroll  floor: a copy of the bytes the step exposes; alt: the move of
//           the rest of the view within a surface of the view's size, row
//           by row as the window's surface moves, plus that copy: the least
//           work of any scroll by copying
// Figures are medians of the rounds with min and max; ratios are of the
// medians.  Nothing is judged against a fixed target.
//
//   imagewinbench [runs [groups]]   `runs` rounds per row (default 9);
//                                   groups: any of save,open,draw,scroll
//                                   (default all), e.g. to profile one
//
// Runs in the headless backend: the window's surface is the end of the
// drawing path (the screen backend's extra cost is screenbench's subject).
#include "bench_setup.h"
#include "vtbase/safefile.h"
#include "bench_stats.h"
#include "vtfile32.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>

namespace {

using namespace benchkit;

constexpr size_t kPixelBytes = size_t(kW) * kH * 2;

using benchstats::Figure;

// The file's bytes into `into` (at least the file's size): the floor counts
// one copy from the system's file cache.
size_t readFile(const std::string& path, uint8_t* into, size_t capacity)
{
    const int fd = open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (fd >= 0 && done < capacity) {
        const ssize_t n = read(fd, into + done, capacity - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    if (fd >= 0)
        close(fd);
    return done;
}

// `bytes` from `from` into a new file at `path`; false when it could not be
// written whole.
bool writeFile(const std::string& path, const uint8_t* from, size_t bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes) {
        const ssize_t n = write(fd, from + done, bytes - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    return close(fd) == 0 && done == bytes;
}

struct Row {
    std::string name;
    Figure ours, floor, alt; // alt.median 0: no second floor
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
        std::memset(m_src.data(), 1, m_src.size());
        std::memset(m_dst.data(), 0, m_dst.size());
        std::memset(m_pixels.data(), 1, m_pixels.size());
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
    // format, as File Save does).  The files are made in any case: the other
    // groups open them.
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
        bool ok = true;
        for (const File& f :
            {File {m_plain, "tif,0", "save TIFF, uncompressed"}, File {m_lzw, "tif,6", "save TIFF, LZW"}}) {
            CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(f.path.c_str()));
            CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(f.format));
            auto save = [&] { ok = ok && StdFilePut(m_frame, 0, image, nullptr, nullptr) == 0; };
            save();
            if (!ok) {
                std::fprintf(stderr, "imagewinbench: could not save %s\n", f.path.c_str());
                break;
            }
            if (!timed)
                continue;
            // The floors write the saved file's size from the pixels kept in
            // memory, to files of their own beside it.
            const size_t bytes = size_t(std::filesystem::file_size(f.path));
            if (m_fileBytes.size() < bytes)
                m_fileBytes.resize(bytes, 1);
            const std::string plainCopy = f.path + ".floor", target = f.path + ".alt";
            bool floorsOk = true;
            auto floor = [&] { floorsOk = floorsOk && writeFile(plainCopy, m_fileBytes.data(), bytes); };
            auto alt = [&] {
                floorsOk = floorsOk
                    && vtbase::writeFileSafely(
                           target, std::string_view(reinterpret_cast<const char*>(m_fileBytes.data()), bytes))
                        == 0;
            };
            const auto fig = benchstats::timeInTurn(std::max(3, m_runs / 3), {save, floor, alt});
            if (!ok || !floorsOk) {
                std::fprintf(stderr, "imagewinbench: a save or its floor failed for %s\n", f.path.c_str());
                break;
            }
            char name[96];
            std::snprintf(name, sizeof name, "%s, %.1f MB", f.name, double(bytes) / 1e6);
            m_rows.push_back({name, fig[0], fig[1], fig[2]});
        }
        CorImgFree(image);
        return ok;
    }

    void openRows()
    {
        struct File {
            const std::string& path;
            const char* name;
        };
        for (const File& f :
            {File {m_plain, "open TIFF, uncompressed (StdFileLoad)"}, File {m_lzw, "open TIFF, LZW (StdFileLoad)"}}) {
            const size_t fileBytes = size_t(std::filesystem::file_size(f.path));
            const size_t capacity = std::max(fileBytes, kPixelBytes);
            if (m_fileBytes.size() < capacity)
                m_fileBytes.resize(capacity);
            auto load = [&] {
                const CORIMG image = StdFileLoad(m_frame, f.path.c_str(), nullptr, nullptr);
                if (image >= 0)
                    CorImgFree(image);
                else
                    std::fprintf(stderr, "imagewinbench: StdFileLoad failed (%d)\n", image);
            };
            // The file read once, straight into the pixels; what a smaller
            // file leaves of them is written.
            auto readInto = [&](uint8_t* pixels) {
                const size_t got = readFile(f.path, pixels, capacity);
                if (got < kPixelBytes)
                    std::memset(pixels + got, 0, kPixelBytes - got);
                m_sink = m_sink + pixels[got / 2];
            };
            auto floor = [&] { readInto(m_fileBytes.data()); };
            // The same into the pixels of a new image of the core (made and
            // freed as a load makes and the row frees them: its frames of
            // 32 MB and more are fresh mappings on large pages), page faults
            // of the first touch included; bytes of the file beyond the
            // pixels go to the kept buffer.
            auto fresh = [&] {
                const CORIMG image = CorImgCreate(kW, kH, IMC_GRAY16, 0);
                CORAREA area = image >= 0 ? CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr) : nullptr;
                auto* pixels = area ? static_cast<uint8_t*>(CorImgGetRowPtr(area, 0)) : nullptr;
                if (!pixels) {
                    std::fprintf(stderr, "imagewinbench: no new image for the floor\n");
                } else {
                    const int fd = open(f.path.c_str(), O_RDONLY);
                    size_t got = 0;
                    while (fd >= 0) {
                        uint8_t* to = got < kPixelBytes ? pixels + got : m_fileBytes.data() + (got - kPixelBytes);
                        const size_t room = got < kPixelBytes ? kPixelBytes - got : capacity - got;
                        const ssize_t n = room > 0 ? read(fd, to, room) : 0;
                        if (n <= 0)
                            break;
                        got += size_t(n);
                    }
                    if (fd >= 0)
                        close(fd);
                    if (got < kPixelBytes)
                        std::memset(pixels + got, 0, kPixelBytes - got);
                    m_sink = m_sink + pixels[std::min(got, kPixelBytes) / 2];
                }
                if (area)
                    CorImgCloseArea(area);
                if (image >= 0)
                    CorImgFree(image);
            };
            const auto fig = benchstats::timeInTurn(m_runs, {load, floor, fresh});
            char name[96];
            std::snprintf(name, sizeof name, "%s, %.1f MB", f.name, double(fileBytes) / 1e6);
            m_rows.push_back({name, fig[0], fig[1], fig[2]});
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
    std::function<void()> sourceFloor(int zoom)
    {
        const size_t outRow = size_t(viewWidth()) * 4;
        const int step = zoom < 0 ? -zoom : 1;
        const size_t srcRow = std::min(size_t(viewWidth()) * step, size_t(kW)) * 2;
        auto row = std::make_shared<std::vector<uint8_t>>(srcRow);
        const int rows = viewHeight();
        return [this, outRow, step, srcRow, row, rows] {
            for (int y = 0; y < rows; ++y) {
                std::memcpy(row->data(), m_pixels.data() + size_t(y) * step * kW * 2, srcRow);
                std::memcpy(m_dst.data() + size_t(y) * outRow, m_src.data() + size_t(y) * outRow, outRow);
            }
            m_sink = m_sink + (*row)[srcRow / 2];
        };
    }

    void drawRows()
    {
        for (int zoom : {1, -4}) {
            setView(zoom);
            const size_t bytes = size_t(viewPixels()) * 4;
            const auto fig = benchstats::timeInTurn(m_runs,
                {[&] { repaint(); }, [&] { std::memcpy(m_dst.data(), m_src.data(), bytes); }, sourceFloor(zoom)});
            char name[96];
            std::snprintf(name, sizeof name, "repaint %d x %d view, zoom %d", viewWidth(), viewHeight(), zoom);
            m_rows.push_back({name, fig[0], fig[1], fig[2]});
        }
        // The image part alone, drawn into the view's own DC.
        setView(1);
        HDC dc = GetDC(m_view);
        const RECT d = m_record->displayRect;
        const size_t bytes = size_t(viewPixels()) * 4;
        const auto fig = benchstats::timeInTurn(m_runs,
            {[&] { DrawImageArea(m_record, dc, d.left, d.top, d.right, d.bottom); },
                [&] { std::memcpy(m_dst.data(), m_src.data(), bytes); }, sourceFloor(1)});
        ReleaseDC(m_view, dc);
        m_rows.push_back({"DrawImageArea into the view DC, zoom 1", fig[0], fig[1], fig[2]});
    }

    // The least work of a scroll by copying on a surface of the view's
    // size, 4 bytes a pixel: the part that stays moves by (dx, dy) pixels,
    // row by row, and the uncovered L (a strip of dx columns, dy whole rows)
    // is copied in.
    void moveAndExpose(int dx, int dy)
    {
        const int w = viewWidth(), h = viewHeight();
        const size_t rowBytes = size_t(w) * 4, keep = size_t(w - dx) * 4, strip = size_t(dx) * 4;
        uint8_t* surface = m_dst.data();
        const uint8_t* exposed = m_src.data();
        for (int y = 0; y < h - dy; ++y) {
            std::memmove(surface + size_t(y) * rowBytes, surface + size_t(y + dy) * rowBytes + strip, keep);
            if (dx)
                std::memcpy(surface + size_t(y) * rowBytes + keep, exposed + size_t(y) * strip, strip);
        }
        if (dy)
            std::memcpy(surface + size_t(h - dy) * rowBytes, exposed, size_t(dy) * rowBytes);
    }

    // The bytes a step of (dx, dy) pixels uncovers.
    size_t exposedBytes(int dx, int dy) const
    {
        const size_t w = size_t(viewWidth()), h = size_t(viewHeight());
        return (size_t(dx) * (h - size_t(dy)) + size_t(dy) * w) * 4;
    }

    // A kind of scroll step and its way back, of (dx, dy) view pixels.
    struct Step {
        const char* name;
        std::function<void()> forward, back;
        int dx, dy;
    };

    void scrollRows()
    {
        setView(1);
        auto vert = [this](int code) { return [this, code] { OnVertScroll(m_view, code, 0, nullptr); }; };
        auto horz = [this](int code) { return [this, code] { OnHorzScroll(m_view, code, 0, nullptr); }; };
        const Step kinds[] = {
            {"scroll line down (OnVertScroll, 1 px)", vert(SB_LINEDOWN), vert(SB_LINEUP), 0, 1},
            {"scroll page down (OnVertScroll, 16 px)", vert(SB_PAGEDOWN), vert(SB_PAGEUP), 0, 16},
            {"scroll line right (OnHorzScroll, 1 px)", horz(SB_LINERIGHT), horz(SB_LINELEFT), 1, 0},
            {"scroll page right (OnHorzScroll, 16 px)", horz(SB_PAGERIGHT), horz(SB_PAGELEFT), 16, 0},
            {"pan 64 px down (ScrollImageWindow)", [this] { ScrollImageWindow(m_view, 0, -64, 0); },
                [this] { ScrollImageWindow(m_view, 0, 64, 0); }, 0, 64},
            {"pan 64 px right and down (ScrollImageWindow)", [this] { ScrollImageWindow(m_view, -64, -64, 0); },
                [this] { ScrollImageWindow(m_view, 64, 64, 0); }, 64, 64},
        };
        for (const Step& s : kinds) {
            ScrollImageWindow(m_view, 1000, 1000, 1);
            repaint();
            const size_t exposed = exposedBytes(s.dx, s.dy);
            auto floor = [&] { std::memcpy(m_dst.data(), m_src.data(), exposed); };
            auto shift = [&] { moveAndExpose(s.dx, s.dy); };
            // Forward and back in turn, so that the view stays in the
            // middle; both directions are timed, each beside the floors.
            std::vector<double> ours, floors, shifts;
            for (int r = 0; r < m_runs + 1; ++r) {
                const bool keep = r > 0; // the first round warms up
                for (const auto* move : {&s.forward, &s.back}) {
                    const double t = benchstats::msOf(*move);
                    const double f = benchstats::msOf(floor);
                    const double m = benchstats::msOf(shift);
                    if (keep) {
                        ours.push_back(t);
                        floors.push_back(f);
                        shifts.push_back(m);
                    }
                }
            }
            m_rows.push_back(
                {s.name, benchstats::figureOf(ours), benchstats::figureOf(floors), benchstats::figureOf(shifts)});
        }

        // Top to bottom in page steps; the first pass warms up.
        int steps = 0;
        for (ScrollImageWindow(m_view, 0, 0, 1); m_record->originY < m_record->maxOriginY; ++steps)
            OnVertScroll(m_view, SB_PAGEDOWN, 0, nullptr);
        OnVertScroll(m_view, SB_ENDSCROLL, 0, nullptr);
        const size_t stepBytes = exposedBytes(0, 16);
        auto pass = [&] {
            ScrollImageWindow(m_view, 0, 0, 1);
            repaint();
            const auto a = Clock::now();
            while (m_record->originY < m_record->maxOriginY)
                OnVertScroll(m_view, SB_PAGEDOWN, 0, nullptr);
            OnVertScroll(m_view, SB_ENDSCROLL, 0, nullptr);
            m_passMs = msSince(a);
        };
        auto floor = [&] {
            for (int i = 0; i < steps; ++i)
                std::memcpy(m_dst.data(), m_src.data(), stepBytes);
        };
        auto shift = [&] {
            for (int i = 0; i < steps; ++i)
                moveAndExpose(0, 16);
        };
        std::vector<double> passes, floors, shifts;
        const int rounds = std::max(3, m_runs / 3);
        for (int r = 0; r <= rounds; ++r) {
            pass(); // times itself: the move back to the top is not part of it
            const double f = benchstats::msOf(floor);
            const double m = benchstats::msOf(shift);
            if (r > 0) {
                passes.push_back(m_passMs);
                floors.push_back(f);
                shifts.push_back(m);
            }
        }
        char name[96];
        std::snprintf(name, sizeof name, "top to bottom in %d page steps", steps);
        m_rows.push_back(
            {name, benchstats::figureOf(passes), benchstats::figureOf(floors), benchstats::figureOf(shifts)});
    }

    void print() const
    {
        std::printf("%-50s %28s %28s %8s %28s %8s\n", "operation", "ours", "floor", "ratio", "alt floor", "ratio");
        for (const Row& r : m_rows) {
            const bool alt = r.alt.median > 0;
            std::printf("%-50s %28s %28s %8s %28s %8s\n", r.name.c_str(), benchstats::show(r.ours, 3).c_str(),
                benchstats::show(r.floor, 4).c_str(), benchstats::ratio(r.ours, r.floor).c_str(),
                alt ? benchstats::show(r.alt, 4).c_str() : "-", alt ? benchstats::ratio(r.ours, r.alt).c_str() : "-");
        }
    }

private:
    int m_runs;
    HWND m_frame = nullptr;
    HWND m_view = nullptr;
    ImageWindowRecord* m_record = nullptr;
    std::string m_plain, m_lzw;
    std::vector<uint8_t> m_src, m_dst, m_pixels, m_fileBytes;
    std::vector<Row> m_rows;
    double m_passMs = 0;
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
    std::printf("imagewinbench: %d x %d 16-bit grey, view %d x %d, %d rounds, %ld cpus\n", kW, kH, kViewW, kViewH, runs,
        sysconf(_SC_NPROCESSORS_ONLN));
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
        std::printf("times in ms: median (min-max) of the rounds; ratios of the medians; the floors are described "
                    "at the top of imagewinbench.cpp\n");
    }
    bench.tearDown();
    return rc;
}
