#pragma once
// The source manager's state: the applications that opened it, the sources
// they have open, the sources it knows of and the notifications it
// delivered.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "twain/source_manager.h"
#include "win/module.h"

namespace twain32 {

// A source as the manager lists it; identity.Id is the manager's Id for it.
struct Listed {
  std::string path;  // native, without links
  TW_IDENTITY identity;
};

struct Application {
  TW_IDENTITY identity;
  HWND window = 0;
  TW_UINT16 condition = TWCC_SUCCESS;
  std::vector<Listed> listing;  // taken at MSG_GETFIRST
  size_t next = 0;              // MSG_GETNEXT's place in it
};

// A source an application has open. While one of its calls is under way it
// is not unloaded: a close during a nested call takes effect after it, and
// the notifications it sends are posted when the call has returned (the
// thread may dispatch its messages inside the call, waiting on a server,
// and a notification dispatched there would never reach the application's
// loop).
struct Session {
  TW_UINT32 application_id = 0;
  std::string path;
  HMODULE module = 0;
  DSENTRYPROC entry = nullptr;
  TW_IDENTITY identity{};
  int calls = 0;
  bool closed = false;
  bool has_callback = false;
  TW_CALLBACK callback{};
  struct Held {
    HWND window;
    TW_UINT16 msg;
  };
  std::vector<Held> held;
};

class Manager {
 public:
  TW_UINT16 Entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                  TW_MEMREF data);

  // Adds a path; the Id of the file it names, 0 when it names none.
  TW_UINT32 AddSource(const std::string& path);

  std::vector<std::string> added_paths;
  std::vector<ZwinTwainNotification> notifications;

 private:
  // Triplets of an application to the manager itself (manager_triplets.cpp).
  TW_UINT16 ManagerTriplet(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 OpenManager(pTW_IDENTITY origin, TW_MEMREF data);
  TW_UINT16 CloseManager(Application& app);
  TW_UINT16 Identity(Application& app, pTW_IDENTITY origin, TW_UINT16 msg, TW_MEMREF data);
  TW_UINT16 Status(TW_UINT16& condition, TW_MEMREF data);

  // Sources (source_sessions.cpp).
  TW_UINT16 OpenSource(Application& app, pTW_IDENTITY origin, pTW_IDENTITY wanted);
  TW_UINT16 CloseSource(Application& app, pTW_IDENTITY origin, pTW_IDENTITY source);
  TW_UINT16 ToSource(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                     TW_MEMREF data);
  TW_UINT16 CallSource(const std::shared_ptr<Session>& session, pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF data);
  void Unload(TW_UINT32 source_id);

  // Notifications of a source (notifications.cpp).
  TW_UINT16 FromSource(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg);

  // The sources that can be opened now (source_catalogue.cpp).
  std::vector<Listed> ListSources(const TW_IDENTITY& asker);
  const Listed* DefaultSource(const std::vector<Listed>& listed) const;
  TW_UINT32 IdForPath(const std::string& path);

  Application* FindApplication(const TW_IDENTITY* origin);
  TW_UINT16 Fail(TW_UINT16& condition, TW_UINT16 code) {
    condition = code;
    return TWRC_FAILURE;
  }

  std::map<TW_UINT32, Application> applications_;
  std::map<TW_UINT32, std::shared_ptr<Session>> sessions_;  // by source Id
  std::map<std::string, TW_UINT32> ids_;                      // by path
  std::string default_path_;  // the source last selected or opened
  TW_UINT32 next_id_ = 1;
  // The condition code of failures of callers the manager does not know.
  TW_UINT16 stray_condition_ = TWCC_SUCCESS;
};

Manager& TheManager();

}  // namespace twain32
