#pragma once

#include "Shared/UI/AppearancePreference.h"

#include <QObject>
#include <QString>

#include <memory>

class QSettings;

namespace Tessary {

// The application's four user settings, over one QSettings. One object serves the whole process
// (every window and the settings window share it), so all of them see each write at once: a
// write that changes what a getter returns emits that key's signal; a write of the value already
// read emits nothing and stores nothing. Writes made by another process are not noticed.
//
//   key                                 getter reads, when nothing usable is stored
//   "appearancePreference"              "System" (any text is kept as stored; see below)
//   "openExportFoldersAfterCompletion"  true (only a stored true or false counts)
//   "previewBackdropLight"              "White"
//   "previewBackdropDark"               "Black"
//
// A value that is not text reads as the default of a text key. The text keys hand back the
// stored text itself, even one that matches no case: the settings window then shows no choice and
// PreviewBackdrop falls back to its default, and neither rewrites the text until the user picks.
// appearancePreference() is the typed reading, unknown text giving system.
//
// GUI thread only.
class Preferences : public QObject
{
    Q_OBJECT

public:
    // The user's own settings file (~/.config/Kelvra/Kelvra.conf).
    explicit Preferences(QObject *parent = nullptr);
    // Over the given settings (a temporary ini file in tests). Takes ownership.
    explicit Preferences(std::unique_ptr<QSettings> settings, QObject *parent = nullptr);
    ~Preferences() override;

    QString appearancePreferenceText() const;
    AppearancePreference appearancePreference() const;
    void setAppearancePreferenceText(const QString &text);
    void setAppearancePreference(AppearancePreference preference);

    bool openExportFoldersAfterCompletion() const;
    void setOpenExportFoldersAfterCompletion(bool on);

    QString previewBackdropLight() const;
    void setPreviewBackdropLight(const QString &text);
    QString previewBackdropDark() const;
    void setPreviewBackdropDark(const QString &text);

    // Writes pending changes to the settings file now (QSettings otherwise writes lazily).
    void sync();

signals:
    void appearancePreferenceChanged(const QString &text);
    void openExportFoldersAfterCompletionChanged(bool on);
    void previewBackdropLightChanged(const QString &text);
    void previewBackdropDarkChanged(const QString &text);

private:
    QString text(const QString &key, const QString &fallback) const;

    std::unique_ptr<QSettings> m_settings;
};

} // namespace Tessary
