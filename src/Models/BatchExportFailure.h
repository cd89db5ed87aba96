#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

namespace Tessary {

// One failure row: a planning failure, a failed export job or a file that could not be imported.
// Every row gets a new random id when it is made, so two rows with the same texts are still
// distinct (and unequal); copies keep the id.
struct BatchExportFailure
{
    BatchExportFailure() = default;
    // `filename` is the source file's name (last path component of its URL); `message` the text
    // shown to the user, as a rule UserFacingError::message of the error.
    BatchExportFailure(QString filename, QString message);

    QUuid id = QUuid::createUuid();
    QString filename;
    QString message;

    friend bool operator==(const BatchExportFailure &, const BatchExportFailure &) = default;
};

size_t qHash(const BatchExportFailure &failure, size_t seed = 0);

} // namespace Tessary
