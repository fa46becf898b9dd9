// A main window that plays the main program and one tool for the tests of
// workspaces, private tags and the library's macro commands: it records
// statements and the tool events the library announces, and answers the
// requests the library asks.
#pragma once

#include "vtfile32.h"
#include "vtfile32_docio.h"

#include "corimg.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace docio_test {

// The whole of a file ("" when it cannot be read).
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// An empty folder `name` of the test's own under the runtime folder.
inline std::string freshTestDir(const std::string& name)
{
    const char* base = std::getenv("VISTREL_RUNTIME_DIR");
    const std::string dir = std::string(base ? base : "/tmp") + "/" + name;
    (void)std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

// A main window of its own class, run by `proc`.
inline HWND createMainWindow(const char* className, WNDPROC proc)
{
    WNDCLASS wc {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = className;
    RegisterClass(&wc);
    return CreateWindow(className, "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

// A main window procedure that answers every request of the library with 0.
inline LRESULT CALLBACK quietMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The folder of the test binary, with its separator.
inline std::string binaryFolder()
{
    char path[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string s(path, n > 0 ? static_cast<size_t>(n) : 0);
    return s.substr(0, s.find_last_of('/') + 1);
}

struct MacroRun {
    int status = -1;
    std::string out, err;
};

// Runs Sub Main of the macro text in the program of the build, headless,
// in `dir` (m.vtm, with its output in out.txt and err.txt).
inline MacroRun runMacro(const std::string& dir, const std::string& text)
{
    const std::string script = dir + "/m.vtm";
    std::ofstream(script, std::ios::binary) << text;
    const std::string command = "'" + binaryFolder() + "VTWIN32' --headless -S '" + script + "' -M Main > '" + dir
        + "/out.txt' 2> '" + dir + "/err.txt'";
    MacroRun run;
    const int rc = std::system(command.c_str());
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    run.out = readFile(dir + "/out.txt");
    run.err = readFile(dir + "/err.txt");
    return run;
}

// The status bar texts shown to statusMainProc, oldest first.
inline std::vector<std::string>& statusTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

// A main program that keeps the status bar texts, gives its caption and
// refuses every other request and every statement.
inline LRESULT CALLBACK statusMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST && wParam == REQ_STATUS_TEXT) {
        statusTexts().emplace_back(reinterpret_cast<const char*>(lParam));
        return 1;
    }
    if (msg == MSG_APP_REQUEST && wParam == REQ_GET_CAPTION) {
        std::strcpy(reinterpret_cast<char*>(lParam), "Vistrel Test");
        return 1;
    }
    if (msg == MSG_APP_REQUEST || msg == MSG_MACRO_RECORD)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// An image whose frames differ in every sample that matters; an 8-bit
// sample of frame f is f x frameStep above the one of frame 0.
inline CORIMG makeFramesImage(int type, int w, int h, int frames, int frameStep)
{
    const CORIMG image = CorImgCreateEx(w, h, frames, type, 0);
    EXPECT_GE(image, 0);
    const LONG lb = CorImgLineBytes(w, type);
    for (int f = 0; f < frames; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        for (int y = 0; y < h; ++y) {
            auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
            if (type == IMC_FLOAT) {
                for (int x = 0; x < w; ++x)
                    reinterpret_cast<float*>(row)[x] = x * 1.5f - y + f * 100.0f;
            } else if (type == IMC_GRAY12 || type == IMC_RGB36) {
                for (LONG i = 0; i < lb / 2; ++i)
                    reinterpret_cast<WORD*>(row)[i] = WORD((i * 37 + y * 11 + f) % 4096);
            } else if (type == IMC_GRAY16 || type == IMC_RGB48) {
                for (LONG i = 0; i < lb / 2; ++i)
                    reinterpret_cast<WORD*>(row)[i] = WORD(i * 4099 + y * 257 + f);
            } else {
                for (LONG i = 0; i < lb; ++i)
                    row[i] = BYTE(i * 29 + y * 3 + f * frameStep);
            }
        }
        CorImgCloseArea(area);
    }
    return image;
}

// The stored bytes of one frame (empty when it cannot be opened).
inline std::vector<BYTE> framePixels(CORIMG image, int frame)
{
    LONG type = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    const LONG lb = CorImgLineBytes(size[0], type);
    std::vector<BYTE> out(size_t(lb) * size[1]);
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return {};
    std::memcpy(out.data(), CorImgGetRowPtr(area, 0), out.size());
    CorImgCloseArea(area);
    return out;
}

// One directory of a grey 8-bit TIFF written by writeGreyTiff: its size,
// how many SubIFD entries it points to (the directories that follow it),
// and whether it is marked as a reduced-resolution image.
struct GreyDirectory {
    int width, height;
    int subIfds = 0;
    bool reduced = false;
};

// A TIFF file of the directories in order, directory i filled with
// 10 x (i + 1).  Call it under ASSERT_NO_FATAL_FAILURE.
inline void writeGreyTiff(const std::string& path, std::initializer_list<GreyDirectory> directories)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_TRUE(t);
    int i = 0;
    for (const GreyDirectory& d : directories) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, d.width);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, d.height);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        if (d.subIfds > 0) {
            std::vector<uint64_t> offsets(size_t(d.subIfds), 0);
            TIFFSetField(t, TIFFTAG_SUBIFD, d.subIfds, offsets.data());
        }
        if (d.reduced)
            TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_REDUCEDIMAGE);
        std::vector<BYTE> row(size_t(d.width), BYTE(10 * (i + 1)));
        for (int y = 0; y < d.height; ++y)
            TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
        TIFFWriteDirectory(t);
        ++i;
    }
    TIFFClose(t);
}

