#pragma once
// The one rule of what reads as a number, shared by the settings file's
// writer, the value encoder and the pages' text boxes: blanks around it, an
// optional sign, decimal digits with an optional fraction ("12", "-5",
// "2.5", ".5", "7."), at least one digit, nothing else.

#include <string_view>

namespace uploader {

bool ReadsAsNumber(std::string_view text);

}  // namespace uploader
