// The wizard frame: a modeless dialog with Back, Next, Finish and Cancel
// inside which one page at a time is shown.  The frame knows nothing of
// calibration: a page table (WizardDescriptor) says which pages there are
// and in what order, and the pages (WizardPage) decide through four
// operations whether the user may go on.
#ifndef VTCAL32_WIZARD_H
#define VTCAL32_WIZARD_H

#include "appfw/dialog.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vtcal {

class SpatialCalTask;
class CalibrationWizard;

// The frame's buttons.
inline constexpr int kWizardBack = 1700;
inline constexpr int kWizardNext = 1701;
inline constexpr int kWizardFinish = 1702;
// Commands a wizard window sends its owner: the frame when it ends (the
// owner then shows itself again); the line dialog to its page, cancelled
// or accepted.
inline constexpr int kWizardEnded = 2000;
inline constexpr int kWizardLineCancelled = 2000;
inline constexpr int kWizardLineAccepted = 2001;

// The sizes a descriptor and a page record announce; any other value makes
// the frame refuse the table.
inline constexpr int32_t kWizardDescriptorSize = 44;
inline constexpr int32_t kWizardPageRecordSize = 24;

// A page of the wizard: a child dialog with four operations beyond the
// dialog's own.
class WizardPage : public appfw::Dialog {
public:
    explicit WizardPage(const VtDlgTemplate* tmpl)
        : appfw::Dialog(tmpl)
    {
    }

    // An already made page is shown again.
    virtual void onShow() { }
    // Before going forward: false stays on the page.
    virtual bool onNext() { return true; }
    // Before finishing: false stays on the page.
    virtual bool onFinish() { return true; }
    // The frame was activated.
    virtual void onActivate() { }

    CalibrationWizard* frame() const { return m_frame; }
    // Made as a child of `frame`'s window; whether it was.
    bool createIn(CalibrationWizard& frame);

    bool onInitDialog() override;
    // Enter and Escape inside a page belong to the frame.
    void onOK() override { }
    void onCancel() override;

protected:
    CalibrationWizard* m_frame = nullptr;
};

// A page made as it is shown again: its onShow sets it up when it is made.
class ShownWhenMadePage : public WizardPage {
public:
    using WizardPage::WizardPage;

    bool onInitDialog() override
    {
        WizardPage::onInitDialog();
        onShow();
        return false;
    }
};

// One page of the table.
struct WizardPageRecord {
    int32_t size = kWizardPageRecordSize;
    int32_t templateId = 0;
    // The page is made from this template only when the id is 0.
    const VtDlgTemplate* tmpl = nullptr;
    WizardPage* page = nullptr;
    // -1: the following record (next) or the preceding one (back).
    int32_t next = -1;
    int32_t back = -1;
};

// The page table and the frame's texts.
struct WizardDescriptor {
    int32_t size = kWizardDescriptorSize;
    int32_t pageCount = 0;
    int32_t startIndex = 0;
    // String ids of the tool's texts, 0 when the text beside is used.
    int32_t titleId = 0;
    const char* titleText = nullptr;
    int32_t questionId = 0;
    const char* questionText = nullptr;
    // Where the frame keeps its placement (defaults "Wizard" and
    // "WizardPosition").
    const char* section = nullptr;
    const char* key = nullptr;
    // 1: the frame has no owner dialog and ends for the task.
    int32_t standalone = 0;
    WizardPageRecord* pages = nullptr;
};

class CalibrationWizard : public appfw::Dialog {
public:
    CalibrationWizard(SpatialCalTask& task, HWND owner);
    ~CalibrationWizard() override;

    // Copies the table and its texts and clears the created flag; false
    // (nothing taken) when the descriptor's size is not the one expected.
    bool setUp(const WizardDescriptor& descriptor);
    // Makes and shows the frame window; whether it could be made.
    bool run();

    // The current record's next (back) index: the first record of that
    // dialog id.
    void goNextToPageId(int id);
    void goBackToPageId(int id);
    // Switches at once to the first record of that dialog id.
    void jumpToPageId(int id);
    int currentPageId() const;
    // The first record of that dialog id, -1 when none.
    int indexOfPageId(int id) const;
    // The current index (the new one while a switch is in progress).
    int currentIndex() const { return m_switching ? m_switchTo : m_current; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    WizardPage* currentPage() const;
    const WizardPageRecord& record(int index) const { return m_pages[static_cast<size_t>(index)]; }
    WizardPageRecord& record(int index) { return m_pages[static_cast<size_t>(index)]; }

    void enableNext(bool on) const;
    void enableFinish(bool on) const;
    void enableBack(bool on) const;

    bool created() const { return m_created; }
    void setCreated(bool on) { m_created = on; }
    bool activeImageRoute() const { return m_activeImage; }
    void setActiveImageRoute(bool on) { m_activeImage = on; }
    const std::string& caption() const { return m_caption; }
    void setCaption(const std::string& caption);
    SpatialCalTask& task() const { return m_task; }
    // The wizard frame hidden (a page's line dialog is open) or shown.
    void showFrame(bool show) const;

    // The image window `window` is about to close: on the active-image
    // route, when it is the active image, the user is asked; No clears
    // `*allow`, Yes goes back to the first page.
    void imageClosing(HWND window, int* allow);

    // The page area in the frame's client coordinates.
    RECT pageArea() const;

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void onOK() override { }
    void onCancel() override;

protected:
    void postNcDestroy() override;

private:
    void switchTo(int index);
    void back();
    void next();
    void finish();

    SpatialCalTask& m_task;
    HWND m_ownerDialog;
    std::vector<WizardPageRecord> m_pages;
    int m_start = 0;
    int m_current = 0;
    int m_switchTo = 0;
    bool m_switching = false;
    std::string m_caption;
    std::string m_section = "Wizard";
    std::string m_key = "WizardPosition";
    std::string m_question;
    bool m_standalone = false;
    bool m_created = false;
    bool m_activeImage = false;
    bool m_ready = false;
};

// The texts of the tool's string table the wizard shows ("" for an id it
// does not know).
std::string WizardString(int id);

// The spatial calibration wizard's page table (made once and kept by the
// task); null when it cannot be made.
WizardDescriptor* SpatialWizardTable(SpatialCalTask& task);
// The table and its pages freed.
void FreeSpatialWizardTable(WizardDescriptor* table);

// The task's wizard, null when it is not running.
HWND WizardWindow(const SpatialCalTask& task);
// Closes (posts a close message to) the wizard when it runs.
void WizardClose(SpatialCalTask& task);
// The task ends: the wizard, its object and the page table go.
void WizardDestroy(SpatialCalTask& task);
// An image window is about to close (the task's may-close handling).
void WizardImageClosing(SpatialCalTask& task, HWND window, int* allow);

} // namespace vtcal

#endif // VTCAL32_WIZARD_H
