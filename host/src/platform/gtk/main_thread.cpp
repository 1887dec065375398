#include "main_thread.hpp"

#include <glib.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace petalune::gtk {
namespace {

struct Job {
  std::function<void()> request;
  std::mutex mutex;
  std::condition_variable finished_cv;
  bool finished = false;
  bool ran = false;
};

void finish(Job& job, bool ran) {
  std::lock_guard lock(job.mutex);
  job.finished = true;
  job.ran = ran;
  job.finished_cv.notify_all();
}

gboolean run_job(gpointer data) {
  auto& job = **static_cast<std::shared_ptr<Job>*>(data);
  job.request();
  finish(job, true);
  return G_SOURCE_REMOVE;
}

// Called when the source goes away: after run_job, or without it when the
// loop's context is torn down first. Either way the waiter wakes up.
void release_job(gpointer data) {
  auto* job = static_cast<std::shared_ptr<Job>*>(data);
  {
    std::lock_guard lock((*job)->mutex);
    if (!(*job)->finished) {
      (*job)->finished = true;
      (*job)->finished_cv.notify_all();
    }
  }
  delete job;
}

}  // namespace

Status MainThread::run_and_wait(std::function<void()> request) {
  if (is_current()) {
    request();
    return success();
  }
  if (!loop_running_) {
    return Error{"the event loop is not running"};
  }
  auto job = std::make_shared<Job>();
  job->request = std::move(request);
  g_idle_add_full(G_PRIORITY_DEFAULT, run_job, new std::shared_ptr<Job>(job), release_job);

  std::unique_lock lock(job->mutex);
  job->finished_cv.wait(lock, [&] { return job->finished; });
  if (!job->ran) {
    return Error{"the event loop ended before the request ran"};
  }
  return success();
}

void MainThread::post(std::chrono::milliseconds delay, std::function<void()> task) {
  auto* posted = new std::function<void()>(std::move(task));
  auto run = [](gpointer data) -> gboolean {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
  };
  auto release = [](gpointer data) { delete static_cast<std::function<void()>*>(data); };
  if (delay.count() <= 0) {
    g_idle_add_full(G_PRIORITY_DEFAULT, run, posted, release);
  } else {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run, posted, release);
  }
}

}  // namespace petalune::gtk
