#pragma once

#include "Features/Shell/Inspector/Binding.h"
#include "Features/Shell/Inspector/InspectorCard.h"
#include "Models/CaptionPosition.h"
#include "Models/LogoConfiguration.h"
#include "Models/RenderRecipe.h"

#include <QPointer>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace Tessary {

class ControlPopoverButton;
class LogoAdvancedPopover;
class PositionPicker;

// The inspector's last card, "Logo". Without a logo in the active recipe: a hint, "Import Logo…"
// (importRequested) and a note on the formats. With one: "Show logo", the asset's name (elided in
// the middle, the whole name as its tooltip), the "Anchor" menu, and "Replace…" (importRequested
// again), "Advanced" (the logo's number settings in a popover) and "Remove" (removeRequested),
// one row centred in the card, which a narrow card shares out among them.
//
// The toggle and the anchor write the recipe's logo through the binding, one write each, and
// write nothing while the recipe has no logo. The card keeps no recipe of its own: setRecipe
// updates it in place, without writing anything back; the logo rows (and the Advanced popover
// with them) are made when a logo arrives and destroyed when it goes. GUI thread only.
class LogoCard : public InspectorCard
{
    Q_OBJECT

public:
    static constexpr int rowSpacing = 11;

    explicit LogoCard(RecipeBinding recipe, QWidget *parent = nullptr);
    ~LogoCard() override;

    // The active recipe as it now is.
    void setRecipe(const RenderRecipe &recipe);

    bool showsLogoRows() const { return m_logoRows != nullptr; }

    // Without a logo (null while the logo rows show).
    QLabel *hint() const { return m_hint; }
    QPushButton *importButton() const { return m_importButton; }
    QLabel *note() const { return m_note; }
    // With a logo (null while the recipe has none).
    QCheckBox *showLogoToggle() const { return m_showLogo; }
    QLabel *assetLabel() const { return m_asset; }
    PositionPicker *anchorPicker() const { return m_anchor; }
    QPushButton *replaceButton() const { return m_replace; }
    ControlPopoverButton *advancedButton() const { return m_advanced; }
    QPushButton *removeButton() const { return m_remove; }
    // The Advanced button's popover content.
    LogoAdvancedPopover *advancedPopover() const;

    // The whole logo the advanced settings edit: the recipe's, or else the default configuration.
    LogoConfiguration logoConfiguration() const;
    void setLogoConfiguration(const LogoConfiguration &logo);
    // The one field's write: a copy of the recipe's logo with the field replaced, written in one
    // write; dropped while the recipe has no logo.
    void writeLogoEnabled(bool enabled);
    void writeLogoPosition(CaptionPosition position);

    // A logo made on the spot for a recipe that has none: a new asset id named "Logo" with no
    // file, on, at the image's bottom right, 18 % wide, paddings 30, fully opaque.
    static LogoConfiguration defaultConfiguration();

signals:
    // The user asked for a logo to import ("Import Logo…" or "Replace…").
    void importRequested();
    // The user asked to remove the recipe's logo ("Remove").
    void removeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showEmptyRows();
    void showLogoRows();
    void updateLogoRows(const LogoConfiguration &logo);
    void refreshAssetText();
    void applyImportButtonColors();
    template<typename Change>
    void editLogo(Change &&change);

    RecipeBinding m_recipe;
    QString m_assetName;
    bool m_applyingColors = false;

    QPointer<QWidget> m_emptyRows;
    QLabel *m_hint = nullptr;
    QPushButton *m_importButton = nullptr;
    QLabel *m_note = nullptr;

    QPointer<QWidget> m_logoRows;
    QCheckBox *m_showLogo = nullptr;
    QLabel *m_asset = nullptr;
    PositionPicker *m_anchor = nullptr;
    QPushButton *m_replace = nullptr;
    ControlPopoverButton *m_advanced = nullptr;
    QPushButton *m_remove = nullptr;
};

} // namespace Tessary
