// Expressions of user-defined measurements under the fuzzer: any text is
// checked and evaluated over a small table of measurements (one with
// several columns, one without values, one with a name in another script),
// as a collection would.
#include "datatable.h"
#include "registry.h"
#include "userexpr.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds any input text to the expression checker, shape and evaluator over one fixed table. Setup
// lays five measurements side by side in the columns of four rows and owns them, while each run
// hands over only raw pointers. It must therefore outlive the expressions' use of them, and is
// kept for all inputs.
struct Setup {
    vtdata::DataTable table;
    std::vector<std::unique_ptr<vtdata::MeasurementEntry>> entries;
    vtdata::expr::UserExpressions expressions;

    Setup()
    {
        // First columns come out as 0, 1, 3, 4 and 5. Column 3, of "None", does hold numbers; only
        // its row count of 0 marks it as empty.
        const char* names[] = {"Area", "Wide", "None", "面積", "Area#1"};
        const int columns[] = {1, 2, 1, 1, 1};
        const int rows[] = {4, 3, 0, 2, 1};
        int first = 0;
        for (int i = 0; i < 5; ++i) {
            auto e = std::make_unique<vtdata::MeasurementEntry>();
            e->varName = names[i];
            e->setValueType(DataCollectorDouble);
            e->firstColumn = first;
            e->columns = columns[i];
            e->rows = rows[i];
            first += columns[i];
            entries.push_back(std::move(e));
        }
        table.startBlock();
        for (int r = 0; r < 4; ++r) {
            auto row = vtdata::DataRow::create(first);
            // Leaves gaps inside the data: row 0 lacks column 3, row 3 lacks columns 0 and 5.
            for (int c = 0; c < first; ++c)
                if ((r + c) % 5 != 3)
                    row->setDouble(c, (r + 1) * (c - 2.5));
            table.insertRow(std::move(row), r);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup s;
    if (size > 4096)
        return 0;
    // Built with the length, so zero bytes stay part of the text.
    const std::string expression(reinterpret_cast<const char*>(data), size);
    std::vector<vtdata::expr::NamedMeasurement> named;
    for (const auto& e : s.entries)
        named.push_back({e.get(), e->variableName()});
    s.expressions.rebuild(std::move(named), &s.table);
    (void)s.expressions.check(expression);
    const vtdata::expr::ExpressionShape shape = s.expressions.shape(expression);
    // valueCount() must not be negative, as the cast would turn it into a huge size.
    std::vector<double> values(static_cast<size_t>(shape.valueCount()));
    std::vector<int16_t> status(values.size());
    (void)s.expressions.values(expression, values, status);
    return 0;
}
