/*
 * Fills in the alert's texts; the id comes from the member's own initializer, so both constructors
 * give each new value a fresh one.
 */
#include "App/Window/PresentedError.h"

#include "Shared/UserFacingError.h"

#include <utility>

namespace Tessary {

PresentedError::PresentedError(QString alertTitle, QString alertMessage, bool failure)
    : title(std::move(alertTitle))
    , message(std::move(alertMessage))
    , reportsFailure(failure)
{ }

// reportsFailure is left at its default, true.
PresentedError::PresentedError(QString alertTitle, const std::exception_ptr &error)
    : title(std::move(alertTitle))
    , message(UserFacingError::message(error))
{ }

} // namespace Tessary
