/*
 * Builds the whole report display once, in the constructor: title, counts, failures if there are
 * any, checkbox and button. Wording and minimum height are worked out from the report by small
 * functions, which the build steps call. The open-folders choice lives both in a member and in the
 * checkbox, and the two are kept equal from either side. A user's click updates the member and is
 * reported by a signal, while a change through the setter updates both silently.
 */
#include "Features/Batch/BatchExportReportView.h"

#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/TypeScale.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int contentMargin = 18;
constexpr int contentSpacing = 14;
constexpr int failureListMinimumHeight = 180;
constexpr int failureRowLineSpacing = 2;

// Forces plain text because QLabel otherwise guesses the format, and a file name or message that
// resembles markup would be rendered instead of shown literally.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

BatchExportReportView::BatchExportReportView(const BatchExportReport &report, bool openExportFolders, QWidget *parent)
    : QWidget(parent)
    , m_report(report)
    , m_openExportFolders(openExportFolders)
{
    build();
}

BatchExportReportView::~BatchExportReportView() = default;

void BatchExportReportView::build()
{
    setMinimumSize(minimumContentWidth, minimumHeightFor(m_report));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(contentMargin, contentMargin, contentMargin, contentMargin);
    stack->setSpacing(contentSpacing);

    stack->addWidget(buildTitleRow());
    auto *counts = plainLabel(countsText(m_report), this);
    counts->setObjectName(u"exportReportCounts"_s);
    // Screen readers get the comma-separated wording in place of the one with middle dots.
    counts->setAccessibleName(countsAccessibleText(m_report));
    stack->addWidget(counts);
    // Either branch adds one item with stretch 1 that takes the spare height: the list grows with
    // the window, or empty space pushes the checkbox and button to the bottom.
    if (!m_report.failures.isEmpty())
        stack->addWidget(buildFailureList(), 1);
    else
        stack->addStretch(1);
    stack->addWidget(buildOpenFoldersBox());
    stack->addLayout(buildButtonRow());
}

// The title: symbol and text.
QWidget *BatchExportReportView::buildTitleRow()
{
    auto *titleRow = new QWidget(this);
    titleRow->setObjectName(u"exportReportTitle"_s);
    auto *titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(8);
    const QFont titleFont = TypeScale::sheetTitle();
    auto *symbol = new QLabel(titleRow);
    // The symbol is a square as high as the title font's line, so it scales with the text beside
    // it.
    const int side = QFontMetrics(titleFont).height();
    // Uses the same test as title(), so symbol and wording agree.
    const QString symbolName
        = m_report.failures.isEmpty() ? u"checkmark.circle.fill"_s : u"exclamationmark.triangle.fill"_s;
    symbol->setPixmap(Icons::icon(symbolName).pixmap(QSize(side, side), devicePixelRatioF()));
    auto *titleText = plainLabel(title(m_report), titleRow);
    titleText->setObjectName(u"exportReportTitleText"_s);
    titleText->setFont(titleFont);
    titleLayout->addWidget(symbol);
    titleLayout->addWidget(titleText, 1);
    return titleRow;
}

