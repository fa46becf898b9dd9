// Frame editing of sequences through the Edit menu's frame commands on a
// real image window (the confirmation dialog, the warnings, the clipboard,
// the recorded statements and the undo), the paste of frames of another
// size, and the frame macro commands run from BASIC macros headless.
#include "batch_run.h"
#include "frame_fixture.h"
#include "model/clipboard_image.h"
#include "model/frame_edit.h"
#include "model/imagewin.h"
#include "model/macroflags.h"
#include "model/port.h"
#include "model/record.h"
#include "model/settings.h"
#include "requests/dispatch.h"
#include "ui/frame_commands.h"
#include "ui/imagewin.h"
#include "ui/macromsg.h"
#include "ui/model_port.h"
#include "vtmcall32.h"
#include "vtproto/appmsg.h"

#include "corimg.h"
#include "ksedit.h"
#include "vtsys/harness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Frame i of a test sequence is filled with the value i, so the frames'
// order is read back from their first pixels.
class FrameEditing : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        saved = programSettings();
        SetDocumentIdCounter(0);
        SetScriptRunFlag(0);
        SetMacroRunningFlag(0);
        SetFrameEditPrompts(false);
        emptyClipboard();
        vtsys::harness::clearShownMessageBoxes();
        SetRecordingFlag(1);
        ResetStatementBuffer();
    }
    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        SetRecordingFlag(0);
        SetFrameEditPrompts(true);
        emptyClipboard();
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
        CloseAllImages();
        vtsys::harness::setMessageBoxResponder(nullptr);
        vtsys::harness::pumpPending();
        closeMainFrame(frame);
        programSettings() = saved;
    }
    static void emptyClipboard()
    {
        if (OpenClipboard(GetMainWindow())) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    // A new image of `frames` frames, frame i filled with marks[i] (or i).
    static int makeFrames(int frames, int width, int height, int type = IMC_GRAY, std::vector<int> marks = {})
    {
        const int image = CorImgCreateEx(width, height, frames, type, 0);
        for (int f = 0; f < frames && image >= 0; ++f)
            fillFrame(image, f, marks.empty() ? f : marks[static_cast<size_t>(f)]);
        return image;
    }
    static void fillFrame(int image, int f, int value)
    {
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READWRITE, nullptr, f);
        ASSERT_NE(area, nullptr);
        WORD size[2] = {};
        LONG type = 0;
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        std::vector<uint16_t> wide(size[0], static_cast<uint16_t>(value));
        std::vector<uint8_t> narrow(size[0], static_cast<uint8_t>(value));
        for (int y = 0; y < size[1]; ++y)
            CorImgWriteRow(area, y, type == IMC_GRAY16 ? static_cast<const void*>(wide.data()) : narrow.data(), 0);
        CorImgCloseArea(area);
    }
    // The value at (x, y) of frame f of an 8- or 16-bit grey image.
    static int valueAt(int image, int f, int x, int y)
    {
        const RECT one {x, y, x, y};
        CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, &one, f);
        if (!area)
            return -1;
        LONG type = 0;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        uint16_t wide = 0;
        uint8_t narrow = 0;
        CorImgReadRow(area, 0, type == IMC_GRAY16 ? static_cast<void*>(&wide) : &narrow, 0);
        CorImgCloseArea(area);
        return type == IMC_GRAY16 ? wide : narrow;
    }
    static std::vector<int> order(int image)
    {
        std::vector<int> marks;
        for (int f = 0; f < FrameCountOf(image); ++f)
            marks.push_back(valueAt(image, f, 0, 0));
        return marks;
    }

    HWND openSequence(int frames, int width = 16, int height = 12, int type = IMC_GRAY)
    {
        const int image = makeFrames(frames, width, height, type);
        HWND view = OpenImageWindow(nullptr, image, "seq", 0);
        vtsys::harness::pumpPending();
        return view;
    }
    static int imageOf(HWND view)
    {
        const ImageWindowRecord* record = GetImageWindowRecord(view);
        return record ? record->image : -1;
    }
    static void setRange(HWND view, int first, int count, bool on)
    {
        COR_FRAME_RANGE range {first, count, on ? 1 : 0};
        CorImgControl(imageOf(view), COR_CTL_SET_FRAME_RANGE, 0, 0, &range);
    }
    void command(UINT id)
    {
        SendMessage(frame, WM_COMMAND, id, 0);
        vtsys::harness::pumpPending();
    }
    // The clipboard's frames (the image "SeqVri" offers), in order; empty
    // when there are none.
    static std::vector<int> clipboardFrames()
    {
        if (!IsSeqVriOnClipboard() || !OpenClipboard(GetMainWindow()))
            return {};
        bool owned = false;
        const int image = TakeVriFromClipboard(&owned);
        CloseClipboard();
        std::vector<int> marks = image >= 0 ? order(image) : std::vector<int> {};
        if (owned)
            CorImgFree(image);
        return marks;
    }
    static void putFramesOnClipboard(int image)
    {
        ASSERT_TRUE(OpenClipboard(GetMainWindow()));
        PutFramesOnClipboard(image);
    }
    // The recorded statements without the "\tret = " and line ends.
    static std::vector<std::string> statements()
    {
        std::vector<std::string> lines;
        const std::string& text = RecordedText();
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(at, end - at);
            const size_t equals = line.find("= ");
            if (line.rfind("\tret = ", 0) == 0)
                line = line.substr(equals + 2);
            else if (!line.empty() && line[0] == '\t')
                line = line.substr(1);
            if (!line.empty())
                lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }
    static std::vector<std::string> frameStatements()
    {
        std::vector<std::string> out;
        for (const std::string& s : statements())
            if (s.find("Frames(") != std::string::npos)
                out.push_back(s);
        return out;
    }

    HWND frame = nullptr;
    ProgramSettings saved;
};

