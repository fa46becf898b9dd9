// What the tests of the own formats share: scratch folders, a main window
// that plays the main program (it keeps the tool events and calibrations
// the readers send, and says a macro runs so that messages go to the error
// output), loads and saves through the library's dispatchers, and macros
// run by the program headless.
#pragma once

#include "batch_run.h"
#include "formats.h"
#include "stdformat.h"
#include "vtfile32.h"

#include "corimg.h"
#include "opxcal.h"
#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtproto/toolproto.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace format_test {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline bool fileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

// An empty folder `name` of the test's own under the runtime folder.
inline std::string freshDir(const std::string& name)
{
    const char* base = std::getenv("VISTREL_RUNTIME_DIR");
    const std::string dir = std::string(base ? base : "/tmp") + "/" + name;
    (void)std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
    return dir;
}

// What the main window heard.
struct Heard {
    std::vector<std::string> loadedPaths; // tool event 2018 kind 3
    std::vector<LONG> loadedImages;
    int calibrationsOffered = 0;
    LONG counter = 100;
    std::string dataFolder; // the user data folder (request 180) when not empty, with its separator
};

inline Heard& heard()
{
    static Heard h;
    return h;
}

inline LRESULT CALLBACK formatMainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_APP_REQUEST) {
        switch (wParam) {
        case REQ_MACRO_RUNNING:
            return 1;
        case REQ_NEXT_COUNTER:
            return ++heard().counter;
        case REQ_SPATIAL_CAL:
            ++heard().calibrationsOffered;
            return 0;
        case REQ_GET_DATA_PATH:
            if (lParam && !heard().dataFolder.empty())
                std::snprintf(reinterpret_cast<char*>(lParam), MAX_PATH, "%s", heard().dataFolder.c_str());
            return 0;
        case REQ_BROADCAST: {
            const auto* b = reinterpret_cast<const BroadcastRequest*>(lParam);
            if (b && b->event == TE_DOC_FILE_IO && b->wParam == 3) {
                const auto* r = reinterpret_cast<const DOCFILEIO*>(b->lParam);
                heard().loadedPaths.emplace_back(static_cast<const char*>(r->handle));
                heard().loadedImages.push_back(r->image);
            }
            return 0;
        }
        default:
            return 0;
        }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The library started with that main window (once per test binary).
inline HWND mainWindow()
{
    static HWND window = [] {
        WNDCLASS wc {};
        wc.lpfnWndProc = formatMainProc;
        wc.lpszClassName = "VtFormatTestMain";
        RegisterClass(&wc);
        HWND w = CreateWindow(
            "VtFormatTestMain", "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
        InitializeStdFile(w);
        return w;
    }();
    return window;
}

// A load request for the file as the main window makes it: frames `first`
// and `count` as a macro gives them (0, -2: all frames).
inline LoadRequest loadRequest(const std::string& path, LONG first = 0, LONG count = -2)
{
    LoadRequest request {};
    InitLoadRequest(mainWindow(), &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    request.FirstFrame = first;
    request.FrameCount = count;
    return request;
}

// Loads the file through the dispatcher by its extension's row: frames
// `first` and `count` as a macro gives them (0, -2: all frames), into
// `target` when it is 0 or more.
inline LONG load(
    const std::string& path, LONG first = 0, LONG count = -2, LONG target = -1, ProgressCallback progress = nullptr)
{
    LoadRequest request = loadRequest(path, first, count);
    const size_t dot = path.find_last_of('.');
    request.FormatIndex = StdFileFormatIndexFromExt(dot == std::string::npos ? "" : path.c_str() + dot + 1);
    return LoadImageFile(mainWindow(), &request, target, progress);
}

// Loads all frames of the file with one reader called directly (no
// dispatcher), into `target` when it is 0 or more.
inline LONG loadWith(
    vtfmt::LoadFn reader, const std::string& path, LONG target = -1, ProgressCallback progress = nullptr)
{
    LoadRequest request = loadRequest(path);
    return reader(mainWindow(), &request, target, progress);
}

// Saves the whole image through the dispatcher in the format of the
// path's extension (option: the compression option of the request).
inline LONG save(const std::string& path, LONG image, LONG option = 0)
{
    SaveRequest request {};
    InitSaveRequest(mainWindow(), &request);
    std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
    const size_t dot = path.find_last_of('.');
    request.FormatIndex = StdFileFormatIndexFromExt(dot == std::string::npos ? "" : path.c_str() + dot + 1);
    LONG type = 0;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    request.ImageClass = static_cast<DWORD>(type);
    request.Option = option;
    request.Image = image;
    return SaveImageFile(mainWindow(), &request, image, nullptr, nullptr);
}

// A reader's test: the library started, a fresh folder of the test's own
// (`prefix`_ and the test's name), what the main window heard forgotten, no
// dialog answered, and the images the test keeps freed after it.
class ReaderTest : public testing::Test {
protected:
    explicit ReaderTest(std::string prefix)
        : m_prefix(std::move(prefix))
    {
    }
    void SetUp() override
    {
        mainWindow();
        dir = freshDir(m_prefix + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
        heard() = Heard {};
        vtsys::harness::setDialogResponder(nullptr);
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        for (LONG image : made)
            CorImgFree(image);
        made.clear();
    }
    LONG keep(LONG image)
    {
        if (image >= 0)
            made.push_back(image);
        return image;
    }
    std::string dir;
    std::vector<LONG> made;

private:
    std::string m_prefix;
};

// Sub Main of the macro text run by the program headless in `dir`.
inline batch_run::Outcome runMacro(const std::string& dir, const std::string& text)
{
    const std::string script = dir + "/m.vtm";
    writeFile(script, text);
    return batch_run::runProgram({"--headless", "-S", script, "-M", "Main"}, -1, 120000);
}

// A command's output ("" when it could not run).
inline std::string commandOutput(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// The image's type, size, frames and samples (as numbers, row by row).
inline LONG imageType(CORIMG image)
{
    LONG type = -1;
    CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
    return type;
}

inline std::pair<int, int> imageSize(CORIMG image)
{
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    return {size[0], size[1]};
}

inline LONG frameCount(CORIMG image)
{
    LONG frames = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    return frames;
}

// The frame's samples as numbers, row by row.
inline std::vector<double> pixelsOf(CORIMG image, int frame = 0)
{
    const LONG type = imageType(image);
    const auto [width, height] = imageSize(image);
    std::vector<double> out;
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    if (!area)
        return out;
    for (int y = 0; y < height; ++y) {
        const void* row = CorImgGetRowPtr(area, y);
        for (int x = 0; x < width; ++x) {
            switch (type) {
            case IMC_GRAY:
                out.push_back(static_cast<const uint8_t*>(row)[x]);
                break;
            case IMC_GRAY12:
            case IMC_GRAY16:
                out.push_back(static_cast<const uint16_t*>(row)[x]);
                break;
            case IMC_FLOAT:
                out.push_back(static_cast<const float*>(row)[x]);
                break;
            default:
                break;
            }
        }
    }
    CorImgCloseArea(area);
    return out;
}

// The sample (x, y) of the frame, read as T (0 when there is none).
template<typename T = uint8_t> T pixelAt(CORIMG image, int frame, int x, int y)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, frame);
    T value {};
    if (area) {
        if (const auto* row = static_cast<const T*>(CorImgGetRowPtr(area, y)))
            value = row[x];
        CorImgCloseArea(area);
    }
    return value;
}

// ---- the tags and calibration a load left on an image and its frames

// The image's spatial calibration (present false when it has none).
struct Calibration {
    bool present = false;
    std::string name, unit;
    double width = 0, height = 0;
};

inline Calibration calibrationOf(CORIMG image)
{
    Calibration c;
    OPXCAL cal = OpxCalGetSpatial(image);
    if (!cal)
        return c;
    char name[OPXCAL_TEXT_SIZE] = {}, unit[OPXCAL_TEXT_SIZE] = {};
    OpxCalSpatialAttr(cal, OPXCAL_SP_NAME, 0, 0, name);
    OpxCalSpatialAttr(cal, OPXCAL_SP_UNIT, 0, 0, unit);
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 0, 0, &c.width);
    OpxCalSpatialAttr(cal, OPXCAL_SP_PIXEL_SIZE, 1, 0, &c.height);
    c.present = true;
    c.name = name;
    c.unit = unit;
    return c;
}

// A number tag of the image (-12345 when it has none).
inline LONG imageLong(CORIMG image, LONG tag)
{
    LONG value = -12345;
    CorImgGetData(image, tag, &value);
    return value;
}

inline bool hasFrameTag(CORIMG image, int frame, LONG tag)
{
    LONG size = 0;
    return CorImgGetFrameDataSize(image, tag, frame, &size) == 0 && size > 0;
}

// A frame tag that holds a double (NaN when the frame has none of that size).
inline double frameDouble(CORIMG image, int frame, LONG tag)
{
    double v = NAN;
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) == 0 && size == sizeof v)
        CorImgGetFrameData(image, tag, frame, &v);
    return v;
}

// A frame tag that holds text ("<none>" when the frame has none).
inline std::string frameText(CORIMG image, int frame, LONG tag)
{
    LONG size = 0;
    if (CorImgGetFrameDataSize(image, tag, frame, &size) != 0 || size <= 0)
        return "<none>";
    std::string text(static_cast<size_t>(size), '\0');
    CorImgGetFrameData(image, tag, frame, text.data());
    return text.c_str();
}

} // namespace format_test
