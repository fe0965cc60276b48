#pragma once
// The progress page: the update log and the progress bar on a white panel, and Cancel.
#include <cstdint>
#include <string_view>

#include "ui/pages/page_layout.h"

namespace sfx {

namespace progress_page {
enum Control : int { ContentPanel, Heading, Log, Bar, Separator, Cancel };
}

// Caption is the package's window caption; the bar's range is 0 .. ItemCount.
PageLayout ProgressPageLayout(std::string_view caption, int32_t item_count);

}  // namespace sfx
