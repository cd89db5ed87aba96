#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QSpacerItem;

namespace Tessary {

// The placeholder of a column with nothing to show: a 36 px symbol, a title and an explanatory
// message, centred in a column, 12 px apart, with 24 px of room on every side. The texts are
// shown exactly as given (plain text). The message wraps onto as many centred lines as it needs
// within the width it is given (height for width), so nothing is cut off.
//
// Colours: the title in primaryForegroundColor, else Palette::Text::primary; the symbol and the
// message in secondaryForegroundColor, else Palette::Text::secondary. Without given colours they
// re-resolve on every palette change (light or dark). The symbol is drawn by the view itself and
// so is no object of its own for assistive technologies.
//
// The view takes its natural size; the caller centres it. GUI thread only.
class EmptyStateView : public QWidget
{
    Q_OBJECT

public:
    EmptyStateView(const QString &title, const QString &systemImage, const QString &message, QWidget *parent = nullptr);

    QString title() const;
    void setTitle(const QString &title);
    QString systemImage() const { return m_systemImage; }
    void setSystemImage(const QString &systemImage);
    QString message() const;
    void setMessage(const QString &message);

    std::optional<QColor> primaryForegroundColor() const { return m_primaryForegroundColor; }
    void setPrimaryForegroundColor(std::optional<QColor> color);
    std::optional<QColor> secondaryForegroundColor() const { return m_secondaryForegroundColor; }
    void setSecondaryForegroundColor(std::optional<QColor> color);

    // The colours in use now, resolved.
    QColor titleColor() const;
    QColor symbolColor() const;
    QColor messageColor() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyColors();
    void applyFonts();
    QRect symbolRect() const;

    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QSpacerItem *m_symbolSpace = nullptr;
    QString m_systemImage;
    std::optional<QColor> m_primaryForegroundColor;
    std::optional<QColor> m_secondaryForegroundColor;
};

} // namespace Tessary
