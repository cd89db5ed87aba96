#include "App/Window/MainToolbar.h"

#include "App/Window/AddPhotosMenuButton.h"
#include "Shared/UI/AppWordmark.h"
#include "Shared/UI/TypeScale.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int titlePadding = 8;
constexpr int itemSpacing = 6;
constexpr int toolbarHeight = 38;

} // namespace

MainToolbar::MainToolbar(QWidget *parent)
    : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setAccessibleName(tr("Toolbar"));
    setContextMenuPolicy(Qt::PreventContextMenu);

    // The three parts are placed by hand: the title is centred on the whole bar, not on the room
    // the other two leave, and gives way to them when the window is narrow.
    m_content = new QWidget(this);
    m_content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_content->setMinimumHeight(toolbarHeight);
    m_content->installEventFilter(this);

    m_wordmark = new AppWordmark(m_content);

    m_title = new QLabel(m_content);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TypeScale::panelTitle());
    m_title->setForegroundRole(QPalette::WindowText);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setContentsMargins(titlePadding, 0, titlePadding, 0);

    // The window's flows add their controls to this group, after the "Add" menu.
    m_trailing = new QWidget(m_content);
    auto *trailingLayout = new QHBoxLayout(m_trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->setSpacing(itemSpacing);
    m_addMenu = new AddPhotosMenuButton(m_trailing);
    connect(m_addMenu, &AddPhotosMenuButton::addPhotosRequested, this, &MainToolbar::addPhotosRequested);
    connect(m_addMenu, &AddPhotosMenuButton::addFolderRequested, this, &MainToolbar::addFolderRequested);
    trailingLayout->addWidget(m_addMenu);

    addWidget(m_content);
    setTitle(titleText({}));
}

MainToolbar::~MainToolbar() = default;

QString MainToolbar::titleText(const QString &previewedFilename)
{
    return previewedFilename.isEmpty() ? tr("Preview") : previewedFilename;
}

void MainToolbar::setTitle(const QString &title)
{
    m_titleText = title;
    m_title->setAccessibleName(title);
    // Tooltips guess rich text: a file name like "<b>x</b>.jpg" must show as written.
    m_title->setToolTip(Qt::convertFromPlainText(title, Qt::WhiteSpaceNoWrap));
    placeItems();
}

void MainToolbar::setAddEnabled(bool enabled)
{
    m_addMenu->setEnabled(enabled);
}

void MainToolbar::addTrailingControl(QWidget *control)
{
    m_trailing->layout()->addWidget(control);
    placeItems();
}

bool MainToolbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        placeItems();
    if (watched == m_content && event->type() == QEvent::FontChange)
        m_title->setFont(TypeScale::panelTitle());
    return QToolBar::eventFilter(watched, event);
}

void MainToolbar::setUnderlay(int left, int width, const QColor &color, const QColor &textColor)
{
    const QRect band(left, 0, std::max(0, width), QWIDGETSIZE_MAX);
    if (band == m_underlay && color == m_underlayColor && textColor == m_underlayTextColor)
        return;
    m_underlay = band;
    m_underlayColor = color;
    m_underlayTextColor = textColor;
    applyTitleColor();
    update();
}

void MainToolbar::applyTitleColor()
{
    // The window's text colour would vanish on a backdrop unlike the appearance (dark on black).
    const int centre = m_title->mapTo(this, m_title->rect().center()).x();
    const bool overBand = m_underlayTextColor.isValid() && centre >= m_underlay.left() && centre <= m_underlay.right();
    if (!overBand) {
        if (m_title->testAttribute(Qt::WA_SetPalette))
            m_title->setPalette(QPalette());
        return;
    }
    QPalette colors = m_title->palette();
    colors.setColor(QPalette::WindowText, m_underlayTextColor);
    m_title->setPalette(colors);
}

void MainToolbar::paintEvent(QPaintEvent *event)
{
    QToolBar::paintEvent(event);
    if (m_underlay.isEmpty() || !m_underlayColor.isValid())
        return;
    QPainter painter(this);
    painter.fillRect(m_underlay.intersected(rect()), m_underlayColor);
}

void MainToolbar::placeItems()
{
    const QRect area = m_content->rect();
    const QSize wordmarkSize = m_wordmark->sizeHint();
    const QSize trailingSize = m_trailing->sizeHint();
    m_content->setMinimumWidth(wordmarkSize.width() + trailingSize.width() + 2 * itemSpacing);

    m_wordmark->setGeometry(area.left(), area.top() + (area.height() - wordmarkSize.height()) / 2, wordmarkSize.width(),
                            wordmarkSize.height());
    m_trailing->setGeometry(area.right() + 1 - trailingSize.width(),
                            area.top() + (area.height() - trailingSize.height()) / 2, trailingSize.width(),
                            trailingSize.height());

    // Centred on the bar, then kept clear of both sides; elided in the middle when it must shrink.
    const int left = area.left() + wordmarkSize.width() + itemSpacing;
    const int right = area.right() + 1 - trailingSize.width() - itemSpacing;
    const QFontMetrics metrics(m_title->font());
    const int padding = 2 * titlePadding;
    const int room = std::max(0, right - left);
    // One pixel more than the advance: a text given exactly its rounded width would be elided.
    const int wanted = metrics.horizontalAdvance(m_titleText) + 1 + padding;
    const int width = std::min(wanted, room);
    const QString shown = metrics.elidedText(m_titleText, Qt::ElideMiddle, std::max(0, width - padding));
    if (m_title->text() != shown)
        m_title->setText(shown);
    const int centredLeft = area.left() + (area.width() - width) / 2;
    const int x = std::clamp(centredLeft, left, std::max(left, right - width));
    const int height = m_title->sizeHint().height();
    m_title->setGeometry(x, area.top() + (area.height() - height) / 2, width, height);
    applyTitleColor();
}

} // namespace Tessary
