// chrtbench's Qt Charts peer: the same 10 series x 100,000 points as a
// QChart of QLineSeries, rendered by QGraphicsScene::render into an
// 800 x 600 QImage.  Prints "qtcharts cold median min max" in ms.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double valueOf(int s, int i)
{
    // The last term is a repeatable jitter of 0 to 9.99: for s = 1, i = 0 it is 729 * 0.01, so the
    // value is 17.29. With i below 100,000 and s below 10 the products stay under 2^31; much
    // larger counts would overflow int.
    return std::sin(i * 0.001 * (s + 1)) * 100.0 + s * 10.0 + ((i * 7919 + s * 104729) % 1000) * 0.01;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 3, so samples remain once the cold run
    // is removed.
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 9;
    constexpr int kSeries = 10, kPoints = 100000;
    std::vector<QList<QPointF>> data(kSeries);
    for (int s = 0; s < kSeries; ++s) {
        data[static_cast<size_t>(s)].reserve(kPoints);
        for (int i = 0; i < kPoints; ++i)
            data[static_cast<size_t>(s)].append(QPointF(i + 1, valueOf(s, i)));
    }
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    auto step = [&]() {
        QChart* chart = new QChart;
        for (int s = 0; s < kSeries; ++s) {
            auto* series = new QLineSeries;
            series->replace(data[static_cast<size_t>(s)]);
            chart->addSeries(series);
        }
        // Axes are derived from the series already added, so this has to follow the loop.
        chart->createDefaultAxes();
        QGraphicsScene scene;
        // The scene now owns the chart, and the chart its series; all are deleted when the step
        // returns, inside the timed span.
        scene.addItem(chart);
        chart->setGeometry(0, 0, 800, 600);
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600));
        painter.end();
    };
    std::vector<double> t;
    // Runs rounds + 1 times, the extra one being the cold run.
    for (int r = 0; r <= rounds; ++r) {
        const auto a = std::chrono::steady_clock::now();
        step();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    const double cold = t[0];
    t.erase(t.begin());
    std::sort(t.begin(), t.end());
    // For an even count this takes the upper middle value: index 2 of 4.
    std::printf("qtcharts %.3f %.3f %.3f %.3f\n", cold, t[t.size() / 2], t.front(), t.back());
    return 0;
}
