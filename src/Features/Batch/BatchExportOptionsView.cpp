/*
 * Builds a fixed-width form of export controls and keeps it in step with the view's copies of the
 * settings, configuration, colour profile and photo count. buildForm creates the widgets once;
 * after that refresh writes the stored values into them and decides which rows are shown. Changes
 * to the settings or configuration go through editSettings or editConfiguration, which store,
 * refresh and then emit, while the public setters store and refresh without emitting. m_formRows
 * and m_shownFormRows share their indexes, so a row must be added to both at once. The static
 * functions at the end compute labels, limits and the start condition from their arguments alone.
 */
#include "Features/Batch/BatchExportOptionsView.h"

#include "Features/Batch/ExportWarningLabel.h"
#include "Models/CollisionRule.h"
#include "Models/ExportDestinationMode.h"
#include "Models/ExportFormat.h"
#include "Models/SafePathComponent.h"
#include "Shared/UI/FocusRing.h"
#include "Shared/UI/Icons.h"
#include "Shared/UI/Palette.h"
#include "Shared/UI/TypeScale.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

constexpr int contentWidth = 440;
constexpr int contentMargin = 18;
constexpr int contentSpacing = 14;
constexpr int qualityValueWidth = 42;
constexpr int startButtonHeight = 32;

// The up and down arrows of a spin box without its text field: the quality's number stands
// beside it in a box of its own.
class QualityStepper : public QAbstractSpinBox
{
public:
    using StepHandler = std::function<void(int steps)>;
    using StepState = std::function<QAbstractSpinBox::StepEnabled()>;

    QualityStepper(StepHandler onStep, StepState state, QWidget *parent)
        : QAbstractSpinBox(parent)
        , m_onStep(std::move(onStep))
        , m_state(std::move(state))
    {
        // Keeps typed characters out of the text field, which is hidden but still exists inside
        // the spin box.
        setReadOnly(true);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        lineEdit()->hide();
        // Tab and click give focus, but the wheel does not, so scrolling over the arrows cannot
        // pull focus from another control.
        setFocusPolicy(Qt::StrongFocus);
        // The arrows' width depends on the style, so it is measured: the style lays out a trial
        // box 100 wide, and everything from the left edge of the up arrow is kept, plus 2. If that
        // edge is at 80, the stepper becomes 100 - 80 + 2 = 22 wide.
        QStyleOptionSpinBox option;
        initStyleOption(&option);
        option.rect = QRect(0, 0, 100, sizeHint().height());
        const QRect up = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
        setFixedWidth(option.rect.width() - up.left() + 2);
    }

    void stepBy(int steps) override
    {
        if (m_onStep)
            m_onStep(steps);
    }

    // The owner changed the value: redraw the arrows' enabled states.
    void refresh() { update(); }

protected:
    // The base class allows no steps on a read-only spin box, so without this override the arrows
    // would stay dead. Without a state callback no step is allowed.
    StepEnabled stepEnabled() const override { return m_state ? m_state() : StepNone; }

private:
    StepHandler m_onStep;
    StepState m_state;
};