// Each frame command on a sequence of six frames with the range as given:
// the statement it records (numbers from 0), the frames left in the window
// and the frames on the clipboard.  Without the range every frame is the
// run; cutting or deleting them all asks first (Yes here) and closes the
// window.
TEST_F(FrameEditing, EachCommandRecordsItsStatementAndLeavesTheFramesInOrder)
{
    struct Case {
        const char* name;
        UINT command;
        bool rangeOn;
        int first, count;
        const char* statement;
        std::vector<int> left; // empty: the window closed
        std::vector<int> clipboard;
        size_t warnings;
    };
    const Case cases[] = {
        {"copy 3 to 5", 3101, true, 2, 3, "VtWsCopyFrames(2, 3)", {0, 1, 2, 3, 4, 5}, {2, 3, 4}, 0},
        {"copy one", 3101, true, 5, 1, "VtWsCopyFrames(5, 1)", {0, 1, 2, 3, 4, 5}, {5}, 0},
        {"copy range off", 3101, false, 1, 2, "VtWsCopyFrames(0, -1)", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, 0},
        {"copy range of all", 3101, true, 0, 6, "VtWsCopyFrames(0, -1)", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}, 0},
        {"cut 2 and 3", 3100, true, 1, 2, "VtWsCutFrames(1, 2)", {0, 3, 4, 5}, {1, 2}, 0},
        {"cut the last", 3100, true, 5, 1, "VtWsCutFrames(5, 1)", {0, 1, 2, 3, 4}, {5}, 0},
        {"cut range off", 3100, false, 1, 2, "VtWsCutFrames(0, -1)", {}, {0, 1, 2, 3, 4, 5}, 1},
        {"cut range of all", 3100, true, 0, 6, "VtWsCutFrames(0, -1)", {}, {0, 1, 2, 3, 4, 5}, 1},
        {"delete 4 and 5", 3102, true, 3, 2, "VtWsDeleteFrames(3, 2)", {0, 1, 2, 5}, {}, 0},
        {"delete the first", 3102, true, 0, 1, "VtWsDeleteFrames(0, 1)", {1, 2, 3, 4, 5}, {}, 0},
        {"delete range off", 3102, false, 2, 2, "VtWsDeleteFrames(0, -1)", {}, {}, 1},
        {"delete range of all", 3102, true, 0, 6, "VtWsDeleteFrames(0, -1)", {}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        emptyClipboard();
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDYES; });
        HWND view = openSequence(6);
        ASSERT_NE(view, nullptr);
        setRange(view, c.first, c.count, c.rangeOn);
        ResetStatementBuffer();
        command(c.command);
        EXPECT_EQ(frameStatements(), std::vector<std::string> {c.statement});
        // A window closed by its frame command records no close of its own:
        // replayed, that would close the next window.
        EXPECT_EQ(RecordedText().find("VtDocClose"), std::string::npos) << RecordedText();
        EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), c.warnings);
        if (c.left.empty()) {
            EXPECT_EQ(GetImageWindowRecord(view), nullptr) << "the window is still open";
        } else {
            ASSERT_NE(GetImageWindowRecord(view), nullptr);
            EXPECT_EQ(order(imageOf(view)), c.left);
        }
        EXPECT_EQ(clipboardFrames(), c.clipboard);
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
        CloseAllImages();
        vtsys::harness::pumpPending();
    }
}

// No to the warning before every frame goes: nothing changes, nothing is
// recorded, the clipboard keeps what it had.
TEST_F(FrameEditing, NoToTheWarningLeavesTheSequenceAndTheClipboard)
{
    vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
    HWND view = openSequence(4);
    putFramesOnClipboard(makeFrames(1, 16, 12, IMC_GRAY, {77}));
    // The range off with a run of its own, then off and holding them all.
    for (int stored : {2, 4}) {
        setRange(view, 0, stored, false);
        for (UINT id : {3100u, 3102u}) {
            ResetStatementBuffer();
            command(id);
            ASSERT_NE(GetImageWindowRecord(view), nullptr);
            EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 2, 3}));
            EXPECT_TRUE(frameStatements().empty());
            EXPECT_EQ(clipboardFrames(), std::vector<int> {77});
        }
    }
    const auto& boxes = vtsys::harness::shownMessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].caption, "Cut frames");
    EXPECT_EQ(boxes[0].text,
        "The multiple-frame button is not on, so all frames will be cut and the workspace closed. Continue?");
    EXPECT_EQ(boxes[1].caption, "Delete frames");
    EXPECT_EQ(boxes[1].text,
        "The multiple-frame button is not on, so all frames will be deleted and the workspace closed. Continue?");
    EXPECT_EQ(boxes[2].caption, "Cut frames");
    EXPECT_EQ(boxes[2].text, "All frames will be cut and the workspace closed. Continue?");
    EXPECT_EQ(boxes[3].caption, "Delete frames");
    EXPECT_EQ(boxes[3].text, "All frames will be deleted and the workspace closed. This cannot be undone. Continue?");
}

