/*
 * Reads and writes four settings in one QSettings store, with no cached copies: each getter looks
 * its key up again and substitutes a default when the stored value is unusable. Each setter first
 * calls its own getter and returns early on an equal value, so a change signal is emitted only
 * after the store has been updated. The typed appearance accessors are thin layers over the text
 * ones and share their key and signal.
 */
#include "Shared/UI/Preferences.h"

#include <QSettings>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

const QString appearanceKey = u"appearancePreference"_s;
const QString openFoldersKey = u"openExportFoldersAfterCompletion"_s;
const QString backdropLightKey = u"previewBackdropLight"_s;
const QString backdropDarkKey = u"previewBackdropDark"_s;

} // namespace

Preferences::Preferences(QObject *parent)
    : Preferences(std::make_unique<QSettings>(u"Kelvra"_s, u"Kelvra"_s), parent)
{ }

Preferences::Preferences(std::unique_ptr<QSettings> settings, QObject *parent)
    : QObject(parent)
    , m_settings(std::move(settings))
{ }

Preferences::~Preferences() = default;

// The type is checked before conversion because toString() would also turn a stored number or bool
// into text instead of giving the fallback.
QString Preferences::text(const QString &key, const QString &fallback) const
{
    const QVariant value = m_settings->value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : fallback;
}

QString Preferences::appearancePreferenceText() const
{
    return text(appearanceKey, storedString(AppearancePreference::system));
}

AppearancePreference Preferences::appearancePreference() const
{
    // Two fallbacks apply: text() covers a missing value, value_or() covers text that names no
    // case.
    return appearancePreferenceFromStoredString(appearancePreferenceText()).value_or(AppearancePreference::system);
}

void Preferences::setAppearancePreferenceText(const QString &text)
{
    // The comparison is with the effective value, defaults included: setting "System" on an empty
    // store writes nothing.
    if (appearancePreferenceText() == text)
        return;
    m_settings->setValue(appearanceKey, text);
    emit appearancePreferenceChanged(text);
}

void Preferences::setAppearancePreference(AppearancePreference preference)
{
    setAppearancePreferenceText(storedString(preference));
}

bool Preferences::openExportFoldersAfterCompletion() const
{
    const QVariant value = m_settings->value(openFoldersKey);
    // An ini file gives back every value as text.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Only the exact text "false" turns the setting off; "true", other text and other types all
    // reach the final return.
    if (value.typeId() == QMetaType::QString) {
        const QString stored = value.toString();
        if (stored == "false"_L1)
            return false;
    }
    return true;
}

void Preferences::setOpenExportFoldersAfterCompletion(bool on)
{
    if (openExportFoldersAfterCompletion() == on)
        return;
    m_settings->setValue(openFoldersKey, on);
    emit openExportFoldersAfterCompletionChanged(on);
}

QString Preferences::previewBackdropLight() const
{
    return text(backdropLightKey, u"White"_s);
}

void Preferences::setPreviewBackdropLight(const QString &text)
{
    if (previewBackdropLight() == text)
        return;
    m_settings->setValue(backdropLightKey, text);
    emit previewBackdropLightChanged(text);
}

QString Preferences::previewBackdropDark() const
{
    return text(backdropDarkKey, u"Black"_s);
}

void Preferences::setPreviewBackdropDark(const QString &text)
{
    if (previewBackdropDark() == text)
        return;
    m_settings->setValue(backdropDarkKey, text);
    emit previewBackdropDarkChanged(text);
}

void Preferences::sync()
{
    m_settings->sync();
}

} // namespace Tessary
