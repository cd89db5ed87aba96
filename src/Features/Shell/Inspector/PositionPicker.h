#pragma once

#include "Models/CaptionPosition.h"

#include <QComboBox>
#include <QString>

#include <optional>

namespace Tessary {

// The pop-up menu of an "Anchor" row (the caption's and the logo's): a section "On Image" with
// the nine image positions and a section "In Frame" with the six border positions, each in
// declaration order and titled without its "Image · " or "Border · " prefix, so that two items
// read "Top Left". The section headers cannot be chosen. Items are told apart by their data (the
// position), never by their title.
//
// setPosition shows a position without reporting it; choosing an item reports the full position
// through positionChosen. The accessible name is the row's label, which the row may hide. At
// most 160 wide. GUI thread only.
class PositionPicker : public QComboBox
{
    Q_OBJECT

public:
    static constexpr int maximumWidth = 160;

    explicit PositionPicker(const QString &label, QWidget *parent = nullptr);

    void setPosition(CaptionPosition position);
    std::optional<CaptionPosition> position() const;

    // The model row of a position's item (section headers count as rows).
    int rowOf(CaptionPosition position) const;

    // The item's title: the position's place within its band ("Top Left"), displayName.
    static QString itemTitle(CaptionPosition position);

signals:
    void positionChosen(Tessary::CaptionPosition position);
};

} // namespace Tessary
