// Every dialog and widget of the toolkit, rendered in both themes with the English
// catalogues, keeps a contrast of at least 4.5:1 between each of its texts and the
// pixels right under that text, the open list of a drop-down and the selected and
// hovered rows of item views included; disabled controls are visibly dimmed,
// frameless windows have an edge, a drop-down's arrow sits in its field, the
// screenshot arrows stand out, the focus ring shows for the keyboard's focus only and
// message box icons are drawn to scale. Everything is measured on rendered pixels.
//
// With ORVANE_SCREENSHOT_DIR set, every rendered window is also saved there as PNG.

#include "modal.h"
#include "text_contrast.h"
#include "themed_test.h"

#include "support/wait.h"
#include "ui/basedialog/TitleBarCtrlWidget.h"
#include "ui/dialogs/AboutDialog.h"
#include "ui/dialogs/ContactUsDialog.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/MessageBox2.h"
#include "ui/dialogs/PictureDialog.h"
#include "ui/dialogs/QrDialog.h"
#include "ui/dialogs/TipDialog.h"
#include "ui/gameinfo/GameInfoDialog.h"
#include "ui/setting/CardStatus.h"
#include "ui/loading/LoadingWidget.h"
#include "ui/loading/LoadingWidget2.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"

#include <pixmill/ImageLoader.h>
#include <widgetkit/QProgressButton.h>
#include <widgetkit/QtCarousel.h>
#include <widgetkit/QtListWidget2.h>
#include <widgetkit/QtMarqueeLabel.h>
#include <widgetkit/QtPagination.h>
#include <widgetkit/QtToast.h>
#include <widgetkit/QtToolButtonRedDot.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHoverEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using textcontrast::TextSample;

