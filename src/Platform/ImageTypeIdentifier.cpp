/*
 * Names an image's type as a MIME string, from a given name or from the first bytes of its
 * content. Content is tested from the most specific rule to the least: JPEG and PNG signatures,
 * TIFF byte-order marks, the brands of an "ftyp" box, then the MIME database's magic rules. TIFF
 * signatures get a second look, since camera raw files carry them too. The fixed names at the top
 * let the photo types work, and compare equal, whatever the installed database calls them.
 */
#include "Platform/ImageTypeIdentifier.h"

#include "Platform/ImageFileFormat.h"

#include <QMimeDatabase>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

const QString s_jpeg = imageFileContentType(ImageFileFormat::jpeg);
const QString s_png = imageFileContentType(ImageFileFormat::png);
const QString s_tiff = imageFileContentType(ImageFileFormat::tiff);
const QString s_heic = imageFileContentType(ImageFileFormat::heic);
// HEIF of another or an unstated coding, which the HEIC format's decoder reads too.
const QString s_heif = u"image/heif"_s;

// The types of the decoded formats.
bool isPhotoType(const QString &name)
{
    return decodedFormatOfContentType(name).has_value();
}

// The caller makes sure that four bytes exist at `offset`. Bytes 00 00 00 18 give 24.
quint32 bigEndian32(const QByteArray &bytes, qsizetype offset)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + offset);
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// ISO base media files start with an "ftyp" box naming a major brand and compatible brands; the
// HEIF brands decide between HEIC (HEVC coding) and HEIF. AVIF and video files are other types.
std::optional<QString> heifTypeFromBrands(const QByteArray &head)
{
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return std::nullopt;
    const quint32 boxSize = bigEndian32(head, 0);
    // Sizes 0 and 1 have special meanings in this format; such a box is not read here and is left
    // to the MIME database.
    if (boxSize < 16)
        return std::nullopt;
    // Bytes past the box belong to other boxes and must not be read as brands; a head cut short
    // limits the list too.
    const qsizetype end = qMin<qsizetype>(head.size(), boxSize);

    static const std::array<QByteArray, 8> hevcBrands
        = {"heic", "heix", "heim", "heis", "hevc", "hevx", "hevm", "hevs"};
    static const std::array<QByteArray, 2> heifBrands = {"mif1", "msf1"};
    static const std::array<QByteArray, 2> otherImageBrands = {"avif", "avis"};
    // Gives no answer for "mif1" and "msf1": they do not tell the coding, so the search must go
    // on.
    auto classify = [&](const QByteArray &brand) -> std::optional<QString> {
        if (std::find(hevcBrands.begin(), hevcBrands.end(), brand) != hevcBrands.end())
            return s_heic;
        if (std::find(otherImageBrands.begin(), otherImageBrands.end(), brand) != otherImageBrands.end())
            return u"image/avif"_s;
        return std::nullopt;
    };

    if (auto major = classify(head.mid(8, 4)))
        return major;
    bool heifCompatible = false;
    // Bytes 12 to 15 are the minor version, not a brand. A box of 24 bytes has brands at 16 and
    // 20.
    for (qsizetype offset = 16; offset + 4 <= end; offset += 4) {
        const QByteArray brand = head.mid(offset, 4);
        if (auto type = classify(brand))
            return type;
        // Only remembered, because a later brand may be more exact: "mif1" followed by "heic" is
        // HEIC.
        if (std::find(heifBrands.begin(), heifBrands.end(), brand) != heifBrands.end())
            heifCompatible = true;
    }
    if (heifCompatible || std::find(heifBrands.begin(), heifBrands.end(), head.mid(8, 4)) != heifBrands.end())
        return s_heif;
    return std::nullopt;
}

