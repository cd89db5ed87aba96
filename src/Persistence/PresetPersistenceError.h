#pragma once

#include "Platform/LocalizedError.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Tessary {

// The failures of the preset file's version and of preset names. A plain value: copy freely,
// compare with ==.
class PresetPersistenceError : public LocalizedError
{
    Q_DECLARE_TR_FUNCTIONS(PresetPersistenceError)

public:
    enum class Kind {
        // The file was written by a newer version of the format; it is never replaced.
        unsupportedVersion,
        // A preset name that is empty after trimming.
        invalidName,
    };

    // `version`: the schema version read from the file.
    static PresetPersistenceError unsupportedVersion(qint64 version)
    {
        return PresetPersistenceError(Kind::unsupportedVersion, version);
    }
    static PresetPersistenceError invalidName() { return PresetPersistenceError(Kind::invalidName, 0); }

    Kind kind() const { return m_kind; }
    // The version read, for unsupportedVersion; 0 otherwise.
    qint64 version() const { return m_version; }

    QString errorDescription() const override;
    std::optional<QString> recoverySuggestion() const override;

    friend bool operator==(const PresetPersistenceError &a, const PresetPersistenceError &b)
    {
        return a.m_kind == b.m_kind && a.m_version == b.m_version;
    }

private:
    PresetPersistenceError(Kind kind, qint64 version)
        : m_kind(kind)
        , m_version(version)
    { }

    Kind m_kind;
    qint64 m_version;
};

} // namespace Tessary
