// Object classes inside the tool: the classification's intermediate results
// and the table computation, as the tool's tests reach them in the
// program's process (BlobClassEntries, defined in classes.cpp).
//
//     const blob::ClassEntries* c = BlobClassEntries();
//     blob::Classification r = c->classify(values, 2, n, 3, true, classes);
//     // r.classes seeds made, r.scale[k], r.cell[i][k], r.passes
#ifndef VTBLOB32_CLASSES_H
#define VTBLOB32_CLASSES_H

#include "blob.h"

#include <string>
#include <vector>

namespace blob {

constexpr int kMaxClasses = 16;

// What the automatic classification found on its way: the scales and
// minima of the measurements, every object's grid cell coordinates, the
// classes (seeds after sorting, then as the refinement left them) and the
// number of refinement passes made.
struct Classification {
    int classes = 0;
    int measurements = 0;
    float minimum[3] {};
    float scale[3] {};
    std::vector<int> cells; // n x measurements cell coordinates, object by object
    float seedMean[kMaxClasses][3] {};
    float seedDeviation[kMaxClasses][3] {};
    int passes = 0;
    bool noMemory = false;
};

// The classification of `n` objects in `m` measurements (value arrays of n
// singles each) into at most `k` classes; class numbers (1..classes) into
// `out` when it is given.
Classification classifyDetailed(const float* const* values, int m, WORD* out, int n, int k, bool iterate);

// A table of the class or range window: titles and values row by row.
struct ClassTable {
    int rows = 0;
    int columns = 0;
    std::vector<std::string> titles;
    std::vector<float> values; // rows x columns
    std::vector<int> percentColumns;
};

// Each percent-of-sum column divided by its total over the rows and
// multiplied by 100; a column whose total is 0 stops (that column and the
// later ones keep their sums).
void applyPercentOfSum(ClassTable& table);
// The table of a record: kind 2 the ranges, else the classes in place;
// flags the column flags. 0, 1 out of memory, 2 nothing to show.
int computeClassTable(const CountState* record, int kind, LONG flags, ClassTable& table);

// Records "VtBlbSaveClasses(\"%s\", %s)" with the flag names.
void RecordSaveClasses(const char* file, LONG flags);

struct ClassEntries {
    Classification (*classify)(const float* const* values, int m, WORD* out, int n, int k, bool iterate);
    int (*classifyValues)(const float* const* values, int m, WORD* classes, int n, int k, int iterate);
    int (*classifyObjects)(CountState* record, const int* ids, int m, int k, int iterate);
    void (*applyPercentOfSum)(ClassTable& table);
    int (*computeClassTable)(const CountState* record, int kind, LONG flags, ClassTable& table);
    void (*runAutoClassDialog)(HWND owner);
    void (*runSingleClassDialog)(HWND owner);
    void (*showClassTable)(CountState* record, int kind);
    void (*refreshClassTables)();
    LONG& (*classColumns)();
    LONG& (*rangeColumns)();
    void (*recordSaveClasses)(const char* file, LONG flags);
};

} // namespace blob

VT_EXPORT const blob::ClassEntries* BlobClassEntries(void);

#endif // VTBLOB32_CLASSES_H
