#pragma once

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <optional>

namespace Tessary {

// The facts about a photo that a caption can show, as finished display texts (numbers already
// written in the user's locale by MetadataExtractor). A plain value: every field may be changed.
struct PhotoMetadata
{
    QString filename; // last path component of the photo file, extension included
    std::optional<QDateTime> captureDate = std::nullopt; // an absolute instant
    std::optional<QString> cameraMake = std::nullopt;
    std::optional<QString> cameraModel = std::nullopt;
    std::optional<QString> lens = std::nullopt;
    std::optional<QString> focalLength = std::nullopt;
    std::optional<QString> aperture = std::nullopt;
    std::optional<QString> shutterSpeed = std::nullopt;
    std::optional<QString> iso = std::nullopt;
    std::optional<QString> exposureCompensation = std::nullopt;
    std::optional<QString> artist = std::nullopt;
    std::optional<QString> copyright = std::nullopt;
    std::optional<QString> title = std::nullopt;
    std::optional<QString> caption = std::nullopt;

    // Make and model, each trimmed, empty ones and exact repeats dropped, joined with one blank
    // ("Canon" + "Canon EOS R5" stays "Canon Canon EOS R5"; "SONY " + "SONY" gives "SONY").
    // Absent when nothing is left.
    std::optional<QString> camera() const;

    // The Gregorian year of captureDate in the current time zone, in plain digits ("2024").
    std::optional<QString> captureYear() const;

    friend bool operator==(const PhotoMetadata &, const PhotoMetadata &) = default;
};

size_t qHash(const PhotoMetadata &metadata, size_t seed = 0);

} // namespace Tessary
