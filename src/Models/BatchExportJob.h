#pragma once

#include "Models/ExportSettings.h"
#include "Models/ImportedPhoto.h"
#include "Models/RenderRecipe.h"

#include <QUrl>

namespace Tessary {

// One photo to write, as the export planner made it. A plain value, safe to hand to a background
// job.
struct BatchExportJob
{
    // The source photo, with its URL, oriented pixel size and metadata.
    ImportedPhoto photo;
    // The framing to apply, already resolved for the recipe scope.
    RenderRecipe recipe;
    // Output format and quality, the same for every job of a run.
    ExportSettings settings;
    // The final file: a standardized local file URL, unique within the run.
    QUrl destination;
    // Whether the file may replace a file that existed at `destination` when the run was planned.
    bool replaceExisting = false;
};

} // namespace Tessary
