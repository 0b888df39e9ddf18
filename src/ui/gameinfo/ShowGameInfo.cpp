#include "ui/gameinfo/GameInfoDialog.h"
#include "ui/loading/LoadingWidget2.h"
#include "utils/AppUtil2.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/NewestRequest.h"
#include "utils/web/OvHttp.h"

#include <QPointer>

void OvUtil::showGameInfo(uint64_t gameId, QWidget* parent)
{
    // One game's information is asked for at a time: asking for another (the keyboard
    // reaches the tiles while the overlay waits) takes the place of the one under way.
    // Never destroyed: it may be asked for until the process ends.
    static auto* const asked = new NewestRequest;
    auto err = std::make_shared<std::string>();
    QPointer<QWidget> owner(parent);
    std::unique_ptr<LoadingWidget2> overlay;
    if (parent)
        overlay = LoadingWidget2::show(parent);
    apifox::Game game;
    const std::optional<int> code = asked->run([&] { return OVHttp::getGameInfo(game, gameId, err); });
    // The parent may have gone while the request waited; the overlay went with it.
    if (!owner)
        (void)overlay.release();
    overlay.reset();
    if (!code)
        return;
    if (*code == 1) {
        GameInfoDialog dialog(std::move(game), owner);
        dialog.exec();
        return;
    }
    SPDLOG_ERROR("get game info fail. errorString {}, gameId {}", *err, gameId);
    AppUtil2::error(QString::fromStdString(*err), nullptr);
}
