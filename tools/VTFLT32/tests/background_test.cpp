// Background correction in the program: subtraction and division by a
// background image over the program's own image windows, on one frame, an
// area of interest or a working range, into the image or a new one, and
// its dialog driven as the user drives it.  Expected pixels come from
// tests/oracle/background.py (numpy, skipped where it is missing), which
// writes out the operation library's documented rules: subtraction adds
// the background's mean back, division scales by the mean of the
// background above the black level, results rounded half up and held
// within the type's range.
#include "flt_fixture.h"

#include "backhook.h"
#include "ksedit.h"
#include "ops.h"
#include "ui/imagewin.h"
#include "vtutil/imageprops.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace flttest {
// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace backtest {

using Plane = std::vector<double>;

struct Rect {
    int left, top, right, bottom; // inclusive
};

std::string python()
{
    const char* p = "/usr/bin/python3";
    const std::string probe = std::string(p) + " -c 'import numpy' >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0 ? p : "";
}

std::string oracleScript()
{
    const std::string here = __FILE__;
    return here.substr(0, here.find_last_of('/') + 1) + "oracle/background.py";
}

double topOf(int type)
{
    return type == IMC_GRAY16 ? 65535 : type == IMC_GRAY12 ? 4095 : 255;
}

// One channel of an image's frame as a plane.
Plane channel(const std::vector<double>& pixels, int type, int c)
{
    const int n = channelsOf(type);
    Plane out;
    for (size_t i = size_t(c); i < pixels.size(); i += size_t(n))
        out.push_back(pixels[i]);
    return out;
}

// A smooth vignette: 1 in the middle, 0.4 in the corners.
double vignette(int x, int y, int w, int h)
{
    const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
    return 1.0 - 0.6 * ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (cx * cx + cy * cy);
}

// A scene of two levels in small blocks, or one level.
double scene(int x, int y, bool flat)
{
    return flat ? 0.55 : ((x / 4 + y / 3) % 2 ? 0.5 : 0.3);
}

int WINAPI countingProgress(int code, LPARAM a, LPARAM, LPARAM);

