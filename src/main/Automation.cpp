#include "main/Automation.h"

#include "helmkit/stall_clock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace automation {

namespace {

constexpr char kServerName[] = "automationServer";

QJsonObject geometryOf(const QRect& global)
{
    return {{"x", global.x()}, {"y", global.y()}, {"w", global.width()}, {"h", global.height()}};
}

QJsonObject geometryOf(const QWidget* widget)
{
    return geometryOf(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

// The first widget of that name among `scopes` and their descendants, visible ones first.
QWidget* findIn(const QList<QWidget*>& scopes, const QString& name, bool scopesCount)
{
    QWidget* hidden = nullptr;
    for (QWidget* scope : scopes) {
        QList<QWidget*> candidates = scope->findChildren<QWidget*>(name);
        if (scopesCount && scope->objectName() == name)
            candidates.prepend(scope);
        for (QWidget* widget : candidates) {
            if (widget->isVisible())
                return widget;
            if (!hidden)
                hidden = widget;
        }
    }
    return hidden;
}

// A path of object names ("lstHot/lblName"): each name is looked up below the widget
// the previous one found.
QWidget* findWidget(const QString& path)
{
    QWidget* found = nullptr;
    for (const QString& name : path.split('/')) {
        found = found ? findIn({found}, name, false) : findIn(QApplication::topLevelWidgets(), name, true);
        if (!found)
            return nullptr;
    }
    return found;
}

QString textOf(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        return box->currentText();
    if (auto* text = qobject_cast<const QTextEdit*>(widget))
        return text->toPlainText();
    return widget->property("text").toString();
}

// The part of the widget in sight, in global coordinates: inside every widget around
// it up to its window, less what the widgets stacked above it at each level cover (an
// import button floating over a grid's last row, a toast; not a translucent layer such
// as the busy overlay, under which it stays in sight). Of what is left, its largest
// rectangle: a widget with a piece covered is not shown whole.
QRect inSight(const QWidget* widget)
{
    QRegion shown(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    const QWidget* inner = widget;
    for (const QWidget* around = widget->parentWidget(); around && !inner->isWindow();
         inner = around, around = around->parentWidget()) {
        shown &= QRect(around->mapToGlobal(QPoint(0, 0)), around->size());
        // A parent's children are in their stacking order, the top one last.
        const QObjectList& children = around->children();
        for (qsizetype i = children.indexOf(const_cast<QWidget*>(inner)) + 1; i < children.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(children[i]);
            if (above && !above->isWindow() && above->isVisible()
                && !above->testAttribute(Qt::WA_TranslucentBackground))
                shown -= QRect(above->mapToGlobal(QPoint(0, 0)), above->size());
        }
    }
    QRect largest;
    for (const QRect& part : shown) {
        if (qint64(part.width()) * part.height() > qint64(largest.width()) * largest.height())
            largest = part;
    }
    return largest;
}

QJsonObject describe(const QWidget* widget)
{
    QJsonObject out = geometryOf(widget);
    out["shown"] = geometryOf(inSight(widget));
    out["found"] = true;
    out["visible"] = widget->isVisible();
    out["enabled"] = widget->isEnabled();
    out["text"] = textOf(widget);
    out["toolTip"] = widget->toolTip();
    if (auto* label = qobject_cast<const QLabel*>(widget)) {
        out["richText"] = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        out["checked"] = button->isChecked();
    if (auto* view = qobject_cast<const QAbstractItemView*>(widget))
        out["count"] = view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
    out["class"] = widget->metaObject()->className();
    out["window"] = widget->window()->objectName();
    return out;
}

QJsonObject windows()
{
    QJsonArray list;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        QJsonObject entry = geometryOf(top);
        entry["title"] = top->windowTitle();
        entry["objectName"] = top->objectName();
        entry["class"] = top->metaObject()->className();
        entry["active"] = top->isActiveWindow();
        entry["minimized"] = top->isMinimized();
        entry["maximized"] = top->isMaximized();
        entry["modal"] = top->isModal();
        entry["frame"] = geometryOf(top->frameGeometry());
        // What a message box in it asks (one opened over it is a window of its own).
        for (const QMessageBox* box : top->findChildren<QMessageBox*>()) {
            if (box->window() == top)
                entry["message"] = box->text();
        }
        list.append(entry);
    }
    return {{"windows", list}};
}

QJsonObject screen()
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return {{"found", false}};
    QJsonObject out = geometryOf(primary->availableGeometry());
    out["found"] = true;
    out["ratio"] = primary->devicePixelRatio();
    return out;
}

QSystemTrayIcon* trayIcon()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* icon = top->findChild<QSystemTrayIcon*>())
            return icon;
    }
    return nullptr;
}