// One row per failure, in the report's order, scrolling.
QWidget *BatchExportReportView::buildFailureList()
{
    auto *list = new QScrollArea(this);
    list->setObjectName(u"exportReportFailures"_s);
    list->setAccessibleName(tr("Failures"));
    // Lets the rows take the viewport's width, which makes long names and messages wrap. With the
    // horizontal scroll bar off, wider rows would be cut off out of reach.
    list->setWidgetResizable(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setMinimumHeight(failureListMinimumHeight);
    auto *rows = new QWidget(list);
    rows->setBackgroundRole(QPalette::Base);
    rows->setAutoFillBackground(true);
    auto *rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(8, 8, 8, 8);
    rowsLayout->setSpacing(10);
    for (const BatchExportFailure &failure : m_report.failures)
        rowsLayout->addWidget(makeFailureRow(failure, rows));
    // Keeps a short list at the top instead of spreading its rows over the viewport.
    rowsLayout->addStretch();
    list->setWidget(rows);
    return list;
}

QCheckBox *BatchExportReportView::buildOpenFoldersBox()
{
    m_openFoldersBox = new QCheckBox(openFoldersTitle(m_report), this);
    m_openFoldersBox->setObjectName(u"openExportFoldersToggle"_s);
    // Set before the connection below, so the initial value isn't reported as an edit.
    m_openFoldersBox->setChecked(m_openExportFolders);
    // Without output folders the box is disabled but still shows the current choice.
    m_openFoldersBox->setEnabled(!m_report.outputFolders.isEmpty());
    connect(m_openFoldersBox, &QCheckBox::toggled, this, [this](bool on) {
        if (on == m_openExportFolders)
            return;
        // Stored before the signal, so a receiver reading the choice sees the new value, and one
        // that passes it back to setOpenExportFolders returns early there.
        m_openExportFolders = on;
        emit openExportFoldersEdited(on);
    });
    return m_openFoldersBox;
}

QHBoxLayout *BatchExportReportView::buildButtonRow()
{
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_doneButton = new QPushButton(tr("Done"), this);
    m_doneButton->setObjectName(u"dismissExportReportButton"_s);
    m_doneButton->setDefault(true);
    // The view only asks to be dismissed; whoever receives doneRequested does the closing.
    connect(m_doneButton, &QPushButton::clicked, this, &BatchExportReportView::doneRequested);
    buttonRow->addWidget(m_doneButton);
    return buttonRow;
}

QWidget *BatchExportReportView::makeFailureRow(const BatchExportFailure &failure, QWidget *parent)
{
    auto *row = new QWidget(parent);
    // Ties the row widget to its failure by id, independent of the displayed text.
    row->setProperty("failureId", failure.id);
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(failureRowLineSpacing);
    auto *filename = plainLabel(failure.filename, row);
    filename->setObjectName(u"failureFilename"_s);
    filename->setFont(TypeScale::rowTitle());
    filename->setWordWrap(true);
    auto *message = plainLabel(failure.message, row);
    message->setObjectName(u"failureMessage"_s);
    message->setFont(TypeScale::secondary());
    message->setWordWrap(true);
    Palette::followTextColor(message, Palette::TextColor::secondary);
    lines->addWidget(filename);
    lines->addWidget(message);
    return row;
}

void BatchExportReportView::setOpenExportFolders(bool on)
{
    if (on == m_openExportFolders)
        return;
    m_openExportFolders = on;
    // Holds back toggled until the end of the function, so a change made from outside isn't
    // announced as a user's edit.
    const QSignalBlocker blocker(m_openFoldersBox);
    m_openFoldersBox->setChecked(on);
}

// Only failures change the wording: a run with skipped or cancelled items and no failures still
// reads "Export Complete".
QString BatchExportReportView::title(const BatchExportReport &report)
{
    return report.failures.isEmpty() ? tr("Export Complete") : tr("Export Finished with Issues");
}

// The failed count is the length of the failure list. With 1200 exported, 0 skipped, 1 cancelled
// and two failures the text is "1200 exported · 0 skipped · 1 cancelled · 2 failed", without digit
// grouping.
QString BatchExportReportView::countsText(const BatchExportReport &report)
{
    return tr("%1 exported · %2 skipped · %3 cancelled · %4 failed")
        .arg(QString::number(report.exported), QString::number(report.skipped), QString::number(report.cancelled),
             QString::number(report.failures.size()));
}

QString BatchExportReportView::countsAccessibleText(const BatchExportReport &report)
{
    return tr("%1 exported, %2 skipped, %3 cancelled, %4 failed")
        .arg(QString::number(report.exported), QString::number(report.skipped), QString::number(report.cancelled),
             QString::number(report.failures.size()));
}

// The plural starts at two folders; zero and one both give the singular.
QString BatchExportReportView::openFoldersTitle(const BatchExportReport &report)
{
    return report.outputFolders.size() >= 2 ? tr("Open export folders when done") : tr("Open export folder when done");
}

// With failures, 340 covers the list's minimum of 180 and leaves 160 for margins, spacing and the
// other rows. Raising failureListMinimumHeight calls for raising this value too.
int BatchExportReportView::minimumHeightFor(const BatchExportReport &report)
{
    return report.failures.isEmpty() ? 180 : 340;
}

} // namespace Tessary
