// The signals whose handler removes the temporary files before the process
// ends (process_setup.cpp), blocked in one thread while it makes, names or
// removes a temporary file, so that the file and its slot in
// pending_removals.h change together. All others are blocked with them but
// those of job control (stop, continue).
#pragma once

#include <signal.h>

namespace quolvex {

// Blocks the cleanup signals (and the others but job control's) in the
// calling thread for its lifetime.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace quolvex
