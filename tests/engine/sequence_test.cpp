// Timed sequences and notifications.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/notification.h"
#include "engine/world.h"

namespace sluice {
namespace {

// Its sequences write a word to log at each stage, so a test can compare the exact order in which
// the world resumed them. LateUpdate writes too, which marks where in the frame a resume fell.
class Runner : public Component {
  SLUICE_COMPONENT(Runner)
 public:
  std::vector<std::string> log;
  // Points at a counter in the test, because the runner itself is gone when the test reads the
  // result. Set it before DiesThenWaits runs.
  int* resumedAfterDeath = nullptr;

  Sequence WaitGame(double s) {
    log.push_back("begin");
    co_await Wait::Seconds(s);
    log.push_back("game");
  }
  Sequence WaitReal(double s) {
    co_await Wait::RealSeconds(s);
    log.push_back("real");
  }
  Sequence Frames(int n) {
    for (int i = 0; i < n; ++i) {
      co_await Wait::NextFrame();
      log.push_back("frame" + std::to_string(GetWorld().GetTime().frameCount));
    }
  }
  Sequence EndOfFrame() {
    co_await Wait::EndOfFrame();
    log.push_back("end");
  }
  Sequence Fixed() {
    co_await Wait::FixedStep();
    log.push_back("fixed");
  }
  Sequence Inner() {
    log.push_back("inner-begin");
    co_await Wait::NextFrame();
    log.push_back("inner-end");
  }
  Sequence Outer() {
    co_await Inner();
    log.push_back("outer-end");
  }
  Sequence Forever() {
    for (;;) co_await Wait::NextFrame();
  }
  // Takes a pointer because the handle exists only once StartSequence has returned; the first wait
  // gives the caller time to store it.
  Sequence StopsItself(SequenceHandle* self) {
    co_await Wait::NextFrame();
    StopSequence(*self);
    log.push_back("after-stop-call");  // runs to the next wait, then the sequence is gone
    co_await Wait::NextFrame();
    log.push_back("never");
  }
  // Destroys its owner and then waits again; the counter rises only if that second wait is ever
  // resumed.
  Sequence DiesThenWaits() {
    co_await Wait::NextFrame();
    GetWorld().Destroy(&Owner());
    co_await Wait::NextFrame();
    ++*resumedAfterDeath;
  }
  void LateUpdate() override { log.push_back("late"); }
};

class SequenceTest : public ::testing::Test {
 protected:
  World world;
  // Must stay below world: members are initialized in the order of declaration, and this one uses
  // world.
  Runner* r = world.CreateObject("runner")->AddComponent<Runner>();
};

TEST_F(SequenceTest, GameSecondsFollowTheTimeScale) {
  r->StartSequence(r->WaitGame(1.0));
  EXPECT_EQ(r->log, (std::vector<std::string>{"begin"})) << "runs at once up to its first wait";
  world.GetTime().timeScale = 0.5f;
  // 60 steps of 1/60 at scale 0.5 make 0.5 game seconds, half of the wait; the 30 steps at full
  // scale below bring the rest.
  for (int i = 0; i < 60; ++i) world.Step(1.0f / 60);
  EXPECT_EQ(r->log.back(), "late") << "one real second at half speed is half a game second";
  world.GetTime().timeScale = 1;
  r->log.clear();
  for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
  // Resumed in the sequence phase of the 30th frame: after Update, before the late step.
  ASSERT_GE(r->log.size(), 2u);
  EXPECT_EQ(r->log[r->log.size() - 2], "game");
  EXPECT_EQ(r->log.back(), "late");
}

TEST_F(SequenceTest, RealSecondsIgnoreTimeScaleAndZeroScaleFreezesGameWaits) {
  world.GetTime().timeScale = 0;
  r->StartSequence(r->WaitReal(0.5));
  r->StartSequence(r->WaitGame(0.01));
  world.RunFor(1.0);
  // WaitReal logs nothing before its wait, so the first entry comes from WaitGame although it
  // started second.
  EXPECT_EQ(r->log.front(), "begin");
  EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "real"), 1);
  EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "game"), 0);
}

TEST_F(SequenceTest, FrameEndOfFrameAndFixedWaits) {
  world.Step(1.0f / 60);  // frame 1
  r->log.clear();
  r->StartSequence(r->Frames(2));
  r->StartSequence(r->EndOfFrame());
  // Both sequences stop at their first wait before logging anything.
  EXPECT_TRUE(r->log.empty());
  world.Step(0.001f);  // frame 2: no physics step yet
  EXPECT_EQ(r->log, (std::vector<std::string>{"frame2", "late", "end"}));
  r->log.clear();
  r->StartSequence(r->Fixed());
  world.Step(0.001f);
  // frame3 is the second round of Frames(2), which ends here; the fixed wait is still pending
  // because this short frame had no physics step.
  EXPECT_EQ(r->log, (std::vector<std::string>{"frame3", "late"}));
  r->log.clear();
  world.Step(0.02f);
  EXPECT_EQ(r->log, (std::vector<std::string>{"fixed", "late"}));
}

