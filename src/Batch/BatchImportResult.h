#pragma once

#include "Models/BatchExportFailure.h"
#include "Models/ImportedPhoto.h"

#include <QList>

namespace Tessary {

// What one batch load produced: the photos that loaded and a failure row for every file that did
// not. Each list is in natural order of file names. A plain value without equality (photos have
// none).
struct BatchImportResult
{
    QList<ImportedPhoto> photos;
    QList<BatchExportFailure> failures;
};

} // namespace Tessary
