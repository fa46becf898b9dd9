// Automatic classification on value arrays made here: the scales and grid
// cells, the seeds from the dense regions, the order of the classes and the
// nearest-class refinement, each checked against the rule written out in
// the test (distances, member means) rather than against earlier output.
#include "engine_fixture.h"

#include "classes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using enginetest::CountTool;

// A small deterministic generator: uniform in [0, 1).
struct Lcg {
    uint32_t state;
    float next()
    {
        // The product wraps modulo 2^32, which unsigned arithmetic defines, so a given seed gives
        // the same sequence on each run.
        state = state * 1664525u + 1013904223u;
        // Dropping the low 8 bits leaves 24, which a float holds exactly; divided by 2^24 the
        // largest result is 16777215/16777216, still below 1.
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

// A value is addressed as columns[measurement][object]. The columns must have equal lengths, since
// n() looks at the first one only. Tests that fill the columns by hand leave clump empty.
struct Data {
    std::vector<std::vector<float>> columns; // m columns of n values
    std::vector<int> clump;                  // the clump each object was drawn from
    int n() const { return columns.empty() ? 0 : static_cast<int>(columns[0].size()); }
    std::vector<const float*> arrays() const
    {
        // The pointers refer to the storage of the columns, so they hold only while this Data
        // lives and its columns do not grow.
        std::vector<const float*> a;
        for (const auto& c : columns)
            a.push_back(c.data());
        return a;
    }
};

// An axis-aligned box with its number of objects. Only the first m axes are used by clumps(); axes
// left out of an initializer are 0, and a half width of 0 puts the objects exactly on the centre.
struct Clump {
    float centre[3];
    float halfWidth[3];
    int count;
};

// Objects drawn uniformly in boxes, the clumps interleaved.
Data clumps(const std::vector<Clump>& list, int m, uint32_t seed)
{
    Data d;
    d.columns.assign(static_cast<size_t>(m), {});
    Lcg rng {seed};
    size_t left = 0;
    for (const Clump& c : list)
        left += static_cast<size_t>(c.count);
    std::vector<int> remaining;
    for (const Clump& c : list)
        remaining.push_back(c.count);
    // Each round takes one object from every clump that has some left. With counts 30 and 25 the
    // first 25 rounds alternate and the last 5 objects all come from the first clump.
    while (left > 0) {
        for (size_t j = 0; j < list.size(); ++j) {
            if (remaining[j] == 0)
                continue;
            --remaining[j];
            --left;
            // One number is drawn per measurement and mapped from [0, 1) to centre plus or minus
            // the half width. A different m therefore uses up the sequence at another rate, and
            // the same seed gives other objects.
            for (int k = 0; k < m; ++k)
                d.columns[static_cast<size_t>(k)].push_back(
                    list[j].centre[k] + (rng.next() * 2.0f - 1.0f) * list[j].halfWidth[k]);
            d.clump.push_back(static_cast<int>(j));
        }
    }
    return d;
}

// The distance of the rule: sum over the measurements of
// (s (mean - value))^2, divided by 3 s sd where the deviation is positive.
float distance(const blob::Classification& c, int j, const Data& d, int i)
{
    float sum = 0.0f;
    for (int k = 0; k < c.measurements; ++k) {
        // Example with s = 1, mean 10, value 13 and deviation 2: t is -3, the square 9, and 9 / (3
        // * 1 * 2) gives 1.5. With deviation 0 the term stays 9, which also avoids a division by
        // zero.
        const float s = c.scale[k];
        const float t = s * (c.seedMean[j][k] - d.columns[static_cast<size_t>(k)][static_cast<size_t>(i)]);
        float term = t * t;
        if (c.seedDeviation[j][k] > 0.0f)
            term /= 3.0f * s * c.seedDeviation[j][k];
        sum += term;
    }
    return sum;
}

int nearest(const blob::Classification& c, const Data& d, int i)
{
    // The comparison is strict, so on equal distances the lower class keeps the object. The result
    // counts from 1 like the class numbers, while the rows of seedMean count from 0. The caller
    // must have at least one class.
    int best = 0;
    for (int j = 1; j < c.classes; ++j)
        if (distance(c, j, d, i) < distance(c, best, d, i))
            best = j;
    return best + 1;
}

class Classify : public CountTool {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the entry table is then looked up in module.
        CountTool::SetUp();
        c = enginetest::testEntries<blob::ClassEntries>(module, "BlobClassEntries");
        // Each test calls through this table; a fatal failure here keeps the test body from
        // running with a null pointer.
        ASSERT_NE(c, nullptr);
    }

    // Classifies d into at most k classes. With out null no class numbers are asked for, and the
    // tests use the result as the unrefined seeds.
    blob::Classification run(const Data& d, int k, bool iterate, std::vector<WORD>* out)
    {
        const std::vector<const float*> a = d.arrays();
        // The array is filled with 0xFFFF beforehand, so an object that gets no class number shows
        // up as a mismatch instead of passing as a leftover value.
        if (out)
            out->assign(static_cast<size_t>(d.n()), 0xFFFF);
        return c->classify(a.data(), static_cast<int>(a.size()), out ? out->data() : nullptr, d.n(), k, iterate);
    }

    const blob::ClassEntries* c = nullptr;
};

TEST_F(Classify, TwoSeparatedClumpsGiveTwoClassesWithinThemOrderedByTheFirstMeasurement)
{
    // The clump with the larger first measurement is listed first, so the
    // order of the classes cannot come from the order of the objects.
    const std::vector<Clump> list = {{{50, 20, 7}, {1, 2, 0.5f}, 30}, {{10, 100, 3}, {1, 2, 0.5f}, 25}};
    // Both measurement counts run on the same clumps; with m = 2 the third centre and half width
    // are ignored.
    for (const int m : {2, 3})
        for (const bool iterate : {false, true}) {
            SCOPED_TRACE(testing::Message() << "m " << m << " iterate " << iterate);
            const Data d = clumps(list, m, 7);
            std::vector<WORD> classes;
            const blob::Classification r = run(d, 2, iterate, &classes);
            ASSERT_EQ(r.classes, 2);
            for (int k = 0; k < m; ++k) {
                // Without iteration the means are those of the seeds, the
                // lower corners of the grid cells: one cell width more.
                const auto& column = d.columns[static_cast<size_t>(k)];
                // The grid has cells 0 to 15 with the maximum in cell 15, so a cell is a fifteenth
                // of the range wide. In the first measurement the values lie between 9 and 51, so
                // a cell is at most 42 / 15 = 2.8 wide.
                const float cell = (*std::max_element(column.begin(), column.end())
                                       - *std::min_element(column.begin(), column.end()))
                    / 15.0f;
                const float slack = iterate ? 0.0f : cell;
                // The indices cross over: class 1 is the clump at 10, which is list[1], and class
                // 2 the clump at 50, which is list[0].
                EXPECT_NEAR(r.seedMean[0][k], list[1].centre[k], list[1].halfWidth[k] + slack)
                    << "class 1, measurement " << k;
                EXPECT_NEAR(r.seedMean[1][k], list[0].centre[k], list[0].halfWidth[k] + slack)
                    << "class 2, measurement " << k;
            }
            for (int i = 0; i < d.n(); ++i)
                EXPECT_EQ(classes[static_cast<size_t>(i)], d.clump[static_cast<size_t>(i)] == 1 ? 1 : 2) << i;
            // The plain entry point must report the same number of classes for the same data, here
            // without an array for the class numbers.
            const std::vector<const float*> a = d.arrays();
            EXPECT_EQ(c->classifyValues(a.data(), m, nullptr, d.n(), 2, iterate ? 1 : 0), 2);
        }
}

TEST_F(Classify, CellsAreTheTruncatedScaledValuesAndTheMaximumLandsInCell15)
{
    struct Case {
        std::vector<float> values;
        float scale;
        std::vector<int> cells;
    };
    // The scale is 15 divided by the range. The values 0 to 15 give scale 1 and cells equal to the
    // values; the even values 0 to 30 give scale 0.5 and cells equal to half the values.
    std::vector<float> whole, even;
    std::vector<int> ramp, halves;
    for (int i = 0; i <= 15; ++i) {
        whole.push_back(static_cast<float>(i));
        ramp.push_back(i);
    }
    for (int i = 0; i <= 30; i += 2) {
        even.push_back(static_cast<float>(i));
        halves.push_back(i / 2);
    }
    // In the third case the minimum is -3 and the range 15, so the scale is 1: 4.5 lies 7.5 above
    // the minimum and is cut to cell 7, and 11.99 lies 14.99 above it and is cut to 14, not
    // rounded to 15.
    const Case cases[] = {
        {whole, 1.0f, ramp},
        {even, 0.5f, halves},
        {{-3.0f, 12.0f, 0.0f, 4.5f, 11.99f}, 1.0f, {0, 15, 3, 7, 14}},
        {{100.0f, 250.0f}, 0.1f, {0, 15}},
        // all equal: scale 1 and every object in cell 0
        {{7.5f, 7.5f, 7.5f}, 1.0f, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        Data d;
        // A constant second column goes along with each case. Its range is 0, so it checks that
        // scale 1 and cell 0 are used where 15 / range has no value.
        d.columns = {k.values, std::vector<float>(k.values.size(), 2.0f)};
        const blob::Classification r = run(d, 1, false, nullptr);
        EXPECT_FLOAT_EQ(r.scale[0], k.scale) << k.values.size() << " values";
        EXPECT_FLOAT_EQ(r.scale[1], 1.0f) << "the constant measurement";
        // The cells are stored object by object, so with two measurements object i has its cells
        // at i * 2 and i * 2 + 1.
        ASSERT_EQ(r.cells.size(), k.values.size() * 2);
        for (size_t i = 0; i < k.values.size(); ++i) {
            EXPECT_EQ(r.cells[i * 2], k.cells[i]) << "value " << k.values[i];
            EXPECT_EQ(r.cells[i * 2 + 1], 0) << "the constant measurement's cell";
        }
    }
}

TEST_F(Classify, FewerRegionsThanClassesWantedGiveThoseRegions)
{
    // The clump with the lower first measurement is listed first here, so the class number is
    // simply the clump index plus 1.
    const std::vector<Clump> list = {{{10, 10}, {0.5f, 0.5f}, 20}, {{90, 90}, {0.5f, 0.5f}, 20}};
    const Data d = clumps(list, 2, 3);
    // Two regions satisfy the first request exactly; the larger ones must neither split a clump
    // nor add empty classes.
    for (const int k : {2, 3, 5, 16}) {
        std::vector<WORD> classes;
        const blob::Classification r = run(d, k, true, &classes);
        EXPECT_EQ(r.classes, 2) << "K " << k;
        for (int i = 0; i < d.n(); ++i)
            EXPECT_EQ(classes[static_cast<size_t>(i)], d.clump[static_cast<size_t>(i)] + 1)
                << "K " << k << " object " << i;
    }
    // Identical objects: every one in cell 0, one region, one class.
    const Data one = clumps({{{5, 5}, {0, 0}, 12}}, 2, 9);
    std::vector<WORD> classes;
    EXPECT_EQ(run(one, 3, true, &classes).classes, 1);
    EXPECT_EQ(std::count(classes.begin(), classes.end(), WORD {1}), 12);
}

TEST_F(Classify, WithoutIterationObjectsGoOnceToTheNearestSeedAndTheSeedsStay)
{
    // The boxes overlap, the fourth one most of all, so the clump an object was drawn from does
    // not tell its class. The check goes by distance instead.
    const std::vector<Clump> list
        = {{{10, 40}, {6, 9}, 40}, {{30, 10}, {7, 6}, 35}, {{45, 45}, {8, 8}, 30}, {{25, 30}, {15, 15}, 20}};
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const Data d = clumps(list, 2, seed);
        // This run gives the reference seeds. The second run, with class numbers, must keep them
        // exactly, so means and deviations are compared for equality and not within a tolerance.
        const blob::Classification seeds = run(d, 3, false, nullptr);
        ASSERT_GE(seeds.classes, 1);
        EXPECT_EQ(seeds.passes, 0) << "no refinement without class numbers";
        std::vector<WORD> classes;
        const blob::Classification r = run(d, 3, false, &classes);
        EXPECT_EQ(r.passes, 1);
        ASSERT_EQ(r.classes, seeds.classes);
        for (int j = 0; j < r.classes; ++j)
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(r.seedMean[j][k], seeds.seedMean[j][k]);
                EXPECT_EQ(r.seedDeviation[j][k], seeds.seedDeviation[j][k]);
            }
        for (int j = 1; j < r.classes; ++j)
            EXPECT_LE(seeds.seedMean[j - 1][0], seeds.seedMean[j][0]) << "classes ordered by the first mean";
        // The assignment is recomputed from the reference seeds, which shows that the single pass
        // used the means as they were before any object was assigned.
        for (int i = 0; i < d.n(); ++i)
            EXPECT_EQ(classes[static_cast<size_t>(i)], nearest(seeds, d, i)) << "object " << i;
    }
}

