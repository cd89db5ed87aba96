#pragma once

#include <QString>

#include <exception>

namespace Tessary {

// The one wording of any caught error for the user: alerts, the import failure list, the preview
// pane, the preset warning and the export report all show it. Pure; any thread; never throws.
namespace UserFacingError {

// For a LocalizedError: its description, failure reason and recovery suggestion, in that order, each
// trimmed of white space and line breaks; empty parts and parts equal to one already taken are
// dropped; the rest joined by a blank line ("\n\n"). When nothing is left, the generic text "The
// operation couldn’t be completed.".
// For any other std::exception: its what() read as UTF-8 (the generic text when that is empty).
QString message(const std::exception &error);

// The same for an error handed back from a task. A null pointer or an exception of a type not derived
// from std::exception gives the generic text.
QString message(std::exception_ptr error);

} // namespace UserFacingError

} // namespace Tessary
