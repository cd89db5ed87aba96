#include "Persistence/PresetPersistenceError.h"

using namespace Qt::StringLiterals;

namespace Tessary {

QString PresetPersistenceError::errorDescription() const
{
    switch (m_kind) {
    case Kind::unsupportedVersion:
        return u"These presets were saved by a newer Kelvra format (version "_s + QString::number(m_version) + u")."_s;
    case Kind::invalidName:
        return u"Enter a preset name."_s;
    }
    return QString();
}

std::optional<QString> PresetPersistenceError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::unsupportedVersion:
        return u"Update Kelvra before changing this preset library."_s;
    case Kind::invalidName:
        return u"Use at least one visible character."_s;
    }
    return std::nullopt;
}

} // namespace Tessary
