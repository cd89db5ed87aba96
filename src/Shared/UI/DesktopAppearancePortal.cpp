/*
 * Reads the desktop's colour scheme over D-Bus in two ways: readColorScheme() asks once and
 * blocks, while an instance listens for change signals through a proxy it owns. Both pass the raw
 * value to colorSchemeFromPortalValue(), which accepts only the integers 0, 1 and 2. They differ
 * on a value it rejects: the question returns nullopt, the announcement reports noPreference.
 */
#include "Shared/UI/DesktopAppearancePortal.h"

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
// Kept as a char array because the QDBusAbstractInterface constructor takes the interface name as
// a const char pointer.
constexpr char settingsInterface[] = "org.freedesktop.portal.Settings";
const QString appearanceNamespace = u"org.freedesktop.appearance"_s;
const QString colorSchemeKey = u"color-scheme"_s;

} // namespace

namespace Detail {

// A proxy of the portal's Settings interface, so that its D-Bus signal arrives as a Qt signal
// (QDBusAbstractInterface relays a D-Bus signal once something connects to the same-named signal
// of the proxy).
class PortalSettingsProxy : public QDBusAbstractInterface
{
    Q_OBJECT

public:
    PortalSettingsProxy(const QDBusConnection &connection, QObject *parent)
        : QDBusAbstractInterface(portalService, portalPath, settingsInterface, connection, parent)
    { }

signals:
    // The name and the parameter types must match the D-Bus signal, since the relay goes by them;
    // QDBusVariant stands for its variant argument.
    void SettingChanged(const QString &settingNamespace, const QString &key, const QDBusVariant &value);
};

} // namespace Detail

DesktopAppearancePortal::DesktopAppearancePortal(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto *proxy = new Detail::PortalSettingsProxy(bus, this);
    connect(proxy, &Detail::PortalSettingsProxy::SettingChanged, this,
            [this](const QString &settingNamespace, const QString &key, const QDBusVariant &value) {
                settingChanged(settingNamespace, key, value.variant());
            });
}

DesktopAppearancePortal::~DesktopAppearancePortal() = default;

std::optional<DesktopColorScheme> DesktopAppearancePortal::readColorScheme(int timeoutMilliseconds)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    // The newer method is tried first; a portal that knows neither ends the loop and gives
    // nullopt.
    for (const QString &method : {u"ReadOne"_s, u"Read"_s}) {
        QDBusMessage call
            = QDBusMessage::createMethodCall(portalService, portalPath, QLatin1String(settingsInterface), method);
        call << appearanceNamespace << colorSchemeKey;
        const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return reply.arguments().isEmpty() ? std::nullopt : colorSchemeFromPortalValue(reply.arguments().first());
        // Only a portal too old for ReadOne earns the second question; a timeout does not.
        if (reply.errorName() != "org.freedesktop.DBus.Error.UnknownMethod"_L1)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<DesktopColorScheme> DesktopAppearancePortal::colorSchemeFromPortalValue(const QVariant &value)
{
    // Each pass strips one layer: a Read answer v(v(1)) takes two and ends as 1, which is dark. An
    // announced value has already lost its outer layer in the constructor's lambda and normally
    // takes none.
    QVariant unwrapped = value;
    // ReadOne answers v(u); Read answers v(v(u)). A bounded loop: a malformed reply cannot spin.
    for (int depth = 0; depth < 4 && unwrapped.metaType() == QMetaType::fromType<QDBusVariant>(); ++depth) {
        unwrapped = qvariant_cast<QDBusVariant>(unwrapped).variant();
    }
    // The type is tested before the conversion because toLongLong() would also accept other types:
    // the text "1" would read as dark, and an invalid variant as 0, no preference.
    switch (unwrapped.typeId()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    switch (unwrapped.toLongLong()) {
    case 0:
        return DesktopColorScheme::noPreference;
    case 1:
        return DesktopColorScheme::dark;
    case 2:
        return DesktopColorScheme::light;
    default:
        return std::nullopt;
    }
}

void DesktopAppearancePortal::settingChanged(const QString &settingNamespace, const QString &key, const QVariant &value)
{
    // SettingChanged is not limited to the colour scheme, so other settings are dropped here
    // before their value is looked at.
    if (settingNamespace != appearanceNamespace || key != colorSchemeKey)
        return;
    emit colorSchemeChanged(colorSchemeFromPortalValue(value).value_or(DesktopColorScheme::noPreference));
}

} // namespace Tessary

#include "DesktopAppearancePortal.moc"
