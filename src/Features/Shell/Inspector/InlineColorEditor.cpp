#include "Features/Shell/Inspector/InlineColorEditor.h"

#include "Features/Shell/Inspector/ColorSwatchPainting.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/PreciseSlider.h"
#include "Shared/UI/TypeScale.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr qreal selectedRingWidth = 3;

// The large preview of the colour: a rounded rectangle, alpha as opacity, thinly outlined.
class ColorPreview : public QWidget
{
public:
    explicit ColorPreview(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(InlineColorEditor::previewHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    RGBAColor color;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        ColorSwatchPainting::paintRoundedSwatch(painter, rect(), color, palette());
    }
};

// One ready-made colour: a circle with a ring, the accent ring when the colour is the current
// one. Checked means marked; a press never toggles that by itself (the editor decides).
class SwatchButton : public QAbstractButton
{
public:
    SwatchButton(const RGBAColor &swatch, QWidget *parent)
        : QAbstractButton(parent)
        , m_swatch(swatch)
    {
        setCheckable(true);
        setFixedSize(InlineColorEditor::swatchDiameter, InlineColorEditor::swatchDiameter);
        setAccessibleName(
            QCoreApplication::translate("Tessary::InlineColorEditor", "Use %1").arg(swatch.accessibilityDescription()));
        setFocusPolicy(Qt::TabFocus);
    }

    const RGBAColor &swatch() const { return m_swatch; }

protected:
    void nextCheckState() override { }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal ringWidth = isChecked() ? selectedRingWidth : 1;
        // The ring is centred on the circle's outline: half of it lies outside the fill.
        const QRectF circle = QRectF(rect()).adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_swatch.toQColor());
        painter.drawEllipse(circle);
        const QColor ring = isChecked() ? palette().color(QPalette::Active, QPalette::Highlight)
                                        : ColorSwatchPainting::outlineColor(palette());
        painter.setPen(QPen(ring, ringWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle);
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }

private:
    RGBAColor m_swatch;
};

PreciseSlider *channelRow(const QString &title, double value, QWidget *parent)
{
    return new PreciseSlider(title, value, {0, 1}, 1.0 / 255, QString(), 255, 0, parent);
}

} // namespace

InlineColorEditor::InlineColorEditor(const QString &title, const RGBAColor &color, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
    , m_color(color)
{
    setFixedWidth(editorWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    auto *header = new QHBoxLayout;
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setFont(TypeScale::popoverTitle());
    header->addWidget(titleLabel);
    header->addStretch();
    m_done = new QPushButton(tr("Done"), this);
    // Drawn as the default button; Return is handled below, as outside a dialog Qt would not.
    m_done->setDefault(true);
    header->addWidget(m_done);
    layout->addLayout(header);

    auto *preview = new ColorPreview(this);
    m_preview = preview;
    layout->addWidget(preview);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(swatchSpacing);
    grid->setVerticalSpacing(swatchSpacing);
    const QList<RGBAColor> &palette = Palette::swatches();
    for (qsizetype i = 0; i < palette.size(); ++i) {
        auto *button = new SwatchButton(palette.at(i), this);
        grid->addWidget(button, int(i / columnCount), int(i % columnCount), Qt::AlignCenter);
        connect(button, &QAbstractButton::clicked, this, [this, button] { write(button->swatch()); });
        m_swatches.append(button);
    }
    layout->addLayout(grid);
    layout->setAlignment(grid, Qt::AlignLeading);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    m_red = channelRow(tr("Red"), color.red, this);
    m_green = channelRow(tr("Green"), color.green, this);
    m_blue = channelRow(tr("Blue"), color.blue, this);
    int titleWidth = 0;
    for (PreciseSlider *row : {m_red, m_green, m_blue})
        titleWidth = std::max(titleWidth, row->titleLabel()->sizeHint().width());
    for (PreciseSlider *row : {m_red, m_green, m_blue}) {
        // One column for the three channel names, so the sliders line up.
        row->titleLabel()->setMinimumWidth(titleWidth);
        layout->addWidget(row);
    }
    // Each row writes its own component of the colour as it stands at that moment.
    connect(m_red, &PreciseSlider::valueEdited, this, [this](double value) {
        RGBAColor edited = m_color;
        edited.red = value;
        write(edited);
    });
    connect(m_green, &PreciseSlider::valueEdited, this, [this](double value) {
        RGBAColor edited = m_color;
        edited.green = value;
        write(edited);
    });
    connect(m_blue, &PreciseSlider::valueEdited, this, [this](double value) {
        RGBAColor edited = m_color;
        edited.blue = value;
        write(edited);
    });
    connect(m_done, &QPushButton::clicked, this, &InlineColorEditor::dismissRequested);

    refresh();
}

void InlineColorEditor::setColor(const RGBAColor &color)
{
    m_color = color;
    refresh();
}

void InlineColorEditor::write(const RGBAColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    refresh();
    emit colorEdited(color);
}

void InlineColorEditor::refresh()
{
    static_cast<ColorPreview *>(m_preview)->color = m_color;
    m_preview->update();
    for (QAbstractButton *button : std::as_const(m_swatches)) {
        const bool selected = static_cast<SwatchButton *>(button)->swatch() == m_color;
        if (button->isChecked() != selected)
            button->setChecked(selected);
    }
    m_red->setValue(m_color.red);
    m_green->setValue(m_color.green);
    m_blue->setValue(m_color.blue);
}

void InlineColorEditor::keyPressEvent(QKeyEvent *event)
{
    // Return reaches here from every child that does not take it (the number fields commit and
    // pass it on), so it commits a typed channel and closes, as a default button would.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        m_done->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Tessary
