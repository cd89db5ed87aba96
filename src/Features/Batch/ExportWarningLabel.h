#pragma once

#include <QWidget>

class QLabel;

namespace Tessary {

// One line of warning in the export options: the "exclamationmark.triangle" symbol and a fixed
// text, both in the warning orange of the current palette (re-resolved when the palette changes),
// in the secondary font. The text wraps when the line is too narrow. GUI thread only.
class ExportWarningLabel : public QWidget
{
    Q_OBJECT

public:
    ExportWarningLabel(const QString &text, QWidget *parent = nullptr);

    QString text() const;

    // The orange of warnings: a darker tone on light palettes, so that the small text stays
    // legible on a white background, and a brighter one on dark palettes.
    static QColor warningColor(const QPalette &palette);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColor();

    QLabel *m_symbol = nullptr;
    QLabel *m_text = nullptr;
    bool m_applying = false;
};

} // namespace Tessary
