// A plain Qt program of the desktop for the clipboard tests on a real X
// server: it knows nothing of the system layer and uses QClipboard as any
// other program of the session does.
//
//   put W H    puts the swatch picture (clipboard_peer::swatchAt) of W by H
//              pixels with QClipboard::setImage, prints "put" once it owns
//              the clipboard and serves it until another program takes the
//              clipboard over (then prints "lost") or two minutes passed
//   read       prints the clipboard's image, "image W H" and then a line a
//              row of RRGGBB hex values, waiting up to 10 s for one
//
// Exit code 0 on success, 2 on a bad command line, 3 when the clipboard
// could not be taken, 4 when no image came.
#include "pictures.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QImage swatchPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t r, g, b;
            clipboard_peer::swatchAt(x, y, r, g, b);
            image.setPixel(x, y, qRgb(r, g, b));
        }
    return image;
}

int put(QGuiApplication& app, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 2;
    QClipboard* cb = QGuiApplication::clipboard();
    cb->setImage(swatchPicture(width, height));
    if (!cb->ownsClipboard())
        return 3;
    // Another owner's content changes the clipboard: this one's is gone.
    QObject::connect(cb, &QClipboard::dataChanged, &app, [&app, cb] {
        if (!cb->ownsClipboard()) {
            std::printf("lost\n");
            std::fflush(stdout);
            app.exit(0);
        }
    });
    QTimer::singleShot(120000, &app, [&app] { app.exit(0); });
    std::printf("put\n");
    std::fflush(stdout);
    return app.exec();
}

int read()
{
    QClipboard* cb = QGuiApplication::clipboard();
    QElapsedTimer waited;
    waited.start();
    QImage image;
    while (image.isNull() && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        const QMimeData* md = cb->mimeData();
        if (md && md->hasImage())
            image = qvariant_cast<QImage>(md->imageData());
        if (image.isNull())
            QThread::msleep(100);
    }
    if (image.isNull()) {
        if (const QMimeData* md = cb->mimeData())
            std::fprintf(stderr, "offered: %s\n", qPrintable(md->formats().join(' ')));
        return 4;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    std::printf("image %d %d\n", image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            std::printf(x ? " %06x" : "%06x", static_cast<unsigned>(row[x] & 0xFFFFFF));
        std::printf("\n");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    QGuiApplication app(argc, argv);
    if (std::strcmp(argv[1], "put") == 0 && argc == 4)
        return put(app, std::atoi(argv[2]), std::atoi(argv[3]));
    if (std::strcmp(argv[1], "read") == 0 && argc == 2)
        return read();
    return 2;
}
