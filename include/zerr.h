#pragma once
// ZERR: the status every engine routine returns. 0 is success, a negative
// value an error; the low 16 bits are the id of its text in the common
// library's status table (ZCLGetZERRStatusText).

#include <cstdint>

typedef int32_t ZERR;

// The statuses most routines share. Others are written as their numbers with
// the text beside them.
enum : ZERR {
  ZERR_OK = 0,
  ZERR_GENERAL = -1,            // "General failure"
  ZERR_NOT_AVAILABLE = -2,      // "Feature not available"
  ZERR_ACCESS = -3,             // "Access violation"
  ZERR_ALREADY_OPEN = -5,       // "Already open"
  ZERR_NOT_OPEN = -6,           // "Not open"
  ZERR_NOT_FOUND = -7,          // "Image not found"
  ZERR_EXISTS = -8,             // "Already exists"
  ZERR_NO_MEMORY = -9,          // "System memory allocation error"
  ZERR_READ = -12,              // "Storage filter or file read failure occurred"
  ZERR_WRITE = -13,             // "Storage filter or file write failure occurred"
  ZERR_BAD_HANDLE = -16,        // "Bad handle or unable to access data with handle"
  ZERR_BAD_SPEC = -18,          // "Bad print or scan specification, corruption detected"
  ZERR_END_OF_IMAGE = -19,      // "End of image encountered"
  ZERR_END_OF_STRIP = -20,      // "End of image tile or strip encountered"
  ZERR_BAD_DATA = -22,          // "Compressed data error"
  ZERR_BAD_PARAM = -24,         // "Bad parameter in parameter list"
  ZERR_BAD_ID = -25,            // "Bad identification parameter supplied"
  ZERR_BAD_VALUE = -26,         // "Bad value parameter supplied"
  ZERR_BUFFER_SMALL = -27,      // "User data buffer too small"
  ZERR_END_OF_FILE = -83,       // "End of File encountered"
  ZERR_BAD_POINTER = -108,      // "Invalid pointer detected"
  ZERR_FILE_NOT_FOUND = -135,   // "File not found"
  ZERR_COMPRESSOR = -144,       // "Compressor failed"
  ZERR_NO_CALLBACK = -145,      // "No callback supplied"
  ZERR_EXCEPTION = -289,        // "Host processor exception"
  // Statuses several libraries share.
  ZERR_CORRUPT = -4,           // "Internal data corruption"
  ZERR_READ_ONLY = -11,        // "Attempted to set read-only attribute"
  ZERR_BAD_POSITION = -15,     // "Bad image position requested"
  ZERR_NOT_CAPABLE = -33,      // "Not capable of handling request."
  ZERR_DPI_UNKNOWN = -57,      // "Image DPI is unknown"
  ZERR_BAD_COMBINATION = -82,  // "Invalid parameter combination"
  ZERR_INVALID_STATE = -130,   // "Internal invalid state"
  ZERR_BAD_FILE_SPEC = -134,   // "Bad file specification"
  ZERR_UNKNOWN_FORMAT = -136,  // "Unknown file format"
  ZERR_BAD_BITS = -147,        // "Unsupported bits per sample"
  ZERR_BAD_SAMPLES = -148,     // "Unsupported samples per pixel"
  ZERR_BAD_INDEX = -158,       // "Bad parameter index"
  ZERR_MISSING_ENTRY = -182,   // "Missing INI entry."
  ZERR_UNSUPPORTED_FORMAT = -32395,  // "Unsupported compression format"
  ZERR_UNSUPPORTED = -32499,    // "Unsupported feature"
  ZERR_NULL = -32502,           // "Unexpected NULL pointer"
  ZERR_PARAM_SIZE = -32506,     // "Incorrect parameter size"
  ZERR_MUL_OVERFLOW = -31487,   // "Multiply overflow"
  ZERR_DIV_ZERO = -31484,       // "Divide by zero"
  ZERR_NULL_POINTER = -31477,   // "Null pointer"
  ZERR_BAD_ROTATION = -31476,   // "Invalid rotation"
};
