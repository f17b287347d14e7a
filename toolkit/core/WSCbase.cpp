/*
 * Implements the base toolkit object: its place in the object tree, a process-wide list of live
 * objects searched by name, a per-object table of typed properties, procedures bound to triggers
 * or names, and anchor-driven layout. The constructor links the object into its parent's children
 * and the live list, then registers the common properties, whose setters call the geometry, redraw
 * and parent-notification hooks. A property set passes through findProperty, which caches recent
 * lookups by the address of the name, and then through the stored setter. A size change reaches
 * layoutChildren, which calls parentResized on each child; that child relays further only if its
 * own size changed. Destruction deletes children first, unlinks the object, then drops its native
 * widget.
 */
#include "WSCbase.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "WSCfunctionRegister.h"

namespace {

std::vector<WSCbase*>& liveObjects() {
  // Never freed, so the list stays usable for destructors that run at program exit.
  static auto* objects = new std::vector<WSCbase*>;
  return *objects;
}

}  // namespace

WSCbase::WSCbase(WSCbase* parent, const char* instanceName)
    : parent_(parent), name_(instanceName ? instanceName : "") {
  // Children are kept in creation order, so layout and destruction visit them in that order.
  if (parent_) parent_->children_.push_back(this);
  liveObjects().push_back(this);
  // Runs in the base constructor; the registered setters capture this object and its fields.
  defineCommonProperties();
}

WSCbase::~WSCbase() {
  // Iterates a copy because each child's destructor erases itself from children_.
  for (WSCbase* child : std::vector<WSCbase*>(children_)) delete child;
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  auto& live = liveObjects();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  // Children have taken their widgets with them; now this one goes.
  native_.reset();
}

void WSCbase::initialize() {}

WSCbase* WSCbase::findInstance(const char* name) {
  if (!name) return nullptr;
  auto& live = liveObjects();
  // An object created with a null name is stored as "", so findInstance("") can return it.
  for (auto it = live.rbegin(); it != live.rend(); ++it)
    if ((*it)->name_ == name) return *it;
  return nullptr;
}

void WSCbase::defineProperty(const char* name, PropertyType type, Setter set, Getter get) {
  // Assigning to an existing key keeps its map node, so iterators cached in recent_ stay valid.
  properties_[name] = Property{type, std::move(set), std::move(get)};
}

WSCbase::PropertyIt WSCbase::findProperty(const char* name) {
  // Slot from the name's address, e.g. 0x1230 >> 4 = 0x123 = 291, and 291 % 8 = 3.
  auto& slot = recent_[(reinterpret_cast<uintptr_t>(name) >> 4) % (sizeof recent_ / sizeof recent_[0])];
  // Empty slots hold a null address, and callers reject null names, so a match always has a real
  // iterator to read.
  if (slot.first == name && std::strcmp(slot.second->first.c_str(), name) == 0) return slot.second;
  const auto it = properties_.find(std::string_view(name));
  // Misses are not cached.
  if (it != properties_.end()) slot = {name, it};
  return it;
}

bool WSCbase::setTyped(const char* name, PropertyType type, const WSCvariant& value) {
  if (!name) return false;
  auto it = findProperty(name);
  // A type mismatch is ignored, as is an unknown name; setPropertyV discards the result.
  if (it == properties_.end() || it->second.type != type) return false;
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
  auto it = findProperty(name);
  if (it == properties_.end()) return 0;
  // A text property accepts any variant, converted through its shared text.
  if (it->second.type == PT_TEXT) {
    if (value.isString())
      it->second.set(value);
    else
      it->second.set(WSCvariant(value.sharedText()));
    return 1;
  }
  // Numbers are narrowed to the property's width first, e.g. 300 for PT_UCHAR becomes 44 and 200
  // for PT_CHAR becomes -56; PT_ULONG passes unchanged.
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
  auto it = findProperty(name);
  return it == properties_.end() ? WSCvariant() : it->second.get();
}

