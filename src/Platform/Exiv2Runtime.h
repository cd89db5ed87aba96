#pragma once

namespace Tessary::Exiv2Runtime {

// Prepares exiv2 for use from several threads: enables its HEIF/BMFF support, initialises the XMP
// toolkit with a lock (the toolkit is not thread-safe on its own) and mutes exiv2's log, which
// would otherwise write to stderr. Idempotent and thread-safe; call it before any use of exiv2.
void ensureInitialized();

} // namespace Tessary::Exiv2Runtime
