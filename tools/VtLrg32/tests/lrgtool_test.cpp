// The large filters inside the program: settings, the dialog's track bars,
// square sizes and layout, Apply with its undo marker and Undo, the
// preview backup, the tool events, and the exports' answers.
#include "lrg_fixture.h"
#include "lrg_dialog.h"

#include "corimg.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <vtsys/winreg.h>

#include <cstring>
#include <vector>

namespace lrgtest {
namespace {

using LargeFltProc = int(WINAPI*)(CORIMG, int, int, int, int, int, int);

// The same string opens the tool in SetUp and names the settings section that the tests write,
// read and delete, so a change here moves both together.
constexpr const char* kSection = "Large filters";

// `image` and `view` hold just the image window opened last, and the helpers work on those two. A
// test that needs an earlier window or image must keep its handle before it calls openImage again.
class LrgTool : public LrgToolInProgram, public lrgtest::DialogDriver {
protected:
    void SetUp() override
    {
        // A fatal assertion inside openTool returns from openTool alone. The wrapper makes SetUp
        // stop as well, so forgetSettings does not run with a frame that was not set up.
        ASSERT_NO_FATAL_FAILURE(openTool(kSection));
        forgetSettings();
    }
    void TearDown() override
    {
        for (CORIMG image : m_loose)
            CorImgFree(image);
        // forgetSettings reaches the store through `frame`, so it comes before closeTool. Clearing
        // at both ends keeps values stored by one test out of the next.
        forgetSettings();
        closeTool();
    }
    // The tool's section of the program's settings store, gone.
    void forgetSettings() const
    {
        if (HKEY root = OpenRootKey(frame, 1, KEY_ALL_ACCESS)) {
            // The result is ignored because the section may not exist yet, as before a first run;
            // the aim is only that it is absent afterwards.
            RegDeleteTree(root, kSection);
            CloseRootKey(root);
        }
    }
    void store(const char* key, int value) const
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        ASSERT_NE(s, nullptr);
        SetSettingInt(kSection, key, value, s);
        CloseSetting(s);
    }
    int stored(const char* key) const
    {
        SettingHandle* s = OpenSetting(frame, 1, KEY_ALL_ACCESS);
        // A missing value and a store that does not open both give -1. No test expects -1 from
        // here, so either case fails the comparison.
        const int value = s ? static_cast<int>(GetSettingInt(kSection, key, -1, s)) : -1;
        if (s)
            CloseSetting(s);
        return value;
    }

