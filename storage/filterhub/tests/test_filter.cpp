/*
 * Implements the test filter as one procedure steered by a single global Script. A message is
 * logged first, then answered from the script if a status is set for it, then handled here, and
 * otherwise passed to DefStorageProc. Data bytes live in the script's stores and not in the
 * descriptor; the private data carries just a serial that finds the store, and the read position.
 */
#include "test_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace fhtest {

Script& script() {
  static Script instance;
  return instance;
}

// Replaces the whole script, so the stores go too and serials start at 1 again.
void reset_script() { script() = Script(); }

std::vector<UINT> Script::messages() const {
  std::vector<UINT> numbers;
  for (const Message& m : log) numbers.push_back(m.message);
  return numbers;
}

namespace {

Store& store_of(Private* p) { return script().stores[p->serial]; }

// Reads at most up to the end of the current strip. With strip ends 10 and 25 and 30 bytes stored,
// strip 1 at offset 5 starts at byte 15; a request for 100 returns 10 bytes with STG_END_OF_STRIP
// and moves on to strip 2, which runs from 25 to 30 and ends with STG_END_OF_IMAGE.
DWORD retrieve(Private* p, DWORD count, uint8_t* buffer, ZERR* status) {
  Store& store = store_of(p);
  size_t start = 0;
  for (uint32_t i = 0; i < p->read_strip && i < store.strip_ends.size(); ++i) start = store.strip_ends[i];
  const bool last = p->read_strip >= store.strip_ends.size();
  const size_t end = last ? store.bytes.size() : store.strip_ends[p->read_strip];
  const size_t at = start + p->read_offset;
  const size_t n = std::min<size_t>(count, end - at);
  std::memcpy(buffer, store.bytes.data() + at, n);
  p->read_offset += static_cast<uint32_t>(n);
  if (at + n == end) {
    *status = last ? STG_END_OF_IMAGE : STG_END_OF_STRIP;
    if (!last) {
      ++p->read_strip;
      p->read_offset = 0;
    }
  }
  return static_cast<DWORD>(n);
}

DWORD store(Private* p, DWORD count, const uint8_t* buffer, ZERR* status) {
  Store& s = store_of(p);
  s.bytes.insert(s.bytes.end(), buffer, buffer + count);
  // The incoming status is the caller's mark for this block, so the end is recorded after the
  // bytes are appended. The last strip gets no entry, which is how retrieve recognises it.
  if (*status == STG_END_OF_STRIP) s.strip_ends.push_back(s.bytes.size());
  if (*status == STG_END_OF_IMAGE) s.finished = true;
  *status = 0;
  return count;
}

}  // namespace

DWORD WINAPI TestStorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  Script& s = script();
  s.log.push_back({data, message, wParam, lParam, status != nullptr ? *status : 0, status != nullptr});
  // Answered ahead of the scripted statuses, so a test changes it through private_size alone.
  if (message == STGMSG_GETDATASIZE) return s.private_size;
  auto scripted = s.status_for.find(message);
  // A scripted message stops here even when its status is 0: it has no other effect and does not
  // reach DefStorageProc.
  if (scripted != s.status_for.end()) {
    if (status != nullptr) *status = scripted->second;
    return 0;
  }
  auto* p = static_cast<Private*>(data);
  const auto id = static_cast<DWORD>(wParam);
  switch (message) {
    case STGMSG_INIT:
      // A test may ask for an area too small for Private, and writing the serial would then
      // overrun it.
      if (s.private_size >= sizeof(Private)) p->serial = s.next_serial++;
      break;
    case STGMSG_DESTROY:
      return s.destroy_result;
    case STGMSG_GETATTR:
      if (id == IMGATTR_FORMATWORD && s.word_answer != 0) return s.word_answer;
      if (auto it = s.own_attrs.find(id); it != s.own_attrs.end()) return it->second;
      break;
    case STGMSG_SETATTR:
      if (id == IMGATTR_FORMATWORD && s.fail_word_set) {
        *status = ZERR_BAD_ID;
        return 0;
      }
      if (auto it = s.own_attrs.find(id); it != s.own_attrs.end()) {
        const DWORD old = it->second;
        it->second = static_cast<DWORD>(lParam);
        return old;
      }
      break;
    case kSerialMessage:
      return p->serial;
    case STGMSG_SEEK:
      p->read_strip = 0;
      p->read_offset = 0;
      return static_cast<DWORD>(lParam);  // the position asked for
    case STGMSG_RETRIEVE:
      return retrieve(p, id, reinterpret_cast<uint8_t*>(lParam), status);
    case STGMSG_STORE:
      return store(p, id, reinterpret_cast<const uint8_t*>(lParam), status);
    case STGMSG_CREATECOMPATIBLE:
    case STGMSG_MOVE: {
      auto* other = reinterpret_cast<Private*>(lParam);
      // The two messages pass their areas in opposite roles: a move has the source in data, a
      // compatible copy has it in lParam. A move also hands over the serial, so the destination
      // reads the source's store, while a copy keeps its own.
      Private* target = message == STGMSG_MOVE ? other : p;
      const Private* from = message == STGMSG_MOVE ? p : other;
      target->moved_from = from->serial;
      if (message == STGMSG_MOVE) target->serial = from->serial;
      return 0;
    }
    default:
      break;
  }
  return DefStorageProc(data, message, wParam, lParam, status);
}

ImageDesc make_image() {
  ZERR status = 1;
  ImageDesc image = CreateImageDesc(TestStorageProc, &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(image, 0u);
  return image;
}

}  // namespace fhtest
