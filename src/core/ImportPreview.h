#pragma once
// The import preview's content: the rows an import of a file takes with the
// given options, with every count of what it skips, and the file's first
// lines as it splits them. It is the import itself (readImport with the same
// options), so that what the preview shows is what the grid gets; the lines
// are only gathered on the way.
#include "core/ImportOptions.h"
#include "core/Interchange.h"
#include "core/Result.h"

#include <cstddef>
#include <string_view>

namespace velix::core {

// The lines a preview shows: enough to see what the columns hold, few enough
// that a grid of them draws at once.
inline constexpr std::size_t PreviewMaxLines = 100;

struct ImportPreview {
    // What taking the preview gives: the rows and the account of the rest.
    Import import;
    // The first lines, and the columns' names.
    PreviewLines shown;
};

Result<ImportPreview> previewImport(std::string_view bytes, FileFormat format,
                                    const ImportOptions& options,
                                    std::size_t maxLines = PreviewMaxLines);

} // namespace velix::core
