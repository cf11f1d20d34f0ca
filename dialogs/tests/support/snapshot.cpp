// Snapshots of a session's settings, and line changes of files.

#include "snapshot.h"

#include <cstdio>
#include <set>
#include <sstream>

namespace zdtest {
namespace {

// At kOrdinal the id argument is a position in the session's table and the answer is the id found
// there.
enum : LONG { kName = -6, kType = -7, kOrdinal = -11 };
constexpr DWORD kTextType = 11;
// Bounds the walk in snapshot should the session never report the end of its table.
constexpr DWORD kMostSettings = 4096;

std::string hex(DWORD id) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", id);
  return text;
}

// Reads the type first, since it decides how the value is fetched. On failure out is left
// untouched.
bool value_text(HANDLE session, DWORD id, std::string* out) {
  DWORD type = 0;
  if (ZRQ_Get(session, id, kType, sizeof type, &type) != ZERR_OK) return false;
  if (type == kTextType) {
    // One byte more than the size passed on, so the last zero stays as terminator.
    char text[257] = "";
    if (ZRQ_Get(session, id, 0, sizeof text - 1, text) != ZERR_OK) return false;
    *out = '"';
    *out += text;
    *out += '"';
    return true;
  }
  DWORD value = 0;
  // Shown signed, so 0xFFFFFFFF becomes "-1"; a word below is shown unsigned.
  if (ZRQ_Get(session, id, 0, sizeof value, &value) == ZERR_OK) {
    *out = std::to_string(static_cast<LONG>(value));
    return true;
  }
  // Word settings such as the test module's types 3 and 8 refuse the 4-byte read, so two bytes are
  // tried next.
  WORD word = 0;
  if (ZRQ_Get(session, id, 0, sizeof word, &word) != ZERR_OK) return false;
  *out = std::to_string(word);
  return true;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Makes a CRLF line equal to the same line ended by LF alone.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

Snapshot snapshot(HANDLE session) {
  Snapshot out;
  for (DWORD n = 0; n < kMostSettings; ++n) {
    DWORD id = 0;
    if (ZRQ_Get(session, n, kOrdinal, sizeof id, &id) != ZERR_OK || id == 0) break;
    SettingText setting;
    // A setting that cannot be read is left out, so changes shows it as "(none)" if it becomes
    // readable later.
    if (!value_text(session, id, &setting.value)) continue;
    char name[80] = "";
    setting.name = ZRQ_Get(session, id, kName, sizeof name, name) == ZERR_OK && name[0] != '\0' ? name : hex(id);
    out[id] = setting;
  }
  return out;
}

std::vector<Change> changes(const Snapshot& before, const Snapshot& after) {
  std::vector<Change> out;
  // Walks only the later snapshot; a setting that is missing from it is not reported.
  for (const auto& [id, now] : after) {
    auto was = before.find(id);
    const std::string old = was == before.end() ? "(none)" : was->second.value;
    if (old != now.value) out.push_back({id, now.name, old, now.value});
  }
  return out;
}

std::string describe(const std::vector<Change>& changes) {
  std::string text;
  for (const Change& c : changes) text += c.name + ": " + c.before + " -> " + c.after + "\n";
  return text;
}

std::vector<std::string> file_changes(const std::string& before, const std::string& after) {
  // Compares how often each line occurs, not where, so a line that only moved is not reported.
  const std::vector<std::string> old = lines_of(before), now = lines_of(after);
  const std::multiset<std::string> oldSet(old.begin(), old.end()), nowSet(now.begin(), now.end());
  std::vector<std::string> out;
  for (const std::string& line : old) {
    if (nowSet.count(line) < oldSet.count(line)) out.push_back("- " + line);
  }
  for (const std::string& line : now) {
    if (oldSet.count(line) < nowSet.count(line)) out.push_back("+ " + line);
  }
  return out;
}

}  // namespace zdtest
