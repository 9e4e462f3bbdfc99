/* The smallest program that reports a version: the stand-in for a new release in the
 * install-and-restart test, small enough to be a 1000-byte package. No libc, two syscalls. */
static const char text[] = TARNWICK_VERSION_TEXT "\n";

void _start(void) {
  long ret;
  __asm__ volatile("syscall" : "=a"(ret) : "a"(1), "D"(1), "S"(text), "d"(sizeof text - 1) : "rcx", "r11", "memory");
  __asm__ volatile("syscall" : : "a"(60), "D"(0) : "rcx", "r11", "memory");
  __builtin_unreachable();
}