// Page 0 of 8 x 6 with reduced-resolution sub-images of 4 x 3 and 2 x 2,
// as microscope and slide-scanner software write them.
inline void writePyramid(const std::string& path)
{
    writeGreyTiff(path, {{8, 6, 2}, {4, 3, 0, true}, {2, 2, 0, true}});
}

// A one-row GRAY16 image of the values.
inline CORIMG makeGrey16Row(std::initializer_list<WORD> values)
{
    const CORIMG image = CorImgCreate(LONG(values.size()), 1, IMC_GRAY16, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    std::copy(values.begin(), values.end(), static_cast<WORD*>(CorImgGetRowPtr(area, 0)));
    CorImgCloseArea(area);
    return image;
}

// Saves under the image's own name and format, as File Save does.
inline LONG saveUnderName(HWND main, CORIMG image, const std::string& path, const char* format)
{
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>(format));
    return StdFilePut(main, 0, image, nullptr, nullptr);
}

struct Announcement {
    LONG kind, writing, option, perFrame, frame, image;
};

struct World {
    std::vector<std::string> recorded;
    std::vector<Announcement> announced;
    // Called for each announcement, as a tool's client procedure is.
    std::function<void(WPARAM kind, DOCFILEIO&)> tool;
    LONG activeImage = -1;
    HWND activeWindow = nullptr;
    LONG macroRunning = 0;
    int repaints = 0;
    LONG openedImage = -1; // the image given a window
    // Requests the world does not answer itself.
    std::function<LRESULT(WPARAM code, LPARAM data)> request;
};

inline World& world()
{
    static World w;
    return w;
}

inline LRESULT CALLBACK mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    World& w = world();
    if (msg == MSG_MACRO_RECORD) {
        w.recorded.emplace_back(reinterpret_cast<const char*>(lParam));
        return 1;
    }
    if (msg == MSG_APP_REQUEST) {
        switch (wParam) {
        case REQ_GET_CAPTION:
            std::strcpy(reinterpret_cast<char*>(lParam), "Vistrel Test");
            return 1;
        case REQ_BROADCAST: {
            const auto* b = reinterpret_cast<const BroadcastRequest*>(lParam);
            if (b->event == TE_DOC_FILE_IO) {
                auto* r = reinterpret_cast<DOCFILEIO*>(b->lParam);
                w.announced.push_back({LONG(b->wParam), r->writing, r->option, r->perFrame, r->frame, r->image});
                if (w.tool)
                    w.tool(b->wParam, *r);
            }
            return 1;
        }
        case REQ_ACTIVE_IMAGE:
            return w.activeImage;
        case REQ_ACTIVE_WINDOW:
            return reinterpret_cast<LRESULT>(w.activeWindow);
        case REQ_MACRO_RUNNING:
            return w.macroRunning;
        case REQ_OPEN_IMAGE_WINDOW:
            w.openedImage = static_cast<LONG>(lParam);
            return reinterpret_cast<LRESULT>(hwnd);
        case REQ_WINDOW_DOC_ID:
            return 7;
        case REQ_REDRAW_WINDOW:
        case REQ_REPAINT_ALL:
            ++w.repaints;
            return 1;
        default:
            return w.request ? w.request(wParam, lParam) : 0;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

class DocIo : public ::testing::Test {
protected:
    HWND main = nullptr;
    std::string dir;

    void SetUp() override
    {
        world() = World {};
        main = createMainWindow("DocIoTestMain", mainProc);
        ASSERT_TRUE(main);
        ASSERT_EQ(InitializeStdFile(main), 1);
        dir = freshTestDir("docio");
        vtsys::harness::clearShownMessageBoxes();
    }
    void TearDown() override
    {
        // The library goes back to the built-in rows: a test's own site
        // rows (a profile it answered with) must not reach later tests.
        world() = World {};
        InitializeStdFile(main);
        DestroyWindow(main);
    }

    static CORIMG makeImage(int type, int w, int h, int frames = 1) { return makeFramesImage(type, w, h, frames, 7); }

    static std::vector<BYTE> pixels(CORIMG image, int frame) { return framePixels(image, frame); }

    static std::string text(CORIMG image, int code)
    {
        char buf[COR_MAX_TEXT] = {};
        CorImgControl(image, code, 0, sizeof buf, buf);
        return buf;
    }

    static std::string readAll(const std::string& path) { return readFile(path); }

    // The bytes as a file `name` in the test's folder; its path.
    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static bool exists(const std::string& path) { return std::ifstream(path).good(); }

    // Saves under the image's own name and format, as File Save does.
    LONG saveAs(CORIMG image, const std::string& path, const char* format)
    {
        return saveUnderName(main, image, path, format);
    }

    // Saves the image as TIFF while the tool writes, into the file of its
    // first frame, what `tagFirstFrame` writes; then loads the file: the
    // loaded image, or -1 (with a failure) when the save failed.
    LONG saveTaggedAndLoad(CORIMG image, const std::string& path, std::function<void(DOCFILEIO&)> tagFirstFrame)
    {
        world().tool = [&](WPARAM kind, DOCFILEIO& r) {
            if (kind == DOCFILEIO_TIFF && r.writing && r.perFrame && r.frame == 0)
                tagFirstFrame(r);
        };
        const LONG saved = saveAs(image, path, "tif,6");
        world().tool = nullptr;
        EXPECT_EQ(saved, 0);
        if (saved != 0)
            return -1;
        return StdFileLoad(main, path.c_str(), nullptr, nullptr);
    }

    static bool messageShownContaining(const std::string& part)
    {
        for (const auto& box : vtsys::harness::shownMessageBoxes())
            if (box.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace docio_test
