// Message boxes that answer from a script and never wait for a person.

#include <array>
#include <cstdio>
#include <deque>
#include <mutex>

#include "win/error.h"
#include "win/system.h"
#include "win/testing.h"

namespace {

// Ids past `count` are zero padding, so an index must be checked against `count` before it is
// used.
struct Buttons {
  std::array<int, 3> ids;
  size_t count;
};

// Indexed by the button bits of the type.
constexpr std::array<Buttons, 7> kButtons{{
    {{IDOK, 0, 0}, 1},
    {{IDOK, IDCANCEL, 0}, 2},
    {{IDABORT, IDRETRY, IDIGNORE}, 3},
    {{IDYES, IDNO, IDCANCEL}, 3},
    {{IDYES, IDNO, 0}, 2},
    {{IDRETRY, IDCANCEL, 0}, 2},
    {{IDCANCEL, IDTRYAGAIN, IDCONTINUE}, 3},
}};

// One state for the whole process, its fields guarded by `mutex`.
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

// Answers come from the queue first, then the policy, then the box's default button. A queued
// answer is returned as it is, even if the box has no such button.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  UINT set = type & MB_TYPEMASK;
  if (set >= kButtons.size()) {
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
      int answer = s.answers.front();
      s.answers.pop_front();
      return answer;
    }
    // Copied as a pair under the lock, so a policy never runs with another's context.
    policy = s.policy;
    context = s.context;
  }
  // Called without the lock so that a policy may itself show a box.
  if (policy != nullptr) return policy(text, caption, type, context);
  const Buttons& buttons = kButtons[set];
  // MB_YESNO | MB_DEFBUTTON2 gives index 1, so IDNO; an index past the set's last button falls
  // back to the first.
  size_t index = (type & MB_DEFMASK) >> 8;
  int answer = buttons.ids[index < buttons.count ? index : 0];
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

// Appends to answers still queued; each box takes one.
void zwin_test_message_box_answers(const int* answers, size_t count) {
  Script& s = script();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (answers != nullptr) s.answers.insert(s.answers.end(), answers, answers + count);
}

// A call already under way may still use the old context after this returns, so the context must
// outlive it. Null restores the default-button answer.
void zwin_test_message_box_policy(ZwinMessageBoxPolicy policy, void* context) {
  Script& s = script();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.policy = policy;
  s.context = context;
}

// Reading does not reset the count; the last type is 0 before any beep.
DWORD zwin_test_message_beeps(UINT* last_type) {
  Script& s = script();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (last_type != nullptr) *last_type = s.last_beep;
  return s.beeps;
}

}  // extern "C"
