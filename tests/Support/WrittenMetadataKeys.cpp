/*
 * Holds the expected keys and tags as fixed sets, and turns a key set into text that depends only
 * on its contents.
 */
#include "Support/WrittenMetadataKeys.h"

#include <QLatin1String>
#include <QStringList>

namespace Tessary::Test {

QSet<QString> writtenExifKeys()
{
    return {
        QStringLiteral("Exif.Image.Orientation"),
        QStringLiteral("Exif.Image.Make"),
        QStringLiteral("Exif.Image.Model"),
        QStringLiteral("Exif.Image.Artist"),
        QStringLiteral("Exif.Image.Copyright"),
        QStringLiteral("Exif.Image.ExifTag"),
        QStringLiteral("Exif.Photo.DateTimeOriginal"),
    };
}

QSet<int> tiffStructureTags()
{
    return {256, 257, 258, 259, 262, 273, 277, 278, 279, 284};
}

std::string sortedKeysText(const QSet<QString> &keys)
{
    QStringList sorted(keys.begin(), keys.end());
    // QSet iterates in no fixed order, so without the sort equal sets could give different texts.
    sorted.sort();
    return sorted.join(QLatin1String(", ")).toStdString();
}

} // namespace Tessary::Test
