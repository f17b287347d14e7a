/*
 * Holds an integer or text. Text points at an immutable shared string, so copies share the bytes,
 * and an integer's decimal text is made only when a text accessor first asks for it.
 */
#include "WSCvariant.h"

#include <cstdlib>

namespace {
const std::shared_ptr<const std::string>& emptyText() {
  // One empty string is shared by every empty text and never freed, so variants destroyed during
  // static destruction still find it.
  static const auto* empty = new std::shared_ptr<const std::string>(std::make_shared<std::string>());
  return *empty;
}
}  // namespace

WSCvariant::WSCvariant() : is_text_(true), text_(emptyText()) {}
WSCvariant::WSCvariant(const char* text)
    : WSCvariant(Made{}, text && *text ? std::make_shared<std::string>(text) : nullptr) {}
WSCvariant::WSCvariant(const std::string& text) : WSCvariant(Made{}, std::make_shared<std::string>(text)) {}
WSCvariant::WSCvariant(std::string&& text) : WSCvariant(Made{}, std::make_shared<std::string>(std::move(text))) {}
WSCvariant::WSCvariant(Made, std::shared_ptr<std::string> buffer)
    : is_text_(true), text_(buffer ? buffer : emptyText()), buffer_(std::move(buffer)) {}
WSCvariant::WSCvariant(std::shared_ptr<const std::string> text)
    : is_text_(true), text_(text ? std::move(text) : emptyText()) {}
WSCvariant::WSCvariant(char v) : number_(v) {}
WSCvariant::WSCvariant(unsigned char v) : number_(v) {}
WSCvariant::WSCvariant(short v) : number_(v) {}
WSCvariant::WSCvariant(unsigned short v) : number_(v) {}
WSCvariant::WSCvariant(int v) : number_(v) {}
WSCvariant::WSCvariant(unsigned int v) : number_(v) {}
WSCvariant::WSCvariant(long v) : number_(v) {}
WSCvariant::WSCvariant(unsigned long v) : number_(static_cast<long>(v)) {}

const std::string& WSCvariant::textForm() const {
  // text_ is mutable so const readers can fill it: 42 becomes "42" once, and later calls reuse it.
  if (!text_) text_ = std::make_shared<std::string>(std::to_string(number_));
  return *text_;
}

std::shared_ptr<const std::string> WSCvariant::sharedText() const {
  textForm();
  return text_;
}

WSCvariant::operator char*() const { return const_cast<char*>(getString()); }
const char* WSCvariant::getString() const { return textForm().c_str(); }
size_t WSCvariant::getLength() const { return textForm().size(); }

long WSCvariant::getLong() const {
  if (!is_text_) return number_;
  // strtol stops at the first non-digit, so "12ab" gives 12 and "abc" gives 0.
  return std::strtol(text_->c_str(), nullptr, 10);
}
