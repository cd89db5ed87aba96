/*
 * Builds, runs and reads back four modal dialogs: a file picker, a folder picker, an alert and a
 * one-line text prompt. Each public call passes its request to a make function that sets up the
 * whole dialog, runs the result through execUnlessDestroyed, and reads the answer only if the
 * dialog outlived its own event loop. Cancelling and losing the parent window both reach the
 * caller as an empty result. Request texts are shown literally, so labels are forced to plain text
 * and the markers Qt would interpret in window titles and button texts are doubled.
 */
#include "Shared/UI/QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Tessary {

namespace {

// Ties a button to its place in the request's button list. The button row may be laid out in
// another order than the buttons were added, so position on screen can't identify the button;
// answer() reads this property instead.
const char *const buttonIndexProperty = "tessaryButtonIndex";

// Puts the message in a new first row spanning the file dialog's grid. It depends on the dialog
// having a QGridLayout, which only Qt's widget-based dialog offers; with any other layout the
// message is left out and the dialog still works.
void addMessage(QFileDialog &dialog, const QString &message)
{
    if (message.isEmpty())
        return;
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (grid == nullptr)
        return;
    auto *label = new QLabel(&dialog);
    label->setObjectName(u"openPanelMessage"_s);
    label->setTextFormat(Qt::PlainText);
    label->setText(message);
    label->setWordWrap(true);
    // Above Qt's own rows: move them one row down.
    QList<std::tuple<QLayoutItem *, int, int, int, int>> items;
    // Position 0 is read before takeAt removes that item, because the remaining items then shift
    // down by one index. takeAt hands over ownership of the item, and addItem below gives it back
    // to the grid, so every item taken must be added again.
    while (grid->count() > 0) {
        int row = 0;
        int column = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
        items.append({grid->takeAt(0), row, column, rowSpan, columnSpan});
    }
    grid->addWidget(label, 0, 0, 1, -1);
    for (const auto &[item, row, column, rowSpan, columnSpan] : items)
        grid->addItem(item, row + 1, column, rowSpan, columnSpan);
}

QMessageBox::Icon iconOf(AlertStyle style)
{
    switch (style) {
    case AlertStyle::informational:
        return QMessageBox::Information;
    case AlertStyle::warning:
        return QMessageBox::Warning;
    case AlertStyle::critical:
        return QMessageBox::Critical;
    }
    // Reached only by a value that matches no case above.
    return QMessageBox::Information;
}

// A window title as given: "[*]" would otherwise mark where a modified flag goes (and vanish).
QString windowTitleAsWritten(const QString &title)
{
    return QString(title).replace("[*]"_L1, "[*][*]"_L1);
}

// Runs the dialog modally and returns its result; nullopt when the dialog went away meanwhile
// together with its parent window, which deleted it: the caller then owns it no longer.
template<typename Dialog>
std::optional<int> execUnlessDestroyed(std::unique_ptr<Dialog> &dialog)
{
    // The dialog is a child of the caller's window, and exec() runs a nested event loop in which
    // that window can be deleted along with its children. The QPointer turns null in that case,
    // while the unique_ptr would still hold the old address.
    const QPointer<Dialog> alive(dialog.get());
    const int result = dialog->exec();
    if (!alive) {
        // The parent has already deleted the dialog, so ownership is dropped without a second
        // delete. The caller's pointer is null from here on and must not be dereferenced.
        static_cast<void>(dialog.release());
        return std::nullopt;
    }
    return result;
}

// Qt makes a message box as wide as its title label and wraps the message to that, so short
// alerts came out 180–270 px wide: their window title was cut in the title bar and a one-line
// message took four. A spacer across the box's grid holds the width that shows both.
void reserveAlertWidth(QMessageBox &box, const AlertRequest &request)
{
    // Computes the larger of two widths, the contents and the title bar, then limits it to the
    // screen. With margins of 11, an icon column of 60 and a 200 px title, the contents need 11 +
    // 60 + 200 + 11 + 8 = 290; if the title bar text measures 260, the bar needs 260 + 140 = 400,
    // and 400 wins.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (grid == nullptr)
        return;
    // Explicit line breaks are respected, so the widest single line counts and not the whole text.
    // The cap makes longer lines wrap: a 700 px line counts as 480.
    const auto longestLine = [](const QString &text, const QFont &font) {
        const QFontMetrics metrics(font);
        int longest = 0;
        for (const QString &line : text.split(u'\n'))
            longest = std::max(longest, metrics.horizontalAdvance(line));
        return std::min(longest, QtDialogService::alertLineLimit);
    };
    // These are the object names Qt gives the labels inside a message box. If one isn't found, the
    // box's own font is measured instead, which costs accuracy but nothing else.
    const QLabel *titleLabel = box.findChild<QLabel *>(u"qt_msgbox_label"_s);
    const QLabel *messageLabel = box.findChild<QLabel *>(u"qt_msgbox_informativelabel"_s);
    int textWidth = longestLine(request.title, titleLabel ? titleLabel->font() : box.font());
    if (!request.message.isEmpty())
        textWidth = std::max(textWidth, longestLine(request.message, messageLabel ? messageLabel->font() : box.font()));
    const QMargins margins = grid->contentsMargins();
    int iconColumn = 0;
    if (const QLabel *icon = box.findChild<QLabel *>(u"qt_msgboxex_icon_label"_s)) {
        // A negative spacing from the grid means it has no single value of its own, so the style
        // is asked. The style may answer with a negative number too, hence the max with 0 below.
        const int spacing = grid->horizontalSpacing() >= 0
            ? grid->horizontalSpacing()
            : box.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &box);
        iconColumn = icon->sizeHint().width() + std::max(0, spacing);
    }
    // A few pixels for rounding, so that a line that just fits does not wrap.
    constexpr int slack = 8;
    const int contentWidth = margins.left() + iconColumn + textWidth + margins.right() + slack;
    const int titleBarWidth
        = QFontMetrics(QtDialogService::titleBarFont()).horizontalAdvance(QtDialogService::titleBarText(request.title))
        + QtDialogService::titleBarAllowance;
    int width = std::max(contentWidth, titleBarWidth);
    if (const QScreen *screen = box.screen())
        width = std::min(width, screen->availableGeometry().width() - 2 * slack);
    // The spacer goes into a new row below the existing ones and spans all columns, so it forces
    // the total width without widening one particular column. It has no height, and the grid owns
    // it.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

} // namespace

