#include "Features/Shell/Preview/PreviewPane.h"

#include "Features/Shell/Preview/ExportProgressOverlay.h"
#include "Platform/ColorMatcher.h"
#include "Shared/UI/EmptyStateView.h"
#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/Shade.h"
#include "Shared/UI/TypeScale.h"

#include <QActionGroup>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int busyIndicatorWidth = 120;
constexpr int indicatorSpacing = 8;
constexpr int backdropMenuIconSize = 12;

// The screen is taken to be sRGB: a preview drawn in another output profile is matched to it on
// the render thread, so the window shows the colours the file will hold.
PreviewRenderQueue::RenderOperation matchedToScreen(PreviewRenderQueue::RenderOperation render)
{
    return [render = std::move(render)](const ImportedPhoto &photo, const RenderRecipe &recipe,
                                        std::stop_token stopToken) {
        PixelImage framed = render(photo, recipe, std::move(stopToken));
        if (!ColorMatcher::needsConversion(framed.profile(), ColorProfile::sRGB()))
            return framed;
        if (std::optional<PixelImage> matched = ColorMatcher::convert(framed, ColorProfile::sRGB()))
            return std::move(*matched);
        return framed;
    };
}

// A page with `content` in its middle, at the content's own size.
QWidget *centred(QWidget *content, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

// A page with an empty state in its middle, across the page's whole width (its texts centre
// themselves). Placed with an alignment, the box layout would give the view the height its text
// needs at the page's width but only the narrower width of its size hint, where the text wraps
// onto more lines, and so cut off the last of them.
QWidget *centredAcross(EmptyStateView *content, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(content);
    layout->addStretch(1);
    return page;
}

// An indeterminate indicator with its label under it; the pane gives it the backdrop's colours.
QWidget *progressIndicator(const QString &label, const QString &name, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(indicatorSpacing);
    auto *bar = new QProgressBar(box);
    // A range of 0…0 is Qt's indeterminate indicator.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedWidth(busyIndicatorWidth);
    bar->setAccessibleName(label);
    layout->addWidget(bar, 0, Qt::AlignHCenter);
    auto *text = new QLabel(box);
    text->setTextFormat(Qt::PlainText);
    text->setText(label);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    return centred(box, parent);
}

// The framed preview itself, drawn smoothly at the size it is given. Its drop shadow is a
// graphics effect, so the shadow falls into the margin around it and takes no room.
class PreviewImageView : public QWidget
{
public:
    explicit PreviewImageView(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(u"framedPreviewImage"_s);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(PreviewPane::shadowBlurRadius);
        shadow->setOffset(0, PreviewPane::shadowOffsetY);
        shadow->setColor(Shade::previewColor());
        setGraphicsEffect(shadow);
    }

    void setImage(const QImage &image)
    {
        if (image.cacheKey() == m_image.cacheKey())
            return;
        m_image = image;
        m_scaled = QImage();
        update();
    }

    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_image.isNull())
            return;
        const qreal ratio = devicePixelRatioF();
        const QSize pixels = (QSizeF(size()) * ratio).toSize();
        // Scaled once per size: a repaint over an unchanged preview costs one copy.
        if (m_scaled.isNull() || m_scaled.size() != pixels)
            m_scaled = m_image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(rect()), m_scaled, QRectF(m_scaled.rect()));
    }

private:
    QImage m_image;
    QImage m_scaled;
};

class PreviewPage : public QWidget
{
public:
    explicit PreviewPage(QWidget *parent)
        : QWidget(parent)
        , m_view(new PreviewImageView(this))
    {
        setObjectName(u"previewImagePage"_s);
    }

    PreviewImageView *view() const { return m_view; }

    void setImage(const QImage &image)
    {
        m_view->setImage(image);
        place();
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place()
    {
        const QRect target = PreviewPane::fittedImageRect(m_view->image().size(), rect());
        m_view->setGeometry(target);
        m_view->setVisible(!target.isEmpty());
    }

    PreviewImageView *m_view;
};

} // namespace

PreviewPane::PreviewPane(QWidget *parent)
    : PreviewPane(PreviewRenderQueue::defaultRenderOperation(), parent)
{ }

