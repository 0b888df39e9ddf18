#include "ui/gameitem/AbstractItem.h"

#include "db/Game.h"
#include "ui/common/GameFlow.h"
#include "ui/common/ProgressButton.h"
#include "ui/common/SignalMgr.h"
#include "ui/gameitem/QtFcLabel.h"
#include "utils/AppUtil2.h"
#include "utils/DownloadTypes.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"

#include <widgetkit/BoundedText.h>
#include <widgetkit/KeyboardFocus.h>
#include <widgetkit/PlainToolTip.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

AbstractItem::AbstractItem(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    if (OvUtil::signalMgr) {
        connect(OvUtil::signalMgr, &SignalMgr::gameRemoved, this, &AbstractItem::onGameRemoved);
        connect(OvUtil::signalMgr, &SignalMgr::gameRenamed, this, &AbstractItem::onGameRenamed);
    }
}

AbstractItem::~AbstractItem() = default;

void AbstractItem::setProgressButton(ProgressButton* progressButton)
{
    if (button)
        disconnect(button, nullptr, this, nullptr);
    button = progressButton;
    button->setMouseTracking(true);
    connect(button, &QPushButton::clicked, this, &AbstractItem::onBtnProgressClicked);
    // After a task the button shows the game's own state: installed (or imported)
    // games stay playable whatever became of a download for them.
    connect(button, &ProgressButton::taskEnded, this, [this] {
        if (game)
            followGame();
    });
    if (game)
        followGame();
}

void AbstractItem::followGame()
{
    button->setText(AppUtil2::gameActionText(game->id));
    button->setTarget(static_cast<int>(game->id), GAME);
}

void AbstractItem::setDbGame(const db::Game& newGame)
{
    game = std::make_unique<db::Game>(newGame);
    if (button)
        followGame();
    if (QtFcLabel* cover = iconLabel()) {
        cover->loadCover(catalogueImageUrl(game->icon));
        cover->setMouseTracking(true);
        // The keyboard's way to the information a click on the tile opens.
        cover->setFocusPolicy(showsGameInfo() ? Qt::StrongFocus : Qt::NoFocus);
    }
}

void AbstractItem::setTags(const QStringList& tags)
{
    if (QtFcLabel* cover = iconLabel()) {
        for (const QString& tag : tags)
            cover->addTag(tag);
    }
}

void AbstractItem::showEvent(QShowEvent* event)
{
    if (firstShow && nameLabel() && game) {
        firstShow = false;
        showName(QString::fromStdString(game->name));
    }
    QWidget::showEvent(event);
}

void AbstractItem::showName(const QString& name)
{
    QLabel* label = nameLabel();
    label->setToolTip(plainToolTip(name));
    label->setText(label->fontMetrics().elidedText(boundedText(name), Qt::ElideRight, label->width(), Qt::TextSingleLine));
}

bool AbstractItem::showsGameInfo() const
{
    return game && game->type == 1;
}

void AbstractItem::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && showsGameInfo()) {
        // The page may rebuild its tiles while the dialog is up.
        QPointer<AbstractItem> self(this);
        OvUtil::showGameInfo(game->id, OvUtil::mainWindow);
        if (!self)
            return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AbstractItem::keyPressEvent(QKeyEvent* event)
{
    // The cover's keys come here: it takes none itself.
    QtFcLabel* cover = iconLabel();
    if (cover && cover->hasFocus() && showsGameInfo() && keyboardfocus::isActivation(*event)) {
        event->accept();
        OvUtil::showGameInfo(game->id, OvUtil::mainWindow);
        return;
    }
    QWidget::keyPressEvent(event);
}

void AbstractItem::onBtnProgressClicked()
{
    if (!button || !game || button->taskId() != 0)
        return;
    if (GameFlow* flow = GameFlow::of(OvUtil::mainWindow))
        flow->onGameButtonClicked(*game, button);
}

void AbstractItem::onGameRenamed(uint64_t gameId, const QString& name)
{
    if (!game || game->id != gameId)
        return;
    game->name = name.toStdString();
    // Before its first showing the tile shows its game's name as it shows.
    if (!firstShow && nameLabel())
        showName(name);
}

void AbstractItem::onGameRemoved(uint64_t)
{
    // A button that follows a task shows that task's state; only idle buttons
    // take the action text again.
    if (button && game && button->taskId() == 0)
        button->setText(AppUtil2::gameActionText(game->id));
}
