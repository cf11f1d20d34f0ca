// A local server program for the tests. Started with -Embedding it serves
// ZwComLocal.Echo until its last object goes; -RegServer and -UnregServer
// write and remove its registration; -Client holds an object and ends
// without letting it go (a client that dies).

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "local_classes.h"

using namespace zwin::com;

namespace {

// Runs as a COM server in a process of its own, or as a small client of that server, by the first
// command-line argument. When serving, it registers a factory and a message filter and pumps
// messages until the last object is released. Calls reach an Echo through the kMembers table,
// whose functions take the object and an Invocation, or through the slots of its two vtables.
// g_objects decides when the server ends, and g_reject_next carries a request from one call to the
// filter's handling of the next.
long g_objects = 0;
bool g_reject_next = false;

class Echo;
// Declared ahead of Echo because the class's constructor needs kEchoType, which needs kMembers,
// which needs the handlers. Handlers that use members of Echo are therefore defined after the
// class.
Echo& self(void* o);

void get_value(void* o, Invocation& c);
void put_value(void* o, Invocation& c);
void get_name(void*, Invocation& c) {
  c.result().vt = VT_BSTR;
  c.result().bstrVal = bstr_from_ansi("echo");
}
void call_back(void* o, Invocation& c);
void paced(void* o, Invocation& c);
[[noreturn]] void hang(void*, Invocation&) {
  // pause returns whenever a signal handler has run, so the loop is what keeps the call from ever
  // ending.
  for (;;) ::pause();
}
// _exit skips destructors and exit handlers, so nothing is revoked or released in an orderly way
// and the caller gets no answer.
[[noreturn]] void die(void*, Invocation&) { ::_exit(7); }
void broken(void*, Invocation&) { throw AutomationError{20013, "Device not reserved", "ZwComLocal"}; }
void pid(void*, Invocation& c) {
  c.result().vt = VT_I4;
  c.result().lVal = static_cast<LONG>(::getpid());
}
void objects(void*, Invocation& c) {
  c.result().vt = VT_I4;
  // The object that answers is itself counted, so the result is at least 1.
  c.result().lVal = g_objects;
}
void reject_next(void*, Invocation&) { g_reject_next = true; }
void delay(void*, Invocation& c) { std::this_thread::sleep_for(std::chrono::milliseconds(c.i4(0))); }
// The caller is gone before its answer goes out.
void kill_caller(void*, Invocation& c) {
  const pid_t caller = static_cast<pid_t>(c.i4(0));
  // Opened before the kill, so that the descriptor stands for this very process even if its number
  // is given to another one afterwards.
  const int ended = static_cast<int>(::syscall(SYS_pidfd_open, caller, 0));
  ::kill(caller, SIGKILL);
  // Without a descriptor there is nothing to wait on; the signal has been sent all the same.
  if (ended < 0) return;
  pollfd p{ended, POLLIN, 0};
  // A process descriptor becomes readable when the process ends. The wait has no time limit, and
  // one cut short by a signal is started again.
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
  ::close(ended);
}
void swap(void*, Invocation& c) {
  VARIANT* a = c.arg(0).pvarVal;
  // The flag is tested before the pointer and the pointer before its target, since pvarVal means
  // something only in a by-reference argument. A long of 21 becomes 42 in the caller's own
  // variant; other types raise error 13.
  if ((c.arg(0).vt & VT_BYREF) == 0 || a == nullptr || a->vt != VT_I4) throw AutomationError{13, "Type Mismatch", ""};
  a->lVal *= 2;
}

std::string describe_text(BSTR text, LONG n, double scale) {
  char tail[64];
  // The tail fits easily: a long takes at most 11 characters and %g about 13. Text "a", n 3 and
  // scale 0.5 give "a:3:1.5". Both the table's Describe and the vtable's come through here, so
  // their texts agree.
  std::snprintf(tail, sizeof tail, ":%d:%g", static_cast<int>(n), n * scale);
  return ansi_from_bstr(text) + tail;
}
void describe(void*, Invocation& c) {
  c.result().vt = VT_BSTR;
  c.result().bstrVal = bstr_from_ansi(describe_text(c.arg(0).bstrVal, c.i4(1), c.arg(2).dblVal).c_str());
}

// Reads or writes exactly `size` bytes; false when the socket ends.
template <class Io>
bool whole(Io io, int fd, char* buffer, size_t size) {
  // A stream socket may carry fewer bytes than asked for, so the rest is requested again: of 10
  // bytes, 4 may come first and then 6. An end of stream or an error gives false, even after part
  // of the data.
  for (size_t done = 0; done < size;) {
    const ssize_t n = io(fd, buffer + done, size - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The plain peer of the benchmark: request and answer on a socket, as many
// bytes each way as the benchmark says.
void peer(void*, Invocation& c) {
  const std::string path = ansi_from_bstr(c.arg(0).bstrVal);
  const LONG request = c.i4(1), answer = c.i4(2);
  // Both sizes must lie in 1 to 4096, the size of the thread's buffer. A zero size would also make
  // whole succeed without touching the socket, and the loop would spin.
  if (request <= 0 || answer <= 0 || request > 4096 || answer > 4096) throw AutomationError{5, "Invalid procedure call", ""};
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  // At most one byte less than the field is copied, and the structure starts zeroed, so the path
  // stays terminated. A longer path is cut.
  path.copy(a.sun_path, sizeof a.sun_path - 1);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    throw AutomationError{53, "File not found", ""};
  }
  // The call returns while the thread goes on, so the descriptor and sizes are captured by value;
  // references would point into a finished frame. The thread owns the descriptor from here and
  // closes it when either direction ends.
  std::thread([fd, request, answer] {
    char b[4096] = {};
    while (whole(::read, fd, b, static_cast<size_t>(request)) && whole(::write, fd, b, static_cast<size_t>(answer))) {
    }
    ::close(fd);
  }).detach();
}

constexpr ParamInfo kPeer[] = {{"path", VT_BSTR}, {"request", VT_I4, true, 8}, {"answer", VT_I4, true, 8}};
constexpr ParamInfo kValue[] = {{"value", VT_I4}};
constexpr ParamInfo kCallBack[] = {{"sink", VT_DISPATCH}, {"n", VT_I4}};
constexpr ParamInfo kDelay[] = {{"ms", VT_I4}};
constexpr ParamInfo kSwap[] = {{"a", VT_VARIANT}};
constexpr ParamInfo kDescribe[] = {{"text", VT_BSTR}, {"n", VT_I4}, {"scale", VT_R8}};
constexpr ParamInfo kPaced[] = {{"sink", VT_DISPATCH}, {"times", VT_I4}, {"ms", VT_I4}, {"hang", VT_BOOL}};
// Value appears twice under one id, the get and the put being told apart by their kind. The
// parameter arrays give the order in which handlers index their arguments: in Paced, 0 is the sink
// and 3 is hang. KillCaller borrows kValue because it too takes a single long.
constexpr MemberInfo kMembers[] = {
    {kEchoValue, "Value", DISPATCH_PROPERTYGET, VT_I4, {}, get_value},
    {kEchoValue, "Value", DISPATCH_PROPERTYPUT, VT_EMPTY, kValue, put_value},
    {kEchoName, "Name", DISPATCH_PROPERTYGET, VT_BSTR, {}, get_name},
    {kEchoCallBack, "CallBack", DISPATCH_METHOD, VT_I4, kCallBack, call_back},
    {kEchoHang, "Hang", DISPATCH_METHOD, VT_EMPTY, {}, hang},
    {kEchoDie, "Die", DISPATCH_METHOD, VT_EMPTY, {}, die},
    {kEchoBroken, "Broken", DISPATCH_PROPERTYGET, VT_I4, {}, broken},
    {kEchoPid, "Pid", DISPATCH_PROPERTYGET, VT_I4, {}, pid},
    {kEchoObjects, "Objects", DISPATCH_PROPERTYGET, VT_I4, {}, objects},
    {kEchoRejectNext, "RejectNext", DISPATCH_METHOD, VT_EMPTY, {}, reject_next},
    {kEchoDelay, "Delay", DISPATCH_METHOD, VT_EMPTY, kDelay, delay},
    {kEchoSwap, "Swap", DISPATCH_METHOD, VT_EMPTY, kSwap, swap},
    {kEchoPeer, "Peer", DISPATCH_METHOD, VT_EMPTY, kPeer, peer},
    {kEchoDescribe, "Describe", DISPATCH_METHOD, VT_BSTR, kDescribe, describe},
    {kEchoPaced, "Paced", DISPATCH_METHOD, VT_I4, kPaced, paced},
    {kEchoKillCaller, "KillCaller", DISPATCH_METHOD, VT_EMPTY, kValue, kill_caller},
};
constexpr IID IID_IZwEcho = {0x5A1E0302, 0x2801, 0x4C0A, {0x9A, 0x10, 0, 0, 0, 0, 3, 2}};
constexpr TypeDescription kEchoType{TKIND_DISPATCH, IID_IZwEcho, "IZwEcho", nullptr, 0, kMembers};
constexpr const TypeDescription* kTypes[] = {&kEchoType};
constexpr LibraryDescription kLibrary{IID_IZwEcho, "ZwComLocal", nullptr, 1, 0, kTypes};

LONG call_sink(IDispatch* sink, LONG n);

// Both bases derive from IUnknown, and the one set of QueryInterface, AddRef and Release overrides
// serves both vtables. IUnknown is answered with the IZwEchoDual pointer whichever interface is
// asked, which keeps the object's identity stable.
class Echo final : public Dispatchable<Echo, IZwEchoDual>, public IZwTally {
 public:
  Echo() : Dispatchable(kLibrary, kEchoType) { ++g_objects; }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IZwEchoDual) {
      *out = static_cast<IZwEchoDual*>(this);
    } else if (iid == IID_IZwTally) {
      *out = static_cast<IZwTally*>(this);
    } else {
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      delete this;
      // Runs after the delete, so it uses only the global. The quit message goes to the queue of
      // the thread making this last Release and makes GetMessageA in serve return 0.
      if (--g_objects == 0) PostQuitMessage(0);  // the last object ends the server
    }
    return left;
  }

  // The dual interface's own slots.
  STDMETHODIMP get_Value(LONG* v) override { return *v = value, S_OK; }
  STDMETHODIMP put_Value(LONG v) override { return value = v, S_OK; }
  STDMETHODIMP get_Name(BSTR* name) override { return *name = bstr_from_ansi("echo"), S_OK; }
  STDMETHODIMP CallBack(IDispatch* sink, LONG n, LONG* answer) override {
    if (sink == nullptr) return E_POINTER;
    *answer = call_sink(sink, n);
    return S_OK;
  }
  STDMETHODIMP Describe(BSTR text, LONG n, DOUBLE scale, BSTR* description) override {
    *description = bstr_from_ansi(describe_text(text, n, scale).c_str());
    return S_OK;
  }

  // The custom interface.
  STDMETHODIMP Add(LONG amount, VARIANT_BOOL negate) override {
    // Only VARIANT_TRUE, which is -1, negates; any other value, 1 included, adds. From a total of
    // 12, an amount of 5 gives 7 when negated and 17 when not.
    total_ += negate == VARIANT_TRUE ? -amount : amount;
    ++additions_;
    return S_OK;
  }
  STDMETHODIMP get_Total(LONG* total) override { return *total = total_, S_OK; }
  STDMETHODIMP Mean(FLOAT weight, DOUBLE* mean) override {
    // Guards the division; mean is left unwritten then. Negated additions count as well: after
    // adding 10 and 20, a weight of 0.5 gives 30 * 0.5 / 2 = 7.5.
    if (additions_ == 0) return E_FAIL;
    *mean = total_ * static_cast<double>(weight) / additions_;
    return S_OK;
  }
  STDMETHODIMP Trade(VARIANT offer, LONG tag, VARIANT* held, VARIANT* previous) override {
    // VariantCopy clears its target first, so previous, which may hold garbage on entry, has to be
    // made empty before it.
    VariantInit(previous);
    VariantCopy(previous, held);
    // Must follow the copy into previous, or the old value would be lost. The offer is copied too,
    // so the caller still owns its own variant.
    VariantClear(held);
    VariantCopy(held, &offer);
    // Tested last on purpose of order: with tag 0 the call fails, yet held and previous already
    // carry their new values.
    return tag == 0 ? E_INVALIDARG : S_OK;
  }

  LONG value = 0;

 private:
  ULONG refs_ = 1;
  LONG total_ = 0;
  LONG additions_ = 0;
};

// A cast from void* makes no adjustment between bases, so the pointer passed in must be that of
// the Echo itself and not of its IZwTally part.
Echo& self(void* o) { return *static_cast<Echo*>(o); }
void get_value(void* o, Invocation& c) {
  c.result().vt = VT_I4;
  c.result().lVal = self(o).value;
}
void put_value(void* o, Invocation& c) { self(o).value = c.i4(0); }

// Calls the sink's member 1 (n, long by reference) and answers what it
// put there.
LONG call_sink(IDispatch* sink, LONG n) {
  // Stays 0 if the sink succeeds without writing. The sink receives the address of this local,
  // which is good only until Invoke returns.
  LONG answer = 0;
  VARIANT args[2];
  VariantInit(&args[0]);
  VariantInit(&args[1]);
  args[0].vt = VT_I4 | VT_BYREF;  // reversed: the by-reference answer is last
  args[0].plVal = &answer;
  args[1].vt = VT_I4;
  args[1].lVal = n;
  DISPPARAMS dp{args, nullptr, 2, 0};
  const HRESULT hr = sink->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr);
  // Any failure of the sink becomes error 440. Invoke was given no place for exception details, so
  // the sink's own reason is not passed on.
  if (FAILED(hr)) throw AutomationError{440, "Callback failed", ""};
  return answer;
}

