/*
 * Ties a button to the popover it creates, whose open state is the single record of being
 * presented: isPresented reads it, a click flips it and presentedChanged relays it.
 */
#include "Features/Shell/Inspector/ControlPopoverButton.h"

#include "Shared/UI/AnchoredPopover.h"
#include "Shared/UI/Icons.h"

namespace Tessary {

ControlPopoverButton::ControlPopoverButton(const QString &title, const QString &systemImage,
                                           const ContentBuilder &content, QWidget *parent)
    : ElidingPushButton(parent)
    , m_title(title)
    , m_systemImage(systemImage)
{
    // A button takes a single & as a mnemonic marker, so "A & B" is set as "A && B"; m_title and
    // the accessible name keep the plain text.
    setText(QString(title).replace(u'&', QStringLiteral("&&")));
    setIcon(Icons::icon(systemImage));
    setAccessibleName(title);
    m_popover = new AnchoredPopover(this);
    m_popover->setPlacement(AnchoredPopover::Placement::leading);
    if (content)
        m_popover->setContentWidget(content());
    connect(this, &QPushButton::clicked, this, [this] { setPresented(!isPresented()); });
    // Relays the closings the popover makes by itself too, not just those through setPresented.
    connect(m_popover, &AnchoredPopover::openChanged, this, &ControlPopoverButton::presentedChanged);
}

ControlPopoverButton::~ControlPopoverButton() = default;

QWidget *ControlPopoverButton::popoverContent() const
{
    return m_popover->contentWidget();
}

bool ControlPopoverButton::isPresented() const
{
    return m_popover->isOpen();
}

void ControlPopoverButton::setPresented(bool presented)
{
    m_popover->setOpen(presented);
}

} // namespace Tessary
