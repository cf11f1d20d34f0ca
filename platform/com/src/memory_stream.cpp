// Streams over global memory blocks, and an enumerator of objects.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

#include "windows.h"

namespace {

// The stream's size is its own; the block is at least that big and grows
// (doubling) as it is written.
class MemoryStream final : public IStream {
 public:
  // The new stream holds one reference, which belongs to its creator. The size is the count of
  // valid bytes, which may be less than the block can hold.
  MemoryStream(HGLOBAL block, BOOL free_block, ULONGLONG size) : block_(block), free_(free_block), size_(size) {}

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream) {
      *out = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      // Without free_ the block outlives the stream. Its owner then has to ask for the handle
      // before the last release, because growth may have replaced the one first passed in.
      if (free_) GlobalFree(block_);
      delete this;
    }
    return left;
  }

  STDMETHODIMP Read(void* buffer, ULONG size, ULONG* read) override {
    if (read != nullptr) *read = 0;
    if (buffer == nullptr && size > 0) return STG_E_INVALIDPOINTER;
    // Seek may leave the position past the end; the test then gives 0 instead of letting the
    // unsigned subtraction wrap. With size_ 10 and position_ 8, a read of 5 copies 2 bytes and
    // returns S_FALSE.
    const ULONGLONG left = position_ < size_ ? size_ - position_ : 0;
    const ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(left, size));
    if (n > 0) {
      BYTE* bytes = data();
      if (bytes == nullptr) return STG_E_READFAULT;
      std::memcpy(buffer, bytes + position_, n);
      position_ += n;
    }
    if (read != nullptr) *read = n;
    return n < size ? S_FALSE : S_OK;
  }
  STDMETHODIMP Write(const void* buffer, ULONG size, ULONG* written) override {
    if (written != nullptr) *written = 0;
    if (buffer == nullptr && size > 0) return STG_E_INVALIDPOINTER;
    if (size == 0) return S_OK;
    const ULONGLONG end = position_ + size;
    // Growth comes before the copy, so a refusal leaves contents, size and position as they were.
    // The address is taken only afterwards, since growing can replace the block.
    if (!reserve(end)) return STG_E_MEDIUMFULL;
    std::memcpy(data() + position_, buffer, size);
    position_ = end;
    // Overwriting never shortens the stream: with size_ 10, four bytes written at 2 leave it at
    // 10, while four written at 8 make it 12.
    size_ = std::max(size_, end);
    if (written != nullptr) *written = size;
    return S_OK;
  }
  STDMETHODIMP Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    LONGLONG base = 0;
    switch (origin) {
      case STREAM_SEEK_SET: base = 0; break;
      case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
      case STREAM_SEEK_END: base = static_cast<LONGLONG>(size_); break;
      default: return STG_E_INVALIDFUNCTION;
    }
    // Both limits are tested before the addition. From base 10 a move of -10 is accepted and -11
    // refused. A target past the end is allowed and leaves size_ alone.
    if ((move.QuadPart < 0 && base < -move.QuadPart) ||
        (move.QuadPart > 0 && base > std::numeric_limits<LONGLONG>::max() - move.QuadPart))
      return STG_E_INVALIDFUNCTION;
    position_ = static_cast<ULONGLONG>(base + move.QuadPart);
    if (position != nullptr) position->QuadPart = position_;
    return S_OK;
  }
  STDMETHODIMP SetSize(ULARGE_INTEGER size) override {
    if (!reserve(size.QuadPart)) return STG_E_MEDIUMFULL;
    // The spare part of the block may hold old or unset bytes, so newly exposed ones are zeroed.
    // Shrinking only lowers size_; the block keeps its capacity and position_ does not move.
    if (size.QuadPart > size_) std::memset(data() + size_, 0, static_cast<size_t>(size.QuadPart - size_));
    size_ = size.QuadPart;
    return S_OK;
  }
  STDMETHODIMP CopyTo(IStream* target, ULARGE_INTEGER size, ULARGE_INTEGER* read,
                      ULARGE_INTEGER* written) override {
    if (target == nullptr) return STG_E_INVALIDPOINTER;
    const ULONGLONG left = position_ < size_ ? size_ - position_ : 0;
    const ULONGLONG n = std::min<ULONGLONG>(left, size.QuadPart);
    ULONGLONG done = 0;
    HRESULT hr = S_OK;
    while (done < n && SUCCEEDED(hr)) {
      // Write takes a 32-bit count, so a large copy goes in pieces of at most 1 GiB: 0x7FFFFFFF
      // bytes become 1073741824 and then 1073741823.
      const ULONG chunk = static_cast<ULONG>(std::min<ULONGLONG>(n - done, 1u << 30));
      ULONG out = 0;
      hr = target->Write(data() + position_ + done, chunk, &out);
      done += out;
      // A target that takes less than it was offered ends the copy, even when it reported success.
      if (out < chunk) break;
    }
    position_ += n;
    if (read != nullptr) read->QuadPart = n;
    if (written != nullptr) written->QuadPart = done;
    return hr;
  }
  STDMETHODIMP Commit(DWORD) override { return S_OK; }
  STDMETHODIMP Revert() override { return S_OK; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  STDMETHODIMP Stat(STATSTG* stat, DWORD) override {
    if (stat == nullptr) return STG_E_INVALIDPOINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    // This is the logical size, not the block's capacity. The name stays null whatever the flag
    // asks for.
    stat->cbSize.QuadPart = size_;
    return S_OK;
  }
  // Nothing here clones a stream.
  STDMETHODIMP Clone(IStream** clone) override {
    if (clone == nullptr) return STG_E_INVALIDPOINTER;
    *clone = nullptr;
    return E_NOTIMPL;
  }

  HGLOBAL block() const { return block_; }
  ULONGLONG size() const { return size_; }
  const BYTE* bytes() { return data(); }

 private:
  // The address is looked up at each use and not kept in a field, because reserve can replace the
  // block.
  BYTE* data() { return static_cast<BYTE*>(zwin_global_address(block_, nullptr)); }

  // Makes room for that many bytes without touching size_. Doubling keeps many small writes from
  // reallocating each time: a block of 100 asked for 101 grows to 200. Both the request and the
  // doubled size stop at 0x7FFFFFFF.
  bool reserve(ULONGLONG bytes) {
    if (bytes > 0x7FFFFFFF) return false;
    SIZE_T have = 0;
    if (zwin_global_address(block_, &have) != nullptr && have >= bytes) return true;
    SIZE_T want = std::max<SIZE_T>(static_cast<SIZE_T>(bytes), std::min<SIZE_T>(have * 2, 0x7FFFFFFF));
    HGLOBAL grown = GlobalReAlloc(block_, want, GMEM_MOVEABLE);
    if (grown == 0) return false;
    // The handle is replaced only after success, so a failed growth leaves the stream on its old
    // block.
    block_ = grown;
    return true;
  }

  std::atomic<ULONG> refs_{1};
  HGLOBAL block_;
  BOOL free_;
  ULONGLONG size_;
  ULONGLONG position_ = 0;
};

