#include "infra/my_comparer.h"

#include <cctype>

namespace sluice {

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
int Fold(char c) { return std::tolower(static_cast<unsigned char>(c)); }
}  // namespace

int MyComparer::Compare(std::string_view a, std::string_view b) const {
  size_t i = 0, j = 0;
  int zerosTie = 0;  // decides between numerically equal runs like "01" and "1" if nothing else does
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t si = i, sj = j;
      while (i < a.size() && IsDigit(a[i])) ++i;
      while (j < b.size() && IsDigit(b[j])) ++j;
      // Compare by value without converting, so any number of digits works.
      size_t ai = si, bj = sj;
      while (ai < i && a[ai] == '0') ++ai;
      while (bj < j && b[bj] == '0') ++bj;
      size_t la = i - ai, lb = j - bj;
      if (la != lb) return la < lb ? -1 : 1;
      for (size_t k = 0; k < la; ++k)
        if (a[ai + k] != b[bj + k]) return a[ai + k] < b[bj + k] ? -1 : 1;
      if (zerosTie == 0 && (i - si) != (j - sj)) zerosTie = (i - si) > (j - sj) ? -1 : 1;
      continue;
    }
    int ca = Fold(a[i]), cb = Fold(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  bool aLeft = i < a.size(), bLeft = j < b.size();
  if (aLeft != bLeft) return aLeft ? 1 : -1;
  return zerosTie;
}

}  // namespace sluice
