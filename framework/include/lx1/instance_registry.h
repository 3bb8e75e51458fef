#pragma once
// The process-wide map from a host instance's 64-bit identifier to what the adapter keeps for
// it. Hosts look instances up on render threads while their main thread adds and removes
// them, so every step holds the one mutex; a lookup hands out a copy (shared references),
// which keeps the instance alive after the lock is gone. Entries taken out are destroyed
// after the lock is released, so a component's destructor never runs under it.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace lx1 {

template <typename Entry>
class instance_registry {
 public:
  // Draws identifiers with `draw` until one is free, inserts the entry under it and returns
  // it: drawing and inserting are one locked step, so two callers never share an identifier.
  template <typename Draw>
  uint64_t insert_unique(Draw&& draw, Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint64_t id = draw();
    while (entries_.count(id) != 0) id = draw();
    entries_.emplace(id, std::move(entry));
    return id;
  }

  // Inserts under a given identifier; an existing entry stays and is returned instead.
  Entry insert_or_get(uint64_t id, Entry entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, inserted] = entries_.emplace(id, std::move(entry));
    return it->second;
  }

  std::optional<Entry> find(uint64_t id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
  }

  // The first entry (in identifier order) for which `match(id, entry)` holds.
  template <typename Match>
  std::optional<Entry> find_if(Match&& match) const {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [id, entry] : entries_)
      if (match(id, entry)) return entry;
    return std::nullopt;
  }

  bool erase(uint64_t id) {
    std::optional<Entry> dropped;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = entries_.find(id);
      if (it == entries_.end()) return false;
      dropped = std::move(it->second);
      entries_.erase(it);
    }
    return true;
  }

  // Removes the entry under `id` when it is `expected`; only that entry is looked at, so the
  // lock is held for one lookup however many instances live.
  bool erase(uint64_t id, const Entry& expected) {
    std::optional<Entry> dropped;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = entries_.find(id);
      if (it == entries_.end() || !(it->second == expected)) return false;
      dropped = std::move(it->second);
      entries_.erase(it);
    }
    return true;
  }

  template <typename Match>
  bool erase_if(Match&& match) {
    std::optional<Entry> dropped;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (match(it->first, it->second)) {
          dropped = std::move(it->second);
          entries_.erase(it);
          break;
        }
      }
    }
    return dropped.has_value();
  }

  // Removes and returns the entry with the smallest identifier; nothing when empty.
  std::optional<std::pair<uint64_t, Entry>> take_first() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    auto node = entries_.extract(entries_.begin());
    return std::make_pair(node.key(), std::move(node.mapped()));
  }

  size_t size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<uint64_t, Entry> entries_;
};

}  // namespace lx1
