/*
 * Checks by pixel colour that a sidebar photo row's checkbox can be seen under the light and dark
 * schemes and holds a tick only when the photo is included. Each case fills a one-row model, draws
 * it in a real list view with the delegate, and hands back the picture together with the
 * checkbox's place in it. The test then compares the contrast of pixels on, inside and beside that
 * box. The fixture owns the style guard, so the style is in force before the row is drawn.
 */
#include "Features/Shell/Sidebar/PhotoRowDelegate.h"
#include "Features/Shell/Sidebar/PhotoListModel.h"
#include "Shared/UI/Palette.h"
#include "Support/ColorContrast.h"
#include "Support/ImportedPhotoFixtures.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QStyle>
#include <QStyleFactory>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

using namespace Tessary;
using Tessary::Test::contrast;
using Tessary::Test::makeImportedPhoto;

namespace {

// The window's style is Fusion (the appearance controller sets it); each test here draws with it
// and puts the previous one back.
class FusionStyleGuard
{
public:
    FusionStyleGuard()
        : m_previous(QApplication::style()->name())
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    ~FusionStyleGuard() { QApplication::setStyle(QStyleFactory::create(m_previous)); }
    FusionStyleGuard(const FusionStyleGuard &) = delete;
    FusionStyleGuard &operator=(const FusionStyleGuard &) = delete;

private:
    // The name is kept rather than the QStyle pointer, because QApplication::setStyle deletes the
    // style it replaces.
    QString m_previous;
};

struct CheckboxCase
{
    const char *name;
    ColorScheme scheme;
    bool selected;
    bool included;
    // False lowers the contrast the test asks for from 3.0 to 1.5.
    bool canChange;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures;
// without it the struct would show as raw bytes.
void PrintTo(const CheckboxCase &row, std::ostream *out)
{
    *out << row.name;
}

// One photo row as the sidebar's list draws it, under the scheme's palette.
struct DrawnRow
{
    QImage image;
    // In the image's device pixels, not in widget coordinates, so it can index the image directly.
    QRect box;
};

// The model is declared before the list so that it outlives the view pointing at it. The returned
// image owns its pixels and stays valid after both are gone.
DrawnRow drawRow(const CheckboxCase &row)
{
    PhotoListModel model;
    const ImportedPhoto photo = makeImportedPhoto(QStringLiteral("IMG_0042.jpg"));
    model.setPhotos({photo});
    if (!row.included)
        model.setExcludedPhotoIDs({photo.url});
    model.setCanChangeInclusion(row.canChange);

    QListView list;
    list.setPalette(Palette::forScheme(row.scheme));
    list.setFrameShape(QFrame::NoFrame);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setModel(&model);
    // A view does not own its delegate, so the list is passed as parent to delete it.
    list.setItemDelegate(new PhotoRowDelegate(&list));
    list.resize(280, 120);
    const QModelIndex index = model.index(0, 0);
    if (row.selected)
        list.selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);

    QStyleOptionViewItem option;
    option.initFrom(&list);
    // visualRect is in viewport coordinates, and the viewport is what gets grabbed, so the two
    // line up without an offset.
    option.rect = list.visualRect(index);
    const QImage image = list.viewport()->grab().toImage();
    // On a high-density screen the grabbed image has more pixels than the widget: at a ratio of 2,
    // a 16 by 16 box at (10, 8) becomes 32 by 32 at (20, 16).
    return {image,
            QRect(PhotoRowDelegate::checkboxRect(option).topLeft() * image.devicePixelRatio(),
                  PhotoRowDelegate::checkboxRect(option).size() * image.devicePixelRatio())};
}

class PhotoRowCheckboxTest : public ::testing::TestWithParam<CheckboxCase>
{
protected:
    FusionStyleGuard m_style;
};

TEST_P(PhotoRowCheckboxTest, TheBoxStandsOutFromTheRowAndHoldsATickOnlyWhenIncluded)
{
    const CheckboxCase &row = GetParam();
    const DrawnRow drawn = drawRow(row);
    const QRect box = drawn.box;
    // The background sample lies 4 pixels left of the box; outside the image pixelColor would give
    // an invalid colour and the contrasts would mean nothing.
    ASSERT_TRUE(drawn.image.rect().contains(box.adjusted(-4, 0, 0, 0)));
    // Sampled from the drawn row rather than the palette, so a selected row is judged against the
    // colour really painted there.
    const QColor background = drawn.image.pixelColor(box.left() - 4, box.center().y());

    // The outline, at the middle of each side: a usable box stands out from its row at least 3:1
    // (the usual floor for controls); an unusable one is dimmed but still there.
    const double floor = row.canChange ? 3.0 : 1.5;
    // QRect's right and bottom are the last pixels inside the rectangle, so these four points lie
    // on the box itself.
    const QPoint sides[] = {{box.center().x(), box.top()},
                            {box.center().x(), box.bottom()},
                            {box.left(), box.center().y()},
                            {box.right(), box.center().y()}};
    for (const QPoint &side : sides) {
        const QColor outline = drawn.image.pixelColor(side);
        EXPECT_GE(contrast(outline, background), floor)
            << "outline " << outline.name().toStdString() << " at " << side.x() << "," << side.y() << " on "
            << background.name().toStdString();
    }

    // Inside: a tick that stands out from the box's fill when included, nothing when excluded.
    const QRect inside = box.adjusted(2, 2, -2, -2);
    // The 2 pixel inset leaves the outline out, and the inner corner stands for the fill that the
    // other pixels are compared with.
    const QColor fill = drawn.image.pixelColor(inside.topLeft());
    // Two equal colours have a ratio of 1.0, so an evenly filled box stays at this value.
    double strongest = 1.0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            strongest = std::max(strongest, contrast(drawn.image.pixelColor(x, y), fill));
    }
    if (row.included)
        EXPECT_GE(strongest, floor) << "fill " << fill.name().toStdString();
    else
        EXPECT_LT(strongest, 1.1) << "fill " << fill.name().toStdString();
}

// The three flags are selected, included and canChange. DarkSelectedExporting, with true, false,
// false, therefore needs an outline of at least 1.5 and an inside below 1.1.
INSTANTIATE_TEST_SUITE_P(
    SchemesAndStates, PhotoRowCheckboxTest,
    ::testing::Values(CheckboxCase{"LightIncluded", ColorScheme::light, false, true, true},
                      CheckboxCase{"LightExcluded", ColorScheme::light, false, false, true},
                      CheckboxCase{"LightSelectedIncluded", ColorScheme::light, true, true, true},
                      CheckboxCase{"LightSelectedExcluded", ColorScheme::light, true, false, true},
                      CheckboxCase{"LightExporting", ColorScheme::light, false, true, false},
                      CheckboxCase{"LightSelectedExporting", ColorScheme::light, true, false, false},
                      CheckboxCase{"DarkIncluded", ColorScheme::dark, false, true, true},
                      CheckboxCase{"DarkExcluded", ColorScheme::dark, false, false, true},
                      CheckboxCase{"DarkSelectedIncluded", ColorScheme::dark, true, true, true},
                      CheckboxCase{"DarkSelectedExcluded", ColorScheme::dark, true, false, true},
                      CheckboxCase{"DarkExporting", ColorScheme::dark, false, true, false},
                      CheckboxCase{"DarkSelectedExporting", ColorScheme::dark, true, false, false}),
    [](const ::testing::TestParamInfo<CheckboxCase> &param) { return std::string(param.param.name); });

} // namespace
