#pragma once

#include "Shared/UI/Motion.h"

#include <QHash>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSizeF>

#include <optional>

class QPropertyAnimation;

namespace Tessary {

// Flows its children like words in a paragraph: in the order they were added, left to right,
// rows top to bottom, `spacing` apart both ways (device-independent pixels). Every child gets its
// size hint (its ideal size), never more or less; a child wider than the row stands alone on a
// row of its own. Rows start at the left edge of the contents rectangle and each is as tall as
// its tallest child, whose top edges line up. Hidden children take no place. GUI thread only.
//
// Size: the width offered (heightForWidth) is kept; the height is the sum of the row heights plus
// `spacing` between rows. The size hint is the size with no width offered: everything on one row.
//
// Placing: every placement announces the rectangles it gave the children (placed), also when
// they did not change. After animateNextPlacement the next placement moves the children that
// change place with that animation; a child is always given its final size at once, and
// placedGeometry is always the final rectangle, not the one shown during the animation.
class CaptionChipFlowLayout : public QLayout
{
    Q_OBJECT

public:
    // One row of a flow: the indices of its children, in order, with the row's width (children
    // plus the spacings between them) and its height (the tallest child).
    struct Row
    {
        QList<qsizetype> items;
        qreal width = 0;
        qreal height = 0;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit CaptionChipFlowLayout(qreal spacing = 8, QWidget *parent = nullptr);
    ~CaptionChipFlowLayout() override;

    // The rows of children with these ideal sizes. Without an available width all go on one
    // row. A child starts a new row only when the row already has one and the row's width +
    // spacing + the child's width would exceed the available width (ending exactly at it fits).
    static QList<Row> rows(const QList<QSizeF> &sizes, std::optional<qreal> availableWidth, qreal spacing);
    // The size the children of these ideal sizes take: the offered width (the widest row without
    // one) and the rows' heights with spacing between them; 0 × 0 for no children and no width.
    static QSizeF sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> availableWidth, qreal spacing);

    qreal flowSpacing() const { return m_spacing; }
    void setFlowSpacing(qreal spacing);

    // QLayout's integer spacing maps onto flowSpacing.
    int spacing() const override;
    void setSpacing(int spacing) override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    // Puts a widget that is already in the layout at another index (children flow in index order).
    void moveWidget(QWidget *widget, int index);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    // The next placement that moves a child animates it; later placements do not, unless asked
    // again.
    void animateNextPlacement(const Motion::Animation &animation);
    // The rectangle the last placement gave the widget, in the parent widget's coordinates; a
    // null rectangle for a widget not placed yet.
    QRect placedGeometry(QWidget *widget) const;

signals:
    // After every placement.
    void placed();

private:
    QList<QSizeF> idealSizes(QList<QLayoutItem *> *shown) const;
    void moveChild(QWidget *widget, const QRect &target, bool animate);

    QList<QLayoutItem *> m_items;
    qreal m_spacing = 8;
    std::optional<Motion::Animation> m_nextAnimation;
    QHash<QWidget *, QRect> m_placed;
    QHash<QWidget *, QPointer<QPropertyAnimation>> m_animations;
};

} // namespace Tessary
