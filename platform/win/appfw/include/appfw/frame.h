// Frame windows: the plain frame, the MDI frame with its client window and
// control bars, and the MDI child frame that holds one view.
#ifndef APPFW_FRAME_H
#define APPFW_FRAME_H

#include "appfw/mdi.h"
#include "appfw/window.h"

#include <functional>
#include <string>
#include <vector>

namespace appfw {

class ControlBar;
class StatusBar;
class Document;
class View;
class MultiDocTemplate;

// What a new frame needs to build its view: passed as the creation
// parameter of frames made by a document template.
struct CreateContext {
    std::function<View*()> newView; // makes the (heap) view object
    Document* currentDoc = nullptr;
    MultiDocTemplate* newDocTemplate = nullptr;
};

// One accelerator: key with modifier flags (FCONTROL, FSHIFT, FALT) -> command.
struct Accelerator {
    BYTE flags = 0;
    WORD key = 0;
    WORD cmd = 0;
};
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

class VTSYS_API FrameWnd : public Window {
public:
    FrameWnd();
    ~FrameWnd() override;

    // Creates the frame.  The title is string resource `resourceId` of the
    // application (the part before the first '\n') when it exists, else the
    // application name.  Style FWS_ADDTOTITLE adds the active document's
    // title to the frame's caption.
    virtual bool loadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
        Window* parent = nullptr, CreateContext* context = nullptr);
    bool createFrame(const std::string& title, DWORD style, const RECT* rect = nullptr, HWND parent = nullptr,
        HMENU menu = nullptr, CreateContext* context = nullptr);

    // The frame's own caption text (without the document part).
    const std::string& title() const { return m_title; }
    void setTitle(const std::string& title) { m_title = title; }
    virtual void onUpdateFrameTitle(bool addToTitle);

    // Control bars placed by recalcLayout, in the order added (the status
    // bar is normally added first so that it takes the bottom row).
    void addControlBar(ControlBar* bar);
    void removeControlBar(ControlBar* bar);
    const std::vector<ControlBar*>& controlBars() const { return m_bars; }
    ControlBar* controlBar(UINT id) const;
    StatusBar* statusBar() const; // the first status bar among the bars
    void showControlBar(ControlBar* bar, bool show, bool delay = false);
    // Toggles the visibility of the bar with that id; false without one.
    bool onBarCheck(UINT barId);
    // Docking sides allowed (CBRS_ALIGN_ flags) and docking of a bar.
    void enableDocking(DWORD sides) { m_dockSides = sides; }
    DWORD dockingSides() const { return m_dockSides; }
    void dockControlBar(ControlBar* bar, DWORD side = 0);
    // Bars' visibility, side, order and floating place under
    // "<section>-Summary" and "<section>-Bar<n>" in the application's profile.
    void saveBarState(const std::string& section) const;
    void loadBarState(const std::string& section);

    // Places the visible docked bars along the edges (in the order added)
    // and gives the rest of the client area to the client window (the MDI
    // client or the view).
    virtual void recalcLayout(bool notify = true);
    RECT clientAreaRect() const { return m_clientArea; }

    void setMessageText(const std::string& text);

    virtual View* activeView() const;
    virtual Document* activeDocument() const;
    virtual FrameWnd* activeFrame() { return this; }
    void setActiveView(View* view, bool notify = true);
    // Runs onInitialUpdate of the views and shows the frame.
    virtual void initialUpdateFrame(Document* doc, bool makeVisible);
    // Called from the application's idle processing.
    virtual void onIdleUpdate() { }

