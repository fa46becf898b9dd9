// The pixels of an image as sampling reads them, for the tool's files that
// sample an image window's image.
#ifndef VTCLPR32_PIXELVIEW_H
#define VTCLPR32_PIXELVIEW_H

#include "caliper.h"
#include "corimg.h"

#include <cstddef>

namespace clpr {

// The image's pixels straight from the opened area at its row pitch, with
// the image's type and intensity range; the area stays open while the view
// lives.  `view` stays empty when the image cannot be read.
class PixelView {
public:
    explicit PixelView(CORIMG image)
    {
        WORD extent[2] = {0, 0};
        if (image < 0 || CorImgControl(image, COR_CTL_SIZE, 0, 0, extent) != 0 || extent[0] == 0 || extent[1] == 0)
            return;
        LONG type = -1;
        CorImgControl(image, COR_CTL_TYPE, 0, 0, &type);
        double range[2] = {0, 255};
        if (CorImgControl(image, COR_CTL_INTENSITY_RANGE, 0, 0, range) != 0)
            range[0] = 0, range[1] = 255;
        m_area = CorImgOpenArea(image, COR_ACCESS_READ, nullptr);
        if (!m_area)
            return;
        const auto* first = static_cast<const unsigned char*>(CorImgGetRowPtr(m_area, 0));
        if (!first)
            return;
        std::ptrdiff_t pitch = 0;
        if (extent[1] > 1) {
            const auto* second = static_cast<const unsigned char*>(CorImgGetRowPtr(m_area, 1));
            if (!second)
                return;
            pitch = second - first;
        }
        view.width = extent[0];
        view.height = extent[1];
        view.pixels = first;
        view.type = static_cast<int>(type);
        view.rowBytes = pitch;
        view.range = {range[0], range[1]};
    }
    ~PixelView()
    {
        if (m_area)
            CorImgCloseArea(m_area);
    }
    PixelView(const PixelView&) = delete;
    PixelView& operator=(const PixelView&) = delete;

    ImageView view;

private:
    CORAREA m_area {};
};

} // namespace clpr

#endif // VTCLPR32_PIXELVIEW_H
