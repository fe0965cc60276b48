#pragma once
// A callable passed down a call and used only while the call lasts: two pointers, no copy of
// the callable and no allocation. std::function, which owns a copy, costs the installer a
// manager and a copy per kind of callable; this costs one small function per kind. Never keep
// one beyond the call that got it, and never make one from a callable that dies first.
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace sfx {

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
 public:
  // Nothing to call: only where the callee asks whether there is something.
  FunctionRef(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)

  // An empty std::function gives nothing to call, too.
  template <typename Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
             std::is_invocable_r_v<Result, Callable&, Args...>)
  FunctionRef(Callable&& callable) noexcept  // NOLINT(google-explicit-constructor)
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(callable)))),
        call_([](void* object, Args... args) -> Result {
          return (*static_cast<std::remove_reference_t<Callable>*>(object))(std::forward<Args>(args)...);
        }) {
    if constexpr (std::is_constructible_v<bool, Callable&>) {
      if (!static_cast<bool>(callable)) call_ = nullptr;
    }
  }

  Result operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }
  explicit operator bool() const { return call_ != nullptr; }

 private:
  void* object_ = nullptr;
  Result (*call_)(void*, Args...) = nullptr;
};

}  // namespace sfx
