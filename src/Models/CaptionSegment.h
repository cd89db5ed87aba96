#pragma once

#include "Models/CaptionSeparator.h"
#include "Models/MetadataToken.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <variant>

namespace Tessary {

// One part of a caption: free text, a metadata token or a separator, with an identity.
// Make one with a new identifier as CaptionSegment{.content = MetadataToken::camera}, or with a
// given one as CaptionSegment{id, content}.
struct CaptionSegment
{
    // In this order: text (entered into the template unchanged, so braced token names in it are
    // expanded like any other), token, separator. The alternative's index is its hash tag.
    using Content = std::variant<QString, MetadataToken, CaptionSeparator>;

    // The segment's identity in lists and in the chip editor; part of equality and hashing.
    QUuid id = QUuid::createUuid();
    Content content;

    // The text unchanged (braces included, nothing escaped), "{name}" for a token, or the
    // separator's text.
    QString templateValue() const;

    // Camera token, middle-dot separator, lens token ("{camera} · {lens}"): one list made on
    // first use (thread-safe), so its identifiers stay the same for the life of the process.
    static const QList<CaptionSegment> &defaultCaption();

    // Splits a template into new segments, each with a new identifier. Never fails; "" gives the
    // empty list. Only braced parts separate literal runs: a braced known token name (case
    // included) becomes a token; any other braced part, and an unclosed "{" with the rest of the
    // template, become one text segment as written; a literal run becomes a separator when it is
    // exactly a separator's text, else one text segment.
    static QList<CaptionSegment> parse(const QString &templateText);

    // Same identifier and same content.
    friend bool operator==(const CaptionSegment &, const CaptionSegment &) = default;
};

// The concatenated template values of the segments, with nothing between them.
QString templateString(const QList<CaptionSegment> &segments);

size_t qHash(const CaptionSegment &segment, size_t seed = 0) noexcept;

} // namespace Tessary
