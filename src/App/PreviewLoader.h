#pragma once

#include "Models/ImportedPhoto.h"
#include "Platform/TaskResult.h"
#include "Platform/WorkerPool.h"

#include <QObject>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>

namespace Tessary {

// Decodes the selected photo again for the live preview (the session's photos carry only their
// small sidebar image) and publishes the result with a loading flag.
//
// Only the decode of the latest request can publish a photo or end the loading state: a decode
// overtaken by a newer load() or by clear() changes nothing when it ends. While a newer decode
// runs, photo stays none and isLoading true, whatever happens to older ones. A decode, once
// started, runs to its end on a thread of the loader's WorkerPool (it has no cancellation points);
// an unwanted result is dropped. Several decodes may run at once when the selection changes
// quickly.
//
// GUI thread only. Destroying the loader waits for nothing: decodes still running end unseen,
// and the completions of their load() calls are never called.
class PreviewLoader : public QObject
{
    Q_OBJECT
    Q_PROPERTY(std::optional<Tessary::ImportedPhoto> photo READ photo NOTIFY photoChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    // Decodes one photo file at preview size; called on a background thread. Throws on failure
    // (ImagePipelineError for the real decode).
    using DecodeOperation = std::function<ImportedPhoto(const QUrl &url)>;
    // The end of one load() call, on the GUI thread: a null pointer when it returned normally,
    // otherwise the decode's error.
    using Completion = std::function<void(std::exception_ptr error)>;

    // `decode` defaults to ImageLoader::load: the upright image at most 1600 px on its longer side,
    // with type, oriented size, metadata and profile name.
    explicit PreviewLoader(DecodeOperation decode = defaultDecodeOperation(), QObject *parent = nullptr);
    ~PreviewLoader() override;

    static DecodeOperation defaultDecodeOperation();

    // The selected photo decoded at preview size; none while loading, when nothing is loaded and
    // after a failed decode.
    const std::optional<ImportedPhoto> &photo() const { return m_photo; }
    // True while the decode of the latest request runs.
    bool isLoading() const { return m_isLoading; }

    // Starts a new request: with none, clear() (and `completion` is called at once with no
    // error). With a photo: isLoading true, photo none, and its file (photo->url) is decoded in
    // the background. When the decode ends, its photo is published only if this is still the
    // latest request and `callerToken` has not been stopped; isLoading ends if this is still the
    // latest request. Then `completion` is called: with the decode's error when it failed and
    // `callerToken` has not been stopped (a superseded caller hears nothing of the failure),
    // otherwise with none.
    void load(const std::optional<ImportedPhoto> &photo, Completion completion = {}, std::stop_token callerToken = {});

    // Forgets the current photo and any decode under way: photo none, isLoading false at once.
    void clear();

signals:
    // Every write, also none over none (photos have no equality).
    void photoChanged(const std::optional<Tessary::ImportedPhoto> &photo);
    // Only when the value changes.
    void isLoadingChanged(bool isLoading);

private:
    void decodeFinished(qint64 generation, TaskResult<ImportedPhoto> decoded, const Completion &completion,
                        const std::stop_token &callerToken);
    void setPhoto(std::optional<ImportedPhoto> photo);
    void setIsLoading(bool isLoading);

    std::optional<ImportedPhoto> m_photo;
    bool m_isLoading = false;
    const DecodeOperation m_decode;
    // Number of the latest request; every load() and clear() increments it.
    qint64 m_generation = 0;
    // Up to one decode per core at once, and two on a single core: a new selection's decode does
    // not wait behind the few it overtook.
    const WorkerPool m_pool{std::max(2, QThread::idealThreadCount())};
};

} // namespace Tessary
