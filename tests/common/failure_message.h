#pragma once
// The message of the Error an action raises, or "" when it raises none: lets a test compare
// outcomes in one expectation.
#include <string>

#include "base/error.h"

namespace sfx {

template <typename Action>
std::string FailureMessage(Action&& action) {
  try {
    action();
  } catch (const Error& failure) {
    return failure.Message();
  }
  return "";
}

}  // namespace sfx
