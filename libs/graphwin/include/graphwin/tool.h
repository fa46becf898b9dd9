// The tool object of a graph window tool: the kit's task tool with the
// report object of its graph's picture.  The task goes first when the
// library goes, then the report object is given back (its handler goes
// with the library).
#ifndef GRAPHWIN_TOOL_H
#define GRAPHWIN_TOOL_H

#include "graphwin/report.h"
#include "kspfx/tool.h"

namespace graphwin {

template<typename Task> class GraphTool : public pfx::TaskTool<Task> {
public:
    ~GraphTool() override { this->dropTask(); }

    // The report object's handle once the interface gave it one, else 0.
    LONG reportObject() const { return m_report.handle(); }

protected:
    // The one picture item registered unless it is already (see
    // PictureReport).
    void registerPicture(const char* name, const char* menuText, const char* title, RptObjHandlerProc handler)
    {
        m_report.registerItem(this->MainWindow(), name, menuText, title, handler);
    }

private:
    PictureReport m_report;
};

} // namespace graphwin

#endif // GRAPHWIN_TOOL_H
