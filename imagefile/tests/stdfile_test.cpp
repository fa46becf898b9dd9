// The image file library: images of every class through save and load,
// sequences, Save As through the file dialog, damaged files, the atomic
// save and the file lists.
#include "docio_fixture.h"
#include "vtfile32.h"
#include "vtfile32_sequence.h"

#include "vtproto/appmsg.h"
#include "vtproto/apprequest.h"
#include "vtsys/winctrl.h"
#include "corffl.h"
#include "corimg.h"
#include "vtsys/harness.h"
#include "vtutil/basicstr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using docio_test::readFile;

namespace {

// Macro statements in the order they were sent. They are global because the window procedure is a
// plain callback that cannot reach the fixture; SetUp empties them between tests.
std::vector<std::string> g_recorded;
// Tool events the library broadcast: event, wParam, lParam.
std::vector<std::vector<long long>> g_events;

// Plays the application's main window for the library: it keeps what the library records and
// broadcasts, so that tests can check it afterwards, and answers the caption request.
LRESULT CALLBACK stdFileMain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == MSG_MACRO_RECORD) {
        g_recorded.emplace_back(reinterpret_cast<const char*>(lParam));
        return 1;
    }
    // The caption goes back through the caller's buffer in lParam; the return value just says that
    // it was filled in.
    if (msg == MSG_APP_REQUEST && wParam == REQ_GET_CAPTION) {
        std::strcpy(reinterpret_cast<char*>(lParam), "Vistrel Test");
        return 1;
    }
    if (msg == MSG_APP_REQUEST && wParam == REQ_BROADCAST) {
        // lParam points to a request structure, so its fields are copied out as plain numbers that
        // can be compared after the message has returned.
        const auto* b = reinterpret_cast<const BroadcastRequest*>(lParam);
        g_events.push_back({b->event, static_cast<long long>(b->wParam), static_cast<long long>(b->lParam)});
        return 0;
    }
    // Other requests get 0 here and do not reach DefWindowProc.
    if (msg == MSG_APP_REQUEST)
        return 0;
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// Each test gets its own main window, a test folder and empty records. The window is needed first,
// because the library is initialised with its handle.
class StdFile : public ::testing::Test {
protected:
    HWND main = nullptr;
    std::string dir;

    void SetUp() override
    {
        main = docio_test::createMainWindow("StdFileTestMain", stdFileMain);
        ASSERT_TRUE(main);
        ASSERT_EQ(InitializeStdFile(main), 1);
        dir = docio_test::freshTestDir("stdfile");
        // Emptied after the library is initialised, so that nothing it may send while starting
        // counts as the work of a test.
        g_recorded.clear();
        g_events.clear();
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearShownDialogs();
    }
    void TearDown() override
    {
        // The responders belong to the harness and outlive the test body, while many of them
        // capture its local variables by reference. Left in place, they would be called in a later
        // test with references to variables that are gone.
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
        DestroyWindow(main);
    }

    // An image whose frames differ in every byte that matters.
    static CORIMG makeImage(int type, int w, int h, int frames = 1)
    {
        return docio_test::makeFramesImage(type, w, h, frames, 1);
    }

    static std::vector<BYTE> pixels(CORIMG image, int frame) { return docio_test::framePixels(image, frame); }

    static std::string text(CORIMG image, int code)
    {
        // Zeroed first, so a control code that writes nothing reads as an empty string.
        char buf[COR_MAX_PATH] = {};
        CorImgControl(image, code, 0, sizeof buf, buf);
        return buf;
    }

    // Saves under the image's own name and format, as File Save does.
    LONG saveAs(CORIMG image, const std::string& path, const char* format = "tif,6")
    {
        return docio_test::saveUnderName(main, image, path, format);
    }
};