    // An 8-bit image window of w x h with the samples of `pixel`.
    HWND openImage(int w, int h, int (*pixel)(int, int))
    {
        image = CorImgCreateEx(w, h, 1, 1, 0);
        // The checks are the non-fatal kind because the function returns a value, and googletest's
        // ASSERT macros compile only in functions that return void.
        EXPECT_GE(image, 0);
        fill(image, w, h, pixel);
        view = OpenImageWindow(nullptr, image, nullptr, 0);
        EXPECT_NE(view, nullptr);
        return view;
    }
    static void fill(CORIMG target, int w, int h, int (*pixel)(int, int))
    {
        CORAREA area = CorImgOpenArea(target, COR_ACCESS_READWRITE, nullptr);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < h; ++y) {
            // The row pointer is asked for anew on each line, so nothing here depends on how far
            // apart the rows lie in memory.
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < w; ++x)
                row[x] = static_cast<uint8_t>(pixel(x, y));
        }
        CorImgCloseArea(area);
    }
    static std::vector<uint8_t> pixels(CORIMG source)
    {
        // The control fills width, then height. The zeros matter if it fails: the loop below then
        // runs no rows and the result is empty.
        WORD size[2] = {};
        CorImgControl(source, COR_CTL_SIZE, 0, 0, size);
        std::vector<uint8_t> out;
        CORAREA area = CorImgOpenArea(source, COR_ACCESS_READ, nullptr);
        if (!area)
            return out;
        for (int y = 0; y < size[1]; ++y) {
            const auto* row = static_cast<const uint8_t*>(CorImgGetRowPtr(area, y));
            // Each row adds exactly the width in bytes, so the vector has no padding and two
            // images of equal size compare with ==. This holds for one-byte samples only.
            out.insert(out.end(), row, row + size[0]);
        }
        CorImgCloseArea(area);
        return out;
    }
    // A free image of the same samples, freed after the test.
    CORIMG looseCopy(int w, int h, int (*pixel)(int, int))
    {
        const CORIMG copy = CorImgCreateEx(w, h, 1, 1, 0);
        fill(copy, w, h, pixel);
        // The list owns the copy from here on and TearDown frees it; a test must not free it too.
        // Images given to a window by openImage are not in the list.
        m_loose.push_back(copy);
        return copy;
    }

    // The tool opened from the menu: the dialog shown.
    HWND openDialog()
    {
        auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
        // The entry returns only a status, so the window is looked up by its caption. This also
        // works when the dialog exists but was hidden, as the preview test does on reopening.
        dialog = FindWindow(nullptr, lrgtest::kCaption);
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }
    int event(UINT code, WPARAM wParam, LPARAM lParam, HWND window = nullptr) const
    {
        // The name has the 32-bit stdcall decoration: six arguments of four bytes make the 24.
        auto client = tool<ToolClientProc>("_Task1ClientProc@24");
        EXPECT_NE(client, nullptr);
        return client ? client(window ? window : view, 0, 1, code, wParam, lParam) : -1;
    }
    LONG marker() const
    {
        LONG size = 0;
        // The size is checked first because the read below takes no length and `value` has room
        // for four bytes. The result -1 therefore means no marker, which the tests keep apart from
        // a marker of 0.
        if (CorImgGetDataSize(image, -884, &size) != 0 || size != 4)
            return -1;
        int32_t value = 0;
        CorImgGetData(image, -884, &value);
        return value;
    }

    CORIMG image = -1;
    HWND view = nullptr;

private:
    std::vector<CORIMG> m_loose;
};

int ramp(int x, int y)
{
    // Neighbours along a row lie 37 apart until the value wraps: x = 6, y = 0 gives 222, and x = 7
    // gives 259, stored as 3. Such jumps make a small box mean change the pixels visibly, and the
    // same coordinates give the same sample in each image.
    return (x * 37 + y * 11 + (x * y) % 7) % 256;
}

TEST_F(LrgTool, SettingsReadBackAndOutOfRangeValuesFallBackToTheDefaults)
{
    struct Case {
        const char* key;
        int stored;
        int edit; // the dialog's edit that shows it
        int shown;
    };
    // Each stored value outside its range reads back as the default.
    const Case cases[] = {
        {"Width", 5000, 1005, 17},
        {"Height", 0, 1006, 17},
        {"Passes", 21, 1007, 1},
        {"Strength", 11, 1008, 1},
    };
    // Each value lies just past or well past a limit: 5000 against 4001, 0 against 1, 21 against
    // 20, 11 against 10. The second half of the test stores those limits themselves and expects
    // them unchanged.
    for (const Case& c : cases)
        store(c.key, c.stored);
    store("Type", 7);
    store("Preview", 2);
    store("Square", 1);
    openImage(16, 8, ramp);
    ASSERT_NE(openDialog(), nullptr);
    for (const Case& c : cases)
        EXPECT_EQ(edit(c.edit), c.shown) << c.key << " stored " << c.stored;
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1001), BST_CHECKED) << "type 7 falls back to Hi-Pass";
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1015), BST_UNCHECKED) << "preview on only for 1";
    EXPECT_EQ(IsDlgButtonChecked(dialog, 1019), BST_CHECKED) << "square on for 1";

    // Values in range come back as written at exit from the dialog's last values.
    chooseKind(3);
    // The square box goes off before the sizes are typed, so that width 4001 and height 1 stay two
    // separate values.
    choose(1019, false);
    type(1005, 4001);
    type(1006, 1);
    type(1007, 20);
    type(1008, 10);
    EXPECT_EQ(event(TE_APP_EXIT, 0, 0), 0);
    EXPECT_EQ(stored("Type"), 3);
    EXPECT_EQ(stored("Width"), 4001);
    EXPECT_EQ(stored("Height"), 1);
    EXPECT_EQ(stored("Passes"), 20);
    EXPECT_EQ(stored("Strength"), 10);
    EXPECT_EQ(stored("Square"), 0);
    // The value 2 stored at the start is replaced by the box's real state, off.
    EXPECT_EQ(stored("Preview"), 0);
    // FindWindow also finds hidden windows, so a null result means that the dialog is destroyed
    // and not just out of sight.
    EXPECT_EQ(FindWindow(nullptr, "Large Spectral Filters"), nullptr) << "the dialog goes at exit";
}

