// A connected TCP connection over the loopback interface, as a BBS has one
// with its caller: the door's end and the caller's client end.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace door::test {

struct LoopbackConnection {
  int door = -1;    // the accepted end, handed to the door
  int client = -1;  // the caller's telnet client

  LoopbackConnection() {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    close(listener);
  }
  ~LoopbackConnection() {
    CloseDoorEnd();
    CloseClient();
  }
  LoopbackConnection(const LoopbackConnection&) = delete;
  LoopbackConnection& operator=(const LoopbackConnection&) = delete;

  void CloseDoorEnd() {
    if (door >= 0) close(door);
    door = -1;
  }
  void CloseClient() {
    if (client >= 0) close(client);
    client = -1;
  }
  // Closes the client with a reset instead of an orderly end.
  void ResetClient() {
    linger l{1, 0};
    setsockopt(client, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    CloseClient();
  }

  void ClientSends(const std::string& bytes) const {
    (void)!write(client, bytes.data(), bytes.size());
  }
  // What reaches the client within ms (all of it once nothing more comes).
  std::string ClientReceives(int ms = 200) const {
    std::string got;
    char buf[65536];
    pollfd p{client, POLLIN, 0};
    while (poll(&p, 1, ms) > 0) {
      const ssize_t n = read(client, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
      ms = 50;
    }
    return got;
  }
  // True when the client's read sees the end of the stream.
  bool ClientSeesEnd(int ms = 1000) const {
    pollfd p{client, POLLIN, 0};
    char buf[256];
    while (poll(&p, 1, ms) > 0) {
      const ssize_t n = read(client, buf, sizeof buf);
      if (n <= 0) return true;
    }
    return false;
  }
};

}  // namespace door::test
