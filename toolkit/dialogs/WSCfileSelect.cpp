#include "WSCfileSelect.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QValidator>
#include <functional>

#include "dialogs_qt.h"
#include "oneline_qt.h"
#include "winpath.h"

namespace {

enum EntryKind { kUp = 0, kFolder = 1, kFile = 2 };
constexpr int kKindRole = Qt::UserRole;

QString fromNative(const std::string& path) { return QString::fromUtf8(path.data(), static_cast<int>(path.size())); }
std::string toNative(const QString& text) { return text.toUtf8().toStdString(); }

// True when every character of text can cross to the program as Shift_JIS
// and come back as the same file-system name.
bool convertible(const QString& text) {
  bool ok = false;
  WPfromNativePath(toNative(text).c_str(), &ok);
  return ok;
}

std::string cleanAbsolute(const QString& path, const QString& base) {
  return toNative(QDir::cleanPath(QDir(base).absoluteFilePath(path)));
}

bool isFolder(const std::string& path) { return !path.empty() && QFileInfo(fromNative(path)).isDir(); }

// The file-name and folder fields take only what Shift_JIS holds: a typed or
// pasted text with anything else is refused as a whole.
class RefuseUnconvertibleValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override { return convertible(input) ? Acceptable : Invalid; }
};

// The file-name field also keeps one line of what comes in, as the input
// fields do; a name picked in the list (while *picking) is taken as listed.
class NameValidator : public RefuseUnconvertibleValidator {
 public:
  NameValidator(QObject* parent, const bool* picking) : RefuseUnconvertibleValidator(parent), picking_(picking) {}
  State validate(QString& input, int& pos) const override {
    if (!*picking_) WSQkeepOneLine(input, pos);
    return RefuseUnconvertibleValidator::validate(input, pos);
  }

 private:
  const bool* picking_;
};

// Spaces alone, half- or full-width, are no name.
bool isBlank(const QString& text) {
  for (const QChar c : text)
    if (!c.isSpace()) return false;
  return true;
}

// Enter in a field or in the list runs the dialog's own action instead of
// reaching the dialog's buttons.
class EnterHook : public QObject {
 public:
  EnterHook(QObject* parent, std::function<void(QObject*)> action) : QObject(parent), action_(std::move(action)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    action_(watched);
    return true;
  }

 private:
  std::function<void(QObject*)> action_;
};

}  // namespace

struct WSCfileSelect::Chooser {
  QWidget* area = nullptr;
  QLineEdit* folder = nullptr;
  QListWidget* list = nullptr;
  QLineEdit* name = nullptr;
  // Owns the connections and the key hook: deleting it cuts them.
  QObject* hooks = nullptr;
  bool filling = false;
  bool picking = false;  // the name field is given a name from the list

  // A name picked in the list goes into the name field as listed.
  void pick(const QString& picked) {
    picking = true;
    name->setText(picked);
    picking = false;
  }
};

WSCfileSelect::WSCfileSelect(WSCbase* parent, const char* instanceName) : WSCbaseDialog(parent, instanceName) {
  no_ = 0;
  updateButtons();

  defineProperty(
      "dirName", PT_TEXT,
      [this](const WSCvariant& v) {
        const std::string value = v.getString();
        // "C:" is the Windows drive the program starts in: the home folder here.
        const bool drive = value.size() >= 2 && (value[0] == 'C' || value[0] == 'c') && value[1] == ':';
        bool ok = false;
        std::string path = WPtoNativePath(value.c_str() + (drive ? 2 : 0), &ok);
        if (!ok) return;  // no Shift_JIS: names no folder
        if (drive) path = path.empty() ? WPhomeFolder() : WPhomeFolder() + "/" + path;
        if (path.empty()) return;
        setFolder(cleanAbsolute(fromNative(path), QDir::currentPath()));
      },
      [this] { return WSCvariant(WPfromNativePath(folder_.c_str(), nullptr)); });
  defineProperty(
      "fileName", PT_TEXT, [this](const WSCvariant& v) { setNameField(WPtoNativePath(v.getString(), nullptr)); },
      [this] { return WSCvariant(fileNameSjis()); });

  if (dialogWindow()) buildContent();
}

WSCfileSelect::~WSCfileSelect() {
  if (chooser_) delete chooser_->hooks;
  delete chooser_;
}