class BackgroundCorrection : public FilterTool {
protected:
    void SetUp() override
    {
        FilterTool::SetUp();
        using Table = const flt::BackTestEntries* (*)();
        auto table = reinterpret_cast<Table>(GetProcAddress(module, "FltBackTestEntries"));
        ASSERT_NE(table, nullptr);
        b = table();
        using Hook = FltBackTestHook* (*)();
        auto hookOf = reinterpret_cast<Hook>(GetProcAddress(module, "FltBackTestHookForTest"));
        ASSERT_NE(hookOf, nullptr);
        hook = hookOf();
        *hook = FltBackTestHook {-1, 0, 0};
        tool = flt::OpsToolState {};
        tool.app = frame;
        tool.clientSlot = -1;
        py = python();
        char pattern[] = "/tmp/vtflt-back-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            folder = made;
        ASSERT_FALSE(folder.empty());
        char path[REQ_TEXT_BUFFER_SIZE] = {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
        ini = path;
        ASSERT_FALSE(ini.empty());
        for (const char* key : {"BackDest", "BackSub", "BlackLevel"})
            WritePrivateProfileString("OPSLIB", key, nullptr, ini.c_str());
    }

    void TearDown() override
    {
        if (hook)
            *hook = FltBackTestHook {-1, 0, 0};
        if (tool.back && tool.back->dialog && IsWindow(tool.back->dialog))
            DestroyWindow(tool.back->dialog);
        delete tool.back;
        tool.back = nullptr;
        if (!folder.empty())
            std::system(("rm -rf " + folder).c_str());
        FilterTool::TearDown();
    }

    LONG docId(HWND window)
    {
        return static_cast<LONG>(
            SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
    }

    static void setRange(CORIMG image, LONG first, LONG count, LONG on)
    {
        COR_FRAME_RANGE range {first, count, on};
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    }

    // Closes every image window without the question about saving.
    void closeAll()
    {
        ImageListRequest list {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, reinterpret_cast<LPARAM>(&list));
        for (int i = 0; i < list.count; ++i)
            CorImgControl(list.image[i], COR_CTL_SET_MODIFIED, 0, 0, nullptr);
        CloseAllImages();
    }

    static void pump()
    {
        MSG m {};
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
    }

    static void activate(HWND view)
    {
        const HWND child = FindFrameOfView(view);
        ASSERT_NE(child, nullptr);
        SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    }

    std::vector<HWND> imageWindows()
    {
        ImageListRequest list {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, reinterpret_cast<LPARAM>(&list));
        return std::vector<HWND>(list.window, list.window + list.count);
    }

    flt::OpsSettings command(HWND image, HWND background, int method, double black, int destination)
    {
        flt::OpsSettings r {};
        r.first = image;
        r.second = background;
        r.backMethod = method;
        r.blackLevel = black;
        r.destination = destination;
        r.scale = 1;
        r.operation = 1010;
        return r;
    }

    // The dialog with a record of the defaults and the stored settings.
    HWND openDialog()
    {
        EXPECT_EQ(tool.back, nullptr);
        tool.back = new flt::OpsSettings {};
        tool.back->backMethod = 1;
        tool.back->scale = 1;
        b->readSettings(frame, *tool.back);
        const HWND dialog = b->createDialog(tool);
        EXPECT_NE(dialog, nullptr);
        EXPECT_EQ(tool.back ? tool.back->dialog : nullptr, dialog);
        return dialog;
    }

    void command(HWND dialog, int id, int code = BN_CLICKED)
    {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }

    void writePlane(const std::string& path, const Plane& p, int w)
    {
        std::ofstream out(path);
        for (size_t i = 0; i < p.size(); ++i)
            out << p[i] << ((i + 1) % size_t(w) ? " " : "\n");
    }

    // The oracle's result of one plane; empty when numpy is missing.
    Plane expected(
        const char* method, double black, int type, int w, int h, const Plane& image, const Plane& background, Rect r)
    {
        if (py.empty())
            return {};
        writePlane(folder + "/image.txt", image, w);
        writePlane(folder + "/background.txt", background, w);
        char args[160];
        std::snprintf(
            args, sizeof args, " %s %g %g %d %d %d %d", method, black, topOf(type), r.left, r.top, r.right, r.bottom);
        const std::string command = py + " " + oracleScript() + args + " " + folder + "/image.txt " + folder
            + "/background.txt " + folder + "/out.txt";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        Plane out;
        std::ifstream in(folder + "/out.txt");
        for (double v = 0; in >> v;)
            out.push_back(v);
        EXPECT_EQ(out.size(), size_t(w) * size_t(h));
        return out;
    }

    const flt::BackTestEntries* b = nullptr;
    FltBackTestHook* hook = nullptr;
    flt::OpsToolState tool {};
    std::string py, folder, ini;
};

int g_cancelAt = -1;
int g_steps = 0;

int WINAPI countingProgress(int code, LPARAM a, LPARAM, LPARAM)
{
    if (code != PROGRESS_STEP)
        return 0;
    ++g_steps;
    return g_cancelAt >= 0 && a >= g_cancelAt ? 1 : 0;
}

// ---- Flat fields -----------------------------------------------------------------------

struct FlatCase {
    const char* name;
    int type;
    int method; // 1 subtract, 0 divide
    int black;
    bool flat; // one scene level: the result is flat
    bool aoi;  // the image has a rectangular AOI; the background none
};

// An image shaded by a vignette and its background: subtraction takes an
// added shading away, division a multiplied one (I = k + S x V over
// B = k + c x V); a flat scene comes out flat within one level.  With an
// AOI on the image alone, the background is read over the AOI's rectangle
// and nothing outside it changes.
TEST_F(BackgroundCorrection, SubtractionAndDivisionTakeTheShadingAway)
{
    constexpr int w = 24, h = 18;
    const FlatCase cases[] = {
        {"8-bit subtraction, one level", IMC_GRAY, 1, 0, true, false},
        {"8-bit division above black 10", IMC_GRAY, 0, 10, false, false},
        {"16-bit division, one level", IMC_GRAY16, 0, 0, true, false},
        {"16-bit division above black 200, one level", IMC_GRAY16, 0, 200, true, false},
        {"16-bit subtraction in an AOI", IMC_GRAY16, 1, 0, false, true},
        {"12-bit division above black 30", IMC_GRAY12, 0, 30, false, false},
        {"24-bit colour division above black 5, one level", IMC_RGB, 0, 5, true, false},
    };
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double top = topOf(c.type);
        // The vignette of a division in steps of 4 levels, so that a flat
        // scene of 3/4 of it is whole: I - k = 3 (B - k) / 4 exactly.
        const auto shading = [&](int x, int y, int) {
            return c.method ? std::round(top * (0.1 + 0.3 * vignette(x, y, w, h)))
                            : c.black + 4 * std::round(0.7 * top * vignette(x, y, w, h) / 4);
        };
        const auto shaded = [&](int x, int y, int f) {
            if (c.method)
                return std::round(top * scene(x, y, c.flat)) + shading(x, y, f);
            return c.flat ? c.black + (shading(x, y, f) - c.black) * 3 / 4
                          : std::round(c.black + top * scene(x, y, false) * vignette(x, y, w, h));
        };
        const CORIMG background = openImage(w, h, c.type, shading);
        const HWND backgroundView = view;
        const CORIMG image = openImage(w, h, c.type, shaded);
        const HWND imageView = view;
        const Rect rect = c.aoi ? Rect {5, 3, 17, 12} : Rect {0, 0, w - 1, h - 1};
        if (c.aoi) {
            const RECT aoi {rect.left, rect.top, rect.right, rect.bottom};
            AOISHAPE shape = OpxAoiCreate(&aoi, 0, AOI_KIND_RECT);
            ASSERT_NE(shape, nullptr);
            ASSERT_EQ(OpxAoiSetImageAoi(image, shape), 0);
            OpxAoiFree(shape);
        }
        const std::vector<double> before = readPixels(image);
        ResetStatementBuffer();

        flt::OpsSettings r = command(imageView, backgroundView, c.method, c.black, flt::kToFirstOperand);
        EXPECT_EQ(b->apply(nullptr, r, tool), 0);
        EXPECT_EQ(r.numberMode, 0);
        const std::vector<double> after = readPixels(image);
        const Plane want = expected(c.method ? "subtract" : "divide", c.black, c.type, w, h, channel(before, c.type, 0),
            channel(readPixels(background), c.type, 0), rect);
        for (int ch = 0; ch < channelsOf(c.type); ++ch) {
            const Plane got = channel(after, c.type, ch);
            if (!want.empty()) {
                EXPECT_EQ(got, want) << "channel " << ch;
            }
            if (c.flat) {
                const auto [low, high] = std::minmax_element(got.begin(), got.end());
                EXPECT_LE(*high - *low, 1.0) << *low << " .. " << *high;
            }
            if (c.aoi) {
                const Plane old = channel(before, c.type, ch);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) {
                            EXPECT_EQ(got[size_t(y * w + x)], old[size_t(y * w + x)]) << x << "," << y;
                        }
            }
        }
        const std::string recorded = c.method
            ? "VtOpBkgndSubtract(" + std::to_string(docId(backgroundView)) + ", 0)"
            : "VtOpBkgndCorrect(" + std::to_string(docId(backgroundView)) + ", " + std::to_string(c.black) + ", 0)";
        EXPECT_EQ(RecordedText(), statement(recorded));
        if (c.aoi)
            OpxAoiSetImageAoi(image, nullptr);
        closeAll();
    }
}