TEST_F(Classify, WithIterationTheClassesEndAtTheirMembersMeanAndDeviation)
{
    const std::vector<Clump> list = {{{10, 40}, {6, 9}, 40}, {{30, 10}, {7, 6}, 35}, {{45, 45}, {8, 8}, 30}};
    for (const uint32_t seed : {11u, 12u, 13u}) {
        SCOPED_TRACE(seed);
        const Data d = clumps(list, 2, seed);
        std::vector<WORD> classes;
        const blob::Classification r = run(d, 3, true, &classes);
        ASSERT_GE(r.classes, 2);
        ASSERT_LE(r.passes, 10);
        for (int j = 0; j < r.classes; ++j) {
            // Membership is taken from the returned class numbers, so this checks that the
            // returned means and deviations belong to the returned assignment.
            std::vector<int> members;
            for (int i = 0; i < d.n(); ++i)
                if (classes[static_cast<size_t>(i)] == j + 1)
                    members.push_back(i);
            for (int k = 0; k < 2; ++k) {
                double sum = 0, squares = 0;
                for (int i : members) {
                    const double v = d.columns[static_cast<size_t>(k)][static_cast<size_t>(i)];
                    sum += v;
                    squares += v * v;
                }
                const double n = static_cast<double>(members.size());
                const double mean = members.empty() ? 0.0 : sum / n;
                // The deviation divides by n, not n - 1: values 1 and 3 give 10 / 2 - 2 * 2 = 1.
                // Rounding can push the difference slightly below 0, hence the clamp before the
                // root. Fewer than two members count as deviation 0.
                const double sd = members.size() < 2 ? 0.0 : std::sqrt(std::max(0.0, squares / n - mean * mean));
                EXPECT_NEAR(r.seedMean[j][k], mean, 1e-3 * (1 + std::abs(mean))) << "class " << j + 1;
                // The tolerance is wider than for the mean because the deviation is the root of a
                // difference between two close numbers, where rounding shows most.
                EXPECT_NEAR(r.seedDeviation[j][k], sd, 2e-2 * (1 + sd)) << "class " << j + 1;
            }
        }
        // A run of ten passes may have been stopped while objects were still moving. Its means are
        // then newer than its class numbers and an object can lie nearer to another class, so
        // nothing is checked for it.
        if (r.passes < 10) {
            // Ended because a pass changed nothing: the final classes are a
            // fixed point, every object is nearest to its own class.
            for (int i = 0; i < d.n(); ++i)
                EXPECT_EQ(classes[static_cast<size_t>(i)], nearest(r, d, i)) << "object " << i;
        }
    }
}

