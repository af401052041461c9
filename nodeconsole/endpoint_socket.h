// The listening socket of a node's console endpoint.
#pragma once

#include <sys/types.h>

#include <string>

namespace door::nodeconsole {

class EndpointSocket {
 public:
  // Listens on node<N>.sock in dir (which CheckDirectory has passed). A
  // socket left there by a door that was killed is replaced; a live one
  // (another door on the same node number answers on it) is left alone,
  // and this door listens on node<N>-<pid>.sock instead; anything there
  // that is not a socket is left alone too. Companions of the node whose
  // doors were killed (node<N>-<pid>.sock that refuse a connection) are
  // removed. Returns an endpoint that is not open (fd() -1) when it cannot
  // listen; why is in problem.
  static EndpointSocket Listen(const std::string& dir, int node, std::string& problem);

  EndpointSocket() = default;
  EndpointSocket(EndpointSocket&& other) noexcept;
  EndpointSocket& operator=(EndpointSocket&& other) noexcept;
  ~EndpointSocket();

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the socket and removes its name, unless the name has meanwhile
  // been given to another socket.
  void Close();

 private:
  int fd_ = -1;
  std::string path_;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

}  // namespace door::nodeconsole