// Button texts read a single ampersand as a shortcut marker. A folder named "R&D" becomes "R&&D"
// here and is drawn as "R&D".
QString escapedMnemonics(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

QComboBox *makePicker(const QString &accessibleName, QWidget *parent)
{
    auto *picker = new QComboBox(parent);
    picker->setAccessibleName(accessibleName);
    picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return picker;
}

// A value missing from the list gives index -1, which leaves the picker without a selection.
// Setting the index from code does not emit activated, the signal the pickers listen to, so this
// never counts as a user's edit.
void selectData(QComboBox *picker, int value)
{
    const int index = picker->findData(value);
    if (index != picker->currentIndex())
        picker->setCurrentIndex(index);
}

// setText moves the cursor to the end. While the user types in the middle of a name, the stored
// value already equals the field's text, so skipping the call leaves the cursor where it is.
void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

BatchExportOptionsView::BatchExportOptionsView(qint64 photoCount, OutputColorProfile outputColorProfile,
                                               const ExportSettings &settings,
                                               const BatchExportConfiguration &configuration, QWidget *parent)
    : QWidget(parent)
    , m_photoCount(photoCount)
    , m_outputColorProfile(outputColorProfile)
    , m_settings(settings)
    , m_configuration(configuration)
{
    // The values are stored before the widgets are built because the stepper's callbacks read
    // m_settings. refresh needs every widget to exist, so it comes last.
    buildForm();
    refresh();
}

BatchExportOptionsView::~BatchExportOptionsView() = default;

void BatchExportOptionsView::buildForm()
{
    setFixedWidth(contentWidth);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(contentMargin, contentMargin, contentMargin, contentMargin);
    stack->setSpacing(contentSpacing);

    m_title = new QLabel(this);
    m_title->setObjectName(u"exportOptionsTitle"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TypeScale::popoverTitle());
    stack->addWidget(m_title);

    auto *group = new QFrame(this);
    group->setObjectName(u"exportOptionsForm"_s);
    group->setFrameShape(QFrame::StyledPanel);
    m_form = new QFormLayout(group);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    stack->addWidget(group);

    // The order of these calls is the order of the rows in m_formRows, and showFormRows restores
    // the rows in that same order.
    buildFormatRows(group);
    buildColorProfileRow(group);
    buildDestinationRows(group);
    buildFilenameRows(group);
    buildStartRows(stack);
}

void BatchExportOptionsView::buildFormatRows(QWidget *group)
{
    // 1: format.
    m_formatPicker = makePicker(tr("Format"), group);
    for (const ExportFormat format : allExportFormats())
        m_formatPicker->addItem(displayName(format), int(format));
    // activated reports only choices made by the user, not setCurrentIndex, so refresh can update
    // the picker without starting another edit. The other pickers rely on this too.
    connect(m_formatPicker, &QComboBox::activated, this, [this](int index) {
        ExportSettings edited = m_settings;
        edited.format = ExportFormat(m_formatPicker->itemData(index).toInt());
        editSettings(edited);
    });
    addFormRow(tr("Format"), m_formatPicker);

    // 2: quality, for the formats that have one.
    m_qualityRow = new QWidget(group);
    auto *qualityLayout = new QHBoxLayout(m_qualityRow);
    qualityLayout->setContentsMargins(0, 0, 0, 0);
    qualityLayout->setSpacing(6);
    auto *stepper = new QualityStepper(
        [this](int steps) {
            ExportSettings edited = m_settings;
            // Steps from the stored value, not from the label, which shows only whole percentages.
            edited.quality = steppedQuality(m_settings.quality, steps);
            // At a limit the clamped result equals the old value: one step up from 1.0 gives 1.0
            // again, and no edit is reported.
            if (edited.quality != m_settings.quality)
                editSettings(edited);
        },
        [this] {
            // Recomputed on each query, so the arrows follow m_settings: at 0.4 only up is
            // enabled, at 1.0 only down, and both in between.
            QAbstractSpinBox::StepEnabled state = QAbstractSpinBox::StepNone;
            if (m_settings.quality < maximumQuality)
                state |= QAbstractSpinBox::StepUpEnabled;
            if (m_settings.quality > minimumQuality)
                state |= QAbstractSpinBox::StepDownEnabled;
            return state;
        },
        m_qualityRow);
    stepper->setObjectName(u"qualityStepper"_s);
    stepper->setAccessibleName(tr("Quality"));
    // Kept as a plain QWidget pointer because the header does not know the stepper's class;
    // refresh casts it back.
    m_qualityStepper = stepper;
    m_qualityValue = new QLabel(m_qualityRow);
    m_qualityValue->setObjectName(u"qualityValue"_s);
    m_qualityValue->setTextFormat(Qt::PlainText);
    m_qualityValue->setAlignment(Qt::AlignCenter);
    m_qualityValue->setFixedWidth(qualityValueWidth);
    qualityLayout->addWidget(stepper);
    qualityLayout->addWidget(m_qualityValue);
    qualityLayout->addStretch();
    addFormRow(tr("Quality"), m_qualityRow);
}

void BatchExportOptionsView::buildColorProfileRow(QWidget *group)
{
    // 3: colour profile of the active recipe.
    m_colorProfilePicker = makePicker(tr("Color profile"), group);
    for (const OutputColorProfile profile : allOutputColorProfiles())
        m_colorProfilePicker->addItem(displayName(profile), int(profile));
    connect(m_colorProfilePicker, &QComboBox::activated, this, [this](int index) {
        const auto profile = OutputColorProfile(m_colorProfilePicker->itemData(index).toInt());
        // activated also fires when the user picks the entry already shown; that is not an edit.
        if (profile == m_outputColorProfile)
            return;
        // Stored before the signal, so a receiver that hands the same profile back through the
        // setter changes nothing. No refresh is needed: the picker already shows the choice and no
        // other control depends on it.
        m_outputColorProfile = profile;
        emit outputColorProfileEdited(profile);
    });
    addFormRow(tr("Color profile"), m_colorProfilePicker);
}

void BatchExportOptionsView::buildDestinationRows(QWidget *group)
{
    // 4: destination.
    m_destinationPicker = makePicker(tr("Destination"), group);
    for (const ExportDestinationMode mode : allExportDestinationModes())
        m_destinationPicker->addItem(displayName(mode), int(mode));
    connect(m_destinationPicker, &QComboBox::activated, this, [this](int index) {
        BatchExportConfiguration edited = m_configuration;
        edited.destinationMode = ExportDestinationMode(m_destinationPicker->itemData(index).toInt());
        editConfiguration(edited);
    });
    addFormRow(tr("Destination"), m_destinationPicker);

    // 5a: the chosen folder.
    m_folderButton = new QPushButton(group);
    m_folderButton->setObjectName(u"chooseExportFolderButton"_s);
    connect(m_folderButton, &QPushButton::clicked, this, &BatchExportOptionsView::chooseFolderRequested);
    addFormRow(tr("Folder"), m_folderButton);

    // 5b: the subfolder beside each source, with its warning.
    m_subfolderField = new QLineEdit(group);
    m_subfolderField->setObjectName(u"sourceSubfolderNameField"_s);
    m_subfolderField->setAccessibleName(tr("Subfolder name"));
    // textEdited fires for the user's typing but not for setText, so refresh can write to the
    // field without a loop. Each keystroke goes through editConfiguration, which also updates the
    // warning and the start button.
    connect(m_subfolderField, &QLineEdit::textEdited, this, [this](const QString &text) {
        BatchExportConfiguration edited = m_configuration;
        edited.sourceSubfolderName = text;
        editConfiguration(edited);
    });
    addFormRow(tr("Subfolder name"), m_subfolderField);
    m_subfolderWarning
        = new ExportWarningLabel(tr("Enter one folder name without slashes, colons, or control characters."), group);
    m_subfolderWarning->setObjectName(u"sourceSubfolderWarning"_s);
    // The empty label makes a row without a label widget, which puts the warning in the field
    // column under the name.
    addFormRow(QString(), m_subfolderWarning);
}

void BatchExportOptionsView::buildFilenameRows(QWidget *group)
{
    // 6, 7: file names.
    m_filenameTemplateField = new QLineEdit(group);
    m_filenameTemplateField->setObjectName(u"filenameTemplateField"_s);
    m_filenameTemplateField->setAccessibleName(tr("Filename template"));
    connect(m_filenameTemplateField, &QLineEdit::textEdited, this, [this](const QString &text) {
        BatchExportConfiguration edited = m_configuration;
        edited.filenameTemplate = text;
        editConfiguration(edited);
    });
    addFormRow(tr("Filename template"), m_filenameTemplateField);
    m_templateHelp = new QLabel(tr("Use {filename} for the source name and {index} for its batch position."), group);
    m_templateHelp->setObjectName(u"filenameTemplateHelp"_s);
    m_templateHelp->setTextFormat(Qt::PlainText);
    m_templateHelp->setWordWrap(true);
    m_templateHelp->setFont(TypeScale::secondary());
    Palette::followTextColor(m_templateHelp, Palette::TextColor::secondary);
    addSpanningFormRow(m_templateHelp);

    // 8: collision rule.
    m_collisionPicker = makePicker(tr("If a file exists"), group);
    for (const CollisionRule rule : allCollisionRules())
        m_collisionPicker->addItem(displayName(rule), int(rule));
    connect(m_collisionPicker, &QComboBox::activated, this, [this](int index) {
        BatchExportConfiguration edited = m_configuration;
        edited.collisionRule = CollisionRule(m_collisionPicker->itemData(index).toInt());
        editConfiguration(edited);
    });
    addFormRow(tr("If a file exists"), m_collisionPicker);
}

// Below the form: the replacement warning and "Start Export".
void BatchExportOptionsView::buildStartRows(QVBoxLayout *layout)
{
    // Stands outside the form, so refresh can simply show or hide it without rebuilding the rows.
    m_replaceWarning = new ExportWarningLabel(tr("Replacement requires confirmation before export."), this);
    m_replaceWarning->setObjectName(u"replaceWarning"_s);
    layout->addWidget(m_replaceWarning);

    m_startButton = new QPushButton(tr("Start Export"), this);
    m_startButton->setObjectName(u"startExportButton"_s);
    m_startButton->setAccessibleDescription(tr("Exports only photos checked in the sidebar"));
    m_startButton->setMinimumHeight(startButtonHeight);
    m_startButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    FocusRing::attach(m_startButton);
    connect(m_startButton, &QPushButton::clicked, this, &BatchExportOptionsView::startExportRequested);
    layout->addWidget(m_startButton);
    // Needed once here: refresh recolours the button only when its enabled state changes, and a
    // new button starts enabled. With a usable destination from the start, refresh alone would
    // never colour it.
    applyStartButtonColors();
}

// Adds the row to the layout and to both row lists in one go, so index i means the same row
// everywhere. The field must already have its parent, since the label is created under the same
// one.
void BatchExportOptionsView::addFormRow(const QString &label, QWidget *field)
{
    QLabel *labelWidget = nullptr;
    if (!label.isEmpty()) {
        labelWidget = new QLabel(label, field->parentWidget());
        labelWidget->setTextFormat(Qt::PlainText);
        labelWidget->setBuddy(field);
    }
    m_formRows.push_back({labelWidget, field, false});
    m_form->addRow(labelWidget, field);
    m_shownFormRows.push_back(true);
}

void BatchExportOptionsView::addSpanningFormRow(QWidget *field)
{
    m_formRows.push_back({nullptr, field, true});
    m_form->addRow(field);
    m_shownFormRows.push_back(true);
}

// The form holds only the rows shown. Qt's own row hiding loses rows for good once a row above
// them was hidden and shown again in another order (they stay "visible" but are laid out 0 px
// high), so the rows are taken out and the shown ones added back in their order.
void BatchExportOptionsView::showFormRows(const std::vector<bool> &shown)
{
    // refresh runs on every keystroke; the layout is taken apart only when the set of shown rows
    // has really changed.
    if (shown == m_shownFormRows)
        return;
    m_shownFormRows = shown;
    while (m_form->rowCount() > 0) {
        // takeRow removes the row but keeps its widgets alive, which m_formRows still points to;
        // removeRow would delete them. The layout items are left to the caller, so they are
        // deleted here, and a missing label item is null, which delete accepts.
        const QFormLayout::TakeRowResult taken = m_form->takeRow(0);
        delete taken.labelItem;
        delete taken.fieldItem;
    }
    // Changing from a chosen folder to a source subfolder, for example, skips the folder row and
    // adds the subfolder row right after the destination, before the filename template.
    for (std::size_t i = 0; i < m_formRows.size(); ++i) {
        const FormRow &row = m_formRows[i];
        if (shown[i]) {
            if (row.spanning)
                m_form->addRow(row.field);
            else
                m_form->addRow(row.label, row.field);
        }
        // A widget taken out of the layout is still a child of the group and would stay on screen
        // at its old place, so its visibility has to be set as well.
        if (row.label)
            row.label->setVisible(shown[i]);
        row.field->setVisible(shown[i]);
    }
}

// Like the setters below, this emits no edited signal. Returning early on an equal value lets a
// receiver of such a signal write the value straight back without another refresh.
void BatchExportOptionsView::setPhotoCount(qint64 photoCount)
{
    if (photoCount == m_photoCount)
        return;
    m_photoCount = photoCount;
    refresh();
}

void BatchExportOptionsView::setOutputColorProfile(OutputColorProfile profile)
{
    if (profile == m_outputColorProfile)
        return;
    m_outputColorProfile = profile;
    refresh();
}

void BatchExportOptionsView::setSettings(const ExportSettings &settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    refresh();
}

void BatchExportOptionsView::setConfiguration(const BatchExportConfiguration &configuration)
{
    if (configuration == m_configuration)
        return;
    m_configuration = configuration;
    refresh();
}

// The signal goes out last, when the stored value and the controls already agree, and no member is
// used after it. editConfiguration keeps the same order.
void BatchExportOptionsView::editSettings(const ExportSettings &settings)
{
    m_settings = settings;
    refresh();
    emit settingsEdited(m_settings);
}

void BatchExportOptionsView::editConfiguration(const BatchExportConfiguration &configuration)
{
    m_configuration = configuration;
    refresh();
    emit configurationEdited(m_configuration);
}

// Writes all stored values to the controls. It can run at any time after buildForm and as often as
// needed, because none of its calls triggers an edit handler.
void BatchExportOptionsView::refresh()
{
    m_title->setText(title(m_photoCount));

    selectData(m_formatPicker, int(m_settings.format));
    m_qualityValue->setText(qualityText(m_settings.quality));
    static_cast<QualityStepper *>(m_qualityStepper)->refresh();

    selectData(m_colorProfilePicker, int(m_outputColorProfile));

    const bool chosenFolderMode = m_configuration.destinationMode == ExportDestinationMode::chosenFolder;
    selectData(m_destinationPicker, int(m_configuration.destinationMode));
    // Only the drawn text needs the ampersands doubled; the accessible name below takes the plain
    // label.
    m_folderButton->setText(escapedMnemonics(folderLabel(m_configuration.chosenFolder)));
    m_folderButton->setAccessibleName(folderLabel(m_configuration.chosenFolder));
    setTextKeepingCursor(m_subfolderField, m_configuration.sourceSubfolderName);

    setTextKeepingCursor(m_filenameTemplateField, m_configuration.filenameTemplate);
    selectData(m_collisionPicker, int(m_configuration.collisionRule));
    m_replaceWarning->setVisible(m_configuration.collisionRule == CollisionRule::replace);

    // Rows are shown unless a condition below says otherwise. Fields are matched by pointer, not
    // by position, so reordering rows does not break the conditions. In subfolder mode with a name
    // that isValid rejects, the name field and the warning both show and the folder button is
    // gone.
    std::vector<bool> shown(m_formRows.size(), true);
    for (std::size_t i = 0; i < m_formRows.size(); ++i) {
        const QWidget *field = m_formRows[i].field;
        if (field == m_qualityRow)
            shown[i] = supportsQuality(m_settings.format);
        else if (field == m_folderButton)
            shown[i] = chosenFolderMode;
        else if (field == m_subfolderField)
            shown[i] = !chosenFolderMode;
        else if (field == m_subfolderWarning)
            shown[i] = !chosenFolderMode && !SafePathComponent::isValid(m_configuration.sourceSubfolderName);
    }
    showFormRows(shown);

    const bool startEnabled = isStartEnabled(m_configuration);
    // The symbol's colour depends on the enabled state, so the colours are applied again after the
    // state has changed, not before.
    if (startEnabled != m_startButton->isEnabled()) {
        m_startButton->setEnabled(startEnabled);
        applyStartButtonColors();
    }
}

void BatchExportOptionsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The flag keeps a palette change that arrives while the colours are being set from starting
    // another round.
    if (event->type() == QEvent::PaletteChange && !m_applyingColors)
        applyStartButtonColors();
}

