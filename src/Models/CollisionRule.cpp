#include "Models/CollisionRule.h"

#include <QHashFunctions>

using namespace Qt::StringLiterals;

namespace Tessary {

QString storedString(CollisionRule rule)
{
    switch (rule) {
    case CollisionRule::appendNumber:
        return u"Append a Number"_s;
    case CollisionRule::skip:
        return u"Skip Existing"_s;
    case CollisionRule::replace:
        return u"Replace Existing"_s;
    }
    return {};
}

std::optional<CollisionRule> collisionRuleFromStoredString(const QString &text)
{
    for (CollisionRule rule : allCollisionRules()) {
        if (storedString(rule) == text)
            return rule;
    }
    return std::nullopt;
}

size_t qHash(CollisionRule rule, size_t seed) noexcept
{
    return ::qHash(static_cast<int>(rule), seed);
}

} // namespace Tessary