TEST_F(LrgTool, TrackBarPositionsAndSizesMapLogarithmically)
{
    openImage(16, 8, ramp);
    ASSERT_NE(openDialog(), nullptr);
    // The figures fit size = 4001 ^ (position / 10000): 10000 x ln 17 / ln 4001 is 3415.9, and the
    // bar stands at 3415.
    EXPECT_EQ(GetScrollPos(control(1016), SB_CTL), 3415) << "size 17";
    int low = 0, high = 0;
    GetScrollRange(control(1016), SB_CTL, &low, &high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 10001);
    // By the same formula 9999 gives 3997.7 and is expected as 3997, while 3415 gives 16.99 and is
    // expected as 17, so neither plain rounding nor plain truncation explains both. The sizes
    // expected are all odd. Position 10001 would give 4004 and is held at 4001.
    const struct {
        int position;
        int size;
    } cases[] = {{9999, 3997}, {10000, 4001}, {10001, 4001}, {3415, 17}, {1, 1}};
    for (const auto& c : cases) {
        // The message goes straight to the dialog with the position in the high word, as if the
        // thumb had been released there; lParam tells the dialog which bar it was.
        SendMessage(
            dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, c.position), reinterpret_cast<LPARAM>(control(1016)));
        EXPECT_EQ(edit(1005), c.size) << "position " << c.position;
    }
    // Editing the height moves the track bars from the edits.
    choose(1019, false);
    type(1006, 17);
    EXPECT_EQ(GetScrollPos(control(1017), SB_CTL), 3415);
    type(1008, 6);
    // The strength bar is not logarithmic: its position is the value itself.
    EXPECT_EQ(GetScrollPos(control(1018), SB_CTL), 6);
}

TEST_F(LrgTool, LayoutFollowsTheKindAndTheSquareBox)
{
    openImage(16, 8, ramp);
    ASSERT_NE(openDialog(), nullptr);
    auto label = [&](int id) {
        char text[32] = {};
        GetDlgItemText(dialog, id, text, sizeof text);
        // Returning a std::string makes EXPECT_EQ compare the text; two char pointers would be
        // compared by address.
        return std::string(text);
    };
    chooseKind(0);
    choose(1019, true);
    EXPECT_FALSE(IsWindowVisible(control(1008))) << "no strength for low pass";
    EXPECT_FALSE(IsWindowVisible(control(1006))) << "no height while square";
    EXPECT_EQ(label(1022), "Size");
    choose(1019, false);
    // IsWindowVisible is true only if the parents are visible too, so these checks need the dialog
    // to be on screen.
    EXPECT_TRUE(IsWindowVisible(control(1006)));
    EXPECT_EQ(label(1022), "Width");
    EXPECT_EQ(label(1021), "Height");
    chooseKind(4);
    // The square box is ticked on purpose although band-pass hides it: its state must not take
    // away the second size, because the two sizes belong to different filters there.
    choose(1019, true);
    EXPECT_TRUE(IsWindowVisible(control(1006))) << "band-pass shows both sizes";
    EXPECT_TRUE(IsWindowVisible(control(1008)));
    EXPECT_FALSE(IsWindowVisible(control(1019)));
    EXPECT_EQ(label(1022), "Hi Size");
    EXPECT_EQ(label(1021), "Lo Size");
    // The panel button flips its text and the dialog's height.
    RECT closed {};
    GetWindowRect(dialog, &closed);
    press(1027);
    RECT open {};
    GetWindowRect(dialog, &open);
    EXPECT_GT(open.bottom - open.top, closed.bottom - closed.top);
    EXPECT_EQ(label(1027), "Spectrum <<");
}

