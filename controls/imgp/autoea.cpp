// The automatic endorse/annotate text: its prefix, whose length with the
// counter's digits must fit the engine's text, and the page's result.

#include <cstring>

#include "imgp_ctrl.h"

namespace {

constexpr DWORD kTextPrefix = 0x100E0967;
constexpr DWORD kText = 0x100E0968;
constexpr DWORD kTextLength = 0x100E0969;
constexpr DWORD kStartNumDigit = 0x100E096D;

}  // namespace

// Either capability is enough. The status of the queries is not looked at, so one that fails with
// 0 ends in ZGERRNOTCAPABLE and not in its own error.
void CZImgpCtrl::RequireAutoEACap() {
  ZERR status = 0;
  if (QueryCap(zimgp::kAutoEAEndorse, &status) != 0) return;
  if (QueryCap(zimgp::kAutoEAAnnotate, &status) != 0) return;
  ThrowErrorId(ZGERRNOTCAPABLE);
}

LONG CZImgpCtrl::GetAutoEAFontTypeMax() {
  ThrowIfNoShow();
  return GetAutoEALimit<0x100E0965, -4>();
}

std::string CZImgpCtrl::GetAutoEATextPrefix() {
  if (!ReadGuard()) return "";
  RequireAutoEACap();
  return ReadText(kTextPrefix, zimgp::kAutoEATextSize);
}

void CZImgpCtrl::SetAutoEATextPrefix(LPCSTR text) {
  const std::string prefix = text != nullptr ? text : "";
  // Prefix and counter digits share one limit: with a limit of 10 and 4 digits, 6 characters pass
  // and 7 raise. This is checked ahead of WriteGuard.
  const LONG most = GetAutoEALimit<kTextLength, -4>();
  const LONG digits = GetAutoEALong<kStartNumDigit>();
  if (static_cast<LONG>(prefix.size()) + digits > most || prefix.size() >= zimgp::kAutoEATextSize) {
    ThrowErrorId(ZGERRSTRINGTOOLONG);
  }
  if (!WriteGuard()) return;
  RequireAutoEACap();
  // The text travels as a bare pointer, so the local copy must live until the call returns.
  ThrowIfFailed(zctl::Services().set(GetEngineHandle(), kTextPrefix, 0, 4, reinterpret_cast<DWORD_PTR>(prefix.c_str())));
  SetModifiedFlag();
}

void CZImgpCtrl::SetCounterStartNumDigit(LONG value) {
  const LONG most = GetAutoEALimit<kTextLength, -4>();
  // The same sum as in SetAutoEATextPrefix, seen from the digits' side. When ReadGuard declines,
  // the prefix comes back empty and the digits alone are held against the limit.
  const std::string prefix = GetAutoEATextPrefix();
  if (value + static_cast<LONG>(prefix.size()) > most) ThrowErrorId(ZGERRSTRINGTOOLONG);
  SetAutoEALong<kStartNumDigit>(value);
}

std::string CZImgpCtrl::GetPEAutoEAText() {
  ThrowIfNoShow();
  CheckPageEnd();
  if (!ReadGuard()) return "";
  RequireAutoEACap();
  return ReadText(kText, zimgp::kAutoEATextSize);
}
