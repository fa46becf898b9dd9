// The measurement table: its entries (the task's rows of one document, in
// table order) as the macro commands and the measurements page reach them,
// and the page as its tests see it.
#ifndef VTMSUR32_MEASPAGE_H
#define VTMSUR32_MEASPAGE_H

#include "meastable.h"
#include "measwindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vtmsur {

inline constexpr int kMeasurementsTemplate = 148;
inline constexpr int kMeasurementsGridId = 1040;

// The indexes into task.rows of the entries of `document`, in table order
// (empty for no document).  Entries whose feature went are dropped first.
std::vector<size_t> TableRowsOf(MeasurementTask& task, const MeasurementDocument* document);
// The entry at a 0-based index of the document's table, null when none.
MeasurementRow* TableEntry(MeasurementTask& task, const MeasurementDocument* document, int index);
// The document the table shows: the tool's current one, else the active
// image's; null when there is none.
MeasurementDocument* TableDocument(MeasurementTask& task);

// A new entry for the feature at `position` of the document with the given
// nominal value and tolerances (absolute) and its pass flag, not recorded:
// the entry's index in the table, or -7 (said on the error output under
// `command`) for a bad position or a code the feature has not.
int AddEntryWithValues(MeasurementTask& task, MeasurementDocument& document, int position, int code, double nominal,
    double lower, double upper, const char* command);
// Removes the entry at the 0-based index of the document's table; false
// when there is none.
bool DeleteTableEntry(MeasurementTask& task, const MeasurementDocument* document, int index);
// The measured value (the feature's current one), nominal, lower and
// upper tolerance and pass flag (tested now) of an entry; false when the
// document has no such entry.
bool EntryValues(MeasurementTask& task, const MeasurementDocument* document, int index, float five[5]);

// The statement recorded when the user renames a feature in either table:
// VtMeasAttrStr(MEAS_SETNAME, index, "name"), the name a string literal of
// the macro language, so that a name holding a double quote plays back as
// itself.
std::string RenameStatement(int featureIndex, const std::string& name);

// The measurements page with what its tests read.
class MeasurementTablePage : public MeasurementsPage {
public:
    // The pass/fail type the columns were set up for, -1 before the first set-up.
    virtual int ShownPassFailType() const = 0;
    // The widths (pixels) of the 8 columns the page keeps.
    virtual ColumnWidths Widths() const = 0;
    virtual HWND Grid() const = 0;
    // Whether the page waits to be filled again when next shown.
    virtual bool Dirty() const = 0;
    // The rows the grid shows (a missing document shows one row saying so).
    virtual int GridRows() const = 0;
    // An edit of a cell (row from 1) as the cell editor ends it: false when
    // the cell takes no edit or the text is refused (a number expected).
    virtual bool EditCell(int row, int column, const std::string& text) = 0;
    // The Delete key on the table.
    virtual void DeleteKey() = 0;
    // Opens the cell editor over the cell (the second click on a selected
    // cell and F2 open it); false for a cell that takes no edit.
    virtual bool OpenEditor(int row, int column) = 0;
    // The open cell editor, null when none.
    virtual HWND Editor() const = 0;
};

std::unique_ptr<MeasurementTablePage> MakeMeasurementTablePage(MeasurementTask& task);

} // namespace vtmsur

#endif // VTMSUR32_MEASPAGE_H
