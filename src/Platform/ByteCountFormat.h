#pragma once

#include <QString>

namespace Tessary {

// A file size in decimal units as file managers show it: "999 bytes", "12 KB", "100.5 MB",
// "2.15 GB". Whole kilobytes, one decimal for megabytes, two from gigabytes on, trailing zeros
// dropped, halves rounded up; "." and no grouping whatever the locale, like every number in the
// system's error texts.
QString formattedByteCount(qint64 bytes);

} // namespace Tessary
