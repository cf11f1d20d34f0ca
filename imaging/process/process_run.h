#pragma once
// One run of the processing driver: the settings it reads and writes and the
// in-memory working descriptor whose image the steps change.

#include "filterhub.h"
#include "ipl/settings.h"

namespace imglib::process {

class ProcessRun {
 public:
  ProcessRun(HIPLSETTINGS settings, ImageDesc work) : settings_(settings), work_(work) {}

  HIPLSETTINGS settings() const { return settings_; }
  ImageDesc work() const { return work_; }

  // A settings property (0 when it cannot be read).
  DWORD get(DWORD id) const;
  LONG get_int(DWORD id) const { return static_cast<LONG>(get(id)); }
  bool on(DWORD id) const { return get(id) != 0; }
  ZERR set(DWORD id, DWORD value) const;
  // A block record of the settings (a clip rectangle) and back.
  ZERR get_rect(DWORD id, IPLClipRect& rect) const;
  ZERR set_rect(DWORD id, const IPLClipRect& rect) const;

  // The working image in the line form of `format` (ZGCOMPREE, ZGCOMPRAW).
  ZERR image(DWORD format, HIPLIMAGE& out) const;
  // Gives the working descriptor `image` in place of the one it held, which
  // it closes. On failure `image` is closed and the old one stays.
  ZERR replace_image(HIPLIMAGE image) const;
  // Describes the working descriptor again by the image it holds, once a
  // step changed that image's size in place.
  ZERR describe_image(HIPLIMAGE image) const;

 private:
  HIPLSETTINGS settings_;
  ImageDesc work_;
};

}  // namespace imglib::process
