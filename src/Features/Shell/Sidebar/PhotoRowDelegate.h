#pragma once

#include <QStyledItemDelegate>

namespace Tessary {

// Draws one row of the photo sidebar from a PhotoListModel: the include checkbox, the rounded
// thumbnail (at 0.58 opacity when excluded), the file name on one line, the size, the format and,
// for an excluded photo, "Excluded from export". Text colours are resolved against the palette of
// each paint, so rows follow a light or dark switch. The checkbox answers a click or Space only
// while the model lets inclusion change, and then only asks the model (which asks the owner); a
// click on it does not select the row. GUI thread only.
class PhotoRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int verticalPadding = 3;
    static constexpr int horizontalPadding = 8;
    static constexpr int spacing = 10;
    static constexpr int lineSpacing = 2;
    static constexpr qreal excludedOpacity = 0.58;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // Where the row's parts lie within option.rect.
    static QRect checkboxRect(const QStyleOptionViewItem &option);
    static QRect thumbnailRect(const QStyleOptionViewItem &option);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
};

} // namespace Tessary