TEST_F(StdFile, EveryClassComesBackPixelForPixel)
{
    // Bilevel is left out because it comes back as another class; it has its own test below. Eight
    // classes in three formats make 24 round trips.
    const int types[] = {IMC_GRAY, IMC_PALETTE, IMC_RGB, IMC_GRAY12, IMC_FLOAT, IMC_GRAY16, IMC_RGB36, IMC_RGB48};
    for (int type : types) {
        for (const char* format : {"tif,0", "tif,6", "tif,7"}) {
            // With 13 pixels a packed row of 12-bit samples would end inside a byte (13 * 12 = 156
            // bits, 19.5 bytes), so mistakes at row ends show.
            const CORIMG image = makeImage(type, 13, 7);
            if (type == IMC_PALETTE) {
                BYTE palette[768];
                // Three falling runs of 256 bytes, each one higher than the last and wrapping at
                // 256: they start at 255, 0 and 1. Runs that were swapped or lost would not
                // compare equal.
                for (int i = 0; i < 768; ++i)
                    palette[i] = BYTE(255 - i % 256 + i / 256);
                CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette);
            }
            // Resolution is in dots per metre: 300 / 0.0254 is about 11811. The two axes get
            // different values so that swapping them is noticed.
            CorImgControl(image, COR_CTL_SET_RESOLUTION, 1, 11811, nullptr); // 300 dpi
            CorImgControl(image, COR_CTL_SET_RESOLUTION, 2, 5906, nullptr);  // 150 dpi
            // format + 4 skips "tif," and leaves the compression digit, so each round trip has a
            // file of its own, such as one ending in "_6.tif".
            const std::string path = dir + "/class" + std::to_string(type) + "_" + (format + 4) + ".tif";
            ASSERT_EQ(saveAs(image, path, format), 0) << type << " " << format;

            const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
            ASSERT_GE(back, 0) << type;
            // The start values are ones the checks below reject: a control call that wrote nothing
            // would leave modified at -1, not at the 0 of an unchanged image.
            LONG backType = -1, modified = -1, dpm = 0;
            CorImgControl(back, COR_CTL_TYPE, 0, 0, &backType);
            EXPECT_EQ(backType, type);
            EXPECT_EQ(pixels(back, 0), pixels(image, 0)) << "type " << type << " " << format;
            EXPECT_EQ(text(back, COR_CTL_FILE_NAME), path);
            // Differencing needs whole-byte samples: 12-bit files are
            // stored with plain LZW and say so.
            const bool twelve = type == IMC_GRAY12 || type == IMC_RGB36;
            // format[4] is the compression digit. A 12-bit image saved as "tif,7" must come back
            // as "tif,6"; every other pairing keeps the format it was given.
            EXPECT_EQ(text(back, COR_CTL_FORMAT), twelve && format[4] == '7' ? "tif,6" : std::string(format));
            CorImgControl(back, COR_CTL_MODIFIED, 0, 0, &modified);
            EXPECT_EQ(modified, 0);
            CorImgControl(back, COR_CTL_RESOLUTION, 1, 0, &dpm);
            EXPECT_EQ(dpm, 11811);
            CorImgControl(back, COR_CTL_RESOLUTION, 2, 0, &dpm);
            EXPECT_EQ(dpm, 5906);
            if (type == IMC_PALETTE) {
                BYTE a[768], b[768];
                CorImgControl(image, COR_CTL_PALETTE, 0, 0, a);
                CorImgControl(back, COR_CTL_PALETTE, 0, 0, b);
                EXPECT_EQ(0, std::memcmp(a, b, 768));
            }
            // The loaded image is separate from the saved one, so both are freed on each pass.
            CorImgFree(image);
            CorImgFree(back);
        }
    }
    // Checked once after the loop: none of the saves and loads may have shown a message, the
    // change from 7 to 6 for 12-bit images included.
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
    // A save under the image's own name is recorded without arguments, unlike the VtWsSaveAs
    // statement of an export.
    EXPECT_EQ(g_recorded.back(), "VtWsSave()");
}

