#pragma once
// What the pages do with typed numbers, and the text of the module's
// zero-terminated answers.

#include <string>

namespace uploader {

// Cleans a typed number and holds it in [min, max]: the first "." is
// dropped ("12.5" gives "125"); a number beginning "-0" or "0-" becomes "0",
// loses one blank at an end and one leading "0"; any other text loses its
// characters that are not digits (a leading "-" stays) until it reads as a
// number, and one that runs out of characters gives "0". An empty result
// stays empty; a number outside the range becomes the bound it passed.
std::string SanitizeNumberText(const std::string& text, long min, long max);

// The number a text starts with (an optional sign and digits after
// blanks), 0 when none, as a page reads a text box.
long LeadingNumber(const std::string& text);

// The text before the first zero character; empty when there is none.
std::string TrimNull(const char* text, size_t size);

}  // namespace uploader
