#pragma once

#include "Models/BatchExportConfiguration.h"
#include "Models/ExportSettings.h"
#include "Models/OutputColorProfile.h"

#include <QLocale>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace Tessary {

// The export options of one run, shown in a popover just before it starts: format and quality,
// the active recipe's output colour profile, the destination, the file names, the collision rule
// and the button that starts the run. GUI thread only.
//
// The view holds the values it shows and nothing else. The window hands it the current values
// through the setters (a value equal to the shown one changes nothing); every edit of a control
// updates the view's value and is reported at once through the matching ...Edited signal, which
// the window writes to its own state. The view never checks more than it shows: the folder
// fields are validated again when the run is planned.
//
// Requests: chooseFolderRequested from the folder button, startExportRequested from "Start
// Export" (enabled only with a usable destination, see isStartEnabled). The window may close the
// popover around the view while it handles one.
class BatchExportOptionsView : public QWidget
{
    Q_OBJECT

public:
    // photoCount: the number of photos the run would export (shown in the title).
    BatchExportOptionsView(qint64 photoCount, OutputColorProfile outputColorProfile, const ExportSettings &settings,
                           const BatchExportConfiguration &configuration, QWidget *parent = nullptr);
    ~BatchExportOptionsView() override;

    qint64 photoCount() const { return m_photoCount; }
    void setPhotoCount(qint64 photoCount);

    OutputColorProfile outputColorProfile() const { return m_outputColorProfile; }
    void setOutputColorProfile(OutputColorProfile profile);

    const ExportSettings &settings() const { return m_settings; }
    void setSettings(const ExportSettings &settings);

    // maximumConcurrentExports is carried along unchanged and never shown.
    const BatchExportConfiguration &configuration() const { return m_configuration; }
    void setConfiguration(const BatchExportConfiguration &configuration);

    // "Export 1 Photo", "Export 0 Photos", "Export 12 Photos" (plain digits).
    static QString title(qint64 photoCount);
    // The chosen folder's last path component, or "Choose Folder…" when none is chosen.
    static QString folderLabel(const std::optional<QUrl> &chosenFolder);
    // A chosen folder in "Chosen Folder" mode; a valid subfolder name in "Beside Each Source"
    // mode. Nothing else counts.
    static bool isStartEnabled(const BatchExportConfiguration &configuration);
    // The quality as a whole percentage in the locale's digits: 0.9 gives "90%".
    static QString qualityText(double quality, const QLocale &locale = QLocale());
    // One press of the quality stepper: ±0.01 per step, kept within 0.4 … 1.0.
    static double steppedQuality(double quality, int steps);
    static constexpr double minimumQuality = 0.4;
    static constexpr double maximumQuality = 1.0;
    static constexpr double qualityStep = 0.01;

signals:
    void outputColorProfileEdited(Tessary::OutputColorProfile profile);
    void settingsEdited(const Tessary::ExportSettings &settings);
    void configurationEdited(const Tessary::BatchExportConfiguration &configuration);
    void chooseFolderRequested();
    void startExportRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    // One row of the form: its label (none for the rows without one) and its field, or a field
    // spanning both columns.
    struct FormRow
    {
        QWidget *label = nullptr;
        QWidget *field = nullptr;
        bool spanning = false;
    };

    void buildForm();
    // The form's rows, in order: format and quality; colour profile; destination, folder and
    // subfolder; file names and the collision rule.
    void buildFormatRows(QWidget *group);
    void buildColorProfileRow(QWidget *group);
    void buildDestinationRows(QWidget *group);
    void buildFilenameRows(QWidget *group);
    void buildStartRows(QVBoxLayout *layout);
    void addFormRow(const QString &label, QWidget *field);
    void addSpanningFormRow(QWidget *field);
    void showFormRows(const std::vector<bool> &shown);
    void refresh();
    void applyWarningColors();
    void applyStartButtonColors();
    void editSettings(const ExportSettings &settings);
    void editConfiguration(const BatchExportConfiguration &configuration);

    qint64 m_photoCount = 0;
    OutputColorProfile m_outputColorProfile = OutputColorProfile::sRGB;
    ExportSettings m_settings;
    BatchExportConfiguration m_configuration;

    QLabel *m_title = nullptr;
    QFormLayout *m_form = nullptr;
    std::vector<FormRow> m_formRows;
    std::vector<bool> m_shownFormRows;
    QComboBox *m_formatPicker = nullptr;
    QWidget *m_qualityRow = nullptr;
    QWidget *m_qualityStepper = nullptr;
    QLabel *m_qualityValue = nullptr;
    QComboBox *m_colorProfilePicker = nullptr;
    QComboBox *m_destinationPicker = nullptr;
    QPushButton *m_folderButton = nullptr;
    QLineEdit *m_subfolderField = nullptr;
    QWidget *m_subfolderWarning = nullptr;
    QLineEdit *m_filenameTemplateField = nullptr;
    QLabel *m_templateHelp = nullptr;
    QComboBox *m_collisionPicker = nullptr;
    QWidget *m_replaceWarning = nullptr;
    QPushButton *m_startButton = nullptr;
    bool m_applyingColors = false;
};

} // namespace Tessary