// The plot's largest gain as its label shows it, against numpy.fft of the
// box kernels (256 points, the first 128 frequencies, the gain raised
// to the passes; band-pass: the low pass's raised response times the high
// pass's).
TEST_F(LrgTool, PlotLabelShowsTheLargestGain)
{
    openImage(16, 8, ramp);
    ASSERT_NE(openDialog(), nullptr);
    char label[32] = {};
    GetDlgItemText(dialog, 1024, label, sizeof label);
    EXPECT_STREQ(label, "100.00") << "before the first drawing";
    press(1027);
    // A box mean's response dips below zero, which lifts the high-pass peak above 1 + strength.
    // For size 9 the dip is about -0.2265, so kind 1 gives 1 + 3 x 1.2265 = 4.68. For size 5 it is
    // -0.25, and kind 3, without the added 1, gives 10 x 1.25 = 12.5, cubed 1953. Kinds 0 and 4
    // peak at frequency zero with 1.00.
    const struct {
        int kind, width, height, passes, strength;
        const char* shown;
    } cases[] = {
        {1, 9, 9, 1, 3, "4.68"},
        {0, 21, 21, 3, 1, "1.00"},
        {2, 17, 17, 2, 2, "5.94"},
        {3, 5, 5, 3, 10, "1953"},
        {4, 5, 31, 2, 2, "1.00"},
        {1, 4001, 4001, 1, 10, "11.04"},
    };
    choose(1019, false);
    for (const auto& c : cases) {
        chooseKind(c.kind);
        type(1005, c.width);
        type(1006, c.height);
        type(1007, c.passes);
        type(1008, c.strength);
        // The label changes when the plot is drawn. UpdateWindow has a pending paint handled at
        // once, so the text read next belongs to this case and not to the one before.
        UpdateWindow(control(1023));
        GetDlgItemText(dialog, 1024, label, sizeof label);
        EXPECT_STREQ(label, c.shown) << "kind " << c.kind << ", " << c.width << " x " << c.height;
    }
}

TEST_F(LrgTool, SquareSizesAndBandPassSizesAsApplied)
{
    openImage(24, 12, ramp);
    ASSERT_NE(openDialog(), nullptr);
    // In the first case height 5 is typed but 21 is recorded twice, since the square box makes the
    // width count for both. The second case has the box ticked as well and still keeps 5 and 31.
    const struct {
        int kind;
        bool square;
        int width, height;
        const char* recorded;
    } cases[] = {
        {0, true, 21, 5, "VtLSFltApply(LF_LOPASS,21,21,1,1)"},
        {4, true, 5, 31, "VtLSFltApply(LF_BANDPASS,5,31,1,1)"},
        {1, false, 7, 3, "VtLSFltApply(LF_HIPASS,7,3,1,1)"},
    };
    // Passes and strength are typed once and hold through all kinds; they are the 1,1 at the end
    // of each recorded statement.
    type(1007, 1);
    type(1008, 1);
    for (const auto& c : cases) {
        chooseKind(c.kind);
        choose(1019, c.square);
        type(1005, c.width);
        type(1006, c.height);
        // The buffer is emptied for each case so that a statement left by an earlier case cannot
        // satisfy the search.
        ResetStatementBuffer();
        press(1013);
        EXPECT_NE(RecordedText().find(c.recorded), std::string::npos) << RecordedText();
    }
}

