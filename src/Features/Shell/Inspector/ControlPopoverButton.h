#pragma once

#include "Shared/UI/ElidingPushButton.h"

#include <QString>

#include <functional>

namespace Tessary {

class AnchoredPopover;

// A push button (a symbol, then its title, elided in a row too narrow for it) that opens its own
// popover beside it, towards the leading side. A press toggles the popover; a click outside it or
// Escape closes it. The content is built once, when the button is made, and lives as long as the
// button: closing keeps it (and every edit made in it). Hidden or destroyed with its row, the
// button takes its popover along. GUI thread only.
class ControlPopoverButton : public ElidingPushButton
{
    Q_OBJECT

public:
    using ContentBuilder = std::function<QWidget *()>;

    ControlPopoverButton(const QString &title, const QString &systemImage, const ContentBuilder &content,
                         QWidget *parent = nullptr);
    ~ControlPopoverButton() override;

    QString title() const { return m_title; }
    QString systemImage() const { return m_systemImage; }
    QWidget *popoverContent() const;
    AnchoredPopover *popover() const { return m_popover; }

    bool isPresented() const;
    // Opens (only while the button is visible) or closes the popover.
    void setPresented(bool presented);

signals:
    void presentedChanged(bool presented);

private:
    QString m_title;
    QString m_systemImage;
    AnchoredPopover *m_popover = nullptr;
};

} // namespace Tessary
