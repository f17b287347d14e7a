// The base of every toolkit object: a place in the object tree, named
// properties with typed values, and procedures bound to triggers.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <map>
#include <string_view>
#include <vector>

#include "WSCvariant.h"
#include "WSNames.h"

class WSCbase;
typedef void (*WSCprocedureFunc)(WSCbase*);

// Triggers of procedure bindings.
#define WSEV_ACTIVATE 2
#define WSEV_VALUE_CH 3
#define WSEV_SENSITIVE_CH 6
#define WSEV_EXIT 32
// Fired by no event: a procedure bound on it runs by its procedure name,
// when a menu item names it (execProcedureByName).
#define WSEV_BY_NAME (-1)

// The window-system side of an object: its widget, made and kept by the
// widget layer (toolkit/widgets, on Qt). The core reaches it only through
// these calls; deleting it deletes the widget.
class WSCnative {
 public:
  virtual ~WSCnative() = default;
  // Shows or hides the widget; a window that is shown also comes to the front.
  virtual void show(bool visible) = 0;
  virtual void place(int x, int y, int width, int height) = 0;
  virtual void redraw() = 0;
  virtual void enable(bool enabled) = 0;
};

class WSCbase {
 public:
  enum PropertyType { PT_TEXT, PT_SHORT, PT_USHORT, PT_UCHAR, PT_CHAR, PT_ULONG };

  WSCbase(WSCbase* parent, const char* instanceName);
  virtual ~WSCbase();
  WSCbase(const WSCbase&) = delete;
  WSCbase& operator=(const WSCbase&) = delete;

  // Second phase of construction, called right after the constructor.
  virtual void initialize();
  virtual const char* getClassName() const { return "WSCbase"; }

  virtual void setVisible(unsigned char visible);
  unsigned char getVisible() const { return vis_; }
  unsigned char getSensitive() const { return det_; }

  const char* getInstanceName() const { return name_.c_str(); }
  WSCbase* getParent() const { return parent_; }
  const std::vector<WSCbase*>& getChildren() const { return children_; }
  // The live object of that instance name, the latest created if several.
  static WSCbase* findInstance(const char* name);

  // Set a property. Applied only when the class has the property with
  // exactly this value type; anything else is ignored.
  void setPropertyV(const char* name, const char* value);
  void setPropertyV(const char* name, short value);
  void setPropertyV(const char* name, unsigned short value);
  void setPropertyV(const char* name, unsigned char value);
  void setPropertyV(const char* name, char value);
  void setPropertyV(const char* name, unsigned long value);
  // Set a property from a variant, converted to the property's type.
  // Returns 1 when the property exists, else 0.
  long setProperty(const char* name, const WSCvariant& value);
  WSCvariant getProperty(const char* name);

  void addProcedureV(const char* procName, const char* funcName, WSCprocedureFunc func, long trigger);
  // Run every procedure bound on the trigger, in binding order.
  void execProcedure(long trigger);
  // Run every procedure bound under that procedure name, whatever its trigger.
  void execProcedureByName(const char* procName);
  // True when some procedure is bound on the trigger.
  bool hasProcedure(long trigger) const;

  // Geometry and looks as last set (pixels; colours as given, "#rrggbb" or "DEFn").
  struct Looks {
    short x = 0, y = 0;
    unsigned short width = 100, height = 30;
    std::string backColor = "DEF10", topShadowColor = "DEF15", bottomShadowColor = "DEF16";
    unsigned char gradation = 0;
    signed char shadowType = 3;
    unsigned char shadowThickness = 2;
    unsigned char marginTop = 2, marginBottom = 2, marginLeft = 2, marginRight = 2;
    unsigned char font = 0;
    unsigned short anchorTop = 0, anchorBottom = 0, anchorLeft = 0, anchorRight = 0;
    unsigned char anchorTopFlag = 0, anchorBottomFlag = 0, anchorLeftFlag = 0, anchorRightFlag = 0;
  };
  const Looks& looks() const { return looks_; }

