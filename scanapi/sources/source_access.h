#pragma once
// What the get and set of the image-source configuration share: the parse
// of one source into the record, the per-source keys and the answer from a
// record field.

#include <span>
#include <string>

#include "source_config.h"
#include "source_ini.h"

namespace zrq::sources {

// A source as parsed: its name and its five fields as stored.
struct ParsedSource {
  std::string name;
  SourceFields stored;
};

// Which indexes a parse accepts: a get also takes the index equal to the
// count (the empty name); an edit needs a source that exists.
enum class IndexRule { kGet, kExisting };

// Parses source `index` into the record's source fields (token, master,
// slave, make, model, type, module flag, extended type). -203 for an empty
// source list, -158 for an index the rule refuses, and the statuses of the
// reads and of the classification.
ZERR parse_source(ZVSourceConfig& config, LONG index, IndexRule rule, ParsedSource* out);

// The INI key of a per-source setting, or null for another id.
const char* per_source_key(DWORD id);

// The record field of a per-source text setting (0x100F0015 to 0x100F0019),
// or an empty span for another id.
std::span<char> per_source_text_field(ZVSourceConfig& config, DWORD id);

// The name of source `index` of the list read now: -203 for an empty list,
// -158 for an index the rule refuses; the statuses of the list read.
ZERR source_name(const ZVSourceConfig& config, LONG index, IndexRule rule, std::string* name);

// Answers a get from the record field through the settings table.
ZERR answer(ZVSourceConfig& config, DWORD id, DWORD size, void* buffer);

}  // namespace zrq::sources
