#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

namespace Tessary {

// The picture size that an HEVC sequence parameter set codes: its fields up to the conformance
// window, read from the NAL unit as the decoder reads them (emulation-prevention bytes removed
// from the whole unit, the profile, tier and level skipped with their sub-layer parts).
struct HevcSequenceParameterSet
{
    // pic_width_in_luma_samples and pic_height_in_luma_samples: what the decoder allocates.
    qint64 codedWidth = 0;
    qint64 codedHeight = 0;
    // The conformance window in luma samples: its offsets scaled by the chroma subsampling.
    qint64 cropLeft = 0;
    qint64 cropRight = 0;
    qint64 cropTop = 0;
    qint64 cropBottom = 0;

    // The picture shown: the coded one less its conformance window; 0 or less for a damaged set.
    qint64 croppedWidth() const { return codedWidth - cropLeft - cropRight; }
    qint64 croppedHeight() const { return codedHeight - cropTop - cropBottom; }

    // Whether the unit's header names a sequence parameter set (NAL unit type 33).
    static bool isSequenceParameterSet(QByteArrayView nalUnit);

    // nullopt when the unit is no sequence parameter set, when it ends before its conformance
    // window, or when a field is out of range (an exp-Golomb code of more than 32 bits, a chroma
    // format above 3).
    static std::optional<HevcSequenceParameterSet> parse(QByteArrayView nalUnit);
};

} // namespace Tessary