void call_back(void*, Invocation& c) {
  IDispatch* sink = c.arg(0).pdispVal;
  // Checked here because call_sink uses the pointer at once. Arguments are indexed in declared
  // order, sink then n, although DISPPARAMS holds them reversed.
  if (sink == nullptr) throw AutomationError{91, "Object variable not set", ""};
  c.result().vt = VT_I4;
  c.result().lVal = call_sink(sink, c.i4(1));
}

// A long call that reports as it goes: a call back every `ms`, then the
// answer or, with `hang`, silence.
void paced(void*, Invocation& c) {
  IDispatch* sink = c.arg(0).pdispVal;
  if (sink == nullptr) throw AutomationError{91, "Object variable not set", ""};
  const LONG times = c.i4(1);
  for (LONG i = 1; i <= times; ++i) {
    // The pause comes before each report, so with times 3 and ms 100 the sink gets 1, 2 and 3
    // after roughly 100, 200 and 300 ms, and the answer is 3. Zero or negative times skip the
    // loop. The sink's answers are dropped, but a failing sink throws and ends the call early.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.i4(2)));
    call_sink(sink, i);
  }
  // Reached after all the reports, so the caller sees normal progress first and only then silence.
  if (c.arg(3).boolVal != VARIANT_FALSE) hang(nullptr, c);
  c.result().vt = VT_I4;
  c.result().lVal = times;
}

