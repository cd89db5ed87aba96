#pragma once

#include "Models/CollisionRule.h"

#include <QHashFunctions>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

namespace Tessary {

// Settles one proposed destination of an export plan against the destinations already handed out
// in the same plan and against the disk. Pure apart from the existence and identity tests it is
// given; any thread.
namespace BatchCollisionResolver {

// The device and inode of an existing file system item (links followed): two paths that differ as
// text can still name one file (letter case on a case-insensitive volume, bind mounts, links).
struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

size_t qHash(const FileIdentity &identity, size_t seed = 0) noexcept;

// What one plan has handed out so far: every destination URL (compared exactly, letter case
// included), and the identity of each handed-out destination that already existed on disk.
struct Reservations
{
    QSet<QUrl> urls;
    QSet<FileIdentity> identities;
};

struct Resolution
{
    // Standardized file URL, unique within the plan.
    QUrl destination;
    // Whether the job may replace the file that existed at `destination` when planning.
    bool replaceExisting = false;
};

using FileExists = std::function<bool(const QUrl &)>;
using FileIdentityOf = std::function<std::optional<FileIdentity>(const QUrl &)>;

// With P the proposed URL standardized: a P already handed out, or naming the same existing file
// as a handed-out destination, is numbered whatever the rule. Otherwise a P with nothing on disk is
// taken as a new file; an existing P is numbered (appendNumber), left out (skip: returns none and
// reserves nothing) or taken with the replace flag (replace). Numbering tries "stem 2.ext",
// "stem 3.ext", ... beside P and takes the first that is neither handed out nor on disk; a
// numbered destination never replaces anything. The result is added to `reserved`.
std::optional<Resolution> destination(const QUrl &proposed, CollisionRule rule, Reservations &reserved,
                                      const FileExists &fileExists, const FileIdentityOf &fileIdentity);

} // namespace BatchCollisionResolver

} // namespace Tessary