QFont QtDialogService::titleBarFont()
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    return font;
}

// With the application name "Kelvra", "About Kelvra" stays as it is, while "Export" becomes
// "Export — Kelvra".
QString QtDialogService::titleBarText(const QString &title)
{
    // Qt's own rule (QPlatformWindow::formatWindowTitle). Without a display name of its own the
    // application's name stands in: an alert a little too wide does no harm.
    const QString application = QGuiApplication::applicationDisplayName();
    if (title.isEmpty())
        return application;
    if (application.isEmpty() || title.endsWith(application))
        return title;
    return title + u" — "_s + application;
}

QString QtDialogService::escapedButtonText(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'&', u"&&"_s);
    return escaped;
}

std::unique_ptr<QFileDialog> QtDialogService::makeOpenPanel(QWidget *parent, const OpenPanelRequest &request,
                                                            PanelKind kind)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    // Set first, since addMessage at the end needs the widgets and layout of Qt's own dialog,
    // which a native dialog doesn't have.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setWindowTitle(windowTitleAsWritten(request.title));
    if (!request.prompt.isEmpty())
        dialog->setLabelText(QFileDialog::Accept, request.prompt);
    if (!request.startFolder.isEmpty())
        dialog->setDirectoryUrl(request.startFolder);
    if (kind == PanelKind::folder) {
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        // ReadOnly turns off the dialog's own file operations, creating a folder among them. When
        // picking files it is set regardless of canCreateDirectories.
        dialog->setOption(QFileDialog::ReadOnly, !request.canCreateDirectories);
    } else {
        dialog->setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog->setOption(QFileDialog::ReadOnly);
        if (!request.nameFilters.isEmpty())
            dialog->setNameFilters(request.nameFilters);
    }
    addMessage(*dialog, request.message);
    return dialog;
}

QList<QUrl> QtDialogService::chooseFiles(QWidget *parent, const OpenPanelRequest &request)
{
    std::unique_ptr<QFileDialog> dialog = makeOpenPanel(parent, request, PanelKind::files);
    // An empty optional compares unequal to Accepted, so a destroyed dialog leaves here along with
    // a cancelled one, before the null pointer could be used.
    if (execUnlessDestroyed(dialog) != QDialog::Accepted)
        return {};
    return dialog->selectedUrls();
}

std::optional<QUrl> QtDialogService::chooseFolder(QWidget *parent, const OpenPanelRequest &request)
{
    std::unique_ptr<QFileDialog> dialog = makeOpenPanel(parent, request, PanelKind::folder);
    if (execUnlessDestroyed(dialog) != QDialog::Accepted)
        return std::nullopt;
    const QList<QUrl> urls = dialog->selectedUrls();
    // An accepted dialog without a usable URL counts as cancelled, so a returned folder is never
    // an empty URL.
    if (urls.isEmpty() || urls.first().isEmpty())
        return std::nullopt;
    return urls.first();
}

