// A user's session with one image, end to end through the main window:
// open a 16-bit TIFF file, zoom, draw a rectangular area of interest, save
// it under a new name and close it; the audit log tells the whole story.
#include "file_text.h"
#include "model/aoistate.h"
#include "vtproto/appmsg.h"
#include "corimg.h"
#include "frame_fixture.h"
#include "sample_image_fixture.h"
#include "ui/imagewin.h"
#include "ui/mainframe.h"
#include "ui/command.h"
#include "model/record.h"
#include "vtproto/apprequest.h"
#include "stdformat.h"
#include "model/settings.h"
#include "ui/toolbar.h"
#include "vtaoi32.h"
#include "vtfile32.h"
#include "ui/zoom.h"

#include <vtsys/harness.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using sample_image::drag;
using sample_image::kHeight;
using sample_image::kWidth;
using sample_image::sample;

// The statements of the log: each line without its time stamp.
std::vector<std::string> loggedStatements(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const std::string line = text.substr(start, end - start);
        // "yyyy/mm/dd hh:mm:ss.mmm " in front of every statement.
        if (line.size() > 24 && line[4] == '/' && line[10] == ' ' && line[19] == '.' && line[23] == ' ')
            lines.push_back(line.substr(24));
    }
    return lines;
}

std::vector<uint16_t> readPixels(int image, int* width, int* height)
{
    WORD dims[2] = {0, 0};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, dims);
    *width = dims[0];
    *height = dims[1];
    std::vector<uint16_t> pixels(static_cast<size_t>(*width) * *height);
    const RECT all {0, 0, *width - 1, *height - 1};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, &all);
    if (!area)
        return {};
    for (int y = 0; y < *height; ++y)
        CorImgReadRow(area, y, pixels.data() + static_cast<size_t>(y) * *width, 0);
    CorImgCloseArea(area);
    return pixels;
}

class ImageSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openImageFrame(frame));
        // A program that has just started numbers its first document 0.
        ASSERT_EQ(GetImageWindowCount(), 0);
        SetDocumentIdCounter(0);
        const char* base = std::getenv("XDG_DATA_HOME");
        folder = std::string(base && *base ? base : "/tmp") + "/session-" + std::to_string(getpid());
        mkdir(folder.c_str(), 0700);
        programSettings().prfMacroLogDirectory = folder;
        programSettings().prfMacroLogFile.clear();
        SetScriptRunFlag(0);
    }
    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        CloseAuditLog(1);
        SetAuditLogging(false);
        programSettings().prfMacroLogDirectory.clear();
        SetRecordingFlag(0);
        ClearToolEventTable();
        closeMainFrame(frame);
        SetImageWindowHooks({});
        SetOpenImageFileHook(nullptr);
    }
    // The 16-bit grey test image saved as a TIFF file; written before the
    // audit log opens, so its own save statement is not part of the story.
    std::string writeSample()
    {
        const std::string path = folder + "/sample16.tif";
        std::remove(path.c_str());
        return sample_image::writeSampleFile(frame, path);
    }
    void answerFileDialogWith(const std::string& path)
    {
        vtsys::harness::setFileDialogResponder(
            [path](const vtsys::harness::ShownFileDialog&) { return std::vector<std::string> {path}; });
    }
    HWND frame = nullptr;
    std::string folder;
};

