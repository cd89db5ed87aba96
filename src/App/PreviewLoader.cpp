/*
 * Runs each decode on a pool thread and brings its result back to the GUI thread, where a
 * generation number decides whether it still counts. load() files the caller's completion and
 * token under that number, and decodeFinished takes them out again. load() and clear() both
 * advance the number, so older decodes end without touching the photo or the flag.
 */
#include "App/PreviewLoader.h"

#include "Imaging/ImageLoader.h"

#include <QPointer>

namespace Tessary {

PreviewLoader::PreviewLoader(DecodeOperation decode, QObject *parent)
    : QObject(parent)
    , m_decode(std::move(decode))
    , m_handOff(this)
{ }

PreviewLoader::~PreviewLoader()
{
    // Decodes still running hand their results to a closed hand-off, which drops them; the pool
    // lets them end on their own.
    m_handOff.close();
}

PreviewLoader::DecodeOperation PreviewLoader::defaultDecodeOperation()
{
    return [](const QUrl &url) { return ImageLoader::load(url); };
}

void PreviewLoader::load(const std::optional<ImportedPhoto> &photo, Completion completion, std::stop_token callerToken)
{
    if (!photo) {
        clear();
        if (completion)
            completion(nullptr);
        return;
    }
    const qint64 generation = ++m_generation;
    // Raised before the old photo goes, and lowered after a new one arrives, so listeners see no
    // idle, empty loader in between.
    setIsLoading(true);
    setPhoto(std::nullopt);
    // The completion stays here, on the GUI thread; the decode carries only its generation.
    m_waiting.insert(generation, Waiting{std::move(completion), std::move(callerToken)});
    m_pool.start(
        [decode = m_decode, url = photo->url, handOff = m_handOff, loader = QPointer<PreviewLoader>(this), generation] {
            std::optional<ImportedPhoto> decoded;
            std::exception_ptr error;
            try {
                decoded = decode(url);
            } catch (...) {
                // Kept as a pointer so the exception can cross to the GUI thread.
                error = std::current_exception();
            }
            handOff.post([loader, generation, decoded = std::move(decoded), error]() mutable {
                if (loader)
                    loader->decodeFinished(generation, std::move(decoded), error);
            });
        });
}

void PreviewLoader::clear()
{
    // The entries in m_waiting stay: their completions are still called when the decodes end.
    ++m_generation;
    setPhoto(std::nullopt);
    setIsLoading(false);
}

void PreviewLoader::decodeFinished(qint64 generation, std::optional<ImportedPhoto> decoded, std::exception_ptr error)
{
    const Waiting waiting = m_waiting.take(generation);
    const bool callerCancelled = waiting.callerToken.stop_requested();
    // After two loads numbered 1 and 2, decode 1 ends with 1 != 2: photo and flag stay as they
    // are, yet its completion runs.
    const bool latest = generation == m_generation;
    const bool succeeded = decoded.has_value();
    if (succeeded && !callerCancelled && latest)
        setPhoto(std::move(decoded));
    if (latest)
        setIsLoading(false);
    // Last: the caller may do anything here, even start the next request.
    if (waiting.completion)
        waiting.completion(succeeded || callerCancelled ? nullptr : error);
}

void PreviewLoader::setPhoto(std::optional<ImportedPhoto> photo)
{
    m_photo = std::move(photo);
    emit photoChanged(m_photo);
}

void PreviewLoader::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    emit isLoadingChanged(isLoading);
}

} // namespace Tessary
