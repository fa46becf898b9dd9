// Restricted dilation in the program: the dilation of an image, its area of
// interest or its frame range inside a mask image, through the macro entry
// and through the dialog, with the statement it records.  Expected pixels
// come from a reconstruction written here from the definition: each
// iteration, every pixel whose mask pixel is at or above the threshold takes
// the largest value of its 3 x 3 square (8-connected) or 3 x 3 cross
// (4-connected) neighbourhood inside the dilated area, and every other pixel
// keeps its value.
#include "flt_fixture.h"
#include "template_mode.h"

#include "ksedit.h"
#include "model/macroflags.h"
#include "model/menu.h"
#include "model/settings.h"
#include "model/undo.h"
#include "requests/imagewin.h"
#include "ui/output.h"
#include "rdil.h"
#include "vtflt32.h"
#include "vtutil/imageprops.h"

#include <vtsys/winctrl.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace flttest {
// Named, so that the unity build keeps these apart from the other tests' helpers.
namespace rdiltest {

using Exec = int(WINAPI*)(HWND, int, void*, ProgressCallback*);
using ClientProc = int(WINAPI*)(HWND, int, int, UINT, WPARAM, LPARAM);

// The reconstruction over a w x h plane (row after row).
std::vector<double> reconstruct(
    std::vector<double> image, const std::vector<double>& mask, int w, int h, double level, bool eight, int iterations)
{
    for (int it = 0; it < iterations; ++it) {
        std::vector<double> next = image;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (mask[size_t(y) * size_t(w) + size_t(x)] < level)
                    continue;
                double best = image[size_t(y) * size_t(w) + size_t(x)];
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        if (!eight && dx != 0 && dy != 0)
                            continue;
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                            continue;
                        best = std::max(best, image[size_t(ny) * size_t(w) + size_t(nx)]);
                    }
                next[size_t(y) * size_t(w) + size_t(x)] = best;
            }
        image = next;
    }
    return image;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class RestrictedDilation : public FilterTool {
protected:
    void TearDown() override
    {
        // The application's exit, as the program announces it: the tool
        // frees its state.
        if (module)
            if (auto client = reinterpret_cast<ClientProc>(GetProcAddress(module, "rdilClientProc")))
                client(frame, 0, 1, TE_APP_EXIT, 0, 0);
        FilterTool::TearDown();
    }

    LONG docId(HWND window)
    {
        return static_cast<LONG>(
            SendMessage(frame, MSG_APP_REQUEST, REQ_WINDOW_DOC_ID, reinterpret_cast<LPARAM>(window)));
    }

    // VtFltRstrDilate(mask, threshold, eight, iterations) through the
    // library's macro entry.
    int dilate(LONG mask, int threshold, int eight, int iterations)
    {
        auto exec = reinterpret_cast<Exec>(GetProcAddress(module, "RDilMacroExecFunction"));
        EXPECT_NE(exec, nullptr);
        if (!exec)
            return -9999;
        MacroRequest request {};
        request.size = sizeof request;
        request.argCount = 4;
        request.values[0] = mask;
        request.values[1] = threshold;
        request.values[2] = eight;
        request.values[3] = iterations;
        return exec(frame, 32010, &request, nullptr);
    }

    flt::RstrDilateToolState* rdilState()
    {
        LPCSTR name = "RDILENVPTRLO";
        return static_cast<flt::RstrDilateToolState*>(GetCnf(frame, &name));
    }

    static void setRange(CORIMG image, LONG first, LONG count, LONG on)
    {
        COR_FRAME_RANGE range {first, count, on};
        ASSERT_EQ(CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &range), 0);
    }
};

// Frame f of the mask: 255 over rows 4..12 and columns 2..(10 + 3f), else 0.
double maskRule(int x, int y, int f)
{
    return y >= 4 && y <= 12 && x >= 2 && x <= 10 + 3 * f ? 255 : 0;
}

// Frame f of the image: a seed of 200 + f at (5, 8) inside every mask frame
// and one of 90 at (25, 20), outside every mask frame.
double imageRule(int x, int y, int f)
{
    if (x == 5 && y == 8)
        return 200 + f;
    return x == 25 && y == 20 ? 90 : 0;
}

