#include "liquid/water_mouth.h"

#include <algorithm>

#include "core/map.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/world.h"
#include "liquid/giot_nuoc.h"
#include "liquid/liquid_tank.h"
#include "liquid/overlap.h"
#include "liquid/water_pool.h"
#include "pipes/moveable_pipe.h"

namespace sluice {

namespace {
template <class T>
bool Contains(const std::vector<Ref<T>>& list, const T* item) {
  for (const Ref<T>& r : list)
    if (r.Get() == item) return true;
  return false;
}

bool Contains(const std::vector<SprayStatus>& set, SprayStatus s) {
  return std::find(set.begin(), set.end(), s) != set.end();
}
}  // namespace

Map* WaterMouth::parentMap() {
  if (!_parentmap) _parentmap = Owner().GetComponentInParent<Map>(true);
  return _parentmap.Get();
}

std::vector<WaterMouth*> WaterMouth::GetAllConnectWaterMouth() const {
  std::vector<WaterMouth*> all;
  all.reserve(connectWaterMouth.size() + 1);
  for (const Ref<WaterMouth>& m : connectWaterMouth) all.push_back(m.Get());
  if (WaterMouth* plugged = connectingMouth.Get(); plugged && !Contains(connectWaterMouth, plugged))
    all.push_back(plugged);
  return all;
}

void WaterMouth::OnConnectWithMouth(WaterMouth* mouth) {
  if (!Contains(connectWaterMouth, mouth)) connectWaterMouth.emplace_back(mouth);
}

void WaterMouth::OnDisconnectMouth(WaterMouth* mouth) {
  auto it = std::find_if(connectWaterMouth.begin(), connectWaterMouth.end(),
                         [mouth](const Ref<WaterMouth>& r) { return r.Get() == mouth; });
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

void WaterMouth::CheckListVer2(std::vector<Ref<WaterMouth>>& checkedList) {
  checkedList.emplace_back(this);
  for (WaterMouth* next : GetAllConnectWaterMouth()) {
    // A link to a mouth destroyed meanwhile (a broken character tank's) leads nowhere.
    if (!next || next == this || Contains(checkedList, next)) continue;
    if (isDebug) Log::Info("1");
    if (!sprayStatusS.empty() && next->isTriggerMouth) {
      next->isImpacted = true;
      continue;
    }
    for (size_t i = 0; i < sprayStatusS.size(); ++i) next->AddSprayStatusToList(sprayStatusS[i]);
    if (next->isStartMouth && !next->isTriggerMouth)
      if (LiquidTank* tank = next->parentTank.Get()) tank->SetType(next->GetSprayStatus());
    next->CheckListVer2(checkedList);
  }
}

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
  for (const Ref<WaterMouth>& m : groupWaterMouth)
    if (m && m->giotNuocCount > 0) return true;
  return false;
}

void WaterMouth::Spray() {
  Map* map = parentMap();
  if (map && map->isHint) return;
  if (isConnect()) {
    StopSpraySmoke();
    return;
  }
  switch (GetSprayStatus()) {
    case SprayStatus::none: StopSpraySmoke(); break;
    case SprayStatus::lavie: SprayWater("Lavie", 0.3f); break;
    case SprayStatus::acid: SprayWater("Acid", 0.3f); break;
    case SprayStatus::smoke: SpraySmoke(); break;
    case SprayStatus::pruple: SprayWater("Purple", 0.3f); break;
    case SprayStatus::poison: SprayWater("Poison", 0.3f); break;
  }
}

void WaterMouth::SprayWater(const std::string& tag, float error) {
  StopSpraySmoke();
  GameObject* origin = sprayDirection.Get();
  WaterPool* pool = WaterPool::Instance();
  if (!origin || !pool) return;
  GiotNuoc* drop = pool->SpawnFromPool(tag, origin->Position(), 0.0f);
  if (!drop) return;
  GameObject& d = drop->Owner();
  d.SetPosition(d.Position() + origin->Up() * Random::Range(-error, error));
  float force = drop->defaultProperty ? drop->defaultProperty->forceMultiplier : 1.0f;
  drop->Launch(origin->Right() * (Time::DeltaTime() * 1000.0f * force));
  drop->BackToDefault();
}

void WaterMouth::SpraySmoke() {
  if (isSprayingSmoke) return;
  isSprayingSmoke = true;
  Log::Info(Owner().Name() + " SpraySmoke");
}

void WaterMouth::StopSpraySmoke() {
  if (!isSprayingSmoke) return;
  isSprayingSmoke = false;
  Log::Info("StopSpraySmoke");
}

// ---- MoveAbleMouth ----

void MoveAbleMouth::Awake() { moveablePipe = Owner().GetComponentInParent<MoveablePipe>(true); }

void MoveAbleMouth::Connect(ImMoveAbleMouth* mouth) {
  OnConnectWithMouth(mouth);
  connectingMouth = mouth;
  mouth->OnConnectWithMouth(this);
  mouth->connectingMouth = this;
  mouth->PlayFX_connect();
  if (MoveablePipe* pipe = moveablePipe.Get()) pipe->LockVer2();
}

void MoveAbleMouth::Disconnect() {
  WaterMouth* fixed = connectingMouth.Get();
  if (fixed) {
    OnDisconnectMouth(fixed);
    fixed->OnDisconnectMouth(this);
    fixed->connectingMouth = nullptr;
  }
  connectingMouth = nullptr;
}

// ---- ImMoveAbleMouth ----

void ImMoveAbleMouth::ResetMouth() {
  connectingMouth = nullptr;
  connectWaterMouth.clear();
}

void ImMoveAbleMouth::PlayFX_connect() {}

void ImMoveAbleMouth::CheckMoveAbleMouthToConnect() {
  Vec3 here = Owner().Position();
  for (GameObject* hit : OverlapSphere(GetWorld(), here, 0.1f)) {
    if (Vec3::Distance(hit->Position(), here) > 0.5f) continue;
    if (MoveAbleMouth* end = hit->GetComponent<MoveAbleMouth>()) {
      MakeOriginConnectWithMoveablePipe(end->moveablePipe.Get());
      return;
    }
  }
}

void ImMoveAbleMouth::MakeOriginConnectWithMoveablePipe(MoveablePipe* pipe) {
  if (!pipe) return;
  Vec3 right = Owner().Right();
  GameObject& root = pipe->Owner();
  root.SetPosition(Owner().Position() + right * 0.5930002f);
  root.SetLocalEulerAngles({0, 0, SignedAngle({1, 0}, right.xy())});
  MoveAbleMouth* tail = pipe->duoiOng.Get();
  if (!tail) return;
  connectingMouth = tail;
  connectWaterMouth.emplace_back(tail);
  tail->connectingMouth = this;
  tail->connectWaterMouth.emplace_back(this);
}

void ImMoveAbleMouth::CheckImMoveAbleMouthToConnect() {
  for (GameObject* hit : OverlapSphere(GetWorld(), Owner().Position(), 0.3f))
    if (ImMoveAbleMouth* other = hit->GetComponent<ImMoveAbleMouth>(); other && other != this)
      MakeOriginConnectWithImMoveableMouth(other);
}

void ImMoveAbleMouth::MakeOriginConnectWithImMoveableMouth(ImMoveAbleMouth* mouth) {
  if (mouth == this || Contains(connectWaterMouth, static_cast<WaterMouth*>(mouth))) return;
  connectingMouth = mouth;
  connectWaterMouth.emplace_back(mouth);
}

void MoveAbleMouth::Fields(FieldTable<MoveAbleMouth>& t) {
  WaterMouth::Fields(t);
  t.Field("canMove", &MoveAbleMouth::canMove);
}

void ImMoveAbleMouth::Fields(FieldTable<ImMoveAbleMouth>& t) {
  WaterMouth::Fields(t);
  t.Field("otherSprayWaterTransform", &ImMoveAbleMouth::otherSprayWaterTransform)
      .Field("canConnect", &ImMoveAbleMouth::canConnect);
}

SLUICE_REGISTER_COMPONENT(WaterMouth);
SLUICE_REGISTER_COMPONENT(MoveAbleMouth);
SLUICE_REGISTER_COMPONENT(ImMoveAbleMouth);

}  // namespace sluice
