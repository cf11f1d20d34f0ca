// libFuzzer target of the configuration-string parser: any bytes as the
// text of a string, parsed with and without its options.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "loads/cfg_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (bool with_options : {false, true}) {
    acbaccess::CfgRecord record;
    if (acbaccess::parse_cfg_text(text, with_options, record) != 0) continue;
    if (record.engine.size() > 8 || record.options.log_name.size() > 99) std::abort();
    if (record.board_type == 0 || record.board_type > 12 || record.io_base == 0 || record.irq == 0) std::abort();
    acbaccess::LogStart start = acbaccess::log_start_of(record.options);
    if (start.file != nullptr && start.file[0] == '0') std::abort();
  }
  return 0;
}
