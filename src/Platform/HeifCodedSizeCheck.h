#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace Tessary::HeifCodedSizeCheck {

// The largest size any single picture or canvas may declare.
struct Limits
{
    qint64 maximumSide = 0;
    qint64 maximumArea = 0;
};

enum class Outcome {
    fits, // every picture decoded for the primary image fits what the file declares for it
    largerThanDeclared, // a stream codes, or a derived image's inputs cover, more than declared
    beyondLimits, // an image the decode uses declares a size beyond the limits
    unsupportedCoding, // an image the decode uses is coded other than by HEVC
    unreadable, // the boxes or a parameter set cannot be read, or a size is missing or contradictory
};

// Whether decoding the primary image of the HEIF file `file` (the whole file) would make the
// decoder allocate no more than the file declares. libheif checks its limits against the sizes
// the container declares ('ispe') alone, while the HEVC decoder allocates what the stream's
// sequence parameter sets code, so a file of a few hundred bytes can take gigabytes. Checked here,
// from the bytes alone and before anything is decoded, for every image that decoding the primary
// image decodes: the primary image, the tiles of a grid, the input of an identity or overlay
// image, and their alpha images, each
// - declaring a size of at least 1 × 1 within `limits` (its 'ispe');
// - if HEVC-coded ('hvc1'): coding, in every sequence parameter set of its 'hvcC' and of its
//   data, a picture that after its conformance window is no larger than declared, and before it
//   no larger than the declared size rounded up to whole 64-sample coding blocks (a stream pads to
//   whole blocks and crops them away; a window that crops more is no padding);
// - if a grid: an output size no larger than declared, as many tiles as rows × columns, all of
//   one declared size, that cover the output with less than a tile to spare in each direction;
// - if an identity image: an input no larger than declared; if an overlay: a canvas no larger
//   than declared.
// For an image turned by 90° or 270° ('irot') the declared size holds either way round: libheif
// 1.15 writes such images' 'ispe' as shown rather than as coded. An image of another coding (AV1,
// JPEG, uncompressed, …) is unsupportedCoding. Anything that
// cannot be read where a lenient reader might still find a picture is unreadable, never a pass.
// Any thread.
Outcome check(QByteArrayView file, Limits limits);

} // namespace Tessary::HeifCodedSizeCheck
