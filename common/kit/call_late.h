#pragma once
// Calls through function pointers looked up at run time (exports of a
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

// Defines `name` in the enclosing namespace: a call of the export of that
// name of `library` (any object whose proc(name) gives the export or null),
// typed as the library's header declares ::name (only the declaration is
// used: nothing links against the library). The export is looked up once,
// on the first call.
#define ZV_LATE_CALL(library, name)                                                                             \
  inline decltype(&::name) name##_bound() {                                                                     \
    static const auto fn = reinterpret_cast<decltype(&::name)>(reinterpret_cast<void*>((library).proc(#name))); \
    return fn;                                                                                                  \
  }                                                                                                             \
  template <class... Args>                                                                                      \
  inline auto name(Args&&... args) {                                                                            \
    return ::zv::call_late(name##_bound(), std::forward<Args>(args)...);                                        \
  }
