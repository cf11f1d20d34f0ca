// The library's open count. Nothing is built at load: the property tables
// come with the first object of each kind and go with the last close.

#include "ipl/context.h"
#include "property_table.h"
#include "palette/gray_palettes.h"
#include "storage/memory_filter.h"

namespace {

LONG open_count = 0;

}  // namespace

ZEXPORT ZERR WINAPI IPLOpen(LONG* count, LPVOID) {
  if (count == nullptr) return ZERR_BAD_POINTER;
  *count = 0;
  *count = ++open_count;
  return ZERR_OK;
}

ZEXPORT ZERR WINAPI IPLClose(LPVOID, LPVOID) {
  if (open_count == 0) return ZERR_NOT_OPEN;
  if (--open_count > 0) return ZERR_OK;
  imglib::storage::release_memory_filter();
  imglib::palette::free_cached_palettes();
  imglib::destroy_property_tables();
  return ZERR_OK;
}
