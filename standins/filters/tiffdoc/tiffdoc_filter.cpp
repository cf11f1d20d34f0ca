// ZTIFD32.FLT: multi-page TIFF documents. Each page is a directory of the
// file; the pages are handed out as image descriptors of the page filter
// (document attribute 7, ZTIFF32.FLT), which reads a page by its directory
// number and writes a new page at the end of the file. Putting a new page at
// its place and taking a page out change the links between directories only;
// packing rewrites the file without the pages taken out.
//
// The open mode (130) is 2 (read and write) until a caller sets 0 (read
// only); a document that may not be written answers -3 to an open in mode 2.
// While a new page is being written no other page may be created or taken
// out (-5), and a document with pages handed out is not packed (-5).
//
// One writer at a time: a document created, or opened in mode 2, holds its
// file open until it is closed, sharing it with readers only. Another
// writer, of this process or another, waits for it to let go (two seconds
// at most) and otherwise answers -3 to its open in mode 2 (the storage API
// then opens it to read, and refuses to add a page with -3); no one deletes
// or renames the file meanwhile. New
// pages are written through the held file, and the chain read at the open
// stays true while it is held, since no one else can have changed it. When
// the file is let go that chain is kept, and the next open to write in this
// process takes it instead of walking the file, if the file is still in the
// state it was left in (known_chains.h).

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "doc_pack.h"
#include "filter_file.h"
#include "filter_kit.h"
#include "filterhub.h"
#include "ifd_chain.h"
#include "known_chains.h"
#include "tiff_page.h"
#include "win/time.h"

namespace zflt::tiffdoc {
namespace {

constexpr DWORD kVersion = 0x0100;
constexpr DWORD kReadWrite = 2;
// How long an open to write waits for another writer to let the file go.
constexpr DWORD kWriterWaitMs = 2000;
constexpr DWORD kMostPauseMs = 20;

struct Page {
  ImageDesc desc;
  bool created;
  size_t index;  // an open page's place, or where a new page goes, from 0
};

class Document {
 public:
  Reply get(void* data, DWORD id, LPARAM buffer, ZERR size) {
    switch (id) {
      case DOCATTR_VERSION:
        return {kVersion, 0};
      case DOCATTR_DEFEXT:
        return string_reply("TIF", buffer, size);
      case DOCATTR_FILENAME:
        return string_reply(name_.c_str(), buffer, size);
      case DOCATTR_PAGECOUNT:
        if (!open_) return {0, ZERR_NOT_OPEN};
        return {static_cast<DWORD>(pages_), 0};
      case DOCATTR_OPENMODE:
        return {mode_, 0};
      default: {
        Reply reply{0, size};
        reply.value = DefDocProc(data, DOCMSG_GETATTR, id, buffer, &reply.status);
        return reply;
      }
    }
  }

  Reply set(void* data, DWORD id, LPARAM value) {
    Reply reply;
    switch (id) {
      case DOCATTR_VERSION:
      case DOCATTR_DEFEXT:
      case DOCATTR_PAGECOUNT:
        return {0, kReadOnlyAttr};
      case DOCATTR_PAGEPROC:
        page_proc_ = reinterpret_cast<STORAGEPROC>(value);
        return reply;
      case DOCATTR_FILENAME:
        if (open_) return {0, ZERR_ALREADY_OPEN};
        if (!read_name(value, &name_)) reply.status = kBadName;
        return reply;
      case DOCATTR_OPENMODE:
        reply.value = mode_;
        mode_ = static_cast<DWORD>(value);
        return reply;
      default:
        reply.value = DefDocProc(data, DOCMSG_SETATTR, id, value, &reply.status);
        return reply;
    }
  }

  ZERR create() {
    if (name_.empty()) return kBadName;
    if (ZERR status = File::create_new(name_, &held_, File::Others::kReadOnly); status != 0) return status;
    if (ZERR status = write_empty_header(held_); status != 0) {
      held_.close();
      remove_file(name_);
      return status;
    }
    open_ = true;
    writable_ = true;
    pages_ = 0;
    chain_ = Chain{};
    chain_known_ = true;
    return 0;
  }

