#pragma once

#include <QHashFunctions>
#include <QList>
#include <QUrl>

namespace Tessary {

// What a folder scan found under the import roots. Both lists hold standardized file URLs (no "."
// or ".." parts), free of duplicates, in natural order of their full paths. A plain value.
struct BatchImportScan
{
    // Files to hand to the loader: roots that are not folders, and files inside folders whose
    // extension names a photo type.
    QList<QUrl> candidates;
    // Image files inside folders of a type the system cannot take.
    QList<QUrl> unsupported;

    friend bool operator==(const BatchImportScan &, const BatchImportScan &) = default;
};

size_t qHash(const BatchImportScan &scan, size_t seed = 0);

} // namespace Tessary
