#pragma once
// The document page in its two variants: a licence agreement that must be accepted with a
// check box before Next can be pressed, and a user guide.
#include <optional>
#include <string>
#include <string_view>

#include "ui/pages/page_layout.h"
#include "ui/pages/web_label.h"

namespace sfx {

enum class DocumentVariant { LicenseAgreement, UserGuide };

// Interface texts; the document is the package's, shown as it is (untrimmed).
struct DocumentPageTexts {
  std::string Caption;
  std::string Heading;
  std::string DocumentText;
  std::string AcceptText;  // licence agreement only
  WebLabel Web;
  std::string NextText;
  std::string ExitText;
};

// The variant's texts, picked in the interface language now, around Document and the
// package's web label.
DocumentPageTexts PickDocumentPageTexts(DocumentVariant variant, std::string_view document,
                                        WebLabel web = DefaultWebLabel());

struct DocumentLayout {
  PageLayout Page;
  int Document = 0;           // the rich text box, filled by the page
  std::optional<int> Accept;  // licence agreement only
  int Exit = 0;
  int Next = 0;
  int Web = 0;
};

DocumentLayout DocumentPageLayout(DocumentVariant variant, const DocumentPageTexts& texts);

}  // namespace sfx
