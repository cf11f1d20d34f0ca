#pragma once
// The end of an image created in place of a file (CreateImageReplacing).

#include "filterhub.h"

// Called with the status of the image's close: a whole image takes its
// file's name, a failed one is deleted; returns the close's status, or -13
// when the new file cannot take the name. Images not created in place of a
// file pass with their status.
ZERR finish_replacement(ImageDesc image, ZERR closed);
