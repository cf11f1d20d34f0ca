// Opening and closing the link to the scanning server, and its boxes.

#include "link/server_link.h"

#include <cstdio>
#include <new>

#include "host/source_host.h"
#include "triplets/relay_error.h"

namespace zivrads {

namespace {

constexpr const char* kCallBackProgId = "RelayCallBk.RelayCallBk.1";
constexpr const char* kServerProgId = "Relay_Server.IRelayServer";
// The stop icon, system-modal (MB_ICONHAND | MB_SYSTEMMODAL).
constexpr UINT kCriticalBoxStyle = 0x1010;

// Reports a failed consistency check, then shows the box and refuses.
[[noreturn]] void link_failure(const char* check, const char* text, int line) {
  if (check != nullptr) host::report_assertion(kLinkSource, check, line);
  ShowCriticalError(text, kLinkSource, line);
  throw CRelayError(TWRC_FAILURE, TWCC_BUMMER, kLinkSource, line);
}

void create_callback(ServerLinks& links) {
  if (links.callback) link_failure("m_pRelayCallBk == NULL", "m_pRelayCallBk apparently previously initialized", __LINE__);
  links.callback = host::create_object(kCallBackProgId);
  if (!links.callback) link_failure(nullptr, "Cannot load ZIVRA TWAIN COM CallBk", __LINE__);
}

void create_server(ServerLinks& links) {
  if (links.server) link_failure("m_pRelayServer == NULL", "m_pRelayServer apparently previously initialized", __LINE__);
  try {
    links.server = host::create_object(kServerProgId);
  } catch (const std::bad_alloc&) {
    link_failure("m_pRelayServer != NULL", "Cannot load ZIVRA TWAIN COM Server (new class)", __LINE__);
  }
  if (!links.server) link_failure(nullptr, "Cannot load ZIVRA TWAIN COM Server (CreateDispatch)", __LINE__);
  if (!links.server->OwnsReference()) host::report_assertion(kLinkSource, "m_pRelayServer->m_bAutoRelease", __LINE__);
}

void attach_controls(CDataSource& source) {
  ServerLinks& links = source.server_links;
  if (links.scan_control) link_failure("m_pZScan == NULL", "m_pZScan apparently previously initialized", __LINE__);
  links.scan_control = relay_calls::ScanControlObject(*links.server);
  if (!links.scan_control) link_failure(nullptr, "Cannot load ZSCAN connection object", __LINE__);
  source.job_results = relay_calls::JobResultsCollection(*links.server);
  if (!source.job_results) link_failure(nullptr, "Cannot load ZJOBRESULTS connection object", __LINE__);
}

}  // namespace

void ShowCriticalError(const std::string& text, const char* source, int line) {
  char message[1024];
  std::snprintf(message, sizeof message, "%s\r\nFile: '%s' at line %d", text.c_str(), source, line);
  host::message_box(message, "Zivra Critical Error", kCriticalBoxStyle);
}

void OpenServerLink(CDataSource& source) {
  create_callback(source.server_links);
  create_server(source.server_links);
  attach_controls(source);
}

void CloseServerLink(CDataSource& source) {
  ServerLinks& links = source.server_links;
  if (links.callback && !links.callback->OwnsReference()) {
    host::report_assertion(kLinkSource, "m_pRelayCallBk->m_bAutoRelease", __LINE__);
  }
  links.callback.reset();
  source.job_results.reset();
  links.scan_control.reset();
  if (!links.server) return;
  if (!links.server->OwnsReference()) host::report_assertion(kLinkSource, "m_pRelayServer->m_bAutoRelease", __LINE__);
  // A clean-up that fails (the server's process ended, or it answered with
  // an error) still lets the connection go: kept, it would refuse every
  // later open of this process, and the server ends once its object is
  // released without one.
  try {
    relay_calls::CleanupComServer(*links.server);
  } catch (...) {
  }
  links.server.reset();
}

Automation& ScanControlOf(const CDataSource& source, const char* where, int32_t line) {
  if (!source.server_links.scan_control) refuse(TWCC_BUMMER, where, line);
  return *source.server_links.scan_control;
}

void RefuseWithoutServer(const CDataSource&, const char* where, int32_t line) { refuse(TWCC_BUMMER, where, line); }

}  // namespace zivrads
