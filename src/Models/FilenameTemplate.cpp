#include "Models/FilenameTemplate.h"

#include "Models/SafePathComponent.h"

#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

namespace Tessary::FilenameTemplate {

namespace {

const QString s_fallbackName = u"framed"_s;

// The last path component without its extension. A leading dot starts a hidden name, not an
// extension.
QString stem(const QUrl &url)
{
    const QString name = url.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// One dash per forbidden code point; everything else, lone surrogates included, is kept as it is.
QString replacingForbiddenCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype length = pair ? 2 : 1;
        const char32_t codePoint = pair ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
        if (SafePathComponent::isForbiddenCharacter(codePoint))
            result.append(u'-');
        else
            result.append(QStringView(text).sliced(i, length));
        i += length;
    }
    return result;
}

// The longest prefix of whole user-perceived characters that fits the budget; never splits a code
// point or a grapheme cluster.
QString truncatedUTF8(const QString &text, qsizetype maximumBytes)
{
    if (text.toUtf8().size() <= maximumBytes)
        return text;
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype kept = 0;
    qsizetype bytes = 0;
    qsizetype start = 0;
    for (qsizetype end = boundaries.toNextBoundary(); end != -1; end = boundaries.toNextBoundary()) {
        bytes += QStringView(text).sliced(start, end - start).toUtf8().size();
        if (bytes > maximumBytes)
            break;
        kept = end;
        start = end;
    }
    return kept == 0 ? s_fallbackName : text.left(kept);
}

} // namespace

QString filename(const QString &templateText, const QUrl &sourceURL, qint64 index, const QString &extension)
{
    QString name = templateText;
    name.replace(u"{filename}"_s, stem(sourceURL));
    // Runs second on purpose: an "{index}" brought in by the stem is replaced as well.
    name.replace(u"{index}"_s, QString::number(index + 1));
    name = replacingForbiddenCharacters(name).trimmed();
    if (name.isEmpty())
        name = s_fallbackName;
    return truncatedUTF8(name, SafePathComponent::maximumNameBytes) + u'.' + extension;
}

} // namespace Tessary::FilenameTemplate