// The undo of a cut and of a delete puts the frames back where they were
// (two frame states kept; by default a window keeps one).
TEST_F(FrameEditing, CutAndDeleteAreUndone)
{
    programSettings().prfFrameUndoBuffers = 2;
    HWND view = openSequence(6);
    setRange(view, 1, 2, true);
    command(3100);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 3, 4, 5}));
    setRange(view, 2, 1, true);
    command(3102);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 3, 5}));
    command(2001); // the delete
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 3, 4, 5}));
    command(2001); // the cut
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 2, 3, 4, 5}));
}

// With frame undo off a cut leaves no undo step: its frames are gone from
// the sequence and only the clipboard has them.
TEST_F(FrameEditing, WithFrameUndoOffACutLeavesNoUndoStep)
{
    programSettings().prfFrameUndoBuffers = 0;
    HWND view = openSequence(5);
    setRange(view, 1, 3, true);
    command(3100);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 4}));
    EXPECT_EQ(GetImageWindowRecord(view)->undoSlots[0].kind, -1);
    command(2001);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 4}));
    EXPECT_EQ(clipboardFrames(), (std::vector<int> {1, 2, 3}));
}

// Taking frames out keeps the active frame inside the sequence: one in the
// run goes to the run's first frame, one past the new end to the last.
TEST_F(FrameEditing, TheActiveFrameStaysInsideTheSequence)
{
    struct Case {
        int active, first, count, expected;
    };
    const Case cases[] = {{3, 2, 2, 2}, {0, 2, 2, 0}, {5, 1, 2, 3}, {4, 3, 3, 2}, {2, 4, 2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.active) + " " + std::to_string(c.first) + " " + std::to_string(c.count));
        HWND view = openSequence(6);
        CorImgControl(imageOf(view), COR_CTL_SET_CURRENT_FRAME, c.active, 0, nullptr);
        ASSERT_EQ(DeleteFramesOrClose(view, c.first, c.count), 0);
        EXPECT_EQ(ActiveFrameOf(imageOf(view)), c.expected);
        COR_FRAME_RANGE range {};
        CorImgControl(imageOf(view), COR_CTL_FRAME_RANGE, 0, 0, &range);
        EXPECT_EQ(range.first, 0);
        EXPECT_EQ(range.count, 6 - c.count);
        EXPECT_EQ(range.on, 1);
        vtsys::harness::setMessageBoxResponder([](const vtsys::harness::ShownMessageBox&) { return IDNO; });
        CloseAllImages();
        vtsys::harness::pumpPending();
    }
}

// Insert Frames goes in before the active frame and records its position;
// Append Frames after the last.  Both are undone.
TEST_F(FrameEditing, InsertAndAppendPutTheClipboardFramesInPlace)
{
    HWND view = openSequence(4);
    putFramesOnClipboard(makeFrames(2, 16, 12, IMC_GRAY, {50, 51}));
    CorImgControl(imageOf(view), COR_CTL_SET_CURRENT_FRAME, 2, 0, nullptr);
    CorImgControl(imageOf(view), COR_CTL_SET_MODIFIED, 0, 0, nullptr);
    command(3103);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 50, 51, 2, 3}));
    LONG modified = 0;
    CorImgControl(imageOf(view), COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_EQ(modified, 1) << "pasted frames make the sequence modified";
    command(3104);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 50, 51, 2, 3, 50, 51}));
    EXPECT_EQ(frameStatements(), (std::vector<std::string> {"VtWsPasteFrames(2)", "VtWsPasteFrames(-1)"}));
    // The clipboard keeps its frames for the next paste.
    EXPECT_EQ(clipboardFrames(), (std::vector<int> {50, 51}));
    command(2001);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 50, 51, 2, 3}));
    command(2001);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 2, 3}));
}

// An image copied as a whole (no "SeqVri") is not pasted as frames, and
// an empty clipboard pastes nothing: nothing changes, nothing is recorded.
TEST_F(FrameEditing, WithoutClipboardFramesNothingIsPasted)
{
    HWND view = openSequence(3);
    command(3104);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 2}));
    ASSERT_EQ(CopyImageToClipboard(GetImageWindowRecord(view), false, false), 1);
    ASSERT_TRUE(IsVriOnClipboard());
    EXPECT_EQ(PasteFramesFromClipboard(view, -1), 0);
    command(3103);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 2}));
    EXPECT_TRUE(frameStatements().empty());
}

