#pragma once
// The caption of the base's message boxes: the control library's file name
// without folder and extension (the libraries carry no application title).

#include <string>

namespace zctl {
std::string ApplicationName();
}
