/*
 * Stacks the scope, frame, caption and logo cards and keeps them in step with one recipe. User
 * edits leave through the recipe and scope bindings; setRecipe brings a recipe back into the
 * controls and passes it on to the logo card through recipeShown. The scope and the photo are held
 * here as well, because together they decide when the two colour pickers are replaced. The photo
 * also supplies the pixel size for converting the border between units.
 */
#include "Features/Shell/Inspector/InspectorCards.h"

#include "Features/Shell/Inspector/AdvancedCaptionPopover.h"
#include "Features/Shell/Inspector/CaptionEditorPopover.h"
#include "Features/Shell/Inspector/ControlPopoverButton.h"
#include "Features/Shell/Inspector/InspectorCard.h"
#include "Features/Shell/Inspector/KelvraColorPicker.h"
#include "Features/Shell/Inspector/LogoCard.h"
#include "Features/Shell/Inspector/PositionPicker.h"
#include "Features/Shell/Inspector/SegmentedPicker.h"
#include "Shared/UI/PreciseSlider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int buttonRowPadding = 6;

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// The cards come first because the setters called at the end use their widgets: setRecipeScope
// needs the scope picker, and the colour pickers are placed below the two sliders. Without a scope
// getter the scope starts as batch; without a recipe getter the controls keep their initial
// values.
InspectorCards::InspectorCards(RecipeBinding recipe, RecipeScopeBinding recipeScope, QWidget *parent)
    : QWidget(parent)
    , m_recipe(std::move(recipe))
    , m_recipeScopeBinding(std::move(recipeScope))
{
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(padding, padding, padding, padding);
    m_stack->setSpacing(spacing);
    buildScopeCard();
    buildFrameCard();
    buildCaptionCard();
    // The logo card's place is the last of the stack (setLogoCard).
    m_stack->addStretch(1);
    auto *logoCard = new LogoCard(m_recipe);
    // Connected before setLogoCard, which emits recipeShown at once; connected later, the card
    // would miss that first recipe.
    connect(this, &InspectorCards::recipeShown, logoCard, &LogoCard::setRecipe);
    connect(logoCard, &LogoCard::importRequested, this, &InspectorCards::logoImportRequested);
    connect(logoCard, &LogoCard::removeRequested, this, &InspectorCards::logoRemoveRequested);
    setLogoCard(logoCard);
    setRecipeScope(m_recipeScopeBinding.get ? m_recipeScopeBinding.get() : RecipeScope::batch);
    refreshColorPickers();
    refreshScope();
    if (m_recipe.get)
        setRecipe(m_recipe.get());
}

InspectorCards::~InspectorCards() = default;

void InspectorCards::buildScopeCard()
{
    m_scopeCard = new InspectorCard(tr("Apply Settings To"), this);
    m_scopeCard->setObjectName(u"recipeScopeCard"_s);
    QList<SegmentedPicker::Segment> segments;
    for (RecipeScope scope : allRecipeScopes())
        segments.append({displayName(scope), static_cast<int>(scope)});
    m_scopePicker = new SegmentedPicker(tr("Apply Settings To"), segments, m_scopeCard);
    m_scopeCard->contentLayout()->addWidget(m_scopePicker);
    // The picker ends on m_recipeScope, not on the pressed segment. If setting the binding leads
    // back to setRecipeScope, that is the new scope; if the choice is not taken up, the picker
    // returns to the scope still in force.
    connect(m_scopePicker, &SegmentedPicker::chosen, this, [this](int tag) {
        const auto scope = static_cast<RecipeScope>(tag);
        if (scope != m_recipeScopeBinding.get())
            m_recipeScopeBinding.set(scope);
        m_scopePicker->setCurrent(static_cast<int>(m_recipeScope));
    });
    m_stack->addWidget(m_scopeCard);
}

