// The file preview and crop dialog in the program over real TIFF files: the
// image box and crop fields it starts with, a crop typed into its fields
// loaded exactly, the units, the crop kept for the same file, the
// resolution asked once for a file of several sizes, files it cannot show,
// and a click on Cancel stopping the drawing.
#include "info_fixture.h"

#include "vtfile32_save.h"
#include "vtsys/winctrl.h"

#include <cstring>
#include <fstream>

VT_EXPORT LONG InspectSelectedFile(HWND dialog, LPCSTR path, WORD formatIndex);

namespace preview_test {

using namespace infotest;

constexpr int kUnits = 309, kLeft = 311, kRight = 312, kTop = 313, kBottom = 314, kReset = 315, kImageFrame = 350,
              kFrameBar = 380, kFrameLabel = 381, kResolutionList = 250;

// Sample (x, y) of the test pattern: a crop tells where it came from.
uint8_t patternAt(int x, int y)
{
    return static_cast<uint8_t>((x * 7 + y * 13) & 0xFF);
}

struct Page {
    int width, height;
};

// One page per size, 8-bit grey with the pattern.
bool writePatternTiff(const std::string& path, const std::vector<Page>& pages, float dpi = 300)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    bool ok = true;
    for (size_t p = 0; p < pages.size() && ok; ++p) {
        const Page& page = pages[p];
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, page.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, page.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, dpi);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, dpi);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        if (pages.size() > 1)
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        std::vector<uint8_t> row(static_cast<size_t>(page.width));
        for (int y = 0; y < page.height && ok; ++y) {
            for (int x = 0; x < page.width; ++x)
                row[static_cast<size_t>(x)] = patternAt(x, y);
            ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
        }
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

// A crop field typed into and left, as the user does.
void typeField(HWND dialog, int id, const std::string& text)
{
    HWND edit = GetDlgItem(dialog, id);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_SETFOCUS), reinterpret_cast<LPARAM>(edit));
    SetDlgItemText(dialog, id, text.c_str());
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit));
}

struct Fields {
    std::string left, right, top, bottom;
    bool operator==(const Fields&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Fields& f)
{
    return out << f.left << ", " << f.right << ", " << f.top << ", " << f.bottom;
}

Fields fieldsOf(HWND dialog)
{
    return {itemText(dialog, kLeft), itemText(dialog, kRight), itemText(dialog, kTop), itemText(dialog, kBottom)};
}

RECT clientRectOf(HWND dialog, int id)
{
    RECT r {};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool visible(HWND dialog, int id)
{
    return (GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE) & WS_VISIBLE) != 0;
}

class PreviewDialog : public FileLibraryInProgram {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FileLibraryInProgram::SetUp());
        StdFileSetCheckRes(0);
    }

    std::string patternFile(const std::string& name, const std::vector<Page>& pages, float dpi = 300)
    {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(writePatternTiff(path, pages, dpi)) << path;
        return path;
    }

    // The preview of a file of the TIFF row, as the open dialog's Preview
    // button runs it.
    int preview(const std::string& path)
    {
        return InspectSelectedFile(frame, path.c_str(), static_cast<WORD>(StdFileFormatIndexFromExt("tif")));
    }

    // The file loaded as the open functions load an accepted crop.
    CORIMG loadCrop(const std::string& path, const LONG crop[4])
    {
        LoadRequest request;
        InitLoadRequest(frame, &request);
        std::strncpy(request.Path, path.c_str(), sizeof request.Path - 1);
        request.FormatIndex = StdFileFormatIndexFromExt("tif");
        std::memcpy(request.CropRect, crop, sizeof request.CropRect);
        const LONG image = LoadImageFile(frame, &request, -1, nullptr);
        if (image >= 0)
            images.push_back(image);
        return image;
    }
};

