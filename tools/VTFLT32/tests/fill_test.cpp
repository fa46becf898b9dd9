// The fill tool in the program: the solid fill by image type and
// transparency (expected values from the fill's formulas, the colour's
// levels brought to the type's full range), the dialog's rules for the
// fill types and sources, its settings, its client events, and fills over
// an elliptic area of interest and over a frame range, with a frame that
// fails.
#include "flt_engine_fixture.h"

#include "fillhook.h"
#include "model/toolevent.h"
#include "ui/spinclass.h"

#include <vtsys/winctrl.h>

#include <cmath>
#include <string>
#include <vector>

namespace flttest {
namespace fillcases {

constexpr int kTypeFirst = 700;
constexpr int kFileButton = 714;
constexpr int kTransparency = 716;
constexpr int kExecute = 1083;

const flt::PaintColour kForeground {200, 100, 50, 7, 120, 0};

class FillTool : public FilterEngine {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FilterEngine::SetUp());
        LoadNIMBRASpin();
        using Table = const flt::FillTestEntries* (*)();
        auto table = reinterpret_cast<Table>(GetProcAddress(module, "FltFillTestEntries"));
        ASSERT_NE(table, nullptr);
        f = table();
        using HookEntry = FltFillTestHook* (*)();
        auto entry = reinterpret_cast<HookEntry>(GetProcAddress(module, "FltFillTestHookForTest"));
        ASSERT_NE(entry, nullptr);
        fillHook = entry();
        *fillHook = FltFillTestHook {-1, 0};
        setPaint(REQ_SET_FG_PAINT, kForeground);
        writeIni("FILL", "ATTRIB", "0 0 0");
    }

    void TearDown() override
    {
        if (fillHook)
            *fillHook = FltFillTestHook {-1, 0};
        if (f) {
            if (flt::FillToolState* s = f->findState(frame); s && s->dialog && IsWindow(s->dialog))
                DestroyWindow(s->dialog);
            f->releaseState(frame);
        }
        FilterEngine::TearDown();
    }

    void setPaint(int code, flt::PaintColour c)
    {
        SendMessage(frame, MSG_APP_REQUEST, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&c));
    }

    std::string ini()
    {
        char path[REQ_TEXT_BUFFER_SIZE] = {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_PROFILE_PATH, reinterpret_cast<LPARAM>(path));
        return path;
    }
    void writeIni(const char* section, const char* key, const char* value)
    {
        WritePrivateProfileString(section, key, value, ini().c_str());
    }
    std::string readIni(const char* section, const char* key)
    {
        char text[260] = {};
        GetPrivateProfileString(section, key, "", text, sizeof text, ini().c_str());
        return text;
    }

    flt::FillToolState& fill() { return *f->getOrCreateState(frame); }

    int fillWith(CORIMG image, int type, int source, int transparency)
    {
        flt::FillToolState& s = fill();
        s.type = type;
        s.source = source;
        s.transparency = transparency;
        return f->fillImage(frame, image, nullptr, s);
    }

    HWND openDialog()
    {
        f->openTool(frame, 0, nullptr);
        flt::FillToolState* s = f->findState(frame);
        return s ? s->dialog : nullptr;
    }

    // A command as the macro host hands it to the tool (numbers, or a
    // text for VtWsFillPattern).
    LONG command(int number, std::initializer_list<LONG_PTR> values, const char* text = nullptr)
    {
        MacroRequest r {};
        r.size = MACRO_REQUEST_SIZE;
        for (LONG_PTR v : values)
            r.values[r.argCount++] = v;
        if (text) {
            r.values[r.argCount] = reinterpret_cast<LONG_PTR>(text);
            r.flags[r.argCount] = MACRO_ARG_IN_TEXT;
            r.sizes[r.argCount++] = -1;
        }
        r.command = static_cast<DWORD>(number);
        return macroCommand("MacroExecFunction", number, r);
    }

    static void pump()
    {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }

    const flt::FillTestEntries* f = nullptr;
    FltFillTestHook* fillHook = nullptr;
};

// The old samples: 0-255 in steps that differ from pixel to pixel, in the
// type's range.
double oldSample(int type, int x, int y, int c = 0)
{
    const int v = (x * 37 + y * 11 + c * 53) % 256;
    switch (type) {
    case IMC_GRAY12:
    case IMC_RGB36:
        return v * 16;
    case IMC_GRAY16:
    case IMC_RGB48:
        return v * 257;
    case IMC_FLOAT:
        return v + 0.25;
    default:
        return v;
    }
}

