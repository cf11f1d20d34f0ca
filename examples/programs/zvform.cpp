// zvform: a script host for ActiveX controls. It runs a script against a
// form of the control container, as a program's form code would, and prints
// every event with its arguments and every error with its number and text.
//
//   zvform [--display] SCRIPT
//
// With --display the form shows on the X display (DISPLAY) while the script
// runs, titled "zvform"; without a display to open it exits with status 1.
//
// Script lines (a '#' line is a comment):
//   create NAME PROGID [LEFT TOP WIDTH HEIGHT]   site a new control
//   mode design|run                              switch the form's mode
//   set NAME.PROP VALUE                          put a property
//   setref NAME.PROP CONTROL|Nothing             put a control (or none) into an
//                                                object property, by reference
//   let NAME.PROP CONTROL                        put a control into a value
//                                                property, which takes the
//                                                control's default value
//   get NAME.PROP                                print a property
//   call NAME.METHOD [ARG ...]                   call a method, print its result
//   on NAME.EVENT[#FROM-TO] LINE                 run LINE at each (or the
//                                                FROM-th to TO-th) firing;
//                                                {n} in LINE is the firing's
//                                                number
//   arg N VALUE                                  (in a handler) set the event's
//                                                N-th by-reference argument
//   expect NAME.PROP VALUE                       compare a property's value
//   expect-error ID LINE                         run LINE, which must raise ID
//   pump MS [NAME.EVENT]                         run the message loop, at
//                                                most MS (until the event
//                                                fires, when named)
//   type "TEXT"                                  type the characters into the
//                                                window with the focus ("\n"
//                                                presses Enter)
//   where NAME                                   print the control's place on
//                                                the screen: "NAME at X Y W H"
//   picture FILE                                 save the form as a PNG
//   save FILE | load FILE                        the form as text
//   remove NAME                                  remove a control
//   run PROGRAM [ARG ...]                        run a program and wait for
//                                                it (a bare name is looked for
//                                                beside zvform); a failure is
//                                                an error of the line
//   board-load "FILE"                            load the simulated board with
//                                                the board command script FILE
//                                                (a file of this machine), as
//                                                an installation does before
//                                                any control uses it
// Values are written as in form files: 12, -3, 2.5, True, False, "text".
// SCRIPT, and a file a load or board-load line names, is checked before it
// is read (zvcli::read_input): one that cannot be read is named with what
// is wrong with it and ends the run with 1.
// Exit status: 0, 1 when an expect failed or a file cannot be read, 2 for a
// line the host cannot run (a picture or form that cannot be written is
// one: its file is named with the reason, and nothing of it is left
// half-written).

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command_line.h"
#include "win/file_replacement.h"
#include "win/ui/automation.h"
#include "win/ui/display.h"
#include "windows.h"
#include "zv/container/form.h"
#include "zrq310.h"

namespace {

using zv::container::Form;
using zv::container::Value;

constexpr int kMaxDepth = 16;

// The words of a line; a quoted text is one word, quotes and escapes kept.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    size_t start = i;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      i = std::min(i + 1, line.size());
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The rest of a line after its first `words` words.
std::string rest_after(const std::string& line, size_t words) {
  size_t i = 0;
  for (size_t w = 0; w < words; ++w) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
  }
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  return line.substr(i);
}

std::string text_of(const VARIANT& v) {
  VARIANT value = v;
  if ((v.vt & VT_BYREF) != 0) {
    VariantInit(&value);
    if (FAILED(VariantCopyInd(&value, &v))) return "?";
  }
  Value out;
  std::string text = zv::container::value_of(value, out) ? zv::container::value_to_text(out) : "?";
  if ((v.vt & VT_BYREF) != 0) VariantClear(&value);
  return text;
}

struct Failure {
  std::string message;
};

// A script line the host cannot run (status 2), or one that names a file
// that cannot be read (status 1): the script stops there.
struct BadLine {
  std::string message;
  int status = zvcli::kBadUsage;
};

// The script, and the form files its load lines read: a few hundred lines.
constexpr zvcli::InputKind kScriptFile{"a zvform script", uint64_t{4} << 20};
constexpr zvcli::InputKind kFormFile{"a form file", uint64_t{4} << 20};

