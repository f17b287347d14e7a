#include "WSCbase.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

#include "WSCfunctionRegister.h"

namespace {

std::vector<WSCbase*>& liveObjects() {
  static auto* objects = new std::vector<WSCbase*>;
  return *objects;
}

// Keeps the object's size in step with a top-level window the user resizes.
class ResizeWatcher : public QObject {
 public:
  explicit ResizeWatcher(std::function<void(int, int)> onResize) : onResize_(std::move(onResize)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow()) onResize_(w->width(), w->height());
    }
    return false;
  }

 private:
  std::function<void(int, int)> onResize_;
};

QWidget* widgetOf(const WSCbase* o) { return o ? static_cast<QWidget*>(o->nativeWidget()) : nullptr; }

}  // namespace

WSCbase::WSCbase(WSCbase* parent, const char* instanceName)
    : parent_(parent), name_(instanceName ? instanceName : "") {
  if (parent_) parent_->children_.push_back(this);
  liveObjects().push_back(this);
  defineCommonProperties();
}

WSCbase::~WSCbase() {
  for (WSCbase* child : std::vector<WSCbase*>(children_)) delete child;
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  auto& live = liveObjects();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (QWidget* w = widgetOf(this)) {
    native_ = nullptr;
    delete w;
  }
}

void WSCbase::initialize() {}

WSCbase* WSCbase::findInstance(const char* name) {
  if (!name) return nullptr;
  auto& live = liveObjects();
  for (auto it = live.rbegin(); it != live.rend(); ++it)
    if ((*it)->name_ == name) return *it;
  return nullptr;
}

void WSCbase::defineProperty(const char* name, PropertyType type, Setter set, Getter get) {
  properties_[name] = Property{type, std::move(set), std::move(get)};
}

bool WSCbase::hasProperty(const char* name) const { return name && properties_.count(name); }

bool WSCbase::setTyped(const char* name, PropertyType type, const WSCvariant& value) {
  if (!name) return false;
  auto it = properties_.find(name);
  if (it == properties_.end()) {
    if (WSCbase* inner = getInnerPart()) return inner->setTyped(name, type, value);
    return false;
  }
  if (it->second.type != type) return false;
  it->second.set(value);
  return true;
}

void WSCbase::setPropertyV(const char* name, const char* value) { setTyped(name, PT_TEXT, WSCvariant(value)); }
void WSCbase::setPropertyV(const char* name, short value) { setTyped(name, PT_SHORT, WSCvariant(value)); }
void WSCbase::setPropertyV(const char* name, unsigned short value) {
  setTyped(name, PT_USHORT, WSCvariant(value));
}
void WSCbase::setPropertyV(const char* name, unsigned char value) {
  setTyped(name, PT_UCHAR, WSCvariant(value));
}
void WSCbase::setPropertyV(const char* name, char value) { setTyped(name, PT_CHAR, WSCvariant(value)); }
void WSCbase::setPropertyV(const char* name, unsigned long value) {
  setTyped(name, PT_ULONG, WSCvariant(value));
}

long WSCbase::setProperty(const char* name, const WSCvariant& value) {
  if (!name) return 0;
  auto it = properties_.find(name);
  if (it == properties_.end()) {
    if (WSCbase* inner = getInnerPart()) return inner->setProperty(name, value);
    return 0;
  }
  if (it->second.type == PT_TEXT) {
    it->second.set(value.isString() ? value : WSCvariant(value.sharedText()));
    return 1;
  }
  long n = value.getLong();
  switch (it->second.type) {
    case PT_SHORT: n = static_cast<short>(n); break;
    case PT_USHORT: n = static_cast<unsigned short>(n); break;
    case PT_UCHAR: n = static_cast<unsigned char>(n); break;
    case PT_CHAR: n = static_cast<signed char>(n); break;
    default: break;
  }
  it->second.set(WSCvariant(n));
  return 1;
}

WSCvariant WSCbase::getProperty(const char* name) {
  if (!name) return WSCvariant();
  auto it = properties_.find(name);
  if (it == properties_.end()) {
    if (WSCbase* inner = getInnerPart()) return inner->getProperty(name);
    return WSCvariant();
  }
  return it->second.get();
}

void WSCbase::addProcedureV(const char* procName, const char* funcName, WSCprocedureFunc func, long trigger) {
  procedures_.push_back(Procedure{procName ? procName : "", funcName ? funcName : "", func, trigger});
}