// Lives on the stack of serve, so references neither keep it alive nor delete it and the counts
// are fixed. It must stay in scope until the class object is revoked.
class Factory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    // Has to precede the creation: Echo does not know this interface, and its QueryInterface would
    // turn the answer into E_NOINTERFACE.
    if (iid == IID_IZwNothing) {
      *out = nullptr;
      return S_OK;
    }
    auto* e = new Echo;
    const HRESULT hr = e->QueryInterface(iid, out);
    // Gives up the creator's reference, leaving the client's alone; if the interface was refused,
    // this deletes the new object.
    e->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// Refuses the next incoming call once when asked to.
class Filter final : public IMessageFilter {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IMessageFilter ? this : nullptr;
    return *out != nullptr ? S_OK : E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, DWORD, DWORD, LPINTERFACEINFO) override {
    if (!g_reject_next) return SERVERCALL_ISHANDLED;
    // Cleared before the refusal is returned, so the caller's retry, or whichever call comes next,
    // is handled normally.
    g_reject_next = false;
    return SERVERCALL_RETRYLATER;
  }
  // -1 cancels a refused outgoing call at once instead of trying it again.
  STDMETHODIMP_(DWORD) RetryRejectedCall(DWORD, DWORD, DWORD) override { return DWORD(-1); }
  STDMETHODIMP_(DWORD) MessagePending(DWORD, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }
};