// 4000 x 3000 in the 216 x 266 area: the area's height, 4000 x 266 / 3000
// = 355 wide, the dialog widened by the difference; the fields show the
// whole image; a crop typed (a right edge left of the left edge becoming
// left + 1 first) is left by OK and loads exactly that rectangle.
TEST_F(PreviewDialog, TypedCropIsLoadedExactly)
{
    const std::string path = patternFile("large.tif", {{4000, 3000}});
    Fields start, clamped, typed;
    RECT box {};
    bool framesShown = true;
    answer({[&](HWND dialog) {
        start = fieldsOf(dialog);
        box = clientRectOf(dialog, kImageFrame);
        framesShown = visible(dialog, kFrameBar) || visible(dialog, kFrameLabel);
        typeField(dialog, kLeft, "100");
        typeField(dialog, kRight, "50");
        clamped = fieldsOf(dialog);
        typeField(dialog, kRight, "2100");
        typeField(dialog, kTop, "200");
        typeField(dialog, kBottom, "1700");
        typed = fieldsOf(dialog);
        clickButton(dialog, IDOK);
    }});
    EXPECT_EQ(preview(path), 0);
    EXPECT_EQ(start, (Fields {"0", "3999", "0", "2999"}));
    // The frame is the image box and its one-pixel border.
    EXPECT_EQ(box.right - box.left, 355 + 2);
    EXPECT_EQ(box.bottom - box.top, 266 + 2);
    EXPECT_FALSE(framesShown);
    EXPECT_EQ(clamped.right, "101");
    EXPECT_EQ(typed, (Fields {"100", "2100", "200", "1700"}));
    ASSERT_EQ(StdFileLoadSelection()->PreviewCrop, 1);

    const LONG crop[4] = {100, 200, 2100, 1700};
    const CORIMG image = loadCrop(path, crop);
    ASSERT_GE(image, 0);
    WORD size[2] = {};
    CorImgControl(image, COR_CTL_SIZE, 0, 0, size);
    EXPECT_EQ(size[0], 2001);
    EXPECT_EQ(size[1], 1501);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
    ASSERT_NE(area, nullptr);
    const auto* first = static_cast<const BYTE*>(CorImgGetRowPtr(area, 0));
    const auto* last = static_cast<const BYTE*>(CorImgGetRowPtr(area, 1500));
    EXPECT_EQ(first[0], patternAt(100, 200));
    EXPECT_EQ(first[1], patternAt(101, 200));
    EXPECT_EQ(last[2000], patternAt(2100, 1700));
    CorImgCloseArea(area);
}

// A small image is shown 1:1 centred; Reset gives the whole image back;
// Cancel leaves no crop.
TEST_F(PreviewDialog, SmallImageIsShownOneToOne)
{
    const std::string path = patternFile("small.tif", {{100, 80}});
    RECT box {}, area {};
    Fields afterReset;
    answer({[&](HWND dialog) {
        box = clientRectOf(dialog, kImageFrame);
        typeField(dialog, kLeft, "30");
        typeField(dialog, kBottom, "40");
        clickButton(dialog, kReset);
        afterReset = fieldsOf(dialog);
        clickButton(dialog, IDCANCEL);
    }});
    EXPECT_EQ(preview(path), -1);
    EXPECT_EQ(StdFileLoadSelection()->PreviewCrop, 0);
    EXPECT_EQ(box.right - box.left, 100 + 2);
    EXPECT_EQ(box.bottom - box.top, 80 + 2);
    // Centred in the 216 x 266 area: a large image (scaled to the area's
    // height, 266 x 266) starts at the area's corner.
    answer({[&](HWND dialog) {
        area = clientRectOf(dialog, kImageFrame);
        clickButton(dialog, IDCANCEL);
    }});
    EXPECT_EQ(preview(patternFile("square.tif", {{400, 400}})), -1);
    EXPECT_EQ(area.right - area.left, 266 + 2);
    EXPECT_EQ(box.left - area.left, (216 - 100) / 2);
    EXPECT_EQ(box.top - area.top, (266 - 80) / 2);
    EXPECT_EQ(afterReset, (Fields {"0", "99", "0", "79"}));
}

