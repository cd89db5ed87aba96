#pragma once

#include "Models/ExportSettings.h"
#include "Models/ImportedPhoto.h"
#include "Models/LogoConfiguration.h"
#include "Models/RenderRecipe.h"
#include "Platform/FileSystemCalls.h"
#include "Platform/ImageDestination.h"
#include "Platform/ImageFileFormat.h"
#include "Platform/PixelImage.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <stop_token>

namespace Tessary {

// Writes one framed copy of one photo: decoded at full resolution, drawn at scale 1 by the same
// drawing as the preview, encoded into a staged file in the destination's folder (StagedFile:
// unnamed where the volume allows, so even a killed process leaves nothing) and given its final
// name in one step once its data are on the device. The source photo is never written over, an
// existing file only when the job allows it; whatever happens, no staged file outlives the call,
// and the destination either receives a complete file or is left as it was.
//
// Stateless: calls run on background threads, several at once (never on the GUI thread: a call
// decodes, draws and encodes a whole photo).
namespace ImageExporter {

// The logo of a recipe, decoded for drawing; nullopt when there is none or it is switched off.
// Checks `stopToken` before it decodes. Throws LogoAssetError or CancellationError.
using LogoLoad = std::function<std::optional<PixelImage>(const std::optional<LogoConfiguration> &configuration,
                                                         std::stop_token stopToken)>;
// Encodes an image into the open staged file, writing through `calls` (the descriptor form of
// ImageDestination::write's contract).
using Encode = std::function<void(const PixelImage &image, int descriptor, ImageFileFormat format,
                                  const ImageEncodingOptions &options, const FileSystemCalls &calls)>;

// The real logo load: the managed logo store in its own folder.
std::optional<PixelImage> loadStoredLogo(const std::optional<LogoConfiguration> &configuration,
                                         std::stop_token stopToken);

// The operations an export calls, each starting as the real one; tests put fakes in their place.
struct Operations
{
    LogoLoad loadLogo = &loadStoredLogo;
    Encode encode
        = [](const PixelImage &image, int descriptor, ImageFileFormat format, const ImageEncodingOptions &options,
             const FileSystemCalls &calls) { ImageDestination::write(image, descriptor, format, options, calls); };
    // Creating, writing, flushing, placing and removing the staged file.
    FileSystemCalls fileSystem;
    // A JPEG of an upright JPEG photo of at least this many pixels is decoded, drawn and encoded
    // in one pass of bands (ImageRenderer::renderStreamed), the top of the file encoded and
    // written while the bottom still decodes; `encode` is not called then. Smaller photos gain
    // nothing from it.
    qint64 streamFromPixels = 4'000'000;
};

// Writes the framed `photo` (its url, pixelSize and metadata are used) with `recipe` as a file of
// `settings.format` at `destination` (a local file URL). The quality, clamped to 0…1, applies to
// JPEG and HEIC only. The file carries orientation 1, the drawing's output profile and, of the
// photo's metadata, only make, model, artist, copyright and capture date, each when known.
//
// In this order, the first failure ending the call:
// 1. CancellationError when `stopToken` is already stopped.
// 2. ImagePipelineError destinationIsSource when the destination names the source photo: the
//    paths compared with "." and ".." removed and symbolic links resolved (a destination that
//    does not exist yet through its nearest existing folder), and, when the destination exists,
//    device and inode compared too (a differently cased name on a volume that ignores case, a
//    hard link). Also when replacing is allowed. outputWriteFailed with an empty format name when
//    the destination is not a local file.
// 3. destinationExists when replacing is not allowed and an item is at the destination (a final
//    symbolic link followed).
// 4. encodingFailed with the format's name ("JPEG", "PNG", "TIFF", "HEIC") when the staged file
//    cannot be created (a folder that is missing or cannot be written), so that such a job fails
//    at once. Just before, staged files that an earlier process left in that folder are removed
//    (StagedFile::removeStale). Nothing has been decoded up to here.
// 5. The full-resolution decode's ImagePipelineError, unchanged.
// 6. The logo load's LogoAssetError or CancellationError (a missing logo file fails the job).
// 7. The drawing's errors: fullResolutionMismatch when the decode does not measure
//    photo.pixelSize, CancellationError at its checks, invalidRenderRecipe,
//    unreasonableOutputDimensions, renderingFailed.
// 8. encodingFailed with the format's name when the image cannot be encoded or written (a full
//    disk, the file size limit).
// 9. destinationExists when, replacing not allowed, an item appeared at the destination meanwhile;
//    outputWriteFailed with the format's name when flushing the data or the move fails otherwise
//    (also a folder at the destination while replacing), or when the folder cannot be flushed
//    after the move (the file is then in place, but might not survive a power loss).
// encodingFailed and outputWriteFailed carry the system's reason when a system call failed (the
// staged file's creation, a write, the flush, the move, the folder's flush): SystemErrorText of
// its errno value, e.g. "Read-only file system" or "No space left on device".
// Decoding, encoding and placing are not interrupted: once past the drawing's last check, a
// stopped call still writes its file and returns normally.
void exportImage(const ImportedPhoto &photo, const RenderRecipe &recipe, const ExportSettings &settings,
                 const QUrl &destination, bool replaceExisting, std::stop_token stopToken = {},
                 const Operations &operations = {});

} // namespace ImageExporter

} // namespace Tessary
