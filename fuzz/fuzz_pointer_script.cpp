// Fuzz target: the pointer-script reader. The input is a script's text. A script that is read must
// write back to text that reads to the same events; a refused one must say why. A crash, a hang or a
// sanitizer report is a fault.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/input/pointer_script.h"
#include "engine/log.h"

constexpr double kTimeStep = 0.5e-6;  // half of the written time's last digit

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sluice::Log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  sluice::PointerScriptResult read = sluice::ParsePointerScript(text, "fuzz.json");
  if (!read.Ok()) {
    if (!read.script.events.empty()) std::abort();  // a refused script is empty
    return 0;
  }
  sluice::PointerScriptResult again =
      sluice::ParsePointerScript(sluice::WritePointerScript(read.script.events), "fuzz.json");
  if (!again.Ok() || again.script.events.size() != read.script.events.size()) std::abort();
  for (size_t i = 0; i < read.script.events.size(); ++i) {
    const sluice::PointerEvent& a = read.script.events[i];
    const sluice::PointerEvent& b = again.script.events[i];
    // Times are written to the microsecond; everything else exactly.
    if (a.kind != b.kind || a.pixels != b.pixels || !(a.point == b.point) || a.ui != b.ui ||
        std::fabs(a.t - b.t) > kTimeStep)
      std::abort();
  }
  return 0;
}
