// The calibrations a calibration task keeps: its list, in the order the
// user sees it, and those of them in the reference set.
#ifndef VTCAL32_CALLISTS_H
#define VTCAL32_CALLISTS_H

#include "calhandle.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vtcal {

class CalLists {
public:
    const std::vector<CalHandle>& calibrations() const { return m_list; }
    const std::vector<CalHandle>& references() const { return m_references; }
    bool listed(CalHandle cal) const { return cal != 0 && std::ranges::find(m_list, cal) != m_list.end(); }
    bool isReference(CalHandle cal) const
    {
        return cal != 0 && std::ranges::find(m_references, cal) != m_references.end();
    }
    void clearReferences() { m_references.clear(); }

protected:
    // The name of a new calibration: the first of the names `pattern`
    // numbers from 0 up that no calibration of the list has (`nameOf` names
    // one), `whenFull` when every number is taken.
    std::string freeName(std::string (*nameOf)(CalHandle), const char* pattern, const char* whenFull) const;

    std::vector<CalHandle> m_list;
    std::vector<CalHandle> m_references;
};

} // namespace vtcal

#endif // VTCAL32_CALLISTS_H
