/*
 * Keeps the links between mouths and spreads liquid kinds along them. ResetListSprayStatus seeds a
 * mouth's set, CheckListVer2 merges it into the mouths linked to it, and Rank reduces a set to one
 * kind. Merging only ever adds, so sets must be reset before a new pass or kinds from the previous
 * one remain.
 */
#include "liquid/water_mouth.h"

#include <algorithm>

#include "core/map.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/particle_effect.h"
#include "liquid/liquid_tank.h"
#include "liquid/water_pool.h"

namespace sluice {

namespace {
bool Contains(const std::vector<SprayStatus>& set, SprayStatus s) {
  return std::find(set.begin(), set.end(), s) != set.end();
}
}  // namespace

bool WaterMouth::ListContains(const std::vector<Ref<WaterMouth>>& list, const WaterMouth* mouth) {
  for (const Ref<WaterMouth>& r : list)
    if (r.Get() == mouth) return true;
  return false;
}

Map* WaterMouth::parentMap() {
  if (!_parentmap) _parentmap = Owner().GetComponentInParent<Map>(true);
  return _parentmap.Get();
}

std::vector<WaterMouth*> WaterMouth::GetAllConnectWaterMouth() const {
  std::vector<WaterMouth*> all;
  all.reserve(connectWaterMouth.size() + 1);
  for (const Ref<WaterMouth>& m : connectWaterMouth) all.push_back(m.Get());
  // A plugged pair is normally in both places, because Connect writes both; without the test the
  // mouth would be listed twice.
  if (WaterMouth* plugged = connectingMouth.Get(); plugged && !ListContains(connectWaterMouth, plugged))
    all.push_back(plugged);
  return all;
}

void WaterMouth::OnConnectWithMouth(WaterMouth* mouth) {
  if (!ListContains(connectWaterMouth, mouth)) connectWaterMouth.emplace_back(mouth);
}

void WaterMouth::OnDisconnectMouth(WaterMouth* mouth) {
  auto it = std::find_if(connectWaterMouth.begin(), connectWaterMouth.end(),
                         [mouth](const Ref<WaterMouth>& r) { return r.Get() == mouth; });
  // Erasing the first match is enough for links made by OnConnectWithMouth, which adds no
  // duplicates; an unlisted mouth is ignored.
  if (it != connectWaterMouth.end()) connectWaterMouth.erase(it);
}

void WaterMouth::ResetListSprayStatus() {
  sprayStatusS.clear();
  if (!isStartMouth) {
    sprayStatusS.push_back(SprayStatus::none);
  } else if (!isTriggerMouth || isTriggerOn) {
    sprayStatusS.push_back(startStatus);
  }
}

void WaterMouth::AddSprayStatusToList(SprayStatus status) {
  if (!Contains(sprayStatusS, status)) sprayStatusS.push_back(status);
}

void WaterMouth::StartMouthToSprayStatus() {
  if (!isTriggerMouth || isTriggerOn) AddSprayStatusToList(startStatus);
}

// Links usually run both ways, so without the shared list two joined mouths would call each other
// forever. The neighbours are a copied list, which stays valid if links change during the
// recursion.
void WaterMouth::CheckListVer2(std::vector<Ref<WaterMouth>>& checkedList) {
  checkedList.emplace_back(this);
  for (WaterMouth* next : GetAllConnectWaterMouth()) {
    // A link to a mouth destroyed meanwhile (a broken character tank's) leads nowhere.
    if (!next || next == this || ListContains(checkedList, next)) continue;
    if (isDebug) Log::Info("1");
    if (!sprayStatusS.empty() && next->isTriggerMouth) {
      // The pass stops at a trigger mouth: it is only marked, gets no kinds and is not entered.
      // TriggerTank reads the mark after the run.
      next->isImpacted = true;
      continue;
    }
    for (size_t i = 0; i < sprayStatusS.size(); ++i) next->AddSprayStatusToList(sprayStatusS[i]);
    // Follows the merge so that the tank sees the mixture: a lavie outlet reached by smoke holds
    // both, ranks as poison, and its tank is told to become poison.
    if (next->isStartMouth && !next->isTriggerMouth)
      if (LiquidTank* tank = next->parentTank.Get()) tank->SetType(next->GetSprayStatus());
    next->CheckListVer2(checkedList);
  }
}

// The order of the tests is the priority: lavie with smoke gives poison, but adding acid gives
// acid. A none in the set never hides a real kind, so none with lavie gives lavie.
SprayStatus WaterMouth::Rank(const std::vector<SprayStatus>& set) {
  if (set.empty()) return SprayStatus::none;
  if (Contains(set, SprayStatus::pruple)) return SprayStatus::pruple;
  if (Contains(set, SprayStatus::acid)) return SprayStatus::acid;
  if (Contains(set, SprayStatus::poison)) return SprayStatus::poison;
  bool lavie = Contains(set, SprayStatus::lavie), smoke = Contains(set, SprayStatus::smoke);
  if (lavie && smoke) return SprayStatus::poison;
  if (lavie) return SprayStatus::lavie;
  if (smoke) return SprayStatus::smoke;
  return SprayStatus::none;
}

SprayStatus WaterMouth::GetSprayStatus() const { return Rank(sprayStatusS); }

bool WaterMouth::isHaveWater() const {
  // Empty references are skipped, and an empty group gives false.
  for (const Ref<WaterMouth>& m : groupWaterMouth)
    if (m && m->giotNuocCount > 0) return true;
  return false;
}

SLUICE_REGISTER_COMPONENT(WaterMouth);

}  // namespace sluice