struct FrameCase {
    const char* name;
    COR_FRAME_RANGE image;
    COR_FRAME_RANGE mask;
    int dilated;   // frames dilated
    int maskFirst; // the mask frame of the first dilated frame
};

// A sequence with a shorter mask sequence: as many frames are dilated as
// both ranges hold, frame first + i of the image against frame
// mask-first + i of the mask; the frames after them keep their pixels and
// one statement is recorded.
TEST_F(RestrictedDilation, AFrameRangeIsDilatedAgainstTheMasksFramesAsFarAsBothReach)
{
    constexpr int w = 32, h = 24, iterations = 40;
    const FrameCase cases[] = {
        {"10 frames, a mask of 4 with its range off", {0, 10, 1}, {0, 4, 0}, 4, 0},
        {"frames 2..6, mask frames 1..3", {2, 5, 1}, {1, 3, 1}, 3, 1},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CORIMG mask = openImage(w, h, IMC_GRAY, maskRule, 4);
        const HWND maskView = view;
        const CORIMG image = openImage(w, h, IMC_GRAY, imageRule, 10);
        ASSERT_GE(mask, 0);
        ASSERT_GE(image, 0);
        setRange(image, c.image.first, c.image.count, c.image.on);
        setRange(mask, c.mask.first, c.mask.count, c.mask.on);
        ResetStatementBuffer();

        const LONG maskDoc = docId(maskView);
        ClearOutput();
        EXPECT_EQ(dilate(maskDoc, 50, 1, iterations), docId(view));
        // The frames the mask did not reach are told on the output window.
        EXPECT_NE(
            OutputText().find(std::to_string(c.dilated) + " of " + std::to_string(c.image.count) + " frames dilated"),
            std::string::npos)
            << OutputText();
        ClearOutput();

        for (int f = 0; f < 10; ++f) {
            SCOPED_TRACE(f);
            std::vector<double> before, maskPixels;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    before.push_back(imageRule(x, y, f));
            const int i = f - c.image.first;
            std::vector<double> expected = before;
            if (i >= 0 && i < c.dilated) {
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        maskPixels.push_back(maskRule(x, y, c.maskFirst + i));
                expected = reconstruct(before, maskPixels, w, h, 127.5, true, iterations);
                // The seed fills its whole mask rectangle.
                EXPECT_EQ(expected[size_t(12) * w + size_t(10 + 3 * (c.maskFirst + i))], 200 + f);
            }
            EXPECT_EQ(readPixels(image, f), expected);
        }
        const std::string recorded = RecordedText();
        EXPECT_EQ(occurrences(recorded, "VtFltRstrDilate("), 1u) << recorded;
        EXPECT_NE(recorded.find(statement(
                      "VtFltRstrDilate(" + std::to_string(maskDoc) + ", 50, 1, " + std::to_string(iterations) + ")")),
            std::string::npos)
            << recorded;
        CloseAllImages();
    }
}

struct ConnectivityCase {
    int eight;
    int iterations;
};

// One pass on the current frame: the flag chooses the square (non-zero) or
// the cross (0) and is recorded as 1 or 0; a mask of three levels and a
// threshold of 40 % allow the pixels at or above 102.
TEST_F(RestrictedDilation, TheFlagChoosesTheNeighbourhoodAndIsRecorded)
{
    constexpr int w = 21, h = 17;
    const auto maskLevels = [](int x, int, int) { return x < 7 ? 255.0 : x < 14 ? 102.0 : 101.0; };
    const auto seeds = [](int x, int y, int) { return (x == 10 && y == 8) ? 180.0 : (x == 3 && y == 3 ? 60.0 : 0.0); };
    for (const ConnectivityCase c :
        {ConnectivityCase {0, 3}, ConnectivityCase {1, 3}, ConnectivityCase {0, 12}, ConnectivityCase {5, 12}}) {
        SCOPED_TRACE(std::to_string(c.eight) + " " + std::to_string(c.iterations));
        openImage(w, h, IMC_GRAY, maskLevels);
        const HWND maskView = view;
        const CORIMG image = openImage(w, h, IMC_GRAY, seeds);
        ResetStatementBuffer();
        const LONG maskDoc = docId(maskView);
        EXPECT_EQ(dilate(maskDoc, 40, c.eight, c.iterations), docId(view));

        std::vector<double> before, maskPixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                before.push_back(seeds(x, y, 0));
                maskPixels.push_back(maskLevels(x, y, 0));
            }
        EXPECT_EQ(readPixels(image), reconstruct(before, maskPixels, w, h, 102.0, c.eight != 0, c.iterations));
        EXPECT_NE(RecordedText().find(statement("VtFltRstrDilate(" + std::to_string(maskDoc) + ", 40, "
                      + (c.eight ? "1" : "0") + ", " + std::to_string(c.iterations) + ")")),
            std::string::npos)
            << RecordedText();
        CloseAllImages();
    }
}

