// The program's own services to forms: its single-instance lock, its end,
// the input box and pop-up menus.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <map>

#include "win/forms/controls.h"
#include "win/forms/form.h"
#include "win/forms/menu.h"

namespace zwin::forms {

bool App::PrevInstance(const std::string& name) {
  // One answer per process: the lock, once taken, is held until the end.
  static std::map<std::string, bool> answers;
  if (auto it = answers.find(name); it != answers.end()) return it->second;
  std::string folder;
  bool previous = false;
  if (zwin::com::local_server_folder(folder)) {
    const std::string path = folder + "/" + name + ".instance";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    previous = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (previous && fd >= 0) ::close(fd);
  }
  answers[name] = previous;
  return previous;
}

void App::End() {
  std::fflush(nullptr);
  ::_exit(0);
}

void Form::PopupMenu(Menu& menu) {
  if (menu_bar_ == nullptr) return;
  const int position = menu_bar_->position_of(menu);
  if (position < 0) return;
  POINT at{};
  GetCursorPos(&at);
  if (menu_bar_->open_at(static_cast<size_t>(position), at) == 0) return;
  MSG msg;
  while (menu_bar_->drop_down() != 0 && GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (msg.message == WM_QUIT) PostQuitMessage(static_cast<int>(msg.wParam));
}

namespace {

// The input box's form: prompt at the top left, OK and Cancel at the
// right, the text box along the bottom.
class InputForm : public Form {
 public:
  InputForm(const std::string& prompt, const std::string& title, const std::string& text)
      : Form(title.empty() ? App::Title : title, 6180, 2400, vbFixedDialog),
        prompt_(*this, "lblPrompt", prompt),
        ok_(*this, "cmdOK", "OK"),
        cancel_(*this, "cmdCancel", "Cancel"),
        text_(*this, "txtInput", text) {
    prompt_.Move(120, 120, 4500, 1200);
    ok_.Move(4800, 120, 1215, 375);
    cancel_.Move(4800, 600, 1215, 375);
    text_.Move(120, 1500, 5895, 300);
    ok_.Default = true;
    cancel_.Cancel = true;
    ok_.OnClick = [this] {
      answer_ = text_.Text();
      Hide();
    };
    cancel_.OnClick = [this] { Hide(); };
    Move((screen_width_twips() - Width()) / 2, (screen_height_twips() - Height()) / 3);
  }
  std::string answer_;

 private:
  Label prompt_;
  CommandButton ok_;
  CommandButton cancel_;
  TextBox text_;
};

}  // namespace

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& default_text) {
  InputForm form(prompt, title, default_text);
  form.Show(vbModal);
  std::string answer = form.answer_;
  form.Unload();
  return answer;
}

}  // namespace zwin::forms
