/*
 * Exercises the runner's promise of one answer per call, given on the main loop. The tests play
 * the main loop themselves: a reply or a deadline from a worker lane gets through only while
 * serve_until iterates the GLib context, which lets them look at the state in between. A promise
 * holds the work back as long as a test needs, and a weak pointer shows when the runner has let
 * the call go.
 */
#include "host/shell/command_runner.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "host/testing/wait_until.h"

namespace mirl::shell {
namespace {

using bridge::CommandJob;
using bridge::Deadline;
using bridge::Lane;
using namespace std::chrono_literals;

// Runs the main loop until `condition` holds; false if it never does.
bool serve_until(const std::function<bool()>& condition) {
  return test_support::wait_until([&] {
    // FALSE keeps the iteration from blocking: what is ready is dispatched, then the condition is
    // looked at again. A blocking call could sleep on after a worker had already made the
    // condition true.
    while (g_main_context_iteration(nullptr, FALSE) != FALSE) {
    }
    return condition();
  });
}

// A job whose work waits until `release` is set and then answers `answer`. `alive` lives as long
// as the runner holds the call, so its end tells that the call is wholly over.
CommandJob held_job(std::shared_future<void> release, std::string answer,
                    std::optional<Deadline> deadline, std::weak_ptr<int>& alive) {
  // The token moves into the job's function, so once the caller's job is handed over, the runner's
  // copy is what keeps it alive.
  auto token = std::make_shared<int>(0);
  alive = token;
  return CommandJob{Lane::lyric_files,
                    [release = std::move(release), answer = std::move(answer),
                     token = std::move(token)]() -> Result<std::string> {
                      // Blocks the worker thread, not the main loop, so a deadline can still fire
                      // meanwhile.
                      release.wait();
                      return answer;
                    },
                    deadline};
}

TEST(CommandRunnerTest, AHungJobIsAnsweredAtItsDeadlineAndItsLateAnswerIsDropped) {
  CommandRunner runner;
  // Declared after the runner and so destroyed before it. If an ASSERT leaves early, the abandoned
  // promise makes the future ready and the waiting worker can go on.
  std::promise<void> release;
  std::weak_ptr<int> alive;
  std::vector<std::string> answers;
  runner.run(held_job(release.get_future().share(), "late", Deadline{10ms, "null"}, alive),
             [&answers](const Result<std::string>& answer) { answers.push_back(answer.value()); });
  ASSERT_TRUE(serve_until([&] { return !answers.empty(); }));
  EXPECT_EQ(answers, std::vector<std::string>{"null"});
  // The work can finish only from here on, when its reply has already been used up by the
  // deadline.
  release.set_value();
  // The call is freed after its completion has run on the main loop, so the check below comes
  // after the late answer had its chance.
  ASSERT_TRUE(serve_until([&] { return alive.expired(); })) << "the late answer never came back";
  EXPECT_EQ(answers, std::vector<std::string>{"null"});
}

TEST(CommandRunnerTest, AnAnswerBeforeTheDeadlineIsTheOnlyOneAndEndsTheTimer) {
  CommandRunner runner;
  std::promise<void> release;
  // Released before the job starts, so the work answers without waiting.
  release.set_value();
  std::weak_ptr<int> alive;
  std::vector<std::string> answers;
  runner.run(held_job(release.get_future().share(), "true", Deadline{1h, "null"}, alive),
             [&answers](const Result<std::string>& answer) { answers.push_back(answer.value()); });
  // The timer holds the call: only its removal lets the call end before the hour is up.
  ASSERT_TRUE(serve_until([&] { return alive.expired(); }));
  EXPECT_EQ(answers, std::vector<std::string>{"true"});
}

TEST(CommandRunnerTest, AWindowJobIsAnsweredBeforeRunReturnsAndAWorkerJobOnlyOnTheMainLoop) {
  CommandRunner runner;
  std::vector<std::string> answers;
  const auto reply = [&answers](const Result<std::string>& answer) {
    answers.push_back(answer.ok() ? answer.value() : "error: " + answer.error());
  };
  runner.run(CommandJob{Lane::main, [] { return Result<std::string>(std::string("null")); }},
             reply);
  // The loop has not been iterated yet, so this answer can only have come from inside run.
  EXPECT_EQ(answers, std::vector<std::string>{"null"});

  // Atomic because the worker writes it while this thread polls it.
  std::atomic<bool> ran{false};
  runner.run(CommandJob{Lane::sessions,
                        [&ran]() -> Result<std::string> {
                          ran = true;
                          return Failure{"The bus is gone (0x80004005)"};
                        }},
             reply);
  // Waits without iterating the main loop, unlike serve_until, so the work is done but its reply
  // cannot be delivered yet.
  ASSERT_TRUE(test_support::wait_until([&] { return ran.load(); }));
  EXPECT_EQ(answers.size(), 1U) << "a worker's answer must wait for the main loop";
  ASSERT_TRUE(serve_until([&] { return answers.size() == 2; }));
  EXPECT_EQ(answers.back(), "error: The bus is gone (0x80004005)");
}

}  // namespace
}  // namespace mirl::shell
