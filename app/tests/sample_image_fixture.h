// The 16-bit grey image the end-to-end sessions open, and the mouse drag
// that draws on it.
#pragma once

#include "corimg.h"
#include "model/imagewin.h"
#include "ui/zoom.h"
#include "vtfile32.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sample_image {

constexpr int kWidth = 48;
constexpr int kHeight = 40;

// Every pixel differs from its neighbours and uses the high byte too.
inline uint16_t sample(int x, int y)
{
    return static_cast<uint16_t>(x * 1031 + y * 257 + 7);
}

// The image saved as an uncompressed TIFF file at `path` through the main
// window; "" when the save fails.
inline std::string writeSampleFile(HWND frame, const std::string& path)
{
    const int image = CorImgCreate(kWidth, kHeight, IMC_GRAY16, 0);
    const RECT all {0, 0, kWidth - 1, kHeight - 1};
    CORAREA area = CorImgOpenArea(image, COR_ACCESS_READWRITE, &all);
    std::vector<uint16_t> row(kWidth);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            row[static_cast<size_t>(x)] = sample(x, y);
        CorImgWriteRow(area, y, row.data(), 0);
    }
    CorImgCloseArea(area);
    CorImgControl(image, COR_CTL_SET_FILE_NAME, 0, 0, const_cast<char*>(path.c_str()));
    CorImgControl(image, COR_CTL_SET_FORMAT, 0, 0, const_cast<char*>("tif,0"));
    const LONG rect[4] = {0, 0, kWidth - 1, kHeight - 1};
    const LONG result = StdFilePut(frame, 0, image, rect, nullptr);
    CorImgFree(image);
    return result == 0 ? path : std::string();
}

// A press, a move and a release of the left button between two image
// pixels, given in window coordinates as the mouse delivers them.
inline void drag(HWND view, POINT fromImage, POINT toImage)
{
    const ImageWindowRecord* record = GetImageWindowRecord(view);
    POINT from {}, to {};
    ImageToWindowPoint(record, &fromImage, &from);
    ImageToWindowPoint(record, &toImage, &to);
    SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((from.x + to.x) / 2, (from.y + to.y) / 2));
    SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

} // namespace sample_image