  ZERR open() {
    if (name_.empty()) return kBadName;
    if (open_) return ZERR_ALREADY_OPEN;
    File file;
    const bool writable = mode_ != 0;
    const ZERR opened = writable ? open_to_write(&file) : File::open_read(name_, &file);
    if (opened != 0) return opened;
    Chain chain;
    if (std::optional<Chain> kept = writable ? kept_chain(file) : std::nullopt) {
      chain = std::move(*kept);
    } else if (ZERR status = read_chain(file, &chain); status != 0) {
      return status;
    }
    if (writable) held_ = std::move(file);
    open_ = true;
    writable_ = writable;
    pages_ = chain.pages.size();
    chain_ = std::move(chain);
    chain_known_ = true;
    return 0;
  }

  // Gives back every page still handed out; new pages are kept. The file
  // is let go.
  ZERR close() {
    while (!out_.empty()) closeout(out_.front().desc);
    keep_chain_for_next_open();
    held_.close();
    open_ = false;
    return 0;
  }

  // Packing writes a new file in place of the old one: the old one is let
  // go for it and the new one held again. Should another writer take it in
  // between, the document stays open to read only.
  ZERR pack() {
    if (!writable_) return ZERR_ACCESS;
    if (!out_.empty()) return ZERR_ALREADY_OPEN;
    held_.close();
    chain_known_ = false;
    const ZERR packed = pack_document(name_);
    const ZERR held = File::open_update(name_, &held_, File::Others::kReadOnly);
    if (held != 0) writable_ = false;
    return packed != 0 ? packed : held;
  }

  ZERR remove() {
    if (name_.empty()) return kBadName;
    return remove_file(name_);
  }

  ImageDesc create_page(LPARAM number, ZERR* status) {
    if ((*status = may_change()) != 0) return 0;
    if (creating()) {
      *status = ZERR_ALREADY_OPEN;
      return 0;
    }
    const size_t index = number <= 0 || static_cast<size_t>(number) > pages_ ? pages_ : number - 1;
    ImageDesc page = make_page(status);
    if (page == 0) return 0;
    SetImageAttr(page, ZTIFF_ATTR_APPEND, 1, status);
    if (*status == 0) SetImageAttr(page, ZTIFF_ATTR_FILE, static_cast<LPARAM>(held_.handle()), status);
    // The page writer links the new page after the last one it is told of
    // instead of following the chain from the start.
    if (*status == 0 && chain_known_ && !chain_.big_tiff && !chain_.pages.empty())
      SetImageAttr(page, ZTIFF_ATTR_LAST_DIRECTORY, static_cast<LPARAM>(chain_.pages.back().ifd), status);
    if (*status == 0) *status = CreateImage(page);
    if (*status != 0) {
      DeleteImageDesc(page);
      return 0;
    }
    out_.push_back({page, true, index});
    return page;
  }

  ImageDesc open_page(LPARAM number, ZERR* status) {
    if (!open_) {
      *status = ZERR_NOT_OPEN;
      return 0;
    }
    if (number < 1 || static_cast<size_t>(number) > pages_) {
      *status = kBadPage;
      return 0;
    }
    ImageDesc page = make_page(status);
    if (page == 0) return 0;
    SetImageAttr(page, ZTIFF_ATTR_DIRECTORY, number - 1, status);
    if (*status == 0) *status = OpenImage(page);
    if (*status != 0) {
      DeleteImageDesc(page);
      return 0;
    }
    out_.push_back({page, false, static_cast<size_t>(number - 1)});
    return page;
  }

