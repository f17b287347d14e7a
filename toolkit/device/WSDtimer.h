// The application timer: one tick every 250 ms on the GUI thread.
#pragma once
#include <vector>

class WSDtimer {
 public:
  typedef void (*TriggerProc)(unsigned char tick, void* data);
  static constexpr int kTickMs = 250;

  // Calls proc once, after `interval` ticks (at least one), then forgets it.
  void* addTriggerProc(TriggerProc proc, unsigned char interval, void* data);
  void removeTriggerProc(void* entry);
  // Advance one tick (the timer calls this; tests may too).
  void tick();
  void start();

 private:
  struct Entry {
    TriggerProc proc;
    unsigned long due;
    void* data;
    unsigned long id;
  };
  std::vector<Entry> entries_;
  unsigned long ticks_ = 0;
  unsigned long next_id_ = 1;
  bool started_ = false;
};
WSDtimer* WSGIappTimer();
