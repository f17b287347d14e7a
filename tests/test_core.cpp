// The toolkit's core: function register, start-up queue, values and typed properties.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "WSCbase.h"
#include "WSCfunctionRegister.h"
#include "WSCstring.h"
#include "WSDappDev.h"
#include "WSDtimer.h"

namespace {

// Two distinct empty procedures; the register test tells them apart only by their addresses.
void first(WSCbase*) {}
void second(WSCbase*) {}

// A registration lasts as long as its WSCfunctionRegister object. A second one under an equal name
// replaces the procedure without adding an entry, so the two together raise the count by one.
// Leaving the scope removes the name again.
TEST(FunctionRegister, EqualNameReplacesAndDestructionWithdraws) {
  WSCfunctionList* list = WSGIappFunctionList();
  // The list is shared by the whole program and may already hold entries, so the test compares
  // against the count it found here rather than against zero.
  const size_t before = list->count();
  {
    WSCfunctionRegister a("core_test_proc", first);
    EXPECT_EQ(list->lookup("core_test_proc"), first);
    WSCfunctionRegister b("core_test_proc", second);
    EXPECT_EQ(list->lookup("core_test_proc"), second);
    EXPECT_EQ(list->count(), before + 1);
  }
  EXPECT_EQ(list->lookup("core_test_proc"), nullptr);
  EXPECT_EQ(list->count(), before);
}

// A global, so each test that uses it clears it first; it records handler runs in the order they
// happen.
std::vector<std::string> ran;
void handlerA() { ran.push_back("A"); }
void handlerB() { ran.push_back("B"); }
// Returns a pointer, unlike the other two handlers, so the queue is also exercised with this
// second handler signature.
WSCbase* handlerC() {
  ran.push_back("C");
  return nullptr;
}

TEST(AppDevice, HandlersRunOnceInQueueOrderThenAtOnce) {
  // The program's own start-up has queued its handlers behind the toolkit's.
  WSGFdeviceInitialize();
  // Once the device is initialized, newly set handlers run at once, so the queue-order checks
  // below cannot hold; the test only runs in a process that has not yet initialized it.
  if (WSGIappDev()->isInitialized()) GTEST_SKIP() << "needs a process of its own, as ctest runs it";
  ran.clear();
  WSDappDev::setInitHandler(handlerA);
  WSDappDev::setInitHandler(handlerC);
  EXPECT_TRUE(ran.empty());
  // Neither setting handlers nor initialize runs them; only execInitHandler does, in the order
  // they were set: A before C.
  WSGIappDev()->initialize();
  WSDappDev::execInitHandler();
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "C"}));
  // A second execInitHandler runs nothing again, so the count stays at two.
  WSDappDev::execInitHandler();
  EXPECT_EQ(ran.size(), 2u);
  WSDappDev::setInitHandler(handlerB);  // the device is up: runs at once
  EXPECT_EQ(ran, (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_STREQ(WSGIappDev()->getInstanceName(), "Tarnwick");
  EXPECT_EQ(WSGIappLocaleSet()->getDefaultEncoding(), 21);
}

// The sum of the weights passed to countTick, so the test sees both that the proc ran and that its
// data pointer reached it.
int fired = 0;
void countTick(unsigned char, void* data) { fired += *static_cast<int*>(data); }

TEST(AppTimer, TriggerProcRunsOnceAfterItsTicks) {
  WSDtimer timer;
  int weight = 1;
  fired = 0;
  // Set for 2 ticks: the first tick leaves fired at 0, the second runs countTick once and adds
  // weight 1, and a third tick adds nothing.
  timer.addTriggerProc(countTick, 2, &weight);
  timer.tick();
  EXPECT_EQ(fired, 0);
  timer.tick();
  EXPECT_EQ(fired, 1);
  timer.tick();
  EXPECT_EQ(fired, 1);
}

TEST(Values, VariantAndStringKeepBytes) {
  const char bytes[] = "\x83\x41\x5c\x81";
  // Copying a variant shares its character buffer: the copy's text pointer equals the source's.
  WSCvariant v(bytes);
  WSCvariant copy = v;
  EXPECT_EQ(static_cast<const void*>(static_cast<char*>(copy)), static_cast<const void*>(static_cast<char*>(v)));
  // An integer variant reads back as its decimal text, and a text of digits reads back as a long.
  EXPECT_STREQ(static_cast<char*>(WSCvariant(42)), "42");
  EXPECT_EQ(WSCvariant("17").getLong(), 17);
  WSCstring s("Velquist - ", -2);
  // The appended text must come out as exactly the original bytes after the prefix, so no byte of
  // the variant's text may be altered on the way.
  s.addString(WSCstring(v, -2));
  EXPECT_EQ(std::string(s.getString()), std::string("Velquist - ") + bytes);
  EXPECT_STREQ(static_cast<char*>(static_cast<WSCvariant>(s)), s.getString());
}

// An object with one property of each width.
class Probe : public WSCbase {
 public:
  Probe() : WSCbase(nullptr, "probe") {
    // Each property gets a setter lambda and a getter lambda over the fields below. u16 is
    // declared PT_USHORT and text PT_TEXT, the types that setPropertyV is matched against.
    defineProperty("u16", PT_USHORT, [this](const WSCvariant& v) { u16 = v.getLong(); }, [this] { return WSCvariant(u16); });
    defineProperty("text", PT_TEXT, [this](const WSCvariant& v) { text = v.getString(); },
                   [this] { return WSCvariant(text); });
  }
  // long, to hold what getLong returns.
  long u16 = 0;
  std::string text;
};

TEST(Properties, OnlyTheExactTypeIsTakenByName) {
  Probe p;
  // setPropertyV applies a value only when its C++ type matches the declared type exactly. short 5
  // and unsigned char 6 leave u16 at 0; unsigned short 7 is taken. A number sent to the text
  // property is ignored as well.
  p.setPropertyV("u16", static_cast<short>(5));  // signed: not this property's type
  p.setPropertyV("u16", static_cast<unsigned char>(6));
  EXPECT_EQ(p.u16, 0);
  p.setPropertyV("u16", static_cast<unsigned short>(7));
  EXPECT_EQ(p.u16, 7);
  p.setPropertyV("text", static_cast<unsigned short>(1));
  EXPECT_EQ(p.text, "");
  p.setPropertyV("text", "abc");
  EXPECT_EQ(p.text, "abc");
  p.setPropertyV("nothing", "x");  // unknown: ignored
  // setProperty returns 0 when no property has the name and 1 when one took the value.
  EXPECT_EQ(p.setProperty("nothing", WSCvariant("x")), 0);
  // A variant is converted to the property's type.
  EXPECT_EQ(p.setProperty("u16", WSCvariant("9")), 1);
  EXPECT_EQ(p.u16, 9);
  EXPECT_EQ(p.getProperty("u16").getLong(), 9);
}

// An object whose properties are declared with the helpers; each change
// hook counts its runs.
class Declared : public WSCbase {
 public:
  Declared() : WSCbase(nullptr, "declared") {
    // Three declaration forms: a member with a hook (lambda or member function), flagProperty for
    // a switch, and a getter/setter pair. Every hook and setter increments changes, which is how
    // the tests see whether a set reached the object.
    property("count", count_, [this] { ++changes; });
    property("title", title_, &Declared::changed);
    property("label", label_, &Declared::changed);
    property("shift", shift_, &Declared::changed);
    flagProperty("on", on_, &Declared::changed);
    property("level", &Declared::level, &Declared::setLevel);
    property("body", &Declared::body, &Declared::setBody);
  }
  std::shared_ptr<const std::string> body() const { return body_; }
  void setBody(std::shared_ptr<std::string> body) {
    body_ = std::move(body);
    ++changes;
  }
  unsigned short level() const { return level_; }
  void setLevel(unsigned short level) {
    level_ = level;
    ++changes;
  }
  void changed() { ++changes; }

  int changes = 0;
  unsigned char count_ = 0;
  std::string title_;
  std::shared_ptr<const std::string> label_ = std::make_shared<const std::string>();
  signed char shift_ = 0;
  unsigned char on_ = 0;
  unsigned short level_ = 0;
  std::shared_ptr<std::string> body_ = std::make_shared<std::string>();
};

TEST(Properties, HelpersChangeOnlyOnADifferentValue) {
  Declared d;
  // A stored value of 0 skips the numeric read-back; the text cases use it.
  const struct {
    const char* name;
    WSCvariant first, equal;  // `equal` reads as the value `first` left
    long stored;
  } cases[] = {
      {"count", WSCvariant(static_cast<unsigned char>(7)), WSCvariant(static_cast<unsigned char>(7)), 7},
      {"title", WSCvariant("abc"), WSCvariant(std::string("abc")), 0},
      {"label", WSCvariant("\x83\x41"), WSCvariant("\x83\x41"), 0},
      {"shift", WSCvariant(static_cast<signed char>(-3)), WSCvariant("-3"), -3},
      {"on", WSCvariant(static_cast<unsigned char>(5)), WSCvariant(static_cast<unsigned char>(1)), 1},
      {"level", WSCvariant(static_cast<unsigned short>(300)), WSCvariant("300"), 300},
      {"body", WSCvariant(std::string("xyz")), WSCvariant(std::make_shared<const std::string>("xyz")), 0},
  };
  // The second set in each case must run no hook. For "on", 5 is kept as 1, so the second set with
  // 1 counts as equal and the read-back is 1, not 5. "3" and "300" convert to the same numbers as
  // the typed values.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    d.changes = 0;
    EXPECT_EQ(d.setProperty(c.name, c.first), 1);
    EXPECT_EQ(d.changes, 1);
    EXPECT_EQ(d.setProperty(c.name, c.equal), 1);
    EXPECT_EQ(d.changes, 1) << "an equal value runs nothing";
    if (c.stored) {
      EXPECT_EQ(d.getProperty(c.name).getLong(), c.stored);
    }
  }
  EXPECT_STREQ(d.getProperty("title").getString(), "abc");
  // A text read shares the bytes the property holds.
  EXPECT_EQ(static_cast<const void*>(d.getProperty("label").getString()), d.label_->c_str());
}

