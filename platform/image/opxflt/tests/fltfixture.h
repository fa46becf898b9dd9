// The filter tests' helpers: the image fixture shared by the operation
// tests, areas opened through the AOI library, and a filter run on a
// new image.
#pragma once

#include "../../opxop/tests/fixtures.h"
#include "corimg.h"
#include "opxaoi.h"
#include "opxflt.h"

#include <gtest/gtest.h>

#include <vector>

namespace flttest {

using fixture::channelsOf;
using fixture::make;
using fixture::read;

// Opens the whole image read-write; closes it when the test's scope ends.
struct Area {
    CORAREA a = nullptr;
    Area(CORIMG img, int access = COR_ACCESS_READWRITE, const RECT* r = nullptr)
        : a(OpxAoiOpenArea(img, access, r))
    {
    }
    ~Area()
    {
        if (a)
            OpxAoiCloseArea(a);
    }
    operator CORAREA() const { return a; }
};

// Runs f on the whole area of a new image made from v; returns the result.
template<typename F> std::vector<double> filtered(int w, int h, int type, const std::vector<double>& v, F&& f)
{
    const CORIMG img = make(type, w, h, v);
    {
        Area a(img);
        EXPECT_EQ(f(a.a), 0);
    }
    std::vector<double> out = read(img);
    CorImgFree(img);
    return out;
}

inline std::vector<double> constant(size_t n, double v)
{
    return std::vector<double>(n, v);
}

} // namespace flttest