  // A new page joins the document at its place; an open page is given back.
  ZERR closeout(ImageDesc desc) {
    auto it = find(desc);
    if (it == out_.end()) return ZERR_BAD_HANDLE;
    const Page page = *it;
    out_.erase(it);
    ZERR status = CloseImage(page.desc);
    DeleteImageDesc(page.desc);
    if (!page.created || status != 0) return status;
    // The page was added after the last one: move it to its place. The
    // chain known from before only grew at its end.
    const bool known = chain_known_ && chain_.pages.size() == pages_;
    chain_known_ = false;
    Chain chain;
    if (known) chain = std::move(chain_);
    if ((status = known ? extend_chain(held_, &chain) : read_chain(held_, &chain)) != 0) {
      return status;
    }
    const size_t count = chain.pages.size();
    if (count != pages_ + 1) {
      pages_ = count;  // nothing was added (an empty page is dropped)
      return 0;
    }
    if (page.index + 1 != count) {
      std::vector<size_t> order;
      for (size_t i = 0; i + 1 < count; ++i) order.push_back(i);
      order.insert(order.begin() + static_cast<std::ptrdiff_t>(page.index), count - 1);
      if ((status = link_chain(held_, chain, order)) != 0) return status;
    } else {
      chain_ = std::move(chain);
      chain_known_ = true;
    }
    pages_ = count;
    for (Page& other : out_) {
      if (!other.created && other.index >= page.index) ++other.index;
    }
    return 0;
  }

  // A new page is dropped; an open page is taken out of the document.
  ZERR remove_page(ImageDesc desc) {
    auto it = find(desc);
    if (it == out_.end()) return ZERR_BAD_HANDLE;
    const Page page = *it;
    if (page.created) {
      out_.erase(it);
      SetImageAttr(page.desc, ZTIFF_ATTR_DISCARD, 1, nullptr);
      CloseImage(page.desc);
      DeleteImageDesc(page.desc);
      return 0;
    }
    if (ZERR status = may_change(); status != 0) return status;
    if (creating()) return ZERR_ALREADY_OPEN;
    out_.erase(it);
    CloseImage(page.desc);
    DeleteImageDesc(page.desc);
    Chain chain;
    if (ZERR status = read_chain(held_, &chain); status != 0) return status;
    if (page.index >= chain.pages.size()) return kBadPage;
    std::vector<size_t> order;
    for (size_t i = 0; i < chain.pages.size(); ++i) {
      if (i != page.index) order.push_back(i);
    }
    chain_known_ = false;
    if (ZERR status = link_chain(held_, chain, order); status != 0) return status;
    pages_ = order.size();
    for (Page& other : out_) {
      if (!other.created && other.index > page.index) --other.index;
    }
    return 0;
  }

 private:
  // Another writer holds a document while it adds a page: the open waits
  // for it to let go (kWriterWaitMs at most) rather than fall back to a
  // document that cannot take the caller's page.
  ZERR open_to_write(File* file) const {
    const DWORD start = GetTickCount();
    for (DWORD pause = 1;; pause = std::min(2 * pause, kMostPauseMs)) {
      bool shared_out = false;
      const ZERR status = File::open_update(name_, file, File::Others::kReadOnly, &shared_out);
      if (status == 0 || !shared_out || GetTickCount() - start >= kWriterWaitMs) return status;
      Sleep(pause);
    }
  }

  // The chain this process kept when it last let the file go, while the
  // file is still as it was left.
  std::optional<Chain> kept_chain(const File& file) const {
    zwin::FileState state;
    if (!zwin::file_state(file.handle(), &state)) return std::nullopt;
    return take_chain(name_, state);
  }

  // The chain this document knows is kept for the next writer of this
  // process to open the file, with the file stamped as it is let go.
  void keep_chain_for_next_open() {
    if (!held_.is_open() || !writable_ || !chain_known_ || chain_.pages.size() != pages_) return;
    zwin::FileState state;
    if (zwin::stamp_file(held_.handle(), &state)) {
      keep_chain(name_, state, std::move(chain_));
      chain_known_ = false;
    }
  }

  ZERR may_change() const {
    if (!open_) return ZERR_NOT_OPEN;
    return writable_ ? 0 : ZERR_ACCESS;
  }

  bool creating() const {
    return std::any_of(out_.begin(), out_.end(), [](const Page& p) { return p.created; });
  }

