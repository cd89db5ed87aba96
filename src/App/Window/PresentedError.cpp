#include "App/Window/PresentedError.h"

#include "Shared/UserFacingError.h"

#include <utility>

namespace Tessary {

PresentedError::PresentedError(QString alertTitle, QString alertMessage)
    : title(std::move(alertTitle))
    , message(std::move(alertMessage))
{ }

PresentedError::PresentedError(QString alertTitle, const std::exception_ptr &error)
    : title(std::move(alertTitle))
    , message(UserFacingError::message(error))
{ }

} // namespace Tessary
