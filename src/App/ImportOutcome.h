#pragma once

#include "Models/BatchExportFailure.h"

#include <QList>

namespace Tessary {

// What one call of PhotoSession::importPhotos produced. A plain value.
struct ImportOutcome
{
    // Photos added to the list.
    qint64 added = 0;
    // Files found but not added (failed loads and unsupported image types), in natural file-name
    // order.
    QList<BatchExportFailure> failures;
    // True only when the import found nothing new and nothing failed.
    bool hadNothingNew = false;

    // The outcome of a refused import: nothing added, no failures, hadNothingNew false.
    static ImportOutcome none() { return {}; }

    // `added`, `hadNothingNew` and the failure rows' file names and messages, row by row; the
    // rows' ids are not compared.
    friend bool operator==(const ImportOutcome &a, const ImportOutcome &b);
};

size_t qHash(const ImportOutcome &outcome, size_t seed = 0);

} // namespace Tessary
