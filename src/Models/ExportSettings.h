#pragma once

#include "Models/ExportFormat.h"

namespace Tessary {

// Output format and quality of exported files. The quality is nominally 0…1 and not clamped
// here: the exporter clamps it and uses it for formats where supportsQuality() holds. No JSON
// form of its own (presets store the two fields separately).
struct ExportSettings
{
    ExportFormat format = ExportFormat::jpeg;
    double quality = 0.9;

    // Numeric equality: 0 equals −0, NaN equals nothing.
    friend bool operator==(const ExportSettings &, const ExportSettings &) = default;
};

size_t qHash(const ExportSettings &settings, size_t seed = 0) noexcept;

} // namespace Tessary