TEST_F(ImageSession, OpenZoomAreaSaveAsAndCloseAreLoggedAndTheSavedFileKeepsThePixels)
{
    const std::string original = writeSample();
    ASSERT_FALSE(original.empty());
    const std::string saved = folder + "/saved16.tif";
    std::remove(saved.c_str());
    SetAuditLogging(true);
    ASSERT_EQ(OpenAuditLog(1), 1);
    SetRecordingFlag(1);
    ResetStatementBuffer();

    // File Open.
    answerFileDialogWith(original);
    SendMessage(frame, WM_COMMAND, 102, 0);
    ASSERT_EQ(GetImageWindowCount(), 1);
    HWND view = GetActiveImageWindow();
    ASSERT_NE(view, nullptr);
    ImageWindowRecord* record = GetImageWindowRecord(view);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->docId, 0);

    // Zoom 2:1 from the view's zoom menu.
    SendMessage(view, WM_COMMAND, ZoomCommandForFactor(2), 0);
    EXPECT_EQ(record->zoom, 2);

    // The rectangle tool, then a rectangle drawn with the mouse.
    SendMessage(frame, WM_COMMAND, TOOL_CMD_RECT, 0);
    ASSERT_EQ(GetWindowAoiType(view), 1);
    drag(view, POINT {5, 4}, POINT {20, 15});
    ASSERT_TRUE(GetWindowRectFlag(view));
    const RECT aoi = GetWindowAoiRect(view);
    EXPECT_EQ(aoi.left, 5);
    EXPECT_EQ(aoi.top, 4);
    EXPECT_EQ(aoi.right, 20);
    EXPECT_EQ(aoi.bottom, 15);

    // Save As under a new name: the area of interest is what is saved.
    answerFileDialogWith(saved);
    SendMessage(frame, WM_COMMAND, 105, 0);
    struct stat st { };
    ASSERT_EQ(stat(saved.c_str(), &st), 0);

    // Close.
    SendMessage(frame, WM_COMMAND, 103, 0);
    EXPECT_EQ(GetImageWindowCount(), 0);
    EXPECT_EQ(GetImageWindowRecord(view), nullptr);

    FlushAuditLog();
    const std::vector<std::string> logged = loggedStatements(readFile(AuditLogFileName()));
    const std::vector<std::string> expected = {
        "' New workspace document ID is 0",
        "ret = VtWsLoad(\"" + original + "\",\"tif\")",
        "ret = VtWsZoom(200)",
        "vtRect.left = 5",
        "vtRect.top = 4",
        "vtRect.right = 20",
        "vtRect.bottom = 15",
        "ret = VtAoiCreateBox(vtRect)",
        "ret = VtWsSaveAs(\"" + saved + "\", \"tif\")",
        "ret = VtDocClose()",
    };
    // Closing switches the rectangle tool off without a statement of its
    // own: replayed after "VtDocClose()" it would act on another window.
    EXPECT_EQ(logged, expected) << readFile(AuditLogFileName());

    // The saved file holds the area's pixels, each one as it was.
    const LONG back = StdFileLoad(frame, saved.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    LONG type = -1;
    CorImgControl(back, COR_CTL_TYPE, 0, 0, &type);
    EXPECT_EQ(type, IMC_GRAY16);
    int width = 0, height = 0;
    const std::vector<uint16_t> pixels = readPixels(back, &width, &height);
    CorImgFree(back);
    ASSERT_EQ(width, aoi.right - aoi.left + 1);
    ASSERT_EQ(height, aoi.bottom - aoi.top + 1);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<size_t>(y) * width + x] != sample(x + aoi.left, y + aoi.top))
                ++wrong;
    EXPECT_EQ(wrong, 0);
}

// The set of several areas that the multiple-AOI tool keeps on the image
// holds memory of its own; closing the window must give it back.
TEST_F(ImageSession, ClosingAWindowFreesItsSetOfAreas)
{
    const int image = CorImgCreate(kWidth, kHeight, IMC_GRAY16, 0);
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    ASSERT_NE(view, nullptr);
    SendMessage(frame, WM_COMMAND, TOOL_CMD_RECT, 0);
    drag(view, POINT {2, 2}, POINT {10, 12});
    SendMessage(frame, WM_COMMAND, TOOL_CMD_MULTI_APPEND, 0);
    drag(view, POINT {20, 5}, POINT {30, 25});
    SendMessage(frame, WM_COMMAND, TOOL_CMD_MULTI_APPEND, 0);

    void* address = nullptr;
    LONG size = 0;
    ASSERT_EQ(CorImgGetDataSize(image, AOI_TAG_MULTI_LIST, &size), 0);
    ASSERT_EQ(size, static_cast<LONG>(sizeof address));
    CorImgGetData(image, AOI_TAG_MULTI_LIST, &address);
    auto* list = static_cast<AOI_LIST*>(address);
    ASSERT_NE(list, nullptr);
    std::vector<void*> blocks {list};
    for (AOI_LIST_ENTRY* entry = list->first; entry; entry = entry->next) {
        blocks.push_back(entry);
        blocks.push_back(entry->data);
    }
    ASSERT_EQ(blocks.size(), 5u);

    SendMessage(frame, WM_COMMAND, 103, 0);
    ASSERT_EQ(GetImageWindowCount(), 0);
    for (void* block : blocks)
        EXPECT_LT(CorImgFreeMem(block), 0) << "a block of the set outlived its window";
}

// The AOI set is drawn over its window in green while it is shown; hiding
// it from the toolbar takes the outlines away, and the set stays.
TEST_F(ImageSession, TheAoiSetIsDrawnWhileShownAndNotOnceHidden)
{
    const int image = CorImgCreate(kWidth, kHeight, IMC_GRAY16, 0);
    ShowWindow(frame, SW_SHOW);
    HWND view = OpenImageWindow(nullptr, image, nullptr, 0);
    ASSERT_NE(view, nullptr);
    SendMessage(frame, WM_COMMAND, TOOL_CMD_RECT, 0);
    drag(view, POINT {2, 2}, POINT {10, 12});
    SendMessage(frame, WM_COMMAND, TOOL_CMD_MULTI_APPEND, 0);
    drag(view, POINT {20, 5}, POINT {30, 25});
    SendMessage(frame, WM_COMMAND, TOOL_CMD_MULTI_APPEND, 0);
    const auto greenPixels = [&] {
        InvalidateRect(view, nullptr, TRUE);
        UpdateWindow(view);
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(vtsys::harness::windowImageBGRA(view, pixels, width, height));
        return std::count(pixels.begin(), pixels.end(), 0x0000FF00u);
    };
    // Two rectangles of 9 x 11 and 11 x 21 pixels: outlines 2 pixels wide.
    EXPECT_GE(greenPixels(), 2 * (9 + 11) + 2 * (11 + 21));
    SendMessage(frame, WM_COMMAND, TOOL_CMD_MULTI_SHOW, 0);
    EXPECT_EQ(greenPixels(), 0);
    LONG size = 0;
    EXPECT_EQ(CorImgGetDataSize(image, AOI_TAG_MULTI_LIST, &size), 0) << "hidden, not dropped";
    SendMessage(frame, WM_COMMAND, TOOL_CMD_MULTI_SHOW, 0);
    EXPECT_GE(greenPixels(), 2 * (9 + 11) + 2 * (11 + 21));
    SendMessage(frame, WM_COMMAND, 103, 0);
}

