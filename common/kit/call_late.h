#pragma once
// A call through a function pointer looked up at run time (an export of a
// library loaded by name): a null pointer, a function that could not be
// had, does nothing and gives the value-initialised result.

#include <type_traits>
#include <utility>

namespace zv {

// `fn` called with the arguments, or the value-initialised result when it
// is null.
template <class Fn, class... Args>
auto call_late(Fn fn, Args&&... args) {
  using Result = std::invoke_result_t<Fn, Args...>;
  if (fn != nullptr) return fn(std::forward<Args>(args)...);
  if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace zv