void WSCfileSelect::buildContent() {
  WSQdialog* w = dialogWindow();
  if (chooser_ || !w) return;
  auto* c = new Chooser;
  chooser_ = c;
  c->area = new QWidget(w);
  c->hooks = new QObject;

  auto* folderLabel = new QLabel(QString::fromUtf8("フォルダ："), c->area);
  c->folder = new QLineEdit(c->area);
  c->folder->setObjectName("folder");
  c->folder->setValidator(new RefuseUnconvertibleValidator(c->folder));
  c->list = new QListWidget(c->area);
  c->list->setObjectName("list");
  c->list->setSelectionMode(QAbstractItemView::SingleSelection);
  auto* nameLabel = new QLabel(QString::fromUtf8("ファイル名："), c->area);
  c->name = new QLineEdit(c->area);
  c->name->setObjectName("fileName");
  c->name->setValidator(new NameValidator(c->name, &c->picking));
  WSQpasteOneLine(c->name);
  folderLabel->setBuddy(c->folder);
  nameLabel->setBuddy(c->name);

  auto* grid = new QGridLayout(c->area);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(folderLabel, 0, 0);
  grid->addWidget(c->folder, 0, 1);
  grid->addWidget(c->list, 1, 0, 1, 2);
  grid->addWidget(nameLabel, 2, 0);
  grid->addWidget(c->name, 2, 1);
  grid->setRowStretch(1, 1);

  auto* enter = new EnterHook(c->hooks, [this](QObject* watched) {
    if (watched == chooser_->name) {
      acceptName();
    } else if (watched == chooser_->folder) {
      folderTyped();
    } else if (QListWidgetItem* item = chooser_->list->currentItem()) {
      openEntry(chooser_->list->row(item));
    }
  });
  c->name->installEventFilter(enter);
  c->folder->installEventFilter(enter);
  c->list->installEventFilter(enter);

  // A file chosen in the list is the name; what the user types acts alone.
  QObject::connect(c->list, &QListWidget::itemSelectionChanged, c->hooks, [this] {
    if (chooser_->filling) return;
    const auto selected = chooser_->list->selectedItems();
    if (!selected.isEmpty() && selected.first()->data(kKindRole).toInt() == kFile)
      chooser_->pick(selected.first()->text());
  });
  QObject::connect(c->list, &QListWidget::itemDoubleClicked, c->hooks,
                   [this](QListWidgetItem* item) { openEntry(chooser_->list->row(item)); });
  QObject::connect(c->name, &QLineEdit::textEdited, c->hooks, [this] { chooser_->list->clearSelection(); });

  QWidget::setTabOrder(c->folder, c->list);
  QWidget::setTabOrder(c->list, c->name);
  QWidget::setTabOrder(c->name, w->button(WSQdialog::Ok));

  c->name->setText(fromNative(pendingName_));
  c->folder->setText(fromNative(folder_));
  w->setContent(c->area);
}

void WSCfileSelect::setFolder(const std::string& folder) {
  folder_ = folder;
  if (chooser_) chooser_->folder->setText(fromNative(folder_));
}

void WSCfileSelect::showFolder(const std::string& folder) {
  setFolder(folder);
  listFolder();
}

void WSCfileSelect::listFolder() {
  if (!chooser_) return;
  QListWidget* list = chooser_->list;
  chooser_->filling = true;
  list->clear();
  const QString here = fromNative(folder_);
  QStyle* style = list->style();
  if (QDir::cleanPath(here) != QStringLiteral("/")) {
    auto* up = new QListWidgetItem(style->standardIcon(QStyle::SP_FileDialogToParent), QStringLiteral(".."), list);
    up->setData(kKindRole, kUp);
  }
  const QFileInfoList entries = QDir(here).entryInfoList(
      QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    const bool folder = entry.isDir();
    auto* item = new QListWidgetItem(style->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon), name, list);
    item->setData(kKindRole, folder ? kFolder : kFile);
    // A name the program cannot hold as Shift_JIS is shown but cannot be chosen.
    if (!convertible(name)) {
      item->setFlags(Qt::NoItemFlags);
      item->setToolTip(QString::fromUtf8("この名前は使用できません"));
    }
  }
  list->clearSelection();
  list->setCurrentRow(-1);
  chooser_->filling = false;
}

