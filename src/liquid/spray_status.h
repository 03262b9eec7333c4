#pragma once
// The two liquid enumerations. SprayStatus says what a mouth carries or sprays and what a tank
// holds; Liqid_Type is the kind of a droplet. They are numbered differently and never converted
// into each other.

#include <cstdint>

#include "engine/reflect.h"

namespace sluice {

enum class SprayStatus : int32_t { none = 0, lavie = 1, acid = 2, smoke = 3, pruple = 4, poison = 5 };
SLUICE_ENUM(SprayStatus, {"none", SprayStatus::none}, {"lavie", SprayStatus::lavie}, {"acid", SprayStatus::acid},
            {"smoke", SprayStatus::smoke}, {"pruple", SprayStatus::pruple}, {"poison", SprayStatus::poison});

enum class Liqid_Type : int32_t { lavie = 0, acid = 1, poison = 2, purple = 3 };
SLUICE_ENUM(Liqid_Type, {"lavie", Liqid_Type::lavie}, {"acid", Liqid_Type::acid}, {"poison", Liqid_Type::poison},
            {"purple", Liqid_Type::purple});

}  // namespace sluice
