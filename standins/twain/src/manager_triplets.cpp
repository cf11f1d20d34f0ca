// The manager's own triplets (pDest null): opening and closing the manager,
// the sources' identities, opening and closing sources, the condition code.

#include <cstring>

#include "manager.h"

namespace twain32 {

namespace {

// Carries out the triplets an application addresses to the manager itself. ManagerTriplet looks up
// the application, chooses which condition code the call will set, and passes on to Status,
// OpenManager, CloseManager or Identity, the last of which lists, selects, opens and closes
// sources. A failure leaves its code in the application's condition, or in stray_condition_ for an
// unknown caller, where Status picks it up. Apart from opening and the status query, the
// application must already have the manager open.
bool is_status_get(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
  return dg == DG_CONTROL && dat == DAT_STATUS && msg == MSG_GET;
}

}  // namespace

TW_UINT16 Manager::ManagerTriplet(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                  TW_MEMREF data) {
  Application* app = FindApplication(origin);
  TW_UINT16& condition = app != nullptr ? app->condition : stray_condition_;
  // Answered before the reset below, which would wipe the very code being asked for.
  if (is_status_get(dg, dat, msg)) return Status(condition, data);
  condition = TWCC_SUCCESS;
  if (dg != DG_CONTROL) return Fail(condition, TWCC_BADPROTOCOL);
  if (dat == DAT_PARENT && msg == MSG_OPENDSM) {
    if (app != nullptr) return Fail(condition, TWCC_SEQERROR);
    return OpenManager(origin, data);
  }
  if (dat != DAT_PARENT && dat != DAT_IDENTITY) return Fail(condition, TWCC_BADPROTOCOL);
  // Everything else needs the manager open for this application.
  if (app == nullptr) return Fail(condition, TWCC_SEQERROR);
  if (dat == DAT_PARENT) return msg == MSG_CLOSEDSM ? CloseManager(*app) : Fail(condition, TWCC_BADPROTOCOL);
  return Identity(*app, origin, msg, data);
}

// pData points at the application's window; the application gets its Id.
TW_UINT16 Manager::OpenManager(pTW_IDENTITY origin, TW_MEMREF data) {
  if (data == nullptr) return Fail(stray_condition_, TWCC_BADVALUE);
  const TW_UINT32 id = next_id_++;
  // Written into the caller's identity before it is copied, so the stored copy has the Id and
  // later calls are found by it.
  origin->Id = id;
  Application& app = applications_[id];
  app.identity = *origin;
  std::memcpy(&app.window, data, sizeof app.window);
  return TWRC_SUCCESS;
}

// Only once the application has closed its sources.
TW_UINT16 Manager::CloseManager(Application& app) {
  for (const auto& [id, session] : sessions_) {
    // A session already marked closed may still be listed while one of its calls is under way, and
    // does not hold up the manager.
    if (session->application_id == app.identity.Id && !session->closed) return Fail(app.condition, TWCC_SEQERROR);
  }
  // This destroys app and its condition, so neither may be touched afterwards.
  applications_.erase(app.identity.Id);
  return TWRC_SUCCESS;
}

TW_UINT16 Manager::Identity(Application& app, pTW_IDENTITY origin, TW_UINT16 msg, TW_MEMREF data) {
  auto* identity = static_cast<pTW_IDENTITY>(data);
  if (identity == nullptr) return Fail(app.condition, TWCC_BADVALUE);
  switch (msg) {
    case MSG_GETFIRST:
      // MSG_GETNEXT walks this snapshot, so a source added meanwhile does not shift it. With two
      // sources, MSG_GETFIRST and one MSG_GETNEXT succeed and the next gives TWRC_ENDOFLIST.
      app.listing = ListSources(app.identity);
      app.next = 0;
      [[fallthrough]];
    case MSG_GETNEXT:
      if (app.next >= app.listing.size()) return TWRC_ENDOFLIST;
      *identity = app.listing[app.next++].identity;
      return TWRC_SUCCESS;
    case MSG_GETDEFAULT: {
      const std::vector<Listed> listed = ListSources(app.identity);
      const Listed* chosen = DefaultSource(listed);
      if (chosen == nullptr) return Fail(app.condition, TWCC_NODS);
      *identity = chosen->identity;
      return TWRC_SUCCESS;
    }
    case MSG_USERSELECT: {
      // No dialog: the source the application named, else the default.
      const std::vector<Listed> listed = ListSources(app.identity);
      const Listed* chosen = nullptr;
      if (identity->ProductName[0] == '\0') {
        chosen = DefaultSource(listed);
      } else {
        for (const Listed& l : listed) {
          // The bound keeps the comparison inside the field even if a name fills it without a
          // terminator.
          if (std::strncmp(l.identity.ProductName, identity->ProductName, sizeof identity->ProductName) == 0) {
            chosen = &l;
            break;
          }
        }
      }
      if (chosen == nullptr) return Fail(app.condition, TWCC_NODS);
      default_path_ = chosen->path;
      *identity = chosen->identity;
      return TWRC_SUCCESS;
    }
    case MSG_OPENDS:
      return OpenSource(app, origin, identity);
    case MSG_CLOSEDS:
      return CloseSource(app, origin, identity);
    default:
      return Fail(app.condition, TWCC_BADPROTOCOL);
  }
}

TW_UINT16 Manager::Status(TW_UINT16& condition, TW_MEMREF data) {
  if (data == nullptr) return Fail(condition, TWCC_BADVALUE);
  TW_STATUS status{condition, 0};
  std::memcpy(data, &status, sizeof status);
  // Reading uses the code up: a second query in a row gives TWCC_SUCCESS.
  condition = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}

}  // namespace twain32
