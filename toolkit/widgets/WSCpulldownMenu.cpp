/*
 * A menu title that owns a QMenu built from the parsed "menuItems" property. Each time the
 * property is set, parseItems fills items_ and rebuild recreates the menu's actions. The menu
 * opens on a left click, on Alt plus the access letter, or on the letter typed while the title has
 * focus. A chosen action, or an item key typed while the menu is open, goes through choose, which
 * rechecks the index and the blocked state before running procedures.
 */
#include "WSCpulldownMenu.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

#include "fonts_qt.h"
#include "images_qt.h"
#include "looks_qt.h"
#include "vlabel_qt.h"

namespace {

// Every separator starts a new part, so "" gives one empty part and "a,,b" gives three.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  // A string of only spaces and tabs becomes empty.
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The first character of Shift_JIS bytes, upper case; null when empty.
QChar firstUpper(const std::string& bytes) {
  // The bytes are decoded before taking the first character, so that a double-byte Shift_JIS
  // character counts as one.
  const QString text = WSQtext(bytes.c_str(), false);
  return text.isEmpty() ? QChar() : text.at(0).toUpper();
}

}  // namespace

class WSQpulldownWidget : public WSQlabelWidget {
 public:
  WSQpulldownWidget(WSCpulldownMenu* owner, QWidget* parent) : WSQlabelWidget(owner, parent), pulldown_(owner) {
    menu_ = new QMenu(this);
    menu_->installEventFilter(this);
    // The repaint on hide removes the pressed bevel drawn while the menu was open.
    QObject::connect(menu_, &QMenu::aboutToHide, this, [this] { update(); });
  }

  void rebuild() {
    menu_->clear();
    menu_->setFont(WSQfont(looks().font));
    const auto& items = pulldown_->items_;
    for (size_t i = 0; i < items.size(); ++i) {
      const auto& item = items[i];
      if (item.separator) {
        menu_->addSeparator();
        continue;
      }
      QString text = WSQtext(item.label.c_str(), false);
      // Doubling '&' keeps QMenu from treating it as a mnemonic marker, so the label shows as
      // written.
      text.replace(QLatin1Char('&'), QLatin1String("&&"));
      QAction* action = menu_->addAction(text);
      if (!item.image.empty()) action->setIcon(QIcon(WSQloadImage(item.image.c_str())));
      // The action captures only the index; choose checks it against the current items, which a
      // procedure may have replaced.
      QObject::connect(action, &QAction::triggered, this, [this, i] { pulldown_->choose(i); });
    }
  }

  void open(bool byKeyboard) {
    // Nothing opens while input is blocked, while the menu is already up, or when it has no
    // actions.
    if (pulldown_->blocked() || menu_->isVisible() || menu_->isEmpty()) return;
    // When opened from the keyboard, the first non-separator item is highlighted so the arrow keys
    // work at once.
    if (byKeyboard) {
      for (QAction* action : menu_->actions()) {
        if (!action->isSeparator()) {
          menu_->setActiveAction(action);
          break;
        }
      }
    }
    menu_->popup(mapToGlobal(QPoint(0, height())));
    update();
  }

