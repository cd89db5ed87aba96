/*
 * Shows the application's name in a label that assistive technologies meet as a heading. The
 * constructor registers the accessible factory, then sets the text, the title font and a fixed
 * horizontal size policy. The text comes from a chain of fallbacks, and the event override renews
 * the font when the application's font changes.
 */
#include "Shared/UI/AppWordmark.h"

#include "Shared/UI/AccessibleFactory.h"
#include "Shared/UI/TypeScale.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// Qt gives a label the static-text role; the wordmark is the toolbar's header.
class WordmarkAccessible : public QAccessibleWidget
{
public:
    explicit WordmarkAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::Heading)
    { }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name) {
            const QString explicitName = widget()->accessibleName();
            // An explicit accessible name wins; otherwise the visible text is read out. The cast
            // relies on the factory below, which makes this interface only for an AppWordmark.
            return explicitName.isEmpty() ? static_cast<const QLabel *>(widget())->text() : explicitName;
        }
        return QAccessibleWidget::text(type);
    }
};

QAccessibleInterface *wordmarkAccessibleFactory(const QString &className, QObject *object)
{
    if (className == "Tessary::AppWordmark"_L1 && object != nullptr && object->isWidgetType())
        return new WordmarkAccessible(static_cast<QWidget *>(object));
    // Null tells Qt that this factory does not handle the class.
    return nullptr;
}

} // namespace

AppWordmark::AppWordmark(QWidget *parent)
    : QLabel(parent)
{
    installAccessibleFactoryOnce<&wordmarkAccessibleFactory>();

    setTextFormat(Qt::PlainText);
    setText(name());
    setFont(TypeScale::panelTitle());
    setContentsMargins(8, 0, 8, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

QString AppWordmark::name(const QVariant &displayName, const QVariant &applicationName)
{
    // The type is tested because toString would also convert a number: 42 would show as "42"
    // instead of falling through to the application name.
    if (displayName.typeId() == QMetaType::QString)
        return displayName.toString();
    if (applicationName.typeId() == QMetaType::QString)
        return applicationName.toString();
    return u"Kelvra"_s;
}

QString AppWordmark::name()
{
    if (qGuiApp == nullptr)
        return name(QVariant(), QVariant());
    return name(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

bool AppWordmark::event(QEvent *event)
{
    // The font is set explicitly, so Qt would keep it: derive it again from the new one.
    if (event->type() == QEvent::ApplicationFontChange)
        setFont(TypeScale::panelTitle());
    return QLabel::event(event);
}

} // namespace Tessary
