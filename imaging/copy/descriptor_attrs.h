#pragma once
// Attribute access of one descriptor that remembers the first failure.

#include "filterhub.h"

namespace imglib::copy {

class Attrs {
 public:
  explicit Attrs(ImageDesc d) : d_(d) {}

  ImageDesc desc() const { return d_; }

  // The attribute, or 0 with the failure kept.
  DWORD get(DWORD id) {
    ZERR s = 0;
    const DWORD v = GetImageAttr(d_, id, &s);
    if (s != ZERR_OK && status_ == ZERR_OK) status_ = s;
    return v;
  }
  void set(DWORD id, DWORD value) {
    ZERR s = 0;
    SetImageAttr(d_, id, static_cast<LPARAM>(value), &s);
    if (s != ZERR_OK && status_ == ZERR_OK) status_ = s;
  }
  // Reads without keeping a failure: false when it failed.
  bool try_get(DWORD id, DWORD& value) const {
    ZERR s = 0;
    value = GetImageAttr(d_, id, &s);
    return s == ZERR_OK;
  }
  void try_set(DWORD id, DWORD value) const {
    ZERR s = 0;
    SetImageAttr(d_, id, static_cast<LPARAM>(value), &s);
  }

  ZERR status() const { return status_; }

 private:
  ImageDesc d_;
  ZERR status_ = ZERR_OK;
};

// Copies one attribute from source to destination: the first failing status.
inline ZERR copy_attr(ImageDesc source, ImageDesc destination, DWORD id) {
  ZERR s = 0;
  const DWORD v = GetImageAttr(source, id, &s);
  if (s != ZERR_OK) return s;
  SetImageAttr(destination, id, static_cast<LPARAM>(v), &s);
  return s;
}

}  // namespace imglib::copy
