// The application framework in one include.
#ifndef APPFW_APPFW_H
#define APPFW_APPFW_H

#include "appfw/app.h"
#include "appfw/bars.h"
#include "appfw/dialog.h"
#include "appfw/doc.h"
#include "appfw/frame.h"
#include "appfw/mdi.h"
#include "appfw/window.h"

#endif // APPFW_APPFW_H
