#include "cli/parallel_jobs.h"

#include <pthread.h>

#include <atomic>
#include <thread>

namespace {

// More threads than this gain nothing on the pieces of the largest picture.
const int kMostThreads = 16;

struct SharedJobs {
  void (*job)(void* context, int index);
  void* context;
  int count;
  std::atomic<int> next;
};

// Takes the next job not yet taken until none is left.
void* TakeJobs(void* argument) {
  SharedJobs& jobs = *static_cast<SharedJobs*>(argument);
  for (int index = jobs.next++; index < jobs.count; index = jobs.next++) jobs.job(jobs.context, index);
  return nullptr;
}

}  // namespace

void RunJobsOnCores(void (*job)(void* context, int index), void* context, int count) {
  SharedJobs jobs;
  jobs.job = job;
  jobs.context = context;
  jobs.count = count;
  jobs.next = 0;
  int threads = static_cast<int>(std::thread::hardware_concurrency());
  if (threads > count) threads = count;
  if (threads > kMostThreads) threads = kMostThreads;
  pthread_t started[kMostThreads];
  int running = 0;
  while (running + 1 < threads && pthread_create(&started[running], nullptr, TakeJobs, &jobs) == 0) ++running;
  TakeJobs(&jobs);
  for (int i = 0; i < running; ++i) pthread_join(started[i], nullptr);
}