// A background of another type is converted to the image's type first
// (its range spread over the image's: 8-bit v becomes 16-bit 257 v); an
// 8-bit background of a 16-bit image then corrects as its 16-bit copy.
TEST_F(BackgroundCorrection, ABackgroundOfAnotherTypeIsConvertedFirst)
{
    constexpr int w = 20, h = 14;
    const auto shading8 = [&](int x, int y, int) { return std::round(40 + 150 * vignette(x, y, w, h)); };
    const auto shaded16
        = [&](int x, int y, int) { return std::round(30000 * scene(x, y, false) * vignette(x, y, w, h)); };
    const CORIMG background = openImage(w, h, IMC_GRAY, shading8);
    const HWND backgroundView = view;
    const CORIMG image = openImage(w, h, IMC_GRAY16, shaded16);
    const Plane before = readPixels(image);
    Plane converted = readPixels(background);
    for (double& v : converted)
        v *= 257;
    for (int method : {0, 1}) {
        SCOPED_TRACE(method ? "subtraction" : "division");
        writePixels(image, w, h, 0, IMC_GRAY16, shaded16);
        flt::OpsSettings r = command(view, backgroundView, method, 0, flt::kToFirstOperand);
        EXPECT_EQ(b->apply(nullptr, r, tool), 0);
        const Plane want
            = expected(method ? "subtract" : "divide", 0, IMC_GRAY16, w, h, before, converted, {0, 0, w - 1, h - 1});
        if (!want.empty()) {
            EXPECT_EQ(readPixels(image), want);
        }
    }
}

// ---- Frame ranges ----------------------------------------------------------------------------