TEST_F(StdFile, BilevelLoadsAsGreyOfZeroAnd255)
{
    // 21 pixels fill two bytes and five bits of a third, so the unused bits at the end of a row
    // are tested too.
    const CORIMG image = makeImage(IMC_BILEVEL, 21, 5);
    const std::string path = dir + "/bits.tif";
    ASSERT_EQ(saveAs(image, path, "tif,5"), 0);
    const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    const auto bits = pixels(image, 0), bytes = pixels(back, 0);
    // A bilevel row may be longer than its pixels need, so its length is asked for. The loaded
    // grey rows are taken as exactly 21 bytes.
    const LONG lb = CorImgLineBytes(21, IMC_BILEVEL);
    // The leftmost pixel is the highest bit of its byte. For x = 10 that is byte 1 with mask 0x80
    // >> 2 = 0x20.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ(bytes[y * 21 + x], (bits[y * lb + x / 8] & (0x80 >> (x % 8))) ? 255 : 0);
}

TEST_F(StdFile, FramesAndSequenceRanges)
{
    const CORIMG image = makeImage(IMC_GRAY16, 9, 4, 3);
    COR_FRAME_RANGE all {0, 3, 1};
    // The last value, 1, turns the range on. With 0 an export would write just the frame shown.
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &all);
    const std::string path = dir + "/frames.tif";
    ASSERT_EQ(saveAs(image, path), 0);

    const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    LONG frames = 0;
    CorImgControl(back, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    ASSERT_EQ(frames, 3);
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(pixels(back, f), pixels(image, f)) << f;

    // Part of the file: no file name, the range and the source kept.
    const CORIMG part = SequenceFileLoad(main, -1, path.c_str(), "", 1, 2, nullptr);
    ASSERT_GE(part, 0);
    CorImgControl(part, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    ASSERT_EQ(frames, 2);
    // Frames are renumbered from 0 in the loaded part: its frame 0 is frame 1 of the file.
    EXPECT_EQ(pixels(part, 0), pixels(image, 1));
    EXPECT_EQ(pixels(part, 1), pixels(image, 2));
    // Without a file name a later plain save cannot replace the whole sequence with this part of
    // it.
    EXPECT_EQ(text(part, COR_CTL_FILE_NAME), "");
    LONG range[3] = {};
    ASSERT_EQ(CorImgGetData(part, -890, range), 0);
    EXPECT_EQ(range[0], 1);
    EXPECT_EQ(range[1], 2);
    EXPECT_EQ(range[2], 1);

    // Appended to an existing image; a range past the end fails.
    EXPECT_EQ(SequenceFileLoad(main, part, path.c_str(), nullptr, 0, -1, nullptr), part);
    // Passing an image in place of -1 appends to it and returns the same handle. The range 0, -1
    // takes the whole file: 2 frames + 3 frames = 5.
    CorImgControl(part, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 5);
    EXPECT_LT(SequenceFileLoad(main, -1, path.c_str(), nullptr, 2, 3, nullptr), 0);

    // The frame range of a sequence save.
    const LONG rect[4] = {0, 0, 8, 3};
    // SequenceFileSave takes no path and writes under the image's file name, so that is changed
    // first; otherwise the save would go to frames.tif, which the image was loaded from.
    CorImgControl(back, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>((dir + "/two.tif").c_str()));
    // The rectangle includes its right and bottom edges: 0 to 8 and 0 to 3 cover the whole 9 x 4
    // frame, which is why the pixels can be compared in full below.
    ASSERT_EQ(SequenceFileSave(main, back, 1, 2, rect, nullptr), 0);
    const CORIMG two = StdFileLoad(main, (dir + "/two.tif").c_str(), nullptr, nullptr);
    CorImgControl(two, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(pixels(two, 0), pixels(image, 1));
}

TEST_F(StdFile, ReloadIntoTheSameImage)
{
    const CORIMG image = makeImage(IMC_RGB, 6, 6);
    const std::string path = dir + "/reload.tif";
    ASSERT_EQ(saveAs(image, path), 0);
    // Taken before the image is wiped, since afterwards just the file holds these pixels.
    const auto saved = pixels(image, 0);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    // One memset from row 0 clears the whole frame, which relies on the rows following each other
    // in memory.
    std::memset(CorImgGetRowPtr(area, 0), 0, saved.size());
    CorImgCloseArea(area);
    // Success is the handle of the image passed in, not 0.
    EXPECT_EQ(StdFileLoadInVri(main, path.c_str(), 0, image, nullptr), image);
    EXPECT_EQ(pixels(image, 0), saved);

    // Another class is refused and the image stays as it was.
    const CORIMG grey = makeImage(IMC_GRAY, 6, 6);
    // The grey image has the same 6 x 6 size as the file, so the class alone is the reason for the
    // refusal.
    const auto before = pixels(grey, 0);
    EXPECT_LT(StdFileLoadInVri(main, path.c_str(), 0, grey, nullptr), 0);
    EXPECT_EQ(pixels(grey, 0), before);
}

TEST_F(StdFile, ARecordedSaveReadsBackAsTheSameName)
{
    const CORIMG image = makeImage(IMC_GRAY, 8, 8);
    // The name holds a quote, a tab, a UTF-8 letter and text that looks like the end of the
    // statement and the start of another. Written out as it is, the quote would end the string
    // early and the macro would read differently.
    const std::string path = dir + "/a\"b\t\xC3\xBC\") : Kill(\"x.tif";
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {path}; });
    ASSERT_EQ(StdFileExport(main, 0, image, nullptr, nullptr), 0);
    ASSERT_FALSE(g_recorded.empty());
    const std::string statement = g_recorded.back();
    // rfind with position 0 looks just at the start of the string, so this is a test for the
    // prefix.
    ASSERT_EQ(statement.rfind("VtWsSaveAs(", 0), 0u) << statement;
    size_t pos = std::strlen("VtWsSaveAs(");
    std::string name, format;
    // KsBasicReadString moves pos past the string it has read, so each check below goes on where
    // the last one stopped.
    ASSERT_TRUE(KsBasicReadString(statement, pos, name)) << statement;
    EXPECT_EQ(name, path);
    ASSERT_EQ(statement.substr(pos, 1), ",") << statement;
    ++pos;
    ASSERT_TRUE(KsBasicReadString(statement, pos, format)) << statement;
    EXPECT_EQ(format, "tif");
    // Comparing all that is left makes sure that nothing follows the closing bracket.
    EXPECT_EQ(statement.substr(pos), ")");
}