// A mask without an area of interest is read over exactly the rectangle of
// the image's area of interest: nothing outside that rectangle changes.
TEST_F(RestrictedDilation, AMaskWithoutAnAreaOfInterestIsReadOverTheImagesArea)
{
    constexpr int w = 30, h = 20;
    openImage(w, h, IMC_GRAY, [](int, int, int) { return 255.0; });
    const HWND maskView = view;
    const CORIMG image = openImage(w, h, IMC_GRAY, [](int x, int y, int) { return x == 10 && y == 10 ? 222.0 : 0.0; });
    const RECT aoi {8, 4, 20, 16}; // inclusive
    AOISHAPE shape = OpxAoiCreate(&aoi, 0, AOI_KIND_RECT);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(OpxAoiSetImageAoi(image, shape), 0);
    OpxAoiFree(shape);

    EXPECT_EQ(dilate(docId(maskView), 50, 1, 60), docId(view));
    const std::vector<double> pixels = readPixels(image);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool inside = x >= aoi.left && x <= aoi.right && y >= aoi.top && y <= aoi.bottom;
            EXPECT_EQ(pixels[size_t(y) * w + size_t(x)], inside ? 222.0 : 0.0) << x << "," << y;
        }
    OpxAoiSetImageAoi(image, nullptr);
}

// Refusals change nothing and record nothing: the image as its own mask
// (its pixels would change under the reading), a document id that names no
// window, a threshold or iteration count outside its range, no image.
TEST_F(RestrictedDilation, RefusedCommandsChangeAndRecordNothing)
{
    struct Refusal {
        const char* name;
        bool selfMask;
        LONG mask;
        int threshold, iterations;
        int result;
    };
    const auto rule = [](int x, int y, int) { return x == 4 && y == 4 ? 100.0 : (x > 8 ? 255.0 : 0.0); };
    openImage(16, 16, IMC_GRAY, [](int, int, int) { return 255.0; });
    const LONG maskDoc = docId(view);
    const CORIMG image = openImage(16, 16, IMC_GRAY, rule);
    const Refusal refusals[] = {
        {"the image as its mask", true, 0, 50, 3, -7},
        {"no such document", false, 987654, 50, 3, -7},
        {"threshold 0", false, maskDoc, 0, 3, -7},
        {"threshold 101", false, maskDoc, 101, 3, -7},
        {"no iterations", false, maskDoc, 50, 0, -7},
    };
    const std::vector<double> before = readPixels(image);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        ResetStatementBuffer();
        EXPECT_EQ(dilate(r.selfMask ? docId(view) : r.mask, r.threshold, 1, r.iterations), r.result);
        EXPECT_EQ(readPixels(image), before);
        EXPECT_EQ(RecordedText().find("VtFltRstrDilate("), std::string::npos);
    }
    CloseAllImages();
    EXPECT_EQ(dilate(maskDoc, 50, 1, 3), -6);
}

