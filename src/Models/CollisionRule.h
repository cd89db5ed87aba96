#pragma once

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

// "Append a Number", "Skip Existing", "Replace Existing".
QString storedString(CollisionRule rule);
std::optional<CollisionRule> collisionRuleFromStoredString(const QString &text);

constexpr std::array<CollisionRule, 3> allCollisionRules()
{
    return {CollisionRule::appendNumber, CollisionRule::skip, CollisionRule::replace};
}

size_t qHash(CollisionRule rule, size_t seed = 0) noexcept;

} // namespace Tessary