// Tools hear that an image is about to be saved (event 2042) before the
// request is filled: wParam 1 for an export, 0 for a save, lParam the
// document id.
TEST_F(StdFile, SavesAnnounceThemselvesToToolsFirst)
{
    const CORIMG image = makeImage(IMC_GRAY, 8, 8);
    const std::string path = dir + "/announced.tif";
    // The order of announcement and dialog cannot be seen once the export is over, so the
    // responder notes how many events there were when it was called.
    std::vector<size_t> eventsWhenAsked;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        eventsWhenAsked.push_back(g_events.size());
        return std::vector<std::string> {path};
    });
    ASSERT_EQ(StdFileExport(main, 7, image, nullptr, nullptr), 0);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), (std::vector<long long> {2042, 1, 7}));
    ASSERT_EQ(eventsWhenAsked.size(), 1u);
    EXPECT_EQ(eventsWhenAsked[0], 1u) << "announced before the dialog, once";
    // Emptied so that front() below is the announcement of this save and not that of the export.
    g_events.clear();
    // The export has given the image its file name, so StdFilePut can save it without asking for
    // one.
    ASSERT_EQ(StdFilePut(main, 9, image, nullptr, nullptr), 0);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), (std::vector<long long> {2042, 0, 9}));
}

// Exporting a sequence whose frame range is off writes only the frame
// shown, after the frames warning: No gives -2 and writes, asks and
// records nothing; Yes (the default, taken when nobody answers) writes
// that frame; its check box stops the warning.
TEST_F(StdFile, ExportOfTheFrameShownOfASequenceAsksFirst)
{
    const CORIMG image = makeImage(IMC_GRAY, 8, 6, 20);
    const COR_FRAME_RANGE off {0, 20, 0};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, const_cast<COR_FRAME_RANGE*>(&off));
    // Frame 3 rather than 0, so that writing the first frame by mistake would be noticed.
    CorImgControl(image, COR_CTL_SET_CURRENT_FRAME, 3, 0, nullptr);
    const std::string sequence = dir + "/sequence.tif", path = dir + "/frame.tif";
    // The sequence gets a name of its own, to check further down that exporting a single frame
    // does not replace it.
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(sequence.c_str()));
    int fileDialogs = 0;
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog&) {
        ++fileDialogs;
        return std::vector<std::string> {path};
    });
    // The dialog's No arrives as IDCANCEL.
    vtsys::harness::setDialogResponder([](HWND dialog) { SendMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_EQ(StdFileExport(main, 0, image, nullptr, nullptr), -2);
    // The list of dialogs is not cleared within this test, so the counts run on: 1 after No, 2
    // after the default answer, 3 after the check box, and still 3 once the warning is stopped.
    EXPECT_EQ(vtsys::harness::shownDialogs().size(), 1u);
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_TRUE(readFile(path).empty());
    EXPECT_TRUE(g_recorded.empty());
    // The tools have heard nothing either: the warning comes before event 2042, so an export
    // refused here is never announced.
    EXPECT_TRUE(g_events.empty());

    // Nobody answers: the default button, Yes.
    vtsys::harness::setDialogResponder(nullptr);
    ASSERT_EQ(StdFileExport(main, 0, image, nullptr, nullptr), 0);
    EXPECT_EQ(vtsys::harness::shownDialogs().size(), 2u);
    const CORIMG back = StdFileLoad(main, path.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    LONG frames = 0;
    CorImgControl(back, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 1);
    // The file's one frame is the frame shown, number 3 of the sequence.
    EXPECT_EQ(pixels(back, 0), pixels(image, 3));
    // Only a frame was written: the sequence keeps its own name.
    EXPECT_EQ(text(image, COR_CTL_FILE_NAME), sequence);

    // "Do not show this warning again", then Yes: not asked any more.
    vtsys::harness::setDialogResponder([](HWND dialog) {
        // The box has to be ticked before IDOK is sent, because that message is the answer that
        // ends the dialog.
        CheckDlgButton(dialog, 1062, BST_CHECKED);
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(StdFileExport(main, 0, image, nullptr, nullptr), 0);
    EXPECT_EQ(vtsys::harness::shownDialogs().size(), 3u);
    ASSERT_EQ(StdFileExport(main, 0, image, nullptr, nullptr), 0);
    EXPECT_EQ(vtsys::harness::shownDialogs().size(), 3u);

    // With the frame range on, all its frames are written, unasked.
    const COR_FRAME_RANGE on {0, 20, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, const_cast<COR_FRAME_RANGE*>(&on));
    ASSERT_EQ(StdFileExport(main, 0, image, nullptr, nullptr), 0);
    CorImgFree(back);
}

TEST_F(StdFile, ExportAsksForTheNameAndRecordsIt)
{
    const CORIMG image = makeImage(IMC_GRAY, 8, 8);
    CorImgControl(image, COR_CTL_SET_TITLE, 0, 0, const_cast<char*>("Untitled: 1"));
    std::string asked;
    const std::string path = dir + "/exported.tif";
    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        // The responder runs inside StdFileExport, so what the dialog was given is checked or
        // copied here, and the copy is compared after the call.
        EXPECT_TRUE(d.save);
        asked = d.fileName;
        return std::vector<std::string> {path};
    });
    ASSERT_EQ(StdFileExport(main, 0, image, nullptr, nullptr), 0);
    // The title's colon is replaced by a blank, as Windows file names cannot hold one. With the
    // blank already there this makes two.
    EXPECT_EQ(asked, "Untitled  1");
    EXPECT_EQ(text(image, COR_CTL_FILE_NAME), path);
    ASSERT_FALSE(g_recorded.empty());
    EXPECT_EQ(g_recorded.back(), "VtWsSaveAs(\"" + path + "\", \"tif\")");
    EXPECT_GE(StdFileLoad(main, path.c_str(), nullptr, nullptr), 0);

    // A name without extension takes TIFF's; a type this installation cannot
    // write is refused with a message and writes nothing.
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {dir + "/noext"}; });
    ASSERT_EQ(StdFileExport(main, 0, image, nullptr, nullptr), 0);
    EXPECT_FALSE(readFile(dir + "/noext.tif").empty());
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {dir + "/picture.pcd"}; });
    // Earlier messages and statements are dropped, so the counts below belong to the refused
    // export alone.
    vtsys::harness::clearShownMessageBoxes();
    g_recorded.clear();
    EXPECT_LT(StdFileExport(main, 0, image, nullptr, nullptr), 0);
    EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
    EXPECT_TRUE(readFile(dir + "/picture.pcd").empty());
    EXPECT_TRUE(g_recorded.empty());

    // Cancel: 5 for an export, -5 for a save of an unnamed image.
    vtsys::harness::setFileDialogResponder(nullptr);
    // Cancelling an export gives a positive number, so a caller that tests just for negative
    // results would take it for something other than a failure.
    EXPECT_EQ(StdFileExport(main, 0, image, nullptr, nullptr), 5);
    // A new image is needed: the first one has a file name by now, and StdFilePut asks for a name
    // when there is none.
    const CORIMG unnamed = makeImage(IMC_GRAY, 4, 4);
    EXPECT_EQ(StdFilePut(main, 0, unnamed, nullptr, nullptr), -5);
    EXPECT_TRUE(g_recorded.empty());
}

