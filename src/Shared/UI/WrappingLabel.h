#pragma once

#include <QLabel>
#include <QList>
#include <QString>

namespace Tessary {

// A plain-text label that shows its whole text on as many lines as its width needs: it breaks
// at word boundaries and, where one word is wider than a line, inside that word (a QLabel that
// wraps leaves such a word running past its edge). Its height follows its width (height for
// width); its size hint is the text on one line. Line breaks in the text are kept. The text
// itself (text(), the accessible name) is left as given. GUI thread only.
class WrappingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrappingLabel(const QString &text = QString(), QWidget *parent = nullptr);

    // One laid-out line: where it starts in text(), how many characters it holds and how wide
    // they are drawn.
    struct Line
    {
        qsizetype start = 0;
        qsizetype length = 0;
        qreal width = 0;
    };
    // The lines of text() at a width of the contents (the label's own by default).
    QList<Line> lines() const;
    QList<Line> lines(int contentsWidth) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString shownText() const;
    int linesHeight(int contentsWidth) const;
};

} // namespace Tessary
