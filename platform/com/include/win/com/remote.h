#pragma once
// Calls across processes: local servers and the message filter.
//
// A program registered under LocalServer32 is started by activation with
// "-Embedding"; it registers its class objects with CoRegisterClassObject
// (CLSCTX_LOCAL_SERVER) and is reached over a Unix-domain socket in a
// per-user folder that only the user can enter (mode 0700, checked to be
// the user's own before use). IUnknown, IDispatch and IClassFactory
// pointers travel both ways, also inside VARIANTs, so either side can call
// the other; by-reference arguments come back with the answer.
// A thread waiting in an outgoing call serves the calls that come in
// (a callee calling back), and pumps its message queue: with a message
// filter registered it asks MessagePending, without one it dispatches the
// messages itself. A callee's filter may refuse a call (HandleInComingCall);
// the caller's RetryRejectedCall then decides whether to try again.
// A peer that ends gives RPC_E_DISCONNECTED at once, and one that does not
// answer within the call time-out (30 s, zwin_test_com_call_timeout for
// tests) gives RPC_S_SERVER_UNAVAILABLE_HR. The time-out counts from the
// call or from the callee's last call back into the caller on that
// connection, whichever is later: a long call that keeps calling back (a
// batch that announces each page) runs as long as it needs, a silent one
// is still given up. When a client ends, the objects it held in the server
// are released.
// Left out: marshalling of other interfaces (a proxy answers
// E_NOINTERFACE for them; dual interfaces are reached through their
// IDispatch half), type information across processes (GetTypeInfoCount
// answers 0), remote machines, security beyond the folder's rights.

#include "win/com/activation.h"

#define SERVERCALL_ISHANDLED 0
#define SERVERCALL_REJECTED 1
#define SERVERCALL_RETRYLATER 2
#define PENDINGMSG_CANCELCALL 0
#define PENDINGMSG_WAITNOPROCESS 1
#define PENDINGMSG_WAITDEFPROCESS 2
#define PENDINGTYPE_TOPLEVEL 1
#define PENDINGTYPE_NESTED 2
#define CALLTYPE_TOPLEVEL 1
#define CALLTYPE_NESTED 2
#define RPC_E_CALL_CANCELED ((HRESULT)0x80010002L)

typedef struct tagINTERFACEINFO {
  IUnknown* pUnk;
  IID iid;
  WORD wMethod;
} INTERFACEINFO, *LPINTERFACEINFO;

struct IMessageFilter : IUnknown {
  STDMETHOD_(DWORD, HandleInComingCall)(DWORD call_type, DWORD caller, DWORD elapsed, LPINTERFACEINFO info) = 0;
  STDMETHOD_(DWORD, RetryRejectedCall)(DWORD callee, DWORD elapsed, DWORD reject_type) = 0;
  STDMETHOD_(DWORD, MessagePending)(DWORD callee, DWORD elapsed, DWORD pending_type) = 0;

 protected:
  ~IMessageFilter() = default;
};
typedef IMessageFilter* LPMESSAGEFILTER;

extern "C" {

// Replaces the calling apartment's message filter; the previous one goes
// to *previous (with its reference) when asked for, else is released.
ZWINAPI_EXPORT HRESULT CoRegisterMessageFilter(LPMESSAGEFILTER filter, LPMESSAGEFILTER* previous);

// FALSE once the process of the object's peer has ended (its connection is
// gone) or the peer disconnected the object; TRUE for an object of this
// process. Any interface pointer of the object may be given. The state is learnt while the thread dispatches its messages or
// waits in a call, so a caller that waits for the peer's calls asks it
// between its waits.
ZWINAPI_EXPORT BOOL CoIsHandlerConnected(IUnknown* object);

// Tests: the time an outgoing call waits for its answer (0: the default).
ZWINAPI_EXPORT void zwin_test_com_call_timeout(DWORD milliseconds);
// The bytes the calling thread's apartment has sent to and read from other
// processes so far (for benchmarks that match a peer to them).
ZWINAPI_EXPORT void zwin_test_com_traffic(ULONGLONG* sent, ULONGLONG* received);

}  // extern "C"
