// The installer's entry: selects English, finds its own folder, loads the package that it
// carries in its own resources, reports a package that cannot be read, applies the
// package's language and hands over to the page flow.
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <memory>

#include "base/byte_reader.h"
#include "base/cp1251.h"
#include "base/error.h"
#include "base/language.h"
#include "base/program_folder_win32.h"
#include "flow/page_flow_win32.h"
#include "package/package_resource_win32.h"
#include "package/update_file.h"
#include "ui/application_win32.h"
#include "ui/message_box_win32.h"

using sfx::operator""_cp1251;

// The library's default reaction to an exception that nothing caught prints its demangled
// type name to the console, which links a demangler and a printf into the installer. A GUI
// program has no console: end the process as that handler does in the end.
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace {

// An installer is typically started from a downloads folder, which may hold planted DLLs:
// every DLL loaded from here on comes from the system folder only. The DLLs that the image
// imports are bound by the loader before any code runs; the image's load configuration
// (load_config_win32.cpp) asks the loader to take those from the system folder too.
void RestrictDllSearchToSystemFolder() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  auto set_default = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (set_default != nullptr) set_default(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

[[noreturn]] void FailLoading(const std::string& message) {
  sfx::ShowMessageBox(sfx::PickText("Исключение: "_cp1251, "Exception: ") + message,
                      sfx::PickText("Ошибка"_cp1251, "Error"), sfx::kErrorBoxStyle);
  ExitProcess(1);
}

std::unique_ptr<sfx::TUpdateFile> LoadPackage() {
  try {
    // The resource stays mapped with the image for the whole run: the items' data is read
    // there, never copied.
    sfx::ByteReader stream(sfx::ModuleRcData(GetModuleHandleA(nullptr), sfx::kPackageResourceName));
    auto update = std::make_unique<sfx::TUpdateFile>();
    update->LoadFromStream(stream);
    return update;
  } catch (const std::exception& failure) {
    // The description is gone by now: a failure for want of memory has its memory back for
    // the box.
    FailLoading(sfx::MessageOf(failure));
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // First of all: creating a window can load DLLs (input methods, themes), and nothing of the
  // kind may happen before the search is restricted. So no static object of the program
  // creates a window or loads a DLL, and the interface module starts only here.
  RestrictDllSearchToSystemFolder();
  // The application object that owns every page and the empty interface-text registry; they
  // shut down when the entry returns normally.
  const sfx::UiModule ui_module;
  sfx::SetInterfaceLanguage(sfx::kEnglish);
  sfx::DetermineProgramFolder();
  std::unique_ptr<sfx::TUpdateFile> update = LoadPackage();
  sfx::SetInterfaceLanguage(update->Language);
  unsigned exit_code = sfx::kExitNormal;
  try {
    exit_code = sfx::RunPageFlow(*update);
  } catch (const std::exception& failure) {
    // A page that could not be built before the run: the user learns why, as with a package
    // that cannot be read.
    FailLoading(sfx::MessageOf(failure));
  }
  update.reset();
  return static_cast<int>(exit_code);
}
