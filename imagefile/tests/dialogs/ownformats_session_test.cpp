// A session with the library's own formats, recorded through the dialogs
// and replayed headless: an AVI sequence opened in part through the
// sequence question and a FITS file opened through the open dialog record
// their statements, and the program run headless on those statements
// makes the same images. Sets of frame files (ICS, LEI, TIM, OIF) opened in
// part give the frames their generators wrote, and replay to them.
#include "test_paths.h"
#include "tool_in_program.h"

#include "../../formats/tests/frame_sets.h"

#include "ui/fileopen.h"
#include "vtfile32.h"
#include "vtfile32_load.h"
#include "vtfile32_save.h"
#include "vtsys/commdlg.h"
#include "stdformat.h"

#include "corimg.h"
#include "ksedit.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Named, not anonymous: the dialog tests are built as one unit.
namespace ownsession {

using vtsys::harness::ShownFileDialog;

constexpr int kFirstFrame = 720, kFrameCount = 721, kSelectedRange = 723;

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int run(const std::string& command)
{
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The statements of the recorded text that open files.
std::vector<std::string> openStatements(const std::string& recorded)
{
    std::vector<std::string> lines;
    std::istringstream in(recorded);
    std::string line;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        line = line.substr(start);
        // The recorder writes a call as "ret = Command(...)".
        if (line.rfind("ret = ", 0) == 0)
            line = line.substr(6);
        if (line.rfind("VtSeqOpen(", 0) == 0 || line.rfind("VtWsLoad(", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

class OwnFormatSession : public ToolInProgram {
protected:
    OwnFormatSession()
        : ToolInProgram("VTFILE32")
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        InitializeStdFile(frame);
        *StdFileLoadSelection() = LoadSelection {1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0};
        char pattern[] = "/tmp/vtownsession-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        vtsys::harness::clearShownDialogs();
        vtsys::harness::clearShownFileDialogs();
    }

    void TearDown() override
    {
        vtsys::harness::setFileDialogResponder(nullptr);
        vtsys::harness::setDialogResponder(nullptr);
        closeTool();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    std::vector<LONG> images()
    {
        ImageListRequest listed {};
        SendMessage(frame, MSG_APP_REQUEST, REQ_LIST_IMAGES, reinterpret_cast<LPARAM>(&listed));
        return std::vector<LONG>(listed.image, listed.image + listed.count);
    }

    // The image saved as a workspace, which keeps every frame and type.
    void saveWorkspace(LONG image, const std::string& path)
    {
        SaveRequest request {};
        InitSaveRequest(frame, &request);
        std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
        request.FormatIndex = StdFileFormatIndexFromExt("vtw");
        LONG type = 0;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        request.ImageClass = static_cast<DWORD>(type);
        request.Image = image;
        ASSERT_EQ(SaveImageFile(frame, &request, image, nullptr, nullptr), 0);
    }

    LONG loadWorkspace(const std::string& path)
    {
        LoadRequest request {};
        InitLoadRequest(frame, &request);
        std::snprintf(request.Path, sizeof request.Path, "%s", path.c_str());
        request.FormatIndex = StdFileFormatIndexFromExt("vtw");
        request.FirstFrame = 0;
        request.FrameCount = -2;
        return LoadImageFile(frame, &request, -1, nullptr);
    }

    // The recorded opening statements run headless, each image saved as
    // a workspace; the workspaces must equal the images of the session.
    void replayAndCompare(const std::vector<std::string>& statements, const std::vector<LONG>& session)
    {
        ASSERT_EQ(statements.size(), session.size());
        // The statements as the recorder writes them: "ret = Command(...)".
        std::string macro = "Sub Main\r\n Dim ret As Long\r\n";
        for (size_t i = 0; i < statements.size(); ++i) {
            macro += " ret = " + statements[i] + "\r\n";
            macro += " Print VtWsSaveAs(\"" + dir + "/replay" + std::to_string(i) + ".vtw\", \"vtw\")\r\n";
        }
        macro += "End Sub\r\n";
        const std::string script = dir + "/replay.vtm";
        std::ofstream(script, std::ios::binary) << macro;
        ASSERT_EQ(run("'" + testBinaryFolder() + "VTWIN32' --headless -S '" + script + "' -M Main > '" + dir
                      + "/out.txt' 2> '" + dir + "/err.txt'"),
            0)
            << macro << readText(dir + "/err.txt");
        for (size_t i = 0; i < session.size(); ++i) {
            const std::string mine = dir + "/session" + std::to_string(i) + ".vtw";
            ASSERT_NO_FATAL_FAILURE(saveWorkspace(session[i], mine));
            const LONG a = loadWorkspace(mine);
            const LONG b = loadWorkspace(dir + "/replay" + std::to_string(i) + ".vtw");
            ASSERT_GE(a, 0);
            ASSERT_GE(b, 0) << macro;
            expectSamePixels(a, b);
            CorImgFree(a);
            CorImgFree(b);
        }
    }

    static void expectSamePixels(LONG a, LONG b)
    {
        LONG typeA = -1, typeB = -2, framesA = 0, framesB = -1;
        WORD sizeA[2] = {}, sizeB[2] = {};
        CorImgControl(a, COR_CTL_TYPE, 0, 0, &typeA);
        CorImgControl(b, COR_CTL_TYPE, 0, 0, &typeB);
        CorImgControl(a, COR_CTL_FRAME_COUNT, 0, 0, &framesA);
        CorImgControl(b, COR_CTL_FRAME_COUNT, 0, 0, &framesB);
        CorImgControl(a, COR_CTL_SIZE, 0, 0, sizeA);
        CorImgControl(b, COR_CTL_SIZE, 0, 0, sizeB);
        ASSERT_EQ(typeA, typeB);
        ASSERT_EQ(framesA, framesB);
        ASSERT_EQ(sizeA[0], sizeB[0]);
        ASSERT_EQ(sizeA[1], sizeB[1]);
        const LONG row = CorImgLineBytes(sizeA[0], static_cast<int>(typeA));
        for (LONG f = 0; f < framesA; ++f) {
            CORAREA pa = CorImgOpenFrameArea(a, COR_ACCESS_READ, nullptr, static_cast<int>(f));
            CORAREA pb = CorImgOpenFrameArea(b, COR_ACCESS_READ, nullptr, static_cast<int>(f));
            ASSERT_TRUE(pa && pb);
            for (int y = 0; y < sizeA[1]; ++y)
                ASSERT_EQ(std::memcmp(CorImgGetRowPtr(pa, y), CorImgGetRowPtr(pb, y), static_cast<size_t>(row)), 0)
                    << "frame " << f << " row " << y;
            CorImgCloseArea(pa);
            CorImgCloseArea(pb);
        }
    }

    // The sequence question answered with a range of `count` frames from
    // `first`; `asked` is set when it came.
    static void answerRange(double first, double count, bool& asked)
    {
        vtsys::harness::setDialogResponder([first, count, &asked](HWND dialog) {
            if (!GetDlgItem(dialog, kSelectedRange))
                return;
            asked = true;
            CheckRadioButton(dialog, 722, kSelectedRange, kSelectedRange);
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kSelectedRange, BN_CLICKED), 0);
            double from = first, frames = count;
            SendDlgItemMessage(dialog, kFirstFrame, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&from));
            SendDlgItemMessage(dialog, kFrameCount, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&frames));
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    }

    // The set opened through the file dialog, the sequence question answered
    // with `count` frames from `first`: one image, whose frames hold the
    // samples `frames` (row by row), and one recorded opening statement
    // ending in `tail`; the statement replays headless to the same image.
    void openRangeAndReplay(const std::string& path, double first, double count, const std::string& tail,
        const std::vector<std::vector<int>>& frames)
    {
        bool asked = false;
        answerRange(first, count, asked);
        vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return std::vector<std::string> {path}; });
        ResetStatementBuffer();
        OpenImageFiles();
        EXPECT_TRUE(asked) << "a set of several frames asks which frames";
        vtsys::harness::setDialogResponder(nullptr);

        const std::vector<LONG> session = images();
        ASSERT_EQ(session.size(), 1u);
        ASSERT_NO_FATAL_FAILURE(expectFrames(session[0], frames));
        const std::string recorded = RecordedText();
        const std::vector<std::string> statements = openStatements(recorded);
        ASSERT_EQ(statements.size(), 1u) << recorded;
        EXPECT_EQ(statements[0].rfind("VtSeqOpen(", 0), 0u) << recorded;
        EXPECT_NE(statements[0].find(tail), std::string::npos) << recorded;
        replayAndCompare(statements, session);
    }

    // The image's frames hold these samples, row by row.
    static void expectFrames(LONG image, const std::vector<std::vector<int>>& frames)
    {
        LONG type = -1, count = 0;
        WORD size[2] = {};
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &count);
        CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
        ASSERT_EQ(count, static_cast<LONG>(frames.size()));
        ASSERT_TRUE(type == IMC_GRAY || type == IMC_GRAY12 || type == IMC_GRAY16) << type;
        for (size_t f = 0; f < frames.size(); ++f) {
            ASSERT_EQ(frames[f].size(), static_cast<size_t>(size[0]) * size[1]);
            CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, static_cast<int>(f));
            ASSERT_TRUE(area);
            std::vector<int> samples;
            for (int y = 0; y < size[1]; ++y) {
                const void* row = CorImgGetRowPtr(area, y);
                for (int x = 0; x < size[0]; ++x)
                    samples.push_back(
                        type == IMC_GRAY ? static_cast<const uint8_t*>(row)[x] : static_cast<const uint16_t*>(row)[x]);
            }
            CorImgCloseArea(area);
            EXPECT_EQ(samples, frames[f]) << "frame " << f;
        }
    }

    std::string dir;
};

