#include "lib/run.hpp"

int main() { return velto::run(); }
