#pragma once

#include "Models/LogoAssetReference.h"
#include "Models/LogoConfiguration.h"
#include "Persistence/LogoImageDecoder.h"
#include "Platform/PixelImage.h"

#include <QUrl>

#include <optional>
#include <stop_token>

namespace Tessary::ManagedLogoStore {

// The program's own copies of imported logos: the folder "Logos" in the data folder, one file per
// import named by a new upper-case UUID and the extension of its content ("png", "tiff" or
// "pdf"). Files are only ever added: the store never deletes or overwrites one; only the hidden
// part-made copies that imports killed mid-way left behind go, at the next import. Recipes refer
// to a copy through a LogoAssetReference, which stays valid whatever happens to the file the user
// picked.
//
// Limits: a file to import holds at most 100,000,000 bytes; a logo measures 1…20,000 pixels a
// side and at most 100,000,000 pixels (checked before decoding whenever the file states its size).
//
// Every operation takes an optional managed folder that replaces the default one (tests pass
// theirs; the system's callers pass none), and decodes PDF pages within a render budget (see
// LogoImageDecoder::pdfRenderBudget; tests pass a smaller one): a page that renders past it is
// malformed, so a hostile file neither holds the window at import nor stalls each later load.

// The largest size of a logo file to import, in bytes.
inline constexpr qint64 maximumFileSize = 100'000'000;
// The longer side of the import's trial decode and of the logo decoded for drawing.
inline constexpr qint64 importTrialDimension = 2000;
inline constexpr qint64 drawingDimension = 4000;

// Checks the file (a regular file within the size limit, a PNG, TIFF or PDF by content, decodable
// within the limits), copies it into the managed folder under a new name (the folder is created
// when missing; hidden copies that earlier imports left when their process died are removed
// from it) and returns the reference: the UUID of the name, the source's file name without
// its extension as display name, and the copy's file name.
// Throws LogoAssetError; FileOperationError when the source cannot be inspected, the folder
// cannot be made or the copy fails (a failed copy leaves no file, but may leave the new folder).
// Main thread (inside the window's access to the chosen file).
LogoAssetReference importAsset(const QUrl &source, const std::optional<QUrl> &managedDirectory = std::nullopt,
                               std::chrono::milliseconds pdfBudget = LogoImageDecoder::pdfRenderBudget);

// No logo, or a switched-off one: nullopt, without touching the disk. Otherwise load() of its
// asset at drawingDimension.
std::optional<PixelImage> loadIfEnabled(const std::optional<LogoConfiguration> &configuration,
                                        const std::optional<QUrl> &managedDirectory = std::nullopt,
                                        std::stop_token stopToken = {},
                                        std::chrono::milliseconds pdfBudget = LogoImageDecoder::pdfRenderBudget);

// The managed copy decoded with its orientation applied, its longer side at most
// clamp(maximumDimension, 1, 20,000) pixels (see LogoImageDecoder for PDF pages and colour).
//
// A file name that is not one plain name inside the folder ("", ".", "..", anything with a "/"),
// or a copy that no longer exists, gives missingManagedAsset; this check comes before the cache,
// so a cached logo whose file has gone is not returned. Otherwise a decode kept in the
// process-wide cache (keyed by the file's path and the requested maximum; the four most recently
// inserted entries) is returned. Only then is `stopToken` checked (CancellationError) and the
// file decoded; failures are not cached.
// Throws LogoAssetError or CancellationError. Any thread; decodes run outside the cache's lock.
PixelImage load(const LogoAssetReference &reference, qint64 maximumDimension,
                const std::optional<QUrl> &managedDirectory = std::nullopt, std::stop_token stopToken = {},
                std::chrono::milliseconds pdfBudget = LogoImageDecoder::pdfRenderBudget);

} // namespace Tessary::ManagedLogoStore