// Five objects at 0, five at 15 and one at 7.5: the seeds lie at equal
// distances on either side of the middle object, which goes to class 1.
TEST_F(Classify, AnObjectHalfwayBetweenTwoClassesGoesToTheLowerClass)
{
    Data d;
    d.columns.assign(1, {});
    // The pairs put 15 at even and 0 at odd positions, so the object at 7.5 is number 10 and comes
    // last.
    for (int i = 0; i < 5; ++i) {
        d.columns[0].push_back(15.0f);
        d.columns[0].push_back(0.0f);
    }
    d.columns[0].push_back(7.5f);
    const blob::Classification seeds = run(d, 2, false, nullptr);
    ASSERT_EQ(seeds.classes, 2);
    ASSERT_FLOAT_EQ(seeds.seedMean[0][0] + seeds.seedMean[1][0], 15.0f) << "the seeds are symmetric";
    ASSERT_FLOAT_EQ(seeds.seedDeviation[0][0], seeds.seedDeviation[1][0]);
    // The tie has to be exact in float, otherwise the checks below would test an ordinary nearest
    // class and not the rule for equals.
    ASSERT_EQ(distance(seeds, 0, d, 10), distance(seeds, 1, d, 10));
    for (const bool iterate : {false, true}) {
        std::vector<WORD> classes;
        // With iteration the tie does not return. The middle object pulls the mean of class 1 to
        // 7.5 / 6 = 1.25 and its deviation to about 2.8, so its distance there falls to about 4.7
        // against 56.25 to class 2.
        run(d, 2, iterate, &classes);
        EXPECT_EQ(classes[10], 1) << "iterate " << iterate;
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(classes[static_cast<size_t>(i)], d.columns[0][static_cast<size_t>(i)] == 0.0f ? 1 : 2);
    }
}

