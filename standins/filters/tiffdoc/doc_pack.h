#pragma once
// Packing a document: its pages, in chain order, are copied with their
// stored strips into a new file that then takes the document's place, so
// the room of removed pages is given back.

#include <string>

#include "zerr.h"

namespace zflt::tiffdoc {

// -14 when a page cannot be read, -2 for tiled pages, -13 when the new file
// cannot be written or put in place (the document is then left as it was).
ZERR pack_document(const std::string& name);

}  // namespace zflt::tiffdoc
