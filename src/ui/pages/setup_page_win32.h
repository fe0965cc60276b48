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

// Builds the page for Update, offering Destination, shows it, runs it until it is closed and
// releases it. Returns 1 when the user started the update with an existing destination folder,
// having stored the folder (made absolute) in Destination and the backup choice (1 ticked, 0
// not) in Update.Backup; else -1 (Cancel or the window's close command), with both unchanged.
// Raises Error when the page cannot be built.
int32_t RunSetupPage(TUpdateFile& update, std::wstring& destination);

class SetupPage {
 public:
  // Built and hidden, offering Destination (see InitialDestination). A click on a web label
  // that the package gave an address hands the address to OpenWeb.
  SetupPage(TUpdateFile& update, std::wstring destination, WebOpener open_web = OpenWebAddress);

  void Show();
  void Run();
  // 1 after a successful Start, -1 until then.
  int32_t Result() const { return result_; }
  // The folder offered, or chosen; made absolute by a successful Start.
  const std::wstring& Destination() const { return destination_; }

  // The page and its controls (setup_page::Control indices); for tests.
  BuiltPage& Built() { return *built_; }

 private:
  void Browse();
  void Start();

  TUpdateFile& update_;
  // The box only shows it.
  std::wstring destination_;
  Bitmap picture_;
  std::unique_ptr<BuiltPage> built_;
  int32_t result_ = -1;
};

}  // namespace sfx