TEST_F(LrgTool, ApplySetsTheUndoMarkerAndUndoPutsThePixelsBack)
{
    openImage(20, 10, ramp);
    const std::vector<uint8_t> before = pixels(image);
    ASSERT_NE(openDialog(), nullptr);
    EXPECT_FALSE(IsWindowEnabled(control(1014))) << "Undo waits for an apply";
    chooseKind(0);
    choose(1019, true);
    type(1005, 5);
    press(1013);
    EXPECT_EQ(marker(), 1);
    EXPECT_TRUE(IsWindowEnabled(control(1014)));
    EXPECT_NE(pixels(image), before);
    press(1014);
    EXPECT_EQ(pixels(image), before) << "the main program's undo";
    // Undo removes the marker altogether: -1 here is "none", not the 0 that an undo notice leaves
    // further down.
    EXPECT_EQ(marker(), -1);
    EXPECT_FALSE(IsWindowEnabled(control(1014)));

    // A new undo step of the main program (event 2022, wParam 4) takes the
    // marker away; -1 lets Undo follow a marker that is there.
    press(1013);
    ASSERT_EQ(marker(), 1);
    // These notices are handed to the tool directly. This one must leave the marker as it is and
    // only set the button from it.
    event(TE_UNDO_LIST_CHANGED, static_cast<WPARAM>(-1), 0);
    EXPECT_TRUE(IsWindowEnabled(control(1014)));
    event(TE_UNDO_LIST_CHANGED, 4, 0);
    EXPECT_EQ(marker(), -1);
    EXPECT_FALSE(IsWindowEnabled(control(1014)));
    // An undo of that image flips a marker that is there.
    press(1013);
    event(TE_UNDO_LIST_CHANGED, 1, 0);
    EXPECT_EQ(marker(), 0);
    EXPECT_FALSE(IsWindowEnabled(control(1014)));
    // The marker at 0 still exists, so code 3 can flip it back to 1. The button is enabled at 1
    // and disabled both at 0 and without a marker.
    event(TE_UNDO_LIST_CHANGED, 3, 0);
    EXPECT_EQ(marker(), 1);
    EXPECT_TRUE(IsWindowEnabled(control(1014)));
}

TEST_F(LrgTool, PreviewFiltersTheImageAndClosingPutsItBack)
{
    openImage(20, 10, ramp);
    const std::vector<uint8_t> before = pixels(image);
    ASSERT_NE(openDialog(), nullptr);
    chooseKind(0);
    choose(1019, true);
    type(1005, 5);
    // The preview is switched on last, so it already finds the kind and size chosen above.
    choose(1015, true);
    EXPECT_NE(pixels(image), before) << "the preview shows the filter on the image";
    ResetStatementBuffer();
    press(IDCANCEL);
    EXPECT_EQ(pixels(image), before) << "closing restores the preview area";
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_NE(RecordedText().find("VtLSFltShow(0)"), std::string::npos) << RecordedText();
    // Switching the preview off restores too.
    openDialog();
    // The box stayed ticked while the dialog was hidden, so opening it again filters the image
    // without a new choice.
    EXPECT_NE(pixels(image), before);
    choose(1015, false);
    EXPECT_EQ(pixels(image), before);
    // So does hiding the dialog from a macro, which records the closing.
    choose(1015, true);
    ASSERT_NE(pixels(image), before);
    auto macro = tool<MacroExecFunctionProc>("MacroExecFunction");
    ASSERT_NE(macro, nullptr);
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    // The request was zeroed, so its single argument is 0, which asks for hiding; the statement
    // recorded below carries the same 0.
    request.argCount = 1;
    ResetStatementBuffer();
    EXPECT_EQ(macro(frame, 10010, &request, nullptr), 0);
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_EQ(pixels(image), before);
    EXPECT_NE(RecordedText().find("VtLSFltShow(0)"), std::string::npos) << RecordedText();
}

