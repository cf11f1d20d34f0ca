// Routing of session settings to the process modules of the session.

#include "module_routing.h"

#include <array>
#include <cstring>

#include "zpm310.h"
#include "zrq/settings.h"

namespace zrq::routing {
namespace {

// The module of each routed group.
struct GroupModule {
  WORD group;
  // A pointer to a member, so one constant table serves all sessions and module_of reads the
  // handle the session holds at the time of the call.
  DWORD ZVSession::*handle;
};
// Keyed by the high word of a setting id. A group with no row, such as 0x100F, makes module_of
// return 0, and the session's own table answers.
constexpr std::array<GroupModule, 13> kGroupModules{{
    {0x1004, &ZVSession::hDespeckle},
    {0x1005, &ZVSession::hBorder},
    {0x1006, &ZVSession::hDeshade},
    {0x1007, &ZVSession::hLineRemoval},
    {0x1008, &ZVSession::hDeskew},
    {0x1009, &ZVSession::hPatchcode},
    {0x100A, &ZVSession::hBarcode},
    {0x100B, &ZVSession::hFilter},
    {0x100C, &ZVSession::hScheduler},
    {0x100D, &ZVSession::hFormRec},
    {0x100E, &ZVSession::hSweng},
    {0x1010, &ZVSession::hRotate},
    {0x1011, &ZVSession::hClip},
}};

// Session settings that stand for a module's: the id they are routed as
// and the selector they take.
enum class Selector { kSame, kCapability, kBackWhenZero };
// kSame leaves the selector alone, kCapability forces it to -1, and kBackWhenZero turns 0 into 1
// but lets other values such as -1 through.
struct Translation {
  DWORD sessionId;
  DWORD moduleId;
  Selector selector;
};
constexpr std::array<Translation, 5> kTranslations{{
    {ZVS_bPickRectEnabled, 0x10110001, Selector::kSame},
    {ZVS_bPickRectCap, 0x10110001, Selector::kCapability},
    {ZVS_bPickRectEnableBack, 0x10110001, Selector::kBackWhenZero},
    {ZVS_uRotationFront, 0x1010000B, Selector::kSame},
    {ZVS_uRotationBack, 0x1010000B, Selector::kBackWhenZero},
}};

constexpr DWORD kDuplexCapability = 0x100E0001;  // the software source's duplex setting
constexpr DWORD kClipBackside = 0x10110002;
constexpr DWORD kBarcodesFound = 0x100A000B;
constexpr DWORD kPatchFound = 4;  // the patch code module's own settings
constexpr DWORD kPatchEnabled = 1;

void translate(DWORD* id, LONG* selector) {
  // Handled apart from the table because the module depends on the selector: with -1 the id
  // becomes 0x100E0001, owned by hSweng, otherwise 0x10110002, owned by hClip.
  if (*id == ZVS_bBacksideEnable) {
    *id = *selector == -1 ? kDuplexCapability : kClipBackside;
    return;
  }
  for (const Translation& t : kTranslations) {
    if (t.sessionId != *id) continue;
    *id = t.moduleId;
    if (t.selector == Selector::kCapability) *selector = -1;
    if (t.selector == Selector::kBackWhenZero && *selector == 0) *selector = 1;
    return;
  }
}

// The module's id for a session id: its dwPrivateSetBase plus the id's low
// word.
ZERR module_id(DWORD module, DWORD id, DWORD* out) {
  // The base is asked of the module on each call. With a base of 0x5000, for example, id
  // 0x1011000B becomes 0x500B.
  DWORD base = 0;
  ZERR status = ZPM_CallProcessProc(module, ZPM_MSG_GET, ZPM_SET_PRIVATE_SET_BASE, 0,
                                    reinterpret_cast<DWORD_PTR>(&base), sizeof base);
  if (status != ZERR_OK) return status;
  *out = base + (id & 0xFFFF);
  return ZERR_OK;
}

// Sends the id as it stands, without the base that module_id adds. The returned value counts only
// when the status is ZERR_OK.
DWORD read_own(DWORD module, DWORD id, ZERR* status) {
  DWORD value = 0;
  *status = ZPM_CallProcessProc(module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(&value), sizeof value);
  return value;
}

// uPatchCode while patch codes are returned as barcodes: when the barcode
// module found codes and no patch code module found one, the session's own
// ufBarPatchReturn answers.
std::optional<ZERR> patch_code(ZVSession& session, DWORD size, void* buffer) {
  DWORD found = 0;
  std::optional<ZERR> read = send_get(session, kBarcodesFound, 0, sizeof found, &found);
  // No barcode module, a failed read and a count of zero all return nothing, which sends get on to
  // the ordinary routing.
  if (!read || *read != ZERR_OK || found == 0) return std::nullopt;
  if (session.hPatchcode != 0) {
    ZERR status = ZERR_OK;
    const DWORD patch = read_own(session.hPatchcode, kPatchFound, &status);
    // From here on a failed read is itself the answer, unlike the barcode read above.
    if (status != ZERR_OK) return status;
    const DWORD enabled = read_own(session.hPatchcode, kPatchEnabled, &status);
    if (status != ZERR_OK) return status;
    // Both values must be nonzero for the patch code module to answer; a found code while
    // kPatchEnabled reads 0 does not count.
    if (patch != 0 && enabled != 0) return std::nullopt;
  }
  // Checked only once this answer is chosen, because the copy below writes four bytes whatever the
  // caller's size.
  if (size < sizeof(DWORD)) return ZERR_PARAM_SIZE;
  std::memcpy(buffer, &session.ufBarPatchReturn, sizeof(DWORD));
  return ZERR_OK;
}

bool picking_rect(DWORD id) { return id == ZVS_PickingRect || id == ZVS_PickingRectBack; }
// Any id but the front one gives side 1, so this is meaningful only after picking_rect has
// accepted the id.
LONG side_of(DWORD id) { return id == ZVS_PickingRect ? 0 : 1; }

}  // namespace

DWORD module_of(const ZVSession& session, DWORD id) {
  // For 0x1011000B the group is 0x1011, which selects hClip.
  const WORD group = static_cast<WORD>(id >> 16);
  for (const GroupModule& g : kGroupModules) {
    if (g.group == group) return session.*g.handle;
  }
  return 0;
}

std::optional<ZERR> send_get(ZVSession& session, DWORD id, LONG selector, DWORD size, void* buffer) {
  const DWORD module = module_of(session, id);
  // An empty result is not an error: it tells the caller that no module is loaded for the id,
  // while a failure inside a loaded module comes back as a status.
  if (module == 0) return std::nullopt;
  DWORD target = 0;
  if (ZERR status = module_id(module, id, &target)) return status;
  return ZPM_CallProcessProc(module, ZPM_MSG_GET, target, selector, reinterpret_cast<DWORD_PTR>(buffer), size);
}

std::optional<ZERR> send_set(ZVSession& session, DWORD id, LONG selector, DWORD size, DWORD_PTR value) {
  const DWORD module = module_of(session, id);
  if (module == 0) return std::nullopt;
  DWORD target = 0;
  if (ZERR status = module_id(module, id, &target)) return status;
  // The value is passed on untouched, since it need not be an address: set_picking_rect puts a
  // packed Funit in it.
  return ZPM_CallProcessProc(module, ZPM_MSG_SET, target, selector, value, size);
}

std::optional<ZERR> get(ZVSession& session, DWORD id, LONG selector, DWORD size, void* buffer) {
  // The caller's selector is ignored for the rectangles, because the id already names the side.
  if (picking_rect(id)) return get_picking_rect(session, side_of(id), size, buffer);
  if (id == ZVS_uPatchCode && selector == 0 && session.ufBarPatchReturn != 0 && session.hBarcode != 0) {
    // This tests whether patch_code gave an answer, not whether it succeeded, so ZERR_OK and error
    // codes both return here.
    if (std::optional<ZERR> answer = patch_code(session, size, buffer)) return answer;
  }
  translate(&id, &selector);
  return send_get(session, id, selector, size, buffer);
}

std::optional<ZERR> set(ZVSession& session, DWORD id, LONG selector, DWORD size, DWORD_PTR value) {
  if (picking_rect(id)) return set_picking_rect(session, side_of(id), size, value);
  // Changes the local id and selector only: ZVS_uRotationBack with selector 0 goes out as
  // 0x1010000B with selector 1.
  translate(&id, &selector);
  return send_set(session, id, selector, size, value);
}

}  // namespace zrq::routing
