#include "App/PreviewLoader.h"

#include "Imaging/ImageLoader.h"

namespace Tessary {

PreviewLoader::PreviewLoader(DecodeOperation decode, QObject *parent)
    : QObject(parent)
    , m_decode(std::move(decode))
{ }

// Decodes still running end on their own; their results, and the completions waiting for them,
// go with the loader.
PreviewLoader::~PreviewLoader() = default;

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
    setIsLoading(true);
    setPhoto(std::nullopt);
    // The completion stays on the GUI thread with the result's hand-back; the decode carries only
    // the photo's URL.
    m_pool.start(
        this, [decode = m_decode, url = photo->url](std::stop_token) { return decode(url); },
        [this, generation, completion = std::move(completion),
         callerToken = std::move(callerToken)](TaskResult<ImportedPhoto> decoded) {
            decodeFinished(generation, std::move(decoded), completion, callerToken);
        });
}

void PreviewLoader::clear()
{
    // The entries in m_waiting stay: their completions are still called when the decodes end.
    ++m_generation;
    setPhoto(std::nullopt);
    setIsLoading(false);
}

void PreviewLoader::decodeFinished(qint64 generation, TaskResult<ImportedPhoto> decoded, const Completion &completion,
                                   const std::stop_token &callerToken)
{
    const bool callerCancelled = callerToken.stop_requested();
    const bool latest = generation == m_generation;
    const bool succeeded = decoded.value.has_value();
    if (succeeded && !callerCancelled && latest)
        setPhoto(std::move(decoded.value));
    if (latest)
        setIsLoading(false);
    // Last: the caller may do anything here, even start the next request.
    if (completion)
        completion(succeeded || callerCancelled ? nullptr : decoded.error);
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
