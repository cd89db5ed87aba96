#pragma once

#include <QString>
#include <QUrl>

namespace Tessary {

// Builds output file names from the user's filename template. Pure functions, safe on any thread.
namespace FilenameTemplate {

// The output file name for one photo: "{filename}" becomes the source's file name without its
// extension, then "{index}" becomes index + 1 (plain decimal; index is the photo's zero-based
// position in the run); forbidden characters (SafePathComponent) become "-", blanks are trimmed,
// an empty result becomes "framed", and the name is cut on a character (grapheme) boundary to
// SafePathComponent::maximumNameBytes of UTF-8 before "." and `extension` (given without its dot)
// are appended. Never empty.
QString filename(const QString &templateText, const QUrl &sourceURL, qint64 index, const QString &extension);

} // namespace FilenameTemplate

} // namespace Tessary