// The refinement as the rule says, from given seeds, with a pass limit:
// the class numbers and the number of passes made.
struct Refined {
    std::vector<WORD> classes;
    int passes = 0;
    // Tells a run that settled exactly at the limit from one that was cut off there, which the
    // pass count alone cannot.
    bool changedLast = false;
};

// The classification is taken by value: the means move in a private copy, so the caller can start
// again from the same seeds with another limit.
Refined refineByRule(blob::Classification c, const Data& d, int limit)
{
    Refined out;
    // 0 is no class number, so the first pass counts as a change for every object and a run can
    // only settle from the second pass on.
    out.classes.assign(static_cast<size_t>(d.n()), 0);
    const int m = c.measurements;
    for (;;) {
        bool changed = false;
        // The sums start from zero in each pass. The arrays have room for 16 classes and 3
        // measurements, which c must not exceed.
        float sums[16][3] = {}, squares[16][3] = {};
        int members[16] = {};
        for (int i = 0; i < d.n(); ++i) {
            // All objects of a pass are compared with the same means, which move only after the
            // loop, so the assignment does not depend on the order of the objects.
            const WORD cls = static_cast<WORD>(nearest(c, d, i));
            changed = changed || cls != out.classes[static_cast<size_t>(i)];
            out.classes[static_cast<size_t>(i)] = cls;
            for (int k = 0; k < m; ++k) {
                const float v = d.columns[static_cast<size_t>(k)][static_cast<size_t>(i)];
                sums[cls - 1][k] += v;
                // The sums stay in float and follow the object order, because the outcome is
                // compared exactly and a different rounding could tip an object into another
                // class.
                squares[cls - 1][k] += v * v;
            }
            ++members[cls - 1];
        }
        ++out.passes;
        out.changedLast = changed;
        for (int j = 0; j < c.classes; ++j)
            for (int k = 0; k < m; ++k) {
                if (members[j] >= 2) {
                    const float mean = sums[j][k] / static_cast<float>(members[j]);
                    const float var = squares[j][k] / static_cast<float>(members[j]) - mean * mean;
                    c.seedMean[j][k] = mean;
                    c.seedDeviation[j][k] = var > 0 ? std::sqrt(var) : 0.0f;
                } else if (members[j] == 1) {
                    // A single member gives its own value as the mean. With deviation 0,
                    // distance() then leaves the squared term undivided in the next pass.
                    for (int i = 0; i < d.n(); ++i)
                        if (out.classes[static_cast<size_t>(i)] == j + 1)
                            c.seedMean[j][k] = d.columns[static_cast<size_t>(k)][static_cast<size_t>(i)];
                    c.seedDeviation[j][k] = 0.0f;
                } else {
                    // An empty class is not removed. It stays in the comparison with mean 0 and
                    // deviation 0, so it can win objects back in a later pass.
                    c.seedMean[j][k] = c.seedDeviation[j][k] = 0.0f;
                }
            }
        // The pass that finds nothing to change is counted too: if the third pass moves the last
        // object, passes ends at 4. The limit is tested after the means are updated, so the last
        // pass is a complete one.
        if (!changed || out.passes >= limit)
            return out;
    }
}

