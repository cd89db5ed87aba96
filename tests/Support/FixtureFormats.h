#pragma once

// The four photo formats the fixtures write, for tests that run one case per format, and the
// check that a decoded quadrantImage still shows its four colours.

#include "Support/ImageFixtures.h"

#include <QImage>
#include <QString>

#include <string>

namespace Tessary::Test {

enum class FixtureFormat { jpeg, png, tiff, heic };

// "Jpeg", "Png", "Tiff", "Heic": usable in test names.
const char *fixtureFormatName(FixtureFormat format);

// Writes `image` to `path` with the writer of `format`; false when it could not be written.
bool writeFixture(FixtureFormat format, const QString &path, const QImage &image, const FixtureOptions &options = {});

// Expects the colours of quadrantColors well inside each quadrant of `image` (lossy codecs blur
// the edges), within 24 levels a channel; `context` names the case in a failure.
void expectQuadrants(const QImage &image, const std::string &context);

} // namespace Tessary::Test
