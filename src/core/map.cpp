/*
 * Builds a level's working state from its object tree, keeps the flow of liquid up to date and
 * decides the outcome. Start collects the parts, joins the pipes marked as connected and runs the
 * first flow check. Each status change from the input controller then resets the mouths and
 * repeats the check, and LateUpdate sprays from them. Deaths lead to CheckEndGame, which fixes the
 * result once and passes it to Game for the delay. A hint copy skips all this setup and only takes
 * recorded pipe poses.
 */
#include "core/map.h"

#include "characters/character.h"
#include "core/game.h"
#include "core/in_game_mission_controller.h"
#include "core/k_game_data.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/tube_mesh.h"
#include "engine/world.h"
#include "hints/hint_parameter.h"
#include "progress/data_player.h"
#include "liquid/overlap.h"
#include "liquid/trigger_tank.h"
#include "liquid/im_move_able_mouth.h"
#include "liquid/move_able_mouth.h"
#include "liquid/water_mouth.h"
#include "pipes/gameplay_controller.h"
#include "pipes/im_moveable_pipe.h"
#include "pipes/moveable_pipe.h"

namespace sluice {

namespace {
// Gathers the components under the root as Refs, so an entry reads as null once its object is
// gone. Later loops test for that; those in GeneratingMap run straight after collecting and do
// not.
template <class T>
std::vector<Ref<T>> Collect(const GameObject& root) {
  std::vector<Ref<T>> out;
  for (T* c : root.GetComponentsInChildren<T>()) out.emplace_back(c);
  return out;
}

// Compares by position, since the order of a list matters as well as its content. When the sizes
// differ only the counts are reported, because one missing entry would shift all those after it
// and flood the list with faults.
template <class T>
void CompareStored(const char* field, const std::vector<Ref<T>>& stored, const std::vector<T*>& found,
                   std::vector<std::string>& faults) {
  if (stored.size() != found.size()) {
    faults.push_back(std::string(field) + ": stores " + std::to_string(stored.size()) + " entries, the level holds " +
                     std::to_string(found.size()));
    return;
  }
  for (size_t i = 0; i < stored.size(); ++i) {
    if (stored[i].Get() == found[i]) continue;
    std::string expected = found[i]->Owner().Name();
    std::string got = stored[i] ? stored[i]->Owner().Name() : std::string("none");
    faults.push_back(std::string(field) + ": entry " + std::to_string(i) + " is '" + got +
                     "', in hierarchy order it is '" + expected + "'");
  }
}
}  // namespace

// The three steps depend on their order: joining needs the collected pipes, and the flow check
// needs the joins. LoadHint must have set isHint before this runs, or a hint copy would be built
// as a playable level.
void Map::Start() {
  if (isHint) return;
  GeneratingMap();
  GeneraInitConnect();
  SetStatusForAllMouth();
}

void Map::OnEnable() {
  if (GameplayController* input = GameplayController::Instance()) {
    input->OnStatusChange.Subscribe(this, &Map::OnStatusChange);
    // Remembered so that OnDisable can unsubscribe from this same controller.
    statusSource_ = input;
  }
}

void Map::OnDisable() {
  // Unsubscribe from the controller the subscription was made on, without a lookup: its
  // notification holds this level's address and must not outlive the level, and a lookup here could
  // make a new controller while the world tears its scenes down.
  if (auto* input = dynamic_cast<GameplayController*>(statusSource_.Get()))
    input->OnStatusChange.Unsubscribe(this, &Map::OnStatusChange);
  statusSource_ = nullptr;
}

void Map::LateUpdate() { SprayAllMouth(); }

void Map::OnDestroy() { DestroyAllPipe(); }

// Replaces the authored lists with what the tree really holds. The fixed mouths go through
// separate full passes, so all of them are reset and the pieces have generated their connections
// before the first mouth is checked. Merging the loops would let a check meet a mouth that is not
// ready.
void Map::GeneratingMap() {
  GameObject& root = Owner();
  isEndGame = false;

  player = root.GetComponentInChildren<Player>();
  if (Player* p = player.Get()) p->OnCharacterDie.Subscribe(this, &Map::OnCharacterDie);

  enemys = Collect<Enemy>(root);
  for (auto& e : enemys) e->OnCharacterDie.Subscribe(this, &Map::OnCharacterDie);

  moveablePipes = Collect<MoveablePipe>(root);
  for (auto& pipe : moveablePipes) pipe->ResetPipe();

  imMouths = Collect<ImMoveAbleMouth>(root);
  for (auto& mouth : imMouths) mouth->ResetMouth();

  imMoveablePipes = Collect<ImMoveablePipe>(root);
  for (auto& piece : imMoveablePipes) piece->GenerateMouthConnect();

  for (auto& mouth : imMouths) mouth->CheckMoveAbleMouthToConnect();
  for (auto& mouth : imMouths) mouth->CheckImMoveAbleMouthToConnect();

  triggerTanks = Collect<TriggerTank>(root);
  for (auto& tank : triggerTanks) {
    tank->RotateMouth();
    tank->GenerateMouth();
  }

  // Collected last, so the list reflects the tree as the steps above leave it. startMouths is a
  // subset of it and is cleared first, so a second run adds no duplicates.
  waterMouths = Collect<WaterMouth>(root);
  startMouths.clear();
  for (auto& mouth : waterMouths)
    if (mouth->isStartMouth) startMouths.push_back(mouth);
}

// Joins the head of each pipe marked isConnectInitial to the fixed mouths found around its check
// object. A pipe without that object or a head is left unconnected. The search covers the whole
// world, not just this level, so another level in the same place could be joined by mistake.
void Map::GeneraInitConnect() {
  for (auto& pipeRef : moveablePipes) {
    MoveablePipe* pipe = pipeRef.Get();
    if (!pipe || !pipe->isConnectInitial) continue;
    GameObject* check = pipe->tranformCheckInit.Get();
    MoveAbleMouth* head = pipe->dauOng.Get();
    if (!check || !head) continue;
    for (GameObject* hit : OverlapSphere(GetWorld(), check->Position(), kInitConnectRadius))
      if (ImMoveAbleMouth* fixed = hit->GetComponent<ImMoveAbleMouth>()) head->Connect(fixed);
  }
}

// Clears every mouth before any is checked, so that nothing from the previous layout survives: a
// mouth whose pipe was pulled away stays off unless the new check reaches it.
void Map::SetStatusForAllMouth() {
  for (auto& mouth : waterMouths) {
    if (!mouth) continue;
    mouth->isTriggerOn = false;
    mouth->isImpacted = false;
    mouth->ResetListSprayStatus();
  }
  CheckListVer2();
}

void Map::CheckListVer2() {
  // Index loop: a nested run (from onCheckConpleted) never changes startMouths, but a copy would
  // allocate on every run.
  for (size_t i = 0; i < startMouths.size(); ++i) {
    WaterMouth* mouth = startMouths[i].Get();
    if (!mouth) continue;
    // A start mouth that is also a trigger mouth is passed over until something turns isTriggerOn
    // on. SetStatusForAllMouth has just turned it off, so it has to be earned again after each
    // change.
    if (mouth->isTriggerMouth && !mouth->isTriggerOn) continue;
    // Emptied for each start mouth, so a mouth reached from one start can still be reached from
    // the next.
    checkedMouths.clear();
    mouth->CheckListVer2(checkedMouths);
  }
  // Raised after the loop, because a nested run clears and refills checkedMouths and would disturb
  // a walk still in progress.
  onCheckConpleted.Raise();
}

void Map::OnStatusChange() { SetStatusForAllMouth(); }

void Map::SprayAllMouth() {
  // A level destroyed during this frame (two seconds after its outcome) is gone at the frame's end,
  // after the pool took every droplet back: a droplet sprayed now would outlive it.
  if (Owner().IsDestroyRequested()) return;
  for (size_t i = 0; i < waterMouths.size(); ++i)
    if (WaterMouth* mouth = waterMouths[i].Get()) mouth->Spray();
}

// Receives the deaths of the player and the enemies alike; CheckEndGame reads the outcome from
// their isDie flags, so the position is not needed.
void Map::OnCharacterDie(Vec3 position) {
  (void)position;
  if (isHint) return;
  CheckEndGame();
}

// The player is tested first, so if the player and the last enemy are both dead by the time of the
// check, the level is lost. An enemy whose object is gone counts as dead.
void Map::CheckEndGame() {
  if (isEndGame) return;
  if (Player* p = player.Get(); p && p->isDie) {
    CallEndGame(false);
    return;
  }
  for (auto& e : enemys)
    if (e && !e->isDie) return;
  CallEndGame(true);
}

void Map::CallEndGame(bool isPlayerWin) {
  if (isEndGame) return;
  // Set before the delay starts, so the first outcome stands: a player who dies in the second
  // after the last enemy has still won.
  isEndGame = true;
  // The wait normally runs on Game, which stays active when the hint view deactivates this level.
  // Without an active Game it runs here, and ends early if the level is deactivated.
  if (Game* game = Game::Instance.Get(); game && game->IsActiveAndEnabled()) game->StartEndGameDelay(*this, isPlayerWin);
  else StartSequence(IeDelayCallEndGame(isPlayerWin));
}

Sequence Map::IeDelayCallEndGame(bool isPlayerWin) {
  co_await Wait::Seconds(kEndGameDelay);
  EndGame(isPlayerWin);
}

// Win and Lose are called first and remove the level only after their own delay, so the figures
// are still there to animate. On a loss only living enemies celebrate.
void Map::EndGame(bool isPlayerWin) {
  Game* game = Game::Instance.Get();
  if (isPlayerWin) {
    if (game) game->Win();
    if (Player* p = player.Get()) {
      p->PlayAnimWin();
      p->PlaySoundCelebration();
    }
  } else {
    if (game) game->Lose();
    for (auto& e : enemys) {
      if (!e || e->isDie) continue;
      e->PlaySoundCelebration();
      e->PlayAnimWin();
    }
  }
}

void Map::ShowAllPipe(bool isShow) {
  for (auto& pipe : moveablePipes) {
    if (!pipe) continue;
    if (TubeMesh* mesh = pipe->tubeMesh()) {
      if (isShow) mesh->Show();
      else mesh->Hide();
    }
  }
}

// Called from OnDestroy so that the tube meshes go together with the level.
void Map::DestroyAllPipe() {
  for (auto& pipe : moveablePipes)
    if (pipe)
      if (TubeMesh* mesh = pipe->tubeMesh()) mesh->DestroyMesh();
}

// Matches records to pipes by index. Start does no collecting for a hint copy, so this relies on
// the stored moveablePipes list and its order. With four pipes and three records, the fourth pipe
// keeps its authored pose.
void Map::LoadHint() {
  isHint = true;
  const std::vector<PipeParameter>* records = nullptr;
  if (KGameData* data = KGameData::Instance.Get(); data && data->hintParameter)
    records = data->hintParameter->GetPipeParam(mapOrder);
  for (size_t i = 0; i < moveablePipes.size(); ++i) {
    if (!records) {
      Log::Info("hint NULL");
      continue;
    }
    MoveablePipe* pipe = moveablePipes[i].Get();
    if (!pipe || i >= records->size()) continue;
    const PipeParameter& pose = (*records)[i];
    if (MoveAbleMouth* head = pipe->dauOng.Get()) {
      head->Owner().SetPosition(pose.dauOngPos);
      head->Owner().SetEulerAngles(pose.dauOngAngle);
    }
    if (MoveAbleMouth* tail = pipe->duoiOng.Get()) {
      tail->Owner().SetPosition(pose.duoiOngPos);
      tail->Owner().SetEulerAngles(pose.duoiOngAngle);
    }
  }
}

// Changes nothing and returns an empty list when every stored list matches the tree. A mismatch
// matters most to LoadHint, which would give poses to the wrong pipes.
std::vector<std::string> Map::StoredCollectionFaults() const {
  const GameObject& root = Owner();
  std::vector<std::string> faults;
  CompareStored("waterMouths", waterMouths, root.GetComponentsInChildren<WaterMouth>(), faults);
  CompareStored("imMoveablePipes", imMoveablePipes, root.GetComponentsInChildren<ImMoveablePipe>(), faults);
  CompareStored("moveablePipes", moveablePipes, root.GetComponentsInChildren<MoveablePipe>(), faults);
  CompareStored("imMouths", imMouths, root.GetComponentsInChildren<ImMoveAbleMouth>(), faults);
  CompareStored("triggerTanks", triggerTanks, root.GetComponentsInChildren<TriggerTank>(), faults);
  // The single player is wrapped in lists of at most one entry so that the same comparison serves:
  // none stored but one found reads as 0 entries against 1.
  std::vector<Ref<Player>> storedPlayer;
  if (player) storedPlayer.push_back(player);
  std::vector<Player*> players;
  if (Player* first = root.GetComponentInChildren<Player>()) players.push_back(first);
  CompareStored("player", storedPlayer, players, faults);
  CompareStored("enemys", enemys, root.GetComponentsInChildren<Enemy>(), faults);
  return faults;
}

void Map::Fields(FieldTable<Map>& t) {
  // The collections are stored fields although GeneratingMap rebuilds them, because a hint copy
  // uses moveablePipes without that step. startMouths and checkedMouths are left out, as they are
  // filled at run time.
  t.Field("inGameMission", &Map::inGameMission).Field("isBuilding", &Map::isBuilding).Field("mapOrder", &Map::mapOrder)
      .Range(0, DataPlayer::kLastLevel)
      .Field("waterMouths", &Map::waterMouths).Field("imMoveablePipes", &Map::imMoveablePipes)
      .Field("moveablePipes", &Map::moveablePipes).Field("imMouths", &Map::imMouths)
      .Field("triggerTanks", &Map::triggerTanks).Field("player", &Map::player).Field("enemys", &Map::enemys);
}

SLUICE_REGISTER_COMPONENT(Map);

}  // namespace sluice
