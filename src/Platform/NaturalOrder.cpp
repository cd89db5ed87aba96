#include "Platform/NaturalOrder.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QUrl>

namespace Tessary {

namespace {

// Kinds of characters, in their sort order. Digit runs are compared by value, not by code point.
enum class CharKind { Space = 0, Punctuation = 1, DigitRun = 2, Other = 3 };

int digitValue(char32_t c)
{
    if (c < 0x80)
        return (c >= u'0' && c <= u'9') ? int(c - u'0') : -1;
    return QChar::category(c) == QChar::Number_DecimalDigit ? QChar::digitValue(c) : -1;
}

CharKind kindOf(char32_t c)
{
    if (QChar::isSpace(c))
        return CharKind::Space;
    if (QChar::isPunct(c) || QChar::isSymbol(c))
        return CharKind::Punctuation;
    return CharKind::Other;
}

int sign(qsizetype value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// An ASCII string read as its case-folded form, without copying it.
struct AsciiFolded
{
    QStringView text;
    qsizetype size() const { return text.size(); }
    char32_t at(qsizetype i) const
    {
        const char16_t c = text[i].unicode();
        return (c >= u'A' && c <= u'Z') ? char32_t(c + (u'a' - u'A')) : char32_t(c);
    }
};

// A folded string as code points (surrogate pairs joined, so that every digit and letter counts once).
struct CodePoints
{
    QList<uint> points;
    qsizetype size() const { return points.size(); }
    char32_t at(qsizetype i) const { return char32_t(points[i]); }
};

bool isMark(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// Canonical caseless form (decompose, fold, decompose again, as folding may break the normal form);
// the primary form also folds compatibility characters and drops accents.
CodePoints folded(QStringView text, bool primary)
{
    const auto form = primary ? QString::NormalizationForm_KD : QString::NormalizationForm_D;
    const QString caseless = text.toString().normalized(form).toCaseFolded().normalized(form);
    CodePoints result;
    result.points.reserve(caseless.size());
    for (const char32_t c : caseless.toUcs4()) {
        if (!primary || !isMark(c))
            result.points.append(uint(c));
    }
    return result;
}

// Scans the digit run starting at i; returns its end and sets `significant` to the index of its first
// digit that is not a leading zero (the end for a run of zeros only).
template<typename Seq>
qsizetype digitRunEnd(const Seq &seq, qsizetype i, qsizetype &significant)
{
    significant = -1;
    while (i < seq.size()) {
        const int value = digitValue(seq.at(i));
        if (value < 0)
            break;
        if (significant < 0 && value != 0)
            significant = i;
        ++i;
    }
    if (significant < 0)
        significant = i;
    return i;
}

template<typename Seq>
int compareSequences(const Seq &a, const Seq &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ca = a.at(i);
        const char32_t cb = b.at(j);
        const bool digitA = digitValue(ca) >= 0;
        const bool digitB = digitValue(cb) >= 0;
        if (digitA && digitB) {
            // Without leading zeros, a longer run is a larger number; equal lengths compare digit by
            // digit. No conversion to an integer type, so no run is too long.
            qsizetype startA = 0;
            qsizetype startB = 0;
            const qsizetype endA = digitRunEnd(a, i, startA);
            const qsizetype endB = digitRunEnd(b, j, startB);
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            if (lengthA != lengthB)
                return sign(lengthA - lengthB);
            for (qsizetype k = 0; k < lengthA; ++k) {
                const int difference = digitValue(a.at(startA + k)) - digitValue(b.at(startB + k));
                if (difference != 0)
                    return sign(difference);
            }
            i = endA;
            j = endB;
            continue;
        }
        const CharKind kindA = digitA ? CharKind::DigitRun : kindOf(ca);
        const CharKind kindB = digitB ? CharKind::DigitRun : kindOf(cb);
        if (kindA != kindB)
            return int(kindA) < int(kindB) ? -1 : 1;
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    return sign((a.size() - i) - (b.size() - j));
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

int naturalCompare(QStringView a, QStringView b)
{
    // ASCII is its own normal form and folds to lower case: the common case needs no copies, and gives
    // the same answer as the general path below, which keeps the order consistent across mixed pairs.
    if (isAscii(a) && isAscii(b))
        return compareSequences(AsciiFolded{a}, AsciiFolded{b});

    const int primary = compareSequences(folded(a, true), folded(b, true));
    if (primary != 0)
        return primary;
    return compareSequences(folded(a, false), folded(b, false));
}

bool naturalLess(QStringView a, QStringView b)
{
    return naturalCompare(a, b) < 0;
}

int naturalCompareByPath(const QUrl &a, const QUrl &b)
{
    return naturalCompare(a.path(QUrl::FullyDecoded), b.path(QUrl::FullyDecoded));
}

bool naturalLessByPath(const QUrl &a, const QUrl &b)
{
    return naturalCompareByPath(a, b) < 0;
}

} // namespace Tessary