// The crop box dragged by its handles (1:1, so a preview pixel is an image
// pixel): the bottom-right corner sets right and bottom, the inside moves
// the box, a point outside every handle does nothing.
TEST_F(PreviewDialog, HandlesDragTheCrop)
{
    const std::string path = patternFile("drag.tif", {{100, 80}});
    Fields corner, moved, outside;
    answer({[&](HWND dialog) {
        const RECT frameRect = clientRectOf(dialog, kImageFrame);
        const int left = frameRect.left + 1, top = frameRect.top + 1;
        auto drag = [&](POINT from, POINT to) {
            PostMessage(dialog, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
            PostMessage(dialog, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
            SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
            vtsys::harness::pumpPending();
        };
        drag({left + 97, top + 77}, {left + 50, top + 40});
        corner = fieldsOf(dialog);
        drag({left + 25, top + 20}, {left + 35, top + 25});
        moved = fieldsOf(dialog);
        drag({left + 90, top + 70}, {left + 10, top + 10});
        outside = fieldsOf(dialog);
        clickButton(dialog, IDOK);
    }});
    EXPECT_EQ(preview(path), 0);
    EXPECT_EQ(corner, (Fields {"0", "49", "0", "39"}));
    EXPECT_EQ(moved, (Fields {"10", "59", "5", "44"}));
    EXPECT_EQ(outside, moved);
}

// Inches at 300 dpi: pixel 150 shows 0.50, and 0.50 typed is pixel 150.
TEST_F(PreviewDialog, UnitsShowTheCropInInches)
{
    WriteProfileString("intl", "iMeasure", "1");
    const std::string path = patternFile("dpi.tif", {{600, 450}}, 300);
    Fields inches, pixels;
    std::string unitName;
    answer({[&](HWND dialog) {
        typeField(dialog, kLeft, "150");
        typeField(dialog, kTop, "75");
        SendDlgItemMessage(dialog, kUnits, CB_SETCURSEL, 1, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kUnits, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(GetDlgItem(dialog, kUnits)));
        char text[64] = {};
        SendDlgItemMessage(dialog, kUnits, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
        unitName = text;
        inches = fieldsOf(dialog);
        typeField(dialog, kRight, "1.00");
        SendDlgItemMessage(dialog, kUnits, CB_SETCURSEL, 0, 0);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kUnits, CBN_SELCHANGE),
            reinterpret_cast<LPARAM>(GetDlgItem(dialog, kUnits)));
        pixels = fieldsOf(dialog);
        clickButton(dialog, IDOK);
    }});
    EXPECT_EQ(preview(path), 0);
    EXPECT_EQ(unitName, "inches");
    // 150 / 300, 599 / 300, 75 / 300, 449 / 300 inches.
    EXPECT_EQ(inches, (Fields {"0.50", "2.00", "0.25", "1.50"}));
    EXPECT_EQ(pixels, (Fields {"150", "300", "75", "449"}));
}

// The same file again starts with the crop it was left with (a Cancel
// puts back the one it started with); another file starts whole.
TEST_F(PreviewDialog, SameFileKeepsTheCrop)
{
    const std::string a = patternFile("a.tif", {{200, 100}});
    const std::string b = patternFile("b.tif", {{200, 100}});
    Fields again, afterCancel, other;
    answer({[&](HWND dialog) {
        typeField(dialog, kLeft, "10");
        typeField(dialog, kBottom, "60");
        clickButton(dialog, IDOK);
    }});
    ASSERT_EQ(preview(a), 0);
    answer({[&](HWND dialog) {
        again = fieldsOf(dialog);
        typeField(dialog, kLeft, "20");
        clickButton(dialog, IDCANCEL);
    }});
    ASSERT_EQ(preview(a), -1);
    answer({[&](HWND dialog) {
        afterCancel = fieldsOf(dialog);
        clickButton(dialog, IDCANCEL);
    }});
    ASSERT_EQ(preview(a), -1);
    answer({[&](HWND dialog) {
        other = fieldsOf(dialog);
        clickButton(dialog, IDCANCEL);
    }});
    ASSERT_EQ(preview(b), -1);
    EXPECT_EQ(again, (Fields {"10", "199", "0", "60"}));
    EXPECT_EQ(afterCancel, (Fields {"10", "199", "0", "60"}));
    EXPECT_EQ(other, (Fields {"0", "199", "0", "99"}));
}

// Three images of different sizes: the resolution is asked once and
// recorded; the preview shows the chosen one; a later preview does not ask
// until one is cancelled.
TEST_F(PreviewDialog, SeveralResolutionsAskOnce)
{
    const std::string path = patternFile("pyramid.tif", {{64, 48}, {32, 24}, {16, 12}});
    ResetStatementBuffer();
    Fields shown, second;
    answer({[&](HWND dialog) {
                SendDlgItemMessage(dialog, kResolutionList, LB_SETCURSEL, 2, 0);
                clickButton(dialog, IDOK);
            },
        [&](HWND dialog) {
            shown = fieldsOf(dialog);
            clickButton(dialog, IDOK);
        }});
    vtsys::harness::clearShownDialogs();
    ASSERT_EQ(preview(path), 0);
    EXPECT_EQ(vtsys::harness::shownDialogs().size(), 2u);
    EXPECT_EQ(shown, (Fields {"0", "15", "0", "11"}));
    EXPECT_NE(RecordedText().find("VtWsLoadSetRes(2)"), std::string::npos) << RecordedText();
    EXPECT_EQ(StdFileLoadSelection()->ResolutionChoice, 3);
    EXPECT_EQ(StdFileLoadSelection()->Ask, 0);

    // A file of one image shows its own, whatever resolution was chosen.
    const std::string single = patternFile("single.tif", {{40, 30}});
    COLORREF sample = 0;
    answer({[&](HWND dialog) {
        const RECT box = clientRectOf(dialog, kImageFrame);
        SendMessage(dialog, WM_USER + 1, 0, 0);
        sample = vtsys::harness::readPixel(dialog, box.left + 1 + 10, box.top + 1 + 10);
        clickButton(dialog, IDOK);
    }});
    ASSERT_EQ(preview(single), 0);
    EXPECT_EQ(GetRValue(sample), patternAt(10, 10));

    // Asked no more: the preview alone, cancelled.
    answer({[&](HWND dialog) {
                second = fieldsOf(dialog);
                clickButton(dialog, IDCANCEL);
            },
        [&](HWND dialog) { clickButton(dialog, IDOK); }, [&](HWND dialog) { clickButton(dialog, IDCANCEL); }});
    vtsys::harness::clearShownDialogs();
    ASSERT_EQ(preview(path), -1);
    EXPECT_EQ(vtsys::harness::shownDialogs().size(), 1u);
    EXPECT_EQ(second, shown);
    // After the cancel the question comes again.
    vtsys::harness::clearShownDialogs();
    EXPECT_EQ(preview(path), -1);
    EXPECT_EQ(vtsys::harness::shownDialogs().size(), 2u);
}

// Frames of one size scroll: the label counts them, the scroll bar steps.
TEST_F(PreviewDialog, FramesOfOneSizeScroll)
{
    const std::string path = patternFile("frames.tif", {{40, 30}, {40, 30}, {40, 30}, {40, 30}});
    std::string first, next, last;
    bool barShown = false;
    answer({[&](HWND dialog) {
        barShown = visible(dialog, kFrameBar);
        first = itemText(dialog, kFrameLabel);
        HWND bar = GetDlgItem(dialog, kFrameBar);
        SendMessage(dialog, WM_HSCROLL, SB_LINERIGHT, reinterpret_cast<LPARAM>(bar));
        next = itemText(dialog, kFrameLabel);
        SendMessage(dialog, WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(bar));
        SendMessage(dialog, WM_HSCROLL, SB_PAGERIGHT, reinterpret_cast<LPARAM>(bar));
        last = itemText(dialog, kFrameLabel);
        clickButton(dialog, IDOK);
    }});
    EXPECT_EQ(preview(path), 0);
    EXPECT_TRUE(barShown);
    EXPECT_EQ(first, "Frame 1 of 4");
    EXPECT_EQ(next, "Frame 2 of 4");
    EXPECT_EQ(last, "Frame 4 of 4");
}

// An H.264 AVI video whose pictures are stored out of order (B-frames),
// scrolled to frames 10, 5 and 0: each drawn 1:1 (inside the crop handles)
// is the ffmpeg program's frame of that number.
TEST_F(PreviewDialog, AviFrameScrolledToIsFfmpegsFrame)
{
    const std::string path = dir + "/bframes.avi";
    ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i \"nullsrc=size=64x48:rate=25,format=rgb24,"
                           "geq=r='40+X*2+mod(N*37\\,120)':g='30+Y*3+mod(N*53\\,110)':b='90+X+mod(N*29\\,100)'\" "
                           "-frames:v 20 -c:v libx264rgb -bf 2 -g 12 -qp 4 -x264-params b-adapt=0:scenecut=0 '"
                  + path + "'")
                              .c_str()),
        0);
    struct Shown {
        int frame;
        std::string label;
        std::vector<COLORREF> samples;
    };
    // Inside the crop handles drawn along the edges.
    const std::pair<int, int> at[] = {{10, 10}, {40, 12}, {20, 36}, {54, 38}};
    std::vector<Shown> shown;
    answer({[&](HWND dialog) {
        const RECT box = clientRectOf(dialog, kImageFrame);
        HWND bar = GetDlgItem(dialog, kFrameBar);
        for (const int frame : {10, 5, 0}) {
            SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, frame), reinterpret_cast<LPARAM>(bar));
            SendMessage(dialog, WM_USER + 1, 0, 0);
            Shown s {frame, itemText(dialog, kFrameLabel), {}};
            for (const auto& [x, y] : at)
                s.samples.push_back(vtsys::harness::readPixel(dialog, box.left + 1 + x, box.top + 1 + y));
            shown.push_back(s);
        }
        clickButton(dialog, IDCANCEL);
    }});
    EXPECT_EQ(InspectSelectedFile(frame, path.c_str(), static_cast<WORD>(StdFileFormatIndexFromExt("avi"))), -1);
    ASSERT_EQ(shown.size(), 3u);
    for (const Shown& s : shown) {
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        EXPECT_EQ(s.label, "Frame " + std::to_string(s.frame + 1) + " of 20");
        std::string theirs;
        if (FILE* p = popen(("ffmpeg -nostdin -loglevel error -i '" + path + "' -vf 'select=eq(n\\,"
                                + std::to_string(s.frame) + ")' -frames:v 1 -f rawvideo -pix_fmt rgb24 - 2>/dev/null")
                                .c_str(),
                "r")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
                theirs.append(buffer, n);
            pclose(p);
        }
        ASSERT_EQ(theirs.size(), 64u * 48 * 3);
        for (size_t i = 0; i < std::size(at); ++i) {
            const size_t byte = (static_cast<size_t>(at[i].second) * 64 + at[i].first) * 3;
            EXPECT_EQ(GetRValue(s.samples[i]), static_cast<uint8_t>(theirs[byte]))
                << at[i].first << "," << at[i].second;
            EXPECT_EQ(GetGValue(s.samples[i]), static_cast<uint8_t>(theirs[byte + 1]))
                << at[i].first << "," << at[i].second;
            EXPECT_EQ(GetBValue(s.samples[i]), static_cast<uint8_t>(theirs[byte + 2]))
                << at[i].first << "," << at[i].second;
        }
    }
}

