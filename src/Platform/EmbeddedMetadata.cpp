/*
 * Turns the bytes of an image file into an EmbeddedMetadata. `read` lets exiv2 parse them;
 * copyExif, copyIptc and copyXmp then walk the tables of Exiv2PropertyMap, look up the listed keys
 * and convert what they find to Qt values. EXIF and IPTC share one table, told apart by the key's
 * prefix, and groupFor picks the map that receives the value. An invalid QVariant from a converter
 * means that there is nothing to store.
 */
#include "Platform/EmbeddedMetadata.h"

#include "Platform/Exiv2PropertyMap.h"
#include "Platform/Exiv2Runtime.h"
#include "Platform/HeifDecoder.h"

#include <QStringDecoder>
#include <QVariantList>

#include <cmath>
#include <new>

#include <exiv2/exiv2.hpp>

namespace Tessary {

namespace {

// Texts in EXIF and IPTC carry no reliable encoding: UTF-8 when the bytes are valid UTF-8,
// otherwise Latin-1.
QString textFromBytes(const std::string &bytes)
{
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens only when the result is converted to QString, so with `auto` hasError would
    // be asked too early. A stateless decoder also counts a sequence cut off at the end as an
    // error: "Caf" followed by the byte 0xE9 fails as UTF-8 and becomes "Café" through Latin-1.
    QString text = decoder(view);
    if (decoder.hasError())
        return QString::fromLatin1(view);
    return text;
}

bool isNumeric(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::unsignedRational:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
    case Exiv2::tiffIfd:
    case Exiv2::unsignedLongLong:
    case Exiv2::signedLongLong:
    case Exiv2::tiffIfd8:
        return true;
    default:
        return false;
    }
}

// Rationals are divided in double precision (exiv2's toFloat rounds to float: 0.004 would read
// back as 0.0040000002). A zero denominator gives an infinity or NaN, which readers reject.
double numberAt(const Exiv2::Value &value, long index)
{
    switch (value.typeId()) {
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: {
        const Exiv2::Rational r = value.toRational(index);
        // Both parts become doubles before the division: 1/250 gives 0.004, where integers would
        // give 0.
        return double(r.first) / double(r.second);
    }
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return double(value.toFloat(index));
    default:
        return double(value.toLong(index));
    }
}

// A numeric value without elements gives an invalid QVariant, which copyExif skips. A single ISO
// speed of 400 becomes a list holding 400.0 with `list`, the bare double with `asStored`. An empty
// text is still a valid value and is stored.
QVariant convertedValue(const Exiv2::Value &value, Exiv2PropertyMap::Shape shape)
{
    if (isNumeric(value.typeId())) {
        const long count = value.count();
        if (count <= 0)
            return {};
        if (count == 1 && shape == Exiv2PropertyMap::Shape::asStored)
            return numberAt(value, 0);
        QVariantList numbers;
        numbers.reserve(count);
        for (long i = 0; i < count; ++i)
            numbers.append(numberAt(value, i));
        return numbers;
    }
    const QString text = textFromBytes(value.toString());
    if (shape == Exiv2PropertyMap::Shape::list)
        return QVariantList{text};
    return text;
}

// XMP text is UTF-8 by its standard, hence no Latin-1 fallback. A language alternative without
// "x-default" gives the first entry of the map, and one without entries an invalid QVariant; an
// empty array gives an empty but valid list.
QVariant xmpValue(const Exiv2::Value &value)
{
    if (value.typeId() == Exiv2::langAlt) {
        const auto &alternatives = static_cast<const Exiv2::LangAltValue &>(value).value_;
        if (alternatives.empty())
            return {};
        const auto defaultText = alternatives.find("x-default");
        return QString::fromStdString(defaultText != alternatives.end() ? defaultText->second
                                                                        : alternatives.begin()->second);
    }
    if (value.typeId() == Exiv2::xmpBag || value.typeId() == Exiv2::xmpSeq || value.typeId() == Exiv2::xmpAlt) {
        QVariantList items;
        for (long i = 0; i < value.count(); ++i)
            items.append(QString::fromStdString(value.toString(i)));
        return items;
    }
    return QString::fromStdString(value.toString());
}

// A group other than TIFF and EXIF ends in the IPTC map, so a new group in the table needs its own
// branch here.
QVariantMap *groupFor(EmbeddedMetadata &metadata, const QString &group)
{
    if (group == ImagePropertyKey::tiffGroup)
        return &metadata.tiff;
    if (group == ImagePropertyKey::exifGroup)
        return &metadata.exif;
    return &metadata.iptc;
}

void copyExif(const Exiv2::ExifData &exif, EmbeddedMetadata &metadata)
{
    for (const Exiv2PropertyMap::Entry &entry : Exiv2PropertyMap::entries()) {
        if (!entry.exiv2Key.startsWith(QStringLiteral("Exif.")))
            continue;
        const auto datum = exif.findKey(Exiv2::ExifKey(entry.exiv2Key.toStdString()));
        if (datum == exif.end())
            continue;
        const QVariant value = convertedValue(datum->value(), entry.shape);
        if (value.isValid())
            groupFor(metadata, entry.group)->insert(entry.propertyKey, value);
    }
    // The table also lists Orientation, but there a single number becomes a double; this second
    // lookup keeps it as an integer.
    const auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    if (orientation != exif.end() && orientation->count() > 0 && isNumeric(orientation->typeId())) {
        const long value = orientation->toLong(0);
        // A 32-bit unsigned value can exceed int: 4,294,967,290 would become -6 in an unchecked
        // cast, so `orientation` stays unset instead.
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            metadata.orientation = int(value);
    }
}

void copyIptc(const Exiv2::IptcData &iptc, EmbeddedMetadata &metadata)
{
    for (const Exiv2PropertyMap::Entry &entry : Exiv2PropertyMap::entries()) {
        if (!entry.exiv2Key.startsWith(QStringLiteral("Iptc.")))
            continue;
        const std::string key = entry.exiv2Key.toStdString();
        // Repeatable datasets (the by-line) appear once per value.
        QVariantList values;
        // The whole list is walked, since findKey would stop at the first match. By-lines "A" and
        // "B" give a list of both; two captions, being `asStored`, give the first.
        for (const Exiv2::Iptcdatum &datum : iptc) {
            if (datum.key() == key)
                values.append(textFromBytes(datum.toString()));
        }
        if (values.isEmpty())
            continue;
        groupFor(metadata, entry.group)
            ->insert(entry.propertyKey,
                     entry.shape == Exiv2PropertyMap::Shape::list ? QVariant(values) : values.first());
    }
}

void copyXmp(const Exiv2::XmpData &xmp, EmbeddedMetadata &metadata)
{
    for (const auto &[exiv2Key, path] : Exiv2PropertyMap::xmpEntries()) {
        const auto datum = xmp.findKey(Exiv2::XmpKey(exiv2Key.toStdString()));
        if (datum == xmp.end())
            continue;
        const QVariant value = xmpValue(datum->value());
        if (value.isValid())
            metadata.xmp.insert(path, value);
    }
}

} // namespace

