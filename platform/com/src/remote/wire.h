#pragma once
// The bytes of messages between apartments: a writer, and a reader that
// never reads past its data (a short or damaged message only sets its
// failed flag).

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "windows.h"

namespace zwin::com::remote {

enum class Frame : uint32_t {
  call = 1,          // call id, object id, interface id, method, arguments
  reply = 2,         // call id, answer
  release = 3,       // object id, count (no answer)
  class_object = 4,  // call id, class id, interface id: a class object of the server
  release_call = 5,  // call id, object id, count: a release answered once done
};

// Methods of the interfaces carried.
enum class Method : uint32_t {
  query_interface = 1,
  get_ids_of_names = 2,
  invoke = 3,
  create_instance = 4,
  lock_server = 5,
  vtable_call = 6,  // slot, then the slot's parameters as VARIANTs
};

class Writer {
 public:
  template <class T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void text(std::u16string_view s) {
    put<uint32_t>(static_cast<uint32_t>(s.size()));
    bytes_.append(reinterpret_cast<const char*>(s.data()), s.size() * 2);
  }
  std::string& bytes() { return bytes_; }

 private:
  std::string bytes_;
};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  template <class T>
  T get() {
    static_assert(std::is_trivially_copyable_v<T>);
    T value{};
    if (rest_.size() < sizeof value) {
      failed_ = true;
      return value;
    }
    std::memcpy(&value, rest_.data(), sizeof value);
    rest_.remove_prefix(sizeof value);
    return value;
  }
  std::u16string text() {
    const uint32_t n = get<uint32_t>();
    if (failed_ || rest_.size() / 2 < n) {
      failed_ = true;
      return {};
    }
    std::u16string s(n, u'\0');
    std::memcpy(s.data(), rest_.data(), size_t{n} * 2);
    rest_.remove_prefix(size_t{n} * 2);
    return s;
  }
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }

 private:
  std::string_view rest_;
  bool failed_ = false;
};

// The largest message accepted; a longer one ends the connection.
inline constexpr uint32_t kMaxFrame = 64u << 20;

// A frame is its payload's length and its kind (4 bytes each), then the
// payload.
enum class Split { frame, more, bad };

// Takes the first whole frame off the front of `inbox`: `more` when it is
// not all there yet, `bad` when it says it is longer than allowed.
inline Split next_frame(std::string& inbox, uint32_t& kind, std::string& payload) {
  if (inbox.size() < 8) return Split::more;
  uint32_t length;
  std::memcpy(&length, inbox.data(), 4);
  std::memcpy(&kind, inbox.data() + 4, 4);
  if (length > kMaxFrame) return Split::bad;
  if (inbox.size() < 8 + size_t{length}) return Split::more;
  payload.assign(inbox, 8, length);
  inbox.erase(0, 8 + size_t{length});
  return Split::frame;
}

}  // namespace zwin::com::remote
