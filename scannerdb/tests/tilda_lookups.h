/*
 * Wraps each look-up in a callable that needs nothing but a handle, so a test can loop over the
 * table and apply one check to them all. The callables fill in the remaining arguments with names
 * and ids meant to exist in the fixture database and pass back the status of the call. Their
 * outputs go to static variables that they share, so a result lasts just until another entry
 * writes the same variable. The table therefore suits checks on the returned status more than on
 * the values.
 */
#pragma once
// Every look-up of the scanner database as one table of calls with valid
// arguments, for the checks all of them share.

#include <functional>
#include <vector>

#include "tilda310.h"

namespace tildatest {

// Every look-up of the database, called with valid arguments.
struct Lookup {
  // The function's name without its TIL_ prefix, for use in failure messages.
  const char* name;
  // The handle is left to the caller, so a check can run the same valid arguments against handles
  // in different states.
  std::function<ZERR(TILHandle)> call;
};

inline std::vector<Lookup> lookups() {
  // Static storage lets the lambdas use these variables without capturing them, and keeps them
  // alive after lookups() has returned its table.
  static char text[128];
  // Second text output, for the calls that return two texts at once.
  static char other[64];
  static LONG ids[16];
  static LONG a, b;
  static INT length, count;
  static BOOL flag;
  // The sizes passed must not exceed the arrays: 16 for ids, at most 128 for text and 64 for
  // other. The literals have to match the fixture; "BX-4000", for instance, is model 1 of make 1
  // there.
  return {
      {"GetMakeIds", [](TILHandle h) { return TIL_GetMakeIds(h, ids, 16, &count); }},
      {"GetMakeDescriptions", [](TILHandle h) { return TIL_GetMakeDescriptions(h, text, 128, &length, &count); }},
      {"GetMakeName", [](TILHandle h) { return TIL_GetMakeName(h, 1, text, 64, &length); }},
      {"GetMakeDescription", [](TILHandle h) { return TIL_GetMakeDescription(h, 1, text, 64, &count); }},
      {"GetMakeIdFromName", [](TILHandle h) { return TIL_GetMakeIdFromName(h, "Basalt", &a); }},
      {"GetMakeIdFromDescription", [](TILHandle h) { return TIL_GetMakeIdFromDescription(h, "Atlas Scan", &a); }},
      {"GetModelIds", [](TILHandle h) { return TIL_GetModelIds(h, 1, ids, 16, &count); }},
      {"GetModelDescriptions",
       [](TILHandle h) { return TIL_GetModelDescriptions(h, 1, text, 64, &length, &count); }},
      {"GetModelName", [](TILHandle h) { return TIL_GetModelName(h, 1, 1, text, 64, &length); }},
      {"GetModelDescription", [](TILHandle h) { return TIL_GetModelDescription(h, 1, 1, text, 64, &length); }},
      {"GetModelIdFromName", [](TILHandle h) { return TIL_GetModelIdFromName(h, 1, "BX-4000", &a); }},
      {"GetModelIdFromDescription",
       [](TILHandle h) { return TIL_GetModelIdFromDescription(h, 1, "BX-4000 Duplex", &a); }},
      {"GetTypeIdFromName", [](TILHandle h) { return TIL_GetTypeIdFromName(h, 1, "BX-4000", &a); }},
      {"GetLoaderMakeAndModel", [](TILHandle h) { return TIL_GetLoaderMakeAndModel(h, 1, 1, text, 64, other, 64); }},
      {"GetLoaderMakeAndModelId", [](TILHandle h) { return TIL_GetLoaderMakeAndModelId(h, 1, 1, &a, &b); }},
      {"GetEngineType", [](TILHandle h) { return TIL_GetEngineType(h, 1, 1, &a); }},
      {"GetCableId", [](TILHandle h) { return TIL_GetCableId(h, 1, 1, &a); }},
      {"Get2BoardStatus", [](TILHandle h) { return TIL_Get2BoardStatus(h, "BX-4000 Duplex", &flag); }},
      {"GetScanOption", [](TILHandle h) { return TIL_GetScanOption(h, "Basalt", "BX-4000", text, 64, &length); }},
      {"GetLoadScript", [](TILHandle h) { return TIL_GetLoadScript(h, "Basalt", "BX-4000", text, 64, &length); }},
      {"GetScsiMakeName", [](TILHandle h) { return TIL_GetScsiMakeName(h, "CORVID", text, 64, &length); }},
      {"GetScsiModelName", [](TILHandle h) { return TIL_GetScsiModelName(h, "CV-20 DESKTOP", text, 64, &length); }},
      {"GetSchedulerSettings",
       [](TILHandle h) {
         // This call takes two buffers, each followed by its size and an INT pointer, so count
         // serves as the second of these.
         return TIL_GetSchedulerSettings(h, "CORVID", "CV20", text, 64, &length, other, 64, &count, 1);
       }},
  };
}

}  // namespace tildatest