void BatchExportOptionsView::applyStartButtonColors()
{
    // A palette change may arrive before buildStartRows has created the button.
    if (!m_startButton)
        return;
    // The prominent button: filled with the accent (highlight) colour of the current palette.
    m_applyingColors = true;
    // Starts from the view's palette, not the button's, which already carries the colours of an
    // earlier call and would hide a new theme.
    m_startButton->setPalette(Palette::prominentButton(palette()));
    // The symbol has one colour in every mode: give it the one of the button's state.
    const QColor symbolColor = m_startButton->isEnabled() ? palette().color(QPalette::Active, QPalette::HighlightedText)
                                                          : palette().color(QPalette::Disabled, QPalette::ButtonText);
    m_startButton->setIcon(Icons::icon(u"play.fill"_s, symbolColor));
    m_applyingColors = false;
}

QString BatchExportOptionsView::title(qint64 photoCount)
{
    // QString::number writes no group separators, so 1234 gives "Export 1234 Photos". Only exactly
    // 1 takes the singular.
    return (photoCount == 1 ? tr("Export %1 Photo") : tr("Export %1 Photos")).arg(QString::number(photoCount));
}

QString BatchExportOptionsView::folderLabel(const std::optional<QUrl> &chosenFolder)
{
    if (!chosenFolder)
        return tr("Choose Folder…");
    // Folder URLs may end in a slash; the name is the last component before it.
    const QUrl folder = chosenFolder->adjusted(QUrl::StripTrailingSlash);
    const QString name = folder.fileName(QUrl::FullyDecoded);
    // The root folder keeps its slash when stripped and has no last component, so it is shown as
    // the slash itself.
    if (name.isEmpty() && folder.path() == u"/")
        return u"/"_s;
    return name;
}

