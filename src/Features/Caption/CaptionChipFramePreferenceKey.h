#pragma once

#include <QHash>
#include <QRectF>
#include <QUuid>

namespace Tessary {

// How the chips of one chip area report their frames to the caption template builder: every chip
// reports a one-entry map from its segment's identity to its frame in the chip area's
// coordinates, and the builder merges the reports of all chips into one map.
struct CaptionChipFramePreferenceKey
{
    using Value = QHash<QUuid, QRectF>;

    // The empty map.
    static Value defaultValue() { return {}; }

    // Merges `next` into `value`: entries of both are kept; where both hold an identity, the
    // rectangle of `next` wins.
    static void reduce(Value &value, const Value &next);
};

} // namespace Tessary