TEST_F(Classify, RefinementFollowsTheRuleAndStopsAfterTheTenthPass)
{
    // Overlapping clumps of different spreads: the refinement wanders for a
    // while.  Each data set is compared with the rule run from the same
    // seeds; the ones whose rule run goes on past ten passes show the stop.
    int capped = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        Lcg rng {seed * 7919u};
        const float spread = 2.0f + rng.next() * 20.0f;
        // Each clump is widest along a different axis, by 2 to 22, and has 15 to 44 objects. The
        // initializers are evaluated from left to right, so the three counts take their random
        // numbers in a fixed order.
        const std::vector<Clump> list = {{{20, 20, 20}, {spread, 5, 9}, 15 + static_cast<int>(rng.next() * 30)},
            {{30, 25, 22}, {4, spread, 3}, 15 + static_cast<int>(rng.next() * 30)},
            {{25, 35, 15}, {10, 3, spread}, 15 + static_cast<int>(rng.next() * 30)}};
        // m goes through 1 to 3 and k through 2 to 6; as 3 and 5 share no factor, any 15 seeds in
        // a row cover all the pairs.
        const int m = 1 + static_cast<int>(seed % 3);
        const int k = 2 + static_cast<int>(seed % 5);
        const Data d = clumps(list, m, seed);
        // No class numbers are asked for, so these are the seeds even with iterate set, and the
        // rule starts from the same point as the run below.
        const blob::Classification seeds = run(d, k, true, nullptr);
        // Without a class there is nothing to refine, and nearest() needs at least one.
        if (seeds.classes == 0)
            continue;
        std::vector<WORD> classes;
        const blob::Classification r = run(d, k, true, &classes);
        const Refined rule = refineByRule(seeds, d, 10);
        ASSERT_EQ(classes, rule.classes) << "seed " << seed;
        ASSERT_EQ(r.passes, rule.passes) << "seed " << seed;
        // Ten passes alone do not show a stop, since the tenth may have found nothing to change.
        // Only a tenth pass that still moved objects counts, and the longer run confirms that the
        // rule would have gone on.
        if (rule.passes == 10 && rule.changedLast) {
            ++capped;
            const Refined longer = refineByRule(seeds, d, 50);
            EXPECT_GT(longer.passes, 10) << "seed " << seed;
        }
    }
    // Without this check the test could pass although no data set ever reached the limit.
    EXPECT_GT(capped, 0) << "no data set reached the pass limit";
}

