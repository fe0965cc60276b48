#pragma once
// The setup page: the package's picture, product and author, the destination folder with its
// Browse link, the backup option, and Start and Cancel.
#include <string_view>

#include "package/update_file.h"
#include "ui/pages/page_layout.h"

namespace sfx {

namespace setup_page {
enum Control : int {
  ContentPanel, Separator, Picture, Intro, Product, AuthorGroup, AuthorName, AuthorMail, AuthorWeb, Spacer,
  DestinationGroup, DestinationLabel, Destination, Browse, FileCount, Backup, WebLabel, Cancel, Start
};
}

// Destination is the folder the page offers first, in UTF-8.
PageLayout SetupPageLayout(const TUpdateFile& update, std::string_view destination);

}  // namespace sfx
