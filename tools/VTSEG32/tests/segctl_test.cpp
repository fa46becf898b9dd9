// The controls both pages of the segmentation sheet share: the owner-drawn
// buttons (picture and edge by state, the module's own bitmaps), the
// pick-square list, the magnified pick view against the image's pixels,
// and the class colour chooser with the stored custom colours and what it
// records.
#include "seg_test_support.h"

#include "corimg.h"
#include "model/toolevent.h"
#include "vtproto/segprop.h"
#include "vtutil/settings.h"

#include <vtsys/commdlg.h>
#include <vtsys/harness.h>
#include <vtsys/winctrl.h>
#include <vtsys/winreg.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace segctltest {
namespace {

using segsupport::rgb;

// A 24-bit bitmap file's pixels as 0x00RRGGBB, rows top down.
bool decodeBitmap(const uint8_t* file, DWORD size, int& width, int& height, std::vector<uint32_t>& out)
{
    auto u32 = [&](size_t at) {
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16
            | uint32_t(file[at + 3]) << 24;
    };
    if (!file || size < 54 || file[0] != 'B' || file[1] != 'M' || file[28] != 24)
        return false;
    const uint32_t offset = u32(10);
    width = int(u32(18));
    height = int(u32(22));
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    if (offset + stride * size_t(height) > size)
        return false;
    out.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = file + offset + size_t(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            out[size_t(y) * size_t(width) + size_t(x)] = rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return true;
}

// A window destroyed when the scope ends (a failed assertion included).
struct WindowGuard {
    HWND window;
    ~WindowGuard()
    {
        if (window)
            DestroyWindow(window);
    }
};

class SegControls : public segsupport::SegToolTest {
protected:
    void TearDown() override
    {
        vtsys::harness::setColorDialogResponder(nullptr);
        vtsys::harness::clearShownColorDialogs();
        SegToolTest::TearDown();
    }

    std::vector<uint32_t> bitmapOf(int id, int& width, int& height)
    {
        std::vector<uint32_t> out;
        const auto find = tool<const uint8_t* (*)(const char*, DWORD*)>("VtBitmapResource");
        EXPECT_NE(find, nullptr);
        DWORD size = 0;
        const std::string name = "#" + std::to_string(id);
        const uint8_t* file = find ? find(name.c_str(), &size) : nullptr;
        EXPECT_TRUE(decodeBitmap(file, size, width, height, out)) << id;
        return out;
    }

    // The stored custom colours (false when none are stored).
    bool storedCustomColours(std::array<COLORREF, 16>& colours) const
    {
        HKEY key = OpenRootKey(frame, 1, KEY_READ);
        if (!key)
            return false;
        colours.fill(0xABCDEF);
        const std::array<COLORREF, 16> none = colours;
        GetRegistryBinary("Segmentation", "CustColors", colours.data(), sizeof colours, none.data(), 0, key);
        CloseRootKey(key);
        return colours != none;
    }
    void storeCustomColours(const std::array<COLORREF, 16>* colours) const
    {
        HKEY key = OpenRootKey(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(key, nullptr);
        if (colours) {
            SetRegistryBinary("Segmentation", "CustColors", colours->data(), sizeof *colours, key);
        } else {
            HKEY sub = nullptr;
            if (RegOpenKeyEx(key, "Segmentation", 0, KEY_ALL_ACCESS, &sub) == ERROR_SUCCESS) {
                RegDeleteValue(sub, "CustColors");
                RegCloseKey(sub);
            }
        }
        CloseRootKey(key);
    }
};

// The pick-square list holds the four sizes and selects entry size / 2.
TEST_F(SegControls, TheCursorSizeListSelectsTheSizesEntry)
{
    const auto page = tool<HWND (*)(int, int)>("SegControlPageForTest")(80, 80);
    ASSERT_NE(page, nullptr);
    const WindowGuard guard {page};
    const auto fill = tool<void (*)(HWND, int)>("SegFillCursorSizeForTest");
    ASSERT_NE(fill, nullptr);
    HWND list = GetDlgItem(page, 1023);
    for (const auto& [size, text] : {std::pair {1, "1x1"}, {3, "3x3"}, {5, "5x5"}, {7, "7x7"}}) {
        fill(page, size);
        EXPECT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), 4);
        const LRESULT selected = SendMessage(list, CB_GETCURSEL, 0, 0);
        EXPECT_EQ(selected, size / 2);
        char shown[16] = {};
        SendMessage(list, CB_GETLBTEXT, WPARAM(selected), reinterpret_cast<LPARAM>(shown));
        EXPECT_STREQ(shown, text);
    }
}

uint8_t pickSample(int x, int y, int c);

// The class list holds the names of the classes in use, in order, the
// current class selected; the preview lists select mode and range.
TEST_F(SegControls, TheClassAndPreviewListsShowTheRecord)
{
    CSegProp* p = openImageWithRecord(IMC_GRAY, 8, 8, pickSample);
    ASSERT_NE(p, nullptr);
    const auto page = tool<HWND (*)(int, int)>("SegControlPageForTest")(40, 40);
    ASSERT_NE(page, nullptr);
    const WindowGuard guard {page};
    const auto fill = tool<int (*)(HWND, CORIMG)>("SegFillClassListForTest");
    const auto previews = tool<void (*)(HWND, int, int)>("SegSetPreviewListsForTest");
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(previews, nullptr);
    HWND list = GetDlgItem(page, 1032);
    for (const int count : {3, 1}) {
        SCOPED_TRACE(count);
        p->classCount = count;
        p->currentClass = count - 1;
        const char* names[] = {"Sky", "A class name 15", "Third"};
        for (int i = 0; i < count; ++i)
            std::strncpy(p->classes[i].name, names[i], SEG_NAME_CHARS - 1);
        ASSERT_EQ(fill(page, p->image), 1);
        ASSERT_EQ(SendMessage(list, CB_GETCOUNT, 0, 0), count);
        for (int i = 0; i < count; ++i) {
            char shown[32] = {};
            SendMessage(list, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(shown));
            EXPECT_STREQ(shown, names[i]);
        }
        EXPECT_EQ(SendMessage(list, CB_GETCURSEL, 0, 0), count - 1);
    }
    for (const auto& [mode, range] : {std::pair {4, 0}, {7, 2}, {0, 1}}) {
        previews(page, mode, range);
        EXPECT_EQ(SendDlgItemMessage(page, 1026, CB_GETCURSEL, 0, 0), mode);
        EXPECT_EQ(SendDlgItemMessage(page, 1025, CB_GETCURSEL, 0, 0), range);
    }
}

uint8_t pickSample(int x, int y, int c)
{
    return uint8_t(c == 0 ? x * 10 : c == 1 ? y * 10 : 77);
}

// A pick square of 7 at (10, 10) shows the image's pixels 7 to 13 in both
// directions as a 63 x 63 picture, each pixel 9 x 9, centred in the view;
// clearing paints the view inside its edge with the dialog background.
TEST_F(SegControls, ThePickViewShowsTheSquareNineTimesMagnified)
{
    CORIMG image = -1;
    ASSERT_NE(openImageWithRecord(IMC_RGB, 24, 24, pickSample, &image), nullptr);
    constexpr int side = 80, origin = (side - 63) / 2;
    const auto page = tool<HWND (*)(int, int)>("SegControlPageForTest")(side, side);
    ASSERT_NE(page, nullptr);
    const WindowGuard guard {page};
    ShowWindow(page, SW_SHOWNOACTIVATE);
    HWND view = GetDlgItem(page, 1074);
    const auto pick = tool<void (*)(HWND, CORIMG, int, int, int, int)>("SegPickBoxForTest");
    ASSERT_NE(pick, nullptr);

    pick(page, image, 10, 10, 7, 0);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(vtsys::harness::windowImageBGRA(view, pixels, w, h));
    ASSERT_EQ(w, side);
    ASSERT_EQ(h, side);
    auto shown = [&](int x, int y) { return pixels[size_t(y) * size_t(w) + size_t(x)] & 0xFFFFFF; };
    for (int y = 0; y < 63; ++y)
        for (int x = 0; x < 63; ++x) {
            const int ix = 7 + x / 9, iy = 7 + y / 9;
            ASSERT_EQ(shown(origin + x, origin + y), rgb(pickSample(ix, iy, 0), pickSample(ix, iy, 1), 77))
                << x << ", " << y;
        }
    // Nothing of the image beside the square.
    EXPECT_NE(shown(origin - 1, origin + 30), rgb(60, 130, 77));
    EXPECT_NE(shown(origin + 63, origin + 30), rgb(140, 130, 77));

    pick(page, image, 10, 10, 7, 1);
    ASSERT_TRUE(vtsys::harness::windowImageBGRA(view, pixels, w, h));
    // A window that answers no background brush is cleared with the face colour.
    const uint32_t background = GetSysColor(COLOR_BTNFACE);
    const uint32_t want = rgb(GetRValue(background), GetGValue(background), GetBValue(background));
    for (int y = 2; y < side - 1; ++y)
        for (int x = 2; x < side - 1; ++x)
            ASSERT_EQ(shown(x, y), want) << x << ", " << y;
}

// Cancelling the colour dialog changes neither the class colour nor the
// stored custom colours and records nothing; choosing stores the colour,
// records its three bytes with VtSegSetAttr and writes the custom colours
// back.  The dialog starts at the class colour with the stored colours.
TEST_F(SegControls, TheClassColourChooserStoresAndRecordsOnlyAChoice)
{
    CSegProp* p = openImageWithRecord(IMC_RGB, 8, 8, pickSample);
    ASSERT_NE(p, nullptr);
    std::array<COLORREF, 16> before {};
    const bool hadColours = storedCustomColours(before);
    std::array<COLORREF, 16> seeded;
    for (size_t i = 0; i < seeded.size(); ++i)
        seeded[i] = RGB(int(i) * 10, 200 - int(i), 33);
    storeCustomColours(&seeded);

    const auto choose = tool<int (*)(CORIMG, int)>("SegChooseClassColourForTest");
    ASSERT_NE(choose, nullptr);
    struct Case {
        bool ok;
        COLORREF chosen;
    };
    for (const Case c : {Case {false, RGB(1, 2, 3)}, Case {true, RGB(10, 20, 30)}}) {
        SCOPED_TRACE(c.ok);
        const uint8_t red = p->classes[0].red, green = p->classes[0].green, blue = p->classes[0].blue;
        vtsys::harness::clearShownColorDialogs();
        vtsys::harness::setColorDialogResponder(
            [&](const vtsys::harness::ShownColorDialog& shown, COLORREF& colour, std::array<COLORREF, 16>& custom) {
                EXPECT_EQ(shown.initial, RGB(red, green, blue));
                EXPECT_TRUE(shown.flags & CC_RGBINIT);
                EXPECT_EQ(shown.custom, seeded);
                colour = c.chosen;
                custom[3] = RGB(9, 8, 7);
                return c.ok;
            });
        ResetStatementBuffer();
        EXPECT_EQ(choose(p->image, 1056), c.ok ? 1 : 0);
        EXPECT_EQ(vtsys::harness::shownColorDialogs().size(), 1u);
        std::array<COLORREF, 16> stored {};
        ASSERT_TRUE(storedCustomColours(stored));
        if (!c.ok) {
            EXPECT_EQ(p->classes[0].red, red);
            EXPECT_EQ(p->classes[0].green, green);
            EXPECT_EQ(p->classes[0].blue, blue);
            EXPECT_EQ(RecordedText(), "");
            EXPECT_EQ(stored, seeded);
        } else {
            EXPECT_EQ(p->classes[0].red, 10);
            EXPECT_EQ(p->classes[0].green, 20);
            EXPECT_EQ(p->classes[0].blue, 30);
            EXPECT_EQ(RecordedText(),
                "\tret = VtSegSetAttr(SEGCLR_RED, 10)\n"
                "\tret = VtSegSetAttr(SEGCLR_GREEN, 20)\n"
                "\tret = VtSegSetAttr(SEGCLR_BLUE, 30)\n");
            std::array<COLORREF, 16> want = seeded;
            want[3] = RGB(9, 8, 7);
            EXPECT_EQ(stored, want);
        }
    }
    // Another id than the class colour's opens nothing.
    vtsys::harness::clearShownColorDialogs();
    EXPECT_EQ(choose(p->image, 1057), 0);
    EXPECT_TRUE(vtsys::harness::shownColorDialogs().empty());
    storeCustomColours(hadColours ? &before : nullptr);
}

// An owner-drawn button shows its up or down picture by the state, centred,
// and a sunken edge while its tool is active or it is pressed; the invert
// button looks pressed exactly while the current class is inverted (a
// press alone shows the down picture on a raised edge).
TEST_F(SegControls, ButtonsShowTheirStateInPictureAndEdge)
{
    CSegProp* p = openImageWithRecord(IMC_RGB, 8, 8, pickSample);
    ASSERT_NE(p, nullptr);
    const auto drawButton = tool<int (*)(CORIMG, int, int, int, int, int, uint32_t*)>("SegDrawButtonForTest");
    ASSERT_NE(drawButton, nullptr);
    constexpr int pressed = ODS_SELECTED, select = ODA_SELECT, whole = ODA_DRAWENTIRE;
    struct Case {
        int id, invert, activeTool, state, action;
        int picture;
        bool sunken;
    };
    const Case cases[] = {
        {1085, 0, 0, 0, whole, 245, false},
        {1085, 1, 0, 0, whole, 246, true},
        {1085, 0, 0, pressed, select, 246, false},
        {1085, 1, 0, pressed, select, 246, true},
        {1062, 0, 1062, 0, whole, 223, true},
        {1062, 0, 0, 0, whole, 225, false},
        {1062, 0, 0, pressed, whole, 225, false}, // selected without the select action: not pressed
        {1063, 0, 1063, 0, whole, 224, true},
        {1022, 0, 0, ODS_DISABLED, whole, 242, false},
        {1022, 0, 0, pressed, select, 242, true},
        {1024, 0, 0, 0, whole, 239, false},
        {1075, 0, 0, pressed, select, 229, true},
    };
    constexpr int w = 30, h = 26;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " picture " + std::to_string(c.picture));
        p->classes[p->currentClass].invert = c.invert;
        p->activeTool = c.activeTool;
        std::vector<uint32_t> pixels(size_t(w) * h);
        ASSERT_EQ(drawButton(p->image, c.id, c.state, c.action, w, h, pixels.data()), 1);
        auto at = [&](int x, int y) { return pixels[size_t(y) * w + size_t(x)]; };
        int bw = 0, bh = 0;
        const std::vector<uint32_t> picture = bitmapOf(c.picture, bw, bh);
        ASSERT_EQ(bw, 20);
        ASSERT_EQ(bh, 20);
        const int left = (w - bw) / 2, top = (h - bh) / 2;
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x)
                ASSERT_EQ(at(left + x, top + y), picture[size_t(y) * size_t(bw) + size_t(x)]) << x << ", " << y;
        const uint32_t topLeft = c.sunken ? 0u : 0xFFFFFFu, bottomRight = c.sunken ? 0xFFFFFFu : 0u;
        EXPECT_EQ(at(w / 2, 0), topLeft);
        EXPECT_EQ(at(0, h / 2), topLeft);
        EXPECT_EQ(at(w / 2, h - 1), bottomRight);
        EXPECT_EQ(at(w - 1, h / 2), bottomRight);
    }
    // The colour button: the selected class's colour inset by 2 pixels.
    p->classes[p->currentClass].invert = 0;
    p->activeTool = 0;
    std::vector<uint32_t> pixels(size_t(w) * h);
    ASSERT_EQ(drawButton(p->image, 1056, 0, whole, w, h, pixels.data()), 1);
    const CSegClass& cls = p->classes[p->currentClass];
    EXPECT_EQ(pixels[size_t(2) * w + 2], rgb(cls.red, cls.green, cls.blue));
    EXPECT_EQ(pixels[size_t(h - 3) * w + size_t(w - 3)], rgb(cls.red, cls.green, cls.blue));
    EXPECT_NE(pixels[size_t(1) * w + 1], rgb(cls.red, cls.green, cls.blue));
}

