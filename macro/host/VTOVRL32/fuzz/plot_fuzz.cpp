// Fuzz target of a macro plot's data, ranges and settings: the input is a
// series of calls as the macro commands make them, each a byte naming it
// and its arguments:
//   0 data:     axis, type (bit 7: generated, bit 6: no array), count (u16
//               little-endian; above 4096 one of 32760-32775), then the
//               values (missing bytes read as 0)
//   1 range:    axis, type, mode (bit 7: no values), then two values
//   2 settings: length (u16 little-endian), then the text
//   3 the data text, with a point and with a comma as the decimal sign
//     (the first four times)
// After every call the point count stays within the values each axis holds,
// and the data text has a line for every point, each value written as a
// number close to the value (or "ovf" for one beyond the number form's
// range), the same with either decimal sign.
#include "plot.h"

#include "ksgrph32.h"
#include "vtovrl32.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    uint16_t word()
    {
        const uint16_t low = byte();
        return static_cast<uint16_t>(low | (byte() << 8));
    }
    // n bytes; those beyond the input are 0.
    std::vector<uint8_t> bytes(size_t n)
    {
        std::vector<uint8_t> out(n, 0);
        const size_t take = std::min(n, size - at);
        if (take)
            std::memcpy(out.data(), data + at, take);
        at += take;
        return out;
    }
};

vtovrl::MacroPlot* newPlot()
{
    auto* plot = new vtovrl::MacroPlot;
    GrGraph graph {};
    GrGraphTemplate(&graph);
    std::snprintf(graph.xLabel.text, sizeof graph.xLabel.text, "x-axis");
    std::snprintf(graph.yLabel.text, sizeof graph.yLabel.text, "y-axis");
    plot->graphSettings = graph;
    plot->graph = GrGraphCreate(&plot->graphSettings);
    plot->plots[0] = GrPlotCreate(plot->graph, nullptr);
    if (!plot->graph || !plot->plots[0])
        std::abort();
    plot->plotCount = 1;
    for (vtovrl::PlotPlace& place : plot->places)
        vtovrl::firstDataBlock(place.data);
    return plot;
}

void dropPlot(vtovrl::MacroPlot* plot)
{
    GrPlotDestroy(plot->plots[0]);
    GrGraphDestroy(plot->graph);
    delete plot;
}

// The point count never runs past an axis's array.
void checkHeld(const vtovrl::MacroPlot& plot)
{
    if (plot.activePlot != 0)
        std::abort(); // no plot but the first exists to be made active
    const vtovrl::PlotPlace& place = plot.places[0];
    const long n = vtovrl::pointCount(place.data);
    for (unsigned axis = 0; axis < 2; ++axis) {
        const GrDataSource& s = axis == 0 ? place.data.x : place.data.y;
        if (s.type & GR_COMPUTED || !s.base)
            continue;
        const size_t size = vtovrl::valueSize(s.type);
        if (size == 0 || s.base != place.values[axis].data() || s.stride != size || s.offset != 0
            || static_cast<size_t>(n) * size > place.values[axis].size())
            std::abort();
    }
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from < text.size()) {
        const size_t end = text.find("\r\n", from);
        if (end == std::string::npos)
            std::abort(); // every line ends with CR LF
        out.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    return out;
}

// A value of the text against the value it was written from.
void checkNumber(std::string field, double value)
{
    const size_t first = field.find_first_not_of(' ');
    field = first == std::string::npos ? std::string() : field.substr(first);
    // The number form's range: a value of 1e100 or more, or a non-zero one
    // of 1e-99 or less, is "ovf".
    const double size = std::fabs(value);
    if (field == "ovf") {
        if (std::isfinite(value) && size < 1e100 && (size > 1e-99 || size == 0))
            std::abort();
        return;
    }
    char* end = nullptr;
    const double read = std::strtod(field.c_str(), &end);
    if (field.empty() || *end != '\0' || !std::isfinite(value))
        std::abort();
    // Within a unit of the last digit written (a small value may be
    // written with few digits: ".0000001").
    const size_t e = field.find_first_of("eE"), point = field.find('.');
    const std::string mantissa = field.substr(0, e);
    const int decimals
        = point == std::string::npos || point > mantissa.size() ? 0 : static_cast<int>(mantissa.size() - point - 1);
    const int exponent = e == std::string::npos ? 0 : std::atoi(field.c_str() + e + 1);
    if (std::fabs(read - value) > std::pow(10.0, exponent - decimals) * (1 + 1e-9))
        std::abort();
}

void checkText(vtovrl::MacroPlot& plot)
{
    const std::string point = vtovrl::plotDataText(plot, false);
    const std::string comma = vtovrl::plotDataText(plot, true);
    const std::vector<std::string> a = lines(point), b = lines(comma);
    const long n = vtovrl::pointCount(plot.places[0].data);
    if (a.size() != static_cast<size_t>(n) + 1 || b.size() != a.size() || a[0] != b[0] || a[0].empty()
        || a[0][0] != '#')
        std::abort();
    for (long i = 0; i < n; ++i) {
        const std::string& line = a[static_cast<size_t>(i) + 1];
        std::string dotted = b[static_cast<size_t>(i) + 1];
        std::replace(dotted.begin(), dotted.end(), ',', '.');
        const size_t tab = line.find('\t');
        if (dotted != line || tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos)
            std::abort();
        checkNumber(line.substr(0, tab), vtovrl::sourceValue(plot.places[0].data.x, i));
        checkNumber(line.substr(tab + 1), vtovrl::sourceValue(plot.places[0].data.y, i));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vtovrl::MacroPlot* plot = newPlot();
    Input in {data, size};
    int calls = 0, texts = 0;
    while (in.at < in.size && calls++ < 64) {
        switch (in.byte() % 4) {
        case 0: {
            const unsigned axis = in.byte() % 3;
            const uint8_t t = in.byte();
            const unsigned type = (t & 7u) | (t & 0x80 ? static_cast<unsigned>(vtovrl::PLOT_GENERATED) : 0u);
            // Counts beyond 4096 become ones about 32768, where the 16-bit
            // count of the graph's record changes its sign: the fuzzer's
            // time goes to the calls, not to writing long texts.
            const uint16_t word = in.word();
            const long count = word <= 4096 ? word : 32760 + word % 16;
            const unsigned size = vtovrl::valueSize(type & 7);
            const bool none = t & 0x40;
            const size_t bytes = type & vtovrl::PLOT_GENERATED ? 2 * size : static_cast<size_t>(count) * size;
            const std::vector<uint8_t> values = in.bytes(none ? 0 : bytes);
            vtovrl::setPlotData(*plot, axis, type, none ? nullptr : values.data(), count);
            break;
        }
        case 1: {
            const unsigned axis = in.byte() % 3, type = in.byte() % 8;
            const uint8_t mode = in.byte();
            const std::vector<uint8_t> values = in.bytes(2 * vtovrl::valueSize(type));
            vtovrl::setPlotRange(
                *plot, axis, type, (mode & 0x7F) % 5, mode & 0x80 || values.empty() ? nullptr : values.data());
            break;
        }
        case 2: {
            std::vector<uint8_t> text = in.bytes(in.word());
            text.push_back(0);
            const LONG applied = vtovrl::applyPlotSettings(*plot, reinterpret_cast<const char*>(text.data()));
            if (applied < 0 || static_cast<size_t>(applied) > text.size())
                std::abort();
            break;
        }
        default:
            if (texts++ < 4)
                checkText(*plot);
        }
        checkHeld(*plot);
    }
    checkText(*plot);
    dropPlot(plot);
    return 0;
}
