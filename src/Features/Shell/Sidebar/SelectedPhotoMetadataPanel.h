#pragma once

#include "Models/ImportedPhoto.h"

#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace Tessary {

class SymbolLabel;

// The panel under the sidebar's photo list that shows the selected photo's size, colour profile
// and camera data: the title "Selected Photo Metadata", a scrolling two-column grid of the rows
// that have a value, and a note that nothing is reconstructed and no location is shown. The
// values are shown exactly as the photo holds them (plain text, selectable, at most two lines
// each, the second ending in an ellipsis when the value goes on). GUI thread only.
//
// The panel takes the height its owner gives it (setPanelHeight, padding included); fittedHeight
// is the owner's estimate of the height the rows need. Only the grid scrolls.
class SelectedPhotoMetadataPanel : public QWidget
{
    Q_OBJECT

public:
    struct Row
    {
        QString label;
        QString value;
        friend bool operator==(const Row &, const Row &) = default;
    };

    static constexpr int padding = 12;
    static constexpr int spacing = 8;
    static constexpr int columnSpacing = 10;
    static constexpr int rowSpacing = 5;
    static constexpr int valueLineLimit = 2;

    // The fit: a base height + a row height per shown row + an extra line height per extra line
    // of a long value (one per started fitCharactersPerLine characters beyond the first line),
    // held within fitMinimumHeight…fitMaximumHeight. Heights in px. The fit*Height constants are
    // the nominal metrics; the panel measures its own (fitMetrics) from the fonts in use, since
    // rows of a larger font would otherwise be cut at the bottom.
    static constexpr double initialHeight = 125;
    static constexpr double fitBaseHeight = 105;
    static constexpr double fitRowHeight = 16;
    static constexpr double fitExtraLineHeight = 18;
    static constexpr int fitCharactersPerLine = 28;
    static constexpr double fitMinimumHeight = 125;
    static constexpr double fitMaximumHeight = 290;

    explicit SelectedPhotoMetadataPanel(QWidget *parent = nullptr);
    ~SelectedPhotoMetadataPanel() override;

    void setPhoto(const ImportedPhoto &photo);
    const QList<Row> &shownRows() const { return m_rows; }

    // The panel's whole height in px, rounded to whole pixels.
    void setPanelHeight(double height);

    // The rows of a photo that have a value, in order: "Dimensions", "Profile", "Camera", "Lens",
    // "Focal length", "Aperture", "Shutter", "ISO". Absent and empty values are left out.
    static QList<Row> rows(const ImportedPhoto &photo);
    // Extra lines the fit counts for one value: (n − 1) ÷ fitCharactersPerLine, whole part, for n
    // user-perceived characters (grapheme clusters); 0 for an empty value.
    static int extraLines(const QString &value);

    struct FitMetrics
    {
        double baseHeight = fitBaseHeight;
        double rowHeight = fitRowHeight;
        double extraLineHeight = fitExtraLineHeight;
    };
    static double fittedHeight(const ImportedPhoto &photo, const FitMetrics &metrics);
    // With the nominal metrics.
    static double fittedHeight(const ImportedPhoto &photo);
    // The metrics of this panel at this width (padding included) with its current fonts: the
    // title, the note and the padding around the grid, and the height of one row and of one more
    // line of a value, so that the fitted height shows every row whole.
    FitMetrics fitMetrics(int panelWidth) const;

private:
    void rebuildRows();

    QList<Row> m_rows;
    SymbolLabel *m_title = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QVBoxLayout *m_gridLayout = nullptr;
    QLabel *m_note = nullptr;
};

} // namespace Tessary
