#include "host/shell/command_runner.h"

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <utility>

#include "host/glib_handles.h"

namespace mirl::shell {
namespace {

// One call in flight. The worker fills in the answer; the main loop replies and lets the reply
// go. With a deadline, whichever of the work and the deadline comes first on the main loop
// answers; the reply is gone once it has been given.
struct PendingCall {
  std::function<Result<std::string>()> run;
  std::optional<Result<std::string>> answer;
  CommandRunner::Reply reply;
  std::string deadline_answer;
  guint deadline_source = 0;
};

// Replies once and lets the reply go here: the task may be finalized on a worker thread.
void answer_call(PendingCall& call, const Result<std::string>& answer) {
  if (!call.reply) return;
  call.reply(answer);
  call.reply = nullptr;
}

void finish_call(GObject* /*source*/, GAsyncResult* result, gpointer /*data*/) {
  auto* call = static_cast<PendingCall*>(g_task_get_task_data(G_TASK(result)));
  if (call->deadline_source != 0) g_source_remove(call->deadline_source);
  call->deadline_source = 0;
  answer_call(*call, call->answer.value_or(Failure{"The command ended without an answer."}));
}

gboolean on_deadline(gpointer task) {
  auto* call = static_cast<PendingCall*>(g_task_get_task_data(G_TASK(task)));
  call->deadline_source = 0;
  answer_call(*call, call->deadline_answer);
  return G_SOURCE_REMOVE;
}

// The timer holds the task until it fires or the work's answer removes it.
void start_deadline(GTask* task, const bridge::Deadline& deadline) {
  auto* call = static_cast<PendingCall*>(g_task_get_task_data(task));
  call->deadline_answer = std::string(deadline.answer);
  call->deadline_source =
      g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(deadline.after.count()),
                         on_deadline, g_object_ref(task), g_object_unref);
}

void run_call(GTask* task) {
  auto* call = static_cast<PendingCall*>(g_task_get_task_data(task));
  call->answer = call->run();
  g_task_return_boolean(task, TRUE);
}

GObjectPtr<GTask> make_task(std::unique_ptr<PendingCall> call) {
  auto task = adopt(g_task_new(nullptr, nullptr, finish_call, nullptr));
  g_task_set_task_data(task.get(), call.release(), [](gpointer data) {
    std::unique_ptr<PendingCall>(static_cast<PendingCall*>(data));
  });
  return task;
}

}  // namespace

void CommandRunner::run(bridge::CommandJob job, Reply reply) {
  if (job.lane == bridge::Lane::main) {
    reply(job.run());
    return;
  }
  auto pending = std::make_unique<PendingCall>();
  pending->run = std::move(job.run);
  pending->reply = std::move(reply);
  // The lane's work holds the task until it has run; a task dropped at exit goes with it.
  const std::shared_ptr<GTask> task(make_task(std::move(pending)).release(), g_object_unref);
  if (job.deadline) start_deadline(task.get(), *job.deadline);
  lanes_.push(job.lane, job.key, [task] { run_call(task.get()); });
}

}  // namespace mirl::shell
