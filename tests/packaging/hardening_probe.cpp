// Copies its argument into a 16-byte buffer: a long argument overflows it. Built with
// _FORTIFY_SOURCE the copy goes through glibc's checked __memcpy_chk, which stops the process with
// "buffer overflow detected" instead of writing past the buffer.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  char buffer[16];
  std::memcpy(buffer, argv[1], std::strlen(argv[1]) + 1);
  std::puts(buffer);
  return 0;
}