TEST_F(OwnFormatSession, SequenceRangeAndFitsFileOpenedThroughTheDialogsReplayHeadless)
{
    const std::string avi = dir + "/clip one.avi";
    ASSERT_EQ(run("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=64x48:rate=25 -frames:v 30 -c:v ffv1 '"
                  + avi + "'"),
        0);
    const std::string fits = dir + "/plate.fits";
    ASSERT_EQ(run("/usr/bin/python3 -c \"import numpy as n; from astropy.io import fits; "
                  "fits.PrimaryHDU((n.arange(40*30, dtype=n.uint32)*53 % 65536).astype(n.uint16).reshape(30,40))"
                  ".writeto('"
                  + fits + "')\""),
        0);

    // The sequence question: frames 10 to 19.
    bool asked = false;
    answerRange(10, 10, asked);
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return std::vector<std::string> {avi}; });
    ResetStatementBuffer();
    OpenImageFiles();
    EXPECT_TRUE(asked) << "a many-frame file asks which frames";
    vtsys::harness::setDialogResponder(nullptr);
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return std::vector<std::string> {fits}; });
    OpenImageFiles();

    std::vector<LONG> session = images();
    ASSERT_EQ(session.size(), 2u);
    // In the order they were opened: the sequence is the one of 10 frames.
    LONG frames[2] = {};
    CorImgControl(session[0], COR_CTL_FRAME_COUNT, 0, 0, &frames[0]);
    CorImgControl(session[1], COR_CTL_FRAME_COUNT, 0, 0, &frames[1]);
    if (frames[1] > frames[0])
        std::swap(session[0], session[1]);
    EXPECT_EQ(std::max(frames[0], frames[1]), 10);
    const std::string recorded = RecordedText();
    const std::vector<std::string> statements = openStatements(recorded);
    ASSERT_EQ(statements.size(), 2u) << recorded;
    EXPECT_NE(statements[0].find("VtSeqOpen("), std::string::npos) << recorded;
    EXPECT_NE(statements[0].find(",10,10)"), std::string::npos) << recorded;
    EXPECT_NE(statements[1].find("plate.fits"), std::string::npos) << recorded;
    replayAndCompare(statements, session);
}

