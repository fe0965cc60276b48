#pragma once
// The setup page: shows the package, offers the destination folder (changed only through the
// folder browser) and the backup option, and starts or cancels the update.
#include <cstdint>
#include <memory>
#include <string>

#include "package/update_file.h"
#include "ui/pages/page_builder_win32.h"
#include "ui/pages/web_link_win32.h"
#include "ui/widgets/gdi_objects_win32.h"

namespace sfx {

// Builds the page for Update, shows it, runs it until it is closed and releases it. Returns 1
// when the user started the update with an existing destination folder, having stored the
// folder in Update.DefaultDir and the backup choice (1 ticked, 0 not) in Update.Backup; else
// -1 (Cancel or the window's close command), with Update unchanged. Raises Error when the page
// cannot be built.
int32_t RunSetupPage(TUpdateFile& update);

class SetupPage {
 public:
  // Built and hidden. The destination offered first is ExpandPathMacros of DefaultDir as it
  // stands when DefaultDir is not blank, else the program's folder. A click on a web label
  // that the package gave an address hands the address to OpenWeb.
  explicit SetupPage(TUpdateFile& update, WebOpener open_web = OpenWebAddress);

  void Show();
  void Run();
  // 1 after a successful Start, -1 until then.
  int32_t Result() const { return result_; }

  // The page and its controls (setup_page::Control indices); for tests.
  BuiltPage& Built() { return *built_; }

 private:
  void Browse();
  void Start();

  TUpdateFile& update_;
  // The destination as bytes in the system's code page; the box only shows it.
  std::string destination_;
  Bitmap picture_;
  std::unique_ptr<BuiltPage> built_;
  int32_t result_ = -1;
};

}  // namespace sfx
