#include "lib/run.hpp"

int main() {
  velto::run();
  return 0;
}
