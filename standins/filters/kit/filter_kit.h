#pragma once
// The frame of the storage filter stand-ins. A filter is a class derived
// from ImageFilter; one object per descriptor lives behind a pointer in the
// descriptor's private data. storage_proc() turns the messages into calls
// of it and leaves the attributes the descriptor keeps to DefStorageProc.
//
// Every filter answers its constants (152 to 156) even without private data,
// as loaders ask for them before a descriptor exists, and keeps the file
// name (128) itself.

#include <limits.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "bit_reverse.h"
#include "filterhub.h"
#include "ipl/formats.h"
#include "stgfilter.h"

namespace zflt {

// Statuses of the filters beyond the common ones.
inline constexpr ZERR kBadHeader = -14;               // "Bad header found by storage filter"
inline constexpr ZERR kBadPosition = ZERR_BAD_POSITION;
inline constexpr ZERR kReadOnlyAttr = ZERR_READ_ONLY;
inline constexpr ZERR kBadName = ZERR_BAD_FILE_SPEC;
inline constexpr ZERR kUnknownFormat = ZERR_UNKNOWN_FORMAT;
inline constexpr ZERR kBitsUnsupported = ZERR_BAD_BITS;
inline constexpr ZERR kSamplesUnsupported = ZERR_BAD_SAMPLES;
inline constexpr ZERR kBadPage = -162;                // "Invalid page number"
inline constexpr ZERR kCompressionUnsupported = ZERR_UNSUPPORTED_FORMAT;

// Format flags (attribute 144).
inline constexpr DWORD kFlagNegateLines = 0x1;  // decoded lines are inverted: a set bit is white
inline constexpr DWORD kFlagLineOrder = 0x2;    // raw lines: set when the first pixel is in the top bit
inline constexpr DWORD kFlagInvertCoded = 0x4;  // coded bytes are inverted
inline constexpr DWORD kFlagCodedOrder = 0x8;   // coded bytes: set when the first bit is the top bit

inline constexpr const auto& kReversedBits = kBitReversedBytes;

struct Reply {
  DWORD value = 0;
  ZERR status = 0;
};

// The constants a filter answers.
struct FilterInfo {
  DWORD id;              // 152
  DWORD version;         // 153
  const char* extension; // 154, at most 3 characters
  DWORD caps;            // 155
  DWORD writable;        // 156
};

// An attribute the descriptor keeps, through DefStorageProc.
DWORD header_get(void* data, DWORD id, ZERR* status = nullptr);
ZERR header_set(void* data, DWORD id, DWORD value);

// A NUL-terminated string into a caller's buffer of `size` bytes (the status
// in of a get): the length, or -27 with nothing written when it does not
// fit, -32502 without a buffer.
Reply string_reply(const char* text, LPARAM buffer, ZERR size);

// The longest file name a filter takes: a native path, as long as the
// system allows. A Windows name within MAX_PATH maps to a longer native one,
// and the temporary file an image is written to in place of another is
// named longer than that file.
inline constexpr size_t kLongestName = PATH_MAX - 1;

// A file name given as attribute 128: false when the pointer is no readable
// string of at most kLongestName characters. A null pointer gives "".
bool read_name(LPARAM pointer, std::string* name);

class ImageFilter {
 public:
  virtual ~ImageFilter() = default;

  // The filter's defaults, written into a new descriptor.
  virtual void init(void* /*data*/) {}
  virtual ZERR open(void* data) = 0;
  virtual ZERR close(void* data) = 0;
  virtual ZERR create(void* data) = 0;
  // Removes the stored image; by default the named file.
  virtual ZERR remove(void* data);
  virtual DWORD retrieve(void* data, uint8_t* buffer, DWORD count, ZERR* status) = 0;
  virtual DWORD store(void* data, const uint8_t* buffer, DWORD count, ZERR* status) = 0;
  // `position` holds the first value in its high and the second in its low
  // 16 bits; `pitch` is the caller's bytes per line, 0 when it seeks without.
  virtual DWORD seek(void* data, DWORD pitch, DWORD position, ZERR* status) = 0;
  // Attributes the filter answers itself; nullopt leaves them to the
  // descriptor.
  virtual std::optional<Reply> get(void* /*data*/, DWORD /*id*/, LPARAM /*buffer*/, ZERR /*size*/) {
    return std::nullopt;
  }
  virtual std::optional<Reply> set(void* /*data*/, DWORD /*id*/, LPARAM /*value*/) { return std::nullopt; }

