#include "Features/Shell/Sidebar/SelectedPhotoMetadataPanel.h"

#include "Shared/UI/FocusRing.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/SymbolLabel.h"
#include "Shared/UI/TypeScale.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// A wrapping value that never takes more than valueLineLimit lines; a longer value ends its last
// shown line in an ellipsis, but a selection still copies the whole value. A selectable label
// lays its text out as a text document, so the lines are measured the same way.
class LimitedLinesLabel : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override
    {
        return std::min(QLabel::heightForWidth(width), shownLines(width).height);
    }
    QSize sizeHint() const override
    {
        const QSize natural = QLabel::sizeHint();
        return QSize(natural.width(), std::min(natural.height(), shownLines(natural.width()).height));
    }
    QSize minimumSizeHint() const override
    {
        const QSize natural = QLabel::minimumSizeHint();
        return QSize(natural.width(), std::min(natural.height(), shownLines(natural.width()).height));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLabel::paintEvent(event);
        const ShownLines shown = shownLines(width());
        if (!shown.ellipsisAt)
            return;
        // The label draws the lines as they fall; the end of the last one gives way to the
        // ellipsis, drawn on the background the label stands on.
        const QPointF at = *shown.ellipsisAt;
        const QRectF cover(at.x(), at.y(), contentsRect().right() + 1 - at.x(), shown.lastLineHeight);
        QPainter painter(this);
        painter.fillRect(cover, palette().color(QPalette::Window));
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(cover, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ellipsis());
    }

private:
    struct ShownLines
    {
        int height = 0;
        // Where the ellipsis starts (label coordinates), when the value has more lines than shown.
        std::optional<QPointF> ellipsisAt;
        qreal lastLineHeight = 0;
    };

    static QString ellipsis() { return QStringLiteral("\u2026"); }

    ShownLines shownLines(int width) const
    {
        const QMargins margins = contentsMargins();
        const int textWidth = std::max(1, width - margins.left() - margins.right());
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(font());
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document.setDefaultTextOption(option);
        document.setPlainText(text());
        document.setTextWidth(textWidth);
        QAbstractTextDocumentLayout *layout = document.documentLayout();
        ShownLines shown;
        qreal bottom = 0;
        int lines = 0;
        QTextBlock lastBlock;
        int lastLine = 0;
        qreal lastTop = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const qreal top = layout->blockBoundingRect(block).top();
            const QTextLayout *blockLayout = block.layout();
            for (int i = 0; i < blockLayout->lineCount(); ++i) {
                if (lines == SelectedPhotoMetadataPanel::valueLineLimit) {
                    // More to come: the last shown line keeps what fits beside an ellipsis.
                    const QTextLayout *lastLayout = lastBlock.layout();
                    const QTextLine last = lastLayout->lineAt(lastLine);
                    const qreal room = textWidth - QFontMetricsF(font()).horizontalAdvance(ellipsis());
                    int kept = last.textStart() + last.textLength();
                    const QString blockText = lastBlock.text();
                    while (kept > last.textStart() && (last.cursorToX(kept) > room || blockText.at(kept - 1).isSpace()))
                        --kept;
                    shown.ellipsisAt = QPointF(margins.left() + last.cursorToX(kept), margins.top() + lastTop);
                    shown.lastLineHeight = last.height();
                    shown.height = int(std::ceil(bottom)) + margins.top() + margins.bottom();
                    return shown;
                }
                const QTextLine line = blockLayout->lineAt(i);
                bottom = top + line.rect().bottom();
                lastBlock = block;
                lastLine = i;
                lastTop = top + line.y();
                ++lines;
            }
        }
        shown.height = int(std::ceil(bottom)) + margins.top() + margins.bottom();
        return shown;
    }
};

QLabel *makeValueLabel(const QString &text, QWidget *parent)
{
    auto *value = new LimitedLinesLabel(parent);
    value->setObjectName(u"metadataValue"_s);
    value->setTextFormat(Qt::PlainText);
    value->setText(text);
    value->setFont(TypeScale::secondary());
    value->setWordWrap(true);
    value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Keeps the height-for-width a wrapping label asks for, so the scroll area sees every line.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    value->setSizePolicy(policy);
    return value;
}

void addRow(QList<SelectedPhotoMetadataPanel::Row> &rows, const QString &label, const std::optional<QString> &value)
{
    if (value && !value->isEmpty())
        rows.append({label, *value});
}

int graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

SelectedPhotoMetadataPanel::SelectedPhotoMetadataPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"metadataPanel"_s);
    // The sidebar's bar background, apart from the list's.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);

    m_title = new SymbolLabel(u"info.circle"_s, tr("Selected Photo Metadata"), this);
    m_title->setObjectName(u"metadataPanelTitle"_s);
    m_title->setTextFont(TypeScale::panelTitle());
    layout->addWidget(m_title);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"metadataGridScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The grid holds no control: the area stays a Tab stop so that the keys can scroll it.
    FocusRing::attach(m_scroll, FocusRing::Placement::around);
    m_grid = new QWidget(m_scroll);
    m_grid->setObjectName(u"metadataGrid"_s);
    m_grid->setAutoFillBackground(false);
    m_gridLayout = new QVBoxLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(rowSpacing);
    m_scroll->setWidget(m_grid);
    layout->addWidget(m_scroll, 1);

    m_note = new QLabel(this);
    m_note->setObjectName(u"metadataPanelNote"_s);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setText(tr("Missing metadata cannot be reconstructed. GPS is never shown or copied."));
    m_note->setWordWrap(true);
    m_note->setFont(TypeScale::tertiary());
    Palette::followTextColor(m_note, Palette::TextColor::secondary);
    layout->addWidget(m_note);

    setPanelHeight(initialHeight);
}