  std::vector<Page>::iterator find(ImageDesc desc) {
    return std::find_if(out_.begin(), out_.end(), [desc](const Page& p) { return p.desc == desc; });
  }

  // A descriptor of the page filter for this document's file.
  ImageDesc make_page(ZERR* status) {
    if (page_proc_ == nullptr) {
      *status = ZERR_BAD_HANDLE;
      return 0;
    }
    ImageDesc page = CreateImageDesc(page_proc_, status);
    if (page == 0) return 0;
    SetImageAttr(page, IMGATTR_FILENAME, reinterpret_cast<LPARAM>(name_.c_str()), status);
    if (*status != 0) {
      DeleteImageDesc(page);
      return 0;
    }
    return page;
  }

  std::string name_;
  // The file, held while the document is open to be written (see above).
  File held_;
  STORAGEPROC page_proc_ = nullptr;
  DWORD mode_ = kReadWrite;
  bool open_ = false;
  bool writable_ = false;
  size_t pages_ = 0;
  std::vector<Page> out_;
  // The chain as this document last read or wrote it, while nothing but a
  // page added at its end changed it.
  Chain chain_;
  bool chain_known_ = false;
};

Document* document_in(void* data) {
  Document* doc = nullptr;
  std::memcpy(&doc, data, sizeof doc);
  return doc;
}

void put_document(void* data, Document* doc) { std::memcpy(data, &doc, sizeof doc); }

DWORD doc_proc(void* data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  const ZERR status_in = status != nullptr ? *status : 0;
  Reply reply;
  if (message == DOCMSG_GETDATASIZE) return sizeof(Document*);
  if (data == nullptr) {
    reply.status = -17;
  } else if (message == DOCMSG_INIT) {
    put_document(data, std::make_unique<Document>().release());  // owned until DOCMSG_DESTROY
  } else if (Document* doc = document_in(data); doc == nullptr) {
    reply.status = -17;
  } else {
    switch (message) {
      case DOCMSG_GETATTR:
        reply = doc->get(data, static_cast<DWORD>(wParam), lParam, status_in);
        break;
      case DOCMSG_SETATTR:
        reply = doc->set(data, static_cast<DWORD>(wParam), lParam);
        break;
      case DOCMSG_CREATE:
        reply.status = doc->create();
        break;
      case DOCMSG_OPEN:
        reply.status = doc->open();
        break;
      case DOCMSG_CLOSE:
        reply.status = doc->close();
        break;
      case DOCMSG_PACK:
        reply.status = doc->pack();
        break;
      case DOCMSG_REMOVE:
        reply.status = doc->remove();
        break;
      case DOCMSG_DESTROY: {
        std::unique_ptr<Document> owned(doc);  // the one owner since DOCMSG_INIT
        put_document(data, nullptr);
        owned->close();
        break;
      }
      case DOCMSG_CREATEPAGE:
        reply.value = doc->create_page(lParam, &reply.status);
        break;
      case DOCMSG_OPENPAGE:
        reply.value = doc->open_page(lParam, &reply.status);
        break;
      case DOCMSG_CLOSEOUTPAGE:
        reply.status = doc->closeout(static_cast<ImageDesc>(wParam));
        break;
      case DOCMSG_REMOVEPAGE:
        reply.status = doc->remove_page(static_cast<ImageDesc>(wParam));
        break;
      default:
        reply.status = status_in;
        reply.value = DefDocProc(data, message, wParam, lParam, &reply.status);
        break;
    }
  }
  if (status != nullptr) *status = reply.status;
  return reply.value;
}

}  // namespace
}  // namespace zflt::tiffdoc

ZEXPORT DWORD WINAPI DocProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  try {
    return zflt::tiffdoc::doc_proc(data, message, wParam, lParam, status);
  } catch (const std::bad_alloc&) {
    if (status != nullptr) *status = ZERR_NO_MEMORY;
  } catch (...) {
    if (status != nullptr) *status = ZERR_GENERAL;
  }
  return 0;
}