// The solid fill's result for one sample, from the fill's formulas: the
// level brought to the type's full range (rounded), then
// (level x (100 - t) + old x t) / 100 in integers; floating point
// (grey x (100 - t) + old x t) x 0.01; a palette takes the colour's index.
double expectedSample(int type, int level, int index, double old, int t)
{
    switch (type) {
    case IMC_PALETTE:
        return index;
    case IMC_FLOAT:
        return double(float((level * (100.0 - t) + old * t) * 0.01));
    default:
        break;
    }
    const int top = type == IMC_GRAY12 || type == IMC_RGB36 ? 4095
        : type == IMC_GRAY16 || type == IMC_RGB48           ? 65535
                                                            : 255;
    const long scaled = std::lround(level * double(top) / 255.0);
    return double((scaled * (100 - t) + long(old) * t) / 100);
}

TEST_F(FillTool, SolidFillByTypeAndTransparency)
{
    struct Case {
        int type;
        int source;
    };
    const Case cases[] = {
        {IMC_GRAY, flt::kSourceForeground},
        {IMC_GRAY12, flt::kSourceForeground},
        {IMC_GRAY16, flt::kSourceForeground},
        {IMC_FLOAT, flt::kSourceForeground},
        {IMC_RGB, flt::kSourceForeground},
        {IMC_RGB36, flt::kSourceForeground},
        {IMC_RGB48, flt::kSourceForeground},
        {IMC_PALETTE, flt::kSourceForeground},
        // White is the top of every range: 4095 and 65535.
        {IMC_GRAY12, flt::kSourceWhite},
        {IMC_GRAY16, flt::kSourceWhite},
        {IMC_RGB36, flt::kSourceWhite},
        {IMC_RGB48, flt::kSourceWhite},
        {IMC_GRAY, flt::kSourceBlack},
    };
    for (const Case& c : cases) {
        for (int t : {0, 50, 100}) {
            SCOPED_TRACE(
                "type " + std::to_string(c.type) + " source " + std::to_string(c.source) + " t " + std::to_string(t));
            const int channels = channelsOf(c.type);
            const int width = 9;
            const int height = 4;
            const CORIMG image = CorImgCreateEx(width, height, 1, c.type, 0);
            ASSERT_GE(image, 0);
            CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
            for (int y = 0; y < height; ++y) {
                void* row = CorImgGetRowPtr(area, y);
                for (int x = 0; x < width; ++x)
                    for (int k = 0; k < channels; ++k) {
                        const double v = oldSample(c.type, x, y, k);
                        const size_t i = size_t(x * channels + k);
                        if (c.type == IMC_FLOAT)
                            static_cast<float*>(row)[i] = float(v);
                        else if (c.type == IMC_GRAY || c.type == IMC_RGB || c.type == IMC_PALETTE)
                            static_cast<uint8_t*>(row)[i] = uint8_t(v);
                        else
                            static_cast<uint16_t*>(row)[i] = uint16_t(v);
                    }
            }
            CorImgCloseArea(area);
            view = OpenImageWindow(nullptr, image, nullptr, 0);
            ASSERT_NE(view, nullptr);
            ASSERT_EQ(fillWith(image, flt::kFillColour, c.source, t), 0);
            const std::vector<double> got = readPixels(image);
            ASSERT_EQ(got.size(), size_t(width * height * channels));
            const flt::PaintColour colour = c.source == flt::kSourceWhite
                ? flt::PaintColour {255, 255, 255, 255, 255, 255}
                : c.source == flt::kSourceBlack ? flt::PaintColour {0, 0, 0, 0, 0, 0}
                                                : kForeground;
            const int levels[3] = {colour.red, colour.green, colour.blue};
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    for (int k = 0; k < channels; ++k) {
                        const int level = channels == 3 ? levels[k] : colour.grey;
                        const double want = expectedSample(c.type, level, colour.index, oldSample(c.type, x, y, k), t);
                        ASSERT_EQ(got[size_t((y * width + x) * channels + k)], want) << x << "," << y << "," << k;
                    }
            CloseAllImages();
        }
    }
}