TEST_F(StdFile, BrokenFilesAreReportedNotLoaded)
{
    const std::string notTiff = dir + "/text.tif", truncated = dir + "/short.tif", missing = dir + "/none.tif";
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the file is loaded.
    std::ofstream(notTiff) << "not an image at all";
    const CORIMG image = makeImage(IMC_GRAY16, 64, 64);
    // Saved without compression, the pixels alone take 64 * 64 * 2 = 8192 bytes. A third of the
    // file keeps its beginning but cannot hold them all.
    ASSERT_EQ(saveAs(image, dir + "/full.tif", "tif,0"), 0);
    const std::string bytes = readFile(dir + "/full.tif");
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    for (const std::string& path : {notTiff, truncated, missing}) {
        // Cleared on each pass, so that one message is counted for each file and not for the three
        // together.
        vtsys::harness::clearShownMessageBoxes();
        EXPECT_LT(StdFileLoad(main, path.c_str(), nullptr, nullptr), 0) << path;
        EXPECT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u) << path;
    }
}

TEST_F(StdFile, CancelledOrFailedSaveKeepsTheOldFile)
{
    const CORIMG image = makeImage(IMC_GRAY, 16, 16);
    const std::string path = dir + "/keep.tif";
    ASSERT_EQ(saveAs(image, path), 0);
    const std::string before = readFile(path);

    // Cancelled after the first of three frames was written.
    const CORIMG big = makeImage(IMC_GRAY16, 300, 300, 3);
    COR_FRAME_RANGE all {0, 3, 1};
    CorImgControl(big, COR_CTL_SET_FRAME_RANGE, 0, 0, &all);
    // The larger image gets the name of the file already there, so this save would replace it if
    // it were completed.
    CorImgControl(big, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
    CorImgControl(big, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
    // Static, because a lambda that captures nothing can still use it, and just such a lambda
    // converts to the plain function pointer ProgressCallback.
    static int steps;
    steps = 0;
    ProgressCallback cancelLater
        = [](int code, LPARAM, LPARAM, LPARAM) -> int { return code == PROGRESS_STEP && ++steps > 1 ? 1 : 0; };
    // The first progress step returns 0 and goes on; the second makes steps 2 and returns 1, which
    // cancels. Other progress codes are not counted, since the comparison before && fails for
    // them.
    EXPECT_EQ(StdFilePut(main, 0, big, nullptr, cancelLater), -1);
    // Compared byte for byte: the cancelled save must not have shortened or partly overwritten the
    // old file.
    EXPECT_EQ(readFile(path), before);
    LONG modified = 0;
    CorImgControl(big, COR_CTL_SET_MODIFIED, 1, 0, nullptr);
    CorImgControl(big, COR_CTL_MODIFIED, 0, 0, &modified);
    EXPECT_EQ(modified, 1);

    // Loading can be cancelled too: -1 and no message.
    steps = 0;
    vtsys::harness::clearShownMessageBoxes();
    EXPECT_EQ(StdFileLoad(main, path.c_str(), nullptr,
                  [](int code, LPARAM, LPARAM, LPARAM) -> int { return code == PROGRESS_STEP ? 1 : 0; }),
        -1);
    EXPECT_TRUE(vtsys::harness::shownMessageBoxes().empty());
}

TEST_F(StdFile, FileListsAndTheMultipleSelection)
{
    // Builds a list block as the library expects it: movable memory, which has to be locked to get
    // a pointer, zeroed and with the text's final null copied too. The caller frees it.
    auto listOf = [](const std::string& text) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, STDFILE_LIST_BYTES);
        std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
        GlobalUnlock(h);
        return h;
    };
    // A single file is a plain path. Several are the folder with its separator and then each name
    // in quotes with nothing between them. Both kinds of slash occur.
    struct Case {
        std::string text;
        LONG count;
        std::string folder, second;
    } cases[] = {
        {"/dir/a.tif", 1, "/dir/", ""},
        {"/dir/\"a.tif\"\"b.tif\"", 2, "/dir/", "/dir/b.tif"},
        {"C:\\dir\\\"a.tif\"\"b.tif\"\"c.tif\"", 3, "C:\\dir\\", "C:\\dir\\b.tif"},
    };
    for (const Case& c : cases) {
        HGLOBAL list = listOf(c.text);
        EXPECT_EQ(StdFileCountFilesInList(list), c.count) << c.text;
        char buf[MAX_PATH];
        ASSERT_EQ(StdFileGetPathFromList(list, buf, sizeof buf), 1);
        EXPECT_EQ(std::string(buf), c.folder);
        // Files are counted from 0, so 1 asks for the second. A list of one file has none, and the
        // call returns 0.
        EXPECT_EQ(StdFileGetFileNameFromList(list, 1, buf), c.second.empty() ? 0 : 1);
        if (!c.second.empty()) {
            EXPECT_EQ(std::string(buf), c.second);
        }
        // The count itself is the first index past the end.
        EXPECT_EQ(StdFileGetFileNameFromList(list, c.count, buf), 0);
        GlobalFree(list);
    }
    EXPECT_EQ(StdFileCountFilesInList(nullptr), 0);

    vtsys::harness::setFileDialogResponder([&](const vtsys::harness::ShownFileDialog& d) {
        EXPECT_TRUE(d.flags & 0x200); // multiple selection
        return std::vector<std::string> {dir + "/a.tif", dir + "/b.tif"};
    });
    // The block returned belongs to the caller, who frees it as below. It is read with the same
    // list functions as the blocks built above.
    HGLOBAL chosen = StdFileMultiSelectEx(main);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(StdFileCountFilesInList(chosen), 2);
    char buf[MAX_PATH];
    ASSERT_EQ(StdFileGetFileNameFromList(chosen, 1, buf), 1);
    EXPECT_EQ(std::string(buf), dir + "/b.tif");
    GlobalFree(chosen);
    vtsys::harness::setFileDialogResponder(nullptr);
    // With no responder the file dialog counts as cancelled, and no block is returned.
    EXPECT_EQ(StdFileMultiSelectEx(main), nullptr);

    // The general dialog: folder and name apart.
    vtsys::harness::setFileDialogResponder(
        [&](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {dir + "/x.lut"}; });
    // Both buffers are used in both directions: the name goes in as a pattern and comes back as
    // the file chosen.
    char folder[MAX_PATH] = "", name[MAX_PATH] = "*.lut";
    ASSERT_NE(FileDlg(main, folder, name, "Load table", "Tables\0*.lut\0", FILEDLG_OPEN), 0);
    // This folder comes back without a final separator, unlike the one from
    // StdFileGetPathFromList.
    EXPECT_EQ(std::string(folder), dir);
    EXPECT_EQ(std::string(name), "x.lut");
}

