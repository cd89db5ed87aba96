/*
 * Dims the pane and shows a card whose bar, status line and spoken value are derived from one
 * optional progress record. setProgress stores the record and refresh pushes it into the widgets,
 * while setExporting alone decides visibility and whether Escape is armed. The button and the
 * shortcut both end in cancelRequested, which changes nothing here. The bar and label are small
 * local subclasses, held through base-class pointers, and an accessible interface made by a
 * factory lets screen readers hear the count instead of the bar's raw number.
 */
#include "Features/Shell/Preview/ExportProgressOverlay.h"

#include "Shared/UI/AccessibleFactory.h"
#include "Shared/UI/AccessibleValueWidget.h"
#include "Shared/UI/TranslucentCard.h"
#include "Shared/UI/TypeScale.h"

#include <QAccessible>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int cardPadding = 18;
constexpr int cardSpacing = 10;
constexpr qreal cardCornerRadius = 12.0;
constexpr qreal dimmingOpacity = 0.16;

// The progress bar, with the value a screen reader speaks ("3 of 10", "Preparing") instead of the
// bare number.
class ExportProgressBar : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;

    // Written by refresh and read by the accessible interface; the bar itself never draws it.
    QString spokenValue;
};

// Answers a screen reader's questions about the bar. Only the value text is replaced; the name and
// other texts still come from QAccessibleWidget. The numeric values stay on the bar's own scale,
// so 375 of 1000 may be spoken as "3 of 8".
class AccessibleExportProgressBar : public AccessibleValueWidget
{
public:
    explicit AccessibleExportProgressBar(ExportProgressBar *bar)
        : AccessibleValueWidget(bar, QAccessible::ProgressBar)
    { }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return bar()->spokenValue;
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override { return bar()->value(); }
    // Assistive technology can read the progress but not move it.
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    ExportProgressBar *bar() const { return static_cast<ExportProgressBar *>(widget()); }
};

QAccessibleInterface *exportProgressBarAccessible(const QString &, QObject *object)
{
    // ExportProgressBar has no Q_OBJECT, so its meta-object is QProgressBar's and only a
    // dynamic_cast tells it from a plain progress bar. Returning null for other objects leaves
    // them to Qt's remaining factories.
    if (auto *bar = dynamic_cast<ExportProgressBar *>(object))
        return new AccessibleExportProgressBar(bar);
    return nullptr;
}

// One line of text that asks for its whole width but, given less, is cut off with an ellipsis
// instead of wrapping. Screen readers get the whole text.
class SingleLineLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        const QMargins margins = contentsMargins();
        // Two pixels more than the measured text, plus the margins. The width is taken from the
        // same flattened line that paintEvent draws, so the label asks for the room that line
        // needs.
        return QSize(metrics.horizontalAdvance(singleLine()) + 2 + margins.left() + margins.right(),
                     metrics.height() + margins.top() + margins.bottom());
    }

    QSize minimumSizeHint() const override
    {
        const QFontMetrics metrics(font());
        // The width of a lone ellipsis, which lets the layout squeeze a long file name down rather
        // than widen the card beyond the pane.
        return QSize(metrics.horizontalAdvance(u"\u2026"_s), sizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        const QRect area = contentsRect();
        // Elided anew at each paint from the current width, so text() keeps the full string.
        const QString shown = QFontMetrics(font()).elidedText(singleLine(), Qt::ElideRight, area.width());
        painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }

private:
    QString singleLine() const
    {
        QString line = text();
        // A file name may contain line breaks. Each one becomes a space, so "a\r\nb" is drawn with
        // two spaces between the letters.
        line.replace(u'\n', u' ').replace(u'\r', u' ');
        return line;
    }
};

} // namespace

