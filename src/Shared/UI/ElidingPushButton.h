#pragma once

#include <QPushButton>
#include <QString>

namespace Tessary {

// A push button that may be made narrower than its text: its size hint is QPushButton's, but it
// can shrink down to its symbol and an ellipsis, drawing its text elided at the end in the width
// it is given (and offering the whole text as its tooltip meanwhile). text() and the accessible
// name stay whole. For rows that share out a narrow width. GUI thread only.
class ElidingPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ElidingPushButton(QWidget *parent = nullptr);
    ElidingPushButton(const QString &text, QWidget *parent = nullptr);
    ElidingPushButton(const QIcon &icon, const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // The narrowest width that still shows the whole text (at most the size hint's width, which
    // a style may widen beyond it).
    int wholeTextWidth() const;

    // The text as drawn at the button's present width: text() itself, or elided at the end.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void allowShrinking();
    // Room the style leaves around the label, and the room of the symbol with its gap to the text.
    int labelPadding() const;
    int iconRoom() const;
    void refreshToolTip(bool elided);

    bool m_showsOwnToolTip = false;
};

} // namespace Tessary