// A working range is corrected frame by frame, every frame against the
// background's current frame; the frames outside the range keep their
// pixels and one statement is recorded.  Into a new image, the new image
// holds exactly the range's frames and the image itself is left alone.
TEST_F(BackgroundCorrection, ARangeIsCorrectedFrameByFrameAgainstTheBackgroundsCurrentFrame)
{
    constexpr int w = 16, h = 12;
    const auto shading = [](int x, int y, int f) { return 20.0 + 30 * f + (x + y) % 7 * 5; };
    const auto shaded = [](int x, int y, int f) { return 60.0 + 10 * f + (x * 3 + y) % 5 * 9 + (x + y) % 7 * 5; };
    for (int destination : {flt::kToFirstOperand, flt::kToNewImage}) {
        SCOPED_TRACE(destination);
        const CORIMG background = openImage(w, h, IMC_GRAY, shading, 3);
        const HWND backgroundView = view;
        ASSERT_EQ(CorImgControl(background, COR_CTL_SET_CURRENT_FRAME, 2, 0, nullptr), 0);
        const CORIMG image = openImage(w, h, IMC_GRAY, shaded, 5);
        const HWND imageView = view;
        setRange(image, 1, 3, 1);
        std::vector<Plane> before;
        for (int f = 0; f < 5; ++f)
            before.push_back(readPixels(image, f));
        const Plane current = readPixels(background, 2);
        ResetStatementBuffer();

        ASSERT_EQ(imageWindows().size(), 2u);
        flt::OpsSettings r = command(imageView, backgroundView, 1, 0, destination);
        EXPECT_EQ(b->apply(nullptr, r, tool), 0);
        EXPECT_EQ(hook->libraryCalls, 3);
        hook->libraryCalls = 0;
        const bool toNew = destination == flt::kToNewImage;
        CORIMG written = image;
        if (toNew) {
            const std::vector<HWND> windows = imageWindows();
            ASSERT_EQ(windows.size(), 3u);
            written = static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0));
            ASSERT_NE(written, image);
            ASSERT_NE(written, background);
            LONG frames = 0;
            CorImgControl(written, COR_CTL_FRAME_COUNT, 0, 0, &frames);
            EXPECT_EQ(frames, 3);
        }
        for (int f = 0; f < 5; ++f) {
            SCOPED_TRACE(f);
            const bool inRange = f >= 1 && f <= 3;
            const Plane want = inRange
                ? expected("subtract", 0, IMC_GRAY, w, h, before[size_t(f)], current, {0, 0, w - 1, h - 1})
                : before[size_t(f)];
            if (toNew) {
                EXPECT_EQ(readPixels(image, f), before[size_t(f)]);
                if (inRange && !want.empty()) {
                    EXPECT_EQ(readPixels(written, f - 1), want);
                }
            } else if (!want.empty()) {
                EXPECT_EQ(readPixels(image, f), want);
            }
        }
        EXPECT_EQ(RecordedText(),
            statement("VtOpBkgndSubtract(" + std::to_string(docId(backgroundView)) + ", " + (toNew ? "1" : "0") + ")"));
        closeAll();
    }
}

