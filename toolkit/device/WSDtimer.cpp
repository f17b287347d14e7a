/*
 * Runs one-shot procedures on a shared 250 ms tick. addTriggerProc stores an absolute due tick
 * under a numeric id, which it returns as the handle. tick calls every entry that is due, and
 * start connects a Qt timer to tick once.
 */
#include "WSDtimer.h"

#include <QTimer>

WSDtimer* WSGIappTimer() {
  static auto* timer = new WSDtimer;
  return timer;
}

void WSDtimer::start() {
  if (started_) return;
  started_ = true;
  auto* qtimer = new QTimer;
  qtimer->setInterval(kTickMs);
  QObject::connect(qtimer, &QTimer::timeout, [this] { tick(); });
  qtimer->start();
}

void* WSDtimer::addTriggerProc(TriggerProc proc, unsigned char interval, void* data) {
  if (!proc) return nullptr;
  const unsigned long id = next_id_++;
  // An interval of 0 counts as 1; at tick 10, an interval of 4 runs on tick 14.
  entries_.push_back(Entry{proc, ticks_ + (interval ? interval : 1), data, id});
  return reinterpret_cast<void*>(id);
}

void WSDtimer::removeTriggerProc(void* entry) {
  const auto id = reinterpret_cast<unsigned long>(entry);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->id == id) {
      entries_.erase(it);
      return;
    }
  }
}

void WSDtimer::tick() {
  ++ticks_;
  // Take the due entries out first: a procedure may add new ones.
  std::vector<Entry> due;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->due <= ticks_) {
      due.push_back(*it);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
  // A procedure gets the low byte of the tick count, so tick 300 passes 44.
  for (const Entry& e : due) e.proc(static_cast<unsigned char>(ticks_ & 0xff), e.data);
}
