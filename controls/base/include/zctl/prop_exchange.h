#pragma once
// CZivraPropExchange: one property list of a control run against the
// container's property exchange (mode 2) or the control's own INI file and
// section (mode 0 read, mode 1 write), one key per property.
//
// INI forms: longs, shorts, unsigned shorts (their 16 bits, signed), BOOLs
// (0 or 1) and colours as signed decimal; strings as they are; floats with
// three decimals ("2.500"). The target (mode, file name, section; in mode 0
// the file's existence and the section's key list) is checked at the first
// exchange call. Writing, the first failing write raises; reading, a failing
// read raises nothing: its error id is kept for GetTag and the next property
// is read.
//
// A write pass may hold its values (HoldWrites) and replace the file once
// at its end (CommitWrites), keeping every line it does not set; a pass
// that raises before its end then leaves the file as it was.

#include <string>
#include <utility>
#include <vector>

#include "win/ocx.h"
#include "zerr.h"

class CZivraPropExchange {
 public:
  enum Mode : LONG { kReadIni = 0, kWriteIni = 1, kContainer = 2 };

  CZivraPropExchange(LONG mode, LPCSTR ini_file, LPCSTR section);
  explicit CZivraPropExchange(CPropExchange* container);

  BOOL IsLoading() const;
  LONG GetMode() const { return mode_; }
  // The version the container's exchange runs at (major in the high word);
  // 0 in the INI modes.
  DWORD GetVersion() const { return container_ != nullptr ? container_->GetVersion() : 0; }
  // The error id of the last failing read (mode 0); 20027 in other modes.
  LONG GetTag() const;
  void SetTag(LONG error);
  // Checks the target once (later calls do nothing): 20023 for a bad mode
  // or no file name, 64 for a bad file name, 20121 for an empty section, and
  // reading, 53 for a file that does not exist and 20007 for a section that
  // cannot be read.
  void Validate();
  // The names of the file's sections, each followed by a NUL, ended by an
  // empty name.
  std::string GetSectionNames();
  // Writing: the values of the following calls are kept until CommitWrites,
  // which writes them all in one replacement of the file (the mapped error
  // of a failing write raises, and the file is left as it was).
  void HoldWrites() { holding_ = true; }
  void CommitWrites();

  void PX_Long(LPCSTR name, LONG& value, LONG default_value);
  void PX_ULong(LPCSTR name, ULONG& value, ULONG default_value);
  void PX_Short(LPCSTR name, SHORT& value, SHORT default_value);
  void PX_UShort(LPCSTR name, USHORT& value, USHORT default_value);
  void PX_Bool(LPCSTR name, BOOL& value, BOOL default_value);
  void PX_Color(LPCSTR name, OLE_COLOR& value, OLE_COLOR default_value);
  void PX_String(LPCSTR name, std::string& value, const std::string& default_value);
  void PX_Float(LPCSTR name, float& value, float default_value);

 private:
  void CheckIniTarget();
  bool IniFileFound() const;
  void CheckSectionReadable();
  // Reading: a failing status becomes the read error; writing: it raises.
  void Note(ZERR status);
  void Check(ZERR status);
  // Writing: one key's text, written at once or held.
  void WriteText(LPCSTR name, std::string text);

  CPropExchange* container_ = nullptr;
  LONG mode_ = kContainer;
  LONG read_error_ = 0;
  BOOL validated_ = FALSE;
  bool null_file_ = false;
  std::string file_;
  std::string section_;
  bool holding_ = false;
  std::vector<std::pair<std::string, std::string>> held_;
};