namespace {
void callProcedure(WSCprocedureFunc func, const std::string& funcName, WSCbase* object) {
  if (!func) func = WSGIappFunctionList()->lookup(funcName.c_str());
  if (func) func(object);
}
}  // namespace

void WSCbase::execProcedure(long trigger) {
  // A procedure may bind more; run the ones bound now.
  const size_t n = procedures_.size();
  for (size_t i = 0; i < n; ++i) {
    Procedure p = procedures_[i];
    if (p.trigger == trigger) callProcedure(p.func, p.funcName, this);
  }
}

void WSCbase::execProcedureByName(const char* procName) {
  if (!procName) return;
  const size_t n = procedures_.size();
  for (size_t i = 0; i < n; ++i) {
    Procedure p = procedures_[i];
    if (p.procName == procName) callProcedure(p.func, p.funcName, this);
  }
}

bool WSCbase::hasProcedure(long trigger) const {
  for (const Procedure& p : procedures_)
    if (p.trigger == trigger) return true;
  return false;
}

void WSCbase::setNativeWidget(void* widget) {
  auto* w = static_cast<QWidget*>(widget);
  native_ = w;
  if (!w) return;
  w->setVisible(false);
  if (w->isWindow()) {
    auto* watcher = new ResizeWatcher([this](int width, int height) {
      if (width == looks_.width && height == looks_.height) return;
      noteSize(width, height);
      layoutChildren();
    });
    watcher->setParent(w);
    w->installEventFilter(watcher);
  }
  applyGeometry();
}

void WSCbase::noteSize(int width, int height) {
  looks_.width = static_cast<unsigned short>(width);
  looks_.height = static_cast<unsigned short>(height);
}

void WSCbase::setVisible(unsigned char visible) {
  vis_ = visible ? 1 : 0;
  if (QWidget* w = widgetOf(this)) {
    w->setVisible(vis_);
    if (vis_ && w->isWindow()) {
      w->raise();
      w->activateWindow();
    }
  }
}

void WSCbase::applyGeometry() {
  QWidget* w = widgetOf(this);
  if (!w) return;
  if (w->isWindow()) {
    w->move(looks_.x, looks_.y);
    w->resize(looks_.width, looks_.height);
  } else {
    w->setGeometry(looks_.x, looks_.y, looks_.width, looks_.height);
  }
}

void WSCbase::looksChanged() {
  if (QWidget* w = widgetOf(this)) w->update();
}

void WSCbase::sensitivityChanged() {
  if (QWidget* w = widgetOf(this)) w->setEnabled(det_);
}

void WSCbase::clientSize(int* width, int* height) const {
  *width = looks_.width;
  *height = looks_.height;
}

void WSCbase::layoutChildren() {
  int width = 0, height = 0;
  clientSize(&width, &height);
  for (WSCbase* child : std::vector<WSCbase*>(children_)) child->parentResized(width, height);
}

void WSCbase::parentResized(int width, int height) {
  Looks& l = looks_;
  int x = l.x, y = l.y, w = l.width, h = l.height;
  if (l.anchorLeftFlag && l.anchorRightFlag) {
    x = l.anchorLeft;
    w = std::max(1, width - l.anchorLeft - l.anchorRight);
  } else if (l.anchorRightFlag) {
    x = width - l.anchorRight - w;
  } else if (l.anchorLeftFlag) {
    x = l.anchorLeft;
  }
  if (l.anchorTopFlag && l.anchorBottomFlag) {
    y = l.anchorTop;
    h = std::max(1, height - l.anchorTop - l.anchorBottom);
  } else if (l.anchorBottomFlag) {
    y = height - l.anchorBottom - h;
  } else if (l.anchorTopFlag) {
    y = l.anchorTop;
  }
  if (x == l.x && y == l.y && w == l.width && h == l.height) return;
  const bool resized = w != l.width || h != l.height;
  l.x = static_cast<short>(x);
  l.y = static_cast<short>(y);
  l.width = static_cast<unsigned short>(w);
  l.height = static_cast<unsigned short>(h);
  applyGeometry();
  if (resized) layoutChildren();
}