// Clipboard frames of 320 x 240 pasted into a 640 x 480 sequence are
// enlarged to 640 x 480 in their order; 800 x 600 frames keep their
// top-left 640 x 480.
TEST_F(FrameEditing, SmallerFramesAreEnlargedAndLargerOnesCroppedTopLeft)
{
    HWND view = openSequence(1, 640, 480);
    const int target = imageOf(view);
    COR_FRAME_RANGE range {};
    CorImgControl(target, COR_CTL_FRAME_RANGE, 0, 0, &range);
    ASSERT_EQ(range.on, 0);

    // Small frames: the left half 40 + k, the right half 90 + k.
    const int small = CorImgCreateEx(320, 240, 2, IMC_GRAY, 0);
    for (int f = 0; f < 2; ++f) {
        CORAREA area = CorImgOpenFrameArea(small, COR_ACCESS_READWRITE, nullptr, f);
        std::vector<uint8_t> row(320);
        for (int x = 0; x < 320; ++x)
            row[static_cast<size_t>(x)] = static_cast<uint8_t>(x < 160 ? 40 + f : 90 + f);
        for (int y = 0; y < 240; ++y)
            CorImgWriteRow(area, y, row.data(), 0);
        CorImgCloseArea(area);
    }
    putFramesOnClipboard(small);
    command(3104);
    ASSERT_EQ(FrameCountOf(target), 3);
    // A single image that received frames works on a range from now on.
    CorImgControl(target, COR_CTL_FRAME_RANGE, 0, 0, &range);
    EXPECT_EQ(range.on, 1);
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(f);
        // Away from the seam (x 320 in the enlarged frame) the halves keep
        // their values over the whole height and width.
        for (int y : {0, 100, 479})
            for (int x : {0, 200, 300, 340, 500, 639})
                EXPECT_EQ(valueAt(target, 1 + f, x, y), x < 320 ? 40 + f : 90 + f) << x << "," << y;
    }

    // Large frames: the value (x + 3 y) mod 256 at (x, y).
    const int large = CorImgCreateEx(800, 600, 1, IMC_GRAY, 0);
    CORAREA area = CorImgOpenFrameArea(large, COR_ACCESS_READWRITE, nullptr, 0);
    std::vector<uint8_t> row(800);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x)
            row[static_cast<size_t>(x)] = static_cast<uint8_t>((x + 3 * y) & 0xFF);
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    putFramesOnClipboard(large);
    CorImgControl(target, COR_CTL_SET_CURRENT_FRAME, 0, 0, nullptr);
    command(3103);
    ASSERT_EQ(FrameCountOf(target), 4);
    WORD size[2] = {};
    CorImgControl(target, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 640);
    EXPECT_EQ(size[1], 480);
    int wrong = 0;
    const RECT all {0, 0, 639, 479};
    CORAREA pasted = CorImgOpenFrameArea(target, COR_ACCESS_READ, &all, 0);
    for (int y = 0; y < 480; ++y) {
        CorImgReadRow(pasted, y, row.data(), 0);
        for (int x = 0; x < 640; ++x)
            wrong += row[static_cast<size_t>(x)] != ((x + 3 * y) & 0xFF);
    }
    CorImgCloseArea(pasted);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(valueAt(target, 1, 0, 0), 0); // the sequence's own frame follows
}

// Frames of another type are converted to the sequence's: 16-bit frames
// keep their 16-bit values in a 16-bit sequence, and 8-bit frames pasted
// into it become 16-bit frames.
TEST_F(FrameEditing, PastedFramesTakeTheSequencesType)
{
    HWND view = openSequence(1, 16, 12, IMC_GRAY16);
    putFramesOnClipboard(makeFrames(2, 16, 12, IMC_GRAY16, {40000, 65535}));
    command(3104);
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 40000, 65535}));
    LONG type = 0;
    CorImgControl(imageOf(view), COR_CTL_TYPE, 0, 0, &type);
    EXPECT_EQ(type, IMC_GRAY16);
}