// A frame of the range that cannot be opened ends the correction: the
// frames done are written back, nothing is recorded, a new image is
// dropped; the library's refusal of a pass (a bilevel image) changes
// nothing either.  Every failure answers its code.
TEST_F(BackgroundCorrection, AFailingFrameLeavesTheImageAndTheRecordingAsBefore)
{
    constexpr int w = 12, h = 10;
    const auto shading = [](int x, int y, int) { return 30.0 + (x * y) % 11; };
    const auto shaded = [](int x, int y, int f) { return 90.0 + 7 * f + (x + 2 * y) % 13; };
    for (int destination : {flt::kToFirstOperand, flt::kToNewImage}) {
        SCOPED_TRACE(destination);
        openImage(w, h, IMC_GRAY, shading);
        const HWND backgroundView = view;
        const CORIMG image = openImage(w, h, IMC_GRAY, shaded, 5);
        setRange(image, 0, 5, 1);
        std::vector<Plane> before;
        for (int f = 0; f < 5; ++f)
            before.push_back(readPixels(image, f));
        ResetStatementBuffer();
        *hook = FltBackTestHook {3, 0, 0};
        flt::OpsSettings r = command(view, backgroundView, 0, 4, destination);
        EXPECT_EQ(b->apply(nullptr, r, tool), flt::kAreaNotOpened);
        EXPECT_EQ(hook->libraryCalls, 3);
        *hook = FltBackTestHook {-1, 0, 0};
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(readPixels(image, f), before[size_t(f)]) << f;
        EXPECT_EQ(RecordedText(), "");
        EXPECT_EQ(imageWindows().size(), 2u);
        closeAll();
    }

    openImage(w, h, IMC_GRAY, shading);
    const HWND backgroundView = view;
    // A bilevel image (its pixels are bits: made here, not by openImage).
    const CORIMG bilevel = CorImgCreateEx(16, h, 1, IMC_BILEVEL, 0);
    ASSERT_GE(bilevel, 0);
    const auto rowBytes = [&] {
        std::vector<uint8_t> bytes;
        CORAREA area = CorImgOpenArea(bilevel, COR_ACCESS_READ, nullptr);
        for (int y = 0; area && y < h; ++y) {
            const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
            bytes.insert(bytes.end(), row, row + 2);
        }
        if (area)
            CorImgCloseArea(area);
        return bytes;
    };
    {
        CORAREA area = CorImgOpenArea(bilevel, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < h; ++y)
            static_cast<uint8_t*>(CorImgGetRowPtr(area, y))[0] = 0xA5;
        CorImgCloseArea(area);
    }
    const HWND bilevelView = OpenImageWindow(nullptr, bilevel, nullptr, 0);
    ASSERT_NE(bilevelView, nullptr);
    const std::vector<uint8_t> before = rowBytes();
    ResetStatementBuffer();
    flt::OpsSettings r = command(bilevelView, backgroundView, 1, 0, flt::kToFirstOperand);
    EXPECT_LT(b->apply(nullptr, r, tool), 0);
    EXPECT_EQ(rowBytes(), before);
    EXPECT_EQ(RecordedText(), "");

    // No background: nothing happens.
    flt::OpsSettings none = command(view, nullptr, 1, 0, flt::kToFirstOperand);
    EXPECT_EQ(b->apply(nullptr, none, tool), flt::kNoOperand);
    EXPECT_EQ(RecordedText(), "");
}

// Cancelling the range through the progress display keeps the frames done
// and records the statement.
TEST_F(BackgroundCorrection, ACancelledRangeKeepsTheFramesDoneAndRecords)
{
    constexpr int w = 10, h = 8;
    const auto shading = [](int x, int, int) { return 50.0 + x; };
    const auto shaded = [](int x, int y, int f) { return 100.0 + 5 * f + x + y; };
    openImage(w, h, IMC_GRAY, shading);
    const HWND backgroundView = view;
    const CORIMG image = openImage(w, h, IMC_GRAY, shaded, 5);
    setRange(image, 0, 5, 1);
    std::vector<Plane> before;
    for (int f = 0; f < 5; ++f)
        before.push_back(readPixels(image, f));
    ResetStatementBuffer();
    g_cancelAt = 2;
    g_steps = 0;
    tool.progress = &countingProgress;
    flt::OpsSettings r = command(view, backgroundView, 1, 0, flt::kToFirstOperand);
    EXPECT_EQ(b->apply(nullptr, r, tool), 0);
    g_cancelAt = -1;
    tool.progress = nullptr;
    EXPECT_EQ(g_steps, 2);
    for (int f = 0; f < 5; ++f)
        if (f < 2) {
            EXPECT_NE(readPixels(image, f), before[size_t(f)]) << f;
        } else {
            EXPECT_EQ(readPixels(image, f), before[size_t(f)]) << f;
        }
    EXPECT_EQ(RecordedText(), statement("VtOpBkgndSubtract(" + std::to_string(docId(backgroundView)) + ", 0)"));
}

// ---- The dialog --------------------------------------------------------------------------------

