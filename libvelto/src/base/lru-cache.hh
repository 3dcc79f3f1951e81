// SPDX-License-Identifier: MIT
// A bounded map that forgets its least recently used entry first: the one
// helper behind every cache the library keeps across layouts (font sets,
// faces, HarfBuzz faces, cairo scaled fonts, ICU iterators).
//
// Not synchronized: the owner guards it (a font map's lock, a font's lock)
// or keeps it per thread.  Values are usually std::shared_ptr, so that an
// entry evicted while someone still uses it lives on with its last user.
// An owner whose values must not be freed under its lock (their last
// reference may free cairo fonts, which cairo's own locks guard) passes
// `evicted`: the values that leave go there, to be dropped after unlocking.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velto {

template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LruCache {
public:
    explicit LruCache(size_t capacity) : capacity_(capacity ? capacity : 1) {}
    LruCache(const LruCache &) = delete;
    LruCache &operator=(const LruCache &) = delete;

    // The value for key, made most recently used; NULL when absent.
    Value *find(const Key &key)
    {
        auto it = index_.find(key);
        if (it == index_.end())
            return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        return &it->second->second;
    }

    // Stores value under key (replacing an older value), evicting the least
    // recently used entries beyond the capacity (into evicted, when given,
    // with a value it replaces).  Returns the stored value.
    Value &insert(const Key &key, Value value, std::vector<Value> *evicted = nullptr)
    {
        if (Value *old = find(key)) {
            if (evicted)
                evicted->push_back(std::move(*old));
            *old = std::move(value);
            return *old;
        }
        order_.emplace_front(key, std::move(value));
        index_.emplace(key, order_.begin());
        while (order_.size() > capacity_) {
            if (evicted)
                evicted->push_back(std::move(order_.back().second));
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        return order_.front().second;
    }

    // Empties the cache, its values into evicted when given.
    void clear(std::vector<Value> *evicted = nullptr)
    {
        if (evicted)
            for (Entry &e : order_)
                evicted->push_back(std::move(e.second));
        index_.clear();
        order_.clear();
    }
    size_t size() const { return order_.size(); }
    size_t capacity() const { return capacity_; }

private:
    using Entry = std::pair<Key, Value>;
    size_t capacity_;
    std::list<Entry> order_; // most recently used first
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> index_;
};

} // namespace velto
