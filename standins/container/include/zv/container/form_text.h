#pragma once
// The text form of a form: its controls in order, each with its ProgID, name,
// rectangle and property bag.
//
//   ZVFORM 1
//   # a comment
//   begin View1 ZTEST.ZTestCtrl.1 10 10 40 24
//     Count = 5
//     Caption = "Hello \"you\"\n"
//     Font.Size = 8.25
//     Font.Bold = True
//   end
//
// A property that holds an object is its class and the object's values:
//
//     Font = object {0BE35203-8F91-11CE-9DE3-00AA004BB851}
//       Name = "Arial"
//       Size = 12.0
//     end object
//
// A name is a letter or '_' followed by letters, digits and '_' (at most 64);
// a ProgID letters, digits, '_' and '.' (at most 128); a key a name that may
// also hold '.'. Left, top, width and height are whole numbers 0 to 32767.
// A value is a whole number (a 32-bit long), a number with a '.' or an
// exponent (a double), True or False, or a quoted text whose bytes are
// Windows-1252, with the escapes \\ \" \n \r \t and \xHH.
// The reader refuses the whole text at its first bad line and says which:
// an unknown or unclosed line, a second control or key of one name, a value
// out of range, more than 1024 controls or 4096 keys in one control (or
// object), a class id that is none, an object inside an object.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zv::container {

// A property value: long, double, bool or text.
using Value = std::variant<int32_t, double, bool, std::string>;

// A value, or an object (a font) kept by its class and its own properties:
// `object_class` is then the class id ("{...}") and `members` the values
// the object saved (values only, no objects).
struct Property {
  std::string key;
  Value value;
  std::string object_class = {};
  std::vector<Property> members = {};
};

struct ControlText {
  std::string name;
  std::string progid;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<Property> properties;
};

struct FormText {
  std::vector<ControlText> controls;
};

struct ParseError {
  int line = 0;  // 1-based
  std::string message;
};

// The form a text holds, or the first bad line.
std::variant<FormText, ParseError> parse_form_text(std::string_view text);
// The text of a form; parse_form_text reads it back to the same form.
std::string form_to_text(const FormText& form);
// One value as the text form writes it.
std::string value_to_text(const Value& value);
// A value from its text form (the right side of "Key = value"); nullopt when
// it is none of the forms above.
std::optional<Value> value_from_text(std::string_view text);

}  // namespace zv::container