  std::string name;  // attribute 128
};

// Each filter class F also has
//   std::unique_ptr<F> closed_copy() const;
// a new, closed filter of the same settings (name and the filter's own
// attributes), for a compatible descriptor and for the source of a move.

// One filter object behind the private data pointer.
template <class F>
F* filter_in(void* data) {
  F* filter = nullptr;
  std::memcpy(&filter, data, sizeof filter);
  return filter;
}

template <class F>
void put_filter(void* data, std::unique_ptr<F> filter) {
  F* raw = filter.release();  // owned by the descriptor until STGMSG_DESTROY
  std::memcpy(data, &raw, sizeof raw);
}

template <class F>
std::unique_ptr<F> take_filter(void* data) {
  std::unique_ptr<F> filter(filter_in<F>(data));
  F* none = nullptr;
  std::memcpy(data, &none, sizeof none);
  return filter;
}

// The messages every filter answers the same way; nullopt for the others.
std::optional<Reply> common_reply(const FilterInfo& info, void* data, UINT message, WPARAM wParam, LPARAM lParam,
                                  ZERR status_in);

// The filter procedure of filter class F.
template <class F>
DWORD storage_proc(const FilterInfo& info, void* data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  const ZERR status_in = status != nullptr ? *status : 0;
  Reply reply;
  try {
    if (message == STGMSG_GETDATASIZE) return sizeof(F*);
    if (auto common = common_reply(info, data, message, wParam, lParam, status_in)) {
      reply = *common;
    } else if (message == STGMSG_INIT) {
      put_filter(data, std::make_unique<F>());
      filter_in<F>(data)->init(data);
    } else if (filter_in<F>(data) == nullptr && message != STGMSG_CREATECOMPATIBLE) {
      reply.status = -17;  // private data the filter never set up
    } else {
      F* filter = filter_in<F>(data);
      const auto id = static_cast<DWORD>(wParam);
      switch (message) {
        case STGMSG_DESTROY:
          take_filter<F>(data);
          break;
        case STGMSG_CREATECOMPATIBLE: {
          // A closed filter of the source's settings.
          F* source = lParam != 0 ? filter_in<F>(reinterpret_cast<void*>(lParam)) : nullptr;
          put_filter(data, source != nullptr ? source->closed_copy() : std::make_unique<F>());
          break;
        }
        case STGMSG_MOVE: {
          // The open image goes to the destination; the source keeps a
          // closed filter of the same settings for its own end.
          void* target = reinterpret_cast<void*>(lParam);
          if (target == nullptr || target == data) break;
          auto left = filter->closed_copy();
          take_filter<F>(target);
          put_filter(target, take_filter<F>(data));
          put_filter(data, std::move(left));
          break;
        }
        case STGMSG_GETATTR:
          if (id == IMGATTR_FILENAME) {
            reply = string_reply(filter->name.c_str(), lParam, status_in);
          } else if (auto own = filter->get(data, id, lParam, status_in)) {
            reply = *own;
          } else {
            reply.status = status_in;
            reply.value = DefStorageProc(data, message, wParam, lParam, &reply.status);
          }
          break;
        case STGMSG_SETATTR:
          if (id == IMGATTR_FILENAME) {
            if (!read_name(lParam, &filter->name)) reply.status = kBadName;
          } else if (auto own = filter->set(data, id, lParam)) {
            reply = *own;
          } else {
            reply.value = DefStorageProc(data, message, wParam, lParam, &reply.status);
          }
          break;
        case STGMSG_OPEN:
          reply.status = filter->open(data);
          break;
        case STGMSG_CLOSE:
          reply.status = filter->close(data);
          break;
        case STGMSG_CREATE:
          reply.status = filter->create(data);
          break;
        case STGMSG_REMOVE:
          reply.status = filter->remove(data);
          break;
        case STGMSG_SEEK:
          reply.value = filter->seek(data, static_cast<DWORD>(wParam), static_cast<DWORD>(lParam), &reply.status);
          break;
        case STGMSG_RETRIEVE:
          if (lParam == 0 && id > 0) {
            reply.status = ZERR_NULL;
          } else {
            reply.value = filter->retrieve(data, reinterpret_cast<uint8_t*>(lParam), id, &reply.status);
          }
          break;
        case STGMSG_STORE:
          reply.status = status_in;
          if (lParam == 0 && id > 0) {
            reply.status = ZERR_NULL;
          } else {
            reply.value = filter->store(data, reinterpret_cast<const uint8_t*>(lParam), id, &reply.status);
          }
          break;
        default:
          reply.status = status_in;
          reply.value = DefStorageProc(data, message, wParam, lParam, &reply.status);
          break;
      }
    }
  } catch (const std::bad_alloc&) {
    reply = {0, ZERR_NO_MEMORY};
  } catch (...) {
    reply = {0, ZERR_GENERAL};
  }
  if (status != nullptr) *status = reply.status;
  return reply.value;
}

}  // namespace zflt
