/*
 * Imports a logo file into a recipe and takes a logo out again. An import asks for the file
 * through the dialog service, lets the store make an asset of it and writes that asset into the
 * active recipe; a removal clears the recipe's logo. Both edit a copy of the recipe, so the
 * session changes only when applyRecipe is called.
 */
#include "App/Window/LogoFlow.h"

#include "App/PhotoSession.h"
#include "Models/LogoConfiguration.h"
#include "Models/RenderRecipe.h"
#include "Persistence/ManagedLogoStore.h"
#include "Platform/SecurityScopedAccess.h"
#include "Shared/UI/DialogService.h"
#include "Shared/UserFacingError.h"

#include <QWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace Tessary {

LogoFlow::LogoFlow(PhotoSession &session, DialogService &dialogs, QWidget *window)
    : QObject(window)
    , m_session(session)
    , m_dialogs(dialogs)
    , m_window(window)
    , m_startAccess(&SecurityScopedAccess::start)
    , m_stopAccess(&SecurityScopedAccess::stop)
{ }

LogoFlow::~LogoFlow() = default;

QStringList LogoFlow::logoNameFilters()
{
    // The panel matches names regardless of case; the store checks the content anyway.
    return {tr("Logo Images (*.png *.tif *.tiff *.pdf)")};
}

void LogoFlow::setAccessCalls(StartAccess start, StopAccess stop)
{
    // Either function may be empty, as importLogo tests each before calling it.
    m_startAccess = std::move(start);
    m_stopAccess = std::move(stop);
}

void LogoFlow::setManagedDirectory(const std::optional<QUrl> &directory)
{
    m_managedDirectory = directory;
}

QWidget *LogoFlow::dialogParent() const
{
    return m_window ? m_window->window() : nullptr;
}

void LogoFlow::importLogo()
{
    // Settles only the panel's wording; whether a logo is replaced is decided again after the
    // panel.
    const bool replacing = m_session.activeRecipe().logo.has_value();
    OpenPanelRequest request;
    request.title = replacing ? tr("Replace Logo") : tr("Import Logo");
    request.prompt = replacing ? tr("Replace") : tr("Import");
    request.nameFilters = logoNameFilters();
    request.allowsMultipleSelection = false;
    const QList<QUrl> chosen = m_dialogs.chooseFiles(dialogParent(), request);
    if (chosen.isEmpty() || !chosen.first().isLocalFile())
        return;
    const QUrl file = chosen.first();

    // A start that is missing or returns false does not stop the import; it only means that no
    // stop is owed.
    const bool accessing = m_startAccess && m_startAccess(file);
    try {
        const LogoAssetReference asset = ManagedLogoStore::importAsset(file, m_managedDirectory);
        // Read again: the panel ran an event loop, in which the recipe or the selection may have
        // changed.
        RenderRecipe recipe = m_session.activeRecipe();
        if (recipe.logo)
            recipe.logo->asset = asset;
        else
            recipe.logo = LogoConfiguration{.asset = asset};
        m_session.applyRecipe(recipe);
    } catch (...) {
        emit noticeRaised(tr("Couldn’t Import Logo"), UserFacingError::message(std::current_exception()));
    }
    // Reached after success and failure alike, since the catch above lets no exception out.
    if (accessing && m_stopAccess)
        m_stopAccess(file);
}

void LogoFlow::removeLogo()
{
    RenderRecipe recipe = m_session.activeRecipe();
    recipe.logo.reset();
    m_session.applyRecipe(recipe);
}

} // namespace Tessary
