#include "lib/run.hpp"

#include <cstdio>

int main() {
  auto end = velto::run();
  if (!end.message.empty()) {
    std::fprintf(stderr, "%s\n", end.message.c_str());
    std::fflush(stderr);
  }
  return end.status;
}
