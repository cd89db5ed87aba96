#pragma once

#include "Platform/EmbeddedMetadata.h"
#include "Platform/HeifCodedSizeCheck.h"
#include "Platform/ImageFileDecoder.h"
#include "Platform/ImageFileFormat.h"
#include "Platform/ImageProperties.h"
#include "Platform/ImageTypeIdentifier.h"
#include "Platform/PixelImage.h"
#include "Platform/StreamedDecode.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace Tessary {

// An image file opened for reading: its type recognised from its content, its properties and
// XMP values, and decodes of its first image (the primary image of a HEIF file). A file of a
// decoded type is read whole into memory once, when the source is created; its properties,
// metadata and every decode come from those bytes. No pixels are cached. Files of the decoded
// formats of the format table (JPEG, PNG, TIFF and HEIC/HEIF) are decoded by that format's
// decoder; other image types are recognised and named but not decoded.
//
// One object is used by one thread at a time; separate objects of the same file are independent.
// Nothing here writes to stderr, and nothing throws but std::bad_alloc where a small allocation
// fails: failures are empty results (a decode that runs out of memory is one).
class ImageSource
{
public:
    // Opens the file at the local `path` and reads it (only its first bytes when its type is
    // not decoded); nullopt when it cannot be opened or read (missing, a folder, no permission).
    // Throws std::bad_alloc when memory for its bytes runs out.
    static std::optional<ImageSource> create(const QString &path);

    const QString &path() const { return m_path; }

    // The type of the content; nullopt when it matches no type the system knows.
    const std::optional<ImageTypeIdentifier> &type() const { return m_type; }

    // The format whose decoder reads the content; nullopt when it is not decoded.
    const std::optional<ImageFileFormat> &format() const { return m_format; }

    // The number of images: 1 for JPEG and PNG; the directories of a TIFF and the top-level
    // images of a HEIF file (0 when the container cannot be read); 1 for another image type;
    // 0 for content that is no image.
    int count() const;

    // The properties of the first image: the stored PixelWidth and PixelHeight as the header
    // declares them, the Orientation when one is recorded, and the {TIFF}, {Exif} and {IPTC}
    // groups that have values (see Exiv2PropertyMap). For a HEIF file PixelWidth and PixelHeight
    // are the size as decoded, after the file's rotation and crop boxes, the Orientation is always
    // 1 (the boxes are the orientation; an EXIF orientation inside HEIF is not applied) and
    // CodedPixelWidth and CodedPixelHeight give the coded size. The size keys are missing when
    // the header cannot be read. nullopt for types that are not decoded.
    std::optional<ImageProperties> properties() const;

    // Whether decoding the first image allocates no more than the file declares for it, each
    // picture also within `limits`: for a HEIF file, every picture its HEVC streams code (see
    // HeifCodedSizeCheck; a file whose boxes cannot be read does not fit); true for the other
    // types, whose decoders allocate the size their headers declare. Reads the bytes only.
    bool codedPicturesFit(HeifCodedSizeCheck::Limits limits) const;

    // The XMP values of the first image (see Exiv2PropertyMap::xmpEntries); empty when there are
    // none.
    XmpValues xmpValues() const;

    // The first image decoded from the full image (never from an embedded thumbnail), upright
    // (the orientation of properties() applied), reduced so that neither side exceeds
    // `maximumDimension` and never enlarged: a `maximumDimension` of at least the longer side
    // gives the whole image, exactly the stored size oriented. The image carries the file's colour
    // profile, if any. nullopt when the file cannot be decoded (damaged, truncated, an
    // unsupported coding, out of memory) or `maximumDimension` is below 1. Costs a full decode
    // except for JPEG, where libjpeg decodes reduced sizes directly.
    std::optional<PixelImage> createOrientedImage(int maximumDimension) const;

    // The whole first image decoded straight into the caller's rows, the same pixels as
    // createOrientedImage() at full size, for a JPEG file that is upright as stored and not CMYK;
    // nullopt for any other file (decode it with createOrientedImage()). The result keeps the
    // file's bytes and may outlive this object.
    std::optional<StreamedDecode> streamedDecode() const;

private:
    ImageSource(QString path, QByteArray bytes, std::optional<ImageTypeIdentifier> type);

    static std::optional<ImageFileFormat> formatOf(const std::optional<ImageTypeIdentifier> &type);
    // The decoder of m_format, which is set.
    const ImageFileDecoder &decoder() const { return *imageFileFormatInfo(*m_format).decoder; }
    const EmbeddedMetadata &metadata() const;
    const ImageFileLayout &layout() const;

    QString m_path;
    QByteArray m_bytes; // the whole file when it is decoded, else its head
    std::optional<ImageTypeIdentifier> m_type;
    std::optional<ImageFileFormat> m_format;
    mutable std::optional<EmbeddedMetadata> m_metadata;
    mutable std::optional<ImageFileLayout> m_layout;
};

} // namespace Tessary
