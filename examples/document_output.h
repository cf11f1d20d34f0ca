#pragma once
// The main job's document road: pages written one after the other into one
// multi-page G4 TIFF document through a storage session (append mode).

#include <string>
#include <vector>

// Opens a session on "Zivra200.ini" (its filter sections and FilterPath),
// makes the document filter "MTIFF" active with G4 and appends every page.
// Prints a line per page and a summary; 0 when every page went in, 1
// otherwise.
int write_document(const std::string& document, const std::vector<std::string>& pages);
