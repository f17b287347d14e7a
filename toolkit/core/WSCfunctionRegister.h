// The application's function register: procedure names to functions.
#pragma once
#include <string>
#include <utility>
#include <vector>

class WSCbase;
typedef void (*WSCprocedureFunc)(WSCbase*);

class WSCfunctionList {
 public:
  // Replaces the function of an entry with an equal name, else appends one.
  void add(const char* name, WSCprocedureFunc func);
  void remove(const char* name);
  WSCprocedureFunc lookup(const char* name) const;
  size_t count() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::string, WSCprocedureFunc>> entries_;
};

// The register of the running application; never destroyed, so registration
// objects may withdraw from it in any static destruction order.
WSCfunctionList* WSGIappFunctionList();

// Registers a name while it lives.
class WSCfunctionRegister {
 public:
  WSCfunctionRegister(const char* name, WSCprocedureFunc func);
  virtual ~WSCfunctionRegister();
  WSCfunctionRegister(const WSCfunctionRegister&) = delete;
  WSCfunctionRegister& operator=(const WSCfunctionRegister&) = delete;

 private:
  std::string name_;
};
