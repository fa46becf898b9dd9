// Registrations and updates of the sources, and the changes of the column
// list: adding a registry entry, placeholders, removing a column.
#include "collector.h"

#include <cstdlib>
#include <cstring>

namespace vtdata {

namespace {

// The name sits in a fixed slot, so the slot's size limits the reading. Registration and update
// both look entries up by this text, so both must form it here in the same way.
std::string descriptorName(const DataCollectorMeasDesc& d)
{
    return slotText(d.name, sizeof d.name);
}

// The definition's name as the column's name: blanks, "-", "." and "/"
// turned into "_".
std::string columnNameOf(const std::string& name)
{
    // "R-factor 1.2" becomes "R_factor_1_2". Two definitions can end in one name ("a-b" and "a.b"
    // both give "a_b"); addEntry therefore keeps the definition's own spelling in the column's
    // label.
    std::string out = name;
    for (char& c : out)
        if (c == ' ' || c == '-' || c == '.' || c == '/')
            c = '_';
    return out;
}

} // namespace

// The handler decides what a call means: with one, each named descriptor is added to the registry
// or refreshed there; with a null one, it is taken out. Columns already in the task's list follow
// either way.
void CollectorTool::registerMeasurements(const char* title, const char* dataSet,
    const DataCollectorMeasDesc* descriptors, LONG count, DataCollectorHandlerProc handler)
{
    // The low 16 bits alone carry the number: 0x10003 stands for 3 descriptors.
    const int n = static_cast<int>(count & 0xFFFF);
    if (!descriptors || !dataSet || n == 0)
        return;
    CollectorTask* task = collector(false);
    for (int i = 0; i < n; ++i) {
        const DataCollectorMeasDesc& d = descriptors[i];
        const std::string name = descriptorName(d);
        // An object selection is meant for the table: without one there is
        // nothing to select, and the reserved name enters no list.
        if (std::strncmp(d.name, DATA_COLLECTOR_SELECT_OBJ, sizeof d.name) == 0) {
            if (task)
                selectObject(*task, dataSet, d);
            // This ends the whole call: descriptors behind the selection are not read.
            return;
        }
        if (name.empty())
            continue;
        // Set when the entry was not in the registry before. A column that was already waiting for
        // it, such as one made by addPlaceholder, then goes through sendSelected; a column of a
        // known entry is updated without that.
        bool fresh = false;
        const int found = registry.find(name, dataSet, -1);
        if (found >= 0 && handler) {
            registry.at(found)->updateFrom(d, title, handler);
        } else if (found >= 0) {
            registry.remove(found);
        } else if (!handler) {
            // A withdrawal of a measurement the list does not hold.
            continue;
        } else {
            auto entry = std::make_unique<MeasurementEntry>();
            entry->name = name;
            entry->dataSet = dataSet;
            entry->updateFrom(d, title, handler);
            registry.append(std::move(entry));
            fresh = true;
        }
        if (!task)
            continue;
        // Several columns can share a name and a data set and differ in the sub-index, so the
        // search resumes behind each hit until find gives a negative index.
        for (int c = task->columns.find(name, dataSet, -1); c >= 0; c = task->columns.find(name, dataSet, -1, c + 1)) {
            MeasurementEntry& column = *task->columns.at(c);
            column.updateFrom(d, title, handler);
            if (fresh)
                sendSelected(column);
        }
    }
    if (task)
        ShowRegistryChanged(*task);
}

// Runs the automatic collection after a source has new values: the columns concerned are marked
// first, because collect is called for the task as a whole and gets no list of them. Without a
// task, or with automatic collection off, nothing happens.
void CollectorTool::update(const char* dataSet, const DataCollectorMeasDesc* descriptors, LONG count)
{
    CollectorTask* task = collector(false);
    if (!dataSet || !task || !task->settings.autoCollect)
        return;
    const int n = static_cast<int>(count & 0xFFFF);
    if (descriptors && n > 0) {
        for (int i = 0; i < n; ++i) {
            const std::string name = descriptorName(descriptors[i]);
            for (int c = task->columns.find(name, dataSet, -1); c >= 0;
                 c = task->columns.find(name, dataSet, -1, c + 1))
                task->columns.at(c)->mark = 1;
        }
    } else {
        // With no descriptors, or a count of 0, the update concerns the whole data set.
        task->columns.markDataSet(dataSet, true);
    }
    const CollectOutcome outcome = collect(*task, true);
    // refresh stands first in the condition so that it runs even when collect has already lost
    // values.
    if (!refresh(*task, false) || outcome.lostValues)
        sayLostValues("the automatic collection");
    WriteAutoSaveLog(*task);
}

void CollectorTool::selectObject(CollectorTask& task, const char* dataSet, const DataCollectorMeasDesc& d)
{
    // The first column of the data set stands for it in selectCells; with no such column there is
    // nothing to select in.
    int chosen = -1;
    for (int i = 0; i < task.columns.count() && chosen < 0; ++i)
        if (task.columns.at(i)->dataSet == dataSet)
            chosen = i;
    if (chosen < 0)
        return;
    const std::string label = slotText(d.label, sizeof d.label);
    // The label carries the index as decimal text: "12" gives 12, a label that does not begin with
    // a number gives 0.
    const int index = static_cast<int>(std::strtol(label.c_str(), nullptr, 10));
    const int32_t image = pfx::ActiveImage(mainWindow() ? mainWindow() : MainWindow());
    const int block = task.table.findBlock(image, 0, 0, 0, task.table.blockCount());
    if (block < 0)
        return;
    const int indexes[] = {index};
    // The selection came from the entry's own data set: its source is not
    // told of it again.
    selectCells(task, task.columns.at(chosen), -1, kOneBlock, block, indexes, false, dataSet, 0);
}

// Gives 1 when the column is in the list afterwards, also when it was there before, and 0 for a
// null entry or a failed copy.
int CollectorTool::addEntry(
    CollectorTask& task, MeasurementEntry* r, int subIndex, std::unique_ptr<UserMeasurementDef> definition)
{
    if (!r)
        return 0;
    // The sub-index is written into r itself, before the search for a duplicate and before the
    // copy, since both read it from there. A negative value keeps the entry's own.
    if (subIndex >= 0)
        r->subIndex = subIndex;
    // User measurements skip this test: they all come from one registry entry and differ by their
    // definition.
    if (!definition && r->name && task.columns.find(*r->name, r->dataSet.c_str(), r->subIndex) >= 0)
        return 1;
    // The column list of a table with rows cannot change: the rows go first
    // (nobody is asked while a macro runs; the answer is OK).
    if (!task.table.empty())
        reset(task);
    MeasurementEntry* column = task.columns.appendCopyOf(*r);
    if (!column)
        return 0;
    if (definition) {
        if (!definition->name.empty()) {
            column->label = definition->name;
            column->name = columnNameOf(definition->name);
        }
        // Moved last, as the name is still read from the definition above.
        column->userMeasurement = std::move(definition);
    }
    sendSelected(*column);
    ShowColumnsChanged(task);
    // A user measurement is recorded as "name:expression", the form serveVtDcSelect takes apart
    // again when the macro is played.
    if (column->userMeasurement)
        record(std::string("VtDcSelect(") + PfxMakeQuoteString(column->dataSet.c_str()) + ", "
            + PfxMakeQuoteString((column->userMeasurement->name + ":" + column->userMeasurement->expression).c_str())
            + ", " + std::to_string(column->subIndex) + ")");
    else
        record(std::string("VtDcSelect(") + PfxMakeQuoteString(column->dataSet.c_str()) + ", "
            + PfxMakeQuoteString(column->name.value_or("").c_str()) + ", " + std::to_string(column->subIndex) + ")");
    return 1;
}

void CollectorTool::removeColumn(CollectorTask& task, int index)
{
    MeasurementEntry* e = task.columns.at(index);
    if (!e)
        return;
    if (!task.table.empty())
        reset(task);
    // Recorded before the removal, because the line is built from the entry that remove takes out
    // of the list.
    record(std::string("VtDcUnSelect(") + PfxMakeQuoteString(e->dataSet.c_str()) + ", "
        + PfxMakeQuoteString(e->name.value_or("").c_str()) + ", " + std::to_string(e->subIndex) + ")");
    task.columns.remove(index);
    ShowColumnsChanged(task);
}

bool CollectorTool::addPlaceholder(
    CollectorTask& task, const std::string& name, const std::string& dataSet, int subIndex)
{
    auto entry = std::make_unique<MeasurementEntry>();
    entry->name = name;
    entry->dataSet = dataSet;
    entry->subIndex = subIndex;
    // No table columns yet: registerMeasurements finds the entry by name and data set once its
    // source registers, and updates it then.
    entry->columns = 0;
    if (!task.columns.append(std::move(entry)))
        return false;
    task.columns.layout();
    ShowColumnsChanged(task);
    return true;
}

int32_t CollectorTool::nextUserColumnId()
{
    // Identifiers run from 1 to INT32_MAX and then start at 1 again; the test comes before the
    // addition, so the counter never overflows.
    m_userColumnCounter = m_userColumnCounter >= INT32_MAX || m_userColumnCounter < 0 ? 1 : m_userColumnCounter + 1;
    return m_userColumnCounter;
}

} // namespace vtdata
