#pragma once

#include <QWidget>

#include <optional>

namespace Tessary {

// A panel floating over other content: the palette's window colour, slightly translucent in place
// of a blurred material, with a faint edge in the text colour. The corner radius is fixed, or half
// the height (a capsule) when none is given. It draws only itself; its content is its children.
class TranslucentCard : public QWidget
{
    Q_OBJECT

public:
    // The fill's and the edge's opacity, 0…1.
    static constexpr qreal fillOpacity = 0.94;
    static constexpr qreal edgeOpacity = 0.12;

    explicit TranslucentCard(std::optional<qreal> cornerRadius, QWidget *parent = nullptr);
    ~TranslucentCard() override;

    // In device-independent pixels; none: half the height.
    std::optional<qreal> cornerRadius() const { return m_cornerRadius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<qreal> m_cornerRadius;
};

} // namespace Tessary
