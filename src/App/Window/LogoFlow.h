#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace Tessary {

class DialogService;
class PhotoSession;

// The main window's logo operations, asked for by the inspector's logo card: import a logo file
// into the managed logo store and put it into the active recipe, and take the logo out of the
// active recipe. Both write through the session's active recipe (the selected photo's own recipe
// in the "Selected Photo" scope, else the batch recipe).
//
// Importing runs the open panel ("Import Logo", or "Replace Logo" while the recipe has a logo)
// through the dialog service. A new logo gets the default settings (on, bottom right of the
// image, 18 % wide, paddings 30, fully opaque); a replaced one keeps all six of its settings and
// changes only its asset. A file the store refuses is one of the window's notices, "Couldn’t
// Import Logo", and changes nothing. The store only ever gains files: a replaced or removed
// logo's file stays, for presets and other recipes that refer to it.
//
// Owned by the window; the session and the dialog service must outlive it. GUI thread only.
class LogoFlow : public QObject
{
    Q_OBJECT

public:
    // The access to the chosen file, started before the import and stopped after it (whatever
    // the outcome) when the start succeeded.
    using StartAccess = std::function<bool(const QUrl &)>;
    using StopAccess = std::function<void(const QUrl &)>;

    // `window`: the window's content (the parent of this object); its top-level window is the
    // parent of the panel and alerts.
    LogoFlow(PhotoSession &session, DialogService &dialogs, QWidget *window);
    ~LogoFlow() override;

    LogoFlow(const LogoFlow &) = delete;
    LogoFlow &operator=(const LogoFlow &) = delete;

    void importLogo();
    void removeLogo();

    // The open panel's filters: PNG, TIFF and PDF.
    static QStringList logoNameFilters();

    void setAccessCalls(StartAccess start, StopAccess stop);
    // The store's folder; none (the default) is the store's own folder in the data folder.
    void setManagedDirectory(const std::optional<QUrl> &directory);

signals:
    // One of the flow's notices (a title and a message, for an alert with one "OK" button), for
    // the window to show; the action that raised it has ended.
    void noticeRaised(const QString &title, const QString &message);

private:
    QWidget *dialogParent() const;

    PhotoSession &m_session;
    DialogService &m_dialogs;
    QPointer<QWidget> m_window;
    StartAccess m_startAccess;
    StopAccess m_stopAccess;
    std::optional<QUrl> m_managedDirectory;
};

} // namespace Tessary