TEST_F(StdFile, FormatsByExtensionAndContent)
{
    const CORIMG image = makeImage(IMC_GRAY, 4, 4);
    // TIFF data under a bitmap's extension: the file's content has to win over its name.
    const std::string disguised = dir + "/really_tiff.bmp";
    ASSERT_EQ(saveAs(image, dir + "/t.tif"), 0);
    std::ofstream(disguised, std::ios::binary) << readFile(dir + "/t.tif");
    // Also guards the line below, which reads a member through the returned pointer.
    ASSERT_NE(StdFileAssociate(disguised.c_str()), nullptr);
    EXPECT_STREQ(StdFileAssociate(disguised.c_str())->Pattern, "*.tif");
    EXPECT_GE(StdFileLoad(main, disguised.c_str(), nullptr, nullptr), 0);
    // The lookup takes an extension without its dot, in capitals, and finds the row by an extra
    // extension as well as by its main one.
    EXPECT_STREQ(StdFileGetLibFromExt("TIFF")->Pattern, "*.tif");
    // A known extension is not enough, because the file itself is looked at: a missing one has no
    // format.
    EXPECT_EQ(StdFileAssociate((dir + "/missing.tif").c_str()), nullptr);
    char format[32] = "";
    EXPECT_GE(StdFileLoad(main, (dir + "/t.tif").c_str(), format, nullptr), 0);
    // What the loader reports here is the row's pattern, not a format with compression such as
    // "tif,6".
    EXPECT_STREQ(format, "*.tif");
}

} // namespace