// DigitalMicrograph files made by the test generator of the DM3 reader's
// tests (its own writer of the tag layout).
std::string dm3Generator()
{
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "formats" / "dm3" / "tests"
        / "dm3gen.py")
        .string();
}

TEST_F(OwnFormatSession, Dm3ImagesOpenedThroughTheDialogsReplayHeadless)
{
    // Three 48 x 40 "Real 4" images of one file, and one 16-bit image in nm.
    const std::string stack = dir + "/three views.dm3";
    const std::string single = dir + "/grid.dm3";
    std::ofstream(dir + "/stack.json") << R"({"images": [)"
                                       << R"({"dims": [48, 40], "type": 2, "data": "ramp"},)"
                                       << R"({"dims": [48, 40], "type": 2, "data": "random:3"},)"
                                       << R"({"dims": [48, 40], "type": 2, "data": "random:4"}]})";
    std::ofstream(dir + "/single.json")
        << R"({"images": [{"dims": [64, 50], "type": 10, "data": "ramp", "units": ["nm", "nm"],)"
        << R"( "scale": [0.25, 0.25], "origin": [0, 0], "brightness": {"units": "", "scale": 1, "origin": 0}}],)"
        << R"( "documents": [{"image": 0, "low": 10, "high": 900}]})";
    ASSERT_EQ(run("/usr/bin/python3 '" + dm3Generator() + "' '" + dir + "/stack.json' '" + stack + "'"), 0);
    ASSERT_EQ(run("/usr/bin/python3 '" + dm3Generator() + "' '" + dir + "/single.json' '" + single + "'"), 0);

    // The sequence question: the second and third images.
    bool asked = false;
    answerRange(1, 2, asked);
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return std::vector<std::string> {stack}; });
    ResetStatementBuffer();
    OpenImageFiles();
    EXPECT_TRUE(asked) << "a file of several images asks which frames";
    vtsys::harness::setDialogResponder(nullptr);
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return std::vector<std::string> {single}; });
    OpenImageFiles();

    std::vector<LONG> session = images();
    ASSERT_EQ(session.size(), 2u);
    LONG frames[2] = {}, types[2] = {};
    for (int i = 0; i < 2; ++i) {
        CorImgControl(session[i], COR_CTL_FRAME_COUNT, 0, 0, &frames[i]);
        CorImgControl(session[i], COR_CTL_TYPE, 0, 0, &types[i]);
    }
    if (types[0] != IMC_FLOAT) {
        std::swap(session[0], session[1]);
        std::swap(frames[0], frames[1]);
        std::swap(types[0], types[1]);
    }
    EXPECT_EQ(types[0], IMC_FLOAT);
    EXPECT_EQ(frames[0], 2);
    EXPECT_EQ(types[1], IMC_GRAY16);
    const std::string recorded = RecordedText();
    const std::vector<std::string> statements = openStatements(recorded);
    ASSERT_EQ(statements.size(), 2u) << recorded;
    EXPECT_NE(statements[0].find("VtSeqOpen("), std::string::npos) << recorded;
    EXPECT_NE(statements[0].find("three views.dm3\",\"dm3\",1,2)"), std::string::npos) << recorded;
    EXPECT_NE(statements[1].find("grid.dm3"), std::string::npos) << recorded;
    replayAndCompare(statements, session);
}

