/*
 * Fills a combo box with two titled groups of positions and ties each selectable row to its
 * position through the integer stored under Qt::UserRole. Lookups, reads and the report of a
 * user's choice go through that stored value, so neither titles nor row numbers carry meaning. A
 * header row holds no such value, which is how the code tells it from a position.
 */
#include "Features/Shell/Inspector/PositionPicker.h"

#include <QStandardItemModel>

namespace Tessary {

namespace {

QStandardItem *sectionHeader(const QString &title)
{
    auto *item = new QStandardItem(title);
    // Neither chosen by a click nor reached by the arrow keys.
    item->setFlags(Qt::NoItemFlags);
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    return item;
}

} // namespace

PositionPicker::PositionPicker(const QString &label, QWidget *parent)
    : QComboBox(parent)
{
    setAccessibleName(label);
    setMaximumWidth(maximumWidth);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto *model = new QStandardItemModel(this);
    const auto addSection = [model](const QString &title, bool inBorder) {
        model->appendRow(sectionHeader(title));
        for (CaptionPosition position : allCaptionPositions()) {
            if (isInBorder(position) != inBorder)
                continue;
            auto *item = new QStandardItem(itemTitle(position));
            item->setData(static_cast<int>(position), Qt::UserRole);
            model->appendRow(item);
        }
    };
    addSection(tr("On Image"), false);
    addSection(tr("In Frame"), true);
    setModel(model);
    // setModel makes the first enabled row current, so this clears it again: position() returns
    // nullopt until setPosition or the user picks a row.
    setCurrentIndex(-1);
    // activated fires for the user's choices only, not for setCurrentIndex.
    connect(this, &QComboBox::activated, this, [this](int row) {
        const QVariant tag = itemData(row, Qt::UserRole);
        if (tag.isValid())
            emit positionChosen(static_cast<CaptionPosition>(tag.toInt()));
    });
}

int PositionPicker::rowOf(CaptionPosition position) const
{
    return findData(static_cast<int>(position), Qt::UserRole);
}

void PositionPicker::setPosition(CaptionPosition position)
{
    // Keeps currentIndexChanged from reaching listeners; a position without a row gives -1 and
    // clears the selection.
    const QSignalBlocker blocker(this);
    setCurrentIndex(rowOf(position));
}

std::optional<CaptionPosition> PositionPicker::position() const
{
    const QVariant tag = currentData(Qt::UserRole);
    if (!tag.isValid())
        return std::nullopt;
    return static_cast<CaptionPosition>(tag.toInt());
}

QString PositionPicker::itemTitle(CaptionPosition position)
{
    return displayName(position);
}

} // namespace Tessary
