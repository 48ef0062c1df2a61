#include "lib/startup.hpp"

int main() {
  return torkvane::run_program();
}
