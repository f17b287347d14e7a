// A balloon help: never drawn itself. About a second after the pointer
// entered its "client" (an instance name, looked up when set) it shows
// "labelString" beside the pointer, until the pointer leaves or a mouse
// button is pressed there.
#pragma once
#include <string>

#include "WSCbase.h"

class WSCvballoonHelp : public WSCbase {
 public:
  WSCvballoonHelp(WSCbase* parent, const char* name);
  ~WSCvballoonHelp() override;
  const char* getClassName() const override { return "WSCvballoonHelp"; }

  // Ticks of the application timer between the pointer's entry and the balloon.
  static constexpr unsigned char kDelayTicks = 4;

 private:
  class Watcher;
  void attach();
  void entered();
  void left();
  static void due(unsigned char tick, void* data);

  std::string client_;
  std::string label_;
  Watcher* watcher_ = nullptr;
  void* pending_ = nullptr;  // the timer entry that will show the balloon
};