PreviewPane::PreviewPane(PreviewRenderQueue::RenderOperation render, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"previewPane"_s);
    m_queue = new PreviewRenderQueue(matchedToScreen(std::move(render)), &std::chrono::steady_clock::now, this);
    connect(m_queue, &PreviewRenderQueue::imageChanged, this, &PreviewPane::refresh);
    connect(m_queue, &PreviewRenderQueue::errorMessageChanged, this, &PreviewPane::refresh);

    buildContent();
    m_overlay = new ExportProgressOverlay(this);
    connect(m_overlay, &ExportProgressOverlay::cancelRequested, this, &PreviewPane::exportCancelRequested);
    // Made last, so that it lies in front of the content and of the overlay.
    buildBackdropMenu();

    applyBackdrop();
    sendRenderRequest();
    refresh();
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::buildContent()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new QStackedWidget(this);
    m_content->setObjectName(u"previewContent"_s);
    layout->addWidget(m_content);

    m_decodingPage = progressIndicator(tr("Decoding selected preview…"), u"decodingIndicator"_s, m_content);
    m_content->addWidget(m_decodingPage);

    m_emptyState = new EmptyStateView(tr("Ready for a Photo"), u"photo"_s,
                                      tr("Add supported images or drop a folder to begin."), m_content);
    m_emptyState->setObjectName(u"previewEmptyState"_s);
    m_emptyPage = centredAcross(m_emptyState, m_content);
    m_content->addWidget(m_emptyPage);

    m_previewPage = new PreviewPage(m_content);
    m_content->addWidget(m_previewPage);

    m_unavailableState
        = new EmptyStateView(tr("Preview Unavailable"), u"exclamationmark.triangle"_s, QString(), m_content);
    m_unavailableState->setObjectName(u"previewUnavailableState"_s);
    m_unavailablePage = centredAcross(m_unavailableState, m_content);
    m_content->addWidget(m_unavailablePage);

    m_renderingPage = progressIndicator(tr("Rendering preview…"), u"renderingIndicator"_s, m_content);
    m_content->addWidget(m_renderingPage);
}

void PreviewPane::buildBackdropMenu()
{
    m_backdropButton = new QToolButton(this);
    m_backdropButton->setObjectName(u"previewBackdropMenu"_s);
    m_backdropButton->setText(tr("Backdrop"));
    m_backdropButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_backdropButton->setPopupMode(QToolButton::InstantPopup);
    m_backdropButton->setAutoRaise(false);
    m_backdropButton->setFont(TypeScale::secondary());
    m_backdropButton->setIconSize(QSize(backdropMenuIconSize, backdropMenuIconSize));
    m_backdropButton->setToolTip(tr("Change only the preview workspace background"));
    m_backdropButton->setAccessibleName(tr("Backdrop"));
    m_backdropButton->setAccessibleDescription(tr("Does not change the exported image"));
    m_backdropButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_backdropMenu = new QMenu(m_backdropButton);
    m_backdropMenu->setObjectName(u"previewBackdropMenuItems"_s);
    for (const PreviewBackdrop backdrop : selectablePreviewBackdrops()) {
        QAction *item = m_backdropMenu->addAction(displayName(backdrop));
        item->setData(QVariant::fromValue(int(backdrop)));
        connect(item, &QAction::triggered, this, [this, backdrop] { chooseBackdrop(backdrop); });
    }
    m_backdropButton->setMenu(m_backdropMenu);
}

void PreviewPane::setPhoto(const std::optional<ImportedPhoto> &photo)
{
    m_photo = photo;
    sendRenderRequest();
    refresh();
}

void PreviewPane::setRecipe(const RenderRecipe &recipe)
{
    m_recipe = recipe;
    sendRenderRequest();
}

void PreviewPane::setBackdrop(PreviewBackdrop backdrop)
{
    if (backdrop == m_backdrop)
        return;
    m_backdrop = backdrop;
    applyBackdrop();
}

void PreviewPane::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    refresh();
}

void PreviewPane::setExporting(bool exporting)
{
    if (exporting == m_exporting)
        return;
    m_exporting = exporting;
    m_overlay->setExporting(exporting);
    // The backdrop menu stays usable in front of the overlay.
    m_backdropButton->raise();
}

void PreviewPane::setExportProgress(const std::optional<BatchExportProgress> &progress)
{
    m_overlay->setProgress(progress);
}

PreviewPane::Content PreviewPane::content() const
{
    if (m_loading)
        return Content::decoding;
    if (!m_photo)
        return Content::empty;
    if (m_queue->image())
        return Content::preview;
    if (m_queue->errorMessage())
        return Content::unavailable;
    return Content::rendering;
}

