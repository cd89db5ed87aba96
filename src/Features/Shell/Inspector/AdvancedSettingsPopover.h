#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace Tessary {

// The common frame of a settings popover: its title (TypeScale::popoverTitle), an explanation
// (TypeScale::secondary, secondary text colour, wrapped) and the controls below, 14 apart, with
// 18 of padding on every side. Exactly `width` wide; its height follows the content, wrapped at
// that width (sizeHint reports it, so a popover that takes its content's size hint fits it).
// Texts are plain text. GUI thread only.
class AdvancedSettingsPopover : public QWidget
{
    Q_OBJECT

public:
    static constexpr int fixedWidth = 440;
    static constexpr int padding = 18;
    static constexpr int spacing = 14;

    // Takes ownership of `content` (the controls).
    AdvancedSettingsPopover(const QString &title, const QString &explanation, QWidget *content,
                            QWidget *parent = nullptr);

    QString title() const;
    QString explanation() const;
    void setExplanation(const QString &explanation);
    QWidget *content() const { return m_content; }

    // Gives the labels one width, so that the controls after them start in one column.
    static void alignTitles(const QList<QLabel *> &labels);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_explanation = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace Tessary
