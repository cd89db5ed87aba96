#pragma once

// Header-only: the check needs Qt Widgets, which the shared support library does not link.

#include <QFontMetrics>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace Tessary::Test {

// Whether a word-wrapped label shows its whole text where it stands: it is at least as tall as it
// needs to be at its width, its text laid out at that width fits inside it, and no ancestor up to
// `top` cuts it off.
inline ::testing::AssertionResult showsWholeText(const QLabel &label, const QWidget &top)
{
    const QRect inside = label.contentsRect();
    const QRect needed
        = QFontMetrics(label.font()).boundingRect(inside, int(label.alignment()) | Qt::TextWordWrap, label.text());
    if (label.height() < label.heightForWidth(label.width()) || needed.height() > inside.height())
        return ::testing::AssertionFailure() << "the label is " << label.width() << " × " << label.height()
                                             << " but needs " << label.heightForWidth(label.width()) << " (text "
                                             << needed.height() << " high in " << inside.height() << ")";
    for (const QWidget *parent = label.parentWidget(); parent != nullptr;
         parent = parent == &top ? nullptr : parent->parentWidget()) {
        const QRect shown(label.mapTo(parent, QPoint(0, 0)), label.size());
        if (!parent->rect().contains(shown))
            return ::testing::AssertionFailure() << "the label reaches outside " << parent->metaObject()->className()
                                                 << " (" << parent->width() << " × " << parent->height() << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace Tessary::Test