// Picks the entry of that text from the icon's menu, from the event loop after the
// answer, as a click on it does.
QJsonObject pickTrayEntry(const QString& text)
{
    const QSystemTrayIcon* icon = trayIcon();
    const QMenu* menu = icon ? icon->contextMenu() : nullptr;
    for (QAction* action : menu ? menu->actions() : QList<QAction*>()) {
        if (action->text() == text) {
            QTimer::singleShot(0, action, &QAction::trigger);
            return {{"ok", true}};
        }
    }
    return {{"ok", false}};
}

QJsonObject tray()
{
    QSystemTrayIcon* icon = trayIcon();
    if (!icon)
        return {{"found", false}};
    QJsonObject out = geometryOf(icon->geometry());
    out["found"] = true;
    out["available"] = QSystemTrayIcon::isSystemTrayAvailable();
    out["visible"] = icon->isVisible();
    const QMenu* menu = icon->contextMenu();
    if (menu && menu->isVisible()) {
        QJsonArray entries;
        for (QAction* action : menu->actions()) {
            QJsonObject entry = geometryOf(menu->actionGeometry(action).translated(menu->mapToGlobal(QPoint(0, 0))));
            entry["text"] = action->text();
            entries.append(entry);
        }
        out["menu"] = entries;
    }
    return out;
}

// The widget keys go to: as the keyboard's, an open popup's focused widget (else the
// popup: a completer's list takes Enter before its field does); else the focused one,
// or that of an open modal dialog, as the dialog's will be once the window manager has
// given it the focus (one just opened may not have it yet, and the focused widget may
// then still be one of the window behind it).
QWidget* keyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    QWidget* target = QApplication::focusWidget();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && target != modal && !modal->isAncestorOf(target))
        target = modal->focusWidget() ? modal->focusWidget() : modal;
    return target;
}

QJsonObject focus()
{
    QWidget* focused = keyTarget();
    if (!focused)
        return {{"found", false}};
    QJsonObject out = describe(focused);
    out["objectName"] = focused->objectName();
    out["keyboardFocus"] = focused->property("keyboardFocus").toBool();
    return out;
}

// The enabled shortcut of the active window for that sequence, which the keyboard's
// keys would reach while no popup or dialog takes them.
QShortcut* windowShortcut(const QKeySequence& sequence)
{
    QWidget* window = QApplication::activeWindow();
    if (!window || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return nullptr;
    for (QShortcut* shortcut : window->findChildren<QShortcut*>()) {
        if (shortcut->isEnabled() && shortcut->keys().contains(sequence))
            return shortcut;
    }
    return nullptr;
}

QJsonObject sendKeys(const QString& text)
{
    const QKeySequence sequence(text, QKeySequence::PortableText);
    if (QShortcut* shortcut = sequence.isEmpty() ? nullptr : windowShortcut(sequence)) {
        QTimer::singleShot(0, shortcut, [shortcut] { emit shortcut->activated(); });
        return {{"ok", true}};
    }
    QWidget* target = keyTarget();
    if (!target)
        target = QApplication::activeWindow();
    if (sequence.isEmpty() || !target)
        return {{"ok", false}};
    const QKeyCombination key = sequence[0];
    // From the event loop after the answer, as a click: a key may end a dialog or the
    // program.
    QTimer::singleShot(0, target, [target, key] {
        QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
        QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers());
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    });
    return {{"ok", true}};
}