// A bilevel image takes 1 for white and 0 for black, bit by bit from the
// area's left edge, inside a rectangle that starts within a byte.
TEST_F(FillTool, BilevelFillSetsTheBitsOfTheArea)
{
    const int width = 20;
    const int height = 3;
    for (int source : {flt::kSourceWhite, flt::kSourceBlack}) {
        SCOPED_TRACE(source);
        const CORIMG image = CorImgCreateEx(width, height, 1, IMC_BILEVEL, 0);
        ASSERT_GE(image, 0);
        // Every other bit set.
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < height; ++y)
            std::memset(CorImgGetRowPtr(area, y), 0xAA, 3);
        CorImgCloseArea(area);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        setRectAoi(3, 1, 13, 1);
        SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
        ASSERT_EQ(fillWith(image, flt::kFillColour, source, 50), 0);
        area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        for (int y = 0; y < height; ++y) {
            const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < width; ++x) {
                const int bit = (row[x / 8] >> (7 - x % 8)) & 1;
                const bool inside = y == 1 && x >= 3 && x <= 13;
                const int want = inside ? (source == flt::kSourceWhite ? 1 : 0) : (x % 2 == 0 ? 1 : 0);
                EXPECT_EQ(bit, want) << x << "," << y;
            }
        }
        CorImgCloseArea(area);
        CloseAllImages();
    }
}

// Inside an elliptic AOI every pixel changes, outside it (and outside its
// bounding rectangle) none.
TEST_F(FillTool, AnEllipticAoiChangesOnlyThePixelsInsideTheEllipse)
{
    const int side = 32;
    const CORIMG image = openImage(side, side, IMC_GRAY, [](int, int, int) { return 10.0; });
    ApplyEllipseAoi(view, RECT {4, 8, 27, 23});
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
    // The ellipse inscribed in the AOI's bounding rectangle.
    RECT r {};
    ASSERT_EQ(OpxAoiGetInfo(OpxAoiGetImageAoi(image), AOI_INFO_BOUNDS, 0, 0, &r), AOI_OK);
    ASSERT_GT(r.right - r.left, 12);
    ASSERT_GT(r.bottom - r.top, 8);
    ASSERT_EQ(fillWith(image, flt::kFillColour, flt::kSourceWhite, 0), 0);
    const std::vector<double> got = readPixels(image);
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double a = (r.right - r.left + 1) / 2.0, b = (r.bottom - r.top + 1) / 2.0;
    int inside = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double d = std::pow((x - cx) / a, 2) + std::pow((y - cy) / b, 2);
            const double v = got[size_t(y * side + x)];
            if (d < 0.8) {
                EXPECT_EQ(v, 255) << x << "," << y;
                ++inside;
            } else if (d > 1.2 || x < r.left || x > r.right || y < r.top || y > r.bottom) {
                EXPECT_EQ(v, 10) << x << "," << y;
            }
        }
    EXPECT_GT(inside, 200);
}

// Transparency 100 keeps every pixel, yet Execute makes the undo state,
// records the statement and writes the settings.
TEST_F(FillTool, ExecuteWithTransparency100KeepsThePixelsButRecordsAndKeepsUndo)
{
    const PixelRule rule = [](int x, int y, int) { return double((x * 7 + y * 3) % 200); };
    const CORIMG image = openImage(12, 6, IMC_GRAY, rule);
    const std::vector<double> before = readPixels(image);
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    SetDlgItemText(dialog, kTransparency, "100");
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(712, 0), 0); // white
    ResetStatementBuffer();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kExecute, BN_CLICKED), 0);
    EXPECT_EQ(readPixels(image), before);
    EXPECT_EQ(RecordedText(), statement("VtWsFill(0, 2, 100)"));
    EXPECT_EQ(readIni("FILL", "ATTRIB"), "2 0 100");
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record()), 1) << "an undo state was kept";

    // With 40 the pixels change, and Undo brings them back.
    SetDlgItemText(dialog, kTransparency, "40");
    ResetStatementBuffer();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kExecute, BN_CLICKED), 0);
    EXPECT_EQ(RecordedText(), statement("VtWsFill(0, 2, 40)"));
    std::vector<double> want = before;
    for (double& v : want)
        v = double((255 * 60 + int(v) * 40) / 100);
    EXPECT_EQ(readPixels(image), want);
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record()), 1);
    EXPECT_EQ(readPixels(image), before);

    // Pattern without a stored file: nothing is filled or recorded.
    writeIni("PLUGPREFER", "PAINTTEXTURE", "");
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kTypeFirst + flt::kFillPattern, BN_CLICKED), 0);
    ResetStatementBuffer();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kExecute, BN_CLICKED), 0);
    EXPECT_EQ(RecordedText(), "");
    EXPECT_EQ(readPixels(image), before);
}