void InspectorCards::buildFrameCard()
{
    m_frameCard = new InspectorCard(tr("Frame"), u"square.inset.filled"_s, this);
    m_frameCard->setObjectName(u"frameCard"_s);
    QVBoxLayout *rows = m_frameCard->contentLayout();
    rows->setSpacing(rowSpacing);

    QList<SegmentedPicker::Segment> units;
    for (BorderUnit unit : allBorderUnits())
        units.append({displayName(unit), static_cast<int>(unit)});
    // Made without a parent, like the anchor and font pickers below, because labelledRow moves it
    // into its row.
    m_unitPicker = new SegmentedPicker(tr("Measurement"), units);
    // 142 wide where the row has room; a narrow column shrinks it first, before its label.
    m_unitPicker->setMaximumWidth(unitPickerWidth);
    rows->addWidget(InspectorCard::labelledRow(tr("Measurement"), m_unitPicker, m_frameCard));
    connect(m_unitPicker, &SegmentedPicker::chosen, this,
            [this](int tag) { writeBorderUnit(static_cast<BorderUnit>(tag)); });

    // Pixels are just the starting setup; setRecipe gives the slider the range, step, suffix and
    // digits of the recipe's own unit.
    const WidthRow pixels = widthRow(BorderUnit::pixels);
    m_widthSlider = new PreciseSlider(tr("Width"), 0, {pixels.lower, pixels.upper}, pixels.step, pixels.suffix, 1,
                                      pixels.fractionDigits, m_frameCard);
    rows->addWidget(m_widthSlider);
    connect(m_widthSlider, &PreciseSlider::valueEdited, this,
            [this](double width) { m_recipe.edit([width](RenderRecipe &recipe) { recipe.borderWidth = width; }); });
    // Kept so that refreshColorPickers can insert the frame colour row below the width slider
    // later.
    m_frameRows = rows;

    m_stack->addWidget(m_frameCard);
}

void InspectorCards::buildCaptionCard()
{
    m_captionCard = new InspectorCard(tr("Caption"), u"text.quote"_s, this);
    m_captionCard->setObjectName(u"captionCard"_s);
    QVBoxLayout *rows = m_captionCard->contentLayout();
    rows->setSpacing(rowSpacing);

    m_captionToggle = new QCheckBox(tr("Show caption"), m_captionCard);
    rows->addWidget(m_captionToggle);
    // toggled also fires when code changes the box, which is why setRecipe blocks the signal while
    // showing a recipe.
    connect(m_captionToggle, &QCheckBox::toggled, this, [this](bool enabled) {
        m_recipe.edit([enabled](RenderRecipe &recipe) { recipe.captionEnabled = enabled; });
    });

    m_captionControls = new QWidget(m_captionCard);
    auto *controls = new QVBoxLayout(m_captionControls);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(rowSpacing);
    controls->addWidget(divider(m_captionControls));

    m_anchorPicker = new PositionPicker(tr("Anchor"));
    controls->addWidget(InspectorCard::labelledRow(tr("Anchor"), m_anchorPicker, m_captionControls));
    connect(m_anchorPicker, &PositionPicker::positionChosen, this, [this](CaptionPosition position) {
        m_recipe.edit([position](RenderRecipe &recipe) { recipe.captionPosition = position; });
    });

    m_fontPicker = new QComboBox;
    m_fontPicker->setAccessibleName(tr("Font"));
    m_fontPicker->setMaximumWidth(PositionPicker::maximumWidth);
    for (CaptionFont font : allCaptionFonts())
        m_fontPicker->addItem(displayName(font), static_cast<int>(font));
    controls->addWidget(InspectorCard::labelledRow(tr("Font"), m_fontPicker, m_captionControls));
    // activated fires for the user's choices alone. The font is read from the item's data, so the
    // order of the rows carries no meaning.
    connect(m_fontPicker, &QComboBox::activated, this, [this](int row) {
        const auto font = static_cast<CaptionFont>(m_fontPicker->itemData(row).toInt());
        m_recipe.edit([font](RenderRecipe &recipe) { recipe.captionFont = font; });
    });

    m_fontSizeSlider = new PreciseSlider(tr("Font size"), 48, {8, 200}, 1, u"px"_s, 1, 0, m_captionControls);
    controls->addWidget(m_fontSizeSlider);
    connect(m_fontSizeSlider, &PreciseSlider::valueEdited, this,
            [this](double size) { m_recipe.edit([size](RenderRecipe &recipe) { recipe.captionFontSize = size; }); });
    m_captionRows = controls;

    // The builders and the popover's binding each hold their own copy of the recipe binding,
    // because this local is gone once the card is built while the popovers live on with their
    // buttons.
    RecipeBinding recipeBinding = m_recipe;
    m_editCaptionButton = new ControlPopoverButton(tr("Edit Caption"), u"tag"_s, [recipeBinding] {
        // Narrows the recipe to its segments: reading fetches the present recipe each time, and
        // writing replaces captionSegments and leaves the other fields alone.
        return new CaptionEditorPopover(CaptionEditorPopover::SegmentsBinding{
            [recipeBinding] { return recipeBinding.get().captionSegments; },
            [recipeBinding](const QList<CaptionSegment> &segments) {
                recipeBinding.edit([&segments](RenderRecipe &recipe) { recipe.captionSegments = segments; });
            }});
    });
    m_advancedCaptionButton = new ControlPopoverButton(tr("Advanced"), u"slider.horizontal.3"_s, [recipeBinding] {
        return new AdvancedCaptionPopover(recipeBinding);
    });
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, buttonRowPadding, 0, buttonRowPadding);
    buttons->addStretch(1);
    buttons->addWidget(m_editCaptionButton);
    buttons->addWidget(m_advancedCaptionButton);
    buttons->addStretch(1);
    controls->addLayout(buttons);

    rows->addWidget(m_captionControls);
    // Installed once at full opacity; refreshCaptionEnabled looks it up again and changes just its
    // opacity.
    auto *fade = new QGraphicsOpacityEffect(m_captionControls);
    fade->setOpacity(1);
    m_captionControls->setGraphicsEffect(fade);

    m_stack->addWidget(m_captionCard);
}

