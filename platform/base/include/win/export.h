#pragma once
// Visibility of the platform's own functions and of the system's exports.

#define ZWINAPI_EXPORT __attribute__((visibility("default")))

// The platform base's exported functions.
#define WINBASEAPI ZWINAPI_EXPORT

// Calling conventions have no meaning on x86-64 Linux; kept so system code
// reads as it is declared.
#define WINAPI
#define CALLBACK
#define APIENTRY
#define PASCAL
#define FAR
#define NEAR

// Exported C entry point of a deliverable.
#define ZEXPORT extern "C" ZWINAPI_EXPORT