// The confirmation dialog explains the edit (frames counted from 1, the
// range state); Cancel changes nothing, and its check box switches the
// dialog off at once.
TEST_F(FrameEditing, TheConfirmationDialogExplainsTheEditAndCanBeSwitchedOff)
{
    SetFrameEditPrompts(true);
    HWND view = openSequence(6);
    setRange(view, 2, 3, true);
    struct Shown {
        std::string caption, text, range;
    };
    std::vector<Shown> shown;
    int answer = IDCANCEL;
    bool tick = false;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        char caption[200] = {}, text[400] = {}, range[200] = {};
        GetWindowText(dialog, caption, sizeof caption);
        GetDlgItemText(dialog, IDC_SEQEDIT_TEXT, text, sizeof text);
        GetDlgItemText(dialog, IDC_SEQEDIT_RANGE, range, sizeof range);
        shown.push_back({caption, text, range});
        if (tick) {
            CheckDlgButton(dialog, IDC_SEQEDIT_DONT_ASK, BST_CHECKED);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_SEQEDIT_DONT_ASK, BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_SEQEDIT_DONT_ASK)));
        }
        SendMessage(dialog, WM_COMMAND, answer, 0);
    });

    command(3101);
    command(3100);
    command(3102);
    CorImgControl(imageOf(view), COR_CTL_SET_CURRENT_FRAME, 4, 0, nullptr);
    command(3103);
    command(3104);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].caption, "Sequence Edit - Copy Frames");
    EXPECT_EQ(shown[0].text, "Frames 3 to 5 will be copied to the clipboard.");
    EXPECT_EQ(shown[0].range, "The multiple-frame button is on.");
    EXPECT_EQ(shown[1].caption, "Sequence Edit - Cut Frames");
    EXPECT_EQ(shown[1].text, "Frames 3 to 5 will be cut and moved to the clipboard.");
    EXPECT_EQ(shown[2].caption, "Sequence Edit - Delete Frames");
    EXPECT_EQ(shown[2].text, "Frames 3 to 5 will be deleted. This can be undone.");
    EXPECT_EQ(shown[3].caption, "Sequence Edit - Paste Frames");
    EXPECT_EQ(shown[3].text, "The clipboard frames will be pasted before frame 5.");
    EXPECT_EQ(shown[4].caption, "Sequence Edit - Append Frames");
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(frameStatements().empty());
    EXPECT_TRUE(clipboardFrames().empty());

    // Copying every frame says so, with the range off or on.
    setRange(view, 0, 6, false);
    command(3101);
    setRange(view, 0, 6, true);
    command(3101);
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[5].text, "The multiple-frame button is not on, so all frames will be copied to the clipboard.");
    EXPECT_EQ(shown[5].range, "The multiple-frame button is not on.");
    EXPECT_EQ(shown[6].text, "All frames will be copied to the clipboard.");

    // Ticked and cancelled: this copy is cancelled, the next one asks no more.
    tick = true;
    setRange(view, 1, 2, true);
    command(3101);
    EXPECT_FALSE(FrameEditPromptsOn());
    EXPECT_TRUE(frameStatements().empty());
    tick = false;
    command(3101);
    EXPECT_EQ(shown.size(), 8u);
    EXPECT_EQ(frameStatements(), std::vector<std::string> {"VtWsCopyFrames(1, 2)"});
    EXPECT_EQ(clipboardFrames(), (std::vector<int> {1, 2}));
}

