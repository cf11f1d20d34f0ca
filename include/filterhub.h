#pragma once
// filterhub: the filter dispatcher. Image descriptors (ImageDesc) and
// document descriptors (DocDesc) bind one filter procedure to one image or
// document; every call locks the descriptor for its own length, checks it,
// sends the filter its message with the address of the filter's private
// data, keeps the open state and passes the filter's status on.
//
// Descriptor statuses common to every function: -16 for a null handle or one
// that is not a live global memory block, -17 for a block that is no
// descriptor of the kind asked ("Bad image descriptor, corruption
// detected"). Every out-status pointer may be null.

#include "stgfilter.h"
#include "win/export.h"

// ---- Image descriptors ------------------------------------------------------

// A new descriptor for `proc`: the filter's private size comes from
// STGMSG_GETDATASIZE, then STGMSG_INIT is sent. Returns 0 with -16 for a null
// procedure, -9 when the block cannot be had, -10 when it cannot be locked,
// or the negative status of STGMSG_INIT (nothing is left allocated then).
// Defaults: 143 = 8, 25 = 26 = 1, 40 = 41 = -1, 146 = 1, 225 = 1,
// 226 = 0x2000; every other attribute 0.
ZEXPORT ImageDesc WINAPI CreateImageDesc(STORAGEPROC proc, ZERR* status);

// Closes an open image (its status dropped), sends STGMSG_DESTROY and frees
// the descriptor. Returns what STGMSG_DESTROY returned, or -16/-17.
ZEXPORT ZERR WINAPI DeleteImageDesc(ImageDesc image);

// A new, closed descriptor of the source's filter with a copy of the source's
// attributes (positions and 9, 28, 29, 32, 35, 36, 37, 200 set to 0);
// STGMSG_CREATECOMPATIBLE lets the filter fill in its private data. Returns
// 0 with -16/-17, -9, -10 or the filter's negative status.
ZEXPORT ImageDesc WINAPI CreateCompatibleImageDesc(ImageDesc source, ZERR* status);

// Copies the source's attributes and state over the destination (which
// keeps its own handle and gets the caller's process id) and sends
// STGMSG_MOVE to the source's filter to move its private data. The
// destination must have been made for the same filter: one whose private
// area is smaller than the source's is refused with -24 and left unchanged.
// The source stays as it was; the caller deletes it.
ZEXPORT ZERR WINAPI MoveImageDesc(ImageDesc source, ImageDesc destination);

// Opens the image for reading: -5 when it is open; otherwise STGMSG_OPEN and,
// on status 0, the image is open. Resets the position attributes 7 and 8.
ZEXPORT ZERR WINAPI OpenImage(ImageDesc image);

// Closes the image: -6 when it is not open; otherwise STGMSG_CLOSE, and the
// image is closed whatever the filter answers (its status is returned).
ZEXPORT ZERR WINAPI CloseImage(ImageDesc image);

// Creates the image for writing: -5 when it is open; otherwise STGMSG_CREATE
// and, on status 0, the image is open and created. A file filter answers -8
// for a file that exists; an overwriting caller creates it with
// CreateImageReplacing instead.
ZEXPORT ZERR WINAPI CreateImage(ImageDesc image);

// Creates the image for writing in place of the file named by attribute 128,
// whether one is there or not: the filter writes a temporary file beside it
// (attribute 128 names that one meanwhile), which CloseImage puts in the
// file's place when every store and the close succeeded and deletes
// otherwise, so the old file stays until the new one is whole (and when the
// filter kept no file). The new file keeps the old one's permissions, and a
// name that is a link keeps naming the file replaced. A close that succeeds
// after a failed store, or whose rename fails, answers -13. Without a name,
// CreateImage; -13 when the name's folder is missing or it names no file.
ZEXPORT ZERR WINAPI CreateImageReplacing(ImageDesc image);

// Gives up an image that CreateImageReplacing created: its close deletes
// what was written and leaves the file it was to replace as it was (the
// close's status is the filter's). Does nothing to any other image.
ZEXPORT void WINAPI DiscardImageReplacement(ImageDesc image);

// Removes the stored image (the file named by attribute 128): -5 when it is
// open; otherwise STGMSG_REMOVE.
ZEXPORT ZERR WINAPI RemoveImage(ImageDesc image);

// An attribute's value (STGMSG_GETATTR without a buffer). 201 is answered
// with 0x001E031E without looking at the descriptor. A non-zero answer for
// 20 is replaced by the word composed from 143 and 144.
ZEXPORT DWORD WINAPI GetImageAttr(ImageDesc image, DWORD id, ZERR* status);

// A string or array attribute (148, 154, 216 ...) into `buffer` of `size`
// bytes: STGMSG_GETATTR with the buffer and its size as status in; returns
// the filter's result. A bad descriptor gives its status, 0, and an empty
// string in the buffer (when it has room).
ZEXPORT DWORD WINAPI GetImageAttrString(ImageDesc image, DWORD id, LPVOID buffer, DWORD size, ZERR* status);

// Sets an attribute (STGMSG_SETATTR) and returns its old value. Attribute 2
// gives -11 without calling the filter. A set of 20 that the filter fails is
// done by the dispatcher through 143 and 144.
ZEXPORT DWORD WINAPI SetImageAttr(ImageDesc image, DWORD id, LPARAM value, ZERR* status);

// Sends any message to the descriptor's filter: *status (0 for a null
// pointer) goes in, the filter's status comes out. Returns the filter's result.
ZEXPORT DWORD WINAPI CallStorageProc(ImageDesc image, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status);

