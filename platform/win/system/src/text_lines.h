// How the system layer breaks a text into the lines it draws, shared by the
// drawing of texts into device contexts and the screen backend's controls
// that paint text of their own (tooltips).
#ifndef VTSYS_TEXT_LINES_H
#define VTSYS_TEXT_LINES_H

#include "vtsys/wintypes.h"

#include <QFontMetricsF>
#include <QString>
#include <QStringList>

namespace vtsys {

// The lines of `text`: CR LF, CR and LF each end one; with `wordBreak` a
// line also breaks between words where the next word would take it past
// `width` (a word wider than that stands on a line of its own).
VTSYS_API QStringList breakTextLines(const QString& text, const QFontMetricsF& fm, qreal width, bool wordBreak);

} // namespace vtsys

#endif // VTSYS_TEXT_LINES_H
