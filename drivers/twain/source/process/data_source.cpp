// The data source's construction: its identity from the module's strings.

#include "process/data_source.h"

#include <cstring>

#include "host/source_host.h"
#include "host/source_strings.h"

namespace {

// Loads string `id` of the module at the end of the text already in the
// field, within the field's size.
void append_string(HMODULE module, UINT id, char* field, size_t size) {
  const size_t used = ::strnlen(field, size);
  // Needs room for one character and the terminator: with 34 bytes, 33 used returns here, while 8
  // used leaves 26 for the load.
  if (used + 1 >= size) return;
  zivrads::host::load_string(module, id, field + used, static_cast<int>(size - used));
}

void append_text(const char* text, char* field, size_t size) {
  const size_t used = ::strnlen(field, size);
  if (used + 1 >= size) return;
  // strncat writes its terminator beyond the count, hence the extra 1 taken off; load_string
  // counts it within the size.
  std::strncat(field, text, size - used - 1);
}

}  // namespace

// The appends to Version.Info rely on identity{} in the class having zeroed it, so the first piece
// lands at offset 0.
CDataSource::CDataSource(HMODULE module) {
  identity.Version.MajorNum = 1;
  identity.Version.MinorNum = 6;
  identity.Version.Language = TWLG_USA;
  identity.Version.Country = TWCY_USA;
  // "Version " "1" "." "6", each piece loaded after the one before.
  char* info = identity.Version.Info;
  append_string(module, zivrads::kStringVersionPrefix, info, sizeof identity.Version.Info);
  append_string(module, zivrads::kStringMajorVersion, info, sizeof identity.Version.Info);
  append_text(".", info, sizeof identity.Version.Info);
  append_string(module, zivrads::kStringMinorVersion, info, sizeof identity.Version.Info);
  identity.ProtocolMajor = 1;
  identity.ProtocolMinor = 7;
  identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
  zivrads::host::load_string(module, zivrads::kStringManufacturer, identity.Manufacturer,
                             sizeof identity.Manufacturer);
  zivrads::host::load_string(module, zivrads::kStringProductFamily, identity.ProductFamily,
                             sizeof identity.ProductFamily);
  zivrads::host::load_string(module, zivrads::kStringProductName, identity.ProductName, sizeof identity.ProductName);
  file_setup.Format = TWFF_BMP;
}

CDataSource::~CDataSource() { EmptyPageQueue(); }

void CDataSource::AppendPage(CZImageInfo* page) {
  page->next = nullptr;
  // The tail is null only when the queue is empty; the new page then becomes head and tail at
  // once.
  if (queue_tail != nullptr) {
    queue_tail->next = page;
  } else {
    queue_head = page;
  }
  queue_tail = page;
}

CZImageInfo* CDataSource::TakeHeadPage() {
  CZImageInfo* page = queue_head;
  if (page == nullptr) return nullptr;
  queue_head = page->next;
  // Taking the last page must clear the tail too, or the next AppendPage would link to a page the
  // caller already owns.
  if (queue_head == nullptr) queue_tail = nullptr;
  page->next = nullptr;
  return page;
}

void CDataSource::EmptyPageQueue() {
  while (CZImageInfo* page = TakeHeadPage()) {
    // Deleting a page leaves its DIB allocated, so the block is freed first; an unreadable page
    // has none. The extra_pages counter is not touched here.
    if (page->dib != 0) zivrads::host::global_free(page->dib);
    delete page;
  }
}
