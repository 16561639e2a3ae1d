#pragma once
// Work posted from any thread, run on the main thread when the frame drains the queue.

#include <functional>
#include <mutex>
#include <vector>

namespace Platform {

class MainThreadQueue {
 public:
  void Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(work));
  }
  // Runs what was posted before the call; work posted meanwhile waits for the next drain.
  size_t Drain() {
    std::vector<std::function<void()>> batch;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch.swap(pending_);
    }
    for (auto& w : batch) w();
    return batch.size();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> pending_;
};

}  // namespace Platform