// The dialog: opened through the menu entry (code 103) once, its lists,
// fields and radio buttons drive the dilation of Apply; choosing another
// image keeps the mask; Close records "VtFltRstrDilateShow(0)", and the help
// context 208 is answered only while the dialog is open.
TEST_F(RestrictedDilation, TheDialogAppliesItsChoicesAndClosesWithItsStatement)
{
    constexpr int w = 24, h = 18;
    const auto band = [](int, int y, int) { return y >= 6 && y <= 10 ? 255.0 : 0.0; };
    const auto seed = [](int x, int y, int) { return x == 12 && y == 8 ? 77.0 : 0.0; };
    const CORIMG other = openImage(w, h, IMC_GRAY, seed);
    const HWND otherView = view;
    openImage(w, h, IMC_GRAY, band);
    const HWND maskView = view;
    const CORIMG image = openImage(w, h, IMC_GRAY, seed);
    const HWND imageView = view;
    ResetStatementBuffer();
    // The dialog starts from the defaults: no stored settings (another
    // test of this process may have left some).
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    ASSERT_NE(path[0], '\0');
    WritePrivateProfileString("RDILLIB", nullptr, nullptr, path);

    EXPECT_EQ(e->openRstrDilateTool(frame, nullptr), -1);
    flt::RstrDilateToolState* s = rdilState();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->record, nullptr);
    const HWND dialog = s->record->dialog;
    ASSERT_TRUE(dialog && IsWindow(dialog));
    EXPECT_NE(RecordedText().find("VtFltRstrDilateShow(1)"), std::string::npos) << RecordedText();
    // Opening again keeps the one dialog.
    EXPECT_EQ(e->openRstrDilateTool(frame, nullptr), -1);
    EXPECT_EQ(rdilState()->record->dialog, dialog);
    EXPECT_EQ(s->record->image, imageView);
    EXPECT_EQ(s->record->threshold, 50);
    EXPECT_EQ(s->record->iterations, 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1307), BST_CHECKED);

    const auto choose = [&](int list, HWND window) {
        const LRESULT n = SendDlgItemMessage(dialog, list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (reinterpret_cast<HWND>(SendDlgItemMessage(dialog, list, CB_GETITEMDATA, WPARAM(i), 0)) == window) {
                SendDlgItemMessage(dialog, list, CB_SETCURSEL, WPARAM(i), 0);
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, list)));
                return;
            }
        ADD_FAILURE() << "window not listed";
    };
    EXPECT_EQ(SendDlgItemMessage(dialog, 1304, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendDlgItemMessage(dialog, 1305, CB_GETCOUNT, 0, 0), 3);
    choose(1305, maskView);
    choose(1304, otherView);
    EXPECT_EQ(s->record->image, otherView);
    EXPECT_EQ(s->record->mask, maskView); // kept
    choose(1304, imageView);
    double four = 4;
    SendDlgItemMessage(dialog, 1308, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&four));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1308, KSN_EDITEND), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1308)));
    CheckDlgButton(dialog, 1307, BST_UNCHECKED);
    CheckDlgButton(dialog, 1306, BST_CHECKED);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(1306, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1306)));
    EXPECT_EQ(s->record->iterations, 4);
    EXPECT_EQ(s->record->type, 2);

    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    std::vector<double> before, maskPixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            before.push_back(seed(x, y, 0));
            maskPixels.push_back(band(x, y, 0));
        }
    EXPECT_EQ(readPixels(image), reconstruct(before, maskPixels, w, h, 127.5, false, 4));
    EXPECT_EQ(readPixels(other), before);
    EXPECT_NE(RecordedText().find(statement("VtFltRstrDilate(" + std::to_string(docId(maskView)) + ", 50, 0, 4)")),
        std::string::npos)
        << RecordedText();

    auto client = reinterpret_cast<ClientProc>(GetProcAddress(module, "rdilClientProc"));
    ASSERT_NE(client, nullptr);
    // An image window closed: both lists are filled again from the windows
    // that remain, the image kept, the mask chosen anew among the others.
    SendMessage(otherView, WM_CLOSE, 0, 0);
    client(imageView, s->clientSlot, 1, TE_IMAGE_CLOSED, 0, 0);
    EXPECT_EQ(SendDlgItemMessage(dialog, 1304, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessage(dialog, 1305, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(s->record->image, imageView);
    EXPECT_NE(s->record->mask, nullptr);
    EXPECT_NE(s->record->mask, otherView);
    EXPECT_EQ(s->record->iterations, 4); // the record's values shown again
    int help = 0;
    client(imageView, s->clientSlot, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(help, flt::kRDilHelpContext);

    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(rdilState()->record, nullptr);
    EXPECT_NE(RecordedText().find(statement("VtFltRstrDilateShow(0)")), std::string::npos) << RecordedText();
    help = 0;
    client(imageView, s->clientSlot, 1, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(help, 0);
}

// One undo state a dilation: the rectangle of the current frame, or the
// dilated frames of the working range, and the program's Undo brings the
// pixels back.
TEST_F(RestrictedDilation, TheProgramsUndoBringsBackWhatTheDilationChanged)
{
    const int savedUndo = programSettings().prfUndoBuffers;
    const int savedFrameUndo = programSettings().prfFrameUndoBuffers;
    programSettings().prfUndoBuffers = 4;
    programSettings().prfFrameUndoBuffers = 1;
    struct UndoCase {
        const char* name;
        int frames; // of the image; the mask has 3
        bool range; // working range on over all frames
        int kind;   // of the undo state
        int kept;   // frames kept (frame states only)
    };
    const UndoCase cases[] = {{"one frame", 1, false, 1, 0}, {"a range of 5 against 3 mask frames", 5, true, 2, 3}};
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        openImage(
            16, 12, IMC_GRAY, [](int, int, int) { return 255.0; }, 3);
        const HWND maskView = view;
        const CORIMG image = openImage(
            16, 12, IMC_GRAY, [](int x, int y, int f) { return x == 5 && y == 5 ? 100.0 + f : 0.0; }, c.frames);
        if (c.range)
            setRange(image, 0, c.frames, 1);
        std::vector<std::vector<double>> before;
        for (int f = 0; f < c.frames; ++f)
            before.push_back(readPixels(image, f));
        EXPECT_EQ(dilate(docId(maskView), 50, 1, 2), docId(view));
        EXPECT_NE(readPixels(image, 0), before[0]);
        ImageWindowRecord* record = findImageWindow(view);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->undoSlots[0].kind, c.kind);
        if (c.kind == 2) {
            EXPECT_EQ(record->undoSlots[0].firstFrame, 0);
            EXPECT_EQ(record->undoSlots[0].frameCount, c.kept);
        }
        EXPECT_EQ(record->undoSlots[1].kind, -1);
        EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record), 1);
        for (int f = 0; f < c.frames; ++f)
            EXPECT_EQ(readPixels(image, f), before[size_t(f)]) << f;
        CloseAllImages();
    }
    programSettings().prfUndoBuffers = savedUndo;
    programSettings().prfFrameUndoBuffers = savedFrameUndo;
}

