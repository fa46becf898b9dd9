// The preview overlay of area drawing: finding the preview, converting it
// for deep colour images, and combining its rows with the image's.
#include "display_internal.h"

#include "corcnv.h"

#include <cstring>
#include <new>

namespace vtdisplay {

namespace {

bool isColourPreview(int type)
{
    return type == IMC_RGB || type == IMC_RGB36 || type == IMC_RGB48;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The preview image named by the image's tag, or -1.
CORIMG previewOf(CORIMG image)
{
    LONG size = 0;
    if (CorImgGetDataSize(image, DISPLAY_TAG_PREVIEW, &size) != 0 || size < static_cast<LONG>(sizeof(CORIMG)))
        return -1;
    std::vector<BYTE> block(static_cast<size_t>(size));
    if (CorImgGetData(image, DISPLAY_TAG_PREVIEW, block.data()) != 0)
        return -1;
    CORIMG preview = -1;
    std::memcpy(&preview, block.data(), sizeof preview);
    return preview;
}

void readTable(CORAREA area, int type, std::vector<BYTE>& table)
{
    table.assign(DISPLAY_TABLE_BLOCK, 0);
    if (CorImgAreaInfo(area, COR_CTL_DISPLAY_TABLE, 0, 0, table.data()) != 0)
        buildDefaultTable(type, table.data());
}

} // namespace

PreviewOverlay::~PreviewOverlay()
{
    release();
}

void PreviewOverlay::release()
{
    m_convertedArea.reset();
    m_converted.reset();
    m_previewArea.reset();
    m_active = false;
    m_deep = false;
    m_imageKernel = nullptr;
    m_markKernel = nullptr;
}

int PreviewOverlay::attach(CORIMG image, int type, const RECT& rect)
{
    release();
    const CORIMG preview = previewOf(image);
    if (preview < 0)
        return 0;
    // A preview of another size does not belong to these pixels: rather
    // than guess an alignment it is left out.
    RECT own {}, theirs {};
    LONG previewType = -1;
    if (CorImgControl(image, COR_CTL_RECT, 0, 0, &own) != 0 || CorImgControl(preview, COR_CTL_RECT, 0, 0, &theirs) != 0
        || !sameRect(own, theirs) || CorImgControl(preview, COR_CTL_TYPE, 0, 0, &previewType) != 0)
        return 0;
    m_previewArea.reset(CorImgOpenArea(preview, COR_ACCESS_READ, &rect));
    if (!m_previewArea)
        return 0;
    m_imageType = type;
    m_width = rect.right - rect.left + 1;
    m_ctx = Context {};
    m_ctx.imageType = type;
    m_ctx.previewType = previewType;

    try {
        if (type == IMC_RGB36 || type == IMC_RGB48) {
            // Deep colour keeps its depth: the preview, brought to the
            // image's type, stands in for the image's rows.
            const CORIMG converted = CorCnvToType(m_previewArea.get(), type, nullptr);
            if (converted < 0) {
                release();
                return converted;
            }
            m_converted.reset(converted);
            m_convertedArea.reset(CorImgOpenArea(converted, COR_ACCESS_READ, nullptr));
            RECT got {};
            if (!m_convertedArea || CorImgAreaInfo(m_convertedArea.get(), COR_CTL_AREA_RECT, 0, 0, &got) != 0
                || got.right - got.left + 1 != m_width) {
                release();
                return 0;
            }
            readTable(m_convertedArea.get(), type, m_deepTable);
            m_deep = true;
            m_active = true;
            return 1;
        }

        m_imageKernel = previewImageKernel(type);
        m_markKernel = previewMarkKernel(previewType);
        if (!m_imageKernel || !m_markKernel) {
            release();
            return 0;
        }
        if (isColourPreview(previewType))
            readTable(m_previewArea.get(), previewType, m_previewTable);
        LONG bit = 0;
        if (previewType == IMC_BILEVEL && CorImgAreaInfo(m_previewArea.get(), COR_AREA_BIT_OFFSET, 0, 0, &bit) == 0)
            m_ctx.previewBit = bit;
        m_identity.resize(768);
        for (int plane = 0; plane < 3; ++plane)
            for (int i = 0; i < 256; ++i)
                m_identity[static_cast<size_t>(plane) * 256 + i] = static_cast<BYTE>(i);
        m_rgb.resize(static_cast<size_t>(m_width) * 3);
        m_work.resize(static_cast<size_t>(m_width) * 2 + 16);
    } catch (const std::bad_alloc&) {
        // Without memory for the overlay the image is still drawn.
        release();
        return 0;
    }
    m_ctx.previewTable = m_previewTable.empty() ? nullptr : m_previewTable.data();
    m_ctx.work = m_work.data();
    m_active = true;
    return 1;
}

void PreviewOverlay::setImageMapping(
    const BYTE* table, const BYTE* palette, const BYTE* greyColours, const double* range, int bitOffset)
{
    m_ctx.table = table;
    m_ctx.palette = palette;
    m_ctx.greyColours = greyColours;
    m_ctx.range = range;
    m_ctx.bitOffset = bitOffset;
}

const void* PreviewOverlay::combine(int row, const void* imageRow)
{
    if (m_deep)
        return CorImgGetRowPtr(m_convertedArea.get(), row);
    const void* preview = CorImgGetRowPtr(m_previewArea.get(), row);
    if (!preview || !imageRow)
        return nullptr;
    BYTE* rgb = m_rgb.data();
    // A colour preview replaces every pixel: the image's row is not needed.
    if (!isColourPreview(m_ctx.previewType))
        m_imageKernel(m_ctx, rgb, imageRow, m_width);
    m_markKernel(m_ctx, rgb, preview, m_width);
    return rgb;
}

} // namespace vtdisplay