// The macro command filters the image's own pixels, not the preview over
// them: the preview is put back first and shown again afterwards.
TEST_F(LrgTool, MacroApplyUnderThePreviewFiltersTheImagesPixels)
{
    auto largeFlt = tool<LargeFltProc>("LargeFlt");
    auto macro = tool<MacroExecFunctionProc>("MacroExecFunction");
    ASSERT_NE(largeFlt, nullptr);
    ASSERT_NE(macro, nullptr);
    openImage(20, 10, ramp);
    const CORIMG expected = looseCopy(20, 10, ramp);
    // LargeFlt takes strength before passes: here strength 2 and one pass. The macro request below
    // lists them the other way round, as 1, 2.
    ASSERT_EQ(largeFlt(expected, 1, 3, 3, 2, 1, 0), 0);
    ASSERT_NE(openDialog(), nullptr);
    chooseKind(0);
    choose(1019, true);
    // The preview is a low pass of 5 and the command a high pass of 3. If the command filtered the
    // previewed pixels, the result would differ from `expected`.
    type(1005, 5);
    choose(1015, true);
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    request.argCount = 5;
    const LONG_PTR values[] = {1, 3, 3, 1, 2};
    for (int i = 0; i < 5; ++i)
        request.values[i] = values[i];
    EXPECT_EQ(macro(frame, 10020, &request, nullptr), 0);
    EXPECT_NE(pixels(image), pixels(expected)) << "the preview shows again";
    press(IDCANCEL);
    // Closing puts back the pixels under the preview. They must now be the filtered ones, so the
    // backup has to be renewed after the command and may not hold the original image.
    EXPECT_EQ(pixels(image), pixels(expected));
}

// Closing another image window keeps the backup of the one the preview
// shows on: closing the dialog still puts its pixels back.
TEST_F(LrgTool, ClosingAnotherImageKeepsThePreviewBackup)
{
    // This window is opened first because the next openImage takes over `image` and `view`,
    // leaving the preview on the second image.
    const HWND other = openImage(12, 6, ramp);
    openImage(20, 10, ramp);
    const std::vector<uint8_t> before = pixels(image);
    ASSERT_NE(openDialog(), nullptr);
    chooseKind(1);
    choose(1019, true);
    type(1005, 3);
    type(1008, 5);
    choose(1015, true);
    ASSERT_NE(pixels(image), before);
    // The image view sits inside a frame window of its own, and it is that frame which has to
    // receive the close message.
    const auto frameOf = reinterpret_cast<HWND>(
        SendMessage(frame, MSG_APP_REQUEST, REQ_FRAME_OF_VIEW, reinterpret_cast<LPARAM>(other)));
    ASSERT_NE(frameOf, nullptr);
    SendMessage(frameOf, WM_CLOSE, 0, 0);
    ASSERT_FALSE(IsWindow(other));
    // The dialog must still be open here; had it closed along with the other window, the check
    // below would not test the backup.
    ASSERT_TRUE(IsWindowVisible(dialog));
    press(IDCANCEL);
    EXPECT_EQ(pixels(image), before);
}

