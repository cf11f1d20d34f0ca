// A parameter's copies of its value and its line of the defaults file.

#include "param.h"

#include "win/profile.h"

namespace zvrscan {

namespace {
constexpr DWORD kFileText = 128;
}

// The list returned still belongs to this parameter: dropChoices, setChoices or a replaced current
// value ends its life.
const ZChoice* Param::choices() const {
  if (choices_) return choices_.get();
  return current_.get();
}

void Param::copy_value(std::unique_ptr<ZValue>& target, const ZValue* source) {
  if (source == nullptr) return;
  // Assigning in place keeps the target object, so pointers from current() stay valid; a source of
  // another class replaces the object and ends them.
  if (target && target->assign(*source)) return;
  target = source->clone();
}

void Param::file(const char* section, const char* file, SHORT tag, bool read) {
  const char* key = tag_key(tag);
  if (key == nullptr || !current_) return;
  if (!read) {
    WritePrivateProfileStringA(section, key, current_->text(), file);
    return;
  }
  char text[kFileText + 1] = "";
  GetPrivateProfileStringA(section, key, "", text, kFileText + 1, file);
  // A missing key and an empty entry both arrive as empty text, and both leave the current value
  // alone.
  if (text[0] != '\0') current_->parse(text);
}

}  // namespace zvrscan
