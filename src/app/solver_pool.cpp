// Where the level solver's trials run (app/solver.h): child processes, several at once, each
// handing its result back as one JSON document on a pipe; and the replay of a finished plan through
// `sluice sim --input`.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/solver.h"
#include "engine/json_value.h"

namespace sluice {
namespace {

// A trial process is ended when it runs longer than this many real seconds more than the game time
// it plays: headless frames run far faster than real time, so only a stuck trial gets there.
constexpr double kTrialWallSlackSeconds = 60;
// This executable, which the replay of a plan runs as `sluice sim`.
constexpr const char* kSelfExecutable = "/proc/self/exe";

// Vectors travel as bare arrays in which the order carries the meaning: (1.5, -2) becomes [1.5,
// -2], and PairOf reads x from slot 0 and y from slot 1.
JsonValue Pair(Vec2 v) {
  JsonValue a = JsonValue::Array();
  a.Push(v.x);
  a.Push(v.y);
  return a;
}
// A null pointer or an array of another length gives the zero vector rather than an error.
Vec2 PairOf(const JsonValue* v) {
  return v && v->Size() == 2 ? Vec2{static_cast<float>(v->At(0).AsNumber()), static_cast<float>(v->At(1).AsNumber())}
                             : Vec2{};
}
// Extends the two-element array with z, so the result has the three elements that TripleOf insists
// on.
JsonValue Triple(Vec3 v) {
  JsonValue a = Pair(v.xy());
  a.Push(v.z);
  return a;
}
Vec3 TripleOf(const JsonValue* v) {
  if (!v || v->Size() != 3) return {};
  return {static_cast<float>(v->At(0).AsNumber()), static_cast<float>(v->At(1).AsNumber()),
          static_cast<float>(v->At(2).AsNumber())};
}
// Num, Str and Flag turn a missing key into 0, an empty string or false. A key renamed on the
// encoding side alone therefore changes values without any error, so the names must match on both
// sides.
double Num(const JsonValue& o, const char* key) {
  const JsonValue* v = o.Find(key);
  return v ? v->AsNumber() : 0;
}
std::string Str(const JsonValue& o, const char* key) {
  const JsonValue* v = o.Find(key);
  return v && v->IsString() ? v->AsString() : std::string();
}
bool Flag(const JsonValue& o, const char* key) {
  const JsonValue* v = o.Find(key);
  return v && v->AsBool();
}

// Must mirror DecodeSnapshot key for key. Pipes and mouths keep their order, because an end's
// plugged value is an index into the mouths array.
JsonValue EncodeSnapshot(const SolverSnapshot& s) {
  JsonValue snap = JsonValue::Object();
  snap["time"] = s.time;
  JsonValue limits = JsonValue::Array();
  // Written by position: minimum distance, maximum distance, minimum angle, maximum angle.
  // DecodeSnapshot reads them back in this order and ignores the array unless it has four entries.
  for (float v : {s.minDistance, s.maxDistance, s.minAngle, s.maxAngle}) limits.Push(v);
  snap["limits"] = std::move(limits);
  snap["extra"] = s.extra;
  JsonValue pipes = JsonValue::Array();
  for (const PipeState& p : s.pipes) {
    JsonValue pj = JsonValue::Object();
    pj["path"] = p.path;
    JsonValue ends = JsonValue::Array();
    // Head first, then tail, as in PipeState::ends; the decoder tells the two apart by position
    // alone.
    for (const EndState& e : p.ends) {
      JsonValue ej = JsonValue::Object();
      ej["path"] = e.path;
      ej["position"] = Pair(e.position);
      ej["right"] = Pair(e.right);
      ej["angle"] = e.angle;
      ej["canMove"] = e.canMove;
      ej["plugged"] = e.plugged;
      ends.Push(std::move(ej));
    }
    pj["ends"] = std::move(ends);
    pipes.Push(std::move(pj));
  }
  snap["pipes"] = std::move(pipes);
  JsonValue mouths = JsonValue::Array();
  for (const FixedMouthState& m : s.mouths) {
    JsonValue mj = JsonValue::Object();
    mj["path"] = m.path;
    mj["position"] = Pair(m.position);
    mj["right"] = Pair(m.right);
    mj["free"] = m.free;
    mj["canConnect"] = m.canConnect;
    mj["reach"] = m.reach;
    mouths.Push(std::move(mj));
  }
  snap["mouths"] = std::move(mouths);
  return snap;
}

// A child hands its result to the parent as one JSON document on a pipe.
std::string Encode(const TrialResult& r) {
  JsonValue j = JsonValue::Object();
  j["ran"] = r.ran;
  j["reached"] = r.reached;
  j["lostEarly"] = r.lostEarly;
  j["outcome"] = r.outcome;
  j["outcomeTime"] = r.outcomeTime;
  j["connectCount"] = r.connectCount;
  j["errors"] = JsonValue::Strings(r.errors);
  j["snapshot"] = EncodeSnapshot(r.snapshot);
  j["playedOn"] = r.playedOn;
  // Left out when the trial noted no later position; Decode then leaves `after` at its defaults,
  // and readers should look at playedOn first.
  if (r.playedOn) j["after"] = EncodeSnapshot(r.after);
  JsonValue hints = JsonValue::Array();
  for (const PipeParameter& h : r.hints) {
    // Four triples in the order of PipeParameter's constructor arguments: tail position, tail
    // angle, head position, head angle. Decode passes them on by index, so a swap here would
    // exchange the ends without failing.
    JsonValue hj = JsonValue::Array();
    hj.Push(Triple(h.duoiOngPos));
    hj.Push(Triple(h.duoiOngAngle));
    hj.Push(Triple(h.dauOngPos));
    hj.Push(Triple(h.dauOngAngle));
    hints.Push(std::move(hj));
  }
  j["hints"] = std::move(hints);
  return j.Dump();
}

SolverSnapshot DecodeSnapshot(const JsonValue& snap) {
  SolverSnapshot s;
  s.time = Num(snap, "time");
  if (const JsonValue* limits = snap.Find("limits"); limits && limits->Size() == 4) {
    s.minDistance = static_cast<float>(limits->At(0).AsNumber());
    s.maxDistance = static_cast<float>(limits->At(1).AsNumber());
    s.minAngle = static_cast<float>(limits->At(2).AsNumber());
    s.maxAngle = static_cast<float>(limits->At(3).AsNumber());
  }
  s.extra = Str(snap, "extra");
  if (const JsonValue* pipes = snap.Find("pipes"))
    for (const JsonValue& pj : pipes->Items()) {
      PipeState p;
      p.path = Str(pj, "path");
      const JsonValue* ends = pj.Find("ends");
      // Stops at two ends, the size of the array in PipeState, and also at the end of a shorter
      // list; an end that was not sent keeps its defaults.
      for (size_t i = 0; ends && i < 2 && i < ends->Size(); ++i) {
        const JsonValue& ej = ends->At(i);
        EndState& e = p.ends[i];
        e.path = Str(ej, "path");
        e.position = PairOf(ej.Find("position"));
        e.right = PairOf(ej.Find("right"));
        e.angle = static_cast<float>(Num(ej, "angle"));
        e.canMove = Flag(ej, "canMove");
        e.plugged = static_cast<int>(Num(ej, "plugged"));
      }
      s.pipes.push_back(std::move(p));
    }
  if (const JsonValue* mouths = snap.Find("mouths"))
    for (const JsonValue& mj : mouths->Items()) {
      FixedMouthState m;
      m.path = Str(mj, "path");
      m.position = PairOf(mj.Find("position"));
      m.right = PairOf(mj.Find("right"));
      m.free = Flag(mj, "free");
      m.canConnect = Flag(mj, "canConnect");
      m.reach = static_cast<float>(Num(mj, "reach"));
      s.mouths.push_back(std::move(m));
    }
  return s;
}

// Rebuilds a TrialResult from what a child wrote. A child that died before writing leaves empty
// text, which gives a result with ran still false and one error line.
TrialResult Decode(const std::string& text) {
  TrialResult r;
  std::optional<JsonValue> parsed = JsonValue::Parse(text);
  if (!parsed || !parsed->IsObject()) {
    r.errors.push_back("solve: a trial ended without a result");
    return r;
  }
  const JsonValue& j = *parsed;
  r.ran = Flag(j, "ran");
  r.reached = Flag(j, "reached");
  r.lostEarly = Flag(j, "lostEarly");
  r.outcome = Str(j, "outcome");
  r.outcomeTime = Num(j, "outcomeTime");
  r.connectCount = static_cast<int>(Num(j, "connectCount"));
  if (const JsonValue* e = j.Find("errors"))
    for (const JsonValue& line : e->Items()) r.errors.push_back(line.AsString());
  if (const JsonValue* snap = j.Find("snapshot")) r.snapshot = DecodeSnapshot(*snap);
  r.playedOn = Flag(j, "playedOn");
  if (const JsonValue* after = j.Find("after")) r.after = DecodeSnapshot(*after);
  // An entry without exactly four parts is dropped, so the list holds only complete poses.
  if (const JsonValue* hints = j.Find("hints"))
    for (const JsonValue& h : hints->Items())
      if (h.Size() == 4)
        r.hints.emplace_back(TripleOf(&h.At(0)), TripleOf(&h.At(1)), TripleOf(&h.At(2)), TripleOf(&h.At(3)));
  return r;
}

// A running trial as the parent sees it. The parent owns both pid and fd and has to close the one
// and wait for the other; `index` is the plan's place in the results, and `out` gathers the
// document across several reads.
struct Child {
  pid_t pid = -1;
  int fd = -1;
  size_t index = 0;
  std::string out;
};

// Forks one trial. On false no child exists and both pipe ends are closed or were never opened; on
// true `c` holds the child's pid and the read end of its pipe. The child itself does not return
// from here: it leaves through _exit, which skips the exit handlers and static destructors it
// inherited from the parent.
bool Start(Child& c, const SolveOptions& options, const std::vector<SolverMove>& plan,
           const std::vector<std::vector<int>>& expected) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  // Empties the stdio buffers first, since a fork copies unwritten output into the child as well.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    const std::vector<PointerEvent> events = PlanEvents(plan);
    // The longest game time the trial can need: up to its last event, then the settling wait, then
    // the playing on. With a last event at 4 s and the default 12 s this is 4 + 3 + 12 = 19, so
    // the alarm is set to 79 real seconds. When it fires, SIGALRM ends the child and RunTrials
    // sees a process that did not exit normally.
    const double gameSeconds = (events.empty() ? 0.0 : events.back().t) + kMaxSettleSeconds + options.trialSeconds;
    ::alarm(static_cast<unsigned>(std::ceil(kTrialWallSlackSeconds + gameSeconds)));
    // The parent's stdout carries the report alone; what a trial says goes into its result.
    if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) {
      ::dup2(quiet, STDOUT_FILENO);
      ::dup2(quiet, STDERR_FILENO);
      ::close(quiet);
    }
    // The world is built after the fork, so whatever the trial makes current stays in the child
    // and the parent's own state is untouched.
    const std::string text = Encode(RunTrial(options, plan, expected));
    size_t done = 0;
    // A pipe holds a limited amount, so a write may take only part of the text or block until the
    // parent reads. The loop carries on from where the last write stopped.
    while (done < text.size()) {
      const ssize_t n = ::write(fds[1], text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // Any error other than an interruption ends the writing, and the parent is left with
      // whatever got through.
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent's copy of the write end is closed by now. Otherwise read would never report the end
  // of the data, and children forked later would inherit that copy and hold the pipe open too.
  c.pid = pid;
  c.fd = fds[0];
  return true;
}

}  // namespace

// Results are stored by plan index, so they come back in the order of `plans` whichever child
// finishes first. `expected` needs an entry for each plan, because it is indexed without a check.
std::vector<TrialResult> RunTrials(const SolveOptions& options, const std::vector<std::vector<SolverMove>>& plans,
                                   const std::vector<std::vector<std::vector<int>>>& expected) {
  std::vector<TrialResult> results(plans.size());
  std::vector<Child> running;
  size_t next = 0;
  // Zero or a negative count becomes 1; with no slot at all the loop below could not make
  // progress.
  const size_t jobs = static_cast<size_t>(std::max(1, options.jobs));
  while (next < plans.size() || !running.empty()) {
    // Fills the free slots before waiting, so a finished trial is replaced on the next pass.
    while (next < plans.size() && running.size() < jobs) {
      Child c;
      c.index = next;
      // A plan whose process could not be started is not tried again: its result keeps ran = false
      // and gets the reason, and `next` moves on regardless.
      if (Start(c, options, plans[next], expected[next])) running.push_back(std::move(c));
      else results[next].errors.push_back("solve: could not start a trial process");
      ++next;
    }
    // Reached when the last starts all failed. Polling an empty list without a timeout would wait
    // forever; going back to the loop condition ends the search for work instead.
    if (running.empty()) continue;
    std::vector<pollfd> fds;
    // Built in the same order as `running`, so fds[i] belongs to running[i]. Each revents starts
    // at 0, so after an interrupted poll no child is taken for ready.
    for (const Child& c : running) fds.push_back({c.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
    // Goes backwards because a finished child is erased inside the loop: that shifts only the
    // entries after it, which have been visited, and keeps the remaining indices in step with fds.
    for (size_t i = running.size(); i-- > 0;) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Child& c = running[i];
      char buffer[1 << 16];
      // One read per child and pass. A document larger than the buffer is picked up piece by piece
      // on later passes, while the other children get their turn.
      const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
      if (n > 0) {
        c.out.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      ::close(c.fd);
      int status = 0;
      ::waitpid(c.pid, &status, 0);
      // Decode replaces the whole result, so the process failure below has to be added afterwards
      // or it would be lost.
      results[c.index] = Decode(c.out);
      // A child ended by a signal, such as its alarm, fails WIFEXITED.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        results[c.index].errors.push_back("solve: a trial process failed (status " + std::to_string(status) + ")");
      running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  return results;
}

bool ReplayInSim(const SolveOptions& options, const std::vector<PointerEvent>& events, double seconds,
                 std::string& why) {
  // The process id in the name keeps searches running at the same time from overwriting each
  // other's script.
  const std::filesystem::path script =
      std::filesystem::temp_directory_path() / ("sluice_solve_plan_" + std::to_string(::getpid()) + ".json");
  {
    // The inner block closes the stream, which flushes it before the replay opens the file.
    std::ofstream out(script);
    out << WritePointerScript(events);
    if (!out) {
      why = "solve: could not write the plan's script to " + script.string();
      return false;
    }
  }
  // The first entry becomes argv[0], and the subcommand follows it.
  std::vector<std::string> args{kSelfExecutable, "sim", "--seed", std::to_string(options.seed)};
  // A positive level number takes precedence; otherwise the level is named by its template.
  if (options.level.level > 0) args.insert(args.end(), {"--level", std::to_string(options.level.level)});
  else args.insert(args.end(), {"--template", options.level.levelTemplate});
  if (!options.assetDir.empty()) args.insert(args.end(), {"--assets", options.assetDir});
  char number[32];
  // Capped at kMaxRunSeconds and written with three decimals, so 19.5 is passed as 19.500.
  std::snprintf(number, sizeof number, "%.3f", std::min(seconds, static_cast<double>(kMaxRunSeconds)));
  args.insert(args.end(), {"--seconds", number, "--size",
                           std::to_string(options.width) + "x" + std::to_string(options.height), "--input",
                           script.string()});

  std::string out;
  // Stays -1 if the pipe or the fork fails, and the message at the end then reports that value.
  int status = -1;
  int fds[2];
  if (::pipe(fds) == 0) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      ::dup2(fds[1], STDOUT_FILENO);
      // Only stdout goes into the pipe, because it is parsed as the report; messages on stderr
      // would spoil the JSON.
      if (const int quiet = ::open("/dev/null", O_WRONLY); quiet >= 0) ::dup2(quiet, STDERR_FILENO);
      // The pointers refer to the strings in `args`, which must stay unchanged until execv. The
      // closing null is how execv finds the end of the list.
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(kSelfExecutable, argv.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    if (pid > 0) {
      char buffer[1 << 16];
      // Reads to the end before waiting for the process. Waiting first could hang: a child with
      // more output than the pipe holds blocks in its write and never exits.
      for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        out.append(buffer, static_cast<size_t>(n));
      }
      ::waitpid(pid, &status, 0);
    }
    ::close(fds[0]);
  }
  // With an error code, remove does not throw, so a script that cannot be deleted does not affect
  // the verdict.
  std::error_code ec;
  std::filesystem::remove(script, ec);

  // The verdict comes from the report's outcome alone; output that does not parse counts as not
  // won.
  std::optional<JsonValue> report = JsonValue::Parse(out);
  const JsonValue* outcome = report ? report->Find("outcome") : nullptr;
  if (outcome && outcome->IsString() && outcome->AsString() == "win") return true;
  why = "solve: the plan's pointer script did not win when replayed by `sluice sim --input` (" +
        (outcome && outcome->IsString() ? "outcome " + outcome->AsString()
                                        : "exit status " + std::to_string(status)) +
        ")";
  return false;
}

}  // namespace sluice