// With one image window the message band shows "(背景画像がありません)" and
// OK and the list are disabled; a second image opened and the first
// activated again makes the second the background, and the band goes.
TEST_F(BackgroundCorrection, OneImageWindowShowsTheMessageBandAndDisablesOk)
{
    openImage(16, 12, IMC_GRAY, [](int, int, int) { return 80.0; });
    const HWND first = view;
    const HWND dialog = openDialog();
    ASSERT_TRUE(dialog && IsWindow(dialog));
    const auto bandShows = [&] {
        RECT box {}, band {};
        GetWindowRect(dialog, &box);
        GetWindowRect(GetDlgItem(dialog, 212), &band);
        return box.bottom >= band.bottom;
    };
    char text[128] = {};
    GetDlgItemText(dialog, 212, text, sizeof text);
    EXPECT_STREQ(text, "(背景画像がありません)");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 401)));
    EXPECT_EQ(SendDlgItemMessage(dialog, 401, CB_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(bandShows());
    EXPECT_EQ(tool.back->first, first);
    EXPECT_EQ(tool.back->second, nullptr);

    openImage(16, 12, IMC_GRAY, [](int, int, int) { return 40.0; });
    const HWND second = view;
    activate(first);
    ASSERT_EQ(reinterpret_cast<HWND>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_WINDOW, 0)), first);
    b->dialogEvent(tool, 546, reinterpret_cast<WPARAM>(second), reinterpret_cast<LPARAM>(first));
    EXPECT_EQ(tool.back->first, first);
    EXPECT_EQ(tool.back->second, second);
    EXPECT_EQ(SendDlgItemMessage(dialog, 401, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(reinterpret_cast<HWND>(SendDlgItemMessage(dialog, 401, CB_GETITEMDATA, 0, 0)), second);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_FALSE(bandShows());
}

// The black level takes whole numbers only: 12.7 is kept as 12, and 12 is
// what the division applies, what the statement records, what the
// settings keep and what the field shows when the dialog opens again.
TEST_F(BackgroundCorrection, TheBlackLevelIsOneWholeNumberFromFieldToStatementAndSettings)
{
    constexpr int w = 14, h = 10;
    const auto shading = [&](int x, int y, int) { return std::round(12 + 200 * vignette(x, y, w, h)); };
    const auto shaded = [&](int x, int y, int) { return std::round(12 + 150 * vignette(x, y, w, h)); };
    const CORIMG background = openImage(w, h, IMC_GRAY, shading);
    const HWND backgroundView = view;
    const CORIMG image = openImage(w, h, IMC_GRAY, shaded);
    const Plane before = readPixels(image);
    HWND dialog = openDialog();
    ASSERT_TRUE(dialog && IsWindow(dialog));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 404), BST_CHECKED);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 405)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 208), BST_CHECKED);

    CheckDlgButton(dialog, 404, BST_UNCHECKED);
    CheckDlgButton(dialog, 403, BST_CHECKED);
    command(dialog, 403);
    EXPECT_EQ(tool.back->backMethod, 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 405)));
    // Typed decimals do not go in; a value with decimals is kept whole.
    const HWND edit = reinterpret_cast<HWND>(SendDlgItemMessage(dialog, 405, KSM_GETEDIT, 0, 0));
    ASSERT_NE(edit, nullptr);
    SetWindowText(edit, "12.7");
    char shown[16] = {};
    GetWindowText(edit, shown, sizeof shown);
    EXPECT_STRNE(shown, "12.7");
    double value = 12.7;
    SendDlgItemMessage(dialog, 405, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    command(dialog, 405, KSN_EDITEND);
    EXPECT_EQ(tool.back->blackLevel, 12.0);
    GetWindowText(edit, shown, sizeof shown);
    EXPECT_STREQ(shown, "12");

    ResetStatementBuffer();
    command(dialog, IDOK);
    const Plane want = expected("divide", 12, IMC_GRAY, w, h, before, readPixels(background), {0, 0, w - 1, h - 1});
    if (!want.empty()) {
        EXPECT_EQ(readPixels(image), want);
    }
    EXPECT_EQ(RecordedText(), statement("VtOpBkgndCorrect(" + std::to_string(docId(backgroundView)) + ", 12, 0)"));

    CheckDlgButton(dialog, 208, BST_UNCHECKED);
    CheckDlgButton(dialog, 209, BST_CHECKED);
    command(dialog, 209);
    ResetStatementBuffer();
    command(dialog, IDCANCEL);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(tool.back, nullptr);
    EXPECT_EQ(RecordedText(), statement("VtOpShow(2)"));
    EXPECT_EQ(GetPrivateProfileInt("OPSLIB", "BlackLevel", -1, ini.c_str()), 12u);
    EXPECT_EQ(GetPrivateProfileInt("OPSLIB", "BackSub", -1, ini.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileInt("OPSLIB", "BackDest", -1, ini.c_str()), 209u);

    dialog = openDialog();
    ASSERT_TRUE(dialog && IsWindow(dialog));
    EXPECT_EQ(tool.back->blackLevel, 12.0);
    SendDlgItemMessage(dialog, 405, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    EXPECT_EQ(value, 12.0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 403), BST_CHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 405)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 209), BST_CHECKED);
}

