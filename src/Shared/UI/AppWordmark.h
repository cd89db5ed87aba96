#pragma once

#include <QLabel>
#include <QVariant>

namespace Tessary {

// The application's name as the header at the leading end of the main window's toolbar: plain
// text in TypeScale::panelTitle, the palette's own text colour, 8 px of room at either side, and
// a heading for assistive technologies. GUI thread only.
class AppWordmark : public QLabel
{
    Q_OBJECT

public:
    explicit AppWordmark(QWidget *parent = nullptr);

    // The name to show: the application's display name, else its name, else "Kelvra". A value
    // that is not text counts as absent; an empty text is shown as it is.
    static QString name(const QVariant &displayName, const QVariant &applicationName);
    // The same for this process (QGuiApplication's display name and name; "Kelvra" without an
    // application object).
    static QString name();

protected:
    bool event(QEvent *event) override;
};

} // namespace Tessary
