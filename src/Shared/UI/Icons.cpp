/*
 * Turns SVG drawings from the application's resources into icons that are rasterised on demand and
 * tinted. The factory functions load the bytes once and hand them to an icon engine. Qt then calls
 * that engine for each paint or pixmap request, and they all go through one routine that draws the
 * shape and floods it with a colour. A fixed colour travels inside the engine; without one, the
 * application palette is consulted at each rendering.
 */
#include "Shared/UI/Icons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>

#include <optional>

using namespace Qt::StringLiterals;

namespace Tessary::Icons {

namespace {

QString resourcePath(const QString &name)
{
    return u":/icons/"_s + name + u".svg"_s;
}

// Draws the black drawing and then paints the colour over its covered pixels only.
class TintedSvgIconEngine : public QIconEngine
{
public:
    TintedSvgIconEngine(QByteArray svg, std::optional<QColor> color)
        : m_svg(std::move(svg))
        , m_color(std::move(color))
    { }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The image is made in device pixels so that it stays sharp: a 20 by 20 rectangle at ratio
        // 1.5 is rendered as 30 by 30 pixels and drawn back into 20 by 20 units.
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        const QImage image = render(rect.size(), ratio, mode, state);
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return QPixmap::fromImage(render(size, 1.0, mode, state));
    }

    // Qt 6.4 hands over the size in device pixels already.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // With scale 2, a 16-unit icon arrives here as 32 pixels. Multiplying again would give 64,
        // so the ratio is only recorded on the result.
        QPixmap result = QPixmap::fromImage(render(size, 1.0, mode, state));
        result.setDevicePixelRatio(scale);
        return result;
    }

    QIconEngine *clone() const override { return new TintedSvgIconEngine(m_svg, m_color); }

    QString key() const override { return u"TessaryTintedSvg"_s; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }

    bool isNull() override { return m_svg.isEmpty(); }

private:
    QColor colorFor(QIcon::Mode mode) const
    {
        // A fixed colour wins before the mode is looked at, so such an icon looks the same when
        // disabled or selected.
        if (m_color)
            return *m_color;
        const QPalette palette = QApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::Active, QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active:
            break;
        }
        return palette.color(QPalette::Active, QPalette::WindowText);
    }

    QImage render(const QSize &size, qreal ratio, QIcon::Mode mode, QIcon::State) const
    {
        const QSize pixels = (QSizeF(size) * ratio).toSize();
        if (pixels.isEmpty())
            return {};
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer renderer(m_svg);
        if (!renderer.isValid())
            return image;
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keep the drawing square and centred in a rectangle of another shape.
        const int side = qMin(pixels.width(), pixels.height());
        // In 24 by 16 pixels the side is 16 and the drawing starts 4 pixels from the left.
        const QRectF target((pixels.width() - side) / 2.0, (pixels.height() - side) / 2.0, side, side);
        renderer.render(&painter, target);
        // SourceIn scales the fill by the alpha already in the image, so antialiased edges stay
        // soft and the transparent ground stays empty. It must follow the drawing.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colorFor(mode));
        painter.end();
        // Set only after painting, because the target and fill rectangles above are in raw pixels.
        image.setDevicePixelRatio(ratio);
        return image;
    }

    QByteArray m_svg;
    std::optional<QColor> m_color;
};

QByteArray drawing(const QString &name)
{
    QFile file(resourcePath(name));
    // A missing drawing and an empty name both give empty bytes, which makeIcon turns into a null
    // icon.
    if (name.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QIcon makeIcon(const QString &name, std::optional<QColor> color)
{
    QByteArray svg = drawing(name);
    if (svg.isEmpty())
        return {};
    // QIcon takes ownership of the engine.
    return QIcon(new TintedSvgIconEngine(std::move(svg), std::move(color)));
}

} // namespace

QIcon icon(const QString &name)
{
    return makeIcon(name, std::nullopt);
}

QIcon icon(const QString &name, const QColor &color)
{
    return makeIcon(name, color);
}

QStringList names()
{
    QStringList result;
    const QStringList files = QDir(u":/icons"_s).entryList({u"*.svg"_s}, QDir::Files, QDir::Name);
    // Drops only the final ".svg", so "tag.fill.svg" becomes "tag.fill".
    for (const QString &file : files)
        result.append(file.chopped(4));
    return result;
}

} // namespace Tessary::Icons