  // Called by a parent whose client area changed to (width, height): moves
  // or stretches this object as its anchors say.
  virtual void parentResized(int width, int height);
  // Where this object's anchors would put it in a parent whose client area
  // is (width, height), without moving it.
  virtual void placeFor(int width, int height, int* x, int* y, int* w, int* h) const;
  // The size of the client area that children are laid out in.
  virtual void clientSize(int* width, int* height) const;
  // The least size at which this object is still of use (a field shows a few
  // characters, an editor a few lines); 0 where any size serves.
  virtual void leastUsableSize(int* width, int* height) const { *width = *height = 0; }

  // The window-system side of this object, or null. Toolkit use only: the
  // widget layer reads its widget with WSQwidget().
  const WSCnative* native() const { return native_.get(); }

 protected:
  // Properties are registered per object: each object declares its class's
  // properties in its constructors, one line per property. The value type
  // follows the C++ type of the field, or of the setter's argument:
  //   std::string, std::shared_ptr<const std::string>   text
  //   std::shared_ptr<std::string>  (a setter's)        text, as a buffer the
  //                                         setter may keep and write: the
  //                                         variant's own, else a copy
  //   short, unsigned short, unsigned char, signed char,
  //   unsigned long                                      numbers of that width
  // setPropertyV with a value of another type is ignored. A set whose value
  // equals the current one changes nothing and runs nothing.
  //
  //   property(name, field)                 bound to a member field
  //   property(name, field, changed)        and `changed` (a member function
  //                                         of the class, or a callable) runs
  //                                         after each change
  //   flagProperty(name, field[, changed])  an unsigned char holding 0 or 1:
  //                                         any value but 0 is stored as 1
  //   property(name, &C::get, &C::set)      bound to a getter/setter pair; the
  //                                         setter runs only for a value other
  //                                         than the getter's
  using Changed = std::function<void()>;
  template <class T>
  void property(const char* name, T& field, Changed changed = nullptr);
  template <class T, class C>
  void property(const char* name, T& field, void (C::*changed)()) {
    property(name, field, call(changed));
  }
  void flagProperty(const char* name, unsigned char& field, Changed changed = nullptr);
  template <class C>
  void flagProperty(const char* name, unsigned char& field, void (C::*changed)()) {
    flagProperty(name, field, call(changed));
  }
  template <class C, class G, class S>
  void property(const char* name, G (C::*get)() const, void (C::*set)(S));

  // The raw registration under the helpers: a setter that takes any value of
  // the type and a getter. The setter decides itself what an equal value does.
  using Setter = std::function<void(const WSCvariant&)>;
  using Getter = std::function<WSCvariant()>;
  void defineProperty(const char* name, PropertyType type, Setter set, Getter get);

  // Adopt a widget of the widget layer, created with the parent object's
  // widget as its parent; it stays hidden until the object is shown. The
  // widget layer wraps it (WSQadopt, declared beside WSQwidget and found
  // through the widget's type, so this header names no Qt type).
  template <class Widget>
  void setNativeWidget(Widget* widget) {
    adoptNative(WSQadopt(this, widget));
  }
  void adoptNative(std::unique_ptr<WSCnative> native);
  // Hooks for classes: geometry, looks or sensitivity changed.
  virtual void applyGeometry();
  virtual void looksChanged();
  virtual void sensitivityChanged();
  // Relay the current client size to every child.
  void layoutChildren();
  // A child's position, size or anchors were set.
  virtual void childPlacementChanged() {}
  // Store a new size without applying it (the native window already has it).
  void noteSize(int width, int height);

  Looks looks_;