// A command sent while a macro runs shows neither the dialog nor a warning.
TEST_F(FrameEditing, ACommandFromAMacroAsksNothing)
{
    SetFrameEditPrompts(true);
    vtsys::harness::setDialogResponder([](HWND dialog) {
        ADD_FAILURE() << "a dialog was shown";
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    HWND view = openSequence(4);
    setRange(view, 1, 2, true);
    SetMacroRunningFlag(1);
    command(3101);
    command(3102);
    setRange(view, 0, 2, false);
    command(3100);
    SetMacroRunningFlag(0);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    EXPECT_EQ(GetImageWindowRecord(view), nullptr);
    EXPECT_EQ(clipboardFrames(), (std::vector<int> {0, 3}));
}

// Sub-sampling asks for the interval and the offset (counted from 1), opens
// the frames in a new window and keeps the choice for the next time.
TEST_F(FrameEditing, SubSamplingTakesEveryNthFrameFromTheOffsetIntoANewWindow)
{
    SetSubSampleSettings(0, 50); // an interval beyond the run starts at 2
    HWND view = openSequence(10);
    double shownInterval = 0, shownOffset = 0;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        SendDlgItemMessage(dialog, IDC_SUBSAMPLE_INTERVAL, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&shownInterval));
        SendDlgItemMessage(dialog, IDC_SUBSAMPLE_OFFSET, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&shownOffset));
        double interval = 3, offset = 2;
        SendDlgItemMessage(dialog, IDC_SUBSAMPLE_INTERVAL, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&interval));
        SendDlgItemMessage(dialog, IDC_SUBSAMPLE_OFFSET, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&offset));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    command(3105);
    EXPECT_EQ(shownInterval, 2);
    EXPECT_EQ(shownOffset, 1);
    HWND made = GetActiveImageWindow();
    ASSERT_NE(made, view);
    ASSERT_NE(GetImageWindowRecord(made), nullptr);
    EXPECT_EQ(order(imageOf(made)), (std::vector<int> {1, 4, 7}));
    EXPECT_STREQ(GetImageWindowRecord(made)->title, "seq sub-sampling");
    EXPECT_EQ(order(imageOf(view)), (std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(frameStatements(), std::vector<std::string> {"VtWsSubSampleFrames(1, 3)"});
    int start = 0, interval = 0;
    GetSubSampleSettings(&start, &interval);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(interval, 3);
}

// What the sub-sampling reports to the progress callback, which cancels it
// at the frame given; -1 never.
struct ProgressLog {
    std::vector<std::string> calls;
    int cancelAt = -1;
};
ProgressLog& progressLog()
{
    static ProgressLog log;
    return log;
}
int WINAPI recordProgress(int code, LPARAM a, LPARAM b, LPARAM c)
{
    std::string call = std::to_string(code);
    if (code == PROGRESS_BEGIN)
        call += std::string(" ") + reinterpret_cast<const char*>(c);
    else if (code == PROGRESS_RANGE)
        call += " " + std::to_string(a) + " " + std::to_string(b);
    else if (code == PROGRESS_STEP)
        call += " " + std::to_string(a);
    progressLog().calls.push_back(call);
    return code == PROGRESS_STEP && a == progressLog().cancelAt ? 1 : 0;
}

// Sub-sampling reports its frames as it goes ((count - start) / interval + 1
// is the total it announces) and a cancel gives no image.
TEST_F(FrameEditing, SubSamplingReportsProgressAndCanBeCancelled)
{
    HWND view = openSequence(10);
    ModelPort port;
    port.progress = [] { return &recordProgress; };
    InstallModelPort(port);
    progressLog() = {};
    const int made = SubSampleFrames(view, 1, 3);
    const std::vector<std::string> whole = progressLog().calls;
    progressLog() = {};
    progressLog().cancelAt = 2;
    const int cancelled = SubSampleFrames(view, 1, 3);
    const std::vector<std::string> stopped = progressLog().calls;
    InstallUserInterfacePort();

    ASSERT_GE(made, 0);
    EXPECT_EQ(order(made), (std::vector<int> {1, 4, 7}));
    CorImgFree(made);
    EXPECT_EQ(whole, (std::vector<std::string> {"0 Sampling frames...", "2 0 4", "4 1", "4 2", "4 3", "1"}));
    EXPECT_EQ(cancelled, kFrameEditCancelled);
    EXPECT_EQ(stopped, (std::vector<std::string> {"0 Sampling frames...", "2 0 4", "4 1", "4 2", "1"}));
}

// Replayed in template mode, VtWsSubSampleFrames asks with its dialog and
// takes the user's interval and offset, not the statement's.
TEST_F(FrameEditing, InTemplateModeTheSubSampleReplayAsks)
{
    HWND view = openSequence(8);
    int asked = 0;
    vtsys::harness::setDialogResponder([&](HWND dialog) {
        ++asked;
        double interval = 3, offset = 2;
        SendDlgItemMessage(dialog, IDC_SUBSAMPLE_INTERVAL, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&interval));
        SendDlgItemMessage(dialog, IDC_SUBSAMPLE_OFFSET, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&offset));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    SetMacroCommandHandler(&DispatchMacroCommand);
    MacroCommandArgs args {};
    args.argCount = 2;
    args.values[0] = 0;
    args.values[1] = 2;
    SetMacroRunningFlag(1);
    SetTemplateMode(1);
    const LRESULT result = SendMessage(frame, MSG_MACRO_COMMAND, 23395, reinterpret_cast<LPARAM>(&args));
    SetTemplateMode(0);
    SetMacroRunningFlag(0);
    SetMacroCommandHandler(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(asked, 1);
    HWND made = GetActiveImageWindow();
    ASSERT_NE(made, view);
    EXPECT_EQ(order(imageOf(made)), (std::vector<int> {1, 4, 7}));
    EXPECT_TRUE(frameStatements().empty());
}

// The working range 10..29 sub-sampled from 0 by 5 gives frames 10, 15,
// 20 and 25; a run of one frame is refused with a warning.
TEST_F(FrameEditing, SubSamplingWorksOnTheRangeAndRefusesASingleFrame)
{
    HWND view = openSequence(40);
    setRange(view, 10, 20, true);
    const int made = SubSampleFrames(view, 0, 5);
    ASSERT_GE(made, 0);
    EXPECT_EQ(order(made), (std::vector<int> {10, 15, 20, 25}));
    CorImgFree(made);
    EXPECT_EQ(SubSampleFrames(view, 20, 2), kFrameEditFailed);
    EXPECT_EQ(SubSampleFrames(view, 0, 1), kFrameEditFailed);

    setRange(view, 3, 1, true);
    vtsys::harness::setDialogResponder([](HWND) { ADD_FAILURE() << "the dialog was shown"; });
    command(3105);
    ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes()[0].caption, "Sub-sampling of Sequence");
    EXPECT_EQ(GetActiveImageWindow(), view);
}

// A session through the menu's frame commands, recorded, replays headless
// to the same frames.  The frames of the replay are told apart by their Z
// positions (10 times the frame's number), those of the session by their
// pixels.
TEST_F(FrameEditing, ARecordedSessionReplaysHeadlessToTheSameFrames)
{
    HWND view = openSequence(6);
    std::string body;
    const auto range = [&](int first, int count) {
        setRange(view, first, count, true);
        body += " ret = VtWsSelectFrames(" + std::to_string(first) + ", " + std::to_string(count) + ")\r\n";
    };
    const auto step = [&](UINT id) {
        ResetStatementBuffer();
        command(id);
        for (const std::string& s : frameStatements())
            body += " ret = " + s + "\r\n";
    };
    vtsys::harness::setDialogResponder([](HWND dialog) {
        double interval = 2, offset = 1;
        SendDlgItemMessage(dialog, IDC_SUBSAMPLE_INTERVAL, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&interval));
        SendDlgItemMessage(dialog, IDC_SUBSAMPLE_OFFSET, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&offset));
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    range(1, 2);
    step(3101);
    CorImgControl(imageOf(view), COR_CTL_SET_CURRENT_FRAME, 4, 0, nullptr);
    step(3103);
    range(0, 2);
    step(3100);
    step(3104);
    range(2, 3);
    step(3102);
    const std::vector<int> sequence = order(imageOf(view));
    step(3105);
    HWND made = GetActiveImageWindow();
    ASSERT_NE(made, view);
    const std::vector<int> sampled = order(imageOf(made));
    ASSERT_EQ(sequence, (std::vector<int> {2, 3, 5, 0, 1}));
    ASSERT_EQ(sampled, (std::vector<int> {2, 5, 1}));

    const auto marks = [](const std::vector<int>& frames) {
        std::string m;
        for (int f = 0; f < 8; ++f)
            m += f < static_cast<int>(frames.size()) ? std::to_string(frames[static_cast<size_t>(f)] * 10) + " "
                                                     : std::string("- ");
        return m + "\n";
    };
    const std::string macro = "Function Marks() As String\r\n"
                              " Dim f As Long, z As Double, m As String\r\n"
                              " For f = 0 To 7\r\n"
                              "  z = -1\r\n"
                              "  If VtDocGetPropDbl(-3, DOCPROP_ZPOSITION, f, z) = 0 Then m = m & CStr(z) & \" \" "
                              "Else m = m & \"- \"\r\n"
                              " Next f\r\n"
                              " Marks = m\r\n"
                              "End Function\r\n"
                              "Sub Replay()\r\n"
                              " Dim doc As Long, f As Long, ret As Long\r\n"
                              " doc = VtWsCreateEx(16, 12, 72, IMC_GRAY, 6)\r\n"
                              " For f = 0 To 5\r\n"
                              "  ret = VtDocSetPropDbl(-3, DOCPROP_ZPOSITION, f, f * 10)\r\n"
                              " Next f\r\n"
        + body
        + " Print Marks()\r\n"
          " ret = VtAppSelectDoc(doc)\r\n"
          " Print Marks()\r\n"
          "End Sub\r\n";
    const batch_run::Outcome o = batch_run::runMacro("Replay", macro);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, marks(sampled) + marks(sequence)) << macro << o.err;
}

