#pragma once

#include <QElapsedTimer>
#include <QEasingCurve>
#include <QObject>

#include <chrono>
#include <functional>

class QTimer;

namespace tidra {

// Moves a progress from 0 to 1 along a critically damped spring and reports each step. With
// motion off it reports 1 at once, synchronously. Starting again restarts from 0; the owner
// keeps its own "from" and "to" values and interpolates.
// Steps fall on one grid of `frame` for every spring of the program, 60 a second by default:
// owners that move together draw together, and an owner that draws less often asks for a
// longer frame rather than being woken for steps it would not draw.
class Spring : public QObject {
  Q_OBJECT
public:
  Spring(double response, std::function<void(double progress)> onStep, QObject* parent,
         std::chrono::milliseconds frame = std::chrono::milliseconds(16));

  void start();
  // Ends a running move at once, reporting 1.
  void finish();
  bool isRunning() const;

private:
  void step();
  void awaitNextFrame();

  std::function<void(double)> onStep;
  const std::chrono::milliseconds duration;
  const std::chrono::milliseconds frame;
  const QEasingCurve curve;
  QTimer* timer;
  QElapsedTimer clock;
};

}  // namespace tidra