 private:
  // The value type of a property held in a T, and the conversions.
  template <class T>
  static constexpr PropertyType typeOf() {
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::shared_ptr<const std::string>> ||
                  std::is_same_v<T, std::shared_ptr<std::string>>)
      return PT_TEXT;
    else if constexpr (std::is_same_v<T, short>)
      return PT_SHORT;
    else if constexpr (std::is_same_v<T, unsigned short>)
      return PT_USHORT;
    else if constexpr (std::is_same_v<T, unsigned char>)
      return PT_UCHAR;
    else if constexpr (std::is_same_v<T, signed char>)
      return PT_CHAR;
    else {
      static_assert(std::is_same_v<T, unsigned long>, "no property type holds this C++ type");
      return PT_ULONG;
    }
  }
  template <class T>
  static T valueOf(const WSCvariant& v) {
    if constexpr (std::is_same_v<T, std::string>)
      return v.getString();
    else if constexpr (std::is_same_v<T, std::shared_ptr<const std::string>>)
      return v.sharedText();
    else if constexpr (std::is_same_v<T, std::shared_ptr<std::string>>) {
      if (std::shared_ptr<std::string> buffer = v.textBuffer()) return buffer;
      return std::make_shared<std::string>(*v.sharedText());
    } else
      return static_cast<T>(v.getLong());
  }
  template <class T>
  static WSCvariant variantOf(const T& value) {
    if constexpr (std::is_arithmetic_v<T>)
      return WSCvariant(static_cast<long>(value));
    else
      return WSCvariant(value);
  }
  template <class T>
  static bool sameValue(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, std::shared_ptr<const std::string>> ||
                  std::is_same_v<T, std::shared_ptr<std::string>>)
      return a == b || *a == *b;
    else
      return a == b;
  }
  template <class C>
  Changed call(void (C::*changed)()) {
    C* self = static_cast<C*>(this);
    return [self, changed] { (self->*changed)(); };
  }

  struct Property {
    PropertyType type;
    Setter set;
    Getter get;
  };
  struct Procedure {
    std::string procName, funcName;
    WSCprocedureFunc func;
    long trigger;
  };
  bool setTyped(const char* name, PropertyType type, const WSCvariant& value);
  void defineCommonProperties();
  // The user resized the window to (width, height).
  void nativeResized(int width, int height);
  friend class WSQnative;

  WSCbase* parent_;
  std::string name_;
  std::vector<WSCbase*> children_;
  // Names ordered by length first: most compares of a lookup end there.
  struct NameOrder {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
  };
  std::map<std::string, Property, NameOrder> properties_;  // found by name without a copy of it
  using PropertyIt = std::map<std::string, Property, NameOrder>::iterator;
  // The property of that name, or end(). Properties looked up lately are
  // kept by the address of the name asked with (the name functions give one
  // address each), and the name is compared again, so any address works.
  PropertyIt findProperty(const char* name);
  std::pair<const char*, PropertyIt> recent_[8] = {};
  std::vector<Procedure> procedures_;
  unsigned char vis_ = 0;
  unsigned char det_ = 1;
  std::unique_ptr<WSCnative> native_;
};

template <class T>
void WSCbase::property(const char* name, T& field, Changed changed) {
  defineProperty(
      name, typeOf<T>(),
      [&field, changed](const WSCvariant& v) {
        T value = valueOf<T>(v);
        if (sameValue(value, field)) return;
        field = std::move(value);
        if (changed) changed();
      },
      [&field] { return variantOf(field); });
}

template <class C, class G, class S>
void WSCbase::property(const char* name, G (C::*get)() const, void (C::*set)(S)) {
  using T = std::decay_t<S>;
  // What the property reads as: a text buffer as a read-only share. The
  // setter's buffer is made only for a value other than the getter's.
  using Read = std::conditional_t<std::is_same_v<T, std::shared_ptr<std::string>>,
                                  std::shared_ptr<const std::string>, T>;
  C* self = static_cast<C*>(this);
  defineProperty(
      name, typeOf<T>(),
      [self, get, set](const WSCvariant& v) {
        Read value = valueOf<Read>(v);
        if (sameValue<Read>(value, (self->*get)())) return;
        if constexpr (std::is_same_v<T, Read>) {
          (self->*set)(std::move(value));
        } else {
          value = nullptr;  // not counted as a holder of the buffer
          (self->*set)(valueOf<T>(v));
        }
      },
      [self, get] { return variantOf<Read>((self->*get)()); });
}