// m_photo is stored first, since the pickers' identity is computed from it. A photo with the same
// URL leaves the pickers in place.
void InspectorCards::setPhoto(const std::optional<ImportedPhoto> &photo)
{
    m_photo = photo;
    refreshColorPickers();
}

void InspectorCards::setPhotoCount(qint64 count)
{
    m_photoCount = count;
    refreshScope();
}

// Shows a scope without writing to the binding, so the owner can call it in answer to a change
// without starting another.
void InspectorCards::setRecipeScope(RecipeScope scope)
{
    m_recipeScope = scope;
    m_scopePicker->setCurrent(static_cast<int>(scope));
    refreshColorPickers();
}

// `field` points at the colour member to read and write, so one function serves both borderColor
// and captionColor. The picker starts with the recipe's present colour, or white without a getter,
// and has no parent until it is inserted into a layout.
KelvraColorPicker *InspectorCards::makeColorPicker(const QString &title, const QString &identity,
                                                   RGBAColor RenderRecipe::*field)
{
    const RGBAColor shown = m_recipe.get ? m_recipe.get().*field : RGBAColor::white();
    auto *picker = new KelvraColorPicker(title, shown);
    picker->setObjectName(identity);
    connect(picker, &KelvraColorPicker::colorEdited, this, [this, field](const RGBAColor &color) {
        m_recipe.edit([field, color](RenderRecipe &recipe) { recipe.*field = color; });
    });
    return picker;
}

void InspectorCards::refreshColorPickers()
{
    // A picker is discarded and made anew when the scope or the photo changes, so that an open
    // colour editor closes and its own state starts afresh.
    const auto replace = [this](KelvraColorPicker *&picker, QVBoxLayout *rows, QWidget *above, const QString &title,
                                const QString &prefix, RGBAColor RenderRecipe::*field) {
        const QString identity = colorPickerIdentity(prefix);
        // An unchanged identity keeps the picker, and with it an open colour editor, however often
        // this runs.
        if (picker && picker->objectName() == identity)
            return;
        KelvraColorPicker *fresh = makeColorPicker(title, identity, field);
        // The index is looked up afresh each time. In the frame card the unit row is 0 and the
        // width slider 1, so the new picker goes to 2 and the old one moves to 3 until it is
        // deleted.
        rows->insertWidget(rows->indexOf(above) + 1, fresh);
        // At once, not on a later turn of the event loop: its swatch can be pressed right away.
        if (rows->parentWidget() && rows->parentWidget()->isVisible())
            fresh->show();
        // Null on the first run, which delete accepts. `picker` is a reference to the member, so
        // the next line updates m_frameColor or m_textColor itself.
        delete picker;
        picker = fresh;
    };
    replace(m_frameColor, m_frameRows, m_widthSlider, tr("Frame color"), u"frame"_s, &RenderRecipe::borderColor);
    replace(m_textColor, m_captionRows, m_fontSizeSlider, tr("Text color"), u"caption"_s, &RenderRecipe::captionColor);
}

// The one source of the width slider's setup for each unit: percent runs from 0 to 25 in steps of
// 0.1 with one decimal, pixels from 0 to 600 in whole steps.
InspectorCards::WidthRow InspectorCards::widthRow(BorderUnit unit)
{
    if (unit == BorderUnit::percent)
        return {0, 25, 0.1, suffix(unit), 1};
    return {0, 600, 1, suffix(unit), 0};
}

// Null when the popover's content is missing or of another type, hence the check in setRecipe.
CaptionEditorPopover *InspectorCards::captionEditor() const
{
    return qobject_cast<CaptionEditorPopover *>(m_editCaptionButton->popoverContent());
}

AdvancedCaptionPopover *InspectorCards::advancedCaption() const
{
    return qobject_cast<AdvancedCaptionPopover *>(m_advancedCaptionButton->popoverContent());
}