// ---- The macro commands from BASIC macros run headless ----

struct MacroCase {
    const char* name;
    const char* lines; // after a five-frame sequence with Z positions 0 .. 40
    int status;
    const char* out;
    const char* err; // a part of the error output, or ""
};

constexpr const char* kFive = "Function Marks() As String\r\n"
                              " Dim f As Long, z As Double, m As String\r\n"
                              " For f = 0 To 7\r\n"
                              "  z = -1\r\n"
                              "  If VtDocGetPropDbl(-3, DOCPROP_ZPOSITION, f, z) = 0 Then m = m & CStr(z) & \" \" "
                              "Else m = m & \"- \"\r\n"
                              " Next f\r\n"
                              " Marks = m\r\n"
                              "End Function\r\n"
                              "Sub Five()\r\n"
                              " Dim doc As Long, f As Long, rc As Long\r\n"
                              " doc = VtWsCreateEx(8, 8, 72, IMC_GRAY, 5)\r\n"
                              " For f = 0 To 4\r\n"
                              "  rc = VtDocSetPropDbl(-3, DOCPROP_ZPOSITION, f, f * 10)\r\n"
                              " Next f\r\n"
                              "End Sub\r\n";

void runCases(const MacroCase* cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        const MacroCase& c = cases[i];
        SCOPED_TRACE(c.name);
        std::string macro = kFive;
        macro.append("Sub ").append(c.name).append("()\r\n").append(c.lines).append("End Sub\r\n");
        const batch_run::Outcome o = batch_run::runMacro(c.name, macro);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.out, c.out) << o.err;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

