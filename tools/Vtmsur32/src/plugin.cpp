// The measurement tool's frame on the kit: the tool object and its task,
// which keeps the measurement document of every image, the hidden state of
// the tool window with the options of section "Measurements", and the
// client procedure through which the tool follows the program's events.
#include "distance.h"
#include "meas.h"
#include "measdialog.h"
#include "meastools.h"
#include "optionspage.h"

#include "opxcal.h"
#include "vtproto/appmsg.h"
#include "vtproto/toolproto.h"
#include "vtutil/settings.h"

#include <vtsys/winuser.h>

#include <cstring>
#include <new>
#include <vector>

// Declared ahead because the task's constructor registers it; the macro at the end of the file
// supplies the body.
PFX_DECLARE_CLIENT_PROC(MeasurementClientProc);

namespace vtmsur {

namespace {

// The tool's settings section, open while the store lives.
class Store : public PageStore {
public:
    explicit Store(HWND mainWindow)
        : m_settings(mainWindow, kSection)
    {
    }

    int getInt(const char* key, int fallback) const override { return m_settings.GetInt(key, fallback); }
    double getDouble(const char* key, double fallback) const override { return m_settings.GetDouble(key, fallback); }
    void setInt(const char* key, int value) override { m_settings.SetInt(key, value); }
    void setDouble(const char* key, double value) override { m_settings.SetDouble(key, value); }
    // A longer value does not fit and is not taken for one of the size wanted.
    bool getBinary(const char* key, void* buffer, size_t size) const override
    {
        // True only for an exact fit: 12 stored bytes where 16 are wanted give false. Callers must
        // go by the result and not by what the buffer holds.
        return m_settings.GetBinary(key, buffer, static_cast<DWORD>(size)) == size;
    }
    void setBinary(const char* key, const void* bytes, size_t size) override
    {
        m_settings.SetBinary(key, bytes, static_cast<DWORD>(size));
    }

private:
    CkSetting m_settings;
};

} // namespace

// Null when memory runs out, so the result must be checked before use.
std::unique_ptr<PageStore> OpenPageStore(HWND mainWindow)
{
    return std::unique_ptr<PageStore>(new (std::nothrow) Store(mainWindow));
}

void LoadToolOptions(HWND mainWindow, MeasurementOptions& options)
{
    const Store store(mainWindow);
    options = LoadOptions(store);
}

void SaveToolOptions(HWND mainWindow, const MeasurementOptions& options, bool optionsPageMade)
{
    Store store(mainWindow);
    SaveOptions(options, store);
    SaveDisplayOptions(options, store, optionsPageMade);
}

// Points that belong to a fit or a perpendicular are listed only when asked for; every other kind
// is listed in either case.
bool ListedFeature(const MeasurementFeature& f, bool showFitPoints)
{
    return showFitPoints || (f.kind != kKindBestFitPoint && f.kind != kKindPerpPoint);
}

MeasurementTool::~MeasurementTool()
{
    DropDistanceTask();
    dropTask();
}

MeasurementTool& tool()
{
    return pfx::The<MeasurementTool>();
}

// ---- The task ----------------------------------------------------------------------------

MeasurementTask::MeasurementTask(HWND mainWindow)
    : CkPluginTask(mainWindow, kSection)
{
    // Events can arrive from here until UnregisterClient in the destructor.
    RegisterClient(CLIENT_TYPE_FOLLOWS, &MeasurementClientProc);
}

MeasurementTask::~MeasurementTask()
{
    // Overlays go first, while the documents they are looked up with still exist, and dropState
    // then saves the settings and closes the window.
    DropAllOverlays(*this);
    dropState();
    UnregisterClient();
}

BOOL MeasurementTask::OnShowTaskDlg(BOOL show)
{
    if (!show) {
        // The tool is put away: no tool, nothing selected, the window gone.
        if (m_state) {
            ResetTool(*this);
            // Recorded before dropState: the macro mark lives in the state, and without it
            // RecordsStatements could not tell that a macro command is hiding the tool.
            RecordStatement(*this, "VtMeasShow(MEASSHOW_HIDE)");
            ClosePrompt(*this);
            if (CkGraphOverlay* ov = ActiveOverlay(*this, false)) {
                // Walks a copy of the selection, because Deselect changes the overlay's own list
                // during the loop.
                for (CkGraphObj* o : std::vector<CkGraphObj*>(ov->GetSelList()))
                    ov->Deselect(o);
                ov->SetToolUnknown();
            }
        }
        // Hiding writes the options to the settings and frees the state; the next showing loads
        // them again.
        dropState();
        return TRUE;
    }
    ToolState* s = state(true);
    if (!s)
        return FALSE;
    // The layout is set only while there is no window, so showing a tool that is already open
    // leaves its layout alone.
    if (!WindowOf(*this) && HintsWantBasic(*this))
        s->layout = 0;
    MeasurementDialog* window = MakeWindow(*this);
    if (!window)
        return FALSE;
    window->Show(true);
    return TRUE;
}

// Can return null even with `create`, when memory runs out, so callers check it. Loading happens
// once, when the state is made; later calls return the same object.
ToolState* MeasurementTask::state(bool create)
{
    if (!m_state && create) {
        m_state.reset(new (std::nothrow) ToolState);
        if (m_state) {
            LoadToolOptions(MainWindow(), m_state->options);
            // Documents can be older than the state, as an overlay may create them before it. They
            // were made without options in documentFor and get them here.
            for (const auto& [image, document] : m_documents)
                GiveDocumentOptions(m_state->options, *document);
            m_state->window.reset(new (std::nothrow) WindowParts(*this));
            LoadWindowSettings(*this, *m_state);
        }
    }
    return m_state.get();
}

// Does nothing the second time, so the destructor may call it after the tool was hidden. Options
// are written before the window is destroyed, and the state is freed last because the window's
// settings are still read from it.
void MeasurementTask::dropState()
{
    if (!m_state)
        return;
    SaveToolOptions(MainWindow(), m_state->options, m_state->optionsPageMade);
    // The window goes first: its pages write their settings while the
    // state is there.
    DestroyWindow(*this);
    SaveWindowSettings(*this);
    m_state.reset();
}

// Runs each time documentFor hands out a document, so the costly part is done only on a
// difference. The handle is compared as well: switching to another calibration of equal scale,
// origin, angle and unit still counts as a change.
void MeasurementTask::refreshCalibration(MeasurementDocument& d) const
{
    const Calibration now = CalibrationOf(d.image >= 0 ? OpxCalGetSpatial(d.image) : nullptr);
    const Calibration& was = d.GetCalibration();
    if (now.scaleX != was.scaleX || now.scaleY != was.scaleY || now.originX != was.originX || now.originY != was.originY
        || now.angle != was.angle || now.unit != was.unit || now.handle != was.handle) {
        // The new calibration must be in place before the features are recalculated, and the
        // statistics are taken from the recalculated values. `was` refers into the document and is
        // not read after this point.
        d.SetCalibration(now);
        d.RecalculateAll(true);
        d.ComputeStatistics();
    }
}

// A plain lookup: unlike documentFor it neither creates the document nor refreshes its
// calibration.
MeasurementDocument* MeasurementTask::documentOf(CORIMG image) const
{
    const auto it = m_documents.find(image);
    return it != m_documents.end() ? it->second.get() : nullptr;
}

MeasurementDocument* MeasurementTask::activeDocument(bool create)
{
    return documentFor(pfx::ActiveImage(MainWindow()), create);
}

MeasurementDocument* MeasurementTask::documentFor(CORIMG image, bool create)
{
    if (image < 0)
        return nullptr;
    MeasurementDocument* d = documentOf(image);
    if (!d && create) {
        auto made = std::unique_ptr<MeasurementDocument>(new (std::nothrow) MeasurementDocument);
        if (!made)
            return nullptr;
        made->image = image;
        // Without a state there are no options to give yet; state() hands them over when it is
        // created.
        if (m_state)
            GiveDocumentOptions(m_state->options, *made);
        d = made.get();
        m_documents[image] = std::move(made);
    }
    if (d)
        refreshCalibration(*d);
    return d;
}

void MeasurementTask::forgetImage(CORIMG image)
{
    const auto it = m_documents.find(image);
    if (it == m_documents.end())
        return;
    // Rows hold plain pointers to documents, so those of this document are removed before it is
    // destroyed.
    std::erase_if(rows, [&](const MeasurementRow& r) { return r.document == it->second.get(); });
    m_documents.erase(it);
}

void MeasurementTask::forgetAllImages()
{
    // Rows before documents, for the same reason as in forgetImage.
    rows.clear();
    m_documents.clear();
}

int MeasurementTask::ClientProc(HWND window, int slot, int flag, UINT event, WPARAM wParam, LPARAM lParam)
{
    // A key the image window has already passed on is told after the fact.
    if (event == WM_KEYDOWN && flag == 1)
        return 0;
    return RouteEvent(*this, window, slot, flag, event, wParam, lParam);
}

// ---- The tool ----------------------------------------------------------------------------

int MeasurementTool::menu(const pfx::MenuCall& call)
{
    // Comes first, as the version request below is made through the tool it sets up.
    Enter(call.mainWindow, call.progress);
    const LRESULT version = request(REQ_INTERFACE_VERSION, TOOL_INTERFACE_VERSION);
    // Only the answers 41 and 15 are accepted; with any other the tool shows a message and opens
    // nothing.
    if (version != 41 && version != 15) {
        pfx::Message(call.mainWindow, call.mainWindow, "ﾏﾆｭｱﾙ測定", "この図形は当ｱﾌﾟﾘｹｰｼｮﾝでは使用できません",
            MB_OK | MB_ICONEXCLAMATION);
        return -1;
    }
    // Code 2 opens the distance tool and code 1 the measurement tool; every other code is answered
    // with -1.
    if (call.code == 2) {
        // The distance tool, the library's second task.
        DistanceTask* d = TheDistanceTask(true);
        if (!d)
            return -1;
        return d->OnShowTaskDlg(TRUE) ? 0 : -1;
    }
    if (call.code != 1)
        return -1;
    MeasurementTask* t = task(true);
    if (!t)
        return -1;
    registerCollector();
    t->OnShowTaskDlg(TRUE);
    return 0;
}

} // namespace vtmsur

// These stand outside the namespace, like the declaration of MeasurementClientProc near the top.
PFX_INTERFACE_FUNCTION(vtmsur::MeasurementTool)
PFX_CLIENT_PROC(MeasurementClientProc, vtmsur::MeasurementTool)
