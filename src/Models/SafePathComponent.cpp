/*
 * Decides whether a folder name is acceptable, running the whole-name checks before testing each
 * code point with isForbiddenCharacter.
 */
#include "Models/SafePathComponent.h"

#include <QList>
#include <QStringView>

namespace Tessary::SafePathComponent {

bool isForbiddenCharacter(char32_t codePoint)
{
    if (codePoint == U'/' || codePoint == U':' || codePoint == U'\\')
        return true;
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

bool isValid(const QString &name)
{
    // QString::trimmed removes exactly the blank set: categories Zs, Zl, Zp, tab, U+000A to
    // U+000D and U+0085.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (trimmed == u"." || trimmed == u"..")
        return false;
    // Counts bytes, not characters: "é" takes two, so 90 of them fit and 91 don't.
    if (trimmed.toUtf8().size() > maximumNameBytes)
        return false;
    // Surrogate pairs are joined first, so format characters above U+FFFF are recognised too.
    const QList<uint> codePoints = trimmed.toUcs4();
    for (const uint codePoint : codePoints) {
        if (isForbiddenCharacter(char32_t(codePoint)))
            return false;
    }
    return true;
}

} // namespace Tessary::SafePathComponent
