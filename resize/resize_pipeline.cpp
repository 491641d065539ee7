/*
 * Resizes JPEG files ahead of the caller on worker threads. Prepare records a shared Job under its
 * index and queues it; each worker pops jobs in order and stores either the encoded bytes or the
 * caught exception; Take waits on finished_ for its job. When no job exists for the index, or the
 * job was made from another path, Take resizes on the calling thread with own_. mutex_ guards both
 * containers and every Job field; wake_ wakes workers for new jobs or for stopping, and finished_
 * wakes Take.
 */
#include "resize/resize_pipeline.h"

#include <sched.h>

namespace orimo {

ResizePipeline::ResizePipeline(int width, int height, unsigned workers) : width_(width), height_(height) {
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back(&ResizePipeline::Work, this);
}

ResizePipeline::~ResizePipeline() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Only jobs no worker has started are dropped; a worker busy on a file finishes it, then sees
    // stopping_ and returns, so join waits at most one file per worker.
    queue_.clear();
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

unsigned ResizePipeline::WorkersForThisMachine() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  // The affinity mask counts only the cores this process may use; hardware_concurrency is the
  // fallback when the mask cannot be read.
  unsigned cores = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? static_cast<unsigned>(CPU_COUNT(&cpus))
                                                                   : std::thread::hardware_concurrency();
  // On one core a worker would only take turns with the window's thread.
  return cores > 1 ? cores : 0;
}

void ResizePipeline::Prepare(std::size_t index, const std::string& sourcePath) {
  // With no workers nothing is queued, so Take finds no job and resizes the file itself.
  if (threads_.empty()) return;
  auto job = std::make_shared<Job>();
  job->path = sourcePath;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_[index] = job;
    queue_.push_back(job);
  }
  wake_.notify_one();
}

std::string ResizePipeline::Take(std::size_t index, const std::string& sourcePath) {
  std::shared_ptr<Job> job;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    auto it = jobs_.find(index);
    if (it != jobs_.end()) {
      job = it->second;
      jobs_.erase(it);
      if (job->path != sourcePath) {
        // Made from a folder that is no longer the run's: not waited for, not used.
        job->dropped = true;
        // A started job stays with its worker, which sees dropped and keeps no result; the
        // shared_ptr keeps the Job alive until that worker lets go of it.
        if (!job->started) std::erase(queue_, job);
        job.reset();
      } else {
        finished_.wait(lock, [&] { return job->done; });
      }
    }
  }
  if (!job) return own_.Resize(sourcePath, width_, height_);
  if (job->error) std::rethrow_exception(job->error);
  return std::move(job->encoded);
}

void ResizePipeline::Work() {
  JpegResizer resizer;
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = queue_.front();
      queue_.pop_front();
      job->started = true;
    }
    std::string encoded;
    std::exception_ptr error;
    try {
      encoded = resizer.Resize(job->path, width_, height_);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Store the result only when Take still wants it, but mark done in every case.
      if (!job->dropped) {
        job->encoded = std::move(encoded);
        job->error = error;
      }
      job->done = true;
    }
    finished_.notify_all();
  }
}

}  // namespace orimo
