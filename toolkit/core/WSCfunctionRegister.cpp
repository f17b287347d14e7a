/*
 * Maps procedure names to functions in one process-wide list: add keeps at most one entry per
 * name, lookup scans it in order, and each WSCfunctionRegister holds its name's entry while it
 * lives.
 */
#include "WSCfunctionRegister.h"

#include <algorithm>

void WSCfunctionList::add(const char* name, WSCprocedureFunc func) {
  for (auto& entry : entries_) {
    if (entry.first == name) {
      // An equal name takes the new function in place and keeps its position in the list.
      entry.second = func;
      return;
    }
  }
  entries_.emplace_back(name, func);
}

void WSCfunctionList::remove(const char* name) {
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [name](const auto& e) { return e.first == name; }),
                 entries_.end());
}

WSCprocedureFunc WSCfunctionList::lookup(const char* name) const {
  if (!name) return nullptr;
  for (const auto& entry : entries_)
    if (entry.first == name) return entry.second;
  return nullptr;
}

WSCfunctionList* WSGIappFunctionList() {
  static auto* list = new WSCfunctionList;
  return list;
}

WSCfunctionRegister::WSCfunctionRegister(const char* name, WSCprocedureFunc func) : name_(name ? name : "") {
  WSGIappFunctionList()->add(name_.c_str(), func);
}

// Removes the name whatever function it holds now.
WSCfunctionRegister::~WSCfunctionRegister() { WSGIappFunctionList()->remove(name_.c_str()); }