QRect PreviewPane::fittedImageRect(const QSize &imageSize, const QRect &area)
{
    const QRect inner = area.adjusted(imagePadding, imagePadding, -imagePadding, -imagePadding);
    if (imageSize.isEmpty() || inner.isEmpty())
        return {};
    const double scale
        = std::min(double(inner.width()) / imageSize.width(), double(inner.height()) / imageSize.height());
    const int width = std::clamp(int(std::lround(imageSize.width() * scale)), 1, inner.width());
    const int height = std::clamp(int(std::lround(imageSize.height() * scale)), 1, inner.height());
    return QRect(inner.left() + (inner.width() - width) / 2, inner.top() + (inner.height() - height) / 2, width,
                 height);
}

QString PreviewPane::previewAccessibleName(const ImportedPhoto &photo)
{
    return tr("Framed preview of %1").arg(photo.filename());
}

void PreviewPane::sendRenderRequest()
{
    RenderKey key{m_photo ? std::optional<QUrl>(m_photo->url) : std::nullopt, m_recipe};
    if (m_lastKey && *m_lastKey == key)
        return;
    const bool otherPhoto = m_lastKey && m_lastKey->photoID && key.photoID && *m_lastKey->photoID != *key.photoID;
    m_lastKey = std::move(key);
    // Straight from one photo to another: what the queue still holds belongs to the old one.
    if (otherPhoto)
        m_queue->request(std::nullopt, m_recipe);
    m_queue->request(m_photo, m_recipe);
}

void PreviewPane::refresh()
{
    auto *page = static_cast<PreviewPage *>(m_previewPage);
    const Content shown = content();
    switch (shown) {
    case Content::decoding:
        m_content->setCurrentWidget(m_decodingPage);
        break;
    case Content::empty:
        m_content->setCurrentWidget(m_emptyPage);
        break;
    case Content::preview:
        page->view()->setAccessibleName(previewAccessibleName(*m_photo));
        m_content->setCurrentWidget(m_previewPage);
        break;
    case Content::unavailable:
        m_unavailableState->setMessage(*m_queue->errorMessage());
        m_content->setCurrentWidget(m_unavailablePage);
        break;
    case Content::rendering:
        m_content->setCurrentWidget(m_renderingPage);
        break;
    }
    // The page keeps the last image while another page shows; a stale one is never shown, since
    // the page only shows with the queue's image of the current photo.
    page->setImage(m_queue->image() ? m_queue->image()->image() : QImage());
}

void PreviewPane::applyBackdrop()
{
    // Every state is drawn straight on the backdrop, so each takes the backdrop's foreground
    // colours: the window's own would vanish on a backdrop unlike the appearance (dark text on
    // the black backdrop).
    for (EmptyStateView *state : {m_emptyState, m_unavailableState}) {
        state->setPrimaryForegroundColor(primaryForegroundColor(m_backdrop));
        state->setSecondaryForegroundColor(secondaryForegroundColor(m_backdrop));
    }
    QPalette indicatorColors = Palette::forScheme(foregroundColorScheme(m_backdrop));
    indicatorColors.setColor(QPalette::WindowText, primaryForegroundColor(m_backdrop));
    for (QWidget *page : {m_decodingPage, m_renderingPage}) {
        for (QWidget *indicator : page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            indicator->setPalette(indicatorColors);
    }

    // The menu takes the look of the backdrop's scheme: dark on the dark backdrops, light on the
    // light ones.
    QPalette colors = Palette::forScheme(foregroundColorScheme(m_backdrop));
    const QColor foreground = primaryForegroundColor(m_backdrop);
    colors.setColor(QPalette::ButtonText, foreground);
    colors.setColor(QPalette::WindowText, foreground);
    m_backdropButton->setPalette(colors);
    m_backdropButton->setIcon(Icons::icon(u"circle.lefthalf.filled"_s, foreground));
    const QPalette menuColors = Palette::forScheme(foregroundColorScheme(m_backdrop));
    m_backdropMenu->setPalette(menuColors);
    const QColor menuText = Palette::Text::primary(menuColors);
    for (QAction *item : m_backdropMenu->actions()) {
        const bool current = PreviewBackdrop(item->data().toInt()) == m_backdrop;
        item->setIcon(Icons::icon(current ? u"checkmark.circle.fill"_s : u"circle"_s, menuText));
    }
    update();
}

void PreviewPane::chooseBackdrop(PreviewBackdrop backdrop)
{
    setBackdrop(backdrop);
    emit backdropEdited(backdrop);
}

void PreviewPane::placeBackdropMenu()
{
    m_backdropButton->adjustSize();
    const QSize size = m_backdropButton->sizeHint();
    m_backdropButton->setGeometry(width() - backdropMenuPadding - size.width(), backdropMenuPadding, size.width(),
                                  size.height());
}

void PreviewPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), color(m_backdrop));
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBackdropMenu();
}

} // namespace Tessary
