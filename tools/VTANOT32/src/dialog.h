// The annotation tool window: a small floating window with the drawing
// toolbar and the show and keep-text check boxes, and the image windows'
// context menu with its edit commands.
#ifndef VTANOT32_DIALOG_H
#define VTANOT32_DIALOG_H

#include "kspfx/kspfx.h"

namespace annot {

class CAnnotTask;

// The controls of the window.
enum : int {
    kDialogTemplate = 101,
    kToolbarPlace = 1001,
    kShowBox = 1002,
    kKeepTextBox = 1003,
};

class CDlgAnnotation : public CkTaskDlg {
public:
    CDlgAnnotation(CAnnotTask& task, HWND parent);

    bool onInitDialog() override;
    void onOK() override { }
    void onCancel() override;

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

protected:
    void OnDestroy() override;

private:
    CAnnotTask& m_task;
    int m_toolbarId = 0;
    bool m_showState = true;
    bool m_keepText = false;
};

// The context menu of image window `window` (right button released with
// an annotation tool active); 1 when it was shown.
int AnnotContextMenu(CAnnotTask& task, HWND window);
// An edit command of the context menu (33201-33209); 1 when it was one.
int AnnotEditCommand(CAnnotTask& task, int command);

} // namespace annot

#endif // VTANOT32_DIALOG_H