bool BatchExportOptionsView::isStartEnabled(const BatchExportConfiguration &configuration)
{
    switch (configuration.destinationMode) {
    case ExportDestinationMode::chosenFolder:
        // Only asks whether a folder was chosen, not whether it exists or can be written to.
        return configuration.chosenFolder.has_value();
    case ExportDestinationMode::sourceSubfolder:
        return SafePathComponent::isValid(configuration.sourceSubfolderName);
    }
    // Reached only by a mode value outside the listed cases, which keeps the button disabled.
    return false;
}

QString BatchExportOptionsView::qualityText(double quality, const QLocale &locale)
{
    // Ties go to the even percentage, as number formatters round. A value that is not a number
    // (never stored by the system itself) shows as 0.
    const double percent = std::isfinite(quality) ? std::clamp(std::nearbyint(quality * 100.0), -1e12, 1e12) : 0.0;
    return locale.toString(qint64(percent)) + locale.percent();
}

double BatchExportOptionsView::steppedQuality(double quality, int steps)
{
    const double moved = quality + steps * qualityStep;
    // Keep the hundredths exact, so that repeated steps do not drift away from the grid.
    const double rounded = std::round(moved * 1e9) / 1e9;
    // Clamping comes last, so a large step stops at the limit: 0.95 plus ten steps would be 1.05
    // and becomes 1.0.
    return std::clamp(rounded, minimumQuality, maximumQuality);
}

} // namespace Tessary