// The transparency field takes digits only and at most 100.
TEST_F(FillTool, TheTransparencyFieldKeepsToDigitsUpTo100)
{
    openImage(8, 8, IMC_GRAY, [](int, int, int) { return 0.0; });
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    HWND field = GetDlgItem(dialog, kTransparency);
    char shown[16] = {};
    const auto edit = [&](const char* text) {
        SetWindowText(field, text);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kTransparency, EN_CHANGE), reinterpret_cast<LPARAM>(field));
        GetWindowText(field, shown, sizeof shown);
        return std::string(shown);
    };
    EXPECT_EQ(edit("35"), "35");
    EXPECT_EQ(edit("150"), "100");
    EXPECT_EQ(edit("4x"), "100") << "a text that is not all digits is undone";
    EXPECT_EQ(edit("-3"), "0") << "below 0 shows 0";
    EXPECT_EQ(edit("1-2"), "0");
    EXPECT_EQ(fill().transparency, 0);
    // The spin counts the field up and down within 0-100.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(717, 0), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(717, 0), 0);
    EXPECT_EQ(edit("2"), "2");
    EXPECT_EQ(fill().transparency, 2);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(717, 1), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(717, 1), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(717, 1), 0);
    GetWindowText(field, shown, sizeof shown);
    EXPECT_STREQ(shown, "0");
}

// Which fill types and sources each image type allows, and what the
// correction makes of the others.
TEST_F(FillTool, ValidateCorrectsTypesAndSourcesByImageType)
{
    struct Case {
        int imageType, type, source;
        int wantType, wantSource;
        bool changed;
    };
    const Case cases[] = {
        {IMC_BILEVEL, flt::kFillColour, flt::kSourceBlack, flt::kFillColour, flt::kSourceBlack, false},
        {IMC_BILEVEL, flt::kFillPattern, flt::kSourceWhite, flt::kFillColour, flt::kSourceWhite, true},
        {IMC_BILEVEL, flt::kFillColour, flt::kSourceForeground, flt::kFillColour, flt::kSourceWhite, true},
        {IMC_GRAY, flt::kFillPattern, flt::kSourceForeground, flt::kFillPattern, flt::kSourceForeground, false},
        {IMC_GRAY16, flt::kFillHue, flt::kSourceBackground, flt::kFillColour, flt::kSourceBackground, true},
        {IMC_FLOAT, flt::kFillTexture, flt::kSourceBlack, flt::kFillColour, flt::kSourceBlack, true},
        {IMC_GRAY12, flt::kFillColour, flt::kSourceWhite, flt::kFillColour, flt::kSourceWhite, false},
        {IMC_PALETTE, flt::kFillColour, flt::kSourceBackground, flt::kFillColour, flt::kSourceBackground, false},
        {IMC_PALETTE, flt::kFillPattern, flt::kSourceWhite, flt::kFillColour, flt::kSourceForeground, true},
        {IMC_RGB, flt::kFillTexture, flt::kSourceBlack, flt::kFillTexture, flt::kSourceBlack, false},
        {IMC_RGB48, flt::kFillTint, flt::kSourceForeground, flt::kFillTint, flt::kSourceForeground, false},
        // Values that name no type or source.
        {IMC_RGB, 9, flt::kSourceWhite, flt::kFillColour, flt::kSourceWhite, true},
        {IMC_RGB, flt::kFillColour, 7, flt::kFillColour, flt::kSourceWhite, true},
    };
    flt::FillToolState& s = fill();
    for (const Case& c : cases) {
        SCOPED_TRACE("image type " + std::to_string(c.imageType) + " type " + std::to_string(c.type) + " source "
            + std::to_string(c.source));
        s.type = c.type;
        s.source = c.source;
        EXPECT_EQ(f->validate(s, c.imageType), c.changed);
        EXPECT_EQ(s.type, c.wantType);
        EXPECT_EQ(s.source, c.wantSource);
    }
}

