#pragma once

// What the files our image writer produces may carry besides their pixels, for tests that read
// a written file back: the EXIF keys (exiv2's names; all of them when every metadata field is
// set) and the structural TIFF tags.

#include <QSet>
#include <QString>

#include <string>

namespace Tessary::Test {

QSet<QString> writtenExifKeys();

// Tag numbers of the structural fields of a TIFF file we write, beside the metadata.
QSet<int> tiffStructureTags();

// `keys` sorted and joined with ", ": a set GoogleTest prints readably and compares in order.
std::string sortedKeysText(const QSet<QString> &keys);

} // namespace Tessary::Test