// An ICS set of six planes opened in part through the sequence question
// replays headless to the same frames.
TEST_F(OwnFormatSession, IcsPlanesOpenedThroughTheDialogsReplayHeadless)
{
    const std::string header = dir + "/cells.ics";
    std::ofstream(header, std::ios::binary) << "\t\nics_version\t1.0\nfilename\tcells\nlayout\tparameters\t4\n"
                                               "layout\torder\tbits\tx\ty\tz\nlayout\tsizes\t8\t32\t24\t6\n"
                                               "representation\tformat\tinteger\nrepresentation\tsign\tunsigned\n";
    std::string data;
    for (int z = 0; z < 6; ++z)
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                data += static_cast<char>((x + 3 * y + 40 * z) & 0xFF);
    std::ofstream(dir + "/cells.ids", std::ios::binary) << data;

    bool asked = false;
    answerRange(2, 3, asked);
    vtsys::harness::setFileDialogResponder([&](const ShownFileDialog&) { return std::vector<std::string> {header}; });
    ResetStatementBuffer();
    OpenImageFiles();
    EXPECT_TRUE(asked) << "a set of several planes asks which frames";
    vtsys::harness::setDialogResponder(nullptr);

    const std::vector<LONG> session = images();
    ASSERT_EQ(session.size(), 1u);
    LONG frames = 0;
    CorImgControl(session[0], COR_CTL_FRAME_COUNT, 0, 0, &frames);
    EXPECT_EQ(frames, 3);
    const std::string recorded = RecordedText();
    const std::vector<std::string> statements = openStatements(recorded);
    ASSERT_EQ(statements.size(), 1u) << recorded;
    EXPECT_NE(statements[0].find("VtSeqOpen("), std::string::npos) << recorded;
    EXPECT_NE(statements[0].find("cells.ics\",\"ics\",2,3)"), std::string::npos) << recorded;
    replayAndCompare(statements, session);
}