// The default filter procedure: answers the attributes the descriptor keeps
// and the messages no filter needs to handle. `data` must be the private
// data pointer that the dispatcher passed to the filter; -17 otherwise.
// A get of 216 needs a buffer of 1024 bytes (status in: its size; -27 and
// nothing copied when it is smaller).
ZEXPORT DWORD WINAPI DefStorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status);

// Reads up to `count` bytes of an open image (-6 when not open, 0 bytes).
// The filter's end of image gives -19, end of strip -20, with the bytes
// delivered before it in *read.
ZEXPORT ZERR WINAPI ImageDataRetrieve(ImageDesc image, LPVOID buffer, DWORD count, DWORD* read);

// Writes `count` bytes into an open image; `end` is 0, 1 for the last chunk
// of the image or 2 for the last chunk of a strip. -6 when not open; the
// filter's status 1 gives -19, 2 gives -20.
ZEXPORT ZERR WINAPI ImageDataStore(ImageDesc image, LPCVOID buffer, DWORD count, DWORD* written, DWORD end);

// Moves the data position of an open image. Positions are signed 16-bit
// values in 32-bit variables and receive the new position. -6 when not open
// (both positions become 0), -32502 for a null position pointer, -32491 for
// `by_pitch` with 0 bytes per line; -19 and -20 as for the data functions.
ZEXPORT ZERR WINAPI ImageDataSeek(ImageDesc image, LONG* first, LONG* second, BOOL by_pitch, DWORD bytes_per_line);

// Copies the stored bytes of one open image into another open image of the
// same layout without decoding, inverting bytes or reversing their bits as
// the two images' format flags (144) differ. -6 when either is not open,
// -24 when the compression, the coded polarity or order, or the size, strip
// or sample layout differ. An end of strip is passed on to the destination
// and the copy goes on; it ends with the source's end of image. *total gets
// the bytes the destination took. `reserved` is not used.
ZEXPORT ZERR WINAPI ImageDataCopy(ImageDesc source, ImageDesc destination, DWORD reserved, DWORD* total);

// ---- Document descriptors --------------------------------------------------

// A new descriptor for a document filter procedure: DOCMSG_GETDATASIZE, then
// DOCMSG_INIT; any status other than 0 from them fails it (0 returned, that
// status reported). -16 for a null procedure, -9, -10 as for images.
ZEXPORT DocDesc WINAPI CreateDocDesc(DOCPROC proc, ZERR* status);

// Closes an open document, sends DOCMSG_DESTROY (its status is returned) and
// frees the descriptor.
ZEXPORT ZERR WINAPI DeleteDocDesc(DocDesc doc);

// A document attribute (DOCMSG_GETATTR without a buffer).
ZEXPORT DWORD WINAPI GetDocAttr(DocDesc doc, DWORD id, ZERR* status);

// A string document attribute into `buffer` of `size` bytes (its size is the
// status in). A bad document gives its status and 0 and leaves the buffer.
ZEXPORT DWORD WINAPI GetDocAttrString(DocDesc doc, DWORD id, LPVOID buffer, DWORD size, ZERR* status);

// Sets a document attribute and returns the old value; the filter decides.
ZEXPORT DWORD WINAPI SetDocAttr(DocDesc doc, DWORD id, LPARAM value, ZERR* status);

// Creates the document file (8): -5 when open; on status 0 it is open and
// created. A filter answers -8 for a file that exists.
ZEXPORT ZERR WINAPI CreateDoc(DocDesc doc);

// Opens the document: -5 when open; the created flag is cleared and, on
// status 0, it is open. A filter's -3 asks for a second try with 130 = 0.
ZEXPORT ZERR WINAPI OpenDoc(DocDesc doc);

// Closes the document: -6 when not open; it is closed whatever the filter
// answers (the created flag stays).
ZEXPORT ZERR WINAPI CloseDoc(DocDesc doc);

// Packs an open document (-6 when not open).
ZEXPORT ZERR WINAPI PackDoc(DocDesc doc);

// Removes the document file of a closed document (-5 when open).
ZEXPORT ZERR WINAPI RemoveDoc(DocDesc doc);

// A page of the document as an image descriptor that belongs to the document
// filter: give it back with DocCloseoutImage or DocRemoveImage, never with
// DeleteImageDesc. DocCreateImage makes a new page (lParam its number, 0
// after the last), DocOpenImage opens one (lParam its number from 1).
ZEXPORT ImageDesc WINAPI DocCreateImage(DocDesc doc, WPARAM wParam, LPARAM lParam, ZERR* status);
ZEXPORT ImageDesc WINAPI DocOpenImage(DocDesc doc, WPARAM wParam, LPARAM lParam, ZERR* status);

// Gives a page back: closing it out keeps a new page in the document;
// removing it takes the page out of the document.
ZEXPORT ZERR WINAPI DocCloseoutImage(DocDesc doc, ImageDesc page);
ZEXPORT ZERR WINAPI DocRemoveImage(DocDesc doc, ImageDesc page);

// Sends any message to the document's filter, as CallStorageProc.
ZEXPORT DWORD WINAPI CallDocProc(DocDesc doc, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status);

// The default document procedure: answers 5, 6, 13, 14, 16, 50 and 51 from
// the descriptor (9 and 16 cannot be set: -11); -25 for other attributes;
// -17 without private data.
ZEXPORT DWORD WINAPI DefDocProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status);