void WSCbase::addProcedureV(const char* procName, const char* funcName, WSCprocedureFunc func, long trigger) {
  // Null names are stored as empty strings.
  procedures_.push_back(Procedure{procName ? procName : "", funcName ? funcName : "", func, trigger});
}

namespace {
void callProcedure(WSCprocedureFunc func, const std::string& funcName, WSCbase* object) {
  // A binding with no function pointer is resolved by function name at each call; if the lookup
  // fails, nothing runs.
  if (!func) func = WSGIappFunctionList()->lookup(funcName.c_str());
  if (func) func(object);
}
}  // namespace

void WSCbase::execProcedure(long trigger) {
  // A procedure may bind more; run the ones bound now (a copy: binding may move them).
  const size_t n = procedures_.size();
  // Indexing up to the size at entry skips procedures bound during the loop, and stays correct if
  // push_back reallocates.
  for (size_t i = 0; i < n; ++i)
    if (procedures_[i].trigger == trigger) {
      if (const WSCprocedureFunc func = procedures_[i].func)
        func(this);
      else
        callProcedure(nullptr, std::string(procedures_[i].funcName), this);
    }
}

void WSCbase::execProcedureByName(const char* procName) {
  if (!procName) return;
  const size_t n = procedures_.size();
  for (size_t i = 0; i < n; ++i) {
    // A copy, so the call does not depend on an element a procedure could move by binding more.
    Procedure p = procedures_[i];
    if (p.procName == procName) callProcedure(p.func, p.funcName, this);
  }
}

bool WSCbase::hasProcedure(long trigger) const {
  for (const Procedure& p : procedures_)
    if (p.trigger == trigger) return true;
  return false;
}

void WSCbase::adoptNative(std::unique_ptr<WSCnative> native) {
  native_ = std::move(native);
  // A new widget takes the current geometry at once; a null one just drops the old widget.
  if (native_) applyGeometry();
}

void WSCbase::nativeResized(int width, int height) {
  // An unchanged size is ignored, so no relayout runs.
  if (width == looks_.width && height == looks_.height) return;
  // Only the stored size changes; placing the widget again is not needed, as it already has that
  // size.
  noteSize(width, height);
  layoutChildren();
}

void WSCbase::noteSize(int width, int height) {
  looks_.width = static_cast<unsigned short>(width);
  looks_.height = static_cast<unsigned short>(height);
}

void WSCbase::setVisible(unsigned char visible) {
  vis_ = visible ? 1 : 0;
  if (native_) native_->show(vis_);
}

void WSCbase::applyGeometry() {
  if (native_) native_->place(looks_.x, looks_.y, looks_.width, looks_.height);
}

void WSCbase::looksChanged() {
  if (native_) native_->redraw();
}

void WSCbase::sensitivityChanged() {
  if (native_) native_->enable(det_);
}

void WSCbase::clientSize(int* width, int* height) const {
  *width = looks_.width;
  *height = looks_.height;
}

void WSCbase::layoutChildren() {
  // Virtual, so a class can give children a smaller area than its own size.
  int width = 0, height = 0;
  clientSize(&width, &height);
  // A copy, since a child's handler can add or delete children.
  for (WSCbase* child : std::vector<WSCbase*>(children_)) child->parentResized(width, height);
}

namespace {

// Position and length along one axis of a parent `room` long, as the anchors
// at its near and far ends say: both stretch, one keeps its gap, none moves nothing.
void anchorAxis(bool near, bool far, int nearGap, int farGap, int room, int* pos, int* len) {
  // In a room of 200 with gaps 10 and 20: both anchors give pos 10, len 170; only the far one,
  // with len 50, gives pos 130.
  if (near && far) {
    *pos = nearGap;
    *len = std::max(1, room - nearGap - farGap);
  } else if (far) {
    *pos = room - farGap - *len;
  } else if (near) {
    *pos = nearGap;
  }
}

}  // namespace