std::unique_ptr<QMessageBox> QtDialogService::makeAlert(QWidget *parent, const AlertRequest &request)
{
    auto box = std::make_unique<QMessageBox>(parent);
    // With a parent, only that window and its ancestors are blocked; without one there is no
    // window to attach to, so the whole application is.
    box->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    box->setIcon(iconOf(request.style));
    box->setWindowTitle(windowTitleAsWritten(request.title));
    box->setTextFormat(Qt::PlainText);
    box->setText(request.title);
    if (!request.message.isEmpty()) {
        // This must come before the label lookup, because the box creates its informative label
        // only when it is given a non-empty text.
        box->setInformativeText(request.message);
        // QMessageBox guesses the format of its informative text; outside texts (file names,
        // error messages) must never be read as markup.
        if (auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s)) {
            label->setTextFormat(Qt::PlainText);
            label->setText(request.message);
        } else {
            // Without the label its format can't be set, so the text is converted to escaped rich
            // text, which displays the same characters.
            box->setInformativeText(Qt::convertFromPlainText(request.message));
        }
    }
    const QStringList buttons = request.buttons.isEmpty()
        ? QStringList{QCoreApplication::translate("QtDialogService", "OK")}
        : request.buttons;
    QPushButton *cancel = nullptr;
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        // Only the exact text "Cancel" after the first place gets the reject role. The buttons
        // "Delete", "Cancel", "Keep" become accept, reject and action; a "Cancel" in first place
        // stays the accepting default.
        const bool isCancel = buttons[index] == "Cancel"_L1 && index > 0;
        const QMessageBox::ButtonRole role = index == 0 ? QMessageBox::AcceptRole
            : isCancel                                  ? QMessageBox::RejectRole
                                                        : QMessageBox::ActionRole;
        QPushButton *button = box->addButton(escapedButtonText(buttons[index]), role);
        button->setProperty(buttonIndexProperty, static_cast<int>(index));
        if (index == 0)
            box->setDefaultButton(button);
        if (isCancel && cancel == nullptr)
            cancel = button;
    }
    // Escape and closing the window then count as a click on the first such button, so answer()
    // reports its index.
    if (cancel != nullptr)
        box->setEscapeButton(cancel);
    // Comes last because it measures the labels and grid that the calls above have set up.
    reserveAlertWidth(*box, request);
    return box;
}

std::optional<int> QtDialogService::answer(const QMessageBox &box)
{
    const QAbstractButton *clicked = box.clickedButton();
    if (clicked == nullptr)
        return std::nullopt;
    // A clicked button without the property was not added by makeAlert, so it has no index to
    // report.
    const QVariant index = clicked->property(buttonIndexProperty);
    if (!index.isValid())
        return std::nullopt;
    return index.toInt();
}

std::optional<int> QtDialogService::alert(QWidget *parent, const AlertRequest &request)
{
    std::unique_ptr<QMessageBox> box = makeAlert(parent, request);
    // Tests only whether a result exists, not its value, so an exec() result of 0 still goes on to
    // answer(), which looks at the clicked button.
    if (!execUnlessDestroyed(box))
        return std::nullopt;
    return answer(*box);
}

std::unique_ptr<QDialog> QtDialogService::makeTextPrompt(QWidget *parent, const TextPromptRequest &request)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(windowTitleAsWritten(request.title));
    dialog->setWindowModality(parent != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(dialog.get());

    auto *title = new QLabel(dialog.get());
    title->setTextFormat(Qt::PlainText);
    title->setText(request.title);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    if (!request.message.isEmpty()) {
        auto *message = new QLabel(dialog.get());
        message->setTextFormat(Qt::PlainText);
        message->setText(request.message);
        message->setWordWrap(true);
        layout->addWidget(message);
    }

    auto *field = new QLineEdit(dialog.get());
    // textPrompt finds the field by this name after the dialog closes; the two must stay the same.
    field->setObjectName(u"promptField"_s);
    field->setText(request.defaultValue);
    field->setPlaceholderText(request.placeholder);
    field->setMinimumWidth(300);
    layout->addWidget(field);

    auto *buttonBox = new QDialogButtonBox(dialog.get());
    const QStringList buttons = request.buttons.isEmpty()
        ? QStringList{QCoreApplication::translate("QtDialogService", "OK"),
                      QCoreApplication::translate("QtDialogService", "Cancel")}
        : request.buttons;
    for (qsizetype index = 0; index < buttons.size(); ++index) {
        const QDialogButtonBox::ButtonRole role
            = index == 0 ? QDialogButtonBox::AcceptRole : QDialogButtonBox::RejectRole;
        QPushButton *button = buttonBox->addButton(escapedButtonText(buttons[index]), role);
        button->setProperty(buttonIndexProperty, static_cast<int>(index));
        if (index == 0) {
            button->setDefault(true);
            button->setAutoDefault(true);
        } else {
            // An auto-default button would take over as the default once focused. With this off,
            // the first button keeps that role and Return in the field accepts the dialog.
            button->setAutoDefault(false);
        }
    }
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(buttonBox);
    field->setFocus();
    return dialog;
}

std::optional<QString> QtDialogService::textPrompt(QWidget *parent, const TextPromptRequest &request)
{
    std::unique_ptr<QDialog> dialog = makeTextPrompt(parent, request);
    if (execUnlessDestroyed(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Accepting an empty field gives an empty string, which callers can tell from the nullopt of a
    // cancelled prompt.
    return dialog->findChild<QLineEdit *>(u"promptField"_s)->text();
}

} // namespace Tessary
