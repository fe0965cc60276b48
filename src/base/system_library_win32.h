#pragma once
// Functions of system DLLs that the installer does not import: found when they are needed, in
// a module the process has anyway (ntdll, kernel32) or in a library loaded for them from the
// system folder only, never from beside the installer.
#include <windows.h>

namespace sfx {

// Module's function Name as a pointer of type Pointer; null when the module lacks it.
template <typename Pointer>
Pointer FunctionOf(HMODULE module, const char* name) {
  return reinterpret_cast<Pointer>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A system DLL loaded from the system folder for as long as the object lives.
class SystemLibrary {
 public:
  explicit SystemLibrary(const wchar_t* name)
      : module_(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {}
  ~SystemLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }
  SystemLibrary(const SystemLibrary&) = delete;
  SystemLibrary& operator=(const SystemLibrary&) = delete;

  // Null when the library or the function is missing.
  template <typename Pointer>
  Pointer Function(const char* name) const {
    return module_ == nullptr ? nullptr : FunctionOf<Pointer>(module_, name);
  }

 private:
  HMODULE module_;
};

}  // namespace sfx