void WSCfileSelect::openEntry(int row) {
  QListWidgetItem* item = chooser_->list->item(row);
  if (!item || !(item->flags() & Qt::ItemIsEnabled)) return;
  const QString here = fromNative(folder_);
  switch (item->data(kKindRole).toInt()) {
    case kUp: showFolder(cleanAbsolute(QStringLiteral(".."), here)); break;
    case kFolder: showFolder(cleanAbsolute(item->text(), here)); break;
    default:
      chooser_->pick(item->text());
      finish(WSQdialog::Ok);
      break;
  }
}

void WSCfileSelect::acceptName() {
  QLineEdit* field = chooser_->name;
  const QString text = field->text();
  // The name of the file selected in the list, not edited since: that file,
  // whatever its name holds.
  const auto selected = chooser_->list->selectedItems();
  if (!selected.isEmpty() && selected.first()->data(kKindRole).toInt() == kFile && selected.first()->text() == text) {
    finish(WSQdialog::Ok);
    return;
  }
  // An empty field, or typed blanks alone, names nothing.
  if (isBlank(text)) {
    field->setFocus();
    return;
  }
  // Typed text, taken as typed: "/" separates folders, "~" is the home folder.
  const QString path = fromNative(WPexpandHome(toNative(text)));
  const std::string target = cleanAbsolute(path, fromNative(folder_));

  // A folder is opened, not chosen.
  if (isFolder(target)) {
    field->clear();
    showFolder(target);
    field->setFocus();
    return;
  }
  if (path.contains(QLatin1Char('/'))) {
    const QString full = fromNative(target);
    const int slash = full.lastIndexOf(QLatin1Char('/'));
    const QString name = full.mid(slash + 1);
    // "a/b/" names a folder, and no folder of that name exists.
    if (path.endsWith(QLatin1Char('/')) || name.isEmpty()) {
      QApplication::beep();
      field->setFocus();
      field->selectAll();
      return;
    }
    // The folder need not exist: the file then fails to open, and the
    // program says so.
    setFolder(toNative(slash == 0 ? QStringLiteral("/") : full.left(slash)));
    field->setText(name);
  }
  finish(WSQdialog::Ok);
}

void WSCfileSelect::folderTyped() {
  const QString text = fromNative(WPexpandHome(toNative(chooser_->folder->text())));
  const std::string target = cleanAbsolute(text, fromNative(folder_));
  if (!text.isEmpty() && isFolder(target)) {
    showFolder(target);
    chooser_->name->setFocus();
    return;
  }
  QApplication::beep();
  chooser_->folder->setText(fromNative(folder_));
  chooser_->folder->selectAll();
}

void WSCfileSelect::aboutToRun() {
  // Start in the folder shown last, or the nearest one that still exists.
  std::string folder = folder_.empty() ? toNative(QDir::currentPath()) : folder_;
  while (!isFolder(folder) && folder != "/") folder = cleanAbsolute(QStringLiteral(".."), fromNative(folder));
  if (!isFolder(folder)) folder = WPhomeFolder();
  showFolder(folder);
  chooser_->name->setFocus(Qt::ActiveWindowFocusReason);
  chooser_->name->selectAll();
}

void WSCfileSelect::okPressed() {
  if (!chooser_) return;
  const auto selected = chooser_->list->selectedItems();
  if (!selected.isEmpty() && selected.first()->data(kKindRole).toInt() != kFile) {
    openEntry(chooser_->list->row(selected.first()));
    return;
  }
  acceptName();
}

std::string WSCfileSelect::nameField() const {
  return chooser_ ? toNative(chooser_->name->text()) : pendingName_;
}

void WSCfileSelect::setNameField(const std::string& name) {
  QString text = fromNative(name);
  int end = static_cast<int>(text.size());
  WSQkeepOneLine(text, end);
  pendingName_ = toNative(text);
  if (chooser_) chooser_->name->setText(text);
}

std::string WSCfileSelect::fileNameSjis() const {
  return WPfromNativePath(nameField().c_str(), nullptr);
}

char* WSCfileSelect::getFileName() {
  const std::string name = fileNameSjis();
  const std::string& folder = folder_;
  if (folder.empty()) {
    path_ = name;
  } else {
    path_ = WPfromNativePath(folder.c_str(), nullptr);
    if (path_.empty() || path_.back() != '/') path_ += '/';
    path_ += name;
  }
  return &path_[0];
}
