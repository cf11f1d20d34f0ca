#pragma once
// The end of an image created in place of a file (CreateImageReplacing).

#include "filterhub.h"

// Told of every store into an image: a failed one means the image cannot
// be whole, so it will not take its file's place.
void note_store(ImageDesc image, ZERR status);

// Called with the status of the image's close: a whole image takes its
// file's name; one whose close or a store failed, or that its caller gave
// up, is deleted. Returns the close's status, or -13 when it succeeded but
// a store failed or the new file cannot take the name. Images not created
// in place of a file pass with their status.
ZERR finish_replacement(ImageDesc image, ZERR closed);