// A workspace, the library's own format: its size from the workspace's
// information, its picture drawn by the workspace's own preview.
TEST_F(PreviewDialog, WorkspaceIsShownByItsOwnReader)
{
    const CORIMG image = CorImgCreateEx(60, 40, 1, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    images.push_back(image);
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, nullptr);
    ASSERT_NE(area, nullptr);
    for (int y = 0; y < 40; ++y) {
        auto* row = static_cast<BYTE*>(CorImgGetRowPtr(area, y));
        for (int x = 0; x < 60; ++x)
            row[x] = static_cast<BYTE>(x * 4);
    }
    CorImgCloseArea(area);
    SaveRequest request;
    InitSaveRequest(frame, &request);
    const std::string path = dir + "/space.vtw";
    std::strncpy(request.Path, path.c_str(), sizeof request.Path - 1);
    request.FormatIndex = StdFileFormatIndexFromExt("vtw");
    request.ImageClass = IMC_GRAY;
    request.FileBits = 8;
    ASSERT_EQ(SaveImageFile(frame, &request, image, nullptr, nullptr), 0);

    Fields fields;
    RECT box {};
    COLORREF dark = 0, light = 0;
    answer({[&](HWND dialog) {
        fields = fieldsOf(dialog);
        box = clientRectOf(dialog, kImageFrame);
        SendMessage(dialog, WM_USER + 1, 0, 0);
        // Column 8 is sample 32, column 50 sample 200 (clear of the
        // handles along the box's edges).
        dark = vtsys::harness::readPixel(dialog, box.left + 1 + 8, box.top + 1 + 20);
        light = vtsys::harness::readPixel(dialog, box.left + 1 + 50, box.top + 1 + 20);
        clickButton(dialog, IDOK);
    }});
    EXPECT_EQ(InspectSelectedFile(frame, path.c_str(), static_cast<WORD>(request.FormatIndex)), 0);
    EXPECT_EQ(fields, (Fields {"0", "59", "0", "39"}));
    EXPECT_EQ(box.right - box.left, 60 + 2);
    EXPECT_EQ(box.bottom - box.top, 40 + 2);
    EXPECT_EQ(GetRValue(dark), 32);
    EXPECT_EQ(GetRValue(light), 200);
}

