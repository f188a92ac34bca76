#pragma once
// The two tag queues that live for the whole process: tags kept by record position and tags
// kept by record pointer. Each row is one tag set: its number, its own queue of tags, an index
// and the last position or pointer. The program adds no rows; shut-down frees both.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

template <class Place>
class TagQueue {
 public:
  struct Row {
    std::int32_t Set = 0;
    std::unique_ptr<std::vector<Place>> Tags;  // the set's own queue of tags
    std::int32_t Index = 0;
    Place Last{};                              // the last position or pointer
  };

  void Add(Row row) {
    std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
  }
  std::size_t Records() const {
    std::lock_guard lock(mutex_);
    return rows_.size();
  }
  // Empties and disposes of each row's own queue, then removes the rows.
  void Free() {
    std::lock_guard lock(mutex_);
    for (auto& row : rows_) {
      if (row.Tags) row.Tags->clear();
      row.Tags.reset();
    }
    rows_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Row> rows_;
};

extern TagQueue<std::string> TagQueuePos;   // tags by record position
extern TagQueue<std::int32_t> TagQueuePtr;  // tags by record pointer

void FreeTagQueuePos();
void FreeTagQueuePtr();
