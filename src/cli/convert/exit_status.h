// The exit statuses, and the one a conversion's outcome gives.
#pragma once

#include "quolvex/convert.h"

namespace quolvex {

enum ExitStatus : int {
  kSuccess = 0,
  kRejected = 1,         // a message of the command line, a refused or damaged file
  kAssertionFailed = 3,  // the assertion stop
};

inline int StatusOf(const Outcome& outcome) {
  switch (outcome.ending) {
    case Outcome::Ending::kConverted:
      return kSuccess;
    case Outcome::Ending::kAssertionStop:
      return kAssertionFailed;
    case Outcome::Ending::kErrorStop:
    case Outcome::Ending::kOutOfMemory:
      break;
  }
  return kRejected;
}

}  // namespace quolvex