// A 16-bit file with automatic contrast on: the display range spans the
// samples shown, 1000 to 2990 black to white.
TEST_F(PreviewDialog, DeepImageGetsTheDisplayRangeOfItsSamples)
{
    const std::string path = dir + "/deep.tif";
    {
        TIFF* tif = TIFFOpen(path.c_str(), "w");
        ASSERT_NE(tif, nullptr);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 200);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 100);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 100);
        std::vector<uint16_t> row(200);
        for (int x = 0; x < 200; ++x)
            row[static_cast<size_t>(x)] = static_cast<uint16_t>(1000 + x * 10);
        for (int y = 0; y < 100; ++y)
            TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
        TIFFClose(tif);
    }
    const LONG stretch = StdFileLoadSelection()->Stretch;
    StdFileLoadSelection()->Stretch = 1;
    COLORREF low = 0, middle = 0, high = 0;
    answer({[&](HWND dialog) {
        const RECT box = clientRectOf(dialog, kImageFrame);
        SendMessage(dialog, WM_USER + 1, 0, 0);
        low = vtsys::harness::readPixel(dialog, box.left + 1 + 8, box.top + 1 + 50);
        middle = vtsys::harness::readPixel(dialog, box.left + 1 + 100, box.top + 1 + 50);
        high = vtsys::harness::readPixel(dialog, box.left + 1 + 190, box.top + 1 + 50);
        clickButton(dialog, IDOK);
    }});
    EXPECT_EQ(preview(path), 0);
    StdFileLoadSelection()->Stretch = stretch;
    // (sample - 1000) x 255 / 1990: 10, 128 and 244.
    EXPECT_NEAR(GetRValue(low), 10, 2);
    EXPECT_NEAR(GetRValue(middle), 128, 2);
    EXPECT_NEAR(GetRValue(high), 244, 2);
}

