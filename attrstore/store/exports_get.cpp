// The readers: each looks its key up in the store and then in its
// ancestors, and reads the value found as the type it asks for.

#include <cstring>
#include <span>

#include "store/store.h"

namespace {

using zas::Store;
using zas::Value;

// Readers return this when they left every out value alone; the lookup
// result is then returned without writing the confidence.
constexpr ZERR kUntouched = 1;

// The bytes a value holds: its copy for strings and buffers, otherwise the
// bytes of its number (a number is never taken for a pointer).
std::span<const uint8_t> content(const Value& value) {
  // Bytes of these two types live in the copy, so the span stays good only as long as the value is
  // neither changed nor released.
  if (value.type == ZAS_TYPE_STRING || value.type == ZAS_TYPE_BUFFER) return value.bytes;
  // A DWORD with size 4 shows the first four bytes of raw; a size above eight is cut to eight,
  // which keeps the span inside raw.
  size_t n = value.size < sizeof value.raw ? value.size : sizeof value.raw;
  return {reinterpret_cast<const uint8_t*>(&value.raw), n};
}

// Common path of the readers: resolve the token, build the key, look it up, then let read copy the
// value out. A hard error from read is returned with the confidence unwritten; a cut copy still
// delivers the confidence along with ZERR_BUFFER_SMALL.
template <class Read>
ZERR get_value(ZASStore token, LPCSTR group, LPCSTR name, DWORD* confidence, Read read) {
  Store* store = zas::resolve(token);
  if (store == nullptr) return ZERR_BAD_HANDLE;
  return zas::guarded([&]() -> ZERR {
    zas::Key key;
    // Fails on a null or empty group; a null or empty name is accepted and stands for the
    // attribute "Value".
    if (!key.build(group, name)) return ZERR_BAD_PARAM;
    zas::Found found = zas::lookup(*store, key.view());
    if (found.value == nullptr) return ZAS_NOT_FOUND;
    ZERR status = read(*found.value);
    // kUntouched is positive and so passes this test; only negative codes count as errors here.
    if (status < 0 && status != ZERR_BUFFER_SMALL) return status;
    if (status != kUntouched && confidence != nullptr) *confidence = found.value->confidence;
    // A successful read reports where the value was found, ZAS_FOUND or ZAS_FOUND_IN_ANCESTOR, so
    // callers must not compare the result with ZERR_OK.
    return status == ZERR_BUFFER_SMALL ? status : found.result;
  });
}

// The plain readers check their out pointer; the Confidence variants check
// the confidence pointer too.
template <class Out, class Read>
ZERR get_number(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence, bool wants_confidence, Out* out,
                Read read) {
  // A dead store token is reported before a bad pointer, in the same order as get_value would find
  // them.
  if (out == nullptr || (wants_confidence && confidence == nullptr)) {
    return zas::resolve(store) == nullptr ? ZERR_BAD_HANDLE : ZERR_BAD_PARAM;
  }
  // The out pointer is written only from inside the read, so a key that is not found leaves the
  // caller's variable as it was.
  return get_value(store, group, name, confidence, [&](const Value& v) -> ZERR {
    *out = read(v);
    return ZERR_OK;
  });
}

// None of these conversions looks at the value's type: they reinterpret whatever number is there.
DWORD as_dword(const Value& v) { return v.word(); }
// Keeps the low eight bits: 0x1234 reads as 0x34.
BYTE as_byte(const Value& v) { return static_cast<BYTE>(v.word()); }
HANDLE as_handle(const Value& v) { return v.word(); }
// Copies the bit pattern and does not convert: a DWORD 1 read this way gives a tiny denormal, not
// 1.0.
double as_double(const Value& v) {
  double number;
  std::memcpy(&number, &v.raw, sizeof number);
  return number;
}
// For a string set through the setters this counts the NUL, so "abc" gives 4, which is just the
// buffer size get_string needs.
DWORD size_of(const Value& v) { return v.size; }
DWORD type_of(const Value& v) { return v.type; }
DWORD confidence_of(const Value& v) { return v.confidence; }

// Hands out the text up to the first NUL, or all the bytes when there is none, and terminates the
// copy itself. Other types are read as their raw bytes.
ZERR get_string(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence, bool wants_confidence,
                LPSTR buffer, DWORD size) {
  if (buffer == nullptr || (wants_confidence && confidence == nullptr)) {
    return zas::resolve(store) == nullptr ? ZERR_BAD_HANDLE : ZERR_BAD_PARAM;
  }
  return get_value(store, group, name, confidence, [&](const Value& v) -> ZERR {
    // An empty value counts as found, but neither the buffer nor the confidence is written.
    if (v.size == 0) return kUntouched;
    std::span<const uint8_t> bytes = content(v);
    // The search is bounded because buffers and numbers need not contain a NUL.
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes.data()) : bytes.size();
    // Strictly less, to leave room for the NUL: "abc" fits in 4 bytes, while 3 bytes receive "ab"
    // and ZERR_BUFFER_SMALL.
    if (length < size) {
      std::memcpy(buffer, bytes.data(), length);
      buffer[length] = '\0';
      return ZERR_OK;
    }
    // Without this, size - 1 would wrap round to a huge length.
    if (size == 0) return ZERR_BUFFER_SMALL;
    std::memcpy(buffer, bytes.data(), size - 1);
    buffer[size - 1] = '\0';
    return ZERR_BUFFER_SMALL;
  });
}

