#pragma once
// A tiny HTTP/1.0 server on the loopback address and an ephemeral port, for tests of the code that
// fetches from the web. It serves fixed answers by path, one connection at a time, on a thread of its
// own; the destructor stops it. A route marked `hang` reads the request and never answers (until the
// server stops), for timeouts.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sluice::testing_http {

struct Route {
  int status = 200;
  std::string body;
  std::string extraHeaders;   // full header lines, each ending in "\r\n"
  bool contentLength = true;  // false: the body ends when the connection closes
  bool hang = false;
};

inline Route Answer(int status, std::string body, std::string extraHeaders = "", bool contentLength = true) {
  Route r;
  r.status = status;
  r.body = std::move(body);
  r.extraHeaders = std::move(extraHeaders);
  r.contentLength = contentLength;
  return r;
}
inline Route Hang() {
  Route r;
  r.hang = true;
  return r;
}

class TestHttpServer {
 public:
  TestHttpServer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::pipe(stop_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TestHttpServer() {
    char c = 0;
    (void)!::write(stop_[1], &c, 1);
    thread_.join();
    ::close(listen_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }

  void Set(const std::string& path, Route route) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(route);
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  int Requests() const { return requests_; }

 private:
  bool WaitReadable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) <= 0) return false;
    return !(fds[1].revents & POLLIN);
  }
  void Serve() {
    while (WaitReadable(listen_)) {
      int c = ::accept(listen_, nullptr, nullptr);
      if (c < 0) continue;
      std::string request;
      char buf[2048];
      while (request.find("\r\n\r\n") == std::string::npos && WaitReadable(c)) {
        ssize_t n = ::read(c, buf, sizeof buf);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      ++requests_;
      const size_t start = request.find(' ') + 1;
      const std::string path = request.substr(start, request.find(' ', start) - start);
      Route route;
      {
        std::lock_guard lock(mutex_);
        auto it = routes_.find(path);
        route = it != routes_.end() ? it->second : Answer(404, "not found");
      }
      if (route.hang) {
        WaitReadable(stop_[0]);  // until the server stops
        ::close(c);
        return;
      }
      std::string answer = "HTTP/1.0 " + std::to_string(route.status) + " X\r\n" + route.extraHeaders;
      if (route.contentLength) answer += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
      answer += "Connection: close\r\n\r\n" + route.body;
      size_t sent = 0;
      while (sent < answer.size()) {
        ssize_t n = ::send(c, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
      }
      ::close(c);
    }
  }

  int listen_ = -1;
  int stop_[2] = {-1, -1};
  int port_ = 0;
  std::atomic<int> requests_{0};
  std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::thread thread_;
};

}  // namespace sluice::testing_http