// The channel buttons of a colour image are framed twice, 2 and 3 pixels
// outside, in the current channel's colour around its button and in the
// dialog background around the others; a grey image's page draws none.
TEST_F(SegControls, TheCurrentChannelsButtonIsFramedInItsColour)
{
    constexpr int view = 40;
    const auto page = tool<HWND (*)(int, int)>("SegControlPageForTest")(view, view);
    ASSERT_NE(page, nullptr);
    const WindowGuard guard {page};
    const auto frames = tool<int (*)(HWND, CORIMG, int, int, uint32_t*)>("SegChannelFramesForTest");
    ASSERT_NE(frames, nullptr);
    RECT client {};
    GetClientRect(page, &client);
    const int w = int(client.right), h = int(client.bottom);
    ASSERT_GE(h, 70);
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(w) + size_t(x)]; };
    const uint32_t colours[3] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)};
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const uint32_t background = rgb(GetRValue(face), GetGValue(face), GetBValue(face));

    CSegProp* colour = openImageWithRecord(IMC_RGB, 8, 8, pickSample);
    ASSERT_NE(colour, nullptr);
    for (int current = 0; current < 3; ++current) {
        SCOPED_TRACE(current);
        colour->currentChannel = current;
        ASSERT_EQ(frames(page, colour->image, w, h, pixels.data()), 1);
        for (int c = 0; c < 3; ++c) {
            const int l = view + 130 + 40 * c, t = 40, r = l + 30, b = t + 20; // r, b exclusive
            const uint32_t want = c == current ? colours[c] : background;
            for (const auto& [x, y] : {std::pair {l - 2, t + 5}, {l - 3, t + 5}, {r, t + 5}, {r + 1, t + 5},
                     {l + 5, t - 2}, {l + 5, t - 3}, {l + 5, b}, {l + 5, b + 1}})
                EXPECT_EQ(at(x, y), want) << c << ": " << x << ", " << y;
            EXPECT_EQ(at(l - 1, t + 5), 0xFFFFFFu) << c;
            EXPECT_EQ(at(l + 5, t + 5), 0xFFFFFFu) << c;
            EXPECT_EQ(at(l - 4, t + 5), 0xFFFFFFu) << c;
        }
    }
    CSegProp* grey = openImageWithRecord(IMC_GRAY, 8, 8, pickSample);
    ASSERT_NE(grey, nullptr);
    ASSERT_EQ(frames(page, grey->image, w, h, pixels.data()), 1);
    for (uint32_t pixel : pixels)
        ASSERT_EQ(pixel, 0xFFFFFFu);
}