ClassRegistration registration() {
  ClassRegistration r{CLSID_ZwLocalEcho, "Echo for the tests", kLocalProgID, "", {}};
  r.server = module_path_of(reinterpret_cast<const void*>(&g_objects));
  r.local_server = true;
  return r;
}

// The type library sits beside the program.
HRESULT register_server() {
  if (HRESULT hr = register_class(registration()); FAILED(hr)) return hr;
  std::string path = registration().server;
  // Keeps everything up to the last slash: "/opt/t/server" gives "/opt/t/" plus the library's
  // name. With no slash, rfind's npos plus 1 wraps to 0 and the bare file name remains.
  path = path.substr(0, path.rfind('/') + 1) + kLocalTypesFile;
  ITypeLib* lib = nullptr;
  const std::u16string wide = zwin::ansi_to_wide(path);
  if (HRESULT hr = LoadTypeLib(wide.c_str(), &lib); FAILED(hr)) return hr;
  const HRESULT hr = RegisterTypeLib(lib, wide.c_str(), nullptr);
  lib->Release();
  return hr;
}

HRESULT unregister_server() {
  // The result is ignored so that the class registration is removed even when the type library was
  // not registered. Version 1.0 must match the one in the library's description.
  UnRegisterTypeLib(LIBID_ZwComLocal, 1, 0, 0, SYS_WIN32);
  return unregister_class(registration());
}

