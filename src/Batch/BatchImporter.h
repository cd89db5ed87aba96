#pragma once

#include "Batch/BatchImportResult.h"
#include "Batch/BatchImportScan.h"
#include "Imaging/ImageLoader.h"
#include "Imaging/ImagePipelineError.h"
#include "Models/ImportedPhoto.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <stop_token>

namespace Tessary {

// The first half of every import: finds the photo files under the files and folders the user
// chose or dropped, and loads them, a few at a time, into photos and failure rows. Holds no state.
namespace BatchImporter {

// Finds what to load under `roots`, taken in order:
// - a root that is not a folder (a file, or nothing at all) is a candidate whatever its name: the
//   loader decides from its content, and a missing file becomes a failure row there;
// - a folder is searched recursively. Hidden items (names starting with ".") are skipped and
//   hidden folders not entered; symbolic links to folders are listed like files but never entered,
//   so a link loop cannot hang a scan; a folder is never entered twice in one root's search;
//   unreadable subfolders are skipped silently. No folder counts as a package (this system has
//   no bundles), so every other folder is entered, at any depth. An item whose extension, in any
//   letter case, is jpg, jpeg, png, tif, tiff, heic or heif is a candidate (a folder so named
//   too: the loader refuses it); else an item whose extension the MIME database registers for an
//   image type is unsupported; anything else is ignored.
// Both lists are standardized, deduplicated and sorted (see BatchImportScan). Never fails; reads
// the file system only. Synchronous: call it off the GUI thread; any thread.
// Once `stopToken` is asked to stop, no further folder is read and what was found so far comes
// back at once (the import it served has been given up).
BatchImportScan scan(const QList<QUrl> &roots, std::stop_token stopToken = {});

// Loads one file into a photo, or throws (as a rule an ImagePipelineError). Called on worker
// threads, several at once: it must be safe to run concurrently.
using LoadOperation = std::function<ImportedPhoto(const QUrl &url)>;

// Loads `urls` with `loadPhoto` (by default the loader's 280-pixel sidebar decode), at most
// `maximumConcurrency` at any moment: the first min(count, limit) loads start together, and each
// further one starts only when a running one has finished. A file that fails to load becomes a
// failure row with a new id, the URL's last path component as its file name and
// UserFacingError::message of the error; no exception leaves this function.
// Photos are sorted by filename() and failures by filename, each in natural order with a stable
// sort; names the natural order holds equal keep the order of `urls`, so the result does not
// depend on which load finished first.
// `maximumConcurrency` must not be negative; 0 loads nothing and returns empty lists.
// Blocks the calling thread until every load has finished (call it off the GUI thread; any
// thread); the loads run on a WorkerPool of their own and are not interrupted once started.
// Once `stopToken` is asked to stop, no further load starts: the function returns as soon as the
// running ones have finished, with their outcomes only (the files never started are neither
// photos nor failures).
BatchImportResult load(const QList<QUrl> &urls, int maximumConcurrency,
                       const LoadOperation &loadPhoto = &ImageLoader::loadBatchThumbnail,
                       std::stop_token stopToken = {});

// The unsupportedType error for a file found by scan(), naming its type: the MIME database's
// description, in the current default QLocale, of the type registered for the lower-cased
// extension ("GIF image"); else the extension as written, upper-cased ("XYZ"); else "This file
// type". Reads only the name, never the file. Any thread.
ImagePipelineError unsupportedTypeError(const QUrl &url);

} // namespace BatchImporter

} // namespace Tessary
