// Makes every thread created while it lives ask for a stack larger than the address space, so
// that creating it fails: how a test shows what happens when a worker thread cannot be created.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace sondrel::test {

class ThreadsCannotStart {
  public:
    ThreadsCannotStart() {
        ::pthread_getattr_default_np(&saved_);
        pthread_attr_t huge;
        ::pthread_attr_init(&huge);
        ::pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
        ::pthread_setattr_default_np(&huge);
        ::pthread_attr_destroy(&huge);
    }
    ~ThreadsCannotStart() {
        ::pthread_setattr_default_np(&saved_);
        ::pthread_attr_destroy(&saved_);
    }
    ThreadsCannotStart(const ThreadsCannotStart&) = delete;
    ThreadsCannotStart& operator=(const ThreadsCannotStart&) = delete;

  private:
    pthread_attr_t saved_;
};

}  // namespace sondrel::test