int serve() {
  CoInitialize(nullptr);
  Factory factory;
  Filter filter;
  // Set before the class object is registered, so the filter is in place before a client can find
  // the class.
  CoRegisterMessageFilter(&filter, nullptr);
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(CLSID_ZwLocalEcho, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
    return 2;
  MSG msg;
  // Incoming calls for this apartment are delivered while messages are pumped. The comparison with
  // 0 ends the loop on the quit message, which gives 0, and also on an error, which gives -1.
  while (GetMessageA(&msg, 0, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // Revoked while factory is still in scope, and the filter is taken out likewise, so that COM
  // keeps no pointer to either local.
  CoRevokeClassObject(cookie);
  CoRegisterMessageFilter(nullptr, nullptr);
  CoUninitialize();
  return 0;
}

// A client's new object, or null.
IDispatch* new_echo() {
  CoInitialize(nullptr);
  IDispatch* d = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ZwLocalEcho, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d))))
    return nullptr;
  return d;
}

// Calls member `id` of the object with one long: a method, or a property put.
HRESULT call_with_long(IDispatch* d, DISPID id, WORD flags, LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  DISPID put = DISPID_PROPERTYPUT;
  // A property put must name its value with DISPID_PROPERTYPUT, so one named argument is passed; a
  // method passes none. put is a local because the structure holds only its address.
  DISPPARAMS dp{&v, flags == DISPATCH_PROPERTYPUT ? &put : nullptr, 1, flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
  return d->Invoke(id, IID_NULL, 0, flags, &dp, nullptr, nullptr, nullptr);
}

// A client that the server kills in the middle of its call.
int orphan() {
  IDispatch* d = new_echo();
  if (d == nullptr) return 3;
  // Passes this process's own id, so the server kills the caller while it is still waiting for the
  // answer.
  call_with_long(d, kEchoKillCaller, DISPATCH_METHOD, static_cast<LONG>(::getpid()));
  return 5;  // not reached
}

// Makes an object, gives it a value and ends without releasing it.
int client(LONG value) {
  IDispatch* d = new_echo();
  if (d == nullptr) return 3;
  if (FAILED(call_with_long(d, kEchoValue, DISPATCH_PROPERTYPUT, value))) return 4;
  // _exit does not flush stdio, so pending output would be lost without this. It also skips
  // cleanup, which leaves the object's reference unreleased.
  std::fflush(stdout);
  ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "-Embedding" || mode == "/Embedding") return serve();
  if (mode == "-RegServer") return SUCCEEDED(register_server()) ? 0 : 1;
  if (mode == "-UnregServer") return SUCCEEDED(unregister_server()) ? 0 : 1;
  // Without a value the mode falls through to the usage text. Text that is not a number is read as
  // 0.
  if (mode == "-Client" && argc > 2) return client(std::atoi(argv[2]));
  if (mode == "-Orphan") return orphan();
  std::fprintf(stderr, "usage: ZwComLocal -Embedding | -RegServer | -UnregServer | -Client <value> | -Orphan\n");
  return 1;
}
