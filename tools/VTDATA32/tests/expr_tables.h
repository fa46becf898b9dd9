// Measurements laid out in a table as the collector lays them out, for the
// tests of expressions: each measurement's values fill the last block row
// by row (a missing one leaves its cell empty), after an earlier block of
// other values that no expression may see.
#pragma once

#include "datatable.h"
#include "registry.h"
#include "userexpr.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace exprtest {

struct Column {
    std::string name;
    int columns = 1;
    std::vector<std::optional<double>> values; // columns x rows, row by row
};

class ExpressionTable {
public:
    explicit ExpressionTable(const std::vector<Column>& list)
    {
        int first = 0, cells = 0, rows = 0;
        for (const Column& c : list) {
            auto e = std::make_unique<vtdata::MeasurementEntry>();
            e->varName = c.name;
            e->label = c.name;
            e->setValueType(DataCollectorDouble);
            e->firstColumn = first;
            e->columns = c.columns;
            e->rows = static_cast<int>(c.values.size()) / c.columns;
            first += c.columns;
            rows = std::max(rows, e->rows);
            entries.push_back(std::move(e));
        }
        cells = first;
        table.startBlock();
        for (int r = 0; r < 3; ++r) {
            auto row = vtdata::DataRow::create(cells);
            for (int k = 0; k < cells; ++k)
                row->setDouble(k, 999.0 + r);
            table.insertRow(std::move(row), r);
        }
        table.startBlock();
        for (int r = 0; r < rows; ++r) {
            auto row = vtdata::DataRow::create(cells);
            for (size_t m = 0; m < list.size(); ++m) {
                const Column& c = list[m];
                for (int k = 0; k < c.columns; ++k) {
                    const size_t i = static_cast<size_t>(r) * static_cast<size_t>(c.columns) + static_cast<size_t>(k);
                    if (i < c.values.size() && c.values[i])
                        row->setDouble(entries[m]->firstColumn + k, *c.values[i]);
                }
            }
            table.insertRow(std::move(row), 3 + r);
        }
        rebuild();
    }

    void rebuild()
    {
        std::vector<vtdata::expr::NamedMeasurement> named;
        for (const auto& e : entries)
            named.push_back({e.get(), e->variableName()});
        expressions.rebuild(std::move(named), &table);
    }

    struct Result {
        std::vector<double> values;
        std::vector<int16_t> status;
        vtdata::expr::ValuesOutcome outcome;
    };
    // The user measurement's values as the collector asks them: its shape
    // first, then as many values.
    Result evaluate(const std::string& expression)
    {
        const vtdata::expr::ExpressionShape shape = expressions.shape(expression);
        Result r;
        r.values.assign(static_cast<size_t>(shape.valueCount()), -1.0);
        r.status.assign(r.values.size(), -1);
        r.outcome = expressions.values(expression, r.values, r.status);
        return r;
    }

    vtdata::DataTable table;
    std::vector<std::unique_ptr<vtdata::MeasurementEntry>> entries;
    vtdata::expr::UserExpressions expressions;
};

} // namespace exprtest
