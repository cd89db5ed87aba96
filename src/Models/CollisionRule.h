#pragma once

#include "Models/EnumerationTable.h"

#include <QString>

#include <array>
#include <optional>

namespace Tessary {

// What the export planner does when a planned file name already exists on disk.
enum class CollisionRule {
    // Choose a free numbered name ("name 2.jpg", "name 3.jpg", ...).
    appendNumber,
    // Leave the photo out of the run and count it as skipped.
    skip,
    // Write over the existing file.
    replace,
};

// The cases in their listed order with their stored strings.
inline constexpr auto collisionRuleTable = enumerationTable<CollisionRule, "CollisionRule">({
    {CollisionRule::appendNumber, QT_TRANSLATE_NOOP("CollisionRule", "Append a Number")},
    {CollisionRule::skip, QT_TRANSLATE_NOOP("CollisionRule", "Skip Existing")},
    {CollisionRule::replace, QT_TRANSLATE_NOOP("CollisionRule", "Replace Existing")},
});

// "Append a Number", "Skip Existing", "Replace Existing".
inline QString storedString(CollisionRule rule)
{
    return collisionRuleTable.storedString(rule);
}

// A picker's label, in the user's language.
inline QString displayName(CollisionRule rule)
{
    return collisionRuleTable.displayName(rule);
}

inline std::optional<CollisionRule> collisionRuleFromStoredString(const QString &text)
{
    return collisionRuleTable.fromStoredString(text);
}

constexpr std::array<CollisionRule, 3> allCollisionRules()
{
    return collisionRuleTable.values();
}

inline size_t qHash(CollisionRule rule, size_t seed = 0) noexcept
{
    return collisionRuleTable.hash(rule, seed);
}

} // namespace Tessary