EmbeddedMetadata EmbeddedMetadata::read(QByteArrayView bytes, bool isHeif)
{
    Exiv2Runtime::ensureInitialized();
    // Filled step by step, but dropped as a whole if a later step throws, so callers never see a
    // partial result.
    EmbeddedMetadata metadata;
    if (bytes.isEmpty())
        return metadata;
    try {
        // Read in place: exiv2 copies memory only to write into it, which reading never does.
        const auto image
            = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.data()), long(bytes.size()));
        if (!image.get())
            return metadata;
        image->readMetadata();
        // libheif parses the file a second time only when exiv2 found no EXIF in a HEIF file. Its
        // block begins at the TIFF header, where ExifParser::decode expects to start.
        if (isHeif && image->exifData().empty()) {
            const QByteArray block = HeifDecoder::exifBlock(bytes);
            if (!block.isEmpty()) {
                Exiv2::ExifData exif;
                Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(block.constData()),
                                          static_cast<uint32_t>(block.size()));
                copyExif(exif, metadata);
            }
        } else {
            copyExif(image->exifData(), metadata);
        }
        copyIptc(image->iptcData(), metadata);
        copyXmp(image->xmpData(), metadata);
    } catch (...) {
        // exiv2 throws its own errors, and lets std::bad_alloc and std::out_of_range escape on
        // damaged blocks: a file it cannot read simply has no metadata.
        return EmbeddedMetadata();
    }
    return metadata;
}

} // namespace Tessary
