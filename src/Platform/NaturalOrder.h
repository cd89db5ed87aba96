#pragma once

#include <QStringView>

class QUrl;

namespace Tessary {

// The natural order of file names, shared by the photo list, import failures, preset names, output
// folders and the folders asked for during an export. The same on every machine and under every
// locale (the C locale included): nothing here consults the system's collation.
//
// Rules, in order:
// - Runs of decimal digits (any script's) compare by numeric value, whatever their length:
//   "Photo 2" < "Photo 10", "IMG_007" == "IMG_7", runs far beyond 64 bits compare exactly.
// - Letter case is ignored (Unicode case folding): "photo" == "PHOTO".
// - Accents and compatibility forms are ignored first ("é" sorts with "e", "ﬁ" with "fi",
//   full-width letters with their plain forms); only between names that are equal by that rule do
//   they decide, the unaccented form first ("resume" < "résumé" < "resumes").
//   Precomposed and decomposed spellings of a name compare equal.
// - Other characters sort by kind, then by code point: white space, then punctuation and symbols,
//   then digit runs, then letters and everything else ("Photo 1" < "Photo-1" < "Photo1" < "PhotoA").
//   Letters without a decomposition ("ø", "ß") sort by code point after the Latin letters.
// - A name that is a prefix of another comes first; the empty name comes before any other.
//
// This is a total preorder: names that differ only in letter case or in leading zeros compare equal,
// so std::stable_sort keeps their previous order. Pure; may run on any thread.

// Negative when a comes first, 0 when the two are equivalent, positive when b comes first.
int naturalCompare(QStringView a, QStringView b);

// Strict weak order for std::stable_sort and the like.
bool naturalLess(QStringView a, QStringView b);

// Compares two URLs by their fully decoded paths as whole strings (folder separators are ordinary
// punctuation), with the natural order above.
int naturalCompareByPath(const QUrl &a, const QUrl &b);
bool naturalLessByPath(const QUrl &a, const QUrl &b);

} // namespace Tessary