namespace {

constexpr double kMinimumTextContrast = 4.5;

struct ThemeCase {
    const char* name;
    int theme;
};

const ThemeCase kThemes[] = {{"Light", 1}, {"Dark", 2}};

void PrintTo(const ThemeCase& theme, std::ostream* out)
{
    *out << theme.name;
}

void saveScreenshot(QWidget* window, const std::string& name)
{
    const QString folder = qEnvironmentVariable("ORVANE_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        textcontrast::render(window).save(QDir(folder).filePath(QString::fromStdString(name) + ".png"));
}

// Renders the window's texts and the extra ones one by one and expects each to
// stand out from its background.
void expectReadable(QWidget* window, const std::string& shot, std::vector<TextSample> extra = {})
{
    QApplication::processEvents();
    saveScreenshot(window, shot);
    std::vector<TextSample> samples = textcontrast::textsOf(window);
    for (TextSample& sample : extra)
        samples.push_back(std::move(sample));
    ASSERT_FALSE(samples.empty()) << "no text found";
    for (const TextSample& sample : samples) {
        const double ratio = textcontrast::measure(window, sample);
        EXPECT_GE(ratio, kMinimumTextContrast) << sample.what.toStdString();
    }
}

// Shows a dialog that the test owns, checks it and closes it.
void checkShown(QWidget* dialog, const std::string& shot, std::vector<TextSample> extra = {})
{
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    expectReadable(dialog, shot, std::move(extra));
    dialog->close();
}

// Checks the modal dialog that the next exec() shows, then closes it.
void checkModal(const std::string& shot)
{
    onModal([shot](QWidget* dialog) {
        expectReadable(dialog, shot);
        dialog->close();
    });
}

// A top-level page in the window background, laid out top to bottom.
std::unique_ptr<QWidget> page(QSize size)
{
    auto host = std::make_unique<QWidget>();
    host->resize(size);
    new QVBoxLayout(host.get());
    return host;
}

// The mouse over that row of the view, as a hover event tells it.
void hoverRow(QAbstractItemView* view, int row)
{
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QHoverEvent hover(QEvent::HoverMove, at, view->viewport()->mapToGlobal(at), QPoint(-1, -1));
    QApplication::sendEvent(view->viewport(), &hover);
    view->viewport()->update();
}

struct LookCase {
    const char* name;
    std::function<void(const std::string& shot)> check;
};

void PrintTo(const LookCase& look, std::ostream* out)
{
    *out << look.name;
}

const LookCase kLooks[] = {
    {"MessageBox", [](const std::string& shot) {
         checkModal(shot);
         MessageBox2::exec(nullptr, QStringLiteral("Delete game"), QStringLiteral("Delete the game and its files?"),
                           QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
     }},
    {"InputText", [](const std::string& shot) {
         checkModal(shot);
         InputDialog::getText(nullptr, QStringLiteral("Rename"), QStringLiteral("New name:"), QLineEdit::Normal,
                              QStringLiteral("Contra"));
     }},
    {"InputList", [](const std::string& shot) {
         InputDialog dialog(QStringLiteral("Choose"), nullptr);
         dialog.setText(QStringLiteral("Pick an emulator:"));
         dialog.setItems({QStringLiteral("FCEUX"), QStringLiteral("MAME Plus"), QStringLiteral("DeSmuME")});
         checkShown(&dialog, shot);
     }},
    {"TipDialog", [](const std::string& shot) {
         TipDialog dialog(nullptr, QStringLiteral("The module is installed in the background."));
         checkShown(&dialog, shot);
     }},
    {"AboutDialog", [](const std::string& shot) {
         AboutDialog dialog(nullptr);
         checkShown(&dialog, shot);
     }},
    {"ContactDialog", [](const std::string& shot) {
         ContactUsDialog dialog({"help@example.com", "12345", "67890", "https://example.com"}, nullptr);
         checkShown(&dialog, shot);
     }},
    {"QrDialog", [](const std::string& shot) {
         ImageLoader::init();
         QrDialog dialog(nullptr);
         checkShown(&dialog, shot);
     }},
    {"PictureDialog", [](const std::string& shot) {
         QPixmap picture(300, 200);
         picture.fill(Qt::darkCyan);
         PictureDialog dialog(QStringLiteral("Screenshots"), {BannerItem{picture, {}, {}, {}}}, 0, nullptr);
         checkShown(&dialog, shot);
     }},
    {"Loading", [](const std::string& shot) {
         auto host = page({400, 300});
         auto* target = new QWidget(host.get());
         host->layout()->addWidget(target);
         auto* placeholder = new LoadingWidget(target, host.get());
         host->show();
         // The GUI thread waits inside the placeholder while the loader runs: the
         // check runs from a timer there, then lets the loader finish.
         std::promise<void> gate;
         std::shared_future<void> open = gate.get_future().share();
         bool checked = false;
         placeholder->showLoading([open] { open.wait(); return std::pair{200, QString()}; });
         QTimer::singleShot(50, host.get(), [&] {
             expectReadable(host.get(), shot);
             checked = true;
             gate.set_value();
         });
         ASSERT_TRUE(testsupport::waitFor([&] { return checked; }));
     }},
    {"LoadingFailed", [](const std::string& shot) {
         auto host = page({400, 300});
         auto* target = new QWidget(host.get());
         host->layout()->addWidget(target);
         auto* placeholder = new LoadingWidget(target, host.get());
         host->show();
         placeholder->showLoading([] { return std::pair{500, QStringLiteral("The list could not be loaded")}; });
         auto* stack = placeholder->findChild<QStackedWidget*>(QStringLiteral("stack"));
         ASSERT_TRUE(testsupport::waitFor([&] { return stack->currentWidget()->objectName() == "wigTimeout"; }));
         expectReadable(host.get(), shot);
     }},
    {"BusyOverlay", [](const std::string& shot) {
         auto host = page({400, 300});
         host->layout()->addWidget(new QLabel(QStringLiteral("Games"), host.get()));
         host->show();
         const auto overlay = LoadingWidget2::show(host.get(), QStringLiteral("Importing games"));
         expectReadable(host.get(), shot);
     }},
    {"CardStatus", [](const std::string& shot) {
         auto host = page({300, 160});
         for (CardStatus status : {CardStatus::Installed, CardStatus::NotInstalled, CardStatus::Installing}) {
             auto* label = new QLabel(host.get());
             host->layout()->addWidget(label);
             showCardStatus(label, status);
         }
         host->show();
         expectReadable(host.get(), shot);
     }},
    {"WidgetKit", [](const std::string& shot) {
         auto host = page({520, 480});
         auto* pager = new QtPagination(host.get());
         pager->setTotal(200);
         pager->setCurrentPage(5);
         auto* badge = new QtToolButtonRedDot(host.get());
         badge->setText(QStringLiteral("Downloads"));
         badge->setAutoRaise(false);
         badge->setFixedSize(140, 40);
         badge->count = 5;
         auto* marquee = new QtMarqueeLabel(host.get());
         marquee->setText(QStringLiteral("Now playing: Contra"));
         auto* list = new QtListWidget2(host.get());
         list->addItems({QStringLiteral("Arcade"), QStringLiteral("Famicom"), QStringLiteral("Mega Drive")});
         list->setCurrentRow(1);
         auto* progress = new QProgressButton(host.get());
         progress->setText(QStringLiteral("Download"));
         auto* downloading = new QProgressButton(host.get());
         downloading->setText(QStringLiteral("Downloading 50%"));
         downloading->setProgress(50);
         auto* box = new QCheckBox(QStringLiteral("Start with the system"), host.get());
         box->setChecked(true);
         auto* edit = new QLineEdit(host.get());
         edit->setPlaceholderText(QStringLiteral("Search games"));
         for (QWidget* widget : std::initializer_list<QWidget*>{pager, badge, marquee, list, progress, downloading, box, edit})
             host->layout()->addWidget(widget);
         host->show();
         hoverRow(list, 2);
         QApplication::processEvents(); // the progress reaches the paint one turn later
         // The badge's digits against the badge: hidden by painting them in its own colour.
         const QColor digits = badge->textColor;
         const QPoint at = badge->mapTo(host.get(), QPoint(0, 0));
         // The label of the half-filled button over each fill on its own.
         const QRect bar(downloading->mapTo(host.get(), QPoint(0, 0)), downloading->size());
         const QRect filledHalf = bar.adjusted(0, 0, -bar.width() / 2 - 2, 0);
         const QRect emptyHalf = bar.adjusted(bar.width() / 2 + 2, 0, 0, 0);
         auto hideLabel = [downloading] { downloading->setText(QString()); };
         auto showLabel = [downloading] { downloading->setText(QStringLiteral("Downloading 50%")); };
         expectReadable(host.get(), shot,
                        {{"badge count", QRect(at, badge->size()),
                          [badge] { badge->textColor = badge->dotColor; badge->update(); },
                          [badge, digits] { badge->textColor = digits; badge->update(); }},
                         {"progress label over the fill", filledHalf, hideLabel, showLabel},
                         {"progress label beside the fill", emptyHalf, hideLabel, showLabel}});
     }},
    {"ComboBoxPopup", [](const std::string& shot) {
         auto host = page({360, 120});
         auto* box = new QComboBox(host.get());
         box->addItems({QStringLiteral("All"), QStringLiteral("Arcade"), QStringLiteral("Famicom"),
                        QStringLiteral("Mega Drive")});
         host->layout()->addWidget(box);
         host->show();
         expectReadable(host.get(), shot);
         // The current entry is marked in the open list, and so is the one under the mouse.
         box->showPopup();
         QWidget* popup = box->view()->window();
         ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
         expectReadable(popup, shot + "-Open");
         box->view()->setCurrentIndex(box->model()->index(2, 0));
         expectReadable(popup, shot + "-Hovered");
         box->hidePopup();
     }},
    {"Toasts", [](const std::string& shot) {
         auto host = page({520, 300});
         host->show();
         std::vector<TextSample> toasts;
         const char* const texts[] = {"Copied", "Game installed", "Disk almost full", "Download failed"};
         for (int type = QtToast::Info; type <= QtToast::Error; ++type) {
             auto* toast = new QtToast(QString::fromLatin1(texts[type]), type, OvUtil::config->Theme, host.get());
             // The same toast without its text, laid over it while the text is hidden.
             auto* blank = new QtToast(QString(), type, OvUtil::config->Theme, host.get());
             toast->move(20, 10 + 70 * type);
             toast->show();
             blank->setGeometry(toast->geometry());
             toasts.push_back({QString::fromLatin1(texts[type]), toast->geometry(),
                               [blank] { blank->show(); blank->raise(); }, [blank] { blank->hide(); }});
         }
         expectReadable(host.get(), shot, std::move(toasts));
     }},
};

class TextContrast : public ThemedTest,
                     public ::testing::WithParamInterface<std::tuple<ThemeCase, LookCase>> {};

TEST_P(TextContrast, EveryTextStandsOutFromItsBackground)
{
    const auto& [theme, look] = GetParam();
    applyTheme(theme.theme);
    look.check(std::string(theme.name) + "-" + look.name);
}

INSTANTIATE_TEST_SUITE_P(Toolkit, TextContrast, ::testing::Combine(::testing::ValuesIn(kThemes), ::testing::ValuesIn(kLooks)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

class ThemeStates : public ThemedTest, public ::testing::WithParamInterface<ThemeCase> {};

// Each control twice, enabled and disabled; the disabled one's text must lose at
// least half of its contrast, yet stay visible.
TEST_P(ThemeStates, DisabledControlsAreVisiblyDimmed)
{
    applyTheme(GetParam().theme);
    auto host = page({360, 420});
    std::vector<std::pair<QWidget*, QWidget*>> pairs;
    auto add = [&](auto make) {
        QWidget* enabled = make();
        QWidget* disabled = make();
        disabled->setEnabled(false);
        host->layout()->addWidget(enabled);
        host->layout()->addWidget(disabled);
        pairs.emplace_back(enabled, disabled);
    };
    add([&] { return new QPushButton(QStringLiteral("Install"), host.get()); });
    add([&] { return new QLabel(QStringLiteral("Installed games"), host.get()); });
    add([&] { return new QCheckBox(QStringLiteral("Start minimised"), host.get()); });
    add([&] { return new QLineEdit(QStringLiteral("Contra"), host.get()); });
    add([&] {
        auto* button = new QToolButton(host.get());
        button->setText(QStringLiteral("Settings"));
        return button;
    });
    host->show();
    QApplication::processEvents();
    saveScreenshot(host.get(), std::string(GetParam().name) + "-Disabled");

    const std::vector<TextSample> samples = textcontrast::textsOf(host.get());
    auto contrastOf = [&](QWidget* widget) {
        for (const TextSample& sample : samples) {
            if (sample.area == QRect(widget->mapTo(host.get(), QPoint(0, 0)), widget->size()))
                return textcontrast::measure(host.get(), sample);
        }
        return 0.0;
    };
    for (const auto& [enabled, disabled] : pairs) {
        const double on = contrastOf(enabled);
        const double off = contrastOf(disabled);
        EXPECT_GE(on, kMinimumTextContrast) << enabled->metaObject()->className();
        EXPECT_LE(off, on / 2) << disabled->metaObject()->className();
        EXPECT_GE(off, 1.5) << disabled->metaObject()->className();
    }
}

// Window managers draw nothing around an undecorated window: its own edge must
// stand out from the background inside it on all four sides.
TEST_P(ThemeStates, FramelessDialogsHaveAVisibleEdge)
{
    applyTheme(GetParam().theme);
    TipDialog dialog(nullptr, QStringLiteral("Edge"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QImage image = textcontrast::render(&dialog);
    const int w = image.width();
    const int h = image.height();
    const std::pair<QPoint, QPoint> sides[] = {
        {{0, h / 2}, {3, h / 2}}, {{w - 1, h / 2}, {w - 4, h / 2}},
        {{w / 2, h - 1}, {w / 2, h - 4}}, {{4, 0}, {4, 3}},
    };
    for (const auto& [edge, inside] : sides)
        EXPECT_GE(textcontrast::contrast(image.pixel(edge), image.pixel(inside)), 1.4) << edge.x() << "," << edge.y();
}

// A closed drop-down list is one rounded field with an arrow at its right end: no
// button of its own drawn over the field.
TEST_P(ThemeStates, ComboBoxArrowSitsInTheField)
{
    applyTheme(GetParam().theme);
    auto host = page({300, 80});
    auto* box = new QComboBox(host.get());
    box->addItem(QStringLiteral("All"));
    box->setFixedSize(240, 32);
    host->layout()->addWidget(box);
    host->show();
    QApplication::processEvents();
    saveScreenshot(host.get(), std::string(GetParam().name) + "-ComboBox");
    const QImage image = textcontrast::render(host.get());
    const QRect field(box->mapTo(host.get(), QPoint(0, 0)), box->size());
    const QRgb fill = image.pixel(field.center().x(), field.top() + 4);
    // The right end's bands above and below the arrow, inside the field's border (two
    // pixels wide while the field has the keyboard focus).
    for (int x = field.right() - 24; x < field.right() - 1; ++x) {
        for (int y : {field.top() + 4, field.bottom() - 4}) {
            EXPECT_LT(textcontrast::contrast(image.pixel(x, y), fill), 1.1) << x - field.left() << "," << y - field.top();
        }
    }
}

// The screenshot arrows of the game information dialog lie beside the pictures, on
// the dialog's background: each chevron must stand out from its circle.
TEST_P(ThemeStates, ScreenshotArrowsStandOutBesideThePictures)
{
    applyTheme(GetParam().theme);
    ImageLoader::init();
    GameInfoDialog dialog(apifox::Game{}, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    saveScreenshot(&dialog, std::string(GetParam().name) + "-GameInfo");
    const QImage image = textcontrast::render(&dialog);
    const auto* strip = dialog.findChild<QtCarousel*>("wigBanner");
    // Squares of 36 px, 18 px in from either side, in the middle of the slide area,
    // which leaves 16 px at the bottom to the indicators.
    const QPoint origin = strip->mapTo(&dialog, QPoint(0, 0));
    const int top = (strip->height() - 16 - 36) / 2;
    for (int left : {18, strip->width() - 54}) {
        const QRect square(origin + QPoint(left, top), QSize(36, 36));
        QRgb lightest = image.pixel(square.center());
        QRgb darkest = lightest;
        for (int y = square.top(); y <= square.bottom(); ++y) {
            for (int x = square.left(); x <= square.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qGray(pixel) > qGray(lightest))
                    lightest = pixel;
                if (qGray(pixel) < qGray(darkest))
                    darkest = pixel;
            }
        }
        EXPECT_GE(textcontrast::contrast(lightest, darkest), 3.0) << "arrow at " << left;
    }
}

// The keyboard's place is seen on every kind of control that takes it: push buttons,
// the default one too, the search page's drop-down lists, the title bar's icon-only
// buttons, a dialog's close button, check boxes with a text and without (a download
// row's tick), radio buttons, and a list of rows, which takes the focus when the row it
// was on goes. Each shows a ring that stands out (3:1) from what the control shows
// without the focus.
TEST_P(ThemeStates, KeyboardFocusIsSeenOnEveryControl)
{
    applyTheme(GetParam().theme);
    QDialog host;
    host.resize(360, 520);
    auto* layout = new QVBoxLayout(&host);
    auto* plain = new QPushButton(QStringLiteral("Reset"), &host);
    auto* preferred = new QPushButton(QStringLiteral("Download"), &host);
    preferred->setDefault(true);
    auto* box = new QComboBox(&host);
    box->addItem(QStringLiteral("All"));
    box->setFixedSize(150, 32);
    auto* startup = new QCheckBox(QStringLiteral("Start with the system"), &host);
    auto* tick = new QCheckBox(&host);
    tick->setChecked(true);
    auto* tray = new QRadioButton(QStringLiteral("Minimise to the tray"), &host);
    tray->setChecked(true);
    auto* rows = new QListWidget(&host);
    rows->addItems({QStringLiteral("Contra"), QStringLiteral("Tetris")});
    rows->setFixedHeight(80);
    auto* titleBar = new QWidget(&host);
    titleBar->setObjectName(QStringLiteral("wigTitleBar"));
    auto* titleLayout = new QHBoxLayout(titleBar);
    auto* search = new QToolButton(titleBar);
    search->setIcon(QIcon(QStringLiteral(":/icon/ic_search.svg")));
    search->setFixedSize(40, 40);
    auto* strip = new TitleBarCtrlWidget(titleBar);
    titleLayout->addWidget(search);
    titleLayout->addWidget(strip);
    for (QWidget* w : std::initializer_list<QWidget*>{plain, preferred, box, startup, tick, tray, rows, titleBar})
        layout->addWidget(w);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    const std::pair<const char*, QWidget*> controls[] = {{"push button", plain},
                                                         {"default push button", preferred},
                                                         {"drop-down list", box},
                                                         {"check box", startup},
                                                         {"tick", tick},
                                                         {"radio button", tray},
                                                         {"list of rows", rows},
                                                         {"title bar button", search},
                                                         {"close button", strip->closeButton()}};
    for (const auto& [name, control] : controls) {
        SCOPED_TRACE(name);
        // As the window shows it, over the window's background.
        const QRect area(control->mapTo(&host, QPoint(0, 0)), control->size());
        host.setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        const QImage without = host.grab(area).toImage();
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus());
        const QImage with = host.grab(area).toImage();
        saveScreenshot(&host, std::string(GetParam().name) + "-Focus-" + name);
        ASSERT_EQ(with.size(), without.size());
        int changed = 0;
        for (int y = 0; y < with.height(); ++y) {
            for (int x = 0; x < with.width(); ++x)
                changed += textcontrast::contrast(with.pixel(x, y), without.pixel(x, y)) >= 3.0;
        }
        EXPECT_GE(changed, with.width() + with.height()) << "pixels that show the focus";
    }
}

// The focus a window gives its first control when it opens, the one a dialog gives the
// control it chose before it shows (as a message box does its default button), and the
// one a click gives show no ring: the window looks as it does with the focus nowhere.
TEST_P(ThemeStates, FocusNotFromTheKeyboardShowsNoRing)
{
    applyTheme(GetParam().theme);
    for (const bool chosenBeforeShown : {false, true}) {
        SCOPED_TRACE(chosenBeforeShown ? "focus chosen before the dialog shows" : "focus given when it opens");
        QDialog host;
        host.resize(240, 160);
        auto* layout = new QVBoxLayout(&host);
        auto* first = new QPushButton(QStringLiteral("Home"), &host);
        auto* second = new QToolButton(&host);
        second->setText(QStringLiteral("Search"));
        second->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(first);
        layout->addWidget(second);
        if (chosenBeforeShown)
            first->setFocus(Qt::OtherFocusReason);
        host.show();
        QApplication::setActiveWindow(&host);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        ASSERT_TRUE(first->hasFocus()) << "the window gave no focus when it opened";
        const auto shown = [&host] {
            QApplication::processEvents();
            return host.grab().toImage();
        };
        const QImage opened = shown();
        saveScreenshot(&host, std::string(GetParam().name) + "-Focus-opened");
        QTest::mouseClick(second, Qt::LeftButton);
        ASSERT_TRUE(second->hasFocus());
        const QImage clicked = shown();
        host.setFocus(Qt::OtherFocusReason);
        const QImage none = shown();
        EXPECT_TRUE(opened == none) << "a ring on the control the window focused by itself";
        EXPECT_TRUE(clicked == none) << "a ring on the control clicked";
    }
}

// A message box of each kind shows an icon drawn to scale: rendered at twice the size,
// as on a screen at scale 2, it has every pixel of that size, not a small bitmap
// stretched (or left small) to fill it.
TEST_P(ThemeStates, MessageBoxIconsAreSharpAtEveryScale)
{
    applyTheme(GetParam().theme);
    const std::pair<QMessageBox::Icon, const char*> kinds[] = {{QMessageBox::Warning, "warning"},
                                                               {QMessageBox::Critical, "critical"},
                                                               {QMessageBox::Information, "information"},
                                                               {QMessageBox::Question, "question"}};
    for (const auto& [kind, name] : kinds) {
        SCOPED_TRACE(name);
        QIcon shown;
        QPixmap drawn;
        onModal([&](QWidget* modal) {
            auto* box = modal->findChild<QMessageBox*>();
            ASSERT_NE(box, nullptr);
            drawn = box->iconPixmap();
            const QStyle::StandardPixmap standard[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                       QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion};
            shown = box->style()->standardIcon(standard[kind - QMessageBox::Information], nullptr, box);
            saveScreenshot(modal, std::string(GetParam().name) + "-MessageBox-" + name);
            box->button(QMessageBox::Ok)->click();
        });
        MessageBox2::exec(nullptr, QStringLiteral("标题"), QStringLiteral("内容"), kind, QMessageBox::Ok,
                          QMessageBox::NoButton);
        EXPECT_FALSE(drawn.isNull()) << "no icon shown";
        const int side = drawn.deviceIndependentSize().toSize().width();
        EXPECT_EQ(shown.pixmap(QSize(side, side), 2.0).width(), 2 * side) << "the icon at scale 2";
        EXPECT_EQ(shown.actualSize(QSize(4 * side, 4 * side)).width(), 4 * side)
            << "the icon's source is not drawn to scale";
    }
}

INSTANTIATE_TEST_SUITE_P(Toolkit, ThemeStates, ::testing::ValuesIn(kThemes),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
