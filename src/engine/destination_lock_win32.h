#pragma once
// One run per destination: two installers working on the same files at once (two packages, or
// two copies started by two users) could each undo what the other did. The lock is a file of
// ours in the destination, held without sharing for the whole run and removed by the system
// when the run ends, however it ends. Only those who can write the destination can take it.
#include <string>

#include "base/unique_handle_win32.h"

namespace sfx {

class DestinationLock {
 public:
  // Raises "Another installer is updating the folder "<destination>": wait until it has ended,
  // then start this one again" while another run holds it; why it cannot be made otherwise.
  explicit DestinationLock(const std::wstring& destination);

 private:
  UniqueHandle file_;
};

}  // namespace sfx
