#pragma once

#include <QThreadPool>

#include <functional>

namespace tidra {

// The pools all engine work runs on: `user` for what a person is waiting for, `utility`
// (low priority) for background checks. Each keeps at least 8 (user) or 4 (utility) threads,
// so "at most 4 at once" means 4 even on a 2-core machine. `pictures` decodes the pictures of
// rows and cells on two threads a step below the GUI thread, so that a screenful of photos
// being decoded never takes the cores the window needs to lay out and draw them. The engine's
// parallel loops started on `user` or `utility` fan out onto helper threads that run the same
// step below, so a search uses every core nothing else wants but never the window's; the pool
// thread itself keeps the GUI thread's priority.
enum class Pool { user, utility, pictures };

QThreadPool& threadPool(Pool pool);
// Runs `job` on the pool.
void startOn(Pool pool, std::function<void()> job);

}  // namespace tidra
