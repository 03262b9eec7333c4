#pragma once
// Notification<Args...>: a multicast callback without result.
//
// - Subscribers run synchronously in subscription order; raising with no subscriber does nothing.
// - A handler may subscribe, unsubscribe or raise again while a raise runs. A subscriber added during
//   a raise is first called by the next raise; a subscriber removed during a raise is not called
//   after its removal, not even by the raise in progress.
// - Unsubscribe(obj, &T::Method) removes the most recent matching subscription, as removing a
//   delegate does; Unsubscribe(token) removes exactly that one.

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <utility>

namespace sluice {

template <class... Args>
class Notification {
 public:
  using Token = uint64_t;

  Token Subscribe(std::function<void(Args...)> fn) { return Add(std::move(fn), nullptr, {}); }

  template <class T>
  Token Subscribe(T* obj, void (T::*method)(Args...)) {
    return Add([obj, method](Args... a) { (obj->*method)(a...); }, obj, KeyOf(method));
  }

  void Unsubscribe(Token token) {
    for (auto& e : entries_)
      if (e.token == token && !e.removed) { Remove(e); return; }
  }

  template <class T>
  void Unsubscribe(T* obj, void (T::*method)(Args...)) {
    MethodKey key = KeyOf(method);
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (!it->removed && it->obj == obj && it->key == key) { Remove(*it); return; }
  }

  void Raise(Args... args) {
    size_t count = entries_.size();
    ++depth_;
    // deque keeps element addresses stable when handlers subscribe during the raise.
    for (size_t i = 0; i < count; ++i) {
      Entry& e = entries_[i];
      if (!e.removed) e.fn(args...);
    }
    if (--depth_ == 0 && dirty_) Compact();
  }

  size_t SubscriberCount() const {
    size_t n = 0;
    for (auto& e : entries_) n += e.removed ? 0 : 1;
    return n;
  }
  void Clear() {
    for (auto& e : entries_) Remove(e);
  }

 private:
  struct MethodKey {
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const MethodKey& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  };
  template <class M>
  static MethodKey KeyOf(M method) {
    MethodKey k;
    static_assert(sizeof(M) <= sizeof(k.bytes));
    std::memcpy(k.bytes, &method, sizeof(M));
    return k;
  }
  struct Entry {
    Token token;
    std::function<void(Args...)> fn;
    const void* obj;
    MethodKey key;
    bool removed = false;
  };
  Token Add(std::function<void(Args...)> fn, const void* obj, MethodKey key) {
    Token t = ++lastToken_;
    entries_.push_back(Entry{t, std::move(fn), obj, key, false});
    return t;
  }
  void Remove(Entry& e) {
    e.removed = true;
    if (depth_ == 0) Compact(); else dirty_ = true;
  }
  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    dirty_ = false;
  }

  std::deque<Entry> entries_;
  Token lastToken_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
};

}  // namespace sluice
