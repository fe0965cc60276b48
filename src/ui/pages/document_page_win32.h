#pragma once
// The document page: a licence agreement to accept, or a user guide, shown before the setup
// page.
#include <cstdint>
#include <memory>

#include "ui/pages/document_layout.h"
#include "ui/pages/page_builder_win32.h"
#include "ui/pages/web_link_win32.h"

namespace sfx {

// Builds the page with Texts (PickDocumentPageTexts gives the standard ones), shows it, runs
// it until it is closed and releases it. Returns 0 when the user pressed Next, -1 when the
// page was left with Exit or the window's close command. Next of the licence agreement can be
// pressed only while its accept box is ticked. Raises Error when the page cannot be built.
int32_t ShowDocumentPage(DocumentVariant variant, const DocumentPageTexts& texts);

class DocumentPage {
 public:
  // Built and hidden, its box holding the document in White, shown from its start. A click on
  // a web label that the package gave an address hands the address to OpenWeb.
  DocumentPage(DocumentVariant variant, const DocumentPageTexts& texts, WebOpener open_web = OpenWebAddress);

  void Show();
  void Run();
  // 0 after Next, -1 until then.
  int32_t Result() const { return result_; }

  // The page and its controls; for tests.
  BuiltPage& Built() { return *built_; }
  const DocumentLayout& Layout() const { return layout_; }

 private:
  DocumentLayout layout_;
  std::unique_ptr<BuiltPage> built_;
  int32_t result_ = -1;
};

}  // namespace sfx
