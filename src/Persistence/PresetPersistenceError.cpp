/*
 * Supplies the translated texts of a preset error: one sentence that says what failed, with the
 * version number where there is one, and one that tells the user how to go on.
 */
#include "Persistence/PresetPersistenceError.h"

namespace Tessary {

QString PresetPersistenceError::errorDescription() const
{
    switch (m_kind) {
    case Kind::unsupportedVersion:
        return tr("These presets were saved by a newer Kelvra format (version %1).").arg(QString::number(m_version));
    case Kind::invalidName:
        return tr("Enter a preset name.");
    }
    // Reached only when m_kind holds none of the enumerators.
    return QString();
}

std::optional<QString> PresetPersistenceError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::unsupportedVersion:
        return tr("Update Kelvra before changing this preset library.");
    case Kind::invalidName:
        return tr("Use at least one visible character.");
    }
    return std::nullopt;
}

} // namespace Tessary
