#pragma once

#include <QByteArrayView>
#include <QList>

#include <optional>

namespace Tessary {

// The HEVC decoder configuration of an image item (the payload of its 'hvcC' property): the
// parameter-set NAL units handed to the decoder ahead of the item's data, and the size of the
// length fields that precede each NAL unit in that data. Views point into the payload's bytes.
struct HevcConfiguration
{
    int lengthSize = 4; // bytes: 1, 2, 3 or 4 as declared
    QList<QByteArrayView> nalUnits; // of every array, in order, whatever type the array names

    // nullopt when the payload ends before its arrays do.
    static std::optional<HevcConfiguration> parse(QByteArrayView payload);
};

} // namespace Tessary
