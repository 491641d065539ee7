#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "resize/jpeg_resizer.h"

namespace orimo {

// Resizes the files of a run ahead of the run on worker threads, each with a JpegResizer of its
// own, while the run (on the window's thread) takes the encoded pictures in listing order and
// writes them. A picture made ahead is used only for the very source path the run asks for: when
// a folder was dropped in between, the file is resized anew on the calling thread. Memory stays
// bounded: the workers keep a few rows each, and only encoded pictures wait to be taken.
class ResizePipeline {
 public:
  // `workers` 0 resizes every file on the calling thread, as a run without threads does.
  ResizePipeline(int width, int height, unsigned workers);
  // Stops the workers once their current file is done; pictures not taken are dropped.
  ~ResizePipeline();
  ResizePipeline(const ResizePipeline&) = delete;
  ResizePipeline& operator=(const ResizePipeline&) = delete;

  // Queues the run's file number `index` (counted from 0, in the order they will be taken).
  void Prepare(std::size_t index, const std::string& sourcePath);
  // The encoded picture of file `index` made from `sourcePath`. Raises the file's PlatformError.
  std::string Take(std::size_t index, const std::string& sourcePath);

  // How many files to prepare ahead of the one being taken.
  std::size_t Lookahead() const { return threads_.size() * 2; }

  // The workers a run uses: one per core this process may run on, none on a single core.
  static unsigned WorkersForThisMachine();

 private:
  struct Job {
    std::string path;
    bool started = false;
    bool done = false;
    bool dropped = false;  // asked for with another path: the result goes nowhere
    std::string encoded;
    std::exception_ptr error;
  };

  void Work();

  const int width_, height_;
  JpegResizer own_;  // for files resized on the calling thread
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  std::deque<std::shared_ptr<Job>> queue_;      // not started yet, in order
  std::map<std::size_t, std::shared_ptr<Job>> jobs_;  // not taken yet, by index
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace orimo
