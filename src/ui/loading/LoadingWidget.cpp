#include "ui/loading/LoadingWidget.h"

#include "ui_LoadingWidget.h"

#include "utils/SpdlogUtil.h"

#include <helmkit/Minidmp.h>

#include <QEventLoop>
#include <QLayout>
#include <QSvgWidget>
#include <QTimer>

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// What a worker hands back. The worker owns a reference and a copy of the
// loader, so a load that was given up (the application quit, the placeholder
// went away) leaves nothing behind for the worker to write into.
struct PendingLoad {
    std::mutex mutex;
    QEventLoop* loop = nullptr;  // null once the waiting side stopped waiting
    std::optional<std::pair<int, QString>> result;
};

void replaceInLayout(QWidget* from, QWidget* to)
{
    QWidget* parent = from->parentWidget();
    if (parent && parent->layout())
        delete parent->layout()->replaceWidget(from, to, Qt::FindChildrenRecursively);
}

} // namespace

LoadingWidget::LoadingWidget(QWidget* target, QWidget* parent)
    : QWidget(parent), ui(new Ui::LoadingWidget), target(target)
{
    ui->setupUi(this);
    ui->verticalLayout_4->setAlignment(Qt::AlignCenter);
    connect(ui->btnTry2, &QPushButton::clicked, this, [this] { showLoading(loader); });

    auto* spinner = new QSvgWidget(QStringLiteral(":/loading.svg"), ui->wigLoading);
    spinner->setFixedSize(50, 50);
    delete ui->verticalLayout->replaceWidget(ui->lblGif, spinner);
    ui->verticalLayout->setAlignment(spinner, Qt::AlignHCenter);
    ui->lblGif->hide();
    lower();
}

LoadingWidget::~LoadingWidget()
{
    delete ui;
}

void LoadingWidget::showLoading(CbTask task)
{
    if (!target)
        return;
    loaded = false;
    loader = std::move(task);
    // At once, so that no frame shows the target before it is loaded.
    coverTarget();
    QTimer::singleShot(0, this, &LoadingWidget::load);
}

void LoadingWidget::load()
{
    auto pending = std::make_shared<PendingLoad>();
    QEventLoop loop;
    pending->loop = &loop;
    std::thread(helmkit::withCrashStack([pending, task = loader] {
        std::pair<int, QString> result;
        try {
            result = task();
        } catch (const std::exception& e) {
            // A storage or parsing error of the loader is a failed load, not a crash.
            SPDLOG_ERROR("loader failed: {}", e.what());
            result = {kFailedCode, QString()};
        }
        std::lock_guard lock(pending->mutex);
        pending->result = std::move(result);
        if (pending->loop)
            QMetaObject::invokeMethod(pending->loop, &QEventLoop::quit, Qt::QueuedConnection);
    })).detach();

    QPointer<LoadingWidget> self(this);
    loop.exec();

    std::optional<std::pair<int, QString>> result;
    {
        std::lock_guard lock(pending->mutex);
        pending->loop = nullptr;
        result = std::move(pending->result);
    }
    // No result: the wait was cut short because the application is quitting.
    if (!self || !result || loaded)
        return;

    const auto& [code, text] = *result;
    if (code == kLoadedCode) {
        loaded.exchange(true);
        if (target && parentWidget())
            uncoverTarget();
    } else if (code == kOfflineCode) {
        setState(Failed, tr("离线"));
    } else {
        setState(Failed, text);
    }
}

void LoadingWidget::coverTarget()
{
    setState(Loading, QString());
    setFixedSize(target->size());
    target->hide();
    // After a failure the placeholder already holds the place; nothing is replaced then.
    replaceInLayout(target, this);
    show();
    raise();
}

void LoadingWidget::uncoverTarget()
{
    target->show();
    replaceInLayout(this, target);
    target->raise();
    hide();
}

void LoadingWidget::setState(int state, const QString& text)
{
    if (state == Loading) {
        ui->lblLoading->setText(text.isEmpty() ? tr("加载中") : text);
        ui->stack->setCurrentWidget(ui->wigLoading);
        ui->stack->setStyleSheet(QStringLiteral("#stack { background-color: transparent;}"));
    } else if (state == Failed) {
        ui->lblTimerout->setText(text.isEmpty() ? tr("加载失败") : text);
        ui->stack->setCurrentWidget(ui->wigTimeout);
    }
}

void LoadingWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
