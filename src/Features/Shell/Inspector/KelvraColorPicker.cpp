/*
 * Shows a title and a colour swatch, and opens a popover with a colour editor when the swatch is
 * pressed. The colour is held by the picker, the swatch and the editor, and the two ways in keep
 * them equal: setColor brings a colour from the owner to all of them in silence, while an edit in
 * the editor updates picker and swatch and is then reported through colorEdited. A custom
 * accessible interface lets a screen reader read the swatch's colour as a value and press it.
 */
#include "Features/Shell/Inspector/KelvraColorPicker.h"

#include "Features/Shell/Inspector/ColorSwatchPainting.h"
#include "Features/Shell/Inspector/InlineColorEditor.h"
#include "Shared/UI/AccessibleFactory.h"
#include "Shared/UI/AnchoredPopover.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// The picker's whole button: the swatch, without a bezel. It carries the colour it shows.
class PickerSwatch : public QAbstractButton
{
public:
    explicit PickerSwatch(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(KelvraColorPicker::swatchWidth, KelvraColorPicker::swatchHeight);
        // Tab reaches the swatch, but a mouse click does not move the focus to it.
        setFocusPolicy(Qt::TabFocus);
    }

    // Assigning it does not repaint; showColor calls update() afterwards.
    RGBAColor color;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QPainterPath path = ColorSwatchPainting::paintRoundedSwatch(painter, rect(), color, palette());
        // The ring follows the path returned by the swatch painting, so it has the same rounded
        // outline.
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawPath(path);
        }
    }
};

class PickerSwatchAccessible : public QAccessibleWidget
{
public:
    explicit PickerSwatchAccessible(PickerSwatch *swatch)
        : QAccessibleWidget(swatch, QAccessible::Button)
    { }

    QString text(QAccessible::Text kind) const override
    {
        // Described from the swatch's colour at each query, so no second copy can fall behind.
        if (kind == QAccessible::Value)
            return static_cast<PickerSwatch *>(widget())->color.accessibilityDescription();
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString &actionName) override
    {
        auto *swatch = static_cast<PickerSwatch *>(widget());
        if (actionName == pressAction()) {
            // A press on a disabled swatch ends here and is not passed to the base class.
            if (swatch->isEnabled())
                swatch->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface *pickerSwatchAccessibleFactory(const QString &, QObject *object)
{
    // PickerSwatch has no Q_OBJECT, so qobject_cast cannot recognise it. Null for other objects
    // lets Qt go on to its other factories.
    if (auto *swatch = dynamic_cast<PickerSwatch *>(object))
        return new PickerSwatchAccessible(swatch);
    return nullptr;
}

} // namespace

KelvraColorPicker::KelvraColorPicker(const QString &title, const RGBAColor &color, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_color(color)
{
    // Installed before the swatch is made, so its first accessibility query already finds the
    // factory.
    installAccessibleFactoryOnce<&pickerSwatchAccessibleFactory>();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_titleLabel = new QLabel(title, this);
    m_titleLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_titleLabel, 0, Qt::AlignVCenter);
    layout->addStretch();

    auto *swatch = new PickerSwatch(this);
    swatch->color = color;
    swatch->setAccessibleName(tr("Choose %1").arg(title.toLower()));
    m_swatch = swatch;
    layout->addWidget(swatch, 0, Qt::AlignVCenter);

    m_popover = new AnchoredPopover(swatch);
    m_popover->setPlacement(AnchoredPopover::Placement::trailing);
    m_editor = new InlineColorEditor(title, color);
    m_popover->setContentWidget(m_editor);

    // The swatch toggles by the popover's real state, which may have changed without it.
    connect(swatch, &QAbstractButton::clicked, this, [this] { setPresented(!isPresented()); });
    connect(m_popover, &AnchoredPopover::openChanged, this, &KelvraColorPicker::presentedChanged);
    connect(m_editor, &InlineColorEditor::dismissRequested, this, [this] { setPresented(false); });
    connect(m_editor, &InlineColorEditor::colorEdited, this, [this](const RGBAColor &edited) {
        // Calls showColor, not setColor, so the editor is not set again in the middle of its own
        // edit. The signal comes last, so a receiver that reads color() gets the new value.
        showColor(edited);
        emit colorEdited(edited);
    });
}

void KelvraColorPicker::setColor(const RGBAColor &color)
{
    showColor(color);
    m_editor->setColor(color);
}

void KelvraColorPicker::showColor(const RGBAColor &color)
{
    m_color = color;
    // The cast holds because the constructor assigns m_swatch a PickerSwatch and nothing else sets
    // it.
    static_cast<PickerSwatch *>(m_swatch)->color = color;
    m_swatch->update();
    // Sent after the swatch has the colour, so a reader that asks back hears the new value.
    QAccessibleValueChangeEvent event(m_swatch, color.accessibilityDescription());
    QAccessible::updateAccessibility(&event);
}

bool KelvraColorPicker::isPresented() const
{
    return m_popover->isOpen();
}

void KelvraColorPicker::setPresented(bool presented)
{
    // Emits nothing itself: presentedChanged is wired to the popover's openChanged, so closing by
    // another route is reported too.
    m_popover->setOpen(presented);
}

} // namespace Tessary
