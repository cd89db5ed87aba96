#pragma once

#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QVBoxLayout;

namespace Tessary {

class SymbolLabel;

// One card of the inspector: a title above a standard group box that holds the card's rows. The
// title is either plain text in the group box's usual title font (the scope card) or a symbol and
// a text in TypeScale::cardTitle (the frame, caption and logo cards). The card's accessible name
// is its title. GUI thread only.
class InspectorCard : public QWidget
{
    Q_OBJECT

public:
    // A plain title.
    explicit InspectorCard(const QString &title, QWidget *parent = nullptr);
    // A title with a symbol, in the card title font.
    InspectorCard(const QString &title, const QString &systemImage, QWidget *parent = nullptr);

    // A row of a card: `title` as plain text at the leading side, `control` (reparented into the
    // row, with `alignment` in its cell) at the trailing side; the label is the control's buddy.
    static QWidget *labelledRow(const QString &title, QWidget *control, QWidget *parent, Qt::Alignment alignment = {});

    QString title() const { return m_title; }
    // Where the card's rows go (inside the box).
    QVBoxLayout *contentLayout() const { return m_content; }
    QGroupBox *box() const { return m_box; }
    // The title's label (a SymbolLabel for a card with a symbol, else a QLabel).
    QWidget *titleWidget() const { return m_titleWidget; }

private:
    void build(QWidget *titleWidget);

    QString m_title;
    QWidget *m_titleWidget = nullptr;
    QGroupBox *m_box = nullptr;
    QVBoxLayout *m_content = nullptr;
};

} // namespace Tessary
