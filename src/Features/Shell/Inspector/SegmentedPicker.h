#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QAbstractButton;

namespace Tessary {

// A row of touching push buttons of which one is chosen: the platform's segmented control. Each
// segment has a title and an integer tag (an enumeration's value). The chosen segment is drawn in
// the selection colours of the view's palette, so it follows a light or dark switch.
//
// setCurrent shows a value without reporting it; a click on a segment reports its tag through
// chosen (also for the segment already chosen) and leaves showing the value to the owner, which
// calls setCurrent with what it stored. The accessible name is the picker's label, which the
// row may hide. GUI thread only.
class SegmentedPicker : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QString title;
        int tag;
    };

    SegmentedPicker(const QString &label, const QList<Segment> &segments, QWidget *parent = nullptr);

    void setCurrent(std::optional<int> tag);
    std::optional<int> current() const;

    QAbstractButton *segmentButton(int tag) const;
    QList<QAbstractButton *> segmentButtons() const;

signals:
    void chosen(int tag);

protected:
    void changeEvent(QEvent *event) override;

private:
    void markChosenSegment();

    // No enumeration uses this tag: nothing is shown as chosen.
    static constexpr int noTag = -1;

    QButtonGroup *m_buttons = nullptr;
    int m_shownTag = noTag;
};

} // namespace Tessary