// The preview follows the current frame: a frame change puts the frame
// shown before back and previews the new one.
TEST_F(LrgTool, PreviewFollowsTheCurrentFrame)
{
    image = CorImgCreateEx(12, 8, 3, 1, 0);
    ASSERT_GE(image, 0);
    // Frames are opened by number, whichever one is current, so the test can look at the frame
    // left and the new one at the same time.
    auto frameSamples = [&](int frame) {
        std::vector<uint8_t> out;
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, frame);
        for (int y = 0; area && y < 8; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            out.insert(out.end(), row, row + 12);
        }
        if (area)
            CorImgCloseArea(area);
        return out;
    };
    // Each frame is the ramp moved by five columns, so the frames differ: the first sample is 0 in
    // frame 0 and 185 in frame 1. A backup written to the wrong frame would show.
    for (int f = 0; f < 3; ++f) {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        ASSERT_NE(area, nullptr);
        for (int y = 0; y < 8; ++y) {
            auto* row = static_cast<uint8_t*>(CorImgGetRowPtr(area, y));
            for (int x = 0; x < 12; ++x)
                row[x] = static_cast<uint8_t>(ramp(x + f * 5, y));
        }
        CorImgCloseArea(area);
    }
    const std::vector<uint8_t> first = frameSamples(0), second = frameSamples(1);
    view = OpenImageWindow(nullptr, image, nullptr, 0);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(openDialog(), nullptr);
    chooseKind(2);
    choose(1019, true);
    type(1005, 3);
    choose(1015, true);
    EXPECT_NE(frameSamples(0), first);
    EXPECT_EQ(frameSamples(1), second);
    // The frame is set before the event is sent because the event carries no frame number; the
    // tool has to ask the image for it.
    ASSERT_EQ(CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 1, 0, nullptr), 0);
    event(TE_FRAME_CHANGED, 0, 0);
    EXPECT_EQ(frameSamples(0), first) << "the frame left is put back";
    EXPECT_NE(frameSamples(1), second) << "the new frame is previewed";
    choose(1015, false);
    EXPECT_EQ(frameSamples(1), second);
}

// Activating an image window lets Undo follow that image's marker.
TEST_F(LrgTool, ActivationFollowsTheUndoMarker)
{
    const HWND first = openImage(20, 10, ramp);
    // The handle is kept because opening the second window overwrites `image`.
    const CORIMG firstImage = image;
    ASSERT_NE(openDialog(), nullptr);
    chooseKind(0);
    type(1005, 3);
    press(1013);
    ASSERT_TRUE(IsWindowEnabled(control(1014)));
    openImage(14, 9, ramp);
    EXPECT_FALSE(IsWindowEnabled(control(1014))) << "the new window's image has no marker";
    const auto child = reinterpret_cast<HWND>(
        SendMessage(frame, MSG_APP_REQUEST, REQ_FRAME_OF_VIEW, reinterpret_cast<LPARAM>(first)));
    // The frame's parent is the MDI client window, which is the one that handles WM_MDIACTIVATE.
    SendMessage(GetParent(child), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
    // This confirms that the switch took place, so a failure in the next line points to the tool
    // and not to the activation.
    ASSERT_EQ(static_cast<CORIMG>(SendMessage(frame, MSG_APP_REQUEST, REQ_ACTIVE_IMAGE, 0)), firstImage);
    EXPECT_TRUE(IsWindowEnabled(control(1014)));
}

TEST_F(LrgTool, ClosingTheLastImageWindowHidesTheDialog)
{
    openImage(16, 8, ramp);
    ASSERT_NE(openDialog(), nullptr);
    ASSERT_TRUE(IsWindowVisible(dialog));
    CloseAllImages();
    EXPECT_FALSE(IsWindowVisible(dialog));
    int topic = 0;
    // The main window is passed because `view` was closed with the last image. The tool writes its
    // answer through lParam.
    event(TE_HELP_CONTEXT, 0, reinterpret_cast<LPARAM>(&topic), frame);
    EXPECT_EQ(topic, 134);
}

TEST_F(LrgTool, ExportsAnswerByCode)
{
    auto entry = tool<InterfaceFunctionProc>("InterfaceFunction");
    auto macro = tool<MacroExecFunctionProc>("MacroExecFunction");
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(macro, nullptr);
    EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, -1, nullptr), 0) << "autostart does nothing more";
    EXPECT_EQ(FindWindow(nullptr, "Large Spectral Filters"), nullptr);
    for (int code : {0, 2, 1000, 1001})
        EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, code, nullptr), -1) << code;
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    // The unknown command is refused with -5, yet the call has still created the dialog, which the
    // next lines rely on.
    EXPECT_EQ(macro(frame, 10030, &request, nullptr), -5);
    // The macro entry makes the dialog hidden.
    HWND hidden = FindWindow(nullptr, "Large Spectral Filters");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(IsWindowVisible(hidden));
    ResetStatementBuffer();
    // The handle found before must become visible, which shows that the existing dialog is used.
    EXPECT_EQ(entry(nullptr, frame, 0, 0, 0, 1, nullptr), 0);
    EXPECT_TRUE(IsWindowVisible(hidden));
    EXPECT_NE(RecordedText().find("VtLSFltShow(1)"), std::string::npos) << RecordedText();
}

