// What the tools' dialog tests type as the user does: text into a numeric
// edit of a dialog, then Enter.
#pragma once

#include "ksedit.h"

#include <vtsys/harness.h>
#include <vtsys/winuser.h>

#include <gtest/gtest.h>

#include <string>

namespace tooltest {

// `text` typed into the numeric edit `id` of the dialog over what it
// shows, and Enter pressed.
inline void typeInto(HWND dialog, int id, const std::string& text)
{
    HWND field = GetDlgItem(dialog, id);
    ASSERT_NE(field, nullptr);
    HWND inner = reinterpret_cast<HWND>(SendMessage(field, KSM_GETEDIT, 0, 0));
    ASSERT_NE(inner, nullptr);
    SetFocus(inner);
    SendMessage(field, KSM_SETSEL, 0, -1);
    vtsys::harness::typeText(text);
    vtsys::harness::keyDown(VK_RETURN);
    vtsys::harness::keyUp(VK_RETURN);
    vtsys::harness::pumpPending();
}

} // namespace tooltest
