#pragma once

#include "Platform/LocalizedError.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace Tessary {

// The failures of the managed logo store: importing a logo file and loading a managed copy. Each
// kind has a fixed description and recovery suggestion, joined for the user by
// UserFacingError::message. A plain value: copy freely, compare with ==.
class LogoAssetError : public LocalizedError
{
    Q_DECLARE_TR_FUNCTIONS(LogoAssetError)

public:
    enum class Kind {
        fileTooLarge,
        malformed,
        unsupportedType,
        unreasonableDimensions,
        missingManagedAsset,
    };

    // `bytes`: the size of the file that was refused.
    static LogoAssetError fileTooLarge(qint64 bytes) { return LogoAssetError(Kind::fileTooLarge, bytes); }
    static LogoAssetError malformed() { return LogoAssetError(Kind::malformed); }
    static LogoAssetError unsupportedType() { return LogoAssetError(Kind::unsupportedType); }
    static LogoAssetError unreasonableDimensions() { return LogoAssetError(Kind::unreasonableDimensions); }
    static LogoAssetError missingManagedAsset() { return LogoAssetError(Kind::missingManagedAsset); }

    Kind kind() const { return m_kind; }
    // The refused size for fileTooLarge; 0 otherwise.
    qint64 bytes() const { return m_bytes; }

    QString errorDescription() const override;
    std::optional<QString> recoverySuggestion() const override;

    // Same kind and, for fileTooLarge, the same size.
    friend bool operator==(const LogoAssetError &a, const LogoAssetError &b)
    {
        return a.m_kind == b.m_kind && a.m_bytes == b.m_bytes;
    }

private:
    explicit LogoAssetError(Kind kind, qint64 bytes = 0)
        : m_kind(kind)
        , m_bytes(bytes)
    { }

    Kind m_kind;
    qint64 m_bytes;
};

} // namespace Tessary