// A Leica series of 3 channels x 4 planes (file frame f holds 100 f + 10 y
// + x, listed plane by plane): frames 4 to 7 are the second channel.
TEST_F(OwnFormatSession, LeiChannelOpenedThroughTheDialogsReplaysHeadless)
{
    const lei_test::Series series = lei_test::channelsThenZ();
    const std::string path = series.write(dir, "cells.lei");
    std::vector<std::vector<int>> frames;
    for (int f : {1, 4, 7, 10}) {
        std::vector<int> samples;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                samples.push_back(100 * f + 10 * y + x);
        frames.push_back(samples);
    }
    openRangeAndReplay(path, 4, 4, "cells.lei\",\"lei\",4,4)", frames);
}

// A PerkinElmer set of four groups, each in its own frame file (sample i of
// group g is 10 g + i): the middle two.
TEST_F(OwnFormatSession, TimGroupsOpenedThroughTheDialogsReplayHeadless)
{
    const std::string path = frame_sets::tim::writeSet(dir, "plate", 4, 8, 6);
    std::vector<std::vector<int>> frames;
    for (int g : {1, 2}) {
        const std::vector<uint8_t> samples = frame_sets::tim::groupSamples(g, 8, 6);
        frames.emplace_back(samples.begin(), samples.end());
    }
    openRangeAndReplay(path, 1, 2, "plate.tim\",\"tim\",1,2)", frames);
}

// An Olympus folder of 2 channels x 3 planes (file frame k is channel
// k % 2 of plane k / 2 and holds 1000 k + 10 y + x): frames 3 to 5 are the
// second channel. Both Olympus forms share one format row, whose extension
// "oib" is the format recorded.
TEST_F(OwnFormatSession, OifChannelOpenedThroughTheDialogsReplaysHeadless)
{
    const std::string path = frame_sets::oif::writeSet(dir, 6, 5, 2, 3);
    ASSERT_FALSE(path.empty());
    std::vector<std::vector<int>> frames;
    for (int k : {1, 3, 5}) {
        std::vector<int> samples;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                samples.push_back(frame_sets::oif::pixel(k, x, y));
        frames.push_back(samples);
    }
    openRangeAndReplay(path, 3, 3, "cells.oif\",\"oib\",3,3)", frames);
}

} // namespace ownsession
