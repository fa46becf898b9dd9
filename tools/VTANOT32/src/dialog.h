// The annotation tool window: a small floating window with the tool bar of
// the drawing tools and edit commands, and two check boxes (show the
// annotations, keep the last text).
#ifndef VTANOT32_DIALOG_H
#define VTANOT32_DIALOG_H

#include "kspfx/buttonbar.h"
#include "kspfx/kspfx.h"

class CkGraphOverlay;

namespace annot {

class CAnnotTask;

// The template, tool bar and controls of the window.
enum : int {
    kDialogTemplate = 101,
    kToolbarResource = 102,
    kToolbarPlace = 1001,
    kShowBox = 1002,
    kKeepTextBox = 1003,
};

// Commands of the tool bar.
enum : UINT {
    ID_TOOL_SELECT = 33001,
    ID_TOOL_LINE = 33002,
    ID_TOOL_RECT = 33003,
    ID_TOOL_ROUNDRECT = 33004,
    ID_TOOL_ELLIPSE = 33005,
    ID_TOOL_POLY = 33006,
    ID_TOOL_TEXT = 33007,
    ID_BURN = 33008,
    ID_BAR_CUT = 33020,
    ID_BAR_COPY = 33021,
    ID_BAR_PASTE = 33022,
    ID_BAR_DELETE = 33023,
    ID_SELECT_ALL = 34007,
    ID_DELETE_ALL = 34008,
};

class CDlgAnnotation : public CkTaskDlg {
public:
    CDlgAnnotation(CAnnotTask& task, HWND parent);

    bool onInitDialog() override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;
    void onOK() override { }
    // Escape or the close box: the selection and the tool given up, the
    // window destroyed (the task makes a new one at its next need).
    void onCancel() override;
    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    void show();
    void hide();
    bool visible() const;
    // The toolbar's buttons checked and enabled as the tools and the
    // active image's overlay allow.
    void updateToolbar();
    // The show check box set to `show` (unless the change came from it).
    void setShowState(bool show, bool fromCheckBox);
    bool showState() const { return m_showState; }
    bool keepText() const { return m_keepText; }
    // The toolbar id of the annotation overlays (0 until learnt).
    int toolbarId() const { return m_toolbarId; }
    HWND toolbar() const { return m_toolbar.hwnd(); }

protected:
    void OnDestroy() override;

private:
    void layOut();
    CkGraphOverlay* activeOverlay(bool create);
    void learnToolbarId(CkGraphOverlay* overlay);
    void toggleTool(UINT command);
    void showClicked();
    void keepTextClicked();
    void selectAll();
    void deleteAll();

    CAnnotTask& m_task;
    pfx::ButtonBar m_toolbar;
    int m_toolbarId = 0;
    bool m_showState = true;
    bool m_keepText = false;
};

// The context menu of image window `window` (right button released with
// an annotation tool active); 1 when it was shown.
int AnnotContextMenu(CAnnotTask& task, HWND window);
// An edit command of the context menu (33201-33209) on the active image's
// overlay, made when missing; 1 when it was one.
int AnnotEditCommand(CAnnotTask& task, int command);

} // namespace annot

#endif // VTANOT32_DIALOG_H
