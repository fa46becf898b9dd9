// No exception crosses the edge of an image library: a redraw hook that
// throws inside CorImgControl becomes the export's error code, and the core
// stays usable.
#include "corimg.h"
#include "vtimg/exportguard.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void throwingHook(CORIMG)
{
    throw std::runtime_error("the caller's redraw failed");
}

TEST(ExportGuard, ExceptionFromARedrawHookBecomesTheCoreErrorCode)
{
    const CORIMG image = CorImgCreate(4, 4, IMC_GRAY, 0);
    ASSERT_GE(image, 0);
    CorImgSetRedrawCallback(throwingHook);
    int rc = 0;
    EXPECT_NO_THROW(rc = CorImgControl(image, COR_CTL_REDRAW, 0, 0, nullptr));
    EXPECT_EQ(rc, COR_ERR_INTERNAL);
    CorImgSetRedrawCallback(nullptr);

    // The lock taken inside was given back: the core answers again.
    LONG count = 0;
    EXPECT_EQ(CorImgControl(image, COR_CTL_REDRAW_COUNT, 0, 0, &count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(CorImgFree(image), 0);
}

// The guard keeps the shape of the function's own answers.
const char* lookUp(int what)
try {
    if (what < 0)
        throw std::bad_alloc();
    return "found";
}
VT_EXPORT_GUARD(nullptr)

TEST(ExportGuard, HandleAnsweringExportGivesNullAfterAnException)
{
    EXPECT_STREQ(lookUp(1), "found");
    EXPECT_EQ(lookUp(-1), nullptr);
}

} // namespace