// The bytes of a file a script line names, checked first; a file that
// cannot be read stops the script.
std::string file_of_line(const std::string& name, const zvcli::InputKind& kind) {
  std::string native, bytes;
  const std::string wrong = zvcli::input_fault(name.c_str(), kind, &native, &bytes);
  if (!wrong.empty()) throw BadLine{wrong, 1};
  return bytes;
}

struct Handler {
  std::string control;
  std::string event;
  int from = 1;
  int to = 0x7FFFFFFF;
  std::string line;
};

class Script {
 public:
  explicit Script(Form& form) : form_(form) {
    form_.on_event([this](const zv::container::Event& e) { on_event(e); });
  }
  int status() const { return status_; }
  // A handler's line the host could not run (the script stops after the
  // line that fired the event), and the status it ends with.
  const std::string& bad() const { return bad_.message; }
  int bad_status() const { return bad_.status; }

  void run(const std::string& line, int depth = 0) {
    if (depth > kMaxDepth) throw BadLine{"handlers nest too deep"};
    const std::vector<std::string> w = split(line);
    if (w.empty() || w[0][0] == '#') return;
    const std::string& verb = w[0];
    if (verb == "create") return create(w);
    if (verb == "mode") return mode(w);
    if (verb == "set") return set(w);
    if (verb == "setref") return setref(w);
    if (verb == "let") return let(w);
    if (verb == "get") return get(w);
    if (verb == "call") return call(w);
    if (verb == "on") return on(w, line);
    if (verb == "arg") return arg(w);
    if (verb == "expect") return expect(w);
    if (verb == "expect-error") return expect_error(w, line, depth);
    if (verb == "pump") return pump(w);
    if (verb == "picture") return picture(w);
    if (verb == "type") return type_text(w);
    if (verb == "where") return where(w);
    if (verb == "save") return save(w);
    if (verb == "load") return load(w);
    if (verb == "remove") return remove(w);
    if (verb == "run") return run_program(w);
    if (verb == "board-load") return board_load(w);
    throw BadLine{"unknown command " + verb};
  }

  // Runs a line, printing an error it raises instead of stopping.
  void run_reporting(const std::string& line, int depth = 0) {
    try {
      run(line, depth);
    } catch (const Failure& f) {
      std::printf("%s\n", f.message.c_str());
    }
  }

 private:
  static void need(const std::vector<std::string>& w, size_t n, const char* usage) {
    if (w.size() != n) throw BadLine{std::string("usage: ") + usage};
  }

