// Running the documents of a batch side by side, reporting them in order.
#pragma once

#include <cstddef>
#include <functional>

namespace pfsconv {

// Calls work(i) for i in [0, count) on `jobs` threads and done(i) on the
// calling thread in order of i, each as soon as work(i) and all before it are
// done. Threads that cannot start are done without; with none, the calling
// thread does the work too, each work(i) followed by its done(i).
void RunPool(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
             const std::function<void(std::size_t)>& done);

}  // namespace pfsconv
