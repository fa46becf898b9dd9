// Tables and contexts handed out by the library behind CORCNVTABLE.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace corcnv {

enum class TableKind : uint32_t { Reduce332 = 0x33320001u, Bilevel = 0x42494C01u, Halftone = 0x48545301u };

struct Table {
    explicit Table(TableKind k)
        : kind(k)
    {
    }
    virtual ~Table() = default;
    TableKind kind;
};

// 24-bit colour to 3-3-2 indices: index = red[r] | green[g] | blue[b].
struct Reduce332Table : Table {
    Reduce332Table();
    uint8_t red[256], green[256], blue[256];
};

struct BilevelTable : Table {
    BilevelTable()
        : Table(TableKind::Bilevel)
    {
    }
    int method = 0;
    int threshold = 128;
    int width = 0;
    int row = 0; // rows converted so far (ordered dither phase)
    // Error diffusion: errors carried into the next row, two pixels of
    // margin on each side so the inner loop needs no bounds tests.
    std::vector<int> err;
};

} // namespace corcnv