// A Python 3 with NumPy and SciPy, "" when there is none.
std::string numpyPython()
{
    for (const char* p : {"/usr/bin/python3", "python3"}) {
        // The import itself is the probe: the exit status is 0 only if the interpreter starts and
        // finds both packages. Its output is discarded to keep the test log readable.
        const std::string probe = std::string(p) + " -c 'import numpy, scipy' >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return p;
    }
    return "";
}

// The seeds of many data sets against tests/oracle/class_seeds.py, which
// computes them with NumPy and SciPy from the rule: clumps of every kind,
// among them values rounded to whole numbers so that many cells and
// regions are equally dense and the order of equals decides.
TEST_F(Classify, SeedsAgreeWithTheNumpyOracle)
{
    const std::string python = numpyPython();
    if (python.empty())
        GTEST_SKIP() << "no python3 with NumPy and SciPy (Debian: python3-numpy python3-scipy)";
    struct Set {
        Data d;
        int k;
    };
    std::vector<Set> sets;
    Lcg rng {2024};
    for (int i = 0; i < 90; ++i) {
        const int m = 1 + i % 3;
        const int k = 1 + static_cast<int>(rng.next() * 8);
        std::vector<Clump> list;
        const int clumpCount = 1 + static_cast<int>(rng.next() * 5);
        for (int j = 0; j < clumpCount; ++j) {
            Clump cl {};
            // All three axes are drawn even when m is smaller, so each clump uses the same number
            // of random values whatever m is.
            for (int a = 0; a < 3; ++a) {
                cl.centre[a] = rng.next() * 100.0f;
                cl.halfWidth[a] = rng.next() * 15.0f;
            }
            cl.count = 3 + static_cast<int>(rng.next() * 40);
            list.push_back(cl);
        }
        Set s {clumps(list, m, 100u + static_cast<uint32_t>(i)), k};
        // Every fourth set is divided by 10 and rounded, so 47.3 becomes 5. The values then fall
        // on few whole numbers and equal densities become common.
        if (i % 4 == 1)
            for (auto& column : s.d.columns)
                for (float& v : column)
                    v = std::round(v / 10.0f);
        // Sets with fewer objects than classes wanted are left out; such a request makes no
        // classes, as the last test checks.
        if (s.d.n() >= k)
            sets.push_back(std::move(s));
    }
    const std::string input = testing::TempDir() + "class_seeds_input.txt";
    {
        std::ofstream f(input);
        char buffer[32];
        for (const Set& s : sets) {
            // Each set is a line with m, n and k, followed by one line of n values for each
            // measurement.
            f << s.d.columns.size() << " " << s.d.n() << " " << s.k << "\n";
            for (const auto& column : s.d.columns) {
                for (float v : column) {
                    // Nine significant digits are enough to restore a float exactly, so both sides
                    // compute from identical values.
                    std::snprintf(buffer, sizeof buffer, "%.9g ", static_cast<double>(v));
                    f << buffer;
                }
                f << "\n";
            }
        }
    }
    const std::string data = VTBLOB32_TEST_DATA;
    // Cutting the last component off the test data path gives its parent directory, which holds
    // the oracle directory.
    const std::string script = data.substr(0, data.find_last_of('/')) + "/oracle/class_seeds.py";
    FILE* p = popen((python + " " + script + " " + input).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string answer;
    char chunk[4096];
    // The output is read to its end before pclose, so the script cannot block on a full pipe while
    // the test waits for it.
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, p)) > 0;)
        answer.append(chunk, got);
    ASSERT_EQ(pclose(p), 0) << answer;
    std::istringstream in(answer);
    int withClasses = 0;
    for (size_t i = 0; i < sets.size(); ++i) {
        SCOPED_TRACE(
            testing::Message() << "data set " << i << ", m " << sets[i].d.columns.size() << ", k " << sets[i].k);
        std::string word;
        // If the answer ends early, word stays empty and the next assertion stops the test before
        // any number is compared.
        int expected = -1;
        in >> word >> expected;
        ASSERT_EQ(word, "classes");
        const blob::Classification r = run(sets[i].d, sets[i].k, false, nullptr);
        ASSERT_EQ(r.classes, expected);
        withClasses += expected > 1 ? 1 : 0;
        const int m = static_cast<int>(sets[i].d.columns.size());
        for (int j = 0; j < expected; ++j)
            for (int half = 0; half < 2; ++half)
                for (int a = 0; a < m; ++a) {
                    double v = 0;
                    in >> v;
                    // For each class the script writes the m means first and then the m
                    // deviations; half selects which of the two is being read.
                    const float got = half == 0 ? r.seedMean[j][a] : r.seedDeviation[j][a];
                    EXPECT_NEAR(got, v, 1e-5 * (1 + std::abs(v)))
                        << (half ? "deviation" : "mean") << " of class " << j + 1 << ", measurement " << a;
                }
    }
    // Guards against sets that mostly collapse into one class, which would leave the order of the
    // classes untested. With 90 sets at least 31 must have several.
    EXPECT_GT(withClasses, static_cast<int>(sets.size()) / 3) << "most sets make several classes";
}

