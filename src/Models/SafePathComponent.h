#pragma once

#include <QString>

namespace Tessary {

// The one rule set for names the system builds or accepts for files and folders. Pure functions,
// safe on any thread.
namespace SafePathComponent {

// Longest name, in UTF-8 bytes, counted without an extension.
inline constexpr qsizetype maximumNameBytes = 180;

// "/", ":", "\" and every code point of Unicode general category Cc or Cf (C0 and C1 controls,
// soft hyphen, zero-width joiner, bidirectional marks, ...).
bool isForbiddenCharacter(char32_t codePoint);

// Whether a typed folder name may be used as the subfolder beside each source. Checked on the
// name trimmed of blanks (white space and line breaks): not empty, neither "." nor "..", at most
// maximumNameBytes of UTF-8 and free of forbidden characters. Blanks at the ends do not make a
// name invalid; callers use the trimmed name.
bool isValid(const QString &name);

} // namespace SafePathComponent

} // namespace Tessary
