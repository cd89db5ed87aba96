#pragma once

#include "Shared/UI/AppearancePreference.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QButtonGroup;
class QLabel;

namespace Tessary {

class Preferences;

// The settings window ("General", 460 × 250): the appearance choice as three segments ("System",
// "Light", "Dark") and a privacy note. Choosing a segment writes its stored text to the
// preferences at once; the segment whose text equals the stored one is shown as chosen, none for
// a text that matches no case. Follows every later write of the preference, wherever it comes
// from. Nothing else: no buttons, no apply step. GUI thread only.
class SettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsView(Preferences &preferences, QWidget *parent = nullptr);

    // The segment shown as chosen; nullopt when none is.
    std::optional<AppearancePreference> shownAppearance() const;
    // The segment of a case (for tests and keyboard focus).
    QAbstractButton *appearanceButton(AppearancePreference preference) const;
    QLabel *privacyNote() const { return m_privacyNote; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void showStoredAppearance();
    void markChosenSegment();

    Preferences &m_preferences;
    QButtonGroup *m_appearanceButtons = nullptr;
    QLabel *m_privacyNote = nullptr;
};

} // namespace Tessary
