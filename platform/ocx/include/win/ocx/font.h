#pragma once
// The stock Font of a control: a font description that gives the control an
// HFONT to draw with and the host a font object (IFontDisp: Name, Size,
// Bold, Italic, Underline, Strikethrough, Weight, Charset) whose changes
// reach the control.

#include <functional>
#include <memory>
#include <string>

#include "win/ole.h"
#include "win/gdi.h"
#include "win/user.h"

typedef union tagCY {
  LONGLONG int64;  // the value × 10000
} CY;

// A font as a control's default names it.
typedef struct tagFONTDESC {
  UINT cbSizeofstruct;
  LPCOLESTR lpstrName;
  CY cySize;  // points × 10000
  SHORT sWeight;
  SHORT sCharset;
  BOOL fItalic;
  BOOL fUnderline;
  BOOL fStrikethrough;
} FONTDESC, *LPFONTDESC;

namespace zwin::ocx {
struct FontState;
}

class ZWINAPI_EXPORT CFontHolder {
 public:
  // `changed` runs after the host changes the font through its font object.
  explicit CFontHolder(std::function<void()> changed = {});
  ~CFontHolder();
  CFontHolder(const CFontHolder&) = delete;
  CFontHolder& operator=(const CFontHolder&) = delete;

  // Sets every attribute from the description (null: 8.25-point
  // "MS Sans Serif", normal weight, default character set).
  void InitializeFont(const FONTDESC* desc = nullptr);
  // The font's HFONT for the screen (96 pixels an inch), made on first use
  // and kept until the font changes; the holder owns it.
  HFONT GetFontHandle();
  // The font object for the host (a new reference).
  IDispatch* GetFontDispatch();
  // Copies the attributes of another font object (the host's Font put);
  // FALSE when it is not a font object.
  BOOL SetFontDispatch(IDispatch* font);

  std::string GetName() const;
  void SetName(const std::string& name);
  CY GetSize() const;
  void SetSize(CY size);
  BOOL GetBold() const;
  void SetBold(BOOL bold);
  BOOL GetItalic() const;
  void SetItalic(BOOL italic);
  BOOL GetUnderline() const;
  void SetUnderline(BOOL underline);
  BOOL GetStrikethrough() const;
  void SetStrikethrough(BOOL strike);
  SHORT GetWeight() const;
  void SetWeight(SHORT weight);
  SHORT GetCharset() const;
  void SetCharset(SHORT charset);

 private:
  std::shared_ptr<zwin::ocx::FontState> state_;
};
