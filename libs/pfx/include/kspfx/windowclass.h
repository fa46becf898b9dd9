// A window class of a tool library: registered the first time a window of
// it is made, and unregistered when the library is unloaded, since its
// procedure is the library's code.  A class of the same name left by an
// earlier load of the library (its procedure in code that is gone) is
// replaced.  Header only.
#ifndef KSPFX_WINDOWCLASS_H
#define KSPFX_WINDOWCLASS_H

#include <vtsys/winuser.h>

namespace pfx {

class WindowClass {
public:
    // `name` and the procedure of the class; `windowBytes` extra bytes a
    // window (cbWndExtra); `instance` the module it is registered for.
    WindowClass(const char* name, WNDPROC procedure, int windowBytes = 0, HINSTANCE instance = nullptr)
        : m_name(name)
        , m_procedure(procedure)
        , m_windowBytes(windowBytes)
        , m_instance(instance)
    {
    }
    ~WindowClass()
    {
        if (m_registered)
            UnregisterClass(m_name, nullptr);
    }
    WindowClass(const WindowClass&) = delete;
    WindowClass& operator=(const WindowClass&) = delete;

    // Registers the class unless this object already did; whether it is
    // registered.
    bool ensure()
    {
        if (m_registered)
            return true;
        WNDCLASS existing {};
        if (GetClassInfo(nullptr, m_name, &existing) && existing.lpfnWndProc != m_procedure)
            UnregisterClass(m_name, nullptr);
        WNDCLASS wc {};
        wc.lpfnWndProc = m_procedure;
        wc.cbWndExtra = m_windowBytes;
        wc.hInstance = m_instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = m_name;
        m_registered = RegisterClass(&wc) != 0;
        return m_registered;
    }

private:
    const char* m_name;
    WNDPROC m_procedure;
    int m_windowBytes;
    HINSTANCE m_instance;
    bool m_registered = false;
};

} // namespace pfx

#endif // KSPFX_WINDOWCLASS_H
