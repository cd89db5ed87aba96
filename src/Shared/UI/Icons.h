#pragma once

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>

// The application's own symbols: small monochrome drawings, keyed by the symbol names the views
// use ("photo", "tag.fill", "checkmark.circle.fill", …). GUI thread only.

namespace Tessary::Icons {

// The symbol in the application palette's text colour, taken anew each time it is drawn, so it
// follows an appearance switch. The disabled mode draws the disabled text colour, the selected
// mode the highlighted text colour. Unknown names give a null icon.
QIcon icon(const QString &name);

// The symbol in one fixed colour, in every mode (for symbols on a backdrop of their own).
QIcon icon(const QString &name, const QColor &color);

// Every symbol name there is a drawing for.
QStringList names();

} // namespace Tessary::Icons
