// The application device: start-up queue, instance name, and the entry into
// the toolkit's main routine.
#pragma once
#include <string>

class WSCbase;

class WSDappDev {
 public:
  // Queue a handler to run once the device is initialised, or run it now
  // when it already is.
  static void setInitHandler(void (*handler)());
  static void setInitHandler(WSCbase* (*handler)());
  // Run every queued handler once, in queue order.
  static void execInitHandler();

  void setInstanceName(const char* name);
  const char* getInstanceName() const { return instance_name_.c_str(); }

  // Creates the application object when none exists, the timer and the
  // default fonts and colours. A second call does nothing.
  void initialize();
  bool isInitialized() const { return initialized_; }

 private:
  std::string instance_name_;
  bool initialized_ = false;
};

void WSGFdeviceInitialize();
// The application device; null before WSGFdeviceInitialize.
WSDappDev* WSGIappDev();

// The application's locale set: the default encoding of every text.
class WSClocaleSet {
 public:
  void setDefaultEncoding(long code) { encoding_ = code; }
  long getDefaultEncoding() const { return encoding_; }

 private:
  long encoding_ = 21;
};
WSClocaleSet* WSGIappLocaleSet();

// The toolkit's main routine: application, init handlers, event loop. Returns 0.
long _win_main(void* instance, void* previous, char* commandLine, int show);
