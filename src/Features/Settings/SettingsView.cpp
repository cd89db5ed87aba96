/*
 * Shows the stored appearance preference as a row of checkable buttons and writes a click back.
 * The preferences hold the truth: after a click, and whenever they report a change,
 * showStoredAppearance reads the stored text again and sets each button from it. markChosenSegment
 * then colours the buttons by their checked state, so it has to follow every change of that state
 * and of the palette.
 */
#include "Features/Settings/SettingsView.h"

#include "Shared/UI/Palette.h"
#include "Shared/UI/Preferences.h"
#include "Shared/UI/TypeScale.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// A free function has no tr() of the class, so the translation context is spelled out and has to
// match the class name with its namespace.
QString themeHint()
{
    return QCoreApplication::translate("Tessary::SettingsView",
                                       "Choose System to follow the current system appearance");
}

} // namespace

SettingsView::SettingsView(Preferences &preferences, QWidget *parent)
    : QWidget(parent)
    , m_preferences(preferences)
{
    setWindowTitle(tr("General"));
    setFixedSize(460, 250);

    auto *layout = new QVBoxLayout(this);

    auto *appearanceSection = new QGroupBox(tr("Appearance"), this);
    auto *appearanceForm = new QFormLayout(appearanceSection);
    auto *picker = new QWidget(appearanceSection);
    picker->setObjectName(u"themePicker"_s);
    picker->setAccessibleName(tr("Theme"));
    picker->setAccessibleDescription(themeHint());
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // Not exclusive: a stored text that matches no case shows no segment chosen.
    m_appearanceButtons = new QButtonGroup(this);
    m_appearanceButtons->setExclusive(false);
    for (AppearancePreference preference : allAppearancePreferences()) {
        auto *button = new QPushButton(displayName(preference), picker);
        button->setCheckable(true);
        button->setAccessibleDescription(themeHint());
        // The enum value doubles as the button id: the click handler casts it back and
        // appearanceButton looks it up. No case may be -1, for which the group would pick an id of
        // its own.
        m_appearanceButtons->addButton(button, static_cast<int>(preference));
        segments->addWidget(button);
    }
    segments->addStretch();
    auto *themeLabel = new QLabel(tr("Theme"), appearanceSection);
    // Comes after the loop, since constFirst() needs at least one button in the group.
    themeLabel->setBuddy(m_appearanceButtons->buttons().constFirst());
    appearanceForm->addRow(themeLabel, picker);
    layout->addWidget(appearanceSection);

    auto *previewSection = new QGroupBox(tr("Preview"), this);
    auto *previewLayout = new QVBoxLayout(previewSection);
    m_privacyNote = new QLabel(previewSection);
    m_privacyNote->setObjectName(u"privacyNote"_s);
    m_privacyNote->setTextFormat(Qt::PlainText);
    m_privacyNote->setText(tr("Kelvra works offline and does not upload your images."));
    m_privacyNote->setAccessibleName(tr("Privacy: Kelvra works offline and never uploads your images"));
    m_privacyNote->setWordWrap(true);
    m_privacyNote->setFont(TypeScale::secondary());
    Palette::followTextColor(m_privacyNote, Palette::TextColor::secondary);
    previewLayout->addWidget(m_privacyNote);
    layout->addWidget(previewSection);
    layout->addStretch();

    // idClicked comes from clicks and not from setChecked, so showStoredAppearance can set the
    // buttons without calling this handler again.
    connect(m_appearanceButtons, &QButtonGroup::idClicked, this, [this](int id) {
        m_preferences.setAppearancePreference(static_cast<AppearancePreference>(id));
        // A click on the chosen segment unchecks it; the stored value has not changed.
        showStoredAppearance();
    });
    connect(&m_preferences, &Preferences::appearancePreferenceChanged, this, [this] { showStoredAppearance(); });
    showStoredAppearance();
}

// Reads the buttons and not the preferences, so it tells what the user sees.
std::optional<AppearancePreference> SettingsView::shownAppearance() const
{
    for (AppearancePreference preference : allAppearancePreferences()) {
        if (appearanceButton(preference)->isChecked())
            return preference;
    }
    return std::nullopt;
}

QAbstractButton *SettingsView::appearanceButton(AppearancePreference preference) const
{
    return m_appearanceButtons->button(static_cast<int>(preference));
}

void SettingsView::showStoredAppearance()
{
    const std::optional<AppearancePreference> stored
        = appearancePreferenceFromStoredString(m_preferences.appearancePreferenceText());
    // An empty optional equals no case, so an unknown text unchecks every button. With the second
    // case stored, only the second button compares equal and is checked.
    for (AppearancePreference preference : allAppearancePreferences())
        appearanceButton(preference)->setChecked(stored == preference);
    markChosenSegment();
}

void SettingsView::markChosenSegment()
{
    // Fusion draws a checked button barely darker than the others; the chosen segment takes the
    // selection colours instead, taken from this view's palette so that they follow the appearance.
    const QPalette own = palette();
    for (QAbstractButton *button : m_appearanceButtons->buttons()) {
        // Each button starts from the plain palette, so one that is no longer chosen loses its
        // selection colours.
        QPalette segment = own;
        if (button->isChecked()) {
            segment.setColor(QPalette::Button, own.color(QPalette::Highlight));
            segment.setColor(QPalette::ButtonText, own.color(QPalette::HighlightedText));
        }
        button->setPalette(segment);
    }
}

void SettingsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The buttons carry palettes set explicitly, with colours copied from the old one, so they are
    // coloured anew; the checked states stay as they are.
    if (event->type() == QEvent::PaletteChange)
        markChosenSegment();
}

} // namespace Tessary