ExportProgressOverlay::ExportProgressOverlay(QWidget *pane)
    : QWidget(pane)
{
    // Must be in place before assistive technology first asks for the bar's interface, since Qt
    // caches the interface it gets.
    installAccessibleFactoryOnce<&exportProgressBarAccessible>();
    setObjectName(u"exportProgressOverlay"_s);
    // Clicks on the dimmed pane go nowhere while the export runs.
    setAttribute(Qt::WA_NoMousePropagation);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    m_card = new TranslucentCard(cardCornerRadius, this);
    m_card->setObjectName(u"exportProgressCard"_s);
    layout->addWidget(m_card, 0, Qt::AlignCenter);

    auto *cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    cardLayout->setSpacing(cardSpacing);

    auto *bar = new ExportProgressBar(m_card);
    bar->setObjectName(u"exportProgressBar"_s);
    bar->setAccessibleName(tr("Batch export progress"));
    // A fixed range: a range of 0…0 would turn the bar into a busy indicator.
    bar->setRange(0, barRange);
    bar->setTextVisible(false);
    bar->setFixedWidth(barWidth);
    m_bar = bar;
    cardLayout->addWidget(bar, 0, Qt::AlignHCenter);

    auto *status = new SingleLineLabel(m_card);
    status->setObjectName(u"exportProgressStatus"_s);
    status->setTextFormat(Qt::PlainText);
    status->setFont(TypeScale::explanatory());
    m_status = status;
    cardLayout->addWidget(status, 0, Qt::AlignHCenter);

    m_cancelButton = new QPushButton(tr("Cancel"), m_card);
    m_cancelButton->setObjectName(u"cancelExportButton"_s);
    m_cancelButton->setAccessibleDescription(tr("Stops scheduling new exports; completed files remain saved"));
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &ExportProgressOverlay::cancelRequested);
    cardLayout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);

    // Escape anywhere in the window, not only with the focus on the card. The shortcut lives on
    // the overlay, so it is off while the overlay is hidden.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_escape->setContext(Qt::WindowShortcut);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, &ExportProgressOverlay::cancelRequested);

    // The pane's resizes arrive in eventFilter, because a child widget without a layout in its
    // parent is not resized along with it. The pane must not be null.
    pane->installEventFilter(this);
    setGeometry(pane->rect());
    hide();
    // Puts the "Preparing" texts and a bar at 0 in place before the first setProgress.
    refresh();
}

ExportProgressOverlay::~ExportProgressOverlay() = default;

// Repeating the current state does nothing. The stored progress is left alone, so figures of an
// earlier run stay until setProgress replaces them.
void ExportProgressOverlay::setExporting(bool exporting)
{
    if (exporting == m_exporting)
        return;
    m_exporting = exporting;
    m_escape->setEnabled(exporting);
    if (exporting && parentWidget())
        setGeometry(parentWidget()->rect());
    setVisible(exporting);
}

void ExportProgressOverlay::setProgress(const std::optional<BatchExportProgress> &progress)
{
    m_progress = progress;
    refresh();
}

void ExportProgressOverlay::refresh()
{
    // Valid because the constructor stores nothing but an ExportProgressBar in m_bar.
    auto *bar = static_cast<ExportProgressBar *>(m_bar);
    const QString spoken = accessibleProgressValue(m_progress);
    const bool spokenChanged = bar->spokenValue != spoken;
    // Set before setValue, which may itself notify assistive technology; a reader asking back at
    // that moment must already find the new text.
    bar->spokenValue = spoken;
    const int value = barValue(m_progress);
    const bool valueChanged = bar->value() != value;
    bar->setValue(value);
    // setValue announces nothing when the number stays the same. Going from no progress to "0 of
    // 10" with a fraction of 0 keeps the bar at 0 while the spoken text changes, so the event is
    // sent by hand.
    if (spokenChanged && !valueChanged && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(bar, value);
        QAccessible::updateAccessibility(&event);
    }
    static_cast<QLabel *>(m_status)->setText(statusText(m_progress));
    // The new text has a different width hint; label and card ask their layouts to measure again.
    m_status->updateGeometry();
    m_card->updateGeometry();
}

QString ExportProgressOverlay::statusText(const std::optional<BatchExportProgress> &progress)
{
    if (!progress)
        return tr("Preparing export…");
    // The three values go into one arg call, which substitutes them in a single pass. With chained
    // calls, a file name containing "%1" could be altered by a later substitution.
    return tr("Exporting %1 of %2: %3")
        .arg(QString::number(progress->completed), QString::number(progress->total), progress->currentFilename);
}

QString ExportProgressOverlay::accessibleProgressValue(const std::optional<BatchExportProgress> &progress)
{
    if (!progress)
        return tr("Preparing");
    return tr("%1 of %2").arg(QString::number(progress->completed), QString::number(progress->total));
}

int ExportProgressOverlay::barValue(const std::optional<BatchExportProgress> &progress)
{
    if (!progress)
        return 0;
    const double fraction = progress->fraction();
    // std::clamp lets NaN through, and rounding NaN to an integer has no defined result.
    if (!std::isfinite(fraction))
        return 0;
    // A fraction of 0.375 gives 375, and 1.2 is held at 1000.
    return int(std::lround(std::clamp(fraction, 0.0, 1.0) * barRange));
}

bool ExportProgressOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // The resize is only observed, not consumed, so the pane still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void ExportProgressOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor dimming(Qt::black);
    dimming.setAlphaF(dimmingOpacity);
    painter.fillRect(rect(), dimming);
}

} // namespace Tessary