  static std::pair<std::string, std::string> member(const std::string& word) {
    const size_t dot = word.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.size()) throw BadLine{"expected NAME.MEMBER: " + word};
    return {word.substr(0, dot), word.substr(dot + 1)};
  }

  static Value value(const std::string& word) {
    std::optional<Value> v = zv::container::value_from_text(word);
    if (!v) throw BadLine{"bad value: " + word};
    return *v;
  }

  // Invokes a member of a control through its extended control.
  VARIANT invoke(const std::string& control, const std::string& name, WORD flags, std::vector<VARIANT> args) {
    IDispatch* d = form_.extended(control);
    if (d == nullptr) {
      for (VARIANT& a : args) VariantClear(&a);
      throw Failure{"error: no control " + control};
    }
    std::u16string wide = zwin::ansi_to_wide(name);
    LPOLESTR names[1] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = d->GetIDsOfNames(IID_NULL, names, 1, 0x0800, &id);
    std::reverse(args.begin(), args.end());
    DISPID put = DISPID_PROPERTYPUT;
    const bool is_put = flags == DISPATCH_PROPERTYPUT || flags == DISPATCH_PROPERTYPUTREF;
    DISPPARAMS params{args.empty() ? nullptr : args.data(), is_put ? &put : nullptr, static_cast<UINT>(args.size()),
                      is_put ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO error{};
    if (SUCCEEDED(hr)) hr = d->Invoke(id, IID_NULL, 0x0800, flags, &params, is_put ? nullptr : &result, &error, nullptr);
    d->Release();
    for (VARIANT& a : args) VariantClear(&a);
    if (hr == DISP_E_EXCEPTION) {
      const std::string text = zwin::com::ansi_from_bstr(error.bstrDescription);
      SysFreeString(error.bstrDescription);
      SysFreeString(error.bstrSource);
      SysFreeString(error.bstrHelpFile);
      // A control's run-time error by its number, any other by its scode.
      last_error_ = (static_cast<DWORD>(error.scode) & 0xFFFF0000u) == 0x800A0000u ? static_cast<LONG>(error.scode & 0xFFFF)
                                                                                  : static_cast<LONG>(error.scode);
      throw Failure{"error " + std::to_string(last_error_) + ": " + text};
    }
    if (FAILED(hr)) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
      last_error_ = hr;
      throw Failure{std::string("error ") + code + ": " + control + "." + name};
    }
    return result;
  }

  void create(const std::vector<std::string>& w) {
    if (w.size() != 3 && w.size() != 7) throw BadLine{"usage: create NAME PROGID [LEFT TOP WIDTH HEIGHT]"};
    RECT r{10, 10, 38, 38};
    if (w.size() == 7) {
      LONG c[4];
      for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        const long v = std::strtol(w[3 + i].c_str(), &end, 10);
        if (end == w[3 + i].c_str() || *end != '\0' || v < 0 || v > 32767)
          throw BadLine{"a coordinate is not a whole number from 0 to 32767: " + w[3 + i]};
        c[i] = static_cast<LONG>(v);
      }
      r = RECT{c[0], c[1], c[0] + c[2], c[1] + c[3]};
    }
    const HRESULT hr = form_.create(w[1], w[2], r);
    if (FAILED(hr)) {
      char code[16];
      std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
      throw Failure{"error " + std::string(code) + ": cannot create " + w[1] + " (" + w[2] + ")"};
    }
  }

  void mode(const std::vector<std::string>& w) {
    need(w, 2, "mode design|run");
    if (w[1] != "design" && w[1] != "run") throw BadLine{"usage: mode design|run"};
    form_.set_user_mode(w[1] == "run");
  }

  void set(const std::vector<std::string>& w) {
    need(w, 3, "set NAME.PROP VALUE");
    auto [control, prop] = member(w[1]);
    invoke(control, prop, DISPATCH_PROPERTYPUT, {zv::container::variant_of(value(w[2]))});
  }

  void setref(const std::vector<std::string>& w) {
    need(w, 3, "setref NAME.PROP CONTROL|Nothing");
    put_control(w[1], w[2], DISPATCH_PROPERTYPUTREF);
  }

  void let(const std::vector<std::string>& w) {
    need(w, 3, "let NAME.PROP CONTROL");
    if (w[2] == "Nothing") throw Failure{"error: let needs a control"};
    put_control(w[1], w[2], DISPATCH_PROPERTYPUT);
  }

  void put_control(const std::string& target, const std::string& name, WORD flags) {
    auto [control, prop] = member(target);
    VARIANT object;
    object.vt = VT_DISPATCH;
    object.pdispVal = nullptr;
    if (name != "Nothing") {
      object.pdispVal = form_.control(name);
      if (object.pdispVal == nullptr) throw Failure{"error: no control " + name};
    }
    invoke(control, prop, flags, {object});
  }

  std::string read(const std::string& word) {
    auto [control, prop] = member(word);
    VARIANT v = invoke(control, prop, DISPATCH_PROPERTYGET, {});
    std::string text = text_of(v);
    VariantClear(&v);
    return text;
  }

  void get(const std::vector<std::string>& w) {
    need(w, 2, "get NAME.PROP");
    std::printf("%s = %s\n", w[1].c_str(), read(w[1]).c_str());
  }

  // An object property by reference, as "Set NAME.PROP = OTHER" does.
  // Runs a program with its arguments (no shell) and waits for it.
  void run_program(const std::vector<std::string>& w) {
    if (w.size() < 2) throw BadLine{"usage: run PROGRAM [ARG ...]"};
    std::vector<std::string> words;
    for (size_t i = 1; i < w.size(); ++i) {
      // A quoted word is a text value, as in form files.
      std::optional<Value> v = w[i].front() == '"' ? zv::container::value_from_text(w[i]) : std::nullopt;
      words.push_back(v && std::holds_alternative<std::string>(*v) ? std::get<std::string>(*v) : w[i]);
    }
    if (words[0].find('/') == std::string::npos) words[0] = program_folder() + "/" + words[0];
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
      throw Failure{"error: cannot run " + words[0]};
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw Failure{"error: " + words[0] + " ended with status " + std::to_string(WEXITSTATUS(status))};
  }

  static std::string program_folder() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string self(path, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/'));
  }

  void call(const std::vector<std::string>& w) {
    if (w.size() < 2) throw BadLine{"usage: call NAME.METHOD [ARG ...]"};
    auto [control, method] = member(w[1]);
    std::vector<VARIANT> args;
    for (size_t i = 2; i < w.size(); ++i) args.push_back(zv::container::variant_of(value(w[i])));
    VARIANT r = invoke(control, method, DISPATCH_METHOD, std::move(args));
    if (r.vt != VT_EMPTY) std::printf("%s -> %s\n", w[1].c_str(), text_of(r).c_str());
    VariantClear(&r);
  }

  void on(const std::vector<std::string>& w, const std::string& line) {
    if (w.size() < 3) throw BadLine{"usage: on NAME.EVENT[#FROM-TO] LINE"};
    std::string target = w[1];
    Handler h;
    if (const size_t hash = target.find('#'); hash != std::string::npos) {
      const std::string range = target.substr(hash + 1);
      target = target.substr(0, hash);
      int from = 0, to = 0;
      char dash = 0;
      std::istringstream in(range);
      if (!(in >> from) || from < 1) throw BadLine{"bad range: " + range};
      to = from;
      if (in >> dash) {
        if (dash != '-' || !(in >> to) || to < from) throw BadLine{"bad range: " + range};
      }
      h.from = from;
      h.to = to;
    }
    auto [control, event] = member(target);
    h.control = control;
    h.event = event;
    h.line = rest_after(line, 2);
    handlers_.push_back(h);
  }

  void arg(const std::vector<std::string>& w) {
    need(w, 3, "arg N VALUE");
    if (current_ == nullptr) throw BadLine{"arg outside a handler"};
    const long n = std::strtol(w[1].c_str(), nullptr, 10);
    if (n < 1 || static_cast<size_t>(n) > current_->args.size()) throw BadLine{"no argument " + w[1]};
    VARIANT& a = current_->args[n - 1];
    if ((a.vt & VT_BYREF) == 0) throw BadLine{"argument " + w[1] + " is not by reference"};
    VARIANT v = zv::container::variant_of(value(w[2]));
    VARIANT as;
    VariantInit(&as);
    const VARTYPE base = a.vt & ~VT_BYREF;
    if (FAILED(VariantChangeType(&as, &v, 0, base))) {
      VariantClear(&v);
      throw Failure{"error: argument " + w[1] + " does not take " + w[2]};
    }
    VariantClear(&v);
    switch (base) {
      case VT_I2: *a.piVal = as.iVal; break;
      case VT_I4: *a.plVal = as.lVal; break;
      case VT_BOOL: *a.pboolVal = as.boolVal; break;
      case VT_BSTR:
        SysFreeString(*a.pbstrVal);
        *a.pbstrVal = as.bstrVal;
        as.vt = VT_EMPTY;
        break;
      default: break;
    }
    VariantClear(&as);
  }

  void expect(const std::vector<std::string>& w) {
    need(w, 3, "expect NAME.PROP VALUE");
    const std::string wanted = zv::container::value_to_text(value(w[2]));
    std::string got;
    try {
      got = read(w[1]);
    } catch (const Failure& f) {
      got = f.message;
    }
    if (got == wanted) return;
    std::printf("expect failed: %s is %s, not %s\n", w[1].c_str(), got.c_str(), wanted.c_str());
    status_ = 1;
  }

  void expect_error(const std::vector<std::string>& w, const std::string& line, int depth) {
    if (w.size() < 3) throw BadLine{"usage: expect-error ID LINE"};
    const LONG wanted = std::strtol(w[1].c_str(), nullptr, 10);
    last_error_ = 0;
    try {
      run(rest_after(line, 2), depth + 1);
    } catch (const Failure& f) {
      std::printf("%s\n", f.message.c_str());
      if (last_error_ == wanted) return;
    }
    std::printf("expect failed: no error %ld\n", static_cast<long>(wanted));
    status_ = 1;
  }

  void pump(const std::vector<std::string>& w) {
    if (w.size() != 2 && w.size() != 3) throw BadLine{"usage: pump MS [NAME.EVENT]"};
    const DWORD ms = static_cast<DWORD>(std::strtoul(w[1].c_str(), nullptr, 10));
    const DWORD start = GetTickCount();
    const std::string awaited = w.size() > 2 ? w[2] : "";
    const int before = awaited.empty() ? 0 : fired_[awaited];
    const auto done = [&] { return !awaited.empty() && fired_[awaited] != before; };
    // A timer of our own wakes the loop when nothing else comes.
    const UINT_PTR timer = SetTimer(form_.window(), 0x5A, ms > 0 ? std::min<DWORD>(ms, 50) : 1, nullptr);
    MSG msg;
    // As a program's loop: keys typed become characters for the controls.
    while (GetTickCount() - start < ms && !done() && GetMessageA(&msg, 0, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    KillTimer(form_.window(), timer);
  }

  void type_text(const std::vector<std::string>& w) {
    need(w, 2, "type \"TEXT\"");
    const Value text = value(w[1]);
    if (!std::holds_alternative<std::string>(text)) throw BadLine{"type takes a quoted text"};
    HWND focus = GetFocus();
    if (focus == 0) throw Failure{"error: no window has the focus"};
    zwin::automation::type(focus, std::get<std::string>(text));
  }

  void where(const std::vector<std::string>& w) {
    need(w, 2, "where NAME");
    RECT r{};
    if (!form_.rect_of(w[1], &r)) throw Failure{"error: no control " + w[1]};
    POINT corner{r.left, r.top};
    ClientToScreen(form_.window(), &corner);
    std::printf("%s at %ld %ld %ld %ld\n", w[1].c_str(), static_cast<long>(corner.x), static_cast<long>(corner.y),
                static_cast<long>(r.right - r.left), static_cast<long>(r.bottom - r.top));
    std::fflush(stdout);
  }

  // A file the script names that cannot be written ends the script: the
  // line cannot be run.
  void picture(const std::vector<std::string>& w) {
    need(w, 2, "picture FILE");
    if (!form_.save_png(w[1])) throw BadLine{zvcli::unwritten(w[1])};
    // On a display, what the picture holds is on the screen too before the
    // script goes on.
    if (zwin_display_active()) zwin_display_sync();
  }

  void save(const std::vector<std::string>& w) {
    need(w, 2, "save FILE");
    if (!zwin::WriteFileReplacing(w[1].c_str(), form_.save_text())) throw BadLine{zvcli::unwritten(w[1])};
  }

  void load(const std::vector<std::string>& w) {
    need(w, 2, "load FILE");
    const std::string text = file_of_line(w[1], kFormFile);
    std::string error;
    if (FAILED(form_.load_text(text, &error))) throw Failure{"error: " + w[1] + ": " + error};
  }

  void remove(const std::vector<std::string>& w) {
    need(w, 2, "remove NAME");
    if (!form_.remove(w[1])) throw Failure{"error: no control " + w[1]};
  }

  // The board's load runs on a session of its own, closed again: the
  // controls then open the loaded board on theirs. FILE is a Windows path
  // of the installation (C:\\ZIVRA\\...) or a file of this machine.
  void board_load(const std::vector<std::string>& w) {
    need(w, 2, "board-load \"FILE\"");
    const Value file = value(w[1]);
    if (!std::holds_alternative<std::string>(file)) throw BadLine{"board-load takes a quoted file name"};
    const std::string& name = std::get<std::string>(file);
    const std::string script = file_of_line(name, zvcli::kBoardScript);
    HANDLE session = 0;
    if (ZERR status = ZVOpen(&session)) throw Failure{"error: board-load: no session (" + std::to_string(status) + ")"};
    char failed[80] = {};
    const ZERR status = ZVBoardLoad(session, nullptr, 0, script.c_str(), static_cast<DWORD>(script.size() + 1),
                                    failed, sizeof failed);
    ZVClose(session);
    if (status != 0) throw Failure{"error " + std::to_string(status) + ": board-load: the line \"" + failed + "\" failed"};
    std::printf("board-load %s\n", name.c_str());
  }

  void on_event(const zv::container::Event& e) {
    std::string args;
    for (const VARIANT& a : e.args) args += (args.empty() ? "" : ", ") + text_of(a);
    std::printf("event %s.%s(%s)\n", e.control.c_str(), e.name.c_str(), args.c_str());
    std::fflush(stdout);  // seen at once by whoever watches a pumping script
    const int n = ++fired_[e.control + "." + e.name];
    const zv::container::Event* outer = current_;
    current_ = &e;
    for (const Handler& h : std::vector<Handler>(handlers_)) {
      if (h.control != e.control || h.event != e.name || n < h.from || n > h.to) continue;
      std::string line = h.line;
      for (size_t at = line.find("{n}"); at != std::string::npos; at = line.find("{n}", at))
        line.replace(at, 3, std::to_string(n));
      try {
        run_reporting(line, ++depth_);
      } catch (const BadLine& b) {
        if (bad_.message.empty()) bad_ = b;
      }
      --depth_;
    }
    current_ = outer;
  }

  Form& form_;
  std::vector<Handler> handlers_;
  std::map<std::string, int> fired_;
  const zv::container::Event* current_ = nullptr;
  int depth_ = 0;
  LONG last_error_ = 0;
  int status_ = 0;
  BadLine bad_;
};

constexpr zvcli::Usage kUsage{
    "zvform",
    "zvform [--display] SCRIPT\n"
    "Runs a script against a form of the control container, as a program's form code\n"
    "would, and prints every event with its arguments and every error.\n"
    "  --display  show the form on the X display ($DISPLAY) while the script runs\n"
    "  SCRIPT     a file of script lines ('#' starts a comment):\n"
    "    create NAME PROGID [LEFT TOP WIDTH HEIGHT]  site a new control\n"
    "    mode design|run                            switch the form's mode\n"
    "    set NAME.PROP VALUE | get NAME.PROP        put or print a property\n"
    "    setref NAME.PROP CONTROL|Nothing           put a control into an object property\n"
    "    call NAME.METHOD [ARG ...]                 call a method, print its result\n"
    "    on NAME.EVENT[#FROM-TO] LINE               run LINE when the event fires\n"
    "    arg N VALUE                                (in a handler) set by-reference argument N\n"
    "    expect NAME.PROP VALUE                     compare a property's value\n"
    "    expect-error ID LINE                       run LINE, which must raise ID\n"
    "    pump MS [NAME.EVENT]                       run the message loop\n"
    "    type \"TEXT\"                                type into the window with the focus\n"
    "    where NAME                                 print the control's place on the screen\n"
    "    picture FILE | save FILE | load FILE       the form as a PNG, or as text\n"
    "    remove NAME                                remove a control\n"
    "    run PROGRAM [ARG ...]                      run a program beside zvform and wait for it\n"
    "    board-load \"FILE\"                         load the simulated board with a script\n"
    "  Values are written as in form files: 12, -3, 2.5, True, False, \"text\".\n"
    "Exit status 0, 1 when an expect failed, a file named cannot be read or the\n"
    "display cannot be opened, 2 for a wrong argument or a line the host cannot run."};

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  const bool display = argc == 3 && std::string(argv[1]) == "--display";
  if (argc > 1 && argv[1][0] == '-' && std::string(argv[1]) != "--display") {
    return zvcli::bad_usage(kUsage, std::string("unknown option ") + argv[1]);
  }
  if (argc != 2 && !display) return zvcli::bad_usage(kUsage, "one SCRIPT is needed");
  const char* path = argv[argc - 1];
  std::string text;
  if (!zvcli::read_input(kUsage, path, kScriptFile, &text)) return 1;
  if (display && !zwin_display_open(nullptr)) return 1;  // the display layer has said why, in one line
  if (FAILED(CoInitialize(nullptr))) return 2;
  int status = 0;
  {
    Form form(400, 300);
    SetWindowTextA(form.window(), "zvform");
    Script script(form);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      BadLine bad;
      try {
        script.run_reporting(line);
      } catch (const BadLine& b) {
        bad = b;
      }
      if (bad.message.empty()) bad = BadLine{script.bad(), script.bad_status()};
      if (!bad.message.empty()) {
        std::fprintf(stderr, "zvform: %s line %d: %s\n", path, number, bad.message.c_str());
        status = bad.status;
        break;
      }
      std::fflush(stdout);
    }
    if (status == 0) status = script.status();
  }
  CoUninitialize();
  return status;
}
