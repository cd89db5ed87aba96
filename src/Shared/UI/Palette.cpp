/*
 * Supplies the light and dark application palettes, the text colours derived from whichever
 * palette is in effect, and the fixed backdrop and swatch colours. Text colours are computed from
 * a palette's window and window text roles, so they need no scheme passed along. To keep a
 * widget's text up to date, a small event filter object is attached to it as a child; it resolves
 * the colour again from the inherited palette and writes it into the widget's own. That child is
 * the only record that a widget is being followed, and it is looked up again to change or stop the
 * following.
 */
#include "Shared/UI/Palette.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace Tessary::Palette {

namespace {

constexpr double secondaryAlpha = 0.68;
constexpr double tertiaryAlpha = 0.58;

// The result is translucent and so blends with what lies beneath: black at alpha 0.68 over pure
// white shows as a grey of level 0.32.
QColor grey(bool white, double alpha)
{
    const double level = white ? 1.0 : 0.0;
    return QColor::fromRgbF(level, level, level, alpha);
}

// Re-resolves one widget's text colour whenever its palette changes. Qt resends PaletteChange to
// the widget after its parent or the application palette changed, so following it is enough.
// Setting the widget's palette from here sends one more PaletteChange, which finds nothing to
// change and stops.
class TextColorFollower : public QObject
{
public:
    // The widget becomes the parent and so owns the follower, which goes when the widget does. The
    // colour is applied at once, without waiting for a first palette change.
    TextColorFollower(QWidget *widget, TextColor color)
        : QObject(widget)
        , m_widget(widget)
        , m_color(color)
    {
        setObjectName(QStringLiteral("TessaryTextColorFollower"));
        widget->installEventFilter(this);
        apply();
    }

    void setColor(TextColor color)
    {
        m_color = color;
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A new parent can bring a different inherited palette, so reparenting counts as well as a
        // palette change.
        if (watched == m_widget && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) {
            apply();
        }
        // The event is only observed; returning true would keep it from the widget's own handling.
        return false;
    }

private:
    void apply()
    {
        QWidget *widget = m_widget;
        if (widget == nullptr)
            return;
        // The inherited palette is used, not the widget's own, because the widget's window text
        // role already holds the colour written here: resolving the primary colour from it would
        // return the old colour for good. A window does not take its parent's palette here but the
        // application's.
        const QWidget *parent = widget->isWindow() ? nullptr : widget->parentWidget();
        const QPalette inherited = parent != nullptr ? parent->palette() : QApplication::palette(widget);
        const QColor color = resolve(m_color, inherited);
        // QWidget::setPalette ignores a palette equal to the current one, which ends the echo.
        QPalette palette = widget->palette();
        // Without a group argument the colour goes into the active, inactive and disabled groups
        // alike, so the text does not change when the widget is disabled.
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        widget->setPalette(palette);
    }

    QPointer<QWidget> m_widget;
    TextColor m_color;
};

// Returns null when the widget is not being followed. The follower class has no Q_OBJECT macro, so
// the object name is what tells it from other children and must match the one set in its
// constructor. The search stops at direct children, since a nested widget may have a follower of
// its own.
TextColorFollower *followerOf(QWidget *widget)
{
    return widget->findChild<TextColorFollower *>(QStringLiteral("TessaryTextColorFollower"),
                                                  Qt::FindDirectChildrenOnly);
}

void setGroupColors(QPalette &palette, QPalette::ColorGroup group, const QColor &window, const QColor &text,
                    const QColor &base, const QColor &button)
{
    palette.setColor(group, QPalette::Window, window);
    palette.setColor(group, QPalette::WindowText, text);
    palette.setColor(group, QPalette::Base, base);
    palette.setColor(group, QPalette::Text, text);
    palette.setColor(group, QPalette::Button, button);
    palette.setColor(group, QPalette::ButtonText, text);
}

QPalette lightPalette()
{
    QPalette p;
    const QColor window(0xef, 0xef, 0xf0);
    const QColor text(0x1c, 0x1c, 0x1e);
    const QColor base(0xff, 0xff, 0xff);
    const QColor button(0xe8, 0xe8, 0xea);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        setGroupColors(p, group, window, text, base, button);
    const QColor disabledText(0x9a, 0x9a, 0x9e);
    // These must come after the loop, which gives the disabled group the ordinary text colour too.
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf6));
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xf0));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x84));
    p.setColor(QPalette::BrightText, QColor(0xd0, 0x20, 0x20));
    p.setColor(QPalette::Light, QColor(0xff, 0xff, 0xff));
    p.setColor(QPalette::Midlight, QColor(0xf4, 0xf4, 0xf5));
    p.setColor(QPalette::Mid, QColor(0xb8, 0xb8, 0xbc));
    p.setColor(QPalette::Dark, QColor(0x9c, 0x9c, 0xa0));
    p.setColor(QPalette::Shadow, QColor(0x76, 0x76, 0x79));
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x74, 0xd0));
    p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    // Must follow the general Highlight entry, which sets this role in all groups and would
    // overwrite the disabled one.
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0xc4, 0xc4, 0xc8));
    p.setColor(QPalette::Link, QColor(0x1a, 0x5f, 0xb4));
    p.setColor(QPalette::LinkVisited, QColor(0x6a, 0x3f, 0xb0));
    return p;
}