// Tools reach the sequence functions and the format lookup of the image
// file library through the main window's requests.
TEST_F(ImageSession, FileRequestsLoadAndSaveSequencesAndNameTheFormat)
{
    const std::string path = folder + "/three.tif";
    const std::string two = folder + "/two.tif";
    std::remove(path.c_str());
    std::remove(two.c_str());
    const int image = CorImgCreateEx(8, 6, 3, IMC_GRAY16, 0);
    ASSERT_GE(image, 0);
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
    COR_FRAME_RANGE all {0, 3, 1};
    CorImgControl(image, COR_CTL_SET_FRAME_RANGE, 0, 0, &all);
    const LONG rect[4] = {0, 0, 7, 5};
    ASSERT_EQ(StdFilePut(frame, 0, image, rect, nullptr), 0);
    CorImgFree(image);
    auto request = [&](WPARAM code, const void* record) {
        return SendMessage(frame, MSG_APP_REQUEST, code, reinterpret_cast<LPARAM>(record));
    };

    const auto* entry = reinterpret_cast<const FileFormatEntry*>(request(REQ_ASSOCIATE_FILE, path.c_str()));
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->Pattern, "*.tif");
    EXPECT_EQ(request(REQ_ASSOCIATE_FILE, (folder + "/missing.tif").c_str()), 0);

    const SequenceLoadRequest load {path.c_str(), "", 1, 2, -1};
    const LRESULT part = request(REQ_LOAD_SEQUENCE, &load);
    ASSERT_GE(part, 0);
    LONG frames = 0;
    CorImgControl(static_cast<int>(part), COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 2);

    CorImgControl(static_cast<int>(part), COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(two.c_str()));
    const SequenceSaveRequest save {0, 0, 1, 1, static_cast<int32_t>(part)};
    EXPECT_EQ(request(REQ_SAVE_SEQUENCE, &save), 0);
    CorImgFree(static_cast<int>(part));
    const LONG back = StdFileLoad(frame, two.c_str(), nullptr, nullptr);
    ASSERT_GE(back, 0);
    CorImgControl(back, COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 1);
    CorImgFree(back);
}

} // namespace

namespace {

// A palette file opens in a window that shows the palette's colours, not
// only their red parts.
TEST_F(ImageSession, APaletteFileShowsItsColours)
{
    const std::string path = folder + "/palette.tif";
    std::remove(path.c_str());
    const BYTE colours[4][3] = {{0, 200, 50}, {10, 20, 250}, {255, 255, 0}, {90, 0, 160}};
    {
        const int image = CorImgCreate(4, 2, IMC_PALETTE, 0);
        std::vector<BYTE> palette(768, 0);
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 3; ++c)
                palette[static_cast<size_t>(3 * (i + 1) + c)] = colours[i][c];
        CorImgControl(image, COR_CTL_SET_PALETTE, 0, 0, palette.data());
        CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                static_cast<BYTE*>(CorImgGetRowPtr(area, y))[x] = static_cast<BYTE>(x + 1);
        CorImgCloseArea(area);
        CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
        CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
        const LONG rect[4] = {0, 0, 3, 1};
        ASSERT_EQ(StdFilePut(frame, 0, image, rect, nullptr), 0);
        CorImgFree(image);
    }
    ShowWindow(frame, SW_SHOW);
    const HWND view = OpenImageFile(nullptr, path.c_str(), nullptr, 0, nullptr);
    ASSERT_NE(view, nullptr);
    LONG type = -1;
    CorImgControl(GetImageWindowRecord(view)->image, COR_CTL_TYPE, 0, 0, &type);
    ASSERT_EQ(type, IMC_PALETTE);
    UpdateWindow(GetParent(view));
    UpdateWindow(view);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(vtsys::harness::readPixel(view, x, 1), RGB(colours[x][0], colours[x][1], colours[x][2])) << x;
    VtDocClose(view);
}

} // namespace