SelectedPhotoMetadataPanel::~SelectedPhotoMetadataPanel() = default;

void SelectedPhotoMetadataPanel::setPhoto(const ImportedPhoto &photo)
{
    QList<Row> shown = rows(photo);
    if (shown == m_rows && m_gridLayout->count() > 0)
        return;
    m_rows = std::move(shown);
    rebuildRows();
}

void SelectedPhotoMetadataPanel::setPanelHeight(double height)
{
    setFixedHeight(std::max(0, int(std::lround(height))));
}

void SelectedPhotoMetadataPanel::rebuildRows()
{
    while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }

    const QFont font = TypeScale::secondary();
    const QFontMetrics metrics(font);
    int labelWidth = 0;
    for (const Row &row : std::as_const(m_rows))
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(row.label) + 1);

    // One widget per row, so that a screen reader meets label and value as one element; the
    // label column has the width of the widest label, as a grid's would.
    for (const Row &row : std::as_const(m_rows)) {
        auto *line = new QWidget(m_grid);
        line->setObjectName(u"metadataRow"_s);
        line->setAccessibleName(row.label + u", "_s + row.value);
        auto *lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 0, 0, 0);
        lineLayout->setSpacing(columnSpacing);

        auto *label = new QLabel(line);
        label->setObjectName(u"metadataLabel"_s);
        label->setTextFormat(Qt::PlainText);
        label->setText(row.label);
        label->setFont(font);
        label->setFixedWidth(labelWidth);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Palette::followTextColor(label, Palette::TextColor::secondary);
        lineLayout->addWidget(label, 0, Qt::AlignVCenter);

        lineLayout->addWidget(makeValueLabel(row.value, line), 1, Qt::AlignVCenter);

        m_gridLayout->addWidget(line);
    }
    m_gridLayout->addStretch(1);
}

QList<SelectedPhotoMetadataPanel::Row> SelectedPhotoMetadataPanel::rows(const ImportedPhoto &photo)
{
    QList<Row> result;
    const PhotoMetadata &metadata = photo.metadata;
    addRow(result, tr("Dimensions"), photo.pixelSize.formatted());
    addRow(result, tr("Profile"), photo.colorProfileName);
    addRow(result, tr("Camera"), metadata.camera());
    addRow(result, tr("Lens"), metadata.lens);
    addRow(result, tr("Focal length"), metadata.focalLength);
    addRow(result, tr("Aperture"), metadata.aperture);
    addRow(result, tr("Shutter"), metadata.shutterSpeed);
    addRow(result, tr("ISO"), metadata.iso);
    return result;
}

int SelectedPhotoMetadataPanel::extraLines(const QString &value)
{
    const int characters = graphemeCount(value);
    if (characters <= 1)
        return 0;
    return (characters - 1) / fitCharactersPerLine;
}

double SelectedPhotoMetadataPanel::fittedHeight(const ImportedPhoto &photo, const FitMetrics &metrics)
{
    const QList<Row> shown = rows(photo);
    int extra = 0;
    for (const Row &row : shown)
        extra += extraLines(row.value);
    const double height
        = metrics.rowHeight * double(shown.size()) + metrics.baseHeight + metrics.extraLineHeight * double(extra);
    return std::min(std::max(height, fitMinimumHeight), fitMaximumHeight);
}

double SelectedPhotoMetadataPanel::fittedHeight(const ImportedPhoto &photo)
{
    return fittedHeight(photo, FitMetrics());
}

SelectedPhotoMetadataPanel::FitMetrics SelectedPhotoMetadataPanel::fitMetrics(int panelWidth) const
{
    // One row is as high as a one-line value (a selectable label lays out a little taller than
    // the font's height) or its label, whichever is higher; a second line adds one line spacing.
    const QLabel *sample = makeValueLabel(u"Xg"_s, nullptr);
    const std::unique_ptr<const QLabel> owned(sample);
    const int valueHeight = sample->sizeHint().height();
    const int labelHeight = QFontMetrics(TypeScale::secondary()).height();
    const int contentWidth = std::max(1, panelWidth - 2 * padding);
    const int noteHeight = m_note->heightForWidth(contentWidth);
    const double chrome = 2.0 * padding + m_title->sizeHint().height() + 2.0 * spacing
        + (noteHeight > 0 ? noteHeight : m_note->sizeHint().height());
    FitMetrics metrics;
    metrics.rowHeight = double(std::max(valueHeight, labelHeight) + rowSpacing);
    metrics.extraLineHeight = QFontMetricsF(TypeScale::secondary()).lineSpacing();
    // n rows have n − 1 gaps between them; one pixel keeps a rounded-down line from scrolling.
    metrics.baseHeight = chrome - rowSpacing + 1;
    return metrics;
}

} // namespace Tessary
