// A metafile as an SVG document and as a bitmap.
//
// The SVG is the system layer's (vtsysMetaFileToSvg).  The bitmap is the
// metafile played by the system layer on a memory bitmap, as it shows on
// the screen.
#include "output_internal.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include <cstring>

namespace ksgrph {

namespace {

// Text needs Qt's application object; the system layer makes it when it
// first measures text.
bool haveGuiApplication()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        HDC screen = GetDC(nullptr);
        TEXTMETRIC tm;
        GetTextMetrics(screen, &tm);
        ReleaseDC(nullptr, screen);
    }
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

std::string metafileToSvg(HMETAFILE metafile, int width, int height)
{
    // A graph's document mostly fits the first guess: it is made once.
    std::string svg(64 * 1024, '\0');
    UINT size = vtsysMetaFileToSvg(metafile, width, height, svg.data(), static_cast<UINT>(svg.size()));
    if (size > svg.size()) {
        svg.resize(size);
        if (vtsysMetaFileToSvg(metafile, width, height, svg.data(), size) != size)
            return {};
    }
    svg.resize(size);
    return svg;
}

std::vector<unsigned char> metafileToDib(HMETAFILE metafile, int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return {};
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    const size_t stride = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
    const size_t pixels = stride * static_cast<size_t>(height);
    info.bmiHeader.biSizeImage = static_cast<DWORD>(pixels);
    info.bmiHeader.biXPelsPerMeter = info.bmiHeader.biYPelsPerMeter = 3780; // 96 dots per inch
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = dc ? CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    std::vector<unsigned char> out;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        const RECT all {0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        // The picture's window extent is fitted to the bitmap.
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, width, height, nullptr);
        SetViewportExtEx(dc, width, height, nullptr);
        const BOOL played = PlayMetaFile(dc, metafile);
        GdiFlush();
        if (played) {
            out.resize(sizeof(BITMAPINFOHEADER) + pixels);
            std::memcpy(out.data(), &info.bmiHeader, sizeof(BITMAPINFOHEADER));
            std::memcpy(out.data() + sizeof(BITMAPINFOHEADER), bits, pixels);
        }
        SelectObject(dc, old);
    }
    if (bitmap)
        DeleteObject(bitmap);
    if (dc)
        DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return out;
}

std::string metafileToPng(HMETAFILE metafile, int width, int height)
{
    const std::vector<unsigned char> dib = metafileToDib(metafile, width, height);
    if (dib.empty() || !haveGuiApplication())
        return {};
    QImage img(width, height, QImage::Format_BGR888);
    if (img.isNull())
        return {};
    const size_t stride = ((static_cast<size_t>(width) * 24 + 31) / 32) * 4;
    const unsigned char* rows = dib.data() + sizeof(BITMAPINFOHEADER);
    for (int y = 0; y < height; ++y)
        std::memcpy(
            img.scanLine(y), rows + stride * static_cast<size_t>(height - 1 - y), static_cast<size_t>(width) * 3);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "PNG"))
        return {};
    const QByteArray bytes = buffer.data();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace ksgrph