// Walks a fixed copy of a list of objects. It holds a reference on each from construction to
// destruction, so the caller may drop its own; the entries must not be null.
class EnumUnknown final : public IEnumUnknown {
 public:
  explicit EnumUnknown(const std::vector<IUnknown*>& items) : items_(items) {
    for (IUnknown* o : items_) o->AddRef();
  }
  ~EnumUnknown() {
    for (IUnknown* o : items_) o->Release();
  }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IEnumUnknown) {
      *out = static_cast<IEnumUnknown*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP Next(ULONG count, IUnknown** out, ULONG* fetched) override {
    // The count may be left out only for a request of at most one, where S_OK or S_FALSE already
    // tells whether an object came.
    if (out == nullptr || (count > 1 && fetched == nullptr)) return E_POINTER;
    ULONG n = 0;
    while (n < count && next_ < items_.size()) {
      out[n] = items_[next_++];
      // Each object handed out carries a reference that the caller must release.
      out[n]->AddRef();
      ++n;
    }
    if (fetched != nullptr) *fetched = n;
    // Asking for 3 with 2 left fills two entries, reports 2 and returns S_FALSE; asking for 0
    // returns S_OK.
    return n == count ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override {
    // next_ never passes the end, so this cannot wrap. With 5 items and next_ at 4, skipping 3
    // stops at 5 and returns S_FALSE.
    const size_t left = items_.size() - next_;
    next_ += std::min<size_t>(left, count);
    return count <= left ? S_OK : S_FALSE;
  }
  STDMETHODIMP Reset() override {
    next_ = 0;
    return S_OK;
  }
  STDMETHODIMP Clone(IEnumUnknown** clone) override {
    if (clone == nullptr) return E_POINTER;
    auto* c = new EnumUnknown(items_);
    // The copy goes on from the same place, and its constructor takes references of its own.
    c->next_ = next_;
    *clone = c;
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
  std::vector<IUnknown*> items_;
  size_t next_ = 0;
};

}  // namespace

extern "C" {

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** stream) {
  if (stream == nullptr) return E_INVALIDARG;
  *stream = nullptr;
  SIZE_T size = 0;
  if (block == 0) {
    // The empty block made here gets its first real capacity when reserve is called for a write or
    // a resize.
    block = GlobalAlloc(GMEM_MOVEABLE, 0);
    if (block == 0) return E_OUTOFMEMORY;
  } else if (GlobalFlags(block) == GMEM_INVALID_HANDLE) {
    return E_INVALIDARG;
  } else {
    // All of a block passed in counts as content, so the stream starts with its full GlobalSize
    // readable.
    size = GlobalSize(block);
  }
  *stream = new MemoryStream(block, delete_on_release, size);
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
  if (block == nullptr) return E_INVALIDARG;
  *block = 0;
  // Only streams of this file's class have a block to give; another implementation, or null, is
  // refused. The handle stays the stream's current one only until it next grows.
  auto* memory = dynamic_cast<MemoryStream*>(stream);
  if (memory == nullptr) return E_INVALIDARG;
  *block = memory->block();
  return S_OK;
}

}  // extern "C"

namespace zwin::com {

IEnumUnknown* make_enum_unknown(const std::vector<IUnknown*>& objects) { return new EnumUnknown(objects); }

// Copies the whole content from offset 0, wherever the position stands, and does not move it. An
// empty stream and one of another class both give an empty vector.
std::vector<BYTE> stream_bytes(IStream* stream) {
  auto* memory = dynamic_cast<MemoryStream*>(stream);
  if (memory == nullptr || memory->size() == 0) return {};
  const BYTE* p = memory->bytes();
  return p == nullptr ? std::vector<BYTE>{} : std::vector<BYTE>(p, p + memory->size());
}

}  // namespace zwin::com
