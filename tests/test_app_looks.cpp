// The main window's looks under the desktop's theme: whatever palette the
// desktop gives the application, every text in the window keeps its contrast
// against what it is drawn on, and the window keeps its own colours; the
// dialogs follow the theme as a whole.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <algorithm>
#include <map>
#include <sstream>
#include <vector>

#include "apphelpers.h"

namespace apptest {
namespace {

enum class Theme { Default, Dark, HighContrast };

// The application palette a desktop of that theme gives, set before the window is built.
void applyTheme(Theme theme) {
  if (theme == Theme::Default) return;
  QPalette p;
  auto all = [&p](QPalette::ColorRole role, const QColor& c) { p.setColor(role, c); };
  if (theme == Theme::Dark) {  // as Adwaita's dark variant
    all(QPalette::Window, QColor(0x35, 0x35, 0x35));
    all(QPalette::Button, QColor(0x35, 0x35, 0x35));
    all(QPalette::Base, QColor(0x2d, 0x2d, 0x2d));
    all(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
    all(QPalette::WindowText, QColor(0xee, 0xee, 0xec));
    all(QPalette::ButtonText, QColor(0xee, 0xee, 0xec));
    all(QPalette::Text, QColor(0xee, 0xee, 0xec));
    all(QPalette::Light, QColor(0x50, 0x50, 0x50));
    all(QPalette::Midlight, QColor(0x42, 0x42, 0x42));
    all(QPalette::Mid, QColor(0x2a, 0x2a, 0x2a));
    all(QPalette::Dark, QColor(0x1b, 0x1b, 0x1b));
    all(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
    all(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    all(QPalette::HighlightedText, Qt::white);
  } else {  // white on black
    for (auto role : {QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase, QPalette::Dark,
                      QPalette::Shadow, QPalette::Mid})
      all(role, Qt::black);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::Light,
                      QPalette::Midlight, QPalette::HighlightedText})
      all(role, Qt::white);
    all(QPalette::Highlight, QColor(0x00, 0x00, 0xff));
  }
  QApplication::setPalette(p);
}

std::ostream& operator<<(std::ostream& os, Theme t) {
  static const char* const names[] = {"Default", "Dark", "HighContrast"};
  return os << names[static_cast<int>(t)];
}

// What a region of a grabbed image shows: per row the commonest colour is the
// background; pixels that stand out from it on the side of the strongest one
// (darker, or lighter) are the text's ink, and an engraved text's light copy
// is not. The text's contrast is the one that a quarter of its ink reaches
// (the cores of the strokes, not their smoothed edges), each pixel measured
// against its own row's background.
struct Reading {
  int ink = 0;
  double contrast = 1.0;
  QColor background;  // the commonest colour of the whole region
};

Reading read(const QImage& image, const QRect& region) {
  struct Ink {
    double contrast;
    bool darker;
  };
  std::vector<Ink> inks;
  std::map<QRgb, int> whole;
  const QRect area = region.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y) {
    std::map<QRgb, int> row;
    for (int x = area.left(); x <= area.right(); ++x) ++row[image.pixel(x, y)];
    const QRgb back = std::max_element(row.begin(), row.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    for (const auto& [rgb, count] : row) {
      whole[rgb] += count;
      const double c = WSQcontrast(QColor(rgb), QColor(back));
      if (c >= 1.3) inks.insert(inks.end(), count, Ink{c, qGray(rgb) < qGray(back)});
    }
  }
  Reading r;
  if (!whole.empty())
    r.background =
        QColor(std::max_element(whole.begin(), whole.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
  if (inks.empty()) return r;
  std::sort(inks.begin(), inks.end(), [](const Ink& a, const Ink& b) { return a.contrast > b.contrast; });
  const bool darker = inks.front().darker;
  std::vector<double> side;
  for (const Ink& i : inks)
    if (i.darker == darker) side.push_back(i.contrast);
  r.ink = static_cast<int>(side.size());
  r.contrast = side[side.size() / 4];
  return r;
}

// Where a widget lies in its window, less an inset for frames.
QRect placeIn(QWidget* window, QWidget* w, int inset = 0) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size()).adjusted(inset, inset, -inset, -inset);
}

class AppLooks : public ::testing::TestWithParam<Theme> {
 protected:
  void SetUp() override {
    startToolkit();
    applyTheme(GetParam());
    startProgram();
    win_ = WSQwidget(newwin000);
  }

  // Each text checked: enough ink to be a text, and its contrast.
  void expectReadable(const QImage& image, const char* what, const QRect& region) {
    const Reading r = read(image, region);
    EXPECT_GE(r.ink, 10) << what << ": no text found";
    EXPECT_GE(r.contrast, kWSQminContrast) << what << " on " << r.background.name().toStdString();
  }

  QWidget* win_ = nullptr;
};

TEST_P(AppLooks, EveryTextInTheWindowKeepsItsContrast) {
  // At start: the captions engraved, the replace button greyed.
  QImage image = win_->grab().toImage();
  expectReadable(image, "file menu title", placeIn(win_, WSQwidget(newpull_000)));
  expectReadable(image, "help menu title", placeIn(win_, WSQwidget(newpull_001)));
  expectReadable(image, "label above the editor", placeIn(win_, WSQwidget(newvlab_001)));
  expectReadable(image, "engraved captions", placeIn(win_, WSQwidget(newvlab_000)));

  typeIntoEditor("Sample text");
  typeIntoField(newvifi_000, "find");
  typeIntoField(newvifi_001, "put");
  QCoreApplication::processEvents();
  image = win_->grab().toImage();
  expectReadable(image, "captions", placeIn(win_, WSQwidget(newvlab_000)));
  expectReadable(image, "editor text", placeIn(win_, editorView()->viewport()));
  expectReadable(image, "search string", placeIn(win_, fieldEdit(newvifi_000)));
  expectReadable(image, "replacement string", placeIn(win_, fieldEdit(newvifi_001)));
  expectReadable(image, "replace button", placeIn(win_, WSQwidget(newvbtn_000), 3));
}

// The replace button shows at a glance whether it can be pressed: greyed, its
// caption is plainly fainter than live, yet legible; in the window's own
// colours and in dark ones. (On dark colours the live caption is drawn at
// just the least readable contrast, which its smoothed edges bring below that
// in this reading; there it must stand plainly above the greyed one.)
TEST_P(AppLooks, TheGreyedButtonIsPlainlyFainterThanTheLiveOne) {
  const struct {
    const char* what;
    const char *back, *top, *bottom;  // the button's colours; none: as built
    double live;                      // the least contrast of the live caption
  } rows[] = {
      {"own colours", nullptr, nullptr, nullptr, kWSQminContrast},
      {"dark colours", "#2d2d2d", "#3c3c3c", "#1e1e1e", 3.5},
  };
  const QRect caption = placeIn(win_, WSQwidget(newvbtn_000), 3);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.back) {
      newvbtn_000->setPropertyV(_WSNbackColor(), row.back);
      newvbtn_000->setPropertyV(_WSNtopShadowColor(), row.top);
      newvbtn_000->setPropertyV(_WSNbottomShadowColor(), row.bottom);
    }
    newvbtn_000->setPropertyV(_WSNdet(), static_cast<unsigned char>(0));
    QCoreApplication::processEvents();
    const Reading greyed = read(win_->grab().toImage(), caption);
    newvbtn_000->setPropertyV(_WSNdet(), static_cast<unsigned char>(1));
    QCoreApplication::processEvents();
    const Reading live = read(win_->grab().toImage(), caption);

    EXPECT_GE(greyed.ink, 10);
    EXPECT_GE(greyed.contrast, 2.4) << "greyed on " << greyed.background.name().toStdString();
    EXPECT_LE(greyed.contrast, 3.1) << "greyed on " << greyed.background.name().toStdString();
    EXPECT_GE(live.ink, 10);
    EXPECT_GE(live.contrast, row.live) << "live on " << live.background.name().toStdString();
  }
}

// The window has one palette, its own: a theme's colours show nowhere in it.
TEST_P(AppLooks, TheWindowKeepsItsOwnColours) {
  typeIntoEditor("x");
  QCoreApplication::processEvents();
  const QImage image = win_->grab().toImage();
  const QPalette& own = WSQprogramPalette();
  const struct {
    const char* what;
    QRect region;
    QColor colour;
  } rows[] = {
      {"label above the editor", placeIn(win_, WSQwidget(newvlab_001)), own.color(QPalette::Button)},
      {"captions", placeIn(win_, WSQwidget(newvlab_000)), own.color(QPalette::Button)},
      {"editor", placeIn(win_, editorView()->viewport()), own.color(QPalette::Base)},
      {"search field", placeIn(win_, fieldEdit(newvifi_000)), own.color(QPalette::Base)},
      {"menu bar", placeIn(win_, WSQwidget(newmenu_000)), QColor(0xc8, 0xc8, 0xc8)},
  };
  for (const auto& r : rows) EXPECT_EQ(read(image, r.region).background.name(), r.colour.name()) << r.what;
}

// The dialogs follow the theme as a whole: their text areas take the theme's
// face colour, with the theme's text on it.
TEST_P(AppLooks, DialogsFollowTheThemeWhole) {
  const QPalette theme = QApplication::palette();
  newtext_001->setPropertyV(_WSNlabelString(), "How to use it");
  const struct {
    const char* what;
    QWidget* widget;
  } rows[] = {
      {"usage text", editorView(newtext_001)->viewport()},
      {"version text", WSQwidget(newvlab_002)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const QImage image = r.widget->grab().toImage();
      const Reading reading = read(image, image.rect());
    EXPECT_EQ(reading.background.name(), theme.color(QPalette::Button).name());
    EXPECT_GE(reading.ink, 10);
    EXPECT_GE(reading.contrast, kWSQminContrast);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, AppLooks, ::testing::Values(Theme::Default, Theme::Dark, Theme::HighContrast),
                         [](const auto& info) {
                           std::ostringstream name;
                           name << info.param;
                           return name.str();
                         });

}  // namespace
}  // namespace apptest
