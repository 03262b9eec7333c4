#include "engine/sequence.h"

#include <cstdio>
#include <exception>

#include "engine/log.h"
#include "engine/world.h"

namespace sluice {

void Sequence::promise_type::unhandled_exception() {
  // Sequences are game code, which reports failures through the log rather than exceptions.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("sequence ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("sequence ended by an exception");
  }
}

}  // namespace sluice