// A left click in the middle of a widget that is no button (a tile, a label): the press
// and release go where the mouse's would, and pass on to its parents if it ignores them.
void pressAndRelease(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    const QPointer<QWidget> alive(widget);
    QApplication::sendEvent(widget, &press); // may open a modal dialog and wait for it
    if (!alive)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// How long the GUI thread goes without running a timer due every 10 ms, less the
// time it waited for a processor meanwhile (helmkit::StallClock).
helmkit::StallClock& stallClock()
{
    static helmkit::StallClock clock;
    return clock;
}

void startStallWatch()
{
    auto* ticks = new QTimer(qApp);
    ticks->setTimerType(Qt::PreciseTimer);
    QObject::connect(ticks, &QTimer::timeout, ticks, [] { stallClock().tick(); });
    ticks->start(10);
}

QJsonObject takeLongestStall()
{
    const qint64 longest = stallClock().longest().count();
    stallClock().reset();
    return {{"longestMs", longest}};
}

QJsonObject answer(const QString& request)
{
    const QString command = request.section(' ', 0, 0);
    const QString argument = request.section(' ', 1);
    if (command == "windows")
        return windows();
    if (command == "tray")
        return argument.isEmpty() ? tray() : pickTrayEntry(argument);
    if (command == "screen")
        return screen();
    if (command == "stall")
        return takeLongestStall();
    if (command == "key")
        return sendKeys(argument);
    if (command == "focus")
        return focus();
    if (command == "quit") {
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        return {{"ok", true}};
    }
    if (command == "grab") {
        QScreen* screen = QGuiApplication::primaryScreen();
        return {{"ok", screen && screen->grabWindow(0).save(argument, "PNG")}};
    }
    const QString name = argument.section(' ', 0, 0);
    QWidget* widget = findWidget(name);
    if (!widget)
        return {{"found", false}};
    if (command == "widget")
        return describe(widget);
    if (command == "click") {
        if (!widget->isEnabled() || !widget->isVisible())
            return {{"ok", false}};
        // Later, from the event loop, as a user's click comes: a click may open a
        // modal dialog, whose wait must not hold up this answer.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            QTimer::singleShot(0, button, &QAbstractButton::click);
        else
            QTimer::singleShot(0, widget, [widget] { pressAndRelease(widget); });
        return {{"ok", true}};
    }
    if (command == "set") {
        if (auto* box = qobject_cast<QComboBox*>(widget)) {
            const int index = box->findText(argument.section(' ', 1));
            if (index < 0)
                return {{"ok", false}};
            // From the event loop as a user's pick, which may start a search that waits.
            QTimer::singleShot(0, box, [box, index] { box->setCurrentIndex(index); });
            return {{"ok", true}};
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            QAbstractItemModel* model = view->model();
            const QModelIndexList rows = model
                ? model->match(model->index(0, 0, view->rootIndex()), Qt::DisplayRole, argument.section(' ', 1), 1,
                               Qt::MatchExactly)
                : QModelIndexList();
            if (rows.isEmpty())
                return {{"ok", false}};
            QTimer::singleShot(0, view, [view, row = QPersistentModelIndex(rows.first())] {
                if (row.isValid())
                    view->setCurrentIndex(row);
            });
            return {{"ok", true}};
        }
        if (auto* text = qobject_cast<QTextEdit*>(widget)) {
            text->setFocus();
            text->selectAll();
            text->insertPlainText(argument.section(' ', 1)); // emits textChanged as typing does
            return {{"ok", true}};
        }
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (!edit)
            return {{"ok", false}};
        edit->setFocus();
        edit->selectAll();
        edit->insert(argument.section(' ', 1)); // emits textEdited and textChanged as typing does
        return {{"ok", true}};
    }
    return {{"error", "unknown request"}};
}

} // namespace

void listenIfRequested()
{
    const QString path = qEnvironmentVariable("ORVANE_TEST_AUTOMATION");
    if (path.isEmpty())
        return;
    auto* server = new QLocalServer(qApp);
    server->setObjectName(QString::fromLatin1(kServerName));
    QLocalServer::removeServer(path);
    if (!server->listen(path))
        return;
    startStallWatch();
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                while (socket->canReadLine()) {
                    const QString request = QString::fromUtf8(socket->readLine()).trimmed();
                    socket->write(QJsonDocument(answer(request)).toJson(QJsonDocument::Compact) + '\n');
                }
            });
        }
    });
}

void stopListening()
{
    delete qApp->findChild<QLocalServer*>(QString::fromLatin1(kServerName), Qt::FindDirectChildrenOnly);
}

} // namespace automation