// Camera raw files share TIFF's signature. DNG says so by a tag of its first directory; other
// raw kinds by the MIME database's magic rules.
QString tiffBasedType(const QByteArray &head)
{
    // The caller has matched "II" or "MM", so anything but "II" is big-endian.
    const bool littleEndian = head.startsWith("II");
    const auto read16 = [&](qsizetype offset) -> quint32 {
        const auto *p = reinterpret_cast<const uchar *>(head.constData() + offset);
        return littleEndian ? quint32(p[0] | (p[1] << 8)) : quint32((p[0] << 8) | p[1]);
    };
    const auto read32 = [&](qsizetype offset) -> quint32 {
        return littleEndian ? read16(offset) | (read16(offset + 2) << 16) : (read16(offset) << 16) | read16(offset + 2);
    };
    // BigTIFF has 43 here and a different header layout, so it skips the directory and goes to the
    // MIME database.
    if (head.size() >= 8 && read16(2) == 42) {
        const qsizetype directory = read32(4);
        if (directory >= 8 && directory + 2 <= head.size()) {
            const qsizetype entries = read16(directory);
            // Entries are 12 bytes each after a two-byte count. With the directory at 8, the first
            // needs 22 bytes of head; entries beyond the head are not seen.
            for (qsizetype i = 0; i < entries && directory + 2 + 12 * (i + 1) <= head.size(); ++i) {
                if (read16(directory + 2 + 12 * i) == 50706) // DNGVersion
                    return u"image/x-adobe-dng"_s;
            }
        }
    }
    const QMimeType type = QMimeDatabase().mimeTypeForData(head);
    // Only a more specific image type replaces TIFF; a generic answer such as
    // application/octet-stream does not.
    if (type.isValid() && type.name() != s_tiff && type.name().startsWith(u"image/"_s))
        return type.name();
    return s_tiff;
}

} // namespace

std::optional<ImageTypeIdentifier> ImageTypeIdentifier::fromIdentifier(const QString &identifier)
{
    // Comes before the database so that the name is kept as given, not swapped for the database's
    // preferred one.
    if (isPhotoType(identifier))
        return ImageTypeIdentifier(identifier);
    const QMimeType type = QMimeDatabase().mimeTypeForName(identifier);
    if (!type.isValid())
        return std::nullopt;
    // The canonical name, so that an alias and its type compare equal.
    return ImageTypeIdentifier(type.name());
}

std::optional<ImageTypeIdentifier> ImageTypeIdentifier::fromContent(const QByteArray &head)
{
    if (head.startsWith("\xFF\xD8\xFF"))
        return jpeg();
    if (head.startsWith("\x89PNG\r\n\x1A\n"))
        return png();
    // The explicit lengths keep the zero bytes: as a plain literal "MM\0*" would end at "MM" and
    // match any content starting so.
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4))
        || head.startsWith(QByteArray("II+\0", 4)) || head.startsWith(QByteArray("MM\0+", 4)))
        return ImageTypeIdentifier(tiffBasedType(head));
    if (auto heifType = heifTypeFromBrands(head))
        return ImageTypeIdentifier(*heifType);
    if (head.isEmpty())
        return std::nullopt;

    const QMimeType type = QMimeDatabase().mimeTypeForData(head);
    // The default type is the database's answer for unrecognised data.
    if (!type.isValid() || type.isDefault())
        return std::nullopt;
    return ImageTypeIdentifier(type.name());
}

ImageTypeIdentifier ImageTypeIdentifier::jpeg()
{
    return ImageTypeIdentifier(s_jpeg);
}

ImageTypeIdentifier ImageTypeIdentifier::png()
{
    return ImageTypeIdentifier(s_png);
}

ImageTypeIdentifier ImageTypeIdentifier::tiff()
{
    return ImageTypeIdentifier(s_tiff);
}

ImageTypeIdentifier ImageTypeIdentifier::heic()
{
    return ImageTypeIdentifier(s_heic);
}

ImageTypeIdentifier ImageTypeIdentifier::heif()
{
    return ImageTypeIdentifier(s_heif);
}

bool ImageTypeIdentifier::conformsTo(const ImageTypeIdentifier &other) const
{
    if (m_identifier == other.m_identifier)
        return true;
    // One way only: HEIF does not conform to HEIC, as its coding may be another.
    if (m_identifier == s_heic && other.m_identifier == s_heif)
        return true;
    // Conformance to a photo type means its content can be decoded as that type: the MIME
    // database's relations do not count (they make camera raw files subclasses of TIFF, and
    // HEIC and HEIF one type).
    if (isPhotoType(other.m_identifier))
        return false;
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForName(m_identifier);
    return type.isValid() && type.inherits(other.m_identifier);
}

bool ImageTypeIdentifier::isImage() const
{
    return m_identifier.startsWith(u"image/"_s);
}

QString ImageTypeIdentifier::localizedDescription() const
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(m_identifier);
    return type.isValid() ? type.comment() : QString();
}

} // namespace Tessary
