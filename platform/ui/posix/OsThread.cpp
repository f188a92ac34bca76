// Runtime threads on POSIX systems: detached pthreads with the stack size asked for.
#include <pthread.h>

#include <memory>

#include "platform/ui/ThreadTable.h"

namespace rt::detail {

namespace {
void* Run(void* arg) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
  (*body)();
  return nullptr;
}
}  // namespace

bool StartOsThread(std::function<void()> body, std::size_t stackSize) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_attr_setstacksize(&attr, stackSize);
  auto* arg = new std::function<void()>(std::move(body));
  pthread_t id;
  int rc = pthread_create(&id, &attr, Run, arg);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete arg;
    return false;
  }
  return true;
}

}  // namespace rt::detail
