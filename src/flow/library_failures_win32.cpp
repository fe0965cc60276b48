// The standard library's failure helpers, as the installer has them. The library's own versions
// build their exceptions' texts with a second string implementation and formatted output: about
// 85 KB of a download that every customer makes, for failures that never occur in a sound run.
// These raise what the program's failure handling already expects: a size the library refuses
// is a failed allocation, shown as "Out of memory" either way; a misuse is an Error carrying
// the library's text. Linked into the installer alone (the tests keep the library's), and only
// the helpers it calls: should it come to call another, the linker reports both definitions.
#include <new>

#include "base/error.h"

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_length_error(const char*) { throw bad_alloc(); }
void __throw_logic_error(const char* text) { throw sfx::Error(text); }
void __throw_out_of_range_fmt(const char* format, ...) { throw sfx::Error(format); }

}  // namespace std