TEST(FrameMacroCommands, CopyAndCutFramesPutTheFramesOnTheClipboard)
{
    const MacroCase cases[] = {
        {"CopyNoImage", " Show \"copy\", VtWsCopyFrames(0, 1)\r\n", 0, "copy -6\n", "no image"},
        {"CopyPaste",
            " Five\r\n Show \"copy\", VtWsCopyFrames(2, 3)\r\n Show \"paste\", VtWsPasteFrames(0)\r\n Print "
            "Marks()\r\n",
            0, "copy 0\npaste 0\n20 30 40 0 10 20 30 40 \n", ""},
        {"CopyAllToLast",
            " Five\r\n Show \"copy\", VtWsCopyFrames(-1, -1)\r\n Show \"paste\", VtWsPasteFrames(-1)\r\n"
            " Print Marks()\r\n",
            0, "copy 0\npaste 0\n0 10 20 30 40 0 10 20 \n", ""},
        {"CopyOutside",
            " Five\r\n Show \"first\", VtWsCopyFrames(0, 1)\r\n Show \"copy\", VtWsCopyFrames(5, 1)\r\n"
            " Show \"paste\", VtWsPasteFrames(-1)\r\n Print Marks()\r\n",
            0, "first 0\ncopy -8\npaste 0\n0 10 20 30 40 0 - - \n", ""},
        {"CopyTooMany", " Five\r\n Show \"copy\", VtWsCopyFrames(3, 3)\r\n", 0, "copy -8\n", ""},
        {"CopyNone", " Five\r\n Show \"copy\", VtWsCopyFrames(1, 0)\r\n", 0, "copy -8\n", ""},
        {"CopyNegative", " Five\r\n Show \"copy\", VtWsCopyFrames(-2, 1)\r\n", 0, "copy -8\n", ""},
        {"CopyTooFew", " Five\r\n Show \"copy\", VtWsCopyFrames(1)\r\n", 3, "", "VtWsCopyFrames"},
        {"CopyText", " Five\r\n Show \"copy\", VtWsCopyFrames(\"a\", 1)\r\n", 3, "", "Type mismatch"},
        {"PasteText", " Five\r\n Show \"paste\", VtWsPasteFrames(\"end\")\r\n", 3, "", "Type mismatch"},
        {"CutMiddle",
            " Five\r\n Show \"cut\", VtWsCutFrames(1, 2)\r\n Print Marks()\r\n Show \"paste\", VtWsPasteFrames(-1)\r\n"
            " Print Marks()\r\n Show \"undo\", VtWsUndo(0)\r\n Print Marks()\r\n",
            0, "cut 0\n0 30 40 - - - - - \npaste 0\n0 30 40 10 20 - - - \nundo 0\n0 30 40 - - - - - \n", ""},
        {"CutAllCloses",
            " Five\r\n Show \"cut\", VtWsCutFrames(0, -1)\r\n DoEvents\r\n Show \"left\", VtWsZoom(100)\r\n"
            " Show \"new\", VtWsCreateEx(8, 8, 72, IMC_GRAY, 1) >= 0\r\n Show \"paste\", VtWsPasteFrames(-1)\r\n"
            " Print Marks()\r\n",
            0, "cut 0\nleft -6\nnew -1\npaste 0\n- 0 10 20 30 40 - - \n", ""},
        {"CutNoImage", " Show \"cut\", VtWsCutFrames(0, 1)\r\n", 0, "cut -6\n", "no image"},
        {"CutOutside", " Five\r\n Show \"cut\", VtWsCutFrames(2, 4)\r\n Print Marks()\r\n", 0,
            "cut -8\n0 10 20 30 40 - - - \n", ""},
        {"CutTooFew", " Five\r\n Show \"cut\", VtWsCutFrames()\r\n", 3, "", "VtWsCutFrames"},
    };
    runCases(cases, std::size(cases));
}

TEST(FrameMacroCommands, PasteDeleteAndSubSampleFrames)
{
    const MacroCase cases[] = {
        {"PasteNoImage", " Show \"paste\", VtWsPasteFrames(-1)\r\n", 0, "paste -6\n", "no image"},
        {"PasteEmpty", " Five\r\n Show \"paste\", VtWsPasteFrames(-1)\r\n Print Marks()\r\n", 0,
            "paste -6\n0 10 20 30 40 - - - \n", ""},
        {"PasteWholeImage",
            " Five\r\n Show \"copy\", VtWsCopy()\r\n Show \"paste\", VtWsPasteFrames(-1)\r\n Print Marks()\r\n", 0,
            "copy 0\npaste -6\n0 10 20 30 40 - - - \n", ""},
        {"PasteBeyond",
            " Five\r\n Show \"copy\", VtWsCopyFrames(0, 1)\r\n Show \"beyond\", VtWsPasteFrames(6)\r\n"
            " Show \"negative\", VtWsPasteFrames(-2)\r\n Show \"atend\", VtWsPasteFrames(5)\r\n Print Marks()\r\n",
            0, "copy 0\nbeyond -6\nnegative -6\natend 0\n0 10 20 30 40 0 - - \n", ""},
        {"PasteTooFew", " Five\r\n Show \"paste\", VtWsPasteFrames()\r\n", 3, "", "VtWsPasteFrames"},
        {"DeleteAllCloses",
            " Five\r\n Show \"delete\", VtWsDeleteFrames(0, -1)\r\n DoEvents\r\n Show \"left\", VtWsZoom(100)\r\n", 0,
            "delete 0\nleft -6\n", ""},
        {"DeleteTooFew", " Five\r\n Show \"delete\", VtWsDeleteFrames(1)\r\n", 3, "", "VtWsDeleteFrames"},
        {"SubSampleTen",
            " Dim g As Long, r As Long, f As Long\r\n g = VtWsCreateEx(8, 8, 72, IMC_GRAY, 10)\r\n For f = 0 To 9\r\n"
            "  r = VtDocSetPropDbl(-3, DOCPROP_ZPOSITION, f, f * 10)\r\n Next f\r\n"
            " Show \"sample\", VtWsSubSampleFrames(1, 3)\r\n Print Marks()\r\n",
            0, "sample 0\n10 40 70 - - - - - \n", ""},
        {"SubSampleOneFrame",
            " Dim g As Long\r\n g = VtWsCreateEx(8, 8, 72, IMC_GRAY, 1)\r\n"
            " Show \"sample\", VtWsSubSampleFrames(0, 2)\r\n",
            0, "sample -8\n", ""},
        {"SubSampleText", " Five\r\n Show \"sample\", VtWsSubSampleFrames(0, \"x\")\r\n", 3, "", "Type mismatch"},
        {"DeleteText", " Five\r\n Show \"delete\", VtWsDeleteFrames(\"first\", 1)\r\n", 3, "", "Type mismatch"},
        {"SubSampleTooFew", " Five\r\n Show \"sample\", VtWsSubSampleFrames(1)\r\n", 3, "", "VtWsSubSampleFrames"},
    };
    runCases(cases, std::size(cases));
}

} // namespace