TEST_F(SequenceTest, NestedSequenceResumesItsParent) {
  r->StartSequence(r->Outer());
  EXPECT_EQ(r->log, (std::vector<std::string>{"inner-begin"}));
  world.Step(0.01f);
  // One step finishes both: the end of Inner resumes Outer at once, without waiting for another
  // frame.
  EXPECT_EQ(r->log, (std::vector<std::string>{"inner-begin", "inner-end", "outer-end", "late"}));
  EXPECT_EQ(world.LiveSequenceCount(), 0u);
}

TEST_F(SequenceTest, StopRules) {
  SequenceHandle a = r->StartSequence(r->Forever());
  r->StartSequence(r->Forever());
  EXPECT_EQ(world.LiveSequenceCount(), 2u);
  r->StopSequence(a);
  r->StopSequence(a);  // twice is harmless
  EXPECT_EQ(world.LiveSequenceCount(), 1u);
  r->StopAllSequences();
  EXPECT_EQ(world.LiveSequenceCount(), 0u);

  SequenceHandle self;
  self = r->StartSequence(r->StopsItself(&self));
  // The first step resumes the sequence, which stops itself and still logs; the second would log
  // "never" if it were still alive.
  world.Step(0.01f);
  world.Step(0.01f);
  EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "after-stop-call"), 1);
  EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "never"), 0);

  // Deactivating the object ends its sequences; starting on an inactive object is refused.
  r->StartSequence(r->Forever());
  r->Owner().SetActive(false);
  EXPECT_EQ(world.LiveSequenceCount(), 0u);
  LogCapture log;
  // A refused start gives a handle that tests as false, and logs one error.
  EXPECT_FALSE(r->StartSequence(r->Forever()));
  EXPECT_EQ(log.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(SequenceTest, DestroyedOwnerNeverResumes) {
  int resumed = 0;
  r->resumedAfterDeath = &resumed;
  Ref<Runner> ref(r);
  r->StartSequence(r->DiesThenWaits());
  for (int i = 0; i < 5; ++i) world.Step(0.01f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(resumed, 0);
  EXPECT_EQ(world.LiveSequenceCount(), 0u);
}

// ---- notifications ----

struct Listener {
  std::vector<std::string>* out;
  std::string name;
  void On(int v) { out->push_back(name + std::to_string(v)); }
};

TEST(NotificationTest, OrderAndMemberUnsubscribe) {
  Notification<int> n;
  n.Raise(1);  // nobody listens: nothing happens
  std::vector<std::string> out;
  Listener a{&out, "a"}, b{&out, "b"};
  n.Subscribe(&a, &Listener::On);
  n.Subscribe(&b, &Listener::On);
  n.Subscribe(&a, &Listener::On);
  n.Raise(1);
  EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1", "a1"}));
  out.clear();
  n.Unsubscribe(&a, &Listener::On);  // the latest matching one goes
  n.Raise(2);
  // a before b shows that the later subscription of a was removed; dropping the first would give
  // b2, a2.
  EXPECT_EQ(out, (std::vector<std::string>{"a2", "b2"}));
  n.Unsubscribe(&b, &Listener::On);
  // The second call finds no match and must leave the remaining subscription of a alone.
  n.Unsubscribe(&b, &Listener::On);
  EXPECT_EQ(n.SubscriberCount(), 1u);
}

TEST(NotificationTest, ChangesDuringARaise) {
  Notification<> n;
  std::vector<std::string> out;
  Notification<>::Token second = 0;
  // Lets the handler change the list once only; without it the nested Raise would recurse without
  // end.
  bool changed = false;
  n.Subscribe([&] {
    out.push_back("first");
    if (!changed) {
      changed = true;
      n.Unsubscribe(second);                            // removed: not called in this raise
      n.Subscribe([&] { out.push_back("added"); });     // added: called from the next raise
      n.Raise();                                        // re-entered from its own handler
    }
  });
  second = n.Subscribe([&] { out.push_back("second"); });
  n.Raise();
  // The outer raise calls first, whose nested raise calls first and added. Back in the outer
  // raise, second is already removed and added is too new, so neither runs.
  EXPECT_EQ(out, (std::vector<std::string>{"first", "first", "added"}));
  out.clear();
  n.Raise();
  EXPECT_EQ(out, (std::vector<std::string>{"first", "added"}));
}

}  // namespace
}  // namespace sluice