// The dialog's buttons by image type: Hue, Tint and Texture for colour
// images only, Pattern for all but palette images, the file and the
// transparency not for bilevel and palette images; the type corrected.
TEST_F(FillTool, FillTypeButtonsFollowTheImageType)
{
    struct Case {
        int imageType;
        int type;
        bool hue, pattern, file, transparency;
        int wantType;
    };
    const Case cases[] = {
        {IMC_BILEVEL, flt::kFillPattern, false, true, false, false, flt::kFillPattern},
        {IMC_GRAY, flt::kFillTexture, false, true, true, true, flt::kFillPattern},
        {IMC_GRAY12, flt::kFillTint, false, true, false, true, flt::kFillColour},
        {IMC_PALETTE, flt::kFillPattern, false, false, false, false, flt::kFillColour},
        {IMC_RGB, flt::kFillTexture, true, true, true, true, flt::kFillTexture},
        {IMC_RGB36, flt::kFillHue, true, true, false, true, flt::kFillHue},
    };
    openImage(8, 8, IMC_GRAY, [](int, int, int) { return 0.0; });
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    flt::FillToolState& s = fill();
    for (const Case& c : cases) {
        SCOPED_TRACE("image type " + std::to_string(c.imageType));
        s.imageType = c.imageType;
        s.type = c.type;
        f->updateButtons(dialog, s);
        EXPECT_EQ(s.type, c.wantType);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kTypeFirst + flt::kFillColour)) != 0, true);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kTypeFirst + flt::kFillHue)) != 0, c.hue);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kTypeFirst + flt::kFillTint)) != 0, c.hue);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kTypeFirst + flt::kFillTexture)) != 0, c.hue);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kTypeFirst + flt::kFillPattern)) != 0, c.pattern);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kFileButton)) != 0, c.file);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, kTransparency)) != 0, c.transparency);
        EXPECT_EQ(IsDlgButtonChecked(dialog, kTypeFirst + c.wantType), BST_CHECKED);
    }
}

// Another image window made active: the buttons follow its type, the fill
// type is kept where the new type allows it.
TEST_F(FillTool, TheButtonsFollowTheActiveImage)
{
    openImage(8, 8, IMC_RGB, [](int, int, int) { return 0.0; });
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kTypeFirst + flt::kFillTexture, BN_CLICKED), 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kTypeFirst + flt::kFillHue)));
    openImage(8, 8, IMC_GRAY, [](int, int, int) { return 0.0; });
    pump();
    EXPECT_EQ(fill().imageType, IMC_GRAY);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kTypeFirst + flt::kFillHue)));
    EXPECT_EQ(fill().type, flt::kFillPattern);
}

// "ATTRIB" of "3" alone: source black, the Colour fill, transparency 0;
// a longer text gives its first three values.
TEST_F(FillTool, AttribIsReadWhenTheToolOpens)
{
    openImage(8, 8, IMC_RGB, [](int, int, int) { return 0.0; });
    writeIni("FILL", "ATTRIB", "3");
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(fill().source, flt::kSourceBlack);
    EXPECT_EQ(fill().type, flt::kFillColour);
    EXPECT_EQ(fill().transparency, 0);
    DestroyWindow(fill().dialog);
    EXPECT_EQ(f->findState(frame), nullptr) << "closing the dialog frees the state";

    writeIni("FILL", "ATTRIB", "  1   2 45 7 7 7");
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(fill().source, flt::kSourceBackground);
    EXPECT_EQ(fill().type, flt::kFillTint);
    EXPECT_EQ(fill().transparency, 45);
}

// A bilevel image with the foreground as source: the dialog takes white;
// VtWsFill with that source answers -1000 and fills nothing.
TEST_F(FillTool, ABilevelImageRefusesTheForegroundSource)
{
    const CORIMG image = CorImgCreateEx(16, 2, 1, IMC_BILEVEL, 0);
    ASSERT_GE(image, 0);
    view = OpenImageWindow(nullptr, image, nullptr, 0);
    ASSERT_NE(view, nullptr);
    writeIni("FILL", "ATTRIB", "0 0 0");
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(fill().source, flt::kSourceWhite);
    DestroyWindow(dialog);
    EXPECT_EQ(command(23140, {flt::kFillColour, flt::kSourceForeground, 0}), -1000);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(CorImgGetRowPtr(area, 0))[0], 0);
    CorImgCloseArea(area);
    EXPECT_EQ(command(23140, {flt::kFillColour, flt::kSourceWhite, 0}), 0);
    EXPECT_EQ(f->findState(frame), nullptr) << "the command frees the state it made";
}