// The settings of section "RDILLIB" of the program's INI file: read over
// the defaults when the dialog opens (values outside the fields' ranges
// taken to the nearest allowed one) and written as numbers when it closes.
TEST_F(RestrictedDilation, TheDialogReadsItsSettingsWhenItOpensAndWritesThemWhenItCloses)
{
    struct Stored {
        const char *type, *iterations, *threshold;
        int wantType, wantIterations, wantThreshold;
    };
    const Stored cases[] = {
        {"2", "9", "77", 2, 9, 77},
        {"5", "70000", "0", 0, 65535, 1},
        {"0", "0", "250", 0, 1, 100},
    };
    char path[REQ_TEXT_BUFFER_SIZE] = {};
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
    ASSERT_NE(path[0], '\0');
    openImage(8, 8, IMC_GRAY, [](int, int, int) { return 0.0; });
    for (const Stored& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.iterations + " " + c.threshold);
        WritePrivateProfileString("RDILLIB", "DilationType", c.type, path);
        WritePrivateProfileString("RDILLIB", "Iterations", c.iterations, path);
        WritePrivateProfileString("RDILLIB", "Threshold", c.threshold, path);
        e->openRstrDilateTool(frame, nullptr);
        flt::RstrDilateToolState* s = rdilState();
        ASSERT_TRUE(s && s->record && s->record->dialog);
        const HWND dialog = s->record->dialog;
        EXPECT_EQ(s->record->type, c.wantType);
        EXPECT_EQ(s->record->iterations, c.wantIterations);
        EXPECT_EQ(s->record->threshold, c.wantThreshold);
        EXPECT_EQ(IsDlgButtonChecked(dialog, c.wantType == 2 ? 1306 : 1307), BST_CHECKED);
        double value = 0;
        SendDlgItemMessage(dialog, 1309, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
        EXPECT_EQ(value, c.wantThreshold);

        double twelve = 12;
        SendDlgItemMessage(dialog, 1308, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&twelve));
        SendMessage(
            dialog, WM_COMMAND, MAKEWPARAM(1308, KSN_SPINRELEASED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1308)));
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        ASSERT_FALSE(IsWindow(dialog));
        EXPECT_EQ(GetPrivateProfileInt("RDILLIB", "Iterations", -1, path), 12u);
        EXPECT_EQ(GetPrivateProfileInt("RDILLIB", "Threshold", -1, path), UINT(c.wantThreshold));
        EXPECT_EQ(GetPrivateProfileInt("RDILLIB", "DilationType", -1, path), UINT(c.wantType));
    }
}

