/*
 * Holds the registered checks in a function-local static, so a LintCheck constructed during
 * start-up finds the list ready.
 */
#include "app/lint_checks.h"

namespace sluice {

std::vector<std::pair<std::string, LintCheckFn>>& LintChecks() {
  static std::vector<std::pair<std::string, LintCheckFn>> checks;
  return checks;
}

LintCheck::LintCheck(std::string name, LintCheckFn check) { LintChecks().emplace_back(std::move(name), std::move(check)); }

}  // namespace sluice
