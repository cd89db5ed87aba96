#pragma once

// The file names of photos or failures as standard strings, which GoogleTest prints readably.
// Header-only: the photo and failure types live in the product's libraries, which the shared
// support library does not link.

#include "Models/BatchExportFailure.h"
#include "Models/ImportedPhoto.h"

#include <QList>

#include <string>
#include <vector>

namespace Tessary::Test {

inline std::vector<std::string> namesOf(const QList<ImportedPhoto> &photos)
{
    std::vector<std::string> names;
    for (const ImportedPhoto &photo : photos)
        names.push_back(photo.filename().toStdString());
    return names;
}

inline std::vector<std::string> namesOf(const QList<BatchExportFailure> &failures)
{
    std::vector<std::string> names;
    for (const BatchExportFailure &failure : failures)
        names.push_back(failure.filename.toStdString());
    return names;
}

} // namespace Tessary::Test
