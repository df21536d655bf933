// Speed of the idle game rules: one frame, a whole day of frames, and the save.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/change_notifier.h"
#include "core/idle_game/game_state.h"
#include "core/idle_game/talent.h"

using namespace tallowmere;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A running battle with one listener, as in the application.
std::unique_ptr<IdleGameState> runningGame() {
  auto state = std::make_unique<IdleGameState>();
  state->addListener([] {});
  state->startBattle();
  return state;
}

// One frame: update plus the notification it queued.
void BM_UpdateFrame(benchmark::State& st) {
  ManualDeferQueue queue;
  queue.install();
  auto game = runningGame();
  for (auto _ : st) {
    game->update(kFrame);
    queue.drain();
  }
  benchmark::DoNotOptimize(game->souls());
}
BENCHMARK(BM_UpdateFrame)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame with the deferred call dropped instead of run: the rules
// and the creation of the deferred call, without the listeners' round.
void BM_UpdateFrameDeferralDropped(benchmark::State& st) {
  setDeferFunction([](std::function<void()>) {});
  auto game = runningGame();
  for (auto _ : st) game->update(kFrame);
  benchmark::DoNotOptimize(game->souls());
  setDeferFunction({});
}
BENCHMARK(BM_UpdateFrameDeferralDropped)->Repetitions(5)->ReportAggregatesOnly(true);

// 24 hours of game time at 60 frames per second in one run.
void BM_SimulateDay(benchmark::State& st) {
  ManualDeferQueue queue;
  queue.install();
  constexpr long kFrames = 24L * 60 * 60 * 60;
  for (auto _ : st) {
    auto game = runningGame();
    for (long i = 0; i < kFrames; ++i) {
      game->update(kFrame);
      queue.drain();
    }
    benchmark::DoNotOptimize(game->souls());
    st.counters["souls"] = static_cast<double>(game->souls());
  }
}
BENCHMARK(BM_SimulateDay)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The save written on every notification: level 30, all eleven talents.
void BM_SaveDocument(benchmark::State& st) {
  ManualDeferQueue queue;
  queue.install();
  IdleGameState game(nullptr, 1350);
  for (const Talent& t : TalentFactory::getAllTalents()) {
    game.player().hasPendingTalent = true;
    game.selectTalent(t);
  }
  while (game.player().level < 30) game.addXp(game.player().xpToLevel);
  game.startBattle();
  for (int i = 0; i < 600; ++i) game.update(kFrame);  // some cooldowns running
  queue.drain();
  if (game.player().level != 30 || game.player().talentIds.size() != 11) {
    st.SkipWithError("setup failed");
    return;
  }
  std::size_t bytes = 0;
  for (auto _ : st) {
    const std::string text = game.toJsonText();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  st.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveDocument)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
