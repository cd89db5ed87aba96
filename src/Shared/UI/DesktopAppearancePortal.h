#pragma once

#include <QObject>
#include <QVariant>

#include <optional>

namespace Tessary {

// The desktop's colour-scheme setting as the XDG desktop portal publishes it
// (org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light).
enum class DesktopColorScheme {
    noPreference,
    dark,
    light,
};

// The portal's appearance setting over the session bus. GUI thread only.
class DesktopAppearancePortal : public QObject
{
    Q_OBJECT

public:
    // Listens for the portal's SettingChanged announcements when there is a session bus; without
    // one the object stays silent.
    explicit DesktopAppearancePortal(QObject *parent = nullptr);
    ~DesktopAppearancePortal() override;

    // Asks the portal once (Settings.ReadOne, else the older Settings.Read), blocking for at most
    // timeoutMilliseconds. nullopt when nothing answers in time: no session bus, no portal, no
    // such setting, or a value outside 0…2.
    static std::optional<DesktopColorScheme> readColorScheme(int timeoutMilliseconds = 500);

    // A portal value to a scheme, unwrapping the variants the two read methods nest it in.
    static std::optional<DesktopColorScheme> colorSchemeFromPortalValue(const QVariant &value);

signals:
    // The desktop changed its setting; a value that is not one of the three reads as
    // noPreference.
    void colorSchemeChanged(Tessary::DesktopColorScheme scheme);

private:
    void settingChanged(const QString &settingNamespace, const QString &key, const QVariant &value);
};

} // namespace Tessary
