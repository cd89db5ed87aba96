/*
 * Converts collision rules to and from their stored strings and hashes them, with each function
 * passing its argument to collisionRuleTable.
 */
#include "Models/CollisionRule.h"

namespace Tessary {

QString storedString(CollisionRule rule)
{
    return collisionRuleTable.storedString(rule);
}

std::optional<CollisionRule> collisionRuleFromStoredString(const QString &text)
{
    return collisionRuleTable.fromStoredString(text);
}

size_t qHash(CollisionRule rule, size_t seed) noexcept
{
    return collisionRuleTable.hash(rule, seed);
}

} // namespace Tessary
