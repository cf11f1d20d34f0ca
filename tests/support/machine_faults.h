#pragma once
// Machine faults made on purpose for the tests of exception guards. They get
// past the sanitizers' own checks, so that the machine itself raises them.

namespace ztest {

// SIGSEGV for a null or unmapped address, SIGBUS for a page past the end of
// a mapped file.
__attribute__((noinline, no_sanitize("address", "undefined"))) inline int read_at(const volatile int* p) {
  return *p;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) inline void write_at(volatile int* p) { *p = 1; }

// SIGFPE for a divisor of 0.
__attribute__((noinline, no_sanitize("undefined"))) inline int divide(int a, int b) {
  volatile int divisor = b;
  return a / divisor;
}

// SIGILL.
__attribute__((noinline)) inline void illegal_instruction() { __builtin_trap(); }

}  // namespace ztest
