/*
 * Turns a caption template into segments and back. parse scans for braced parts and sends the
 * literal runs around them through appendLiteral, while templateString joins the templateValue of
 * each segment. Joining a freshly parsed list gives back the template exactly, but parsing a
 * joined list makes new identifiers and can merge neighbouring texts.
 */
#include "Models/CaptionSegment.h"

#include <QHashFunctions>

namespace Tessary {

namespace {

// A run between braced parts is never split: it is a separator only when it is exactly one.
void appendLiteral(const QString &run, QList<CaptionSegment> &segments)
{
    // Between two tokens " · " becomes middleDot, while " · by " stays one text, dot included.
    if (const std::optional<CaptionSeparator> separator = captionSeparatorFromStoredString(run))
        segments.append(CaptionSegment{.content = *separator});
    else
        segments.append(CaptionSegment{.content = run});
}

// A new alternative in Content needs an overload here and in ContentHashVisitor.
struct TemplateValueVisitor
{
    QString operator()(const QString &text) const { return text; }
    QString operator()(MetadataToken token) const { return templateValue(token); }
    QString operator()(CaptionSeparator separator) const { return storedString(separator); }
};

struct ContentHashVisitor
{
    size_t seed;
    size_t operator()(const QString &text) const { return qHash(text, seed); }
    size_t operator()(MetadataToken token) const { return qHash(token, seed); }
    size_t operator()(CaptionSeparator separator) const { return qHash(separator, seed); }
};

} // namespace

QString CaptionSegment::templateValue() const
{
    return std::visit(TemplateValueVisitor{}, content);
}

const QList<CaptionSegment> &CaptionSegment::defaultCaption()
{
    static const QList<CaptionSegment> s_defaultCaption{
        CaptionSegment{.content = MetadataToken::camera},
        CaptionSegment{.content = CaptionSeparator::middleDot},
        CaptionSegment{.content = MetadataToken::lens},
    };
    return s_defaultCaption;
}

QList<CaptionSegment> CaptionSegment::parse(const QString &templateText)
{
    QList<CaptionSegment> segments;
    qsizetype position = 0;
    while (position < templateText.size()) {
        const qsizetype open = templateText.indexOf(u'{', position);
        if (open < 0)
            break;
        // Adjacent braced parts such as "{camera}{lens}" have open == position and get no empty
        // text between them.
        if (open > position)
            appendLiteral(templateText.mid(position, open - position), segments);
        // The first "}" ends the part even if another "{" comes before it: "{a{camera}" gives the
        // name "a{camera", so the whole part stays text.
        const qsizetype close = templateText.indexOf(u'}', open + 1);
        if (close < 0) {
            segments.append(CaptionSegment{.content = templateText.mid(open)});
            return segments;
        }
        const QString name = templateText.mid(open + 1, close - open - 1);
        if (const std::optional<MetadataToken> token = metadataTokenFromStoredString(name))
            segments.append(CaptionSegment{.content = *token});
        else
            segments.append(CaptionSegment{.content = templateText.mid(open, close - open + 1)});
        position = close + 1;
    }
    // Text is left here only after the break above; a template ending in "}" has position == size.
    if (position < templateText.size())
        appendLiteral(templateText.mid(position), segments);
    return segments;
}

QString templateString(const QList<CaptionSegment> &segments)
{
    QString result;
    for (const CaptionSegment &segment : segments)
        result += segment.templateValue();
    return result;
}

size_t qHash(const CaptionSegment &segment, size_t seed) noexcept
{
    const size_t content = std::visit(ContentHashVisitor{seed}, segment.content);
    // The index keeps a token and a separator apart when their own hashes coincide.
    return qHashMulti(seed, segment.id, segment.content.index(), content);
}

} // namespace Tessary
