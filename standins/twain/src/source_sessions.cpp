// Opening, calling and closing sources.

#include <cstring>
#include <utility>

#include "manager.h"
#include "win/ui/queue.h"

namespace twain32 {

namespace {

// The listed source the application asked for: by the Id the manager gave
// it, else by product name; the default only when it named neither.
const Listed* wanted_source(const std::vector<Listed>& listed, const Listed* fallback, const TW_IDENTITY& wanted) {
  // The whole list is searched by Id before any name is tried, so an Id wins over a name that
  // disagrees with it. Id 0 counts as no Id.
  for (const Listed& l : listed) {
    if (wanted.Id != 0 && l.identity.Id == wanted.Id) return &l;
  }
  if (wanted.ProductName[0] != '\0') {
    for (const Listed& l : listed) {
      if (std::strncmp(l.identity.ProductName, wanted.ProductName, sizeof wanted.ProductName) == 0) return &l;
    }
    return nullptr;
  }
  // Reached only without a product name. An unlisted Id such as 9999 gives null, which OpenSource
  // answers with TWCC_NODS; Id 0 gives the fallback, itself null when nothing is listed.
  return wanted.Id == 0 ? fallback : nullptr;
}

DSENTRYPROC bind_entry(HMODULE module) {
  return reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(module, "DS_Entry")));
}

}  // namespace

// Loads the source, gives it its Id and the identity in pData, and passes
// MSG_OPENDS on; a source that refuses is unloaded again and its condition
// code becomes the manager's.
TW_UINT16 Manager::OpenSource(Application& app, pTW_IDENTITY origin, pTW_IDENTITY wanted) {
  const std::vector<Listed> listed = ListSources(app.identity);
  // `source` points into `listed`, so the list must outlive every use of it below.
  const Listed* source = wanted_source(listed, DefaultSource(listed), *wanted);
  if (source == nullptr) return Fail(app.condition, TWCC_NODS);
  for (const auto& [id, session] : sessions_) {
    if (session->application_id == app.identity.Id && session->path == source->path && !session->closed) {
      return Fail(app.condition, TWCC_SEQERROR);
    }
  }
  auto session = std::make_shared<Session>();
  session->application_id = app.identity.Id;
  session->path = source->path;
  session->identity = source->identity;
  // Listing has already released its own load of the library; the session takes one here and holds
  // it until Unload.
  session->module = LoadLibraryA(source->path.c_str());
  if (session->module == 0) return Fail(app.condition, TWCC_NODS);
  session->entry = bind_entry(session->module);
  if (session->entry == nullptr) {
    // The session is not in sessions_ yet, so Unload could not find it and the library is freed
    // directly.
    FreeLibrary(session->module);
    return Fail(app.condition, TWCC_NODS);
  }
  const TW_UINT32 id = source->identity.Id;
  *wanted = source->identity;
  // Entered before MSG_OPENDS goes out, because FromSource refuses an origin whose Id is not in
  // sessions_, and a source may notify while it opens.
  sessions_[id] = session;
  const TW_UINT16 answer = CallSource(session, origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, wanted);
  if (answer != TWRC_SUCCESS) {
    // TWCC_BUMMER stands if the source leaves the status unfilled. The source is asked before
    // Unload, since its entry point goes with the library.
    TW_STATUS status{TWCC_BUMMER, 0};
    CallSource(session, origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    Unload(id);
    return Fail(app.condition, status.ConditionCode);
  }
  default_path_ = source->path;
  return TWRC_SUCCESS;
}

// Passes MSG_CLOSEDS on; the source is unloaded once it agreed.
TW_UINT16 Manager::CloseSource(Application& app, pTW_IDENTITY origin, pTW_IDENTITY source) {
  auto it = sessions_.find(source->Id);
  if (it == sessions_.end() || it->second->application_id != app.identity.Id || it->second->closed) {
    return Fail(app.condition, TWCC_BADDEST);
  }
  const std::shared_ptr<Session> session = it->second;
  const TW_UINT16 answer = CallSource(session, origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, source);
  if (answer != TWRC_SUCCESS) {
    TW_STATUS status{TWCC_BUMMER, 0};
    CallSource(session, origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return Fail(app.condition, status.ConditionCode);
  }
  session->closed = true;
  // A close made from a callback finds the outer triplet counted as 1; MSG_CLOSEDS raises that to
  // 2 and back to 1, so the library stays. ToSource unloads it once the outer call brings the
  // count to 0.
  if (session->calls == 0) Unload(source->Id);
  return TWRC_SUCCESS;
}

TW_UINT16 Manager::ToSource(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF data) {
  Application* app = FindApplication(origin);
  if (app == nullptr) return Fail(stray_condition_, TWCC_SEQERROR);
  // Reset for each triplet passed on. A failure of the source is not copied here; the application
  // reads that from the source's own DAT_STATUS.
  app->condition = TWCC_SUCCESS;
  auto it = sessions_.find(dest->Id);
  if (it == sessions_.end() || it->second->application_id != app->identity.Id || it->second->closed) {
    return Fail(app->condition, TWCC_BADDEST);
  }
  const std::shared_ptr<Session> session = it->second;
  if (dg == DG_CONTROL && dat == DAT_CALLBACK) {
    if (msg != MSG_REGISTER_CALLBACK) return Fail(app->condition, TWCC_BADPROTOCOL);
    if (data == nullptr) return Fail(app->condition, TWCC_BADVALUE);
    // Registration ends in the manager and is not passed to the source. The structure is copied,
    // so the application need not keep its own; a null procedure brings back posting to the
    // window.
    std::memcpy(&session->callback, data, sizeof session->callback);
    session->has_callback = session->callback.CallBackProc != nullptr;
    return TWRC_SUCCESS;
  }
  const TW_UINT16 answer = CallSource(session, origin, dg, dat, msg, data);
  if (session->closed && session->calls == 0) Unload(dest->Id);
  return answer;
}

TW_UINT16 Manager::CallSource(const std::shared_ptr<Session>& session, pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                              TW_UINT16 msg, TW_MEMREF data) {
  ++session->calls;
  const TW_UINT16 answer = session->entry(origin, dg, dat, msg, data);
  if (--session->calls == 0) {
    // Only the return of the outermost call gets here, so a source that pumps messages in a nested
    // call cannot take them. The list is emptied before the posting starts, so no entry is posted
    // twice.
    for (const Session::Held& h : std::exchange(session->held, {})) {
      const bool posted =
          PostMessageA(h.window, ZWIN_TWAIN_NOTIFY_MESSAGE, h.msg, static_cast<LPARAM>(session->identity.Id)) != FALSE;
      notifications.push_back({session->identity.Id, session->application_id, h.msg,
                               static_cast<TW_UINT16>(posted ? ZWIN_TWAIN_POSTED : ZWIN_TWAIN_UNDELIVERED)});
    }
  }
  return answer;
}

void Manager::Unload(TW_UINT32 source_id) {
  auto it = sessions_.find(source_id);
  if (it == sessions_.end()) return;
  // Read before the erase, which may destroy the session that holds it.
  const HMODULE module = it->second->module;
  sessions_.erase(it);
  FreeLibrary(module);
}

}  // namespace twain32