// ---- Template mode -------------------------------------------------------------------------

// Template mode on for one test, with the tool's menu item in the table.
class RestrictedDilationTemplate : public RestrictedDilation {
protected:
    void SetUp() override
    {
        RestrictedDilation::SetUp();
        mode.emplace("Restricted Dilation", 103, kMenuCommand);
    }
    void TearDown() override
    {
        mode.reset();
        RestrictedDilation::TearDown();
    }

    // The macro message window that shows "演算を選択".
    static HWND messageWindow() { return flttest::windowShowing("演算を選択"); }

    // VtFltRstrDilate; `during` runs once inside the wait and ends it (a
    // guard ends it as Continue after 5 s).
    int dilateWaiting(LONG mask, int threshold, int eight, int iterations, std::function<void()> during)
    {
        return flttest::runWaiting(
            frame, std::move(during), [&] { return dilate(mask, threshold, eight, iterations); });
    }

    static constexpr UINT kMenuCommand = 0x6B92;
    std::optional<flttest::TemplateModeOn> mode;
};

// The wait shows the command's values in the dialog the menu command
// opened; ending it with Continue applies nothing and closes the dialog
// that was not open before; closing the message window applies the
// command's own values.
TEST_F(RestrictedDilationTemplate, TheWaitShowsTheCommandsValuesAndItsEndDecidesTheApplication)
{
    constexpr int w = 20, h = 12;
    const auto band = [](int, int y, int) { return y >= 4 && y <= 7 ? 255.0 : 0.0; };
    const auto seed = [](int x, int y, int) { return x == 9 && y == 5 ? 140.0 : 0.0; };
    openImage(w, h, IMC_GRAY, band);
    const HWND maskView = view;
    const CORIMG image = openImage(w, h, IMC_GRAY, seed);
    const LONG maskDoc = docId(maskView);
    std::vector<double> before, maskPixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            before.push_back(seed(x, y, 0));
            maskPixels.push_back(band(x, y, 0));
        }

    flt::RstrDilateSettings shown {};
    bool dialogShown = false;
    HWND waiting = nullptr;
    int result = dilateWaiting(maskDoc, 60, 0, 2, [&] {
        waiting = messageWindow();
        if (flt::RstrDilateToolState* s = rdilState(); s && s->record) {
            shown = *s->record;
            dialogShown = s->record->dialog && IsWindow(s->record->dialog);
        }
        SendMessage(frame, MSG_MACRO_MESSAGE, static_cast<WPARAM>(-1), 0); // Continue
    });
    EXPECT_NE(waiting, nullptr);
    ASSERT_TRUE(dialogShown) << "the menu command opened the dialog";
    EXPECT_EQ(shown.image, view);
    EXPECT_EQ(shown.mask, maskView);
    EXPECT_EQ(shown.threshold, 60);
    EXPECT_EQ(shown.iterations, 2);
    EXPECT_EQ(shown.type, 2);
    EXPECT_EQ(result, docId(view));
    EXPECT_EQ(readPixels(image), before) << "Continue applies nothing";
    ASSERT_NE(rdilState(), nullptr);
    EXPECT_EQ(rdilState()->record, nullptr) << "the dialog opened for the wait is closed again";

    result = dilateWaiting(maskDoc, 60, 0, 2, [&] {
        HWND m = messageWindow();
        ASSERT_NE(m, nullptr);
        SendMessage(m, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, docId(view));
    EXPECT_EQ(readPixels(image), reconstruct(before, maskPixels, w, h, 153.0, false, 2));
}

} // namespace rdiltest
} // namespace flttest