TEST_F(Classify, BadArgumentsAndEvenSpreadsMakeNoClasses)
{
    std::vector<float> a(20, 0.0f), b(20, 0.0f);
    for (int i = 0; i < 20; ++i) {
        a[static_cast<size_t>(i)] = static_cast<float>(i % 2 ? 1 : 50);
        b[static_cast<size_t>(i)] = static_cast<float>(i);
    }
    // 16 values 0..15: one object per cell, no cell denser than its
    // neighbours, so no peak at radius 0.
    std::vector<float> even(16, 0.0f);
    for (int i = 0; i < 16; ++i)
        even[static_cast<size_t>(i)] = static_cast<float>(i);
    // The two filled arrays are valid input, so in the cases that use them only the counts are
    // wrong. The null third entry lies beyond the two measurements those cases name.
    const float* two[3] = {a.data(), b.data(), nullptr};
    const float* withNull[2] = {a.data(), nullptr};
    const float* four[4] = {a.data(), b.data(), a.data(), b.data()};
    const float* flat[1] = {even.data()};
    struct Case {
        const char* name;
        const float* const* values;
        int m, n, k;
    };
    const Case cases[] = {
        {"no measurement", two, 0, 20, 2},
        {"four measurements", four, 4, 20, 2},
        {"no class", two, 2, 20, 0},
        {"fewer objects than classes", two, 2, 3, 4},
        {"a missing array", withNull, 2, 20, 2},
        {"no array at all", nullptr, 1, 20, 2},
        {"no peak", flat, 1, 16, 2},
    };
    for (const Case& k : cases) {
        // The array has 20 entries whatever n the case passes and is filled with 77 beforehand, so
        // a write to any entry before the call gives up is noticed.
        std::vector<WORD> classes(20, 77);
        EXPECT_EQ(c->classifyValues(k.values, k.m, classes.data(), k.n, k.k, 1), 0) << k.name;
        EXPECT_EQ(std::count(classes.begin(), classes.end(), WORD {77}), 20) << k.name << ": nothing written";
    }
}

} // namespace
