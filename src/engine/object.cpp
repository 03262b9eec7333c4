/*
 * Makes the Life record an object shares with its handles; the last holder deletes it.
 */
#include "engine/object.h"

namespace sluice {
namespace {
uint64_t g_nextId = 1;
}

Object::Object() : life_(new detail::Life{this, 1}), id_(g_nextId++) {}

Object::~Object() {
  life_->target = nullptr;
  if (--life_->handles == 0) delete life_;
}

}  // namespace sluice