// Stored values the dialog does not offer take the nearest it does.
TEST_F(BackgroundCorrection, StoredSettingsOutsideTheDialogsChoicesTakeTheNearest)
{
    struct Stored {
        const char *destination, *method, *black;
        int wantDestination, wantMethod, wantBlack;
    };
    const Stored cases[] = {
        {"209", "0", "77", 209, 0, 77},
        {"210", "5", "300", 208, 1, 255},
        {"0", "1", "-4", 208, 1, 0},
    };
    for (const Stored& c : cases) {
        SCOPED_TRACE(std::string(c.destination) + " " + c.method + " " + c.black);
        WritePrivateProfileString("OPSLIB", "BackDest", c.destination, ini.c_str());
        WritePrivateProfileString("OPSLIB", "BackSub", c.method, ini.c_str());
        WritePrivateProfileString("OPSLIB", "BlackLevel", c.black, ini.c_str());
        flt::OpsSettings r {};
        r.backMethod = 1;
        b->readSettings(frame, r);
        EXPECT_EQ(r.destination, c.wantDestination);
        EXPECT_EQ(r.backMethod, c.wantMethod);
        EXPECT_EQ(r.blackLevel, c.wantBlack);
    }
}

// The client's events: a closed window refills the list (OK disabled when
// one image remains) and closes the dialog when none remains; the range
// text follows the active image; enabling follows the main window; closing
// the tools closes the dialog with its statement.  A failure of OK is told
// in a message box owned by the dialog.
TEST_F(BackgroundCorrection, TheDialogFollowsTheProgramsEvents)
{
    const CORIMG a = openImage(
        12, 10, IMC_GRAY, [](int, int, int) { return 50.0; }, 3);
    const HWND aView = view;
    openImage(12, 10, IMC_GRAY, [](int, int, int) { return 60.0; });
    const HWND bView = view;
    openImage(12, 10, IMC_GRAY, [](int, int, int) { return 70.0; });
    const HWND cView = view;
    setRange(a, 0, 3, 0);
    activate(aView);
    HWND dialog = openDialog();
    ASSERT_TRUE(dialog && IsWindow(dialog));
    EXPECT_EQ(SendDlgItemMessage(dialog, 401, CB_GETCOUNT, 0, 0), 2);

    // The range text of the active image.
    const HWND range = GetDlgItem(dialog, 213);
    char text[64] = {};
    EXPECT_TRUE(IsWindowVisible(range));
    GetWindowText(range, text, sizeof text);
    EXPECT_STREQ(text, "現在の表示ﾌﾚｰﾑに適用");
    setRange(a, 0, 3, 1);
    b->dialogEvent(tool, TE_SEQUENCE_UPDATE, 0, reinterpret_cast<LPARAM>(aView));
    GetWindowText(range, text, sizeof text);
    EXPECT_STREQ(text, "ｼｰｹﾝｽに適用");
    activate(bView);
    b->dialogEvent(tool, 546, reinterpret_cast<WPARAM>(aView), reinterpret_cast<LPARAM>(bView));
    EXPECT_FALSE(IsWindowVisible(range));
    EXPECT_EQ(tool.back->first, bView);

    b->dialogEvent(tool, WM_ENABLE, FALSE, 0);
    EXPECT_FALSE(IsWindowEnabled(dialog));
    b->dialogEvent(tool, WM_ENABLE, TRUE, 0);
    EXPECT_TRUE(IsWindowEnabled(dialog));

    // A failing OK: the message box is the dialog's.
    vtsys::harness::clearShownMessageBoxes();
    tool.back->second = cView;
    *hook = FltBackTestHook {0, 0, 0};
    activate(aView);
    b->dialogEvent(tool, 546, reinterpret_cast<WPARAM>(bView), reinterpret_cast<LPARAM>(aView));
    ResetStatementBuffer();
    command(dialog, IDOK);
    *hook = FltBackTestHook {-1, 0, 0};
    EXPECT_EQ(RecordedText(), "");
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].text, "ｿｰｽ画像ｵｰﾌﾟﾝ時のｴﾗｰ");
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].owner, dialog);

    // Closing windows, the event sent while the closing window is still
    // listed, as the program sends it: two left, then one (OK disabled,
    // the band tells there is nothing to correct), then none.
    b->dialogEvent(tool, TE_IMAGE_CLOSED, 0, 0);
    SendMessage(FindFrameOfView(cView), WM_CLOSE, 0, 0);
    pump();
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_EQ(SendDlgItemMessage(dialog, 401, CB_GETCOUNT, 0, 0), 1);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_EQ(tool.back->second, bView);
    b->dialogEvent(tool, TE_IMAGE_CLOSED, 0, 0);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    SendMessage(FindFrameOfView(bView), WM_CLOSE, 0, 0);
    pump();
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_EQ(tool.back->second, nullptr);
    EXPECT_EQ(SendDlgItemMessage(dialog, 401, CB_GETCOUNT, 0, 0), 0);
    GetDlgItemText(dialog, 212, text, sizeof text);
    EXPECT_STREQ(text, "(対象画像と背景画像がありません)");
    ResetStatementBuffer();
    b->dialogEvent(tool, TE_IMAGE_CLOSED, 0, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(tool.back, nullptr);
    EXPECT_EQ(RecordedText(), statement("VtOpShow(2)"));
    closeAll();

    openImage(12, 10, IMC_GRAY, [](int, int, int) { return 50.0; });
    dialog = openDialog();
    ASSERT_TRUE(dialog && IsWindow(dialog));
    b->dialogEvent(tool, TE_CLOSE_TOOLS, 0, 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(tool.back, nullptr);
}

// The menu item (code 101) opens the one dialog over the tool state of the
// main window and records "VtOpShow(3)"; the registered client follows the
// program's own close of image windows (the event goes round while the
// closing window is still listed): a background that closes is replaced,
// OK goes off with one image left, and the dialog closes with none.
TEST_F(BackgroundCorrection, TheMenuItemOpensTheDialogThatFollowsTheImageWindows)
{
    using Entry = int(WINAPI*)(HINSTANCE, HWND, UINT, LPARAM, LPARAM, int, ProgressCallback);
    using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);
    auto entry = reinterpret_cast<Entry>(GetProcAddress(module, "InterfaceFunction"));
    auto client = reinterpret_cast<ClientProc>(GetProcAddress(module, "OpsClientProc"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(client, nullptr);
    openImage(12, 10, IMC_GRAY, [](int, int, int) { return 50.0; });
    const HWND first = view;
    openImage(12, 10, IMC_GRAY, [](int, int, int) { return 60.0; });
    openImage(12, 10, IMC_GRAY, [](int, int, int) { return 70.0; });
    activate(first);
    ResetStatementBuffer();
    entry(nullptr, frame, 0, 0, 0, 101, nullptr);
    LPCSTR name = "OPSENVPTRLO";
    auto* s = static_cast<flt::OpsToolState*>(GetCnf(frame, &name));
    ASSERT_TRUE(s && s->back && s->back->dialog);
    const HWND dialog = s->back->dialog;
    entry(nullptr, frame, 0, 0, 0, 101, nullptr);
    EXPECT_EQ(s->back->dialog, dialog);
    EXPECT_NE(RecordedText().find("VtOpShow(3)"), std::string::npos) << RecordedText();
    EXPECT_EQ(s->back->first, first);
    EXPECT_EQ(SendDlgItemMessage(dialog, 401, CB_GETCOUNT, 0, 0), 2);

    const HWND background = s->back->second;
    ASSERT_NE(background, nullptr);
    ASSERT_NE(background, first);
    SendMessage(FindFrameOfView(background), WM_CLOSE, 0, 0);
    pump();
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_EQ(SendDlgItemMessage(dialog, 401, CB_GETCOUNT, 0, 0), 1);
    EXPECT_NE(s->back->second, background);
    EXPECT_NE(s->back->second, nullptr);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    const HWND other = s->back->second;
    SendMessage(FindFrameOfView(other), WM_CLOSE, 0, 0);
    pump();
    ASSERT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDOK)));
    EXPECT_EQ(s->back->second, nullptr);
    ResetStatementBuffer();
    SendMessage(FindFrameOfView(first), WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(s->back, nullptr);
    EXPECT_NE(RecordedText().find("VtOpShow(2)"), std::string::npos) << RecordedText();
    client(frame, 0, 1, TE_APP_EXIT, 0, 0);
}

// Template mode shows a command's values in the open dialog.
TEST_F(BackgroundCorrection, TheDialogShowsTheValuesOfARecord)
{
    openImage(12, 10, IMC_GRAY, [](int, int, int) { return 50.0; });
    openImage(12, 10, IMC_GRAY, [](int, int, int) { return 60.0; });
    const HWND dialog = openDialog();
    ASSERT_TRUE(dialog && IsWindow(dialog));
    flt::OpsSettings& r = *tool.back;
    r.backMethod = 0;
    r.blackLevel = 33;
    r.destination = flt::kToNewImage;
    b->refresh(dialog, r);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 403), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 404), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, 405)));
    EXPECT_EQ(IsDlgButtonChecked(dialog, 209), BST_CHECKED);
    double value = 0;
    SendDlgItemMessage(dialog, 405, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    EXPECT_EQ(value, 33.0);
}

} // namespace backtest
} // namespace flttest
