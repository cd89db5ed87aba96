#pragma once

#include <QString>

namespace Tessary {

// The system's wording of an errno value ("No space left on device"), in the language of the
// locale's messages (LC_MESSAGES, of the calling thread), as strerror words it: every value in
// one language. Empty for 0. Any thread.
QString systemErrorText(int error);

} // namespace Tessary