  void setAccessLetter(const std::string& letter) {
    // Any earlier shortcut is removed first; an empty letter leaves none.
    delete shortcut_;
    shortcut_ = nullptr;
    access_ = firstUpper(letter);
    if (access_.isNull()) return;
    shortcut_ = new QShortcut(QKeySequence(QStringLiteral("Alt+") + access_), this);
    // The shortcut fires anywhere in the title's window, not only when the title has focus.
    shortcut_->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut_, &QShortcut::activated, this, [this] { open(true); });
  }

  QMenu* menu_;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = paintBase(painter);
    const WSCbase::Looks& l = looks();
    // The bevel shows on hover and while open, drawn sunken only while the menu is visible.
    if (isEnabled() && (menu_->isVisible() || hover_))
      WSQpaintBevel(painter, rect(), 1, WSQcolor(l.topShadowColor, palette()),
                    WSQcolor(l.bottomShadowColor, palette()), menu_->isVisible());
    paintContent(painter, area);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) open(false);
  }

  void keyPressEvent(QKeyEvent* event) override {
    const QString text = event->text();
    // Control and Meta combinations are passed on, so they do not open the menu.
    if (!access_.isNull() && text.size() == 1 && text.at(0).toUpper() == access_ &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
      open(true);
      return;
    }
    WSQlabelWidget::keyPressEvent(event);
  }

  void enterEvent(QEnterEvent*) override {
    hover_ = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    hover_ = false;
    update();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != menu_) return false;
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const QString text = key->text();
      // Only a single printable character without Control or Meta is treated as an item key;
      // anything else goes on to the menu.
      if (text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
      const QChar letter = text.at(0).toUpper();
      const auto& items = pulldown_->items_;
      for (size_t i = 0; i < items.size(); ++i) {
        // Letters are compared in upper case, and the first matching item in order wins.
        if (!items[i].separator && firstUpper(items[i].key) == letter) {
          // The menu is hidden before choose runs, so procedures run with it closed.
          menu_->hide();
          pulldown_->choose(i);
          return true;
        }
      }
      return false;
    }
    if (event->type() == QEvent::MouseButtonPress) {
      // A click on the title while the menu is open only closes it.
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QRect title(mapToGlobal(QPoint(0, 0)), size());
      // Without this, the press that closes the menu would be replayed to the title and open the
      // menu again.
      if (title.contains(mouse->globalPosition().toPoint())) menu_->setAttribute(Qt::WA_NoMouseReplay);
    }
    return false;
  }

 private:
  WSCpulldownMenu* pulldown_;
  QShortcut* shortcut_ = nullptr;
  QChar access_;
  bool hover_ = false;
};

namespace {
WSQpulldownWidget* widgetOf(const WSCpulldownMenu* menu) { return WSQwidget<WSQpulldownWidget>(menu); }
}  // namespace

// NoWidget stops the base class from creating a widget, since this class makes its own.
WSCpulldownMenu::WSCpulldownMenu(WSCbase* parent, const char* name) : WSCvlabel(parent, name, NoWidget{}) {
  looks_.shadowType = -1;
  looks_.shadowThickness = 1;
  property("menuItems", menuItems_, [this] { parseItems(menuItems_.c_str()); });
  property("shortcut", shortcut_, [this] {
    if (WSQpulldownWidget* w = widgetOf(this)) w->setAccessLetter(shortcut_);
  });
  setNativeWidget(new WSQpulldownWidget(this, WSQwidget(parent)));
}

void WSCpulldownMenu::parseItems(const char* text) {
  items_.clear();
  // An empty string leaves no items.
  if (*text) {
    for (const std::string& entry : split(text, ',')) {
      const std::vector<std::string> fields = split(entry, ':');
      Item item;
      // Only the separator check uses the trimmed text; the label keeps its spaces.
      const std::string first = trimmed(fields[0]);
      if (first == "SP" || first == "SEPARATOR") {
        item.separator = true;
      } else {
        item.label = fields[0];
        if (fields.size() > 1) item.procName = trimmed(fields[1]);
        if (fields.size() > 2) item.key = trimmed(fields[2]);
        if (fields.size() > 3) item.number = trimmed(fields[3]);
        if (fields.size() > 4) item.image = trimmed(fields[4]);
      }
      items_.push_back(std::move(item));
    }
  }
  // The menu is rebuilt only when the widget exists.
  if (WSQpulldownWidget* w = widgetOf(this)) w->rebuild();
}

bool WSCpulldownMenu::blocked() const {
  const QWidget* w = WSQwidget(this);
  if (!w || !w->isEnabled() || !w->window()->isEnabled()) return true;
  const QWidget* modal = QApplication::activeModalWidget();
  // A modal widget other than this menu's own window blocks the menu.
  return modal && modal != w->window();
}

void WSCpulldownMenu::choose(size_t index) {
  if (index >= items_.size() || items_[index].separator || blocked()) return;
  // A procedure may change the items; run with a copy of the name.
  const std::string procName = items_[index].procName;
  // The index is stored before any procedure runs, so the procedures can read it through
  // getSelectedItem.
  selected_ = static_cast<long>(index);
  execProcedure(WSEV_VALUE_CH);
  execProcedure(WSEV_ACTIVATE);
  if (!procName.empty()) execProcedureByName(procName.c_str());
}

void WSCpulldownMenu::looksChanged() {
  if (WSQpulldownWidget* w = widgetOf(this)) {
    // The open menu's font follows the looks along with the title.
    w->menu_->setFont(WSQfont(looks_.font));
    w->update();
  }
}
