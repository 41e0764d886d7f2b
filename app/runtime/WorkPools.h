#pragma once

#include <QThreadPool>

#include <functional>

namespace tidra {

// The pools all engine work runs on: `user` for what a person is waiting for, `utility` for
// background checks and readings, on threads a step below the GUI thread, so that they never
// hold the window back while it is drawn. Each keeps at least 8 (user) or 4 (utility) threads,
// so "at most 4 at once" means 4 even on a 2-core machine. `pictures` decodes the pictures of
// rows and cells on two threads the same step below, so that a screenful of photos being
// decoded never takes the cores the window needs to lay out and draw them. The engine's
// parallel loops fan out onto helper threads that run the same step below, so a search uses
// every core nothing else wants but never the window's; a `user` thread itself keeps the GUI
// thread's priority, so the search still moves on a busy machine.
enum class Pool { user, utility, pictures };

QThreadPool& threadPool(Pool pool);
// Runs `job` on the pool.
void startOn(Pool pool, std::function<void()> job);

}  // namespace tidra