void WSCbase::placeFor(int width, int height, int* x, int* y, int* w, int* h) const {
  const Looks& l = looks_;
  *x = l.x, *y = l.y, *w = l.width, *h = l.height;
  anchorAxis(l.anchorLeftFlag, l.anchorRightFlag, l.anchorLeft, l.anchorRight, width, x, w);
  anchorAxis(l.anchorTopFlag, l.anchorBottomFlag, l.anchorTop, l.anchorBottom, height, y, h);
}

void WSCbase::parentResized(int width, int height) {
  Looks& l = looks_;
  int x, y, w, h;
  placeFor(width, height, &x, &y, &w, &h);
  // Unchanged placement stops here, ending the recursion.
  if (x == l.x && y == l.y && w == l.width && h == l.height) return;
  const bool resized = w != l.width || h != l.height;
  l.x = static_cast<short>(x);
  l.y = static_cast<short>(y);
  l.width = static_cast<unsigned short>(w);
  l.height = static_cast<unsigned short>(h);
  applyGeometry();
  // A move alone leaves the client area the same, so only a size change is relayed down.
  if (resized) layoutChildren();
}

void WSCbase::flagProperty(const char* name, unsigned char& field, Changed changed) {
  defineProperty(
      name, PT_UCHAR,
      [&field, changed](const WSCvariant& v) {
        const unsigned char flag = v.getLong() ? 1 : 0;
        // An equal value runs no callback, e.g. setting 5 over a stored 1.
        if (flag == field) return;
        field = flag;
        if (changed) changed();
      },
      [&field] { return WSCvariant(static_cast<long>(field)); });
}

void WSCbase::defineCommonProperties() {
  // Tells the parent that a child's placement changed, so it can re-lay it out.
  const Changed placed = [this] {
    if (parent_) parent_->childPlacementChanged();
  };
  // A move only places the widget; a resize also relays the new size to children.
  const Changed place = [this, placed] {
    applyGeometry();
    placed();
  };
  // Wrapped by call() to run looksChanged on this object; it is virtual, so a class override runs.
  const auto redraw = &WSCbase::looksChanged;
  const Changed resize = [this, placed] {
    applyGeometry();
    layoutChildren();
    placed();
  };
  // Renaming changes what findInstance finds this object by.
  property("name", name_);
  property("x", looks_.x, place);
  property("y", looks_.y, place);
  property("width", looks_.width, resize);
  property("height", looks_.height, resize);
  property("vis", &WSCbase::getVisible, &WSCbase::setVisible);
  // Sensitivity changes reach the widget before procedures bound on WSEV_SENSITIVE_CH run.
  flagProperty("det", det_, [this] {
    sensitivityChanged();
    execProcedure(WSEV_SENSITIVE_CH);
  });
  property("backColor", looks_.backColor, redraw);
  property("topShadowColor", looks_.topShadowColor, redraw);
  property("bottomShadowColor", looks_.bottomShadowColor, redraw);
  property("gradation", looks_.gradation, redraw);
  property("shadowType", looks_.shadowType, redraw);
  property("shadowThickness", looks_.shadowThickness, redraw);
  property("marginTop", looks_.marginTop, redraw);
  property("marginBottom", looks_.marginBottom, redraw);
  property("marginLeft", looks_.marginLeft, redraw);
  property("marginRight", looks_.marginRight, redraw);
  property("font", looks_.font, redraw);
  // Anchors only notify the parent; the object moves when the parent next lays it out.
  property("anchorTop", looks_.anchorTop, placed);
  property("anchorBottom", looks_.anchorBottom, placed);
  property("anchorLeft", looks_.anchorLeft, placed);
  property("anchorRight", looks_.anchorRight, placed);
  flagProperty("anchorTopFlag", looks_.anchorTopFlag, placed);
  flagProperty("anchorBottomFlag", looks_.anchorBottomFlag, placed);
  flagProperty("anchorLeftFlag", looks_.anchorLeftFlag, placed);
  flagProperty("anchorRightFlag", looks_.anchorRightFlag, placed);
}
