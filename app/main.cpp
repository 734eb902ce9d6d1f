#include <cstdio>

int main(int, char**) {
  std::puts("zorelle");
  return 0;
}
