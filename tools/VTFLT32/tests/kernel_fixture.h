// The kernel page and editor tests' ground: the filter tool in the program
// (FilterTool) with a kernel folder of the test's own, set as the kernel
// path text, so that listing, saving and deleting touch nothing else; the
// kernel files of tests/data/kernels copied into it by name; typing into a
// cell or a numeric field as a user does.
#pragma once

#include "flt_fixture.h"

#include "ksedit.h"

#include <vtsys/harness.h>
#include <vtsys/winctrl.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace flttest {

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Types `text` into an edit field that has the focus, replacing its text.
inline void typeInto(HWND edit, const std::string& text)
{
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 0, -1);
    vtsys::harness::typeText(text);
    vtsys::harness::pumpPending();
}

// Types a number into a numeric edit control and presses Enter.
inline void typeNumber(HWND dialog, int id, int value)
{
    HWND field = GetDlgItem(dialog, id);
    ASSERT_NE(field, nullptr) << id;
    HWND inner = reinterpret_cast<HWND>(SendMessage(field, KSM_GETEDIT, 0, 0));
    ASSERT_NE(inner, nullptr) << id;
    SetFocus(inner);
    SendMessage(field, KSM_SETSEL, 0, -1);
    vtsys::harness::typeText(std::to_string(value));
    vtsys::harness::keyDown(VK_RETURN);
    vtsys::harness::keyUp(VK_RETURN);
    vtsys::harness::pumpPending();
}

inline int numberOf(HWND dialog, int id)
{
    double v = -1;
    SendDlgItemMessage(dialog, id, KSM_GETVALUE, 0, reinterpret_cast<LPARAM>(&v));
    return static_cast<int>(v);
}

inline std::string textOf(HWND window)
{
    char buffer[256] = {};
    GetWindowText(window, buffer, sizeof buffer);
    return buffer;
}

class KernelFiles : public FilterTool {
protected:
    void SetUp() override
    {
        FilterTool::SetUp();
        if (HasFatalFailure())
            return;
        char pattern[] = "/tmp/vtflt-kernels-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        setFolder(folder);
        vtsys::harness::clearBeeps();
        vtsys::harness::clearShownDialogs();
    }

    void TearDown() override
    {
        vtsys::harness::setDialogResponder(nullptr);
        if (!folder.empty()) {
            std::error_code ignored;
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
            std::filesystem::remove_all(folder, ignored);
        }
        FilterTool::TearDown();
    }

    void setFolder(const std::string& path)
    {
        flt::FilterToolState& s = state();
        std::memset(s.kernelPath, 0, sizeof s.kernelPath);
        std::memcpy(s.kernelPath, path.data(), std::min(path.size(), sizeof s.kernelPath - 1));
    }

    std::string path(const std::string& name) const { return folder + "/" + name; }

    static std::string fixture(const std::string& name)
    {
        std::string out = VTFLT32_TEST_DATA "/kernels/";
        out.append(name);
        return out;
    }

    // A kernel of tests/data/kernels copied into the test's folder.
    void copyFixture(const std::string& name, const std::string& as = {})
    {
        writeText(path(as.empty() ? name : as), readText(fixture(name)));
    }

    std::string folder;
};

} // namespace flttest
