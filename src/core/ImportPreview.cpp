#include "core/ImportPreview.h"

#include <utility>

namespace velix::core {

Result<ImportPreview> previewImport(std::string_view bytes, FileFormat format,
                                    const ImportOptions& options, std::size_t maxLines) {
    ImportPreview preview;
    preview.shown.maxLines = maxLines;
    auto read = readImport(bytes, format, options, &preview.shown);
    if (!read)
        return Failure{read.error()};
    preview.import = std::move(read).value();
    return preview;
}

} // namespace velix::core
