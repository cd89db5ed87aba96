/*
 * Builds caption text in two stages: a single scan swaps known placeholders for metadata values,
 * then the result is cut at line breaks, each line is cleaned and empty ones are dropped. Cleaning
 * has to follow replacement, because it removes the separators that absent values leave behind:
 * "{camera} | {lens}" with no lens first becomes "Cam | " and then "Cam". The capture date is the
 * one value formatted here, with a format derived from the locale's long date format; other values
 * are taken as the metadata gives them.
 */
#include "Metadata/MetadataTemplateExpander.h"

#include "Models/MetadataToken.h"

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <vector>

using namespace Qt::StringLiterals;

namespace Tessary::MetadataTemplateExpander {

namespace {

// One piece of a QLocale date format: a field ("MMMM"), a quoted literal ("'de'", quotes kept)
// or other literal text.
struct FormatPiece
{
    enum class Kind { field, quoted, literal };
    Kind kind = Kind::literal;
    QString text;
};

// Joining the texts of all pieces gives back the format unchanged, which abbreviatedDateFormat
// relies on to rebuild it. "dddd, d. MMMM" splits into "dddd", ", ", "d", ". " and "MMMM".
std::vector<FormatPiece> splitDateFormat(const QString &format)
{
    std::vector<FormatPiece> pieces;
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == u'\'') {
            // Up to the closing quote; "''" inside stands for one quote.
            qsizetype end = i + 1;
            while (end < format.size()) {
                if (format.at(end) == u'\'') {
                    if (end + 1 < format.size() && format.at(end + 1) == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Steps past the closing quote; the limit matters for a quote that is never closed,
            // where end is already the format's size.
            end = qMin(end + 1, format.size());
            pieces.push_back({FormatPiece::Kind::quoted, format.mid(i, end - i)});
            i = end;
        } else if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype end = i + 1;
            while (end < format.size() && format.at(end) == c)
                ++end;
            pieces.push_back({FormatPiece::Kind::field, format.mid(i, end - i)});
            i = end;
        } else {
            // Neighbouring literal characters share one piece, so the whole joining text before a
            // weekday can be trimmed in one place.
            if (pieces.empty() || pieces.back().kind != FormatPiece::Kind::literal)
                pieces.push_back({FormatPiece::Kind::literal, {}});
            pieces.back().text += c;
            ++i;
        }
    }
    return pieces;
}

bool isWeekday(const FormatPiece &piece)
{
    // One or two "d" stand for the day of the month; from three on they stand for the weekday's
    // name.
    return piece.kind == FormatPiece::Kind::field && piece.text.startsWith(u'd') && piece.text.size() >= 3;
}

// QLocale has no medium date style, so it is derived from the long one: the weekday with its
// joining text goes and full month names become abbreviated ("dddd, MMMM d, yyyy" → "MMM d,
// yyyy"; "dddd, d. MMMM yyyy" → "d. MMM yyyy").
QString abbreviatedDateFormat(const QLocale &locale)
{
    std::vector<FormatPiece> pieces = splitDateFormat(locale.dateFormat(QLocale::LongFormat));
    for (std::size_t w = 0; w < pieces.size(); ++w) {
        if (!isWeekday(pieces[w]))
            continue;
        // The weekday's own index means "no earlier field", as a real earlier field has a smaller
        // one.
        std::size_t previousField = w;
        for (std::size_t j = 0; j < w; ++j) {
            if (pieces[j].kind == FormatPiece::Kind::field)
                previousField = j;
        }
        if (previousField == w) {
            // Leading weekday: drop it and everything up to the next field.
            std::size_t next = w + 1;
            while (next < pieces.size() && pieces[next].kind != FormatPiece::Kind::field)
                ++next;
            pieces.erase(pieces.begin() + qsizetype(w), pieces.begin() + qsizetype(next));
        } else {
            // Trailing weekday: drop it and the blanks and commas that join it.
            pieces.erase(pieces.begin() + qsizetype(w));
            // An earlier field exists in this branch, so w is at least 1 and w - 1 is still valid
            // after the erase. In "d MMMM yyyy, dddd" this piece is ", " and ends up empty.
            FormatPiece &before = pieces[w - 1];
            if (before.kind == FormatPiece::Kind::literal) {
                while (!before.text.isEmpty()
                       && (before.text.back().isSpace() || before.text.back() == u',' || before.text.back() == u'،'))
                    before.text.chop(1);
            }
        }
        // The erase has shifted the indexes, so the scan must not go on; one weekday is removed at
        // most.
        break;
    }
    QString format;
    for (const FormatPiece &piece : pieces)
        format += piece.kind == FormatPiece::Kind::field && piece.text == u"MMMM" ? u"MMM"_s : piece.text;
    return format;
}

QString captureDateText(const PhotoMetadata &metadata)
{
    // An invalid date counts as absent, so its placeholder expands to nothing.
    if (!metadata.captureDate || !metadata.captureDate->isValid())
        return {};
    const QLocale locale;
    // The conversion to local time comes before the date is taken, since the day can differ: 23:30
    // UTC on May 1 is already May 2 at +02:00.
    return locale.toString(metadata.captureDate->toLocalTime().date(), abbreviatedDateFormat(locale));
}

// An absent field gives an empty string, so its placeholder vanishes instead of staying visible.
// The switch has no default label, which lets a compiler warn when a new token has no case.
QString value(MetadataToken token, const PhotoMetadata &metadata)
{
    const auto text = [](const std::optional<QString> &field) { return field.value_or(QString()); };
    switch (token) {
    case MetadataToken::filename:
        return metadata.filename;
    case MetadataToken::captureDate:
        return captureDateText(metadata);
    case MetadataToken::camera:
        return text(metadata.camera());
    case MetadataToken::cameraMake:
        return text(metadata.cameraMake);
    case MetadataToken::cameraModel:
        return text(metadata.cameraModel);
    case MetadataToken::lens:
        return text(metadata.lens);
    case MetadataToken::focalLength:
        return text(metadata.focalLength);
    case MetadataToken::aperture:
        return text(metadata.aperture);
    case MetadataToken::shutterSpeed:
        return text(metadata.shutterSpeed);
    case MetadataToken::iso:
        return text(metadata.iso);
    case MetadataToken::exposureCompensation:
        return text(metadata.exposureCompensation);
    case MetadataToken::artist:
        return text(metadata.artist);
    case MetadataToken::copyright:
        return text(metadata.copyright);
    case MetadataToken::title:
        return text(metadata.title);
    case MetadataToken::caption:
        return text(metadata.caption);
    case MetadataToken::year:
        return text(metadata.captureYear());
    }
    return {};
}

qsizetype longestTokenName()
{
    // Computed once, on the first call; C++ makes this initialization thread-safe.
    static const qsizetype longest = [] {
        qsizetype length = 0;
        for (MetadataToken token : allMetadataTokens())
            length = qMax(length, storedString(token).size());
        return length;
    }();
    return longest;
}

// One left-to-right pass: text that a value brings in is never expanded again.
QString replacePlaceholders(const QString &captionTemplate, const PhotoMetadata &metadata)
{
    QString result;
    result.reserve(captionTemplate.size());
    qsizetype close = 0; // the next "}" after the current "{", or -1 when none follows
    qsizetype i = 0;
    while (i < captionTemplate.size()) {
        const QChar c = captionTemplate.at(i);
        if (c == u'{') {
            // A new search runs only when the remembered brace lies behind, and never again after
            // -1, which keeps the pass linear even for many "{". In "{{camera}" the first "{"
            // finds the brace at 8, but "{camera" is no token; the second reuses 8 and reads
            // "camera".
            if (close != -1 && close <= i)
                close = captionTemplate.indexOf(u'}', i + 1);
            const qsizetype nameLength = close - i - 1;
            // The first test also rules out -1, for which nameLength would be negative. The length
            // limit avoids copying and looking up long braced text that cannot match a token.
            if (close > i && nameLength <= longestTokenName()) {
                const QString name = captionTemplate.mid(i + 1, nameLength);
                if (const std::optional<MetadataToken> token = metadataTokenFromStoredString(name)) {
                    result += value(*token, metadata);
                    i = close + 1;
                    continue;
                }
            }
        }
        // A "{" that starts no placeholder is copied alone, so one that begins inside the same
        // braces is still found.
        result += c;
        ++i;
    }
    return result;
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    // The range covers line feed, vertical tab, form feed and carriage return. A CR LF pair thus
    // counts as two breaks, and expand drops the empty line between them.
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

bool isCleanUpCharacter(QChar c)
{
    return c.isSpace() || c == u'·' || c == u'|' || c == u'—' || c == u'-';
}

// A lone tab also becomes a blank. Other white space, such as a no-break space, passes through and
// is removed only at the ends of the line.
QString collapseBlanks(QStringView line)
{
    QString result;
    result.reserve(line.size());
    bool inRun = false;
    for (const QChar c : line) {
        if (c == u' ' || c == u'\t') {
            if (!inRun)
                result += u' ';
            inRun = true;
        } else {
            result += c;
            inRun = false;
        }
    }
    return result;
}

// Separators go one by one from each end, so " | --1 EV · " loses the blanks, the bar, the first
// minus and the dot and becomes "-1 EV". Separators between two values stay.
QString cleanLine(QStringView rawLine)
{
    const QString line = collapseBlanks(rawLine);
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isCleanUpCharacter(line.at(begin))) {
        // A minus sign that begins a number is part of the value ("-1 EV"), not a separator.
        if (line.at(begin) == u'-' && begin + 1 < end && line.at(begin + 1).isDigit())
            break;
        ++begin;
    }
    while (end > begin && isCleanUpCharacter(line.at(end - 1)))
        --end;
    return line.mid(begin, end - begin);
}

} // namespace

QString expand(const QString &captionTemplate, const PhotoMetadata &metadata)
{
    const QString replaced = replacePlaceholders(captionTemplate, metadata);
    QStringList lines;
    qsizetype lineStart = 0;
    // Runs one step past the last character, so that the final line is handled even though no
    // break follows it.
    for (qsizetype i = 0; i <= replaced.size(); ++i) {
        if (i < replaced.size() && !isLineBreak(replaced.at(i)))
            continue;
        const QString line = cleanLine(QStringView(replaced).mid(lineStart, i - lineStart));
        if (!line.isEmpty())
            lines.append(line);
        lineStart = i + 1;
    }
    return lines.join(u'\n');
}

} // namespace Tessary::MetadataTemplateExpander