void WSCbase::defineCommonProperties() {
  // A set that changes nothing redraws nothing.
  auto text = [](std::string& field, WSCbase* self) {
    return [&field, self](const WSCvariant& v) {
      if (field == v.getString()) return;
      field = v.getString();
      self->looksChanged();
    };
  };
  auto readText = [](const std::string& field) { return [&field] { return WSCvariant(field); }; };
  auto number = [](auto& field, WSCbase* self, void (WSCbase::*after)()) {
    return [&field, self, after](const WSCvariant& v) {
      const auto value = static_cast<std::remove_reference_t<decltype(field)>>(v.getLong());
      if (value == field) return;
      field = value;
      (self->*after)();
    };
  };
  auto readNumber = [](const auto& field) { return [&field] { return WSCvariant(static_cast<long>(field)); }; };

  defineProperty("name", PT_TEXT, [this](const WSCvariant& v) { name_ = v.getString(); },
                 [this] { return WSCvariant(name_); });
  defineProperty("x", PT_SHORT, number(looks_.x, this, &WSCbase::applyGeometry), readNumber(looks_.x));
  defineProperty("y", PT_SHORT, number(looks_.y, this, &WSCbase::applyGeometry), readNumber(looks_.y));
  auto sizeSetter = [this](unsigned short& field) {
    return [this, &field](const WSCvariant& v) {
      const auto n = static_cast<unsigned short>(v.getLong());
      if (n == field) return;
      field = n;
      applyGeometry();
      layoutChildren();
    };
  };
  defineProperty("width", PT_USHORT, sizeSetter(looks_.width), readNumber(looks_.width));
  defineProperty("height", PT_USHORT, sizeSetter(looks_.height), readNumber(looks_.height));
  defineProperty("vis", PT_UCHAR, [this](const WSCvariant& v) { setVisible(v.getLong() ? 1 : 0); },
                 [this] { return WSCvariant(static_cast<long>(vis_)); });
  defineProperty("det", PT_UCHAR,
                 [this](const WSCvariant& v) {
                   const unsigned char det = v.getLong() ? 1 : 0;
                   if (det == det_) return;
                   det_ = det;
                   sensitivityChanged();
                   execProcedure(WSEV_SENSITIVE_CH);
                 },
                 [this] { return WSCvariant(static_cast<long>(det_)); });
  defineProperty("backColor", PT_TEXT, text(looks_.backColor, this), readText(looks_.backColor));
  defineProperty("topShadowColor", PT_TEXT, text(looks_.topShadowColor, this), readText(looks_.topShadowColor));
  defineProperty("bottomShadowColor", PT_TEXT, text(looks_.bottomShadowColor, this),
                 readText(looks_.bottomShadowColor));
  defineProperty("gradation", PT_UCHAR, number(looks_.gradation, this, &WSCbase::looksChanged),
                 readNumber(looks_.gradation));
  defineProperty("shadowType", PT_CHAR, number(looks_.shadowType, this, &WSCbase::looksChanged),
                 readNumber(looks_.shadowType));
  defineProperty("shadowThickness", PT_UCHAR, number(looks_.shadowThickness, this, &WSCbase::looksChanged),
                 readNumber(looks_.shadowThickness));
  defineProperty("marginTop", PT_UCHAR, number(looks_.marginTop, this, &WSCbase::looksChanged),
                 readNumber(looks_.marginTop));
  defineProperty("marginBottom", PT_UCHAR, number(looks_.marginBottom, this, &WSCbase::looksChanged),
                 readNumber(looks_.marginBottom));
  defineProperty("marginLeft", PT_UCHAR, number(looks_.marginLeft, this, &WSCbase::looksChanged),
                 readNumber(looks_.marginLeft));
  defineProperty("marginRight", PT_UCHAR, number(looks_.marginRight, this, &WSCbase::looksChanged),
                 readNumber(looks_.marginRight));
  defineProperty("font", PT_UCHAR, number(looks_.font, this, &WSCbase::looksChanged), readNumber(looks_.font));
  auto anchor = [&](const char* name, unsigned short& field) {
    defineProperty(name, PT_USHORT, [&field](const WSCvariant& v) { field = static_cast<unsigned short>(v.getLong()); },
                   [&field] { return WSCvariant(static_cast<long>(field)); });
  };
  anchor("anchorTop", looks_.anchorTop);
  anchor("anchorBottom", looks_.anchorBottom);
  anchor("anchorLeft", looks_.anchorLeft);
  anchor("anchorRight", looks_.anchorRight);
  auto flag = [&](const char* name, unsigned char& field) {
    defineProperty(name, PT_UCHAR, [&field](const WSCvariant& v) { field = v.getLong() ? 1 : 0; },
                   [&field] { return WSCvariant(static_cast<long>(field)); });
  };
  flag("anchorTopFlag", looks_.anchorTopFlag);
  flag("anchorBottomFlag", looks_.anchorBottomFlag);
  flag("anchorLeftFlag", looks_.anchorLeftFlag);
  flag("anchorRightFlag", looks_.anchorRightFlag);
}