TEST(Properties, HelpersTakeOnlyTheirOwnType) {
  Declared d;
  // The first five sets each use a neighbouring type (unsigned short for unsigned char, unsigned
  // char for signed char, text for a flag, short for unsigned short, a number for text) and change
  // nothing. The next five use the accepted type, so exactly five hooks run.
  d.setPropertyV("count", static_cast<unsigned short>(9));
  d.setPropertyV("shift", static_cast<unsigned char>(9));
  d.setPropertyV("on", "1");
  d.setPropertyV("level", static_cast<short>(9));
  d.setPropertyV("title", static_cast<unsigned char>(9));
  EXPECT_EQ(d.changes, 0);
  d.setPropertyV("count", static_cast<unsigned char>(9));
  // Plain char is taken by the signed char property here, and -9 is stored as is.
  d.setPropertyV("shift", static_cast<char>(-9));
  d.setPropertyV("on", static_cast<unsigned char>(1));
  d.setPropertyV("level", static_cast<unsigned short>(9));
  d.setPropertyV("title", "9");
  EXPECT_EQ(d.changes, 5);
  EXPECT_EQ(d.shift_, -9);
  EXPECT_EQ(d.level_, 9);
}

// A setter taking a text buffer gets the one the variant made, shared and
// not copied, else a copy of its own; the variant's holding counts until it
// goes, and a share it was built from is never the setter's to write.
TEST(Properties, ATextBufferSetterTakesTheVariantsOwnBufferElseACopy) {
  // Longer than a short-string buffer, so the text lives on the heap and comparing pointers tells
  // sharing from copying.
  const std::string bytes = "\x83\x41 text past the short-string room";
  const struct {
    const char* name;
    std::function<WSCvariant()> make;
    bool own;  // the variant made the buffer
  } cases[] = {
      {"moved string", [&] { return WSCvariant(std::string(bytes)); }, true},
      {"string", [&] { return WSCvariant(bytes); }, true},
      {"C string", [&] { return WSCvariant(bytes.c_str()); }, true},
      {"someone's share", [&] { return WSCvariant(std::make_shared<const std::string>(bytes)); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Declared d;
    {
      const WSCvariant v = c.make();
      EXPECT_EQ(v.textBuffer() != nullptr, c.own);
      EXPECT_EQ(d.setProperty("body", v), 1);
      EXPECT_EQ(d.changes, 1);
      ASSERT_EQ(*d.body_, bytes);
      // Equal data pointers mean the setter received the variant's own buffer, not a copy.
      EXPECT_EQ(d.body_->data() == v.getString(), c.own);
      // A variant-made buffer is held by the property plus the variant, 3 holders while v lives. A
      // foreign share gives the setter a private copy, so its count is 1 throughout.
      EXPECT_EQ(d.body_.use_count(), c.own ? 3 : 1) << "the variant holds its text and buffer";
    }
    EXPECT_EQ(d.body_.use_count(), 1);
  }
  EXPECT_EQ(WSCvariant("").textBuffer(), nullptr) << "the empty text is everyone's";
  EXPECT_EQ(WSCvariant(42).textBuffer(), nullptr);
  Declared d;
  // A number sent to a text-buffer setter arrives as its decimal text, here "42".
  EXPECT_EQ(d.setProperty("body", WSCvariant(42)), 1);
  EXPECT_EQ(*d.body_, "42");
}

// Names passed in one buffer whose text changes: each finds the property
// it names, and an unknown name none, whatever was found there before.
TEST(Properties, ANameInAReusedBufferFindsItsOwnProperty) {
  Declared d;
  // One buffer, rewritten in place before each call. A lookup keyed on the pointer rather than the
  // text would reach the property named earlier.
  char name[16];
  const struct {
    const char* name;
    long value;
    long taken;
  } steps[] = {{"count", 3, 1}, {"level", 4, 1}, {"shift", 5, 1}, {"count", 6, 1}, {"counts", 7, 0}, {"level", 8, 1}};
  for (const auto& s : steps) {
    std::strcpy(name, s.name);
    EXPECT_EQ(d.setProperty(name, WSCvariant(s.value)), s.taken) << s.name;
  }
  EXPECT_EQ(d.count_, 6);
  EXPECT_EQ(d.level_, 8);
  EXPECT_EQ(d.shift_, 5);
  std::strcpy(name, "count");
  EXPECT_EQ(d.getProperty(name).getLong(), 6);
}

}  // namespace
