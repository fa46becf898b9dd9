// The magnification a lens name states, by the rules of the manager: a
// number directly before an "x" (either case), or before blanks and an
// "x"; a leading zero starts no number unless a decimal point came
// first; a minus sign blocks the number; a name wholly in parentheses
// states none.
#include "lens.h"

#include <gtest/gtest.h>

namespace lenstest {
namespace {

TEST(LensName, MagnificationStatedByTheName)
{
    const struct {
        const char* name;
        double magnification; // 0: none
    } cases[] = {
        {"Plan 40x/0.65", 40},
        {"10 X", 10},
        {"0.5x", 0.5},
        {"Plan 100x Oil", 100},
        {"(40x)", 0},
        {"x40", 0},
        {"-40x", 0},
        {"40   x", 40},
        {"Plan 10 ab x", 0},
        {"Plan 040x", 40},
        {"(40x", 40},
        {"Fluar 20x/0.75 (40x)", 20},
        {"NA 1.4 Oil", 0},
        {"40-x", 40},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double m = -1;
        const bool stated = lens::MagnificationOfName(c.name, m);
        EXPECT_EQ(stated, c.magnification > 0);
        if (stated) {
            EXPECT_EQ(m, c.magnification);
        }
    }
}

} // namespace
} // namespace lenstest
