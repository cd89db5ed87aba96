#pragma once

#include "Shared/UI/Palette.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace Tessary {

// A symbol followed by a text on one line, both in one dynamic text colour that is resolved
// against the widget's palette on every paint (so it follows a light or dark switch). The symbol
// is as tall as the font's ascent and drawn by the widget itself, so assistive technologies see
// only the text (plain text). GUI thread only.
class SymbolLabel : public QWidget
{
    Q_OBJECT

public:
    SymbolLabel(const QString &systemImage, const QString &text, QWidget *parent = nullptr);

    QString text() const;
    QString systemImage() const { return m_systemImage; }
    QLabel *textLabel() const { return m_text; }

    void setTextFont(const QFont &font);
    void setTextColor(Palette::TextColor color);
    Palette::TextColor textColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateSymbolSpace();

    QString m_systemImage;
    Palette::TextColor m_color = Palette::TextColor::primary;
    QWidget *m_symbol = nullptr;
    QLabel *m_text = nullptr;
};

} // namespace Tessary