// Sizes are two 16-bit values: a file 70000 pixels wide loaded as an image
// that then reported 0 x 0 and could not be saved.
TEST_F(StdFile, regression_wider_than_65535_refused_at_load)
{
    // One size is too wide and the other is one row too high, so each of the two limits is tested
    // while the other dimension is fine.
    for (const auto& [w, h] : {std::pair<LONG, LONG> {70000, 2}, {3, 65536}}) {
        const std::string path = dir + "/wide" + std::to_string(w) + ".tif";
        // Written row by row through the file library and not from an image, as an image cannot
        // have this size. Fields not set below stay zero.
        CorFflFile f {};
        f.module = "pxftif32.dll";
        f.width = w;
        f.height = h;
        f.colorModel = CORFFL_MODEL_GREY;
        f.bitsPerSample = 8;
        f.compression = CORFFL_COMP_LZW;
        ASSERT_EQ(CorFflOpen(&f, path.c_str(), CORFFL_WRITE), 0);
        // One byte for each 8-bit grey pixel: 70000 * 2 = 140000 bytes, or 3 * 65536 = 196608.
        const std::vector<BYTE> rows(size_t(w) * h, 7);
        ASSERT_EQ(CorFflWriteRows(&f, rows.data(), h), 0);
        // Closed before loading, so that the file is complete and its size is the sole reason to
        // refuse it.
        ASSERT_EQ(CorFflClose(&f), 0);

        vtsys::harness::clearShownMessageBoxes();
        EXPECT_LT(StdFileLoad(main, path.c_str(), nullptr, nullptr), 0) << w << " x " << h;
        ASSERT_EQ(vtsys::harness::shownMessageBoxes().size(), 1u);
        // The text is checked as well as the count, since a file refused for some other reason
        // would show one message too.
        EXPECT_NE(vtsys::harness::shownMessageBoxes()[0].text.find("Invalid image width or height (1 to 65535 pixels)"),
            std::string::npos)
            << vtsys::harness::shownMessageBoxes()[0].text;
    }
}
