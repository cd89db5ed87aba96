#pragma once

#include <QLayout>
#include <QList>

namespace Tessary {

// A row of buttons centred in its width, the platform's horizontal spacing apart (not a parent
// layout's). Each takes its size hint while the row has room. A row too narrow for that shares
// its width out: first each button gives up, in proportion, what it has beyond the width that
// shows its whole text (ElidingPushButton::wholeTextWidth; the size hint for other widgets), so
// that no text is cut while it need not be; then all shrink alike, none below its minimum size,
// and the texts are elided. Below the sum of the minimums they overflow. Each button keeps the
// height of its size hint, centred in the row. Hidden items take no place. GUI thread only.
class ButtonRowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit ButtonRowLayout(QWidget *parent = nullptr);
    ~ButtonRowLayout() override;

    // The widths of one item: its size hint, the width that shows it whole, its minimum.
    struct Widths
    {
        int hint = 0;
        int whole = 0;
        int minimum = 0;
    };
    // The width each item gets when `available` is left after the spacings, by the rules above.
    static QList<int> sharedWidths(const QList<Widths> &items, int available);

    // The spacing between the buttons: the style's horizontal spacing.
    int buttonSpacing() const;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QLayoutItem *> shownItems() const;
    static Widths widthsOf(QLayoutItem *item);
    QSize sumOf(int Widths::*width) const;

    QList<QLayoutItem *> m_items;
};

} // namespace Tessary