// Files it cannot show: a beep and a message, no dialog, 0.
TEST_F(PreviewDialog, FilesThatCannotBeExaminedAreRefused)
{
    const std::string damaged = dir + "/damaged.tif";
    std::ofstream(damaged) << "not an image at all";
    struct Case {
        std::string path;
        const char* words;
    };
    const Case cases[] = {
        {damaged, "damaged.tif"},
        {dir + "/missing.tif", "missing.tif"},
    };
    for (const Case& c : cases) {
        vtsys::harness::clearShownDialogs();
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearBeeps();
        EXPECT_EQ(preview(c.path), 0) << c.path;
        EXPECT_TRUE(vtsys::harness::shownDialogs().empty()) << c.path;
        EXPECT_GE(vtsys::harness::beepCount(), 1u) << c.path;
        ASSERT_FALSE(vtsys::harness::shownMessageBoxes().empty()) << c.path;
        EXPECT_NE(vtsys::harness::shownMessageBoxes().back().text.find(c.words), std::string::npos)
            << vtsys::harness::shownMessageBoxes().back().text;
    }
}

// A click on Cancel while the file is drawn stops the drawing after the
// row being read (the box below the first row stays white) and cancels
// the dialog.
TEST_F(PreviewDialog, CancelStopsTheDrawing)
{
    const std::string path = patternFile("draw.tif", {{1000, 1000}});
    bool endedByCancel = false;
    COLORREF drawn = 0, stopped = 0;
    answer({[&](HWND dialog) {
        const RECT box = clientRectOf(dialog, kImageFrame);
        const int x = box.left + 11, y = box.top + 101;
        SendMessage(dialog, WM_USER + 1, 0, 0);
        drawn = vtsys::harness::readPixel(dialog, x, y);
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        SendMessage(cancel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        PostMessage(cancel, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        SendMessage(dialog, WM_USER + 1, 0, 0);
        stopped = vtsys::harness::readPixel(dialog, x, y);
        // The click reached the button once the drawing stopped.
        MSG left {};
        endedByCancel = !PeekMessage(&left, cancel, WM_LBUTTONUP, WM_LBUTTONUP, PM_NOREMOVE);
    }});
    EXPECT_EQ(preview(path), -1);
    EXPECT_TRUE(endedByCancel);
    EXPECT_NE(drawn, RGB(255, 255, 255));
    EXPECT_NE(drawn, CLR_INVALID);
    EXPECT_EQ(stopped, RGB(255, 255, 255));
}

} // namespace preview_test
