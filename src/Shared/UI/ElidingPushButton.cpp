#include "Shared/UI/ElidingPushButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The gap QPushButton and the common style keep between a button's symbol and its text.
constexpr int iconSpacing = 4;

// "&&" shows one ampersand, a single "&" marks a mnemonic and is not drawn.
QString withoutMnemonics(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype index = 0; index < text.size(); ++index) {
        if (text[index] == u'&') {
            if (index + 1 < text.size() && text[index + 1] == u'&')
                ++index;
            else
                continue;
        }
        shown.append(text[index]);
    }
    return shown;
}

} // namespace

ElidingPushButton::ElidingPushButton(QWidget *parent)
    : QPushButton(parent)
{
    allowShrinking();
}

ElidingPushButton::ElidingPushButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
    allowShrinking();
}

ElidingPushButton::ElidingPushButton(const QIcon &icon, const QString &text, QWidget *parent)
    : QPushButton(icon, text, parent)
{
    allowShrinking();
}

void ElidingPushButton::allowShrinking()
{
    // QPushButton's policy holds it at its size hint.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
}

int ElidingPushButton::labelPadding() const
{
    // The style's frame and margins alone: without a text the style adds no minimum width of its
    // own (Fusion makes every button with a text at least 80 wide).
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), this).width();
}

int ElidingPushButton::iconRoom() const
{
    return icon().isNull() ? 0 : iconSize().width() + iconSpacing;
}

QSize ElidingPushButton::minimumSizeHint() const
{
    const QSize whole = sizeHint();
    if (text().isEmpty())
        return whole;
    const int narrowest = labelPadding() + iconRoom() + fontMetrics().horizontalAdvance(u"…"_s);
    return {std::min(whole.width(), narrowest), whole.height()};
}

int ElidingPushButton::wholeTextWidth() const
{
    const int whole = labelPadding() + iconRoom() + fontMetrics().horizontalAdvance(withoutMnemonics(text()));
    return std::min(sizeHint().width(), whole);
}

QString ElidingPushButton::shownText() const
{
    const QString whole = text();
    if (whole.isEmpty())
        return whole;
    const QFontMetrics metrics = fontMetrics();
    const int room = width() - labelPadding() - iconRoom();
    if (metrics.horizontalAdvance(withoutMnemonics(whole)) <= room)
        return whole;
    return metrics.elidedText(whole, Qt::ElideRight, std::max(0, room), Qt::TextShowMnemonic);
}

void ElidingPushButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
    // Here rather than on a resize: a new text or font repaints the button too.
    refreshToolTip(option.text != text());
}

void ElidingPushButton::refreshToolTip(bool elided)
{
    if (elided) {
        setToolTip(Qt::convertFromPlainText(withoutMnemonics(text()), Qt::WhiteSpaceNoWrap));
        m_showsOwnToolTip = true;
    } else if (m_showsOwnToolTip) {
        setToolTip(QString());
        m_showsOwnToolTip = false;
    }
}

} // namespace Tessary
