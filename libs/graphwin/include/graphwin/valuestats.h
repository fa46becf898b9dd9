// The statistics of a graph window's values as the macro commands give
// them: five doubles in the order OpxHstArrayStats fills them.
#ifndef GRAPHWIN_VALUESTATS_H
#define GRAPHWIN_VALUESTATS_H

namespace graphwin {

struct ValueStats {
    double sum = 0;
    double minimum = 0;
    double maximum = 0;
    double stdDev = 0;
    double mean = 0;
};
static_assert(sizeof(ValueStats) == 5 * sizeof(double));

} // namespace graphwin

#endif // GRAPHWIN_VALUESTATS_H