    void setAccelerators(std::vector<Accelerator> table) { m_accelerators = std::move(table); }
    bool translateAccelerator(const MSG* msg) const;
    // Destroys this frame (MDI children through their client).
    virtual void destroyFrame();
    // Shows the frame and brings it to the front (MDI children: activates).
    virtual void activateFrame(int cmdShow = -1);

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool preTranslateMessage(MSG* msg) override;
    // Routes a command to the active view, its document, then the frame's
    // own commands (bar toggles).
    bool onCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    virtual bool onCreateClient(const CREATESTRUCT& cs, CreateContext* context);
    // WM_CLOSE: asks the document, closes it with its last frame, or
    // destroys the frame (the main frame closes all documents first).
    virtual void onClose();
    virtual CreateContext* contextFromCreate(const CREATESTRUCT& cs) const;
    bool routeToView(WPARAM wParam, LPARAM lParam);
    bool frameCommand(UINT id);
    View* createView(CreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    // The window that takes the space left by the bars.
    virtual HWND layoutClientWindow() const;
    void postNcDestroy() override;

    std::string m_title;
    std::vector<ControlBar*> m_bars;
    DWORD m_dockSides = 0;
    RECT m_clientArea {0, 0, 0, 0};
    View* m_activeView = nullptr;
    std::vector<Accelerator> m_accelerators;
    bool m_inLayout = false;
};

class MdiChildWnd;

class VTSYS_API MdiFrameWnd : public FrameWnd {
public:
    MdiFrameWnd();

    HWND mdiClient() const { return m_mdiClient; }
    // The Window popup that lists the children (set before loadFrame or by
    // mdiSetMenu); children get ids from AFX_IDW_MDI_FIRST_CHILD.
    void setWindowMenu(HMENU menu) { m_windowMenu = menu; }
    HMENU windowMenu() const { return m_windowMenu; }

    MdiChildWnd* mdiGetActive(bool* maximized = nullptr) const;
    HWND mdiGetActiveHwnd(bool* maximized = nullptr) const;
    void mdiActivate(HWND child);
    void mdiNext(bool previous = false);
    void mdiTile(UINT how = MDITILE_VERTICAL);
    void mdiCascade();
    void mdiIconArrange();
    void mdiMaximize(HWND child);
    void mdiRestore(HWND child);
    // Sets the frame menu and the window menu (either may be null: kept);
    // returns the previous frame menu.
    HMENU mdiSetMenu(HMENU frameMenu, HMENU windowMenu);

    View* activeView() const override;
    Document* activeDocument() const override;
    FrameWnd* activeFrame() override;

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    bool preTranslateMessage(MSG* msg) override;
    bool onCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    bool onCreateClient(const CREATESTRUCT& cs, CreateContext* context) override;
    HWND layoutClientWindow() const override { return m_mdiClient; }
    LRESULT defWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    HWND m_mdiClient = nullptr;
    HMENU m_windowMenu = nullptr;
};

class VTSYS_API MdiChildWnd : public FrameWnd {
public:
    MdiChildWnd();

    // Creates the child in the frame's MDI client (WM_MDICREATE).  The
    // context builds the view.  Without a rectangle the client places it.
    bool loadFrame(UINT resourceId, DWORD style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
        Window* parent = nullptr, CreateContext* context = nullptr) override;
    bool createChild(
        const std::string& title, DWORD style, const RECT* rect, MdiFrameWnd* parent, CreateContext* context = nullptr);

    MdiFrameWnd* mdiFrame() const;
    void mdiDestroy();
    void destroyFrame() override;
    void activateFrame(int cmdShow = -1) override;
    void mdiActivate();
    void mdiMaximize();
    void mdiRestore();

    View* activeView() const override;
    Document* activeDocument() const override;
    void onUpdateFrameTitle(bool addToTitle) override;
    // Called when the child gains or loses MDI activation: the program uses
    // it to switch the frame menu; the default does nothing.
    virtual void onUpdateFrameMenu(bool activate, HWND activateWnd, HMENU menuAlt);

    LRESULT windowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    HWND layoutClientWindow() const override;
    CreateContext* contextFromCreate(const CREATESTRUCT& cs) const override;
    LRESULT defWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
};

// Control bar alignment (CBRS_ALIGN_*) as the bars and docking use it.
constexpr DWORD CBRS_ALIGN_LEFT = 0x1000;
constexpr DWORD CBRS_ALIGN_TOP = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x4000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;
constexpr DWORD CBRS_LEFT = CBRS_ALIGN_LEFT;
constexpr DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT;

} // namespace appfw

#endif // APPFW_FRAME_H
