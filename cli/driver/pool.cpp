// A pool of worker threads with an ordered hand-back.
#include "driver/pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace pfsconv {

void RunPool(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
             const std::function<void(std::size_t)>& done) {
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<char> finished(count, 0);
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      work(i);
      std::lock_guard lock(mutex);
      finished[i] = 1;
      ready.notify_one();
    }
  };
  std::vector<std::thread> threads;
  unsigned n = static_cast<unsigned>(std::min<std::size_t>(std::max(1u, jobs), count));
  // Under a limit on tasks (ulimit -u, a container's pids, TasksMax) fewer
  // threads may start: the work goes on with those, or on this one. One job
  // is this thread's alone: a worker would cost two wake-ups a file.
  for (unsigned t = 0; n > 1 && t < n; ++t) {
    try {
      threads.emplace_back(worker);
    } catch (const std::system_error&) {
      break;
    }
  }
  if (threads.empty()) {
    for (std::size_t i = 0; i < count; ++i) {
      work(i);
      done(i);
    }
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return finished[i] != 0; });
    lock.unlock();
    done(i);
  }
  for (auto& t : threads) t.join();
}

}  // namespace pfsconv
