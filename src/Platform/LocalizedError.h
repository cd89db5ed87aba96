#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace Tessary {

// Base of every typed error of the system: a description, and optionally a failure reason and a
// recovery suggestion, each already worded for the user. UserFacingError joins them.
class LocalizedError : public std::exception
{
public:
    ~LocalizedError() override = default;

    virtual QString errorDescription() const = 0;
    virtual std::optional<QString> failureReason() const { return std::nullopt; }
    virtual std::optional<QString> recoverySuggestion() const { return std::nullopt; }

    // The description as UTF-8, kept alive by the object.
    const char *what() const noexcept override;

private:
    mutable QByteArray m_what;
};

} // namespace Tessary
