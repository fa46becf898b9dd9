// Two programs around the desktop's clipboard for the clipboard test on a
// real X server:
//   clipboard_peer copy        copies a graph of two line plots (red and
//                              green, 400 x 300) with GrGraphToClipboard,
//                              prints "copied N" with its result and keeps
//                              serving the clipboard until it is stopped;
//   clipboard_peer read DIR    another program: reads what the desktop's
//                              clipboard offers through Qt alone and writes
//                              the image to DIR/peer.png, the SVG document
//                              to DIR/peer.svg and the offered types to
//                              DIR/types.txt.
#include "ksgrph32.h"
#include "vtdisplay/display.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const double kPeerXs[4] = {0, 1, 2, 3};
const double kPeerYs[2][4] = {{0, 3, 1, 2}, {3, 0, 2, 1}};

LONG CALLBACK peerData(LONG code, HGRPLOT plot, GrPlotRequest* r)
{
    LONG k = 0;
    GrPlotControl(plot, GRP_USERDATA, 0, 0, &k);
    if (code == GRQ_RANGE) {
        r->xMin = 0, r->xMax = 3, r->yMin = 0, r->yMax = 3, r->y2Min = 0, r->y2Max = 1;
    } else if (code == GRQ_DATA) {
        r->count = 4;
        r->xMin = 0, r->xMax = 3;
        r->x = GrDataSource {GR_DOUBLE, kPeerXs, 0, sizeof(double), 0, 0};
        r->y = GrDataSource {GR_DOUBLE, kPeerYs[k & 1], 0, sizeof(double), 0, 0};
    }
    return 0;
}

int copy()
{
    if (!vtdisplay::installScreenBackend()) {
        std::fprintf(stderr, "the screen cannot be opened\n");
        return 2;
    }
    HGRGRAPH g = GrGraphCreate(nullptr);
    GrGraphControl(g, GRC_STYLE | GRC_SET, 0x00FF & ~GRS_LEGEND, 0, nullptr);
    const COLORREF colours[2] = {RGB(0xC8, 0, 0), RGB(0, 0x90, 0)};
    for (int k = 0; k < 2; ++k) {
        HGRPLOT p = GrPlotCreate(g, nullptr);
        GrText name {};
        std::snprintf(name.text, sizeof name.text, "Plot %d", k + 1);
        name.colour = colours[k];
        GrPlotControl(p, GRP_NAME | GRC_SET, 0, 0, &name);
        GrPlotControl(p, GRP_MARKERMODE | GRC_SET, GRM_NONE << 16, 0, nullptr);
        GrPlotControl(p, GRP_USERDATA | GRC_SET, 0, k, nullptr);
        GrPlotControl(p, GRP_CALLBACK | GRC_SET, 0, 0, reinterpret_cast<void*>(&peerData));
    }
    const RECT rect {0, 0, 400, 300};
    std::printf("copied %ld\n", static_cast<long>(GrGraphToClipboard(g, nullptr, &rect)));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

int read(const char* dir)
{
    int argc = 1;
    char name[] = "clipboard_peer";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    const QMimeData* md = QGuiApplication::clipboard()->mimeData();
    for (int tries = 0; (!md || md->formats().isEmpty()) && tries < 50; ++tries) {
        QThread::msleep(100);
        QCoreApplication::processEvents();
        md = QGuiApplication::clipboard()->mimeData();
    }
    if (!md)
        return 3;
    const QString folder = QString::fromUtf8(dir);
    QFile types(folder + "/types.txt");
    if (types.open(QIODevice::WriteOnly))
        types.write(md->formats().join('\n').toUtf8());
    if (md->hasImage())
        qvariant_cast<QImage>(md->imageData()).save(folder + "/peer.png", "PNG");
    QFile svg(folder + "/peer.svg");
    if (md->hasFormat("image/svg+xml") && svg.open(QIODevice::WriteOnly))
        svg.write(md->data("image/svg+xml"));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && !std::strcmp(argv[1], "copy"))
        return copy();
    if (argc >= 3 && !std::strcmp(argv[1], "read"))
        return read(argv[2]);
    std::fprintf(stderr, "usage: clipboard_peer copy | read FOLDER\n");
    return 2;
}