// The export runs the engine alone: kind 4 is a plain box mean, the same
// pixels as kind 0, and it touches no undo step.
TEST_F(LrgTool, LargeFltKindFourIsTheLowPass)
{
    auto largeFlt = tool<LargeFltProc>("LargeFlt");
    ASSERT_NE(largeFlt, nullptr);
    const CORIMG a = looseCopy(33, 21, ramp), b = looseCopy(33, 21, ramp);
    const std::vector<uint8_t> before = pixels(a);
    // The sizes run one after the other on the same two images, so the second filters the result
    // of the first. The comparison holds because both images have the same history.
    for (const auto& size : {std::pair {5, 9}, std::pair {31, 3}}) {
        EXPECT_EQ(largeFlt(a, 4, size.first, size.second, 3, 2, 0), 0);
        EXPECT_EQ(largeFlt(b, 0, size.first, size.second, 3, 2, 0), 0);
        EXPECT_EQ(pixels(a), pixels(b)) << size.first << " x " << size.second;
    }
    // Without this check the test would also pass if neither call changed anything.
    EXPECT_NE(pixels(a), before);
}

// Band-pass through the macro command is a low pass of height x height with
// the passes, then a high pass of width x width with one pass.
TEST_F(LrgTool, BandPassIsALowPassThenAHighPass)
{
    auto largeFlt = tool<LargeFltProc>("LargeFlt");
    auto macro = tool<MacroExecFunctionProc>("MacroExecFunction");
    ASSERT_NE(largeFlt, nullptr);
    ASSERT_NE(macro, nullptr);
    openImage(40, 36, ramp);
    const CORIMG expected = looseCopy(40, 36, ramp);
    ASSERT_EQ(largeFlt(expected, 0, 31, 31, 2, 3, 0), 0);
    // The last values before the 0 are strength 2 and one pass, although the request asks for
    // three passes: those went to the low pass above.
    ASSERT_EQ(largeFlt(expected, 1, 5, 5, 2, 1, 0), 0);
    MacroRequest request {};
    request.size = MACRO_REQUEST_SIZE;
    request.argCount = 5;
    // In order: kind, width, height, passes, strength. The width 5 becomes the high pass's box and
    // the height 31 the low pass's.
    const LONG_PTR values[] = {4, 5, 31, 3, 2};
    for (int i = 0; i < 5; ++i)
        request.values[i] = values[i];
    ResetStatementBuffer();
    EXPECT_EQ(macro(frame, 10020, &request, nullptr), 0);
    EXPECT_EQ(pixels(image), pixels(expected));
    // With the dialog hidden the command records nothing and answers 0.
    const LONG_PTR hiPass[] = {1, 17, 17, 1, 2};
    for (int i = 0; i < 5; ++i)
        request.values[i] = hiPass[i];
    EXPECT_EQ(macro(frame, 10020, &request, nullptr), 0);
    // The buffer was last emptied before the band-pass command, so this covers both commands.
    EXPECT_EQ(RecordedText(), "") << "the macro command records nothing";
    // Too few arguments, and one out of range.
    request.argCount = 4;
    EXPECT_EQ(macro(frame, 10020, &request, nullptr), -7);
    // The count is made right again so that only the width, one above the limit of 4001, can cause
    // the second refusal.
    request.argCount = 5;
    request.values[1] = 4002;
    EXPECT_EQ(macro(frame, 10020, &request, nullptr), -7);
}

} // namespace
} // namespace lrgtest
