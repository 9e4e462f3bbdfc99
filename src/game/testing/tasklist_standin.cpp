// Stands in for the system's tasklist in tests: answers as the real one does when the
// game runs, whatever it is asked.
#include <cstdio>

int main() {
  std::fputs("NanosWorld.exe               4242 Console                    1    512 000 K\r\n",
             stdout);
  return 0;
}
