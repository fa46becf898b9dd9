// The information and sequence dialogs in the program: its main frame with
// the macro channel and recording on, the file library started over it as
// the program starts it, TIFF files written with libtiff into a folder of
// the test's own, and the dialogs answered by responders that type and
// click as the user does.
#pragma once

#include "tool_in_program.h"

#include "ksedit.h"
#include "vtfile32.h"
#include "vtfile32_docio.h"
#include "vtfile32_load.h"

#include "corimg.h"

#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace infotest {

// What libtiff writes of a test file; zero resolution writes none.
struct TiffContents {
    int width = 16, height = 8, pages = 1;
    double dpiX = 0, dpiY = 0;
    std::string artist, description, date;
};

// Page p holds the sample p (mod 256) everywhere, so that a loaded frame
// tells which page it came from.
inline bool writeTiff(const std::string& path, const TiffContents& contents)
{
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(contents.width));
    bool ok = true;
    for (int p = 0; p < contents.pages && ok; ++p) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, contents.width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, contents.height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, contents.height);
        if (contents.pages > 1) {
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
            TIFFSetField(tif, TIFFTAG_PAGENUMBER, p, contents.pages);
        }
        if (contents.dpiX > 0) {
            TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(contents.dpiX));
            TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        }
        if (contents.dpiY > 0)
            TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(contents.dpiY));
        if (!contents.artist.empty())
            TIFFSetField(tif, TIFFTAG_ARTIST, contents.artist.c_str());
        if (!contents.description.empty())
            TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, contents.description.c_str());
        if (!contents.date.empty())
            TIFFSetField(tif, TIFFTAG_DATETIME, contents.date.c_str());
        std::fill(row.begin(), row.end(), static_cast<uint8_t>(p & 0xFF));
        for (int y = 0; y < contents.height && ok; ++y)
            ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) >= 0;
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

inline std::string itemText(HWND dialog, int id)
{
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

inline double editNumber(HWND dialog, int id, UINT message = KSM_GETVALUE)
{
    double v = -12345;
    SendDlgItemMessage(dialog, id, message, 0, reinterpret_cast<LPARAM>(&v));
    return v;
}

// A numeric edit typed into and left (notification 6).
inline void typeNumber(HWND dialog, int id, double value)
{
    HWND edit = GetDlgItem(dialog, id);
    SendMessage(edit, KSM_SETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, KSN_EDITEND), reinterpret_cast<LPARAM>(edit));
}

// A button clicked as the user clicks it: check boxes and radio buttons
// change their state first.
inline void clickButton(HWND dialog, int id)
{
    HWND item = GetDlgItem(dialog, id);
    const LONG style = GetWindowLong(item, GWL_STYLE) & 0x0F;
    if (style == BS_AUTOCHECKBOX)
        CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    else if (style == BS_AUTORADIOBUTTON)
        SendMessage(item, BM_CLICK, 0, 0);
    if (style != BS_AUTORADIOBUTTON)
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(item));
}

inline bool enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

class FileLibraryInProgram : public ToolInProgram {
protected:
    FileLibraryInProgram()
        : ToolInProgram("VTFILE32")
    {
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openTool());
        InitializeStdFile(frame);
        // The library's selection as a fresh program has it: an earlier
        // test's preview may have left a crop accepted, or a resolution.
        *StdFileLoadSelection() = LoadSelection {1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0};
        char pattern[] = "/tmp/vtinfo-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        vtsys::harness::clearShownDialogs();
        vtsys::harness::clearShownMessageBoxes();
        vtsys::harness::clearBeeps();
    }

    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        vtsys::harness::setFileDialogResponder(nullptr);
        for (CORIMG i : images)
            CorImgFree(i);
        closeTool();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // The dialogs of the next call answered in turn (one responder per
    // dialog; a dialog past the last takes its default).
    void answer(std::vector<std::function<void(HWND)>> responders)
    {
        auto kept = std::make_shared<std::vector<std::function<void(HWND)>>>(std::move(responders));
        auto next = std::make_shared<size_t>(0);
        vtsys::harness::setDialogResponder([kept, next](HWND dialog) {
            if (*next < kept->size())
                (*kept)[(*next)++](dialog);
        });
    }

    int setting(const char* name, int fallback) const
    {
        SettingRequest request {};
        request.valueName = name;
        request.defaultValue = fallback;
        request.value = fallback;
        SendMessage(frame, MSG_APP_REQUEST, REQ_READ_SETTING, reinterpret_cast<LPARAM>(&request));
        return request.value;
    }

    void setSetting(const char* name, int value) const
    {
        SettingRequest request {};
        request.valueName = name;
        request.value = value;
        SendMessage(frame, MSG_APP_REQUEST, REQ_WRITE_SETTING, reinterpret_cast<LPARAM>(&request));
    }

    std::string file(const std::string& name, const TiffContents& contents)
    {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(writeTiff(path, contents)) << path;
        return path;
    }

    // Loads through the library's export and keeps the image for TearDown.
    CORIMG load(const std::string& path)
    {
        const LONG image = StdFileLoad(frame, path.c_str(), nullptr, nullptr);
        if (image >= 0)
            images.push_back(image);
        return image;
    }

    std::string dir;
    std::vector<CORIMG> images;
};

inline LONG frameCount(CORIMG image)
{
    LONG n = 0;
    CorImgControl(image, COR_CTL_FRAME_COUNT, 0, 0, &n);
    return n;
}

// The sample at (0, 0) of a frame: the page it came from (see writeTiff).
inline int pageOfFrame(CORIMG image, LONG frame)
{
    CORAREA area = CorImgOpenFrameArea(image, COR_ACCESS_READ, nullptr, static_cast<int>(frame));
    if (!area)
        return -1;
    const BYTE* row = static_cast<const BYTE*>(CorImgGetRowPtr(area, 0));
    const int v = row ? row[0] : -1;
    CorImgCloseArea(area);
    return v;
}

} // namespace infotest
