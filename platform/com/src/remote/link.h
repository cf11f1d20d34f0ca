#pragma once
// An apartment's connections to other processes: its channels, the sockets
// it listens on, and the waiting and serving of calls.

#include <sys/types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "remote/wire.h"
#include "windows.h"

namespace zwin::com::remote {

class Proxy;

// One connection to a peer apartment, both ways.
struct Channel {
  int fd = -1;
  bool dead = false;
  DWORD thread = 0;  // the apartment's thread
  std::string inbox;  // bytes read but not yet a whole frame
  uint64_t calls_in = 0;  // calls the peer has made on this connection
  // Objects of ours the peer holds references to.
  struct Export {
    IUnknown* object;  // one reference of ours
    uint32_t refs;     // the peer's references
  };
  std::map<uint64_t, Export> exports;
  std::map<IUnknown*, uint64_t> export_ids;
  uint64_t next_export = 1;
  // The peer's objects we hold proxies of (not owned).
  std::map<uint64_t, Proxy*> proxies;
};

using ChannelPtr = std::shared_ptr<Channel>;

// A message for the channel; false when it could not be written (the
// channel is then dead).
bool send(Channel& c, Frame kind, const std::string& payload);

// Sends a call and waits for its answer while serving incoming calls and
// pumping messages. The answer's bytes go to *answer.
HRESULT call(const ChannelPtr& c, Frame kind, Writer& payload, std::string& answer);

// Adds a connected socket to the calling apartment.
ChannelPtr adopt(int fd);

// A socket the apartment accepts connections on (for a class object),
// and its end.
void listen_on(int fd);
void stop_listening(int fd);
// Ends the apartment's message loop (WM_QUIT) when no other process has
// asked it for a class object after that long: a server started for a
// client that never came.
void end_unless_asked(UINT milliseconds);

// Ends a channel: closes it, releases what the peer held.
void close_channel(const ChannelPtr& c);

// The shared pointer of a channel of the calling apartment.
ChannelPtr find(Channel* c);

}  // namespace zwin::com::remote
