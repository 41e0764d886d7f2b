/*
 * Drives a timed move from 0 to 1 along the motion curve, reporting each frame to onStep. Start
 * restarts the move, finish jumps to 1, and with motion off start reports 1 at once.
 */
#include "views/design/Spring.h"

#include "views/design/Motion.h"

#include <QTimer>

namespace tidra {

Spring::Spring(double response, std::function<void(double)> onStep, QObject* parent, std::chrono::milliseconds frame)
    : QObject(parent), onStep(std::move(onStep)), duration(Motion::settleTime(response)), frame(frame),
      curve(Motion::springCurve()), timer(new QTimer(this)) {
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  connect(timer, &QTimer::timeout, this, &Spring::step);
}

void Spring::start() {
  timer->stop();
  if (!Motion::enabled()) return onStep(1.0);
  clock.start();
  awaitNextFrame();
}

void Spring::finish() {
  if (!isRunning()) return;
  timer->stop();
  onStep(1.0);
}

bool Spring::isRunning() const { return timer->isActive(); }

void Spring::step() {
  const auto elapsed = std::chrono::milliseconds(clock.elapsed());
  // Once settled it reports 1 and sets no new timer, so isRunning turns false.
  if (elapsed >= duration) return onStep(1.0);
  // Waits first: the step may end the move (finish) or start it again.
  awaitNextFrame();
  onStep(curve.valueForProgress(double(elapsed.count()) / double(duration.count())));
}

void Spring::awaitNextFrame() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  // Waits for the next multiple of frame on the steady clock: at 1234 ms with a 50 ms frame it
  // waits 16 ms, so springs of one period fire together.
  timer->start(frame - now % frame);
}

}  // namespace tidra
