// Message boxes that answer from a script and never wait for a person.

#include <array>
#include <cstdio>
#include <deque>
#include <mutex>

#include "win/error.h"
#include "win/message_box_buttons.h"
#include "win/system.h"
#include "win/testing.h"

namespace {

using zwin::kMessageBoxButtons;

// The one script of the process, with its fields guarded by the mutex. Queued answers are used up
// first to last and go before the policy; the beep fields just record what MessageBeep was given.
struct Script {
  std::mutex mutex;
  std::deque<int> answers;
  ZwinMessageBoxPolicy policy = nullptr;
  void* context = nullptr;
  DWORD beeps = 0;
  UINT last_beep = 0;
};

Script& script() {
  static Script s;
  return s;
}

}  // namespace

extern "C" {

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  UINT set = type & MB_TYPEMASK;
  // Refused before the script is consulted, so an invalid type uses up no queued answer.
  if (set >= kMessageBoxButtons.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (text == nullptr) text = "";
  if (caption == nullptr) caption = "Error";
  Script& s = script();
  ZwinMessageBoxPolicy policy;
  void* context;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.answers.empty()) {
      // Returned as queued, without a check against the buttons of this box.
      int answer = s.answers.front();
      s.answers.pop_front();
      return answer;
    }
    // Copied under one lock so that the policy and its context belong together.
    policy = s.policy;
    context = s.context;
  }
  // Called without the lock so that a policy may itself show a box.
  if (policy != nullptr) return policy(text, caption, type, context);
  const zwin::MessageBoxButtons& buttons = kMessageBoxButtons[set];
  // The default-button field becomes an index: MB_DEFBUTTON2 (0x100) gives 1. An index past the
  // set's buttons, such as 2 in a box with two, falls back to the first button.
  size_t index = (type & MB_DEFMASK) >> 8;
  int answer = buttons.ids[index < static_cast<size_t>(buttons.count) ? index : 0];
  std::fprintf(stderr, "MessageBox [%s] %s -> %d\n", caption, text, answer);
  return answer;
}

BOOL MessageBeep(UINT type) {
  Script& s = script();
  std::lock_guard<std::mutex> lock(s.mutex);
  ++s.beeps;
  s.last_beep = type;
  return TRUE;
}

void zwin_test_message_box_answers(const int* answers, size_t count) {
  Script& s = script();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Appends, so repeated calls extend the queue.
  if (answers != nullptr) s.answers.insert(s.answers.end(), answers, answers + count);
}

void zwin_test_message_box_policy(ZwinMessageBoxPolicy policy, void* context) {
  Script& s = script();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.policy = policy;
  s.context = context;
}

// Reading does not reset the count; last_type may be null.
DWORD zwin_test_message_beeps(UINT* last_type) {
  Script& s = script();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (last_type != nullptr) *last_type = s.last_beep;
  return s.beeps;
}

}  // extern "C"