void InspectorCards::refreshScope()
{
    // With no photo or a single one there is nothing to choose between, so the card shows from two
    // photos on.
    m_scopeCard->setVisible(m_photoCount >= 2);
}

// Shows a recipe in every card without writing it back.
void InspectorCards::setRecipe(const RenderRecipe &recipe)
{
    m_unitPicker->setCurrent(static_cast<int>(recipe.borderUnit));
    const WidthRow width = widthRow(recipe.borderUnit);
    // The range is set before the value, so the width meets the limits of its own unit: 120 pixels
    // would lie outside the 0 to 25 of a percent row.
    m_widthSlider->setRange({width.lower, width.upper});
    m_widthSlider->setStep(width.step);
    m_widthSlider->setSuffix(width.suffix);
    m_widthSlider->setFractionDigits(width.fractionDigits);
    m_widthSlider->setValue(recipe.borderWidth);
    if (m_frameColor)
        m_frameColor->setColor(recipe.borderColor);

    {
        // Without the blocker, setChecked would fire toggled and write the recipe back while it is
        // being shown.
        const QSignalBlocker blocker(m_captionToggle);
        m_captionToggle->setChecked(recipe.captionEnabled);
    }
    // The toggle's handler writes the recipe and nothing more; the controls below are enabled or
    // faded here, once the recipe is shown.
    refreshCaptionEnabled(recipe.captionEnabled);
    m_anchorPicker->setPosition(recipe.captionPosition);
    {
        const QSignalBlocker blocker(m_fontPicker);
        // Finds the row by the font's stored value; a font that is not listed gives -1, which
        // leaves the box without a selection.
        m_fontPicker->setCurrentIndex(m_fontPicker->findData(static_cast<int>(recipe.captionFont)));
    }
    m_fontSizeSlider->setValue(recipe.captionFontSize);
    if (m_textColor)
        m_textColor->setColor(recipe.captionColor);
    if (CaptionEditorPopover *editor = captionEditor())
        editor->setSegments(recipe.captionSegments);
    if (AdvancedCaptionPopover *advanced = advancedCaption())
        advanced->setRecipe(recipe);
    // The logo card has no direct call above; this signal is how it gets the recipe.
    emit recipeShown(recipe);
}

void InspectorCards::refreshCaptionEnabled(bool enabled)
{
    // The controls keep showing the recipe's values while disabled.
    m_captionControls->setEnabled(enabled);
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_captionControls->graphicsEffect()))
        fade->setOpacity(enabled ? 1.0 : disabledOpacity);
}

// Changes the unit on a copy of the recipe, with the photo's pixel size for the conversion, and
// writes the whole copy back in one set. Choosing the unit already in use writes nothing.
void InspectorCards::writeBorderUnit(BorderUnit unit)
{
    // Without a photo there is no pixel size to convert for: the unit stays.
    if (m_photo) {
        const PixelSize size = m_photo->pixelSize;
        RenderRecipe recipe = m_recipe.get();
        if (recipe.borderUnit != unit) {
            recipe.convertBorder(unit, size);
            m_recipe.set(recipe);
        }
    }
    // Read back from the binding, so without a photo the picker returns from the pressed segment
    // to the unit the recipe still has.
    m_unitPicker->setCurrent(static_cast<int>(m_recipe.get().borderUnit));
}

QString InspectorCards::colorPickerIdentity(const QString &prefix, RecipeScope scope,
                                            const std::optional<ImportedPhoto> &photo)
{
    // Joins prefix, scope and photo URL with hyphens, so a change in any of them gives a new
    // identity; without a photo the last part is "none".
    return prefix + u'-' + storedString(scope) + u'-' + (photo ? photo->url.toString(QUrl::FullyEncoded) : u"none"_s);
}

QString InspectorCards::colorPickerIdentity(const QString &prefix) const
{
    return colorPickerIdentity(prefix, m_recipeScope, m_photo);
}

// Takes over the card and deletes the one before it; null just removes the present card. Passing
// the same card again returns early, as going on would delete the very widget being set.
void InspectorCards::setLogoCard(QWidget *card)
{
    if (card == m_logoCard)
        return;
    delete m_logoCard;
    m_logoCard = card;
    if (card) {
        // With the scope, frame and caption cards and the stretch the count is 4, so the card goes
        // in at index 3 and the stretch moves to 4.
        card->setParent(this);
        // Last of the cards, before the stretch.
        m_stack->insertWidget(m_stack->count() - 1, card);
        // Brings a newly placed card up to date at once, provided it is already connected to
        // recipeShown.
        if (m_recipe.get)
            emit recipeShown(m_recipe.get());
    }
}

} // namespace Tessary
