// The content comparison's benchmark driver (bench/compare/run.sh builds and runs it): compares
// two files once with CompareContent and prints the verdict and the wall time in milliseconds.
#include <chrono>
#include <cstdio>

#include "platform/files.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: compare_bench A B\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const orimo::ContentComparison verdict = orimo::CompareContent(argv[1], argv[2]);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  const char* text = verdict == orimo::ContentComparison::Same        ? "same"
                     : verdict == orimo::ContentComparison::Different ? "different"
                                                                      : "unreadable";
  std::printf("%s %.0f\n", text, std::chrono::duration<double, std::milli>(elapsed).count());
  return 0;
}