// size is the capacity on entry and the number of bytes copied on success.
ZERR get_buffer(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence, bool wants_confidence,
                LPVOID buffer, DWORD* size) {
  if (buffer == nullptr || size == nullptr || (wants_confidence && confidence == nullptr)) {
    return zas::resolve(store) == nullptr ? ZERR_BAD_HANDLE : ZERR_BAD_PARAM;
  }
  return get_value(store, group, name, confidence, [&](const Value& v) -> ZERR {
    if (v.size == 0) return kUntouched;
    std::span<const uint8_t> bytes = content(v);
    // Fills what room there is and leaves *size at the capacity; the full length is available from
    // ZAS_GetSettingSize.
    if (*size < bytes.size()) {
      std::memcpy(buffer, bytes.data(), *size);
      return ZERR_BUFFER_SMALL;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    *size = static_cast<DWORD>(bytes.size());
    return ZERR_OK;
  });
}

// The held store with a reference for the caller; a number that names no
// live store is handed out as it is.
ZASStore take_store(const Value& v) {
  // Runs only after the pointers are checked and the key is found, so a failed call leaves no
  // reference behind. The caller gives this one back with ZAS_Release.
  if (Store* held = zas::resolve(v.word())) zas::add_refs(*held, 1);
  return v.word();
}

}  // namespace

// The confidence is itself the value read here, so the separate confidence pointer is null and
// get_value writes nothing twice.
ZERR WINAPI ZAS_GetConfidence(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence) {
  return get_number(store, group, name, nullptr, false, confidence, confidence_of);
}

// Type, size and content stay as they are; only the confidence changes.
ZERR WINAPI ZAS_SetConfidence(ZASStore store, LPCSTR group, LPCSTR name, DWORD confidence) {
  return zas::with_own_value(store, group, name, [&](Store&, auto it) -> ZERR {
    it->second.confidence = confidence;
    return ZERR_OK;
  });
}

ZERR WINAPI ZAS_GetSettingDword(ZASStore store, LPCSTR group, LPCSTR name, DWORD* value) {
  return get_number(store, group, name, nullptr, false, value, as_dword);
}
ZERR WINAPI ZAS_GetSettingConfidenceDword(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                          DWORD* value) {
  return get_number(store, group, name, confidence, true, value, as_dword);
}

ZERR WINAPI ZAS_GetSettingByte(ZASStore store, LPCSTR group, LPCSTR name, BYTE* value) {
  return get_number(store, group, name, nullptr, false, value, as_byte);
}
ZERR WINAPI ZAS_GetSettingConfidenceByte(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                         BYTE* value) {
  return get_number(store, group, name, confidence, true, value, as_byte);
}

ZERR WINAPI ZAS_GetSettingDouble(ZASStore store, LPCSTR group, LPCSTR name, double* value) {
  return get_number(store, group, name, nullptr, false, value, as_double);
}
ZERR WINAPI ZAS_GetSettingConfidenceDouble(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                           double* value) {
  return get_number(store, group, name, confidence, true, value, as_double);
}

ZERR WINAPI ZAS_GetSettingString(ZASStore store, LPCSTR group, LPCSTR name, LPSTR buffer, DWORD size) {
  return get_string(store, group, name, nullptr, false, buffer, size);
}
ZERR WINAPI ZAS_GetSettingConfidenceString(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                           LPSTR buffer, DWORD size) {
  return get_string(store, group, name, confidence, true, buffer, size);
}

ZERR WINAPI ZAS_GetSettingBuffer(ZASStore store, LPCSTR group, LPCSTR name, LPVOID buffer, DWORD* size) {
  return get_buffer(store, group, name, nullptr, false, buffer, size);
}
ZERR WINAPI ZAS_GetSettingConfidenceBuffer(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                           LPVOID buffer, DWORD* size) {
  return get_buffer(store, group, name, confidence, true, buffer, size);
}

// The caller gets the handle number only. Ownership stays with the value, so replacing it with a
// different image deletes the descriptor.
ZERR WINAPI ZAS_GetSettingImage(ZASStore store, LPCSTR group, LPCSTR name, ImageDesc* image) {
  return get_number(store, group, name, nullptr, false, image, as_handle);
}
ZERR WINAPI ZAS_GetSettingConfidenceImage(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                          ImageDesc* image) {
  return get_number(store, group, name, confidence, true, image, as_handle);
}

ZERR WINAPI ZAS_GetSettingAttrStore(ZASStore store, LPCSTR group, LPCSTR name, ZASStore* value) {
  return get_number(store, group, name, nullptr, false, value, take_store);
}
ZERR WINAPI ZAS_GetSettingConfidenceAttrStore(ZASStore store, LPCSTR group, LPCSTR name, DWORD* confidence,
                                              ZASStore* value) {
  // Cleared before any check, so a failed call leaves 0 and not a stale token; the plain variant
  // leaves the variable alone.
  if (value != nullptr) *value = 0;
  return get_number(store, group, name, confidence, true, value, take_store);
}

ZERR WINAPI ZAS_GetSettingSize(ZASStore store, LPCSTR group, LPCSTR name, DWORD* size) {
  return get_number(store, group, name, nullptr, false, size, size_of);
}
ZERR WINAPI ZAS_GetSettingType(ZASStore store, LPCSTR group, LPCSTR name, DWORD* type) {
  return get_number(store, group, name, nullptr, false, type, type_of);
}