// The histogram's zoom cursors are the module's own pictures (215 zoom
// in, 245 zoom out), two different ones, hot spot inside.
TEST_F(SegControls, TheZoomCursorsAreTheModulesOwnPictures)
{
    const auto cursor = tool<HCURSOR (*)(int)>("SegZoomCursorForTest");
    ASSERT_NE(cursor, nullptr);
    const HCURSOR in = cursor(0), out = cursor(1);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(in, out);
    EXPECT_EQ(in, LoadCursor(module, MAKEINTRESOURCE(215)));
    EXPECT_EQ(out, LoadCursor(module, MAKEINTRESOURCE(245)));
    const VtCursorImage* inPicture = vtsysCursorImage(in);
    const VtCursorImage* outPicture = vtsysCursorImage(out);
    ASSERT_NE(inPicture, nullptr);
    ASSERT_NE(outPicture, nullptr);
    for (const VtCursorImage* p : {inPicture, outPicture}) {
        EXPECT_GT(p->hotX, 0);
        EXPECT_LT(p->hotX, p->width);
        EXPECT_GT(p->hotY, 0);
        EXPECT_LT(p->hotY, p->height);
    }
    bool differ = false;
    for (int y = 0; y < inPicture->height && y < outPicture->height; ++y)
        differ = differ || std::strcmp(inPicture->rows[y], outPicture->rows[y]) != 0;
    EXPECT_TRUE(differ);
}

} // namespace
} // namespace segctltest