TEST_F(FillTool, CommandsWithoutAnActiveImage)
{
    EXPECT_EQ(command(23140, {0, 2, 0}), -6);
    EXPECT_EQ(command(23145, {}, ""), 0);
    EXPECT_EQ(f->findState(frame), nullptr);
}

// The dialog's state stays after a command and takes its values.
TEST_F(FillTool, ACommandUsesTheOpenDialogsState)
{
    const CORIMG image = openImage(8, 8, IMC_GRAY, [](int, int, int) { return 100.0; });
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(command(23140, {0, 3, 25}), 0);
    ASSERT_EQ(f->findState(frame), &fill());
    EXPECT_EQ(fill().source, flt::kSourceBlack);
    EXPECT_EQ(fill().transparency, 25);
    EXPECT_EQ(readPixels(image), std::vector<double>(64, 25.0));
    char shown[8] = {};
    GetDlgItemText(dialog, kTransparency, shown, sizeof shown);
    EXPECT_STREQ(shown, "25");
}

// The main program's paint colours follow into the swatches.
TEST_F(FillTool, ANewPaintColourReachesTheDialog)
{
    openImage(8, 8, IMC_RGB, [](int, int, int) { return 0.0; });
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_EQ(fill().foreground.red, kForeground.red);
    setPaint(REQ_SET_BG_PAINT, flt::PaintColour {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(fill().background.blue, 3);
    EXPECT_EQ(fill().background.grey, 5);
    setPaint(REQ_SET_FG_PAINT, flt::PaintColour {9, 8, 7, 6, 5, 4});
    EXPECT_EQ(fill().foreground.red, 9);
    int help = 0;
    CallSlotClient(fill().clientSlot, 0, TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&help));
    EXPECT_EQ(help, 94);
}

// A double click on the foreground swatch (the right button on the
// background one) opens the colour pick tool's picker on that brush.
TEST_F(FillTool, TheBrushSwatchesOpenTheColourPicker)
{
    openImage(8, 8, IMC_RGB, [](int, int, int) { return 0.0; });
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    struct Case {
        int swatch;
        UINT message;
        int checked; // the picker's radio button of the brush
    } const cases[] = {{710, WM_LBUTTONDBLCLK, 109}, {711, WM_RBUTTONUP, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swatch);
        RECT r {};
        GetWindowRect(GetDlgItem(dialog, c.swatch), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        SendMessage(dialog, c.message, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        HWND picker = FindWindow(nullptr, "色");
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(IsDlgButtonChecked(picker, c.checked), BST_CHECKED);
        DestroyWindow(picker);
        EXPECT_EQ(FindWindow(nullptr, "色"), nullptr);
    }
}

// The dialog closes when the list of image windows, which still holds the
// window that is closing, holds at most one: as the last window closes.
TEST_F(FillTool, ClosingTheImageWindowsClosesTheDialog)
{
    std::vector<HWND> views;
    for (int i = 0; i < 3; ++i) {
        openImage(8, 8, IMC_GRAY, [](int, int, int) { return 0.0; });
        views.push_back(view);
    }
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    SendMessage(views[2], WM_CLOSE, 0, 0);
    pump();
    EXPECT_TRUE(IsWindow(dialog)) << "two image windows are left";
    SendMessage(views[1], WM_CLOSE, 0, 0);
    pump();
    EXPECT_TRUE(IsWindow(dialog)) << "one image window is left";
    SendMessage(views[0], WM_CLOSE, 0, 0);
    pump();
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(f->findState(frame), nullptr);
}

// A five-frame range: every frame filled, one undo state that brings all
// five back.
TEST_F(FillTool, AFrameRangeIsFilledFrameByFrameWithOneUndoState)
{
    const PixelRule rule = [](int x, int y, int frameIndex) { return 20.0 * frameIndex + x + 4 * y; };
    const CORIMG image = openImage(6, 5, IMC_GRAY, rule, 5);
    setRange(image, 0, 5);
    const int statesBefore = FrameUndoStateCount();
    ASSERT_EQ(fillWith(image, flt::kFillColour, flt::kSourceWhite, 50), 0);
    EXPECT_EQ(fillHook->frameOpenings, 5);
    for (int fr = 0; fr < 5; ++fr) {
        SCOPED_TRACE(fr);
        std::vector<double> want;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                want.push_back(double((255 * 50 + int(rule(x, y, fr)) * 50) / 100));
        EXPECT_EQ(readPixels(image, fr), want);
    }
    EXPECT_EQ(FrameUndoStateCount(), statesBefore + 1);
    EXPECT_EQ(UndoCommand(UNDO_COMMAND_FIRST, record()), 1);
    for (int fr = 0; fr < 5; ++fr) {
        std::vector<double> want;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                want.push_back(rule(x, y, fr));
        EXPECT_EQ(readPixels(image, fr), want) << fr;
    }
}

// One pass reports the rows of the area (from its top to its bottom row);
// a range reports its frames, and its rows report nothing.
TEST_F(FillTool, ProgressGoesByRowsForOnePassAndByFramesForARange)
{
    const CORIMG image = openImage(
        6, 8, IMC_GRAY, [](int, int, int) { return 1.0; }, 3);
    setRange(image, 0, 3, 0);
    setRectAoi(1, 2, 4, 5);
    SendMessage(frame, MSG_APP_REQUEST, REQ_GET_AOI, 0);
    flt::FillToolState& s = fill();
    s.type = flt::kFillColour;
    s.source = flt::kSourceWhite;
    ASSERT_EQ(f->fillImage(frame, image, &recordProgress, s), 0);
    ASSERT_FALSE(engineLog().progress.empty());
    EXPECT_EQ(engineLog().progress.front().code, PROGRESS_BEGIN);
    EXPECT_EQ(engineLog().progress.front().text, "塗りつぶし");
    EXPECT_EQ(engineLog().progress.back().code, PROGRESS_END);
    ASSERT_EQ(progressCalls(PROGRESS_RANGE), 1);
    EXPECT_EQ(engineLog().progress[1].a, 2);
    EXPECT_EQ(engineLog().progress[1].b, 5);
    EXPECT_EQ(steps(), (std::vector<int> {2, 3, 4, 5}));

    engineLog() = EngineLog {};
    setRange(image, 0, 3);
    ASSERT_EQ(f->fillImage(frame, image, &recordProgress, s), 0);
    EXPECT_EQ(engineLog().progress[1].b, 3);
    EXPECT_EQ(steps(), (std::vector<int> {0, 1, 2}));

    // A cancel at the second frame keeps the first filled, the rest not.
    engineLog() = EngineLog {};
    engineLog().cancelAtStep = 1;
    s.source = flt::kSourceBlack;
    ASSERT_EQ(f->fillImage(frame, image, &recordProgress, s), 0);
    EXPECT_EQ(readPixels(image, 0)[2 * 6 + 1], 0);
    EXPECT_EQ(readPixels(image, 1)[2 * 6 + 1], 255);
}

// Frame 3 of the range cannot be opened: every frame is as before and the
// dialog records nothing; the command answers the failure.
TEST_F(FillTool, AFrameThatFailsLeavesTheRangeAndTheRecordingAsBefore)
{
    const PixelRule rule = [](int x, int y, int frameIndex) { return 30.0 * frameIndex + x + 2 * y; };
    const CORIMG image = openImage(7, 4, IMC_GRAY, rule, 5);
    setRange(image, 0, 5);
    std::vector<std::vector<double>> before;
    for (int fr = 0; fr < 5; ++fr)
        before.push_back(readPixels(image, fr));
    fillHook->failFrame = 3;
    HWND dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    vtsys::harness::clearShownMessageBoxes();
    ResetStatementBuffer();
    const int statesBefore = FrameUndoStateCount();
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kExecute, BN_CLICKED), 0);
    EXPECT_EQ(fillHook->frameOpenings, 4);
    for (int fr = 0; fr < 5; ++fr)
        EXPECT_EQ(readPixels(image, fr), before[size_t(fr)]) << fr;
    EXPECT_EQ(RecordedText(), "");
    EXPECT_EQ(FrameUndoStateCount(), statesBefore);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u) << "the failure is told";
    DestroyWindow(dialog);
    EXPECT_EQ(command(23140, {0, 2, 0}), -998);
    for (int fr = 0; fr < 5; ++fr)
        EXPECT_EQ(readPixels(image, fr), before[size_t(fr)]) << fr;
}

} // namespace fillcases
} // namespace flttest
