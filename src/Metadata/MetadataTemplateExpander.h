#pragma once

#include "Models/PhotoMetadata.h"

#include <QString>

namespace Tessary {

// Turns a caption template (free text, "{token}" placeholders and separators) and a photo's
// metadata into the caption text that is drawn.
//
// Every placeholder of a MetadataToken ("{camera}", exact case) becomes the photo's value, or
// nothing when the value is absent; other braced text stays as typed. Inserted values are never
// expanded again. Then each line (split at every line or paragraph separator) has its runs of
// tabs and blanks collapsed to one blank and is trimmed of white space and of "·", "|", "—" and
// "-" at both ends, except a "-" that begins a number (a leading "-1 EV" keeps its sign). Empty
// lines are dropped; the rest are joined with "\n". The result may be empty.
//
// "{captureDate}" is written as an abbreviated date without time ("May 1, 2024") in the current
// default QLocale and the current time zone. Stateless: safe to call from any thread.
namespace MetadataTemplateExpander {

QString expand(const QString &captionTemplate, const PhotoMetadata &metadata);

} // namespace MetadataTemplateExpander

} // namespace Tessary
