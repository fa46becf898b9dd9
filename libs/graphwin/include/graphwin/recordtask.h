// The task of a tool with one graph window record per image: the table of
// its records (at most `Size`, each at its slot) and the current record
// that the tool's macro commands address.
#ifndef GRAPHWIN_RECORDTASK_H
#define GRAPHWIN_RECORDTASK_H

#include "kspfx/kspfx.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace graphwin {

template<typename Record, int Size> class RecordTask : public CkPluginTask {
public:
    using CkPluginTask::CkPluginTask;

    BOOL OnShowTaskDlg(BOOL) override { return FALSE; }

    // The record of slot `slot`, null when the slot is empty or outside.
    Record* at(int slot) const { return slot >= 0 && slot < Size ? m_table[static_cast<size_t>(slot)] : nullptr; }
    Record* current() const { return at(m_current); }
    int currentSlot() const { return m_current; }
    void select(int slot) { m_current = slot; }

protected:
    // The first empty slot; -1 when every slot is in use.
    int freeSlot() const
    {
        const auto free = std::find(m_table.begin(), m_table.end(), nullptr);
        return free == m_table.end() ? -1 : static_cast<int>(free - m_table.begin());
    }
    // `record` kept at `slot` and made current.
    void place(int slot, Record* record)
    {
        m_current = slot;
        m_table[static_cast<size_t>(slot)] = record;
    }
    // `record`'s slot emptied; the current record is then none when it was
    // that one.
    void forget(const Record* record)
    {
        for (Record*& slot : m_table)
            if (slot == record)
                slot = nullptr;
        if (m_current >= 0 && !at(m_current))
            m_current = -1;
    }

    std::array<Record*, Size> m_table {};
    int m_current = -1;
};

} // namespace graphwin

#endif // GRAPHWIN_RECORDTASK_H
