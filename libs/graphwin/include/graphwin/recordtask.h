// The task of a tool with one graph window record per image: the table of
// its records (at most `Size`, each at its slot), the current record that
// the tool's macro commands address, the records made, ended and found,
// and the tool events every such task answers alike.  A record has its
// main window, image window, slot and window state (view), as
// graphwin::WindowState.
#ifndef GRAPHWIN_RECORDTASK_H
#define GRAPHWIN_RECORDTASK_H

#include "graphwin/window.h"
#include "kspfx/host.h"
#include "kspfx/kspfx.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>

namespace graphwin {

template<typename Record, int Size> class RecordTask : public CkPluginTask {
public:
    using CkPluginTask::CkPluginTask;

    // The slots of the table: 0 to kSlots - 1.
    static constexpr int kSlots = Size;

    BOOL OnShowTaskDlg(BOOL) override { return FALSE; }

    // The record of slot `slot`, null when the slot is empty or outside.
    Record* at(int slot) const { return slot >= 0 && slot < Size ? m_table[static_cast<size_t>(slot)] : nullptr; }
    Record* current() const { return at(m_current); }
    int currentSlot() const { return m_current; }
    void select(int slot) { m_current = slot; }
    // The record of the image `window` shows (null: the active image).
    virtual Record* forWindow(HWND window) const = 0;
    // Ends a record as its window's end would.
    virtual void close(Record* record) = 0;
    void closeAll()
    {
        for (Record* w : m_table)
            close(w);
        m_current = -1;
    }

    WORD commaFlag = 0; // 0x800 when numbers use a decimal comma

protected:
    // The task follows the image windows through `clientProc` once a
    // first record is made, numbers written as the system writes them.
    void followImages(ToolClientProc clientProc)
    {
        if (GetClientId() >= 0)
            return;
        commaFlag = IsCommaDecimalPt(MainWindow()) ? 0x800 : 0;
        RegisterClient(CLIENT_TYPE_FOLLOWS, clientProc);
    }
    // A new record of `window`'s image for `slot`; null without memory.
    Record* newRecord(int slot, HWND window) const
    {
        auto* w = new (std::nothrow) Record;
        if (w) {
            w->mainWindow = MainWindow();
            w->imageWindow = window;
            w->slot = slot;
        }
        return w;
    }
    // A record with a window ends with its window (whose end closes the
    // record): true when it has one.  An end the program brings about (the
    // image closed, the tools closed) records nothing.
    bool endWithWindow(Record& w)
    {
        if (!w.view.dialog || !IsWindow(w.view.dialog))
            return false;
        ++w.view.quiet;
        DestroyGraphWindow(w.view);
        return true;
    }
    // The tool events every such task answers alike: the image closed, the
    // program ending, the tools closed, the help context asked; false for
    // the others.
    bool answerCommonEvent(HWND window, UINT event, LPARAM lParam, int helpContext)
    {
        switch (event) {
        case TE_IMAGE_CLOSED:
            close(forWindow(window));
            return true;
        case TE_APP_EXIT:
            closeAll();
            UnregisterClient();
            return true;
        case TE_CLOSE_TOOLS:
            closeAll();
            return true;
        case TE_HELP_CONTEXT:
            pfx::AnswerHelpContext(lParam, helpContext);
            return true;
        default:
            return false;
        }
    }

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