// Built in the same order as the light palette, general entries before the disabled ones. The
// window colour has to stay below half lightness, or isDark would report this palette as light and
// secondary text would turn black on it.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x30, 0x30, 0x33);
    const QColor text(0xec, 0xec, 0xee);
    const QColor base(0x1f, 0x1f, 0x22);
    const QColor button(0x3b, 0x3b, 0x3f);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        setGroupColors(p, group, window, text, base, button);
    const QColor disabledText(0x7c, 0x7c, 0x80);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::AlternateBase, QColor(0x29, 0x29, 0x2c));
    p.setColor(QPalette::ToolTipBase, QColor(0x3b, 0x3b, 0x3f));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, QColor(0x8a, 0x8a, 0x8e));
    p.setColor(QPalette::BrightText, QColor(0xff, 0x6b, 0x6b));
    p.setColor(QPalette::Light, QColor(0x52, 0x52, 0x56));
    p.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x49));
    p.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x2b));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
    p.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x7b, 0xd8));
    p.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x4a, 0x4e));
    p.setColor(QPalette::Link, QColor(0x62, 0xa8, 0xff));
    p.setColor(QPalette::LinkVisited, QColor(0xb4, 0x8c, 0xff));
    return p;
}

} // namespace

bool isDark(const QPalette &palette)
{
    // Lightness is the mean of the largest and smallest channel. The light window colour gives
    // (239 + 240) / 2 / 255, about 0.94, and the dark one (48 + 51) / 2 / 255, about 0.19, so both
    // schemes lie well away from the limit.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QPalette forScheme(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? darkPalette() : lightPalette();
}

QPalette prominentButton(const QPalette &palette)
{
    QPalette prominent = palette;
    // Leaving out the disabled group is what keeps a disabled button plain: from the light
    // palette, an active button turns from e8e8ea to 2a74d0 while a disabled one stays e8e8ea.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        prominent.setColor(group, QPalette::Button, palette.color(group, QPalette::Highlight));
        prominent.setColor(group, QPalette::ButtonText, palette.color(group, QPalette::HighlightedText));
    }
    return prominent;
}

namespace Text {

QColor primary(const QPalette &palette)
{
    return palette.color(QPalette::WindowText);
}

QColor secondary(const QPalette &palette)
{
    return grey(isDark(palette), secondaryAlpha);
}

QColor tertiary(const QPalette &palette)
{
    return grey(isDark(palette), tertiaryAlpha);
}

// The overloads without a palette give a snapshot: a colour kept by the caller does not change
// with a later appearance switch.
QColor primary()
{
    return primary(QApplication::palette());
}

QColor secondary()
{
    return secondary(QApplication::palette());
}

QColor tertiary()
{
    return tertiary(QApplication::palette());
}

} // namespace Text

QColor resolve(TextColor color, const QPalette &palette)
{
    switch (color) {
    case TextColor::primary:
        return Text::primary(palette);
    case TextColor::secondary:
        return Text::secondary(palette);
    case TextColor::tertiary:
        return Text::tertiary(palette);
    }
    // Reached only by a value outside the enumerators, which is treated as primary.
    return Text::primary(palette);
}

void followTextColor(QWidget *widget, TextColor color)
{
    // An existing follower is reused so that a widget has one at most; two would each write their
    // own colour on every palette change. A new one needs no pointer kept, as the widget owns it.
    if (TextColorFollower *follower = followerOf(widget))
        follower->setColor(color);
    else
        new TextColorFollower(widget, color);
}

void stopFollowingTextColor(QWidget *widget)
{
    // Deleting the follower also removes its event filter. For a widget that is not followed the
    // pointer is null and nothing happens.
    delete followerOf(widget);
}

namespace Backdrop {

QColor black()
{
    return QColor::fromRgbF(0.035f, 0.035f, 0.04f);
}

QColor charcoal()
{
    return QColor::fromRgbF(0.105f, 0.105f, 0.11f);
}

QColor gray()
{
    return QColor::fromRgbF(0.35f, 0.35f, 0.37f);
}

QColor lightGray()
{
    return QColor::fromRgbF(0.72f, 0.72f, 0.74f);
}

QColor white()
{
    return QColor::fromRgbF(0.94f, 0.94f, 0.95f);
}

} // namespace Backdrop

const QList<RGBAColor> &swatches()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid and callers share one list. The language makes this first initialisation safe
    // across threads.
    static const QList<RGBAColor> s_swatches = {
        RGBAColor::black(),    {0.18, 0.18, 0.2, 1},  {0.4, 0.4, 0.42, 1},   {0.72, 0.72, 0.74, 1},
        RGBAColor::white(),    {0.55, 0.16, 0.16, 1}, {0.88, 0.34, 0.13, 1}, {0.94, 0.68, 0.16, 1},
        {0.2, 0.52, 0.28, 1},  {0.1, 0.56, 0.55, 1},  {0.12, 0.42, 0.78, 1}, {0.34, 0.28, 0.7, 1},
        {0.62, 0.24, 0.62, 1}, {0.78, 0.38, 0.52, 1}, {0.84, 0.75, 0.61, 1}, {0.16, 0.22, 0.31, 1},
    };
    return s_swatches;
}

} // namespace Tessary::Palette
