#pragma once
// The standard font object as a value: its class, a copy of a control's
// font, and the font as one property-bag key holding such an object, as
// hosts keep a font.

#include "win/ocx/font.h"
#include "win/ocx/prop_exchange.h"

// The class of the standard font object: CoCreateInstance makes a font of
// its own (in process, without registration, while the framework is
// loaded), which a property bag keeps by its attributes "Name", "Size",
// "Charset", "Weight", "Underline", "Italic", "Strikethrough"
// (IPersistPropertyBag).
ZWINAPI_EXPORT extern const CLSID CLSID_StdFont;

namespace zwin::ocx {
// A new font object (one reference) with a copy of the font's attributes,
// which later changes of the font do not reach.
ZWINAPI_EXPORT IDispatch* CopyFontObject(const CFontHolder& font);
}  // namespace zwin::ocx

// The font as one key, `name`, holding a font object. Saving to a property
// bag writes a copy of the font; loading from one takes the attributes of
// the font object under that key, else the keys PX_Font writes (a form saved
// with those), else the default (`ambient`, else `default_font`). Streams
// and the reset, which keep no objects, run PX_Font.
ZWINAPI_EXPORT BOOL PX_FontObject(CPropExchange* px, LPCSTR name, CFontHolder& font,
                                  const FONTDESC* default_font = nullptr, IDispatch* ambient = nullptr);
