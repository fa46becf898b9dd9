// A main frame with one image window that takes application requests as
// the tools send them: MSG_APP_REQUEST to the frame, the argument a value
// or a record's address.
#pragma once

#include "aoiundo_fixture.h"

#include "vtproto/appmsg.h"

class ImageWindowRequestFixture : public ImageWindowFixture {
protected:
    LRESULT send(WPARAM code, LPARAM lParam = 0) { return SendMessage(frame, MSG_APP_REQUEST, code, lParam); }
    template<typename T> LRESULT send(WPARAM code, T* record) { return send(code, reinterpret_cast<LPARAM>(record)); }
};
