// The scan control's side of the companion connection: its four slots,
// the announcement and withdrawal of companions, and the slot names that
// it keeps in the container.

#include <string>

#include "object/scan_ctrl.h"

namespace {

constexpr const char* kSlotKeys[] = {"DisplayCtl1", "DisplayCtl2", "FormProcCtl", "ImageProcCtl"};
// The order in which the names are exchanged with the container.
constexpr zscan::Slot kExchangeOrder[] = {zscan::kDisplay2, zscan::kDisplay1, zscan::kFormProc, zscan::kImageProc};

}  // namespace

DWORD CZScanCtrl::BindCompanion(DWORD old, DWORD value) {
  if (old != 0) {
    if (value != 0 && value != old) ThrowErrorId(ZGERRCONTROLALREADYCONNECTED);
    const LONG none = 0;
    SetPropertyByName(ControlOfNumber(old), "PrivateScanDispatch", VT_I4, &none);
  }
  if (value == 0) return 0;
  const LONG own = static_cast<LONG>(GetControllingUnknownToken());
  SetPropertyByName(ControlOfNumber(value), "PrivateScanDispatch", VT_I4, &own);
  return value;
}

// A slot property put by the host (or by a name lookup): the image-processing
// and form controls bound so also receive the session.
void CZScanCtrl::SetSlot(zscan::Slot slot, LONG value) {
  slots_[slot] = BindCompanion(slots_[slot], static_cast<DWORD>(value));
  SetModifiedFlag();
  if ((slot == zscan::kImageProc || slot == zscan::kFormProc) && slots_[slot] != 0) {
    const LONG session = static_cast<LONG>(EngineSession);
    SetPropertyByName(ControlOfNumber(slots_[slot]), "PrivateEngine", VT_I4, &session);
  }
}

// A companion announces itself: it is bound to the first slot whose name
// is its container name, without the session.
void CZScanCtrl::SetPrivateConnectNotify(LONG companion) {
  IUnknown* control = ControlOfNumber(static_cast<DWORD>(companion));
  const std::string name = GetControlName(control);
  if (name.empty()) ThrowErrorId(ZGERRCONTROLNOTFOUND);
  for (zscan::Slot slot : {zscan::kDisplay1, zscan::kDisplay2, zscan::kFormProc, zscan::kImageProc}) {
    if (SlotName(slot) == name) {
      slots_[slot] = BindCompanion(slots_[slot], static_cast<DWORD>(companion));
      return;
    }
  }
  ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
}

LONG CZScanCtrl::GetPrivateConnectNotify() {
  ThrowErrorId(ZGERRVBPROPERTYISWRITEONLY);
  return 0;
}

// A companion leaves: the first slot that holds it is emptied through its
// property, which unbinds the companion too.
void CZScanCtrl::SetPrivateDisconnect(LONG companion) {
  if (companion == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  for (zscan::Slot slot : {zscan::kDisplay1, zscan::kDisplay2, zscan::kFormProc, zscan::kImageProc}) {
    if (slots_[slot] == static_cast<DWORD>(companion)) {
      SetSlot(slot, 0);
      return;
    }
  }
  ThrowErrorId(ZGERRCONTROLNOTFOUND);
}

LONG CZScanCtrl::GetPrivateDisconnect() {
  ThrowIfNoShow();
  ThrowErrorId(ZGERRVBPROPERTYISWRITEONLY);
  return 0;
}

BSTR CZScanCtrl::GetPrivateControlName() {
  ThrowIfNoShow();
  return StringToBSTR(AmbientDisplayName().c_str());
}

void CZScanCtrl::SetPrivateControlName(LPCSTR) { ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

// --- Slot names -----------------------------------------------------------------

std::string CZScanCtrl::SlotName(zscan::Slot slot) {
  if (AmbientDisplayName().empty()) return {};
  return slot_names_[slot];
}

void CZScanCtrl::SetSlotName(zscan::Slot slot, const std::string& name) {
  if (AmbientDisplayName().empty()) return;
  slot_names_[slot] = name;
  const DWORD found = name.empty() ? 0 : FindControlByName(name.c_str());
  if (!name.empty() && found == 0) ThrowErrorId(ZGERRCONTROLNOTFOUND);
  SetSlot(slot, static_cast<LONG>(found));
}

// The names of the bound controls, with the container only. Loading, a
// name the container does not hold yet stays stored: the control binds
// when it is sited and announces itself. A name that cannot be bound (the
// control is bound elsewhere, or is no companion) fails nothing: the load
// goes on.
void CZScanCtrl::ExchangeBoundNames(CZivraPropExchange& px) {
  if (px.GetMode() != CZivraPropExchange::kContainer) return;
  for (zscan::Slot slot : kExchangeOrder) {
    std::string name;
    if (!px.IsLoading()) {
      name = slot_names_[slot];
      if (name.empty() && slots_[slot] != 0) {
        IUnknown* bound = UnknownFromToken(slots_[slot]);
        if (bound != nullptr) name = GetControlName(bound);
      }
    }
    px.PX_String(kSlotKeys[slot], name, "");
    if (!px.IsLoading()) continue;
    try {
      SetSlotName(slot, name);
    } catch (const CException&) {
    }
  }
}
