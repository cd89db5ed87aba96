/*
 * Supplies the colours the views draw with, derived from a palette or fixed. Dynamic text colours
 * go through resolve(), which judges the given palette light or dark where the colour depends on
 * it. A follower object, at most one per widget when made through followTextColor, repeats that
 * resolution on palette and parent changes and writes the result into the widget's palette. The
 * two scheme palettes come from colour tables passed through one builder, while the backdrops and
 * swatches are constants that no palette affects.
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
    // The widget owns its follower, so the two are destroyed together. The object name set here is
    // what followerOf searches for and must stay the same in both places.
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
        // A new parent can bring a palette of the other scheme, so a change of parent resolves the
        // colour again as well.
        if (watched == m_widget && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) {
            apply();
        }
        // The event is only observed; returning true would keep the widget from handling its own
        // palette change.
        return false;
    }

private:
    void apply()
    {
        QWidget *widget = m_widget;
        if (widget == nullptr)
            return;
        // The colour is resolved against the inherited palette, not the widget's own, because the
        // widget's text roles already hold the result of the last call. Resolving primary against
        // those would return the old colour, leaving dark text dark after a switch to the dark
        // scheme.
        const QWidget *parent = widget->isWindow() ? nullptr : widget->parentWidget();
        const QPalette inherited = parent != nullptr ? parent->palette() : QApplication::palette(widget);
        const QColor color = resolve(m_color, inherited);
        // QWidget::setPalette ignores a palette equal to the current one, which ends the echo.
        QPalette palette = widget->palette();
        // Without a group the colour goes into the active, inactive and disabled groups alike, so
        // a followed text looks the same when its widget is disabled.
        palette.setColor(QPalette::WindowText, color);
        palette.setColor(QPalette::Text, color);
        widget->setPalette(palette);
    }

    QPointer<QWidget> m_widget;
    TextColor m_color;
};

// Gives null when the widget has no follower. The class declares no Q_OBJECT, so the type test is
// QObject's and the name alone tells the follower from other children. Only direct children count,
// otherwise a parent could find the follower of a widget inside it.
TextColorFollower *followerOf(QWidget *widget)
{
    return widget->findChild<TextColorFollower *>(QStringLiteral("TessaryTextColorFollower"),
                                                  Qt::FindDirectChildrenOnly);
}

// The colours of one scheme's palette.
struct SchemeColors
{
    QColor window;
    QColor text;
    QColor base;
    QColor button;
    QColor disabledText;
    QColor alternateBase;
    QColor toolTipBase;
    QColor placeholderText;
    QColor brightText;
    QColor light;
    QColor midlight;
    QColor mid;
    QColor dark;
    QColor shadow;
    QColor highlight;
    QColor highlightedText;
    QColor disabledHighlight;
    QColor link;
    QColor linkVisited;
};

QPalette paletteOf(const SchemeColors &colors)
{
    QPalette p;
    // These roles are first filled alike in all three groups; the disabled text colours below then
    // replace some of them, so they must come after this loop.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, colors.window);
        p.setColor(group, QPalette::WindowText, colors.text);
        p.setColor(group, QPalette::Base, colors.base);
        p.setColor(group, QPalette::Text, colors.text);
        p.setColor(group, QPalette::Button, colors.button);
        p.setColor(group, QPalette::ButtonText, colors.text);
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, colors.disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, colors.disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, colors.disabledText);
    // From here on a call without a group sets all three groups at once.
    p.setColor(QPalette::AlternateBase, colors.alternateBase);
    p.setColor(QPalette::ToolTipBase, colors.toolTipBase);
    p.setColor(QPalette::ToolTipText, colors.text);
    p.setColor(QPalette::PlaceholderText, colors.placeholderText);
    p.setColor(QPalette::BrightText, colors.brightText);
    p.setColor(QPalette::Light, colors.light);
    p.setColor(QPalette::Midlight, colors.midlight);
    p.setColor(QPalette::Mid, colors.mid);
    p.setColor(QPalette::Dark, colors.dark);
    p.setColor(QPalette::Shadow, colors.shadow);
    p.setColor(QPalette::Highlight, colors.highlight);
    p.setColor(QPalette::HighlightedText, colors.highlightedText);
    // This must follow the highlight set for all groups above, which would otherwise overwrite it.
    p.setColor(QPalette::Disabled, QPalette::Highlight, colors.disabledHighlight);
    p.setColor(QPalette::Link, colors.link);
    p.setColor(QPalette::LinkVisited, colors.linkVisited);
    return p;
}

QPalette lightPalette()
{
    // Designated initialisers have to keep the order in which SchemeColors declares its members. A
    // member left out would be an invalid QColor, so a new one needs a value in both scheme
    // tables.
    return paletteOf({
        .window = QColor(0xef, 0xef, 0xf0),
        .text = QColor(0x1c, 0x1c, 0x1e),
        .base = QColor(0xff, 0xff, 0xff),
        .button = QColor(0xe8, 0xe8, 0xea),
        .disabledText = QColor(0x9a, 0x9a, 0x9e),
        .alternateBase = QColor(0xf5, 0xf5, 0xf6),
        .toolTipBase = QColor(0xff, 0xff, 0xf0),
        .placeholderText = QColor(0x80, 0x80, 0x84),
        .brightText = QColor(0xd0, 0x20, 0x20),
        .light = QColor(0xff, 0xff, 0xff),
        .midlight = QColor(0xf4, 0xf4, 0xf5),
        .mid = QColor(0xb8, 0xb8, 0xbc),
        .dark = QColor(0x9c, 0x9c, 0xa0),
        .shadow = QColor(0x76, 0x76, 0x79),
        .highlight = QColor(0x2a, 0x74, 0xd0),
        .highlightedText = QColor(0xff, 0xff, 0xff),
        .disabledHighlight = QColor(0xc4, 0xc4, 0xc8),
        .link = QColor(0x1a, 0x5f, 0xb4),
        .linkVisited = QColor(0x6a, 0x3f, 0xb0),
    });
}

QPalette darkPalette()
{
    return paletteOf({
        .window = QColor(0x30, 0x30, 0x33),
        .text = QColor(0xec, 0xec, 0xee),
        .base = QColor(0x1f, 0x1f, 0x22),
        .button = QColor(0x3b, 0x3b, 0x3f),
        .disabledText = QColor(0x7c, 0x7c, 0x80),
        .alternateBase = QColor(0x29, 0x29, 0x2c),
        .toolTipBase = QColor(0x3b, 0x3b, 0x3f),
        .placeholderText = QColor(0x8a, 0x8a, 0x8e),
        .brightText = QColor(0xff, 0x6b, 0x6b),
        .light = QColor(0x52, 0x52, 0x56),
        .midlight = QColor(0x45, 0x45, 0x49),
        .mid = QColor(0x28, 0x28, 0x2b),
        .dark = QColor(0x1a, 0x1a, 0x1c),
        .shadow = QColor(0x00, 0x00, 0x00),
        .highlight = QColor(0x2f, 0x7b, 0xd8),
        .highlightedText = QColor(0xff, 0xff, 0xff),
        .disabledHighlight = QColor(0x4a, 0x4a, 0x4e),
        .link = QColor(0x62, 0xa8, 0xff),
        .linkVisited = QColor(0xb4, 0x8c, 0xff),
    });
}

} // namespace

bool isDark(const QPalette &palette)
{
    // HSL lightness is the mean of the largest and smallest channel. The dark scheme's window
    // (0x30, 0x30, 0x33) gives about 0.19 and the light one's (0xef, 0xef, 0xf0) about 0.94. A
    // changed window colour must stay on its side of one half, or secondary and tertiary text turn
    // to the wrong one of black and white.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

QPalette forScheme(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? darkPalette() : lightPalette();
}

QPalette prominentButton(const QPalette &palette)
{
    QPalette prominent = palette;
    // Each group reads its own highlight from the palette passed in, so an inactive accent that
    // differs from the active one is kept.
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
    // The alpha lets the background through: over a light window channel of 239 the text comes out
    // near 76, over a dark one of 48 near 189.
    return grey(isDark(palette), secondaryAlpha);
}

QColor tertiary(const QPalette &palette)
{
    return grey(isDark(palette), tertiaryAlpha);
}

QColor primary()
{
    // The application palette is read at the time of the call, so the returned colour is a
    // snapshot that a later appearance switch does not alter.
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
    // Reached only by a value outside the enumerators.
    return Text::primary(palette);
}

void followTextColor(QWidget *widget, TextColor color)
{
    // An existing follower is reused, since two filters on one widget would each write their own
    // colour on every palette change.
    if (TextColorFollower *follower = followerOf(widget))
        follower->setColor(color);
    else
        new TextColorFollower(widget, color);
}

void stopFollowingTextColor(QWidget *widget)
{
    // Destroying the follower also removes its event filter. With no follower this deletes null,
    // which does nothing.
    delete followerOf(widget);
}

namespace Backdrop {

QColor black()
{
    // With no alpha argument, fromRgbF makes the colour opaque.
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
    // Built on the first call, with initialisation that is thread-safe by the language, and then
    // shared by every caller through the const reference. The order of the entries is the order of
    // display, so inserting one shifts those after it.
    static const QList<RGBAColor> s_swatches = {
        RGBAColor::black(),    {0.18, 0.18, 0.2, 1},  {0.4, 0.4, 0.42, 1},   {0.72, 0.72, 0.74, 1},
        RGBAColor::white(),    {0.55, 0.16, 0.16, 1}, {0.88, 0.34, 0.13, 1}, {0.94, 0.68, 0.16, 1},
        {0.2, 0.52, 0.28, 1},  {0.1, 0.56, 0.55, 1},  {0.12, 0.42, 0.78, 1}, {0.34, 0.28, 0.7, 1},
        {0.62, 0.24, 0.62, 1}, {0.78, 0.38, 0.52, 1}, {0.84, 0.75, 0.61, 1}, {0.16, 0.22, 0.31, 1},
    };
    return s_swatches;
}

} // namespace Tessary::Palette
